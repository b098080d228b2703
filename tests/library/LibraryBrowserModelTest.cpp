// What the library page lists and does, without its widgets: searches of a real speclib.db read
// back with the sqlite3 tool, and of the fake library server's network library.
#include "library/DbManager.h"
#include "library/DbNetworkHelper.h"
#include "library/DbSQLiteHelper.h"
#include "FakeLibraryServer.h"
#include "library/browser/LibraryBrowserModel.h"
#include "LibraryTestSupport.h"
#include "LocalLibraryDialogTest.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Helpers shared by the local tests and, through CloudBrowserModelTest, by the network ones. Each
// test builds its own model on the libraries of the base fixture.
class LibraryBrowserModelTest : public LocalLibraryDialogTest
{
protected:
    // Keeps the order of the list, so comparing the result checks the sorting as well as the
    // content.
    QStringList names(const QList<QVariantMap> &list)
    {
        QStringList out;
        for (const QVariantMap &r : list)
            out << r.value("name").toString();
        return out;
    }

    // A failed ASSERT leaves this helper and not the test that called it; the test goes on with
    // the spectrum missing.
    void store(const QString &name, int cateid, const QString &casno = QString())
    {
        QVariantMap r = LibraryTestSupport::storedSpectrum(name, cateid);
        r["casno"] = casno;
        ASSERT_TRUE(library->insertSpectrum(r));
    }

    // Leaves categoryText unset, so the cloud tests that filter by category fill a Query
    // themselves. The result comes from shownList(), which serves the standard and the detection
    // view alike.
    QStringList search(LibraryBrowserModel &model, const QString &text, int category, int field = 0)
    {
        LibraryBrowserModel::Query q;
        q.text = text;
        q.categoryIndex = category;
        q.field = field;
        model.search(q);
        return names(model.shownList());
    }
};

TEST_F(LibraryBrowserModelTest, LocalSearchesNewestFirstWithTheTextAsAValue)
{
    // The preset categories "毒品" (id 0, index 2 in the box) and "爆炸物" (id 1, index 3).
    store("ethanol", 0, "64-17-5");
    // The names with a quote, a percent sign and a whole SQL statement would break or change a
    // query that was put together from text.
    store("O'Brien salt", 1, "7647-14-5");
    store("50% glucose", 0, "50-99-7");
    store("'; DROP TABLE spectra;--", 1);
    store("methanol", 1, "67-56-1");
    LibraryBrowserModel model(libraries);
    EXPECT_FALSE(model.isCloud());
    // The reverse of the order in which the spectra were stored.
    const QStringList all = {"methanol", "'; DROP TABLE spectra;--", "50% glucose", "O'Brien salt", "ethanol"};
    struct Case
    {
        QString text;
        int category; // index in the box: k = the k-th category in id order
        int field;
        QStringList expected;
    };
    // Field 0 looks in the name and field 1 in the CAS number, both for a part of the text. "than"
    // finds methanol and ethanol, and category 2 leaves ethanol of these. "-14" finds 7647-14-5,
    // while "ethanol" in field 1 finds nothing because no CAS number contains it.
    const Case cases[] = {
        {"", 0, 0, all},
        {"", 2, 0, {"50% glucose", "ethanol"}},
        {"", 3, 0, {"methanol", "'; DROP TABLE spectra;--", "O'Brien salt"}},
        {"than", 0, 0, {"methanol", "ethanol"}},
        {"than", 2, 0, {"ethanol"}},
        {"'", 0, 0, {"'; DROP TABLE spectra;--", "O'Brien salt"}},
        {"50%", 0, 0, {"50% glucose"}},
        {"'; DROP TABLE spectra;--", 0, 0, {"'; DROP TABLE spectra;--"}},
        {"64-17", 0, 1, {"ethanol"}},
        {"-14", 3, 1, {"O'Brien salt"}},
        {"ethanol", 0, 1, {}},
        {"", 9, 0, {}}, // a category that is not in the file
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / " + std::to_string(c.category));
        EXPECT_EQ(search(model, c.text, c.category, c.field), c.expected);
    }
    // The file is as it was: the texts never reached a statement.
    EXPECT_EQ(cli("SELECT count(*) FROM spectra;"), "5");
    // The table list is compared by its count, so a table lost to the DROP text would show here.
    EXPECT_EQ(cli("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name;").split('\n').size(), 4);
    // The rows carry their arrays in host order for the plots.
    search(model, "50%", 0);
    ASSERT_EQ(model.records.size(), 1);
    EXPECT_EQ(LibraryTestSupport::toDoubles(model.records[0].value("preintensity").toByteArray()),
              (QVector<double>{0.5, 10.5, 20.5, 30.5}));
}

