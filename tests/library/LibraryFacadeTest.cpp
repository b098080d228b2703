// The library facade: every operation reaches the side of the current mode, or
// gives the fixed answer of network mode without touching either side.
#include "library/DbManager.h"
#include "library/DbSQLiteHelper.h"
#include "library/LibraryNetworkSide.h"
#include "LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>

#include <functional>
#include <memory>

using namespace LibraryTestSupport;

namespace {

// A network side that records each call and answers with recognisable values.
class RecordingNetworkSide : public LibraryNetworkSide
{
public:
    // The log belongs to the fixture and this class only appends to it, so the list must outlive
    // every side that the factory makes.
    QStringList *calls;
    explicit RecordingNetworkSide(QStringList *log) : calls(log) {}

    bool login(const QString &s, const QString &u, const QString &p) override
    {
        *calls << "login:" + s + "," + u + "," + p;
        return true;
    }
    bool uploadSpectrum(const QVariantMap &r) override
    {
        *calls << "uploadSpectrum:" + r.value("name").toString();
        return true;
    }
    bool updateStdData(const QVariantMap &r) override
    {
        *calls << "updateStdData:" + r.value("name").toString();
        return true;
    }
    bool removeSpectrum(int id) override
    {
        *calls << QString("removeSpectrum:%1").arg(id);
        return true;
    }
    QList<QVariantMap> getSpectraList() override
    {
        *calls << "getSpectraList";
        // The name "net" is in no local file, so the result alone shows which side answered.
        return {QVariantMap{{"name", "net"}}};
    }
    QStringList getSpectrumNames() override
    {
        *calls << "getSpectrumNames";
        return {"netname"};
    }
    QList<int> getCategoryIds() override
    {
        *calls << "getCategoryIds";
        // One id, against the 8 categories of a new local file, so the two modes give different
        // sizes.
        return {42};
    }
    QStringList getCategoryNames() override
    {
        *calls << "getCategoryNames";
        return {"netcat"};
    }
    QList<QVariantMap> queryCachedLists(const QString &text) override
    {
        *calls << "queryCachedLists:" + text;
        // The row has an id and no name on purpose: names() then falls back to the id, and the
        // query case expects "3" in network mode.
        return {QVariantMap{{"id", 3}}};
    }
    bool registerUser(const QString &u, const QString &p) override
    {
        *calls << "registerUser:" + u + "," + p;
        return true;
    }
    void refreshBrowser() override { *calls << "refreshBrowser"; }
};

// One row of the table below. The same call runs twice, once per mode, each time on a new folder
// and a new manager, so a row needs to know nothing about the rows around it.
struct FacadeCase
{
    const char *operation;
    // Runs the operation and returns its result as text.
    std::function<QString(DbManager &)> call;
    // Compared with the whole log, so it also proves that the operation made exactly one call and
    // passed on these arguments.
    const char *networkCall;   // recorded call expected in network mode, "" for none
    const char *networkResult; // result in network mode
    const char *localResult;   // result in local mode (on a new file holding one spectrum "a")
};

QString text(bool b)
{
    return b ? "true" : "false";
}

// Joins one text per row with commas, using the id where a row has no name. The row {id: 3} gives
// "3", and an empty list gives "", the same text as for an operation without a result.
QString names(const QList<QVariantMap> &rows)
{
    QStringList out;
    for (const QVariantMap &row : rows)
        out << (row.contains("name") ? row.value("name").toString() : row.value("id").toString());
    return out.join(",");
}

// Owns the call log and installs the factory through which each manager gets a recording side. The
// log is shared by all managers of a test, so a test that compares it has to clear it first.
class LibraryFacade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        freshApplicationDir();
        // The lambda keeps a pointer to this fixture, and the side it makes writes into the
        // fixture's log.
        DbManager::setNetworkSideFactory([this] { return new RecordingNetworkSide(&calls); });
    }
    // The factory is set on the class, not on one manager, so it would outlast the test. Emptying
    // it drops the pointer to the dying fixture and gives LibraryFacadeDefault the behaviour
    // without a factory.
    void TearDown() override { DbManager::setNetworkSideFactory({}); }
    QStringList calls;
};

} // namespace

