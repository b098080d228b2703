// The library requests of the server role on a real SQLite library made through DbManager: a
// controller on 127.0.0.1 asks, the sqlite3 tool reads the file back, Python's struct and time
// modules give the stored bytes and times.
#include "app/ConfigManager.h"
#include "library/DbManager.h"
#include "FrameClient.h"
#include "library/NullLibraryNetworkSide.h"
#include "RecordingRemoteHost.h"
#include "remote/RemoteManager.h"
#include "RemoteTestSupport.h"
#include "remote/TcpServer.h"
#include "TestSupport.h"
#include "veltraRemote.pb.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Drives the library requests of the remote server from end to end: a test builds a protobuf
// request, the controller sends it as a frame over a local socket, RemoteManager answers from the
// DbManager reached through the recording host, and the test checks the reply. What was stored is
// then read by a separate sqlite3 process, so the code under test does not vouch for itself. The
// fixture makes a fresh library, a listening manager and a connected controller for a test, and
// takes them down in the opposite order. Rows a test needs beforehand go straight into the
// DbManager, and blobs are packed big-endian here and compared with Python's packing.
QByteArray libraryBlob(const QVector<double> &values)
{
    // Eight bytes a value, so two values give 16 bytes and an empty vector gives an empty array.
    QByteArray out(values.size() * 8, '\0');
    for (int i = 0; i < values.size(); ++i) {
        quint64 bits;
        // The bit pattern is copied, not the number converted: 1.0 becomes 0x3FF0000000000000,
        // which the next step lays down as 3F F0 and six zero bytes on a host of either byte
        // order.
        std::memcpy(&bits, &values[i], 8);
        qToBigEndian(bits, out.data() + 8 * i);
    }
    return out;
}

// The bytes Python's struct gives for the values, big-endian, as hex.
QString pythonPackedHex(const QVector<double> &values)
{
    QStringList args;
    // Seventeen significant digits are enough for a double to survive the trip through text
    // unchanged, so Python packs exactly the same bits.
    for (double v : values)
        args << QString::number(v, 'g', 17);
    bool ok = false;
    const QString hex = TestSupport::runPython(
        "import struct, sys\n"
        "v = [float(a) for a in sys.argv[1:]]\n"
        "sys.stdout.write(struct.pack('>%dd' % len(v), *v).hex().upper())\n",
        args, &ok);
    // A failed run marks the test as failed but still returns, so the caller's comparison will
    // fail as well.
    EXPECT_TRUE(ok);
    return hex;
}

// Seconds since 1970 of a local time, by Python.
quint32 pythonLocalSeconds(const QString &text)
{
    // strptime leaves the daylight-saving flag undecided, so mktime works it out for the date
    // given, in the local time zone.
    bool ok = false;
    const QString out = TestSupport::runPython(
        "import time, sys\n"
        "print(int(time.mktime(time.strptime(sys.argv[1], '%Y-%m-%d %H:%M:%S'))))\n",
        {text}, &ok);
    EXPECT_TRUE(ok);
    return quint32(out.trimmed().toLongLong());
}