TEST_F(LibraryBrowserModelTest, LocalDetectionRecordsShowNameAndId)
{
    // The rows are written with the sqlite3 tool under ids of their own choice, 4 and 7, so that
    // an id in a cell cannot be mistaken for a row number.
    cli("INSERT INTO survey (id, name, result, hqi) VALUES (4, 'first', 'x', 91.5), (7, 'second', 'y', 80);");
    store("spectrum", 1);
    LibraryBrowserModel model(libraries);
    model.setView(LibraryBrowserModel::DetectionView);
    // Neither the text nor the category narrows the detection view: both rows come back although
    // neither is named "ignored".
    EXPECT_EQ(search(model, "ignored", 2), (QStringList{"first", "second"}));
    const QList<BrowserColumn> columns = model.columns(1);
    ASSERT_EQ(columns.size(), 5);
    QStringList cells;
    for (int r = 0; r < 2; ++r)
        for (const BrowserColumn &c : columns)
            cells << model.cellText(r, c.key);
    // Five cells for each of the two rows. The result and the similarity stay blank although the
    // file holds values for them.
    EXPECT_EQ(cells, (QStringList{"first", "4", "", "", "", "second", "7", "", "", ""}));
    // Neither deletion nor a spectrum's delete of the same id is offered for detection rows.
    EXPECT_FALSE(model.menuOffer(0).remove);
    EXPECT_TRUE(model.menuOffer(0).view);
    EXPECT_FALSE(model.deleteRow(0));
}

TEST_F(LibraryBrowserModelTest, ColumnsPerViewAndRunningMode)
{
    FakeLibraryServer server;
    ASSERT_TRUE(server.isRunning());
    LibraryBrowserModel model(libraries);
    // Gives each column as "header:key" for a running mode, so one comparison covers the titles,
    // the keys and their order.
    auto keys = [&](int mode) {
        QStringList out;
        for (const BrowserColumn &c : model.columns(mode))
            out << QString::fromUtf8(c.header) + ":" + c.key;
        return out;
    };
    EXPECT_EQ(keys(1), (QStringList{"名称:name", "类别:catename", "积分时间:intgrtime", "激光功率:laserlevel",
                                    "创建时间:createdate"}));
    // Mode 21 drops the laser power column that mode 1 shows.
    EXPECT_EQ(keys(21), (QStringList{"名称:name", "类别:catename", "积分时间:intgrtime", "创建时间:createdate"}));
    model.setView(LibraryBrowserModel::DetectionView);
    EXPECT_EQ(keys(21), (QStringList{"名称:name", "ID:id", "结果:result", "相似值:hqi", "检测时间:createdate"}));
    // The model was built before the login and is not told of it, yet its columns change: it asks
    // the library for its kind each time. The detection view chosen above stays chosen, and the
    // similarity column now reads corrCoef instead of hqi.
    ASSERT_TRUE(logInToServer(server, QJsonArray()));
    EXPECT_EQ(keys(1), (QStringList{"名称:name", "ID:id", "结果:result", "相似值:corrCoef", "检测时间:createdate"}));
    model.setView(LibraryBrowserModel::StandardView);
    EXPECT_EQ(keys(21), (QStringList{"名称:name", "ID:id", "cateid:cateid", "uuid:uuid"}));
    // The flag is compared for equality, so a column marked as translated without being one of
    // these two fails as well.
    for (const BrowserColumn &c : model.columns(1))
        EXPECT_EQ(c.translated, QString(c.key) == "name" || QString(c.key) == "corrCoef") << c.key;
}

TEST_F(LibraryBrowserModelTest, DeleteRemovesTheSpectrumFromTheFile)
{
    store("keep", 1);
    store("remove me", 1);
    LibraryBrowserModel model(libraries);
    search(model, "", 0);
    // The newest spectrum is first, so row 0 is "remove me" although it was stored second.
    ASSERT_EQ(names(model.records), (QStringList{"remove me", "keep"}));
    const LibraryBrowserModel::MenuOffer offer = model.menuOffer(0);
    EXPECT_TRUE(offer.view && offer.add && offer.remove);
    // A row past the end offers nothing, so a caller may ask without checking the range.
    EXPECT_FALSE(model.menuOffer(5).any());
    EXPECT_TRUE(model.deleteRow(0));
    // The list has lost the row without a new search; the next line checks that the file has lost
    // it too.
    EXPECT_EQ(names(model.records), QStringList{"keep"});
    EXPECT_EQ(cli("SELECT group_concat(name) FROM spectra;"), "keep");
    // One row is left, so row 3 does not exist: the call is refused and the file stays intact.
    EXPECT_FALSE(model.deleteRow(3));
    EXPECT_EQ(cli("PRAGMA integrity_check;"), "ok");
}