TEST_F(LibraryFacade, EachOperationReachesTheSideOfItsMode)
{
    // The lambda of the insert case holds this by reference, so it must stay alive until the loop
    // has ended.
    const QVariantMap record{{"name", "b"}, {"cateid", 1}};
    // Columns are operation, call, recorded network call, network result and local result. The
    // recorded query keeps its "?", since the bound value "a" is not handed to the network side,
    // and a page request arrives there as a plain getSpectraList. Operations without a result
    // return an empty text, so in network mode the log is their real check. A new operation needs
    // a row here to be covered in both modes.
    const FacadeCase cases[] = {
        {"insertSpectrum", [&](DbManager &m) { return text(m.insertSpectrum(record)); }, "uploadSpectrum:b", "true", "true"},
        {"updateSpectrum", [&](DbManager &m) { return text(m.updateSpectrum(QVariantMap{{"id", 1}, {"name", "b"}})); },
         "updateStdData:b", "true", "true"},
        {"deleteSpectrum", [](DbManager &m) { return text(m.deleteSpectrum(1)); }, "removeSpectrum:1", "true", "true"},
        {"deleteSpectra", [](DbManager &m) { return text(m.deleteSpectra({1})); }, "", "false", "true"},
        {"insertCategory", [](DbManager &m) { return text(m.insertCategory(QVariantMap{{"name", "c"}})); }, "", "false", "true"},
        {"deleteCategory", [](DbManager &m) { return text(m.deleteCategory(6)); }, "", "false", "true"},
        {"deleteCategories", [](DbManager &m) { return text(m.deleteCategories({5})); }, "", "false", "true"},
        {"getAllSpectra", [](DbManager &m) { return names(m.getAllSpectra()); }, "getSpectraList", "net", "a"},
        {"getSpectraPage", [](DbManager &m) { return names(m.getSpectraPage(5, 0)); }, "getSpectraList", "net", "a"},
        {"getSpectrumNames", [](DbManager &m) { return m.getSpectrumNames().join(","); }, "getSpectrumNames", "netname", "a"},
        {"getCategoryIds", [](DbManager &m) { return QString::number(m.getCategoryIds().size()); }, "getCategoryIds", "1", "8"},
        {"getCategoryNames", [](DbManager &m) { return m.getCategoryNames().value(0); }, "getCategoryNames", "netcat",
         "未知"},
        {"query", [](DbManager &m) { return names(m.query("select name from spectra where name = ?", {"a"})); },
         "queryCachedLists:select name from spectra where name = ?", "3", "a"},
        {"queryRows", [](DbManager &m) { return names(m.queryRows("select name from spectra")); }, "", "", "a"},
        {"countRows", [](DbManager &m) { return QString::number(m.countRows("spectra")); }, "", "0", "1"},
        {"execSql", [](DbManager &m) { return text(m.execSql("vacuum")); }, "", "true", "true"},
        {"execUpdateSql", [](DbManager &m) { return text(m.execUpdateSql("update spectra set upload = 1")); }, "",
         "false", "true"},
        {"execUpdateSql bound",
         [](DbManager &m) { return text(m.execUpdateSql("update spectra set upload = ? where name = ?", {1, "a"})); },
         "", "false", "true"},
        {"execStatement", [](DbManager &m) { return text(m.execStatement("update spectra set upload = 2")); }, "",
         "false", "true"},
        {"execSqlStatement", [](DbManager &m) { return text(m.execSqlStatement("update spectra set upload = 3")); },
         "", "false", "true"},
        {"execPrepared", [](DbManager &m) { return text(m.execPrepared("update spectra set upload = ?", {4})); }, "",
         "false", "true"},
        {"lastErrorText", [](DbManager &m) { return m.lastErrorText(); }, "", "", ""},
        {"registerUser", [](DbManager &m) { return text(m.registerUser("u", "p")); }, "registerUser:u,p", "true", "false"},
        {"updateSpectraView", [](DbManager &m) { m.updateSpectraView(); return QString(); }, "refreshBrowser", "", ""},
        {"closeDatabase", [](DbManager &m) { m.closeDatabase(); return QString(); }, "", "", ""},
        {"login", [](DbManager &m) { return text(m.login("host:1", "u", "p")); }, "login:host:1,u,p", "true", "true"},
    };

    // Each mode of each case starts from an empty folder, so a deletion in one case cannot change
    // the count or names another one expects.
    for (const FacadeCase &c : cases) {
        SCOPED_TRACE(c.operation);
        // Network mode: the recorded call (or none) and the fixed answer; the local file is untouched.
        {
            freshApplicationDir();
            calls.clear();
            DbManager manager("speclib.db");
            // There is no login before the call, because the recording side would log it and the
            // comparison below expects only the call under test.
            ASSERT_EQ(manager.open(2), 2);
            EXPECT_EQ(c.call(manager), QString::fromUtf8(c.networkResult));
            // An empty expected text means no call at all, so it becomes an empty list and not a
            // list holding one empty text.
            EXPECT_EQ(calls, c.networkCall[0] ? QStringList{c.networkCall} : QStringList());
            // Still null after the call: neither opening in network mode nor the operation may
            // create the local store.
            EXPECT_EQ(manager.localStore(), nullptr);
        }
        // Local mode: the real store, and the network side is never created.
        {
            freshApplicationDir();
            calls.clear();
            DbManager manager("speclib.db");
            ASSERT_EQ(manager.open(1), 1);
            // Login has to come before the insert. In a new file the inserted spectrum gets id 1,
            // the id that the update and delete cases address.
            ASSERT_TRUE(manager.login("", "", ""));
            ASSERT_TRUE(manager.insertSpectrum(storedSpectrum("a", 1)));
            // The expected category name is not ASCII, so the bytes of the table have to be read
            // as UTF-8.
            EXPECT_EQ(c.call(manager), QString::fromUtf8(c.localResult));
            EXPECT_TRUE(calls.isEmpty());
            EXPECT_EQ(manager.networkSide(), nullptr);
        }
    }
}