// Holds the whole chain of a test: library file, host, manager and controller. The test body is
// skipped when an ASSERT in SetUp fails, but TearDown still runs, so it has to cope with members
// that were never set.
class RemoteLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        appDir = TestSupport::makeTempDir("app");
        // Set before the DbManager is made, because that gets a bare file name while sql() opens
        // the file under appDir.
        qputenv("TARVEX_APP_DIR", QDir(appDir).absolutePath().toLocal8Bit());
        library = std::make_unique<DbManager>("speclib.db");
        ASSERT_EQ(library->open(1), 1);
        ASSERT_TRUE(library->login("", "", ""));
        // Needed before the first sql() call, which hands this path to the sqlite3 tool. Emptying
        // sqlite_sequence as well restarts the automatic ids at 1, and the tests rely on that when
        // they name rows by id.
        file = appDir + "/speclib.db";
        // A new library comes with its standard categories; the tests count from an empty one.
        sql("delete from category; delete from spectra; delete from sqlite_sequence;");
        // The host gets a plain pointer; the fixture keeps the ownership.
        host.library = library.get();
        ConfigManager::getInstance()->setRemoteListenAddress("127.0.0.1");
        manager = new RemoteManager;
        manager->setHosts(RemoteHosts::of(host));
        // Port 0 lets the system choose a free port, which is read back for the controller just
        // below.
        ASSERT_TRUE(manager->startListen(0));
        ASSERT_TRUE(controller.connectTo(manager->tcpServer()->serverPort()));
        // The controller can be connected before the manager has taken the connection, so the test
        // waits for the manager's side too.
        ASSERT_TRUE(RemoteTest::waitFor([&] { return manager->isConnected(); }));
    }
    // The manager goes before the library, since it reaches the library through the host while it
    // answers. Deleting a null manager after a broken SetUp does nothing.
    void TearDown() override
    {
        controller.close();
        delete manager;
        manager = nullptr;
        host.library = nullptr;
        library.reset();
    }

    // Runs SQL in a separate sqlite3 process and returns what it prints. It sees what has reached
    // the file, not what DbManager holds in memory. Rows come one to a line with their columns
    // split by '|', and the final newline is trimmed.
    QString sql(const QString &text)
    {
        QProcess process;
        process.start("/usr/bin/sqlite3", {"-batch", file});
        process.waitForStarted(10000);
        process.write(text.toUtf8());
        // The tool reads its commands from standard input and ends at the end of that input; left
        // open, the wait below would run into its 30 seconds.
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // Sends one request and takes the next frame as its answer, so no earlier answer may still be
    // waiting to be read. A wrong id is reported but the frame is returned all the same.
    FrameClient::Frame ask(int id, const google::protobuf::MessageLite &request)
    {
        controller.send(id, request);
        FrameClient::Frame f = controller.next();
        EXPECT_EQ(f.id, id);
        return f;
    }

    // Writes a category past the remote requests, under a chosen id. The description is "d" plus
    // the name, so "three" gets "dthree", and both times start equal, which lets a test see that a
    // later change moved one of them.
    void addCategory(int id, const QString &name, const QString &created = "2024-03-05 10:20:30 Tue")
    {
        ASSERT_TRUE(library->insertCategory(
            {{"id", id}, {"name", name}, {"desc", "d" + name}, {"modifydate", created}, {"createdate", created}}));
    }
    // Adds a spectrum without an id, so ids follow the order of insertion from 1. The length is
    // given apart from the values so that a test can store a blob shorter than its stated length.
    void addSpectrum(const QString &name, int cateid, const QVector<double> &stored, int prelength)
    {
        QVariantMap record{{"name", name},
                           {"cateid", cateid},
                           {"intgrtime", 1000},
                           {"laserlevel", 350},
                           {"formula", "C2H6O"},
                           {"prelength", prelength},
                           {"preintensity", libraryBlob(stored)},
                           {"createdate", "2023-11-14 22:13:20"},
                           {"modifydate", "2023-11-14 22:15:00"}};
        ASSERT_TRUE(library->insertSpectrum(record)) << library->lastErrorText().toStdString();
    }

    QString appDir;
    QString file;
    std::unique_ptr<DbManager> library;
    RecordingRemoteHost host;
    // Deleted by hand in TearDown, which fixes the moment it goes relative to the library and the
    // controller.
    RemoteManager *manager = nullptr;
    FrameClient controller;
};