// Adds a running fake server to the local fixture. The tests log in themselves, because the
// categories handed over at login differ between them.
class CloudBrowserModelTest : public LibraryBrowserModelTest
{
protected:
    void SetUp() override
    {
        LibraryBrowserModelTest::SetUp();
        // A fatal failure in SetUp() keeps the test body from running, so the tests need not check
        // the server again.
        ASSERT_TRUE(server.isRunning());
    }
    FakeLibraryServer server;
};

TEST_F(CloudBrowserModelTest, DetectionRecordsByNameOrWholeDate)
{
    auto record = [](int id, const char *name, const char *date) {
        return QJsonObject{{"id", id}, {"name", name}, {"result", "r"}, {"corrCoef", 90.0}, {"createDate", date}};
    };
    ASSERT_TRUE(logInToServer(server, QJsonArray()));
    // The list holds two records at the edges of one day, one that has that day as its name but a
    // later date, and one of 2024-05-16.
    server.answer("/api/getyunsearchlist",
                  QJsonObject{{"resultCode", 1},
                              {"data", QJsonArray{record(1, "a", "2024-05-06 00:00:01"), record(2, "b", "2024-05-06 23:59:59"),
                                                  record(3, "2024-05-06", "2024-05-07 10:00:00"),
                                                  record(4, "c", "2024-05-16 10:00:00")}}});
    LibraryBrowserModel model(libraries);
    model.setView(LibraryBrowserModel::DetectionView);
    struct Case
    {
        QString text;
        QStringList expected;
    };
    // A text must equal the whole name or the whole date without its time. "2024-05-06" finds a
    // and b by date and the third record by name. "2024-05" is a part of each date and finds none,
    // and "C" does not find "c".
    const Case cases[] = {
        {"", {"a", "b", "2024-05-06", "c"}},
        {"2024-05-06", {"a", "b", "2024-05-06"}},
        {"2024-05", {}},
        {"c", {"c"}},
        {"C", {}},
    };
    for (const Case &c : cases) {
        server.clearRequests();
        // An id planted before the search shows whether the search empties the set.
        model.downloadedRecordIds << 99;
        EXPECT_EQ(search(model, c.text, 0), c.expected) << c.text.toStdString();
        // Each search downloads the list again and forgets what was downloaded.
        EXPECT_EQ(server.requestsTo("/api/getyunsearchlist").size(), 1);
        EXPECT_TRUE(model.downloadedRecordIds.isEmpty());
        // The detection rows are kept in searchRecords, so the list of the standard view stays
        // empty.
        EXPECT_TRUE(model.records.isEmpty());
    }
    // The last case, "C", left no rows, so there is no row 0 to offer a menu for.
    EXPECT_FALSE(model.menuOffer(0).any());
}