TEST_F(LibraryFacade, OpenChoosesTheModeAndKeepsEachSide)
{
    DbManager manager("speclib.db");
    // Mode 0 means that open has not been called yet; open itself never answers 0.
    EXPECT_EQ(manager.mode(), 0);
    // Only 1 selects the local library. Every other number tried here, 0 and -1 included, ends up
    // as network mode 2.
    for (int mode : {0, 2, 7, -1})
        EXPECT_EQ(manager.open(mode), 2) << mode;
    // Both pointers are kept and compared after several switches. Equal pointers show that a
    // switch goes back to the existing side and does not build another one.
    LibraryNetworkSide *network = manager.networkSide();
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(manager.open(1), 1);
    DbSQLiteHelper *local = manager.localStore();
    ASSERT_NE(local, nullptr);
    ASSERT_TRUE(manager.login("", "", ""));
    EXPECT_EQ(local->connectionName(), "connection_speclib.db");
    EXPECT_EQ(manager.open(2), 2);
    EXPECT_EQ(manager.open(1), 1);
    // Opening the mode that is already current must change nothing either.
    EXPECT_EQ(manager.open(1), 1);
    EXPECT_EQ(manager.localStore(), local);
    EXPECT_EQ(manager.open(2), 2);
    EXPECT_EQ(manager.networkSide(), network);
    EXPECT_EQ(manager.open(1), 1);
    // A store rebuilt on a switch could leave a second connection for the same file; exactly one
    // name may match.
    EXPECT_EQ(QSqlDatabase::connectionNames().filter("speclib.db"), QStringList{"connection_speclib.db"});
    // The local connection stayed open across the switches.
    EXPECT_TRUE(manager.insertSpectrum(storedSpectrum("kept", 1)));
}

TEST_F(LibraryFacade, SearchLibraryAsksForTheSearchOfTheCurrentMode)
{
    DbManager manager("speclib.db");
    QStringList searches;
    // The first two searches must pass quietly and must not be saved up: the list at the end holds
    // only the three made after the connections.
    manager.searchLibrary(); // before open and with nobody listening: nothing happens
    manager.open(1);
    manager.searchLibrary(); // nobody listening yet
    QObject::connect(&manager, &DbManager::localSearchRequested, [&] { searches << "local"; });
    QObject::connect(&manager, &DbManager::networkSearchRequested, [&] { searches << "network"; });
    manager.searchLibrary();
    manager.open(2);
    manager.searchLibrary();
    manager.open(1);
    manager.searchLibrary();
    // One entry per search, in order, so a search that emitted both signals would show up as an
    // extra entry.
    EXPECT_EQ(searches, QStringList({"local", "network", "local"}));
}

// A plain TEST without the fixture, so no recording factory is set and open(2) has to manage with
// the default side. Lists come back empty and a change reports false, while execSql keeps the
// fixed true it also has in the table above.
TEST(LibraryFacadeDefault, NetworkModeWithoutServerAnswersLikeAnUnreachableServer)
{
    freshApplicationDir();
    DbManager manager("speclibNIR.db");
    manager.open(2);
    EXPECT_TRUE(manager.getCategoryNames().isEmpty());
    EXPECT_TRUE(manager.getSpectrumNames().isEmpty());
    EXPECT_FALSE(manager.insertCategory(QVariantMap{{"name", "x"}}));
    EXPECT_TRUE(manager.execSql("vacuum"));
}