// Names full of quotes and SQL must come back unchanged. Pasted into a statement they would break
// it or drop the table; bound as values they are plain text.
TEST_F(RemoteLibrary, CategoriesAreAddedVerbatimWithBoundValues)
{
    const QString names[] = {"'; DROP TABLE category; --", "O'Brien \"quoted\"", QString::fromUtf8("有机溶剂")};
    for (const QString &name : names) {
        Veltra::DatabaseAddCategoryReq req;
        const QByteArray utf8 = name.toUtf8();
        // Passed with its length in bytes, which for the Chinese name is greater than its number
        // of characters.
        req.set_categoryname(utf8.constData(), size_t(utf8.size()));
        req.set_categorydescribe(QString::fromUtf8("描述").toUtf8().constData());
        const ReplyHead head = replyHead(ask(39, req));
        EXPECT_EQ(head.code, 0);
        EXPECT_EQ(head.text, QString("success"));
    }
    // The ids rise in the order of the requests, and the tool prints one name to a line, so the
    // names joined by newlines are the expected output.
    EXPECT_EQ(sql("select name from category order by id;"), QStringList(std::begin(names), std::end(names)).join('\n'));
    EXPECT_EQ(sql("select count(*) from category;"), QString("3"));
    // The time of writing with the day name.
    const QString created = sql("select createdate from category where id = 1;");
    // The day name is matched as any run of non-blanks because its text depends on the locale.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\S+$").match(created).hasMatch())
        << created.toStdString();

    // Read back, the time ignores the day name of whatever locale wrote it.
    Veltra::DatabaseSearchCategoryReq search;
    // A request without a page size returns all rows, highest id first. Index 2 is therefore id 1,
    // the row whose time was read above, and index 0 is the third name.
    const FrameClient::Frame found = ask(42, search);
    Veltra::DatabaseSearchCategoryRsp rows;
    ASSERT_TRUE(rows.ParseFromArray(found.payload.constData(), found.payload.size()));
    ASSERT_EQ(rows.databasecategoryinfos_size(), 3);
    // The first 19 characters are the date and time, "2024-03-05 10:20:30" for example; the blank
    // and the day name after them are cut off.
    EXPECT_EQ(rows.databasecategoryinfos(2).createtime(), pythonLocalSeconds(created.left(19)));
    EXPECT_EQ(QString::fromStdString(rows.databasecategoryinfos(0).categoryname()), names[2]);

    // A name that ends at its first NUL.
    Veltra::DatabaseAddCategoryReq cut;
    // The explicit length of 7 keeps the NUL and "def" in the request; without it the string would
    // already end at "abc" here and the cut would not be tested.
    cut.set_categoryname(std::string("abc\0def", 7));
    EXPECT_EQ(replyHead(ask(39, cut)).code, 0);
    EXPECT_EQ(sql("select name from category where id = 4;"), QString("abc"));

    // An empty name is turned down with code 2 and adds no row: the count stays at the three names
    // plus "abc".
    Veltra::DatabaseAddCategoryReq empty;
    const ReplyHead refused = replyHead(ask(39, empty));
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.text, QString("The name cannot be empty"));
    EXPECT_EQ(sql("select count(*) from category;"), QString("4"));
}