TEST_F(CloudBrowserModelTest, StandardViewSearchesAndCategoryFilter)
{
    server.setLibrary(QJsonObject{{"spectra", 7}, {"records", 0}, {"points", 8}, {"seed", 3}});
    ASSERT_TRUE(logInToServer(server, QJsonArray{QJsonObject{{"id", 1}, {"name", "cate-1"}},
                                                 QJsonObject{{"id", 2}, {"name", "cate-2"}},
                                                 QJsonObject{{"id", 3}, {"name", "cate-3"}}}));
    server.clearAnswers(); // the generated library answers every request from here on
    LibraryBrowserModel model(libraries);
    EXPECT_TRUE(model.isCloud());
    EXPECT_EQ(model.categoryNames(), (QStringList{"cate-1", "cate-2", "cate-3"}));
    // Planted so that the check after the search can see the set being emptied.
    model.downloadedIds << 5000;
    EXPECT_EQ(search(model, "", 0),
              (QStringList{"gen-3-0", "gen-3-1", "gen-3-2", "gen-3-3", "gen-3-4", "gen-3-5", "gen-3-6"}));
    EXPECT_TRUE(model.downloadedIds.isEmpty());
    EXPECT_EQ(server.requestsTo("/api/getspectralist").size(), 1);
    // Summaries carry "cateid" (1 + i % 3) only: the second category lists entries 1 and 4.
    LibraryBrowserModel::Query q;
    // The filter needs both values here: the summaries are matched through the index, a downloaded
    // entry through its category's name.
    q.categoryIndex = 2;
    q.categoryText = "cate-2";
    model.search(q);
    EXPECT_EQ(names(model.records), (QStringList{"gen-3-1", "gen-3-4"}));
    // A name is matched exactly.
    EXPECT_EQ(search(model, "gen-3-5", 0), QStringList{"gen-3-5"});
    EXPECT_EQ(search(model, "gen-3", 0), QStringList{});
    // A downloaded entry carries its category's name and is found by it; one whose name is
    // another category's is not.
    search(model, "", 0);
    ASSERT_EQ(model.download(4), LibraryBrowserModel::Download::Downloaded);
    EXPECT_EQ(model.records[4].value("catename").toString(), "cate-2");
    model.search(q);
    EXPECT_EQ(names(model.records), (QStringList{"gen-3-1", "gen-3-4"}));
    // Six searches have run by now, and the list was fetched for two of them, those with neither
    // text nor category. The others narrowed the list already held.
    EXPECT_EQ(server.requestsTo("/api/getspectralist").size(), 2);
    // Entries 2 and 5 have category 1 + 2 = 3. The downloaded entry 4 belongs to cate-2 and must
    // not appear.
    q.categoryIndex = 3;
    q.categoryText = "cate-3";
    model.search(q);
    EXPECT_EQ(names(model.records), (QStringList{"gen-3-2", "gen-3-5"}));
}

TEST_F(CloudBrowserModelTest, ADownloadIsRequestedOnceAndDeletionIsNotOffered)
{
    server.setLibrary(QJsonObject{{"spectra", 3}, {"records", 2}, {"points", 8}, {"seed", 5}});
    ASSERT_TRUE(logInToServer(server, QJsonArray()));
    server.clearAnswers(); // the generated library answers every request from here on
    LibraryBrowserModel model(libraries);
    search(model, "", 0);
    // Drops the requests of the login and the search, so that what follows counts downloads.
    server.clearRequests();
    EXPECT_EQ(model.download(1), LibraryBrowserModel::Download::Downloaded);
    // The second call is answered from the set of downloaded ids; the single request counted below
    // proves that nothing was sent again.
    EXPECT_EQ(model.download(1), LibraryBrowserModel::Download::Duplicate);
    // The library has three entries, so row 7 does not exist.
    EXPECT_EQ(model.download(7), LibraryBrowserModel::Download::NoRecord);
    const QList<FakeLibraryServer::Request> sent = server.requestsTo("/api/spectrasync");
    ASSERT_EQ(sent.size(), 1);
    // The generated ids start at 5000, so row 1 is asked for as 5001.
    EXPECT_EQ(sent[0].formValue("id"), "5001");
    EXPECT_EQ(LibraryTestSupport::toDoubles(model.records[1].value("prewavelength").toByteArray()).size(), 8);
    const LibraryBrowserModel::MenuOffer offer = model.menuOffer(1);
    EXPECT_TRUE(offer.view && offer.add);
    EXPECT_FALSE(offer.remove);
    // The delete is refused by the model itself and not just left out of the menu.
    EXPECT_FALSE(model.deleteRow(1));
    // An entry without its category offers no menu.
    model.records[0].remove("cateid");
    EXPECT_FALSE(model.menuOffer(0).any());

    model.setView(LibraryBrowserModel::DetectionView);
    search(model, "", 0);
    EXPECT_EQ(model.download(0), LibraryBrowserModel::Download::Downloaded);
    EXPECT_EQ(model.download(0), LibraryBrowserModel::Download::Duplicate);
    // The detection view has its own path and its own set of downloaded ids, and two calls again
    // make one request.
    EXPECT_EQ(server.requestsTo("/api/yunsearchsync").size(), 1);
    EXPECT_EQ(LibraryTestSupport::toDoubles(model.searchRecords[0].value("prewavelength").toByteArray()).size(), 8);

    // In the local library nothing is downloaded.
    library->open(1);
    EXPECT_EQ(model.download(0), LibraryBrowserModel::Download::NotCloud);
}

} // namespace