// For categories the page index counts pages from 0, and rows run from the highest id down.
TEST_F(RemoteLibrary, CategoriesArePagedByPageNumberWithTheirSpectrumCounts)
{
    for (int id = 1; id <= 35; ++id)
        addCategory(id, QString("cat%1").arg(id));
    addSpectrum("a", 20, {1.0}, 1);
    addSpectrum("b", 20, {1.0}, 1);
    addSpectrum("c", 15, {1.0}, 1);
    const QString total = sql("select count(*) from category;");
    struct Page
    {
        // With 35 rows, size 10 and index 2 skip 20 rows and give ids 15 to 6; index 3 skips 30
        // and gives the last five. Size 0 returns everything whatever the index, and index 9 lies
        // past the end and gives no rows.
        uint size, index;
        int firstId, rows;
    } pages[] = {{10, 2, 15, 10}, {10, 0, 35, 10}, {10, 3, 5, 5}, {0, 7, 35, 35}, {10, 9, 0, 0}};
    for (const Page &p : pages) {
        SCOPED_TRACE(QString("%1,%2").arg(p.size).arg(p.index).toStdString());
        Veltra::DatabaseSearchCategoryReq req;
        req.set_pagesize(p.size);
        req.set_pageindex(p.index);
        const FrameClient::Frame f = ask(42, req);
        Veltra::DatabaseSearchCategoryRsp rsp;
        ASSERT_TRUE(rsp.ParseFromArray(f.payload.constData(), f.payload.size()));
        EXPECT_EQ(rsp.head().code(), 0);
        // The total is that of the table, not of the page, so it is 35 even for the empty page.
        EXPECT_EQ(QString::number(rsp.totalsize()), total);
        ASSERT_EQ(rsp.databasecategoryinfos_size(), p.rows);
        for (int i = 0; i < p.rows; ++i) {
            const auto &row = rsp.databasecategoryinfos(i);
            const int id = p.firstId - i;
            EXPECT_EQ(row.categoryid(), id);
            EXPECT_EQ(QString::fromStdString(row.categoryname()), QString("cat%1").arg(id));
            // The count belongs to the category of the row: 2 for id 20, 1 for id 15 and 0
            // elsewhere.
            EXPECT_EQ(QString::number(row.spectrumcount()),
                      sql(QString("select count(*) from spectra where cateid = %1;").arg(id)));
        }
    }
}

// The time is taken from the leading date and time, so an English and a Chinese day name give the
// same seconds. Text that is no date gives 0xFFFFFFFF for its own row and leaves the other rows
// readable.
TEST_F(RemoteLibrary, CategoryTimesReadWhateverTheDayName)
{
    const QString when = "2024-03-05 10:20:30";
    addCategory(1, "english", when + " Tue");
    addCategory(2, "chinese", when + QString::fromUtf8(" 周二"));
    addCategory(3, "broken", "yesterday");
    Veltra::DatabaseSearchCategoryReq req;
    const FrameClient::Frame f = ask(42, req);
    Veltra::DatabaseSearchCategoryRsp rsp;
    ASSERT_TRUE(rsp.ParseFromArray(f.payload.constData(), f.payload.size()));
    ASSERT_EQ(rsp.databasecategoryinfos_size(), 3);
    const quint32 expected = pythonLocalSeconds(when);
    EXPECT_EQ(rsp.databasecategoryinfos(0).createtime(), 0xFFFFFFFFu); // id 3 first
    EXPECT_EQ(rsp.databasecategoryinfos(1).createtime(), expected);
    EXPECT_EQ(rsp.databasecategoryinfos(2).createtime(), expected);
    EXPECT_EQ(rsp.databasecategoryinfos(2).modifytime(), expected);
}

// A field left unset in a modify request keeps its stored value, and a delete takes one id or
// several.
TEST_F(RemoteLibrary, CategoriesAreModifiedAndDeleted)
{
    addCategory(1, "one");
    addCategory(2, "two");
    addCategory(3, "three");
    addCategory(4, "four");
    // A description alone changes only it and the time.
    Veltra::DatabaseModifyCategoryReq describe;
    describe.set_categoryid(2);
    describe.set_newdescribe(QString::fromUtf8("新的描述").toUtf8().constData());
    EXPECT_EQ(replyHead(ask(41, describe)).code, 0);
    // The last column is 0 because the two times, stored equal by addCategory, now differ:
    // modifydate has moved and createdate has not.
    EXPECT_EQ(sql("select name, desc, createdate = modifydate from category where id = 2;"),
              QString::fromUtf8("two|新的描述|0"));
    Veltra::DatabaseModifyCategoryReq rename;
    rename.set_categoryid(3);
    rename.set_newname("'; DROP TABLE spectra; --");
    EXPECT_EQ(replyHead(ask(41, rename)).code, 0);
    EXPECT_EQ(sql("select name, desc from category where id = 3;"), QString("'; DROP TABLE spectra; --|dthree"));
    Veltra::DatabaseModifyCategoryReq nothing;
    nothing.set_categoryid(1);
    // With neither a name nor a description the request still succeeds with code 0; the text alone
    // tells that nothing was changed.
    const ReplyHead none = replyHead(ask(41, nothing));
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.text, QString("No modifications"));

    Veltra::DatabaseDeleteCategoryReq noIds;
    // A delete without ids is an error, unlike a modify without changes.
    const ReplyHead refused = replyHead(ask(40, noIds));
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.text, QString("Parameter error"));
    Veltra::DatabaseDeleteCategoryReq one;
    one.add_categoryid(1);
    EXPECT_EQ(replyHead(ask(40, one)).code, 0);
    Veltra::DatabaseDeleteCategoryReq two;
    two.add_categoryid(4);
    two.add_categoryid(2);
    EXPECT_EQ(replyHead(ask(40, two)).code, 0);
    EXPECT_EQ(sql("select group_concat(id) from category;"), QString("3"));
}

// Unlike for categories, the page index of spectra is a number of rows to skip, not of pages.
TEST_F(RemoteLibrary, SpectraArePagedByRowOffsetWithTheirStoredValues)
{
    addCategory(7, "alcohols");
    for (int i = 1; i <= 15; ++i)
        addSpectrum(QString("s%1").arg(i), 7, {double(i), i + 0.5, -i * 0.25}, 3);
    // A blob shorter than its length: the stored values, then zeros.
    addSpectrum("short", 7, {9.0, 8.0}, 5);
    const QString total = sql("select count(*) from spectra;");
    struct Page
    {
        // Of the 16 rows, size 10 and index 2 skip ids 16 and 15 and give 14 to 5. Size 0 gives
        // all 16 despite index 5, and index 14 leaves just ids 2 and 1 for a page of four.
        uint size, index;
        int firstId, rows;
    } pages[] = {{10, 2, 14, 10}, {0, 5, 16, 16}, {4, 14, 2, 2}};
    for (const Page &p : pages) {
        SCOPED_TRACE(QString("%1,%2").arg(p.size).arg(p.index).toStdString());
        Veltra::DatabaseSearchSpectrumReq req;
        req.set_pagesize(p.size);
        req.set_pageindex(p.index);
        const FrameClient::Frame f = ask(14, req);
        Veltra::DatabaseSearchSpectrumRsp rsp;
        ASSERT_TRUE(rsp.ParseFromArray(f.payload.constData(), f.payload.size()));
        EXPECT_EQ(QString::number(rsp.totalsize()), total);
        ASSERT_EQ(rsp.databasespectrumdatas_size(), p.rows);
        for (int i = 0; i < p.rows; ++i) {
            const auto &row = rsp.databasespectrumdatas(i);
            const int id = p.firstId - i;
            EXPECT_EQ(row.spectrumid(), id);
            EXPECT_EQ(row.info().categoryid(), 7);
            EXPECT_EQ(row.info().integraltime(), 1000u);
            EXPECT_EQ(row.info().laserpower(), 350u);
            EXPECT_EQ(row.info().formula(), "C2H6O");
            EXPECT_EQ(row.createtime(), pythonLocalSeconds("2023-11-14 22:13:20"));
            // Id 16 is the short one, with two values stored under a length of 5. The reply has
            // five values: 9 and 8 from the blob, then zeros for the missing three.
            if (id == 16) {
                ASSERT_EQ(row.spectrum_size(), 5);
                EXPECT_EQ(row.spectrum(1), 8.0);
                EXPECT_EQ(row.spectrum(2), 0.0);
                EXPECT_EQ(row.spectrum(4), 0.0);
            } else {
                ASSERT_EQ(row.spectrum_size(), 3);
                EXPECT_EQ(row.spectrum(0), double(id));
                // The values are multiples of a quarter, which a double holds exactly, so they can
                // be compared without a tolerance.
                EXPECT_EQ(row.spectrum(2), -id * 0.25);
            }
        }
    }
}

// Two requests go out before any answer is read, so the small second answer has to queue behind
// the large first one. Pieces of the two must not mix on the socket.
TEST_F(RemoteLibrary, AnAnswerOfManySocketWritesArrivesWholeInTheMessagesOwnEncodingAndInOrder)
{
    addCategory(3, "salts");
    // 40 spectra of 4,096 values: an answer of some 1.3 MB, written in many pieces.
    const int points = 4096;
    for (int i = 1; i <= 40; ++i) {
        QVector<double> stored(points);
        // The value tells both the spectrum and the point: point 8 of spectrum 2 is 2001.0. A lost
        // or shifted piece would therefore show up as a wrong number.
        for (int k = 0; k < points; ++k)
            stored[k] = i * 1000.0 + k * 0.125;
        addSpectrum(QString("n%1").arg(i), 3, stored, points);
    }
    Veltra::DatabaseSearchSpectrumReq all;
    controller.send(14, all);
    Veltra::DatabaseSearchSpectrumReq one;
    one.set_pagesize(1);
    controller.send(14, one);
    const FrameClient::Frame whole = controller.next();
    const FrameClient::Frame next = controller.next();
    ASSERT_EQ(whole.id, 14);
    Veltra::DatabaseSearchSpectrumRsp rsp;
    ASSERT_TRUE(rsp.ParseFromArray(whole.payload.constData(), whole.payload.size()));
    ASSERT_EQ(rsp.databasespectrumdatas_size(), 40);
    for (int i = 0; i < 40; ++i) {
        const auto &row = rsp.databasespectrumdatas(i);
        const int id = 40 - i;
        ASSERT_EQ(row.spectrumid(), id);
        ASSERT_EQ(row.spectrum_size(), points);
        // Steps of 511 sample nine points, 0 to 4088, and so miss the last one, 4095, which is
        // checked on its own after the loop.
        for (int k = 0; k < points; k += 511)
            EXPECT_EQ(row.spectrum(k), id * 1000.0 + k * 0.125) << id << " " << k;
        EXPECT_EQ(row.spectrum(points - 1), id * 1000.0 + (points - 1) * 0.125);
    }
    // Byte for byte what the message itself encodes.
    const std::string reencoded = rsp.SerializeAsString();
    EXPECT_EQ(QByteArray(reencoded.data(), int(reencoded.size())), whole.payload);
    // The second request's answer follows the first whole.
    ASSERT_EQ(next.id, 14);
    Veltra::DatabaseSearchSpectrumRsp first;
    ASSERT_TRUE(first.ParseFromArray(next.payload.constData(), next.payload.size()));
    ASSERT_EQ(first.databasespectrumdatas_size(), 1);
    EXPECT_EQ(first.databasespectrumdatas(0).spectrumid(), 40);
}

// Goes through the refusals first, then the one request that stores a row, so a row left by a
// refusal would show up as an extra line in the later queries.
TEST_F(RemoteLibrary, TheLastAcquisitionIsAddedWithItsArraysBigEndian)
{
    addCategory(3, "solvents");
    Veltra::DatabaseAddLastCollectedSpectrumReq req;
    req.mutable_spectruminfo()->set_name(QString::fromUtf8("乙醇 'test'").toUtf8().constData());
    req.mutable_spectruminfo()->set_categoryid(3);
    req.mutable_spectruminfo()->set_integraltime(2000);
    req.mutable_spectruminfo()->set_laserpower(300);
    req.mutable_spectruminfo()->set_casno("64-17-5");
    req.mutable_spectruminfo()->set_molecularweight(46.07f);

    // Nothing acquired yet.
    ReplyHead head = replyHead(ask(11, req));
    EXPECT_EQ(head.code, 1);
    EXPECT_EQ(head.text, QString::fromUtf8("请先采集数据"));
    // The host is asked to select the first record even when there turns out to be nothing to add.
    EXPECT_EQ(host.calls, QStringList{"selectFirstRecordOnly()"});

    // Three raw points against two processed ones: with different lengths, arrays or lengths
    // stored in each other's columns cannot pass unnoticed.
    host.acquisition.shownAxis = {500.0, 501.0, 502.0};
    host.acquisition.wavelengths = {500.0, 501.0, 502.0};
    host.acquisition.rawIntensity = {1000.5, 1200.25, 999.0};
    host.acquisition.ramanShift = {100.0, 200.0};
    host.acquisition.processedIntensity = {3.25, -4.5};
    // A copy that lacks just the name, so code 2 can come from nothing else now that there is
    // data.
    Veltra::DatabaseAddLastCollectedSpectrumReq unnamed = req;
    unnamed.mutable_spectruminfo()->clear_name();
    head = replyHead(ask(11, unnamed));
    EXPECT_EQ(head.code, 2);
    EXPECT_EQ(head.text, QString::fromUtf8("名称不能为空"));

    head = replyHead(ask(11, req));
    EXPECT_EQ(head.code, 0);
    EXPECT_EQ(head.text, QString("success"));
    EXPECT_EQ(sql("select name, cateid, intgrtime, laserlevel, casno, orglength, prelength from spectra;"),
              QString::fromUtf8("乙醇 'test'|3|2000.0|300.0|64-17-5|3|2"));
    // The tool's hex() and the Python helper both give upper-case digits. 3.25 is 400A000000000000
    // with its highest byte first.
    EXPECT_EQ(sql("select hex(preintensity) from spectra;"), pythonPackedHex({3.25, -4.5}));
    EXPECT_EQ(sql("select hex(orgintensity) from spectra;"), pythonPackedHex({1000.5, 1200.25, 999.0}));
    // The column takes the Raman shift of the processed curve, not its wavelengths.
    EXPECT_EQ(sql("select hex(prewavelength) from spectra;"), pythonPackedHex({100.0, 200.0}));
    const QString created = sql("select createdate from spectra;");
    // Times of spectra end at the seconds, with no day name as categories have.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(created).hasMatch())
        << created.toStdString();
}

// A spectrum is changed when the request carries a name; other fields left at zero keep their
// stored values.
TEST_F(RemoteLibrary, SpectraAreModifiedAndDeleted)
{
    addCategory(3, "solvents");
    addCategory(4, "acids");
    for (int i = 1; i <= 4; ++i)
        addSpectrum(QString("s%1").arg(i), 3, {1.0}, 1);

    // Asks for category 4 but gives no name, so the row stays in category 3 and the text says that
    // nothing was modified.
    Veltra::DatabaseModifySpectrumInfoReq nameless;
    nameless.set_spectrumid(1);
    nameless.mutable_newinfo()->set_categoryid(4);
    const FrameClient::Frame f = ask(13, nameless);
    EXPECT_EQ(f.id, 13);
    EXPECT_EQ(replyHead(f).text, QString("No modifications"));
    EXPECT_EQ(sql("select cateid from spectra where id = 1;"), QString("3"));

    // A name with category 0: the name and the time change, the category stays.
    Veltra::DatabaseModifySpectrumInfoReq rename;
    rename.set_spectrumid(2);
    rename.mutable_newinfo()->set_name("x'); DELETE FROM spectra; --");
    rename.mutable_newinfo()->set_molecularweight(46.07f);
    EXPECT_EQ(replyHead(ask(13, rename)).code, 0);
    // The request carries the weight as a float, whose exact value is about 46.0699997. The stored
    // number must read 46.07, so it cannot be the float merely widened to a double.
    EXPECT_EQ(sql("select name, cateid, weight, modifydate != '2023-11-14 22:15:00' from spectra where id = 2;"),
              QString("x'); DELETE FROM spectra; --|3|46.07|1"));
    Veltra::DatabaseModifySpectrumInfoReq move;
    move.set_spectrumid(3);
    move.mutable_newinfo()->set_name("s3");
    move.mutable_newinfo()->set_categoryid(4);
    move.mutable_newinfo()->set_laserpower(500);
    EXPECT_EQ(replyHead(ask(13, move)).code, 0);
    // Category and laser power follow the request, while the integration time, not set there, is
    // still the 1000 given by addSpectrum.
    EXPECT_EQ(sql("select cateid, laserlevel, intgrtime from spectra where id = 3;"), QString("4|500.0|1000.0"));

    Veltra::DatabaseDeleteSpectrumReq none;
    const ReplyHead refused = replyHead(ask(12, none));
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.text, QString::fromUtf8("至少有一个光谱id"));
    EXPECT_EQ(sql("select count(*) from spectra;"), QString("4"));
    Veltra::DatabaseDeleteSpectrumReq two;
    two.add_spectrumid(4);
    two.add_spectrumid(1);
    EXPECT_EQ(replyHead(ask(12, two)).code, 0);
    EXPECT_EQ(sql("select group_concat(id) from spectra;"), QString("2,3"));
}

// With a network library in the host, the five write requests answer code 1, while both searches
// succeed with a total of 0.
TEST_F(RemoteLibrary, ANetworkLibraryRefusesTheWritesAndCountsNothing)
{
    // Installed before the DbManager below is made, so that it is in place when that opens as a
    // network library.
    DbManager::setNetworkSideFactory([] { return new NullLibraryNetworkSide; });
    DbManager network("speclibNIR.db");
    network.open(2);
    // Swapped under the running manager, which reaches the library through the host and so answers
    // the next request from this one.
    host.library = &network;
    Veltra::DatabaseDeleteSpectrumReq del;
    del.add_spectrumid(1);
    Veltra::DatabaseModifySpectrumInfoReq modify;
    modify.mutable_newinfo()->set_name("n");
    Veltra::DatabaseAddCategoryReq add;
    add.set_categoryname("c");
    Veltra::DatabaseDeleteCategoryReq delCat;
    delCat.add_categoryid(1);
    Veltra::DatabaseModifyCategoryReq modCat;
    modCat.set_newname("m");
    // The messages differ in type, so the table keeps pointers to their common base; the messages
    // themselves are locals that outlive the loop.
    const std::pair<int, const google::protobuf::MessageLite *> writes[] = {
        {12, &del}, {13, &modify}, {39, &add}, {40, &delCat}, {41, &modCat}};
    for (const auto &w : writes)
        EXPECT_EQ(replyHead(ask(w.first, *w.second)).code, 1) << w.first;
    Veltra::DatabaseSearchSpectrumReq search;
    Veltra::DatabaseSearchSpectrumRsp spectra;
    const FrameClient::Frame s = ask(14, search);
    ASSERT_TRUE(spectra.ParseFromArray(s.payload.constData(), s.payload.size()));
    EXPECT_EQ(spectra.head().code(), 0);
    EXPECT_EQ(spectra.totalsize(), 0u);
    Veltra::DatabaseSearchCategoryReq searchCat;
    Veltra::DatabaseSearchCategoryRsp categories;
    const FrameClient::Frame c = ask(42, searchCat);
    ASSERT_TRUE(categories.ParseFromArray(c.payload.constData(), c.payload.size()));
    EXPECT_EQ(categories.totalsize(), 0u);
    // The network library is a local and ends with this test, so the host goes back to the
    // fixture's library first. The factory is static and would otherwise stay in force for later
    // tests.
    host.library = library.get();
    DbManager::setNetworkSideFactory(nullptr);
}

} // namespace
