// The synchronisation thread and its workers against the fake library server
// serving a generated library, writing a real speclib.db that the sqlite3 tool
// and Python's sqlite3 + struct read back.
#include "library/DbManager.h"
#include "library/DbNetworkHelper.h"
#include "library/LibraryNetworkViews.h"
#include "library/DbSQLiteHelper.h"
#include "FakeLibraryServer.h"
#include "app/FixedWaits.h"
#include "LibraryTestSupport.h"
#include "NetworkTestFixture.h"
#include "ScriptedPrompter.h"
#include "library/SynNetworkDbThread.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QThread>

#include <memory>

namespace {

// Polls the condition until it holds or the bound in milliseconds has passed. The condition is
// tested before the clock, so one that already holds returns true even with a bound of 0. A false
// return can come slightly after the bound, because the clock is read between two turns of the
// loop.
bool waitUntil(const std::function<bool()> &condition, int boundMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > boundMs)
            return false;
        // Turning the event loop here lets queued calls and socket events of the test thread go on
        // while another thread works. A plain sleep would hold up everything that needs this
        // thread.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

class SyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning());
        Prompter::setInstance(&prompter);
        // The fresh directory has to exist before the library opens its store, so that rows of an
        // earlier test cannot be counted in this one.
        appDir = LibraryTestSupport::freshApplicationDir();
        library = std::make_unique<DbManager>("speclib.db", &views);
        library->open(1);
        ASSERT_TRUE(library->login(QString(), QString(), QString()));
        // The path is read after the login, once the local store is in use, and every later sql()
        // call reads this file.
        file = library->localStore()->filePath();
        thread = std::make_unique<SynNetworkDbThread>();
        thread->setLibrary(library.get());
        // The direct connection runs the lambda in the emitting thread, before the emit returns. A
        // queued one would wait for the test thread's event loop, and runPass could read the list
        // too early. The mutex is needed because the two threads share events.
        QObject::connect(thread.get(), &SynNetworkDbThread::synProgress, thread.get(),
                         [this](int value) {
                             QMutexLocker lock(&eventsMutex);
                             events << QString::number(value);
                         },
                         Qt::DirectConnection);
        QObject::connect(thread.get(), &SynNetworkDbThread::synEnd, thread.get(),
                         [this] {
                             // The rows are counted while the signal is being emitted, which shows
                             // what was already stored when the end was announced. The external
                             // tool runs before the lock is taken, so the mutex is not held for
                             // that long.
                             const QString rows = sql("SELECT count(*) FROM survey;");
                             QMutexLocker lock(&eventsMutex);
                             events << "end";
                             surveyRowsAtEnd = rows;
                         },
                         Qt::DirectConnection);
    }
    void TearDown() override
    {
        // The thread holds a raw pointer to the library, so it goes first, and the library goes
        // before the views it was given. The prompter and the wait scale are global and would
        // otherwise carry over into the next test.
        thread.reset();
        library.reset();
        Prompter::setInstance(nullptr);
        FixedWaits::setScale(1.0);
        // The view and the source can be locals of a test body, which are gone by now, so the
        // pointers to them are dropped.
        views.setCloudSearchView(nullptr);
        views.setSearchRequestSource(nullptr);
    }

    // Logs the library in to the server, whose library part is generated.
    void connect(int spectra, int records, int points = 2048, const QJsonObject &fail = QJsonObject())
    {
        // Seed 7 is also written into the expected names such as uuid-7-12 and rec-7-0 and into
        // the Python check, so all of them have to change together.
        QJsonObject generated{{"spectra", spectra}, {"records", records}, {"points", points}, {"seed", 7}};
        if (!fail.isEmpty())
            generated["fail"] = fail;
        server.setLibrary(generated);
        server.answer("/api/login", QJsonObject{{"resultCode", 1}, {"data", "tok"}});
        // Id 9 is new to the local table, while id 1 is already there under a preset name. The
        // pair shows that a pass adds missing categories and leaves existing names alone.
        server.answer("/api/categorysync",
                      QJsonObject{{"resultCode", 1},
                                  {"data", QJsonArray{QJsonObject{{"id", 9}, {"name", QString::fromUtf8("云类别")}},
                                                      QJsonObject{{"id", 1}, {"name", "renamed on the server"}}}}});
        // Mode 2 is entered just long enough to log in and fetch the spectra list. The passes then
        // run with the library back in mode 1, using the network client that was set up here.
        library->open(2);
        ASSERT_TRUE(library->login(server.address(), "u", "p"));
        library->getAllSpectra(); // the spectra list
        library->open(1);
    }

    // Runs one pass to its end; events are the progress values and "end".
    QStringList runPass(int mode)
    {
        {
            // Cleared before the start, so that the returned list holds the events of this pass
            // alone.
            QMutexLocker lock(&eventsMutex);
            events.clear();
        }
        thread->setMode(mode);
        thread->start(QThread::InheritPriority);
        EXPECT_TRUE(waitUntil([this] { return thread->isFinished(); }, 120000));
        thread->wait();
        // Checked after every pass, whatever its mode, so a damaged database file shows up in the
        // test that caused it.
        EXPECT_EQ(sql("PRAGMA integrity_check;"), "ok");
        QMutexLocker lock(&eventsMutex);
        return events;
    }

    // Reads the file through the external sqlite3 tool, so the result does not depend on the
    // library's own reading code. Trimming removes the final newline and lets a single value be
    // compared directly.
    QString sql(const QString &text) { return LibraryTestSupport::sqlite3(file, text).trimmed(); }

    FakeLibraryServer server;
    ScriptedPrompter prompter;
    QString appDir;
    QString file;
    // Declared before the library and the thread, and therefore destroyed after them, as the
    // library keeps a pointer to it.
    LibraryNetworkViews views;
    std::unique_ptr<DbManager> library;
    std::unique_ptr<SynNetworkDbThread> thread;
    // Guards events and surveyRowsAtEnd, which the synchronisation thread writes. The tests read
    // surveyRowsAtEnd without the lock, which holds up because runPass has by then waited for the
    // thread to finish.
    QMutex eventsMutex;
    QStringList events;
    QString surveyRowsAtEnd;
};

QStringList progressOf(const QStringList &events)
{
    QStringList out = events;
    out.removeAll("end");
    return out;
}

// Python's reading of the file against the generated arrays: "ok <rows>" or the first difference.
QString checkSpectraWithPython(const QString &file, int points)
{
    // The third part of the uuid is the spectrum's index: uuid-7-12 gives 12, from which the
    // arrays are generated again. Each blob must equal the values packed big-endian without a
    // header, 8 bytes for a double and 4 for an integer, so 2048 points make 16384 bytes. A NULL
    // blob counts as an empty array. A difference still exits with 0, because the printed text is
    // the result.
    const char *script = R"PY(
import sqlite3, struct, sys
sys.path.insert(0, sys.argv[3])
import library_generator as g
db = sqlite3.connect(sys.argv[1])
points = int(sys.argv[2])
pairs = [("orgwavelength", "wavelength", "d"), ("orgintensity", "intensity", "d"), ("prewavelength", "ramanshift", "d"),
         ("preintensity", "ramanspec", "d"), ("peakshift", "peakshift", "d"), ("peakintensity", "peakintensity", "d"),
         ("peakrshitidx", "peakindex", "i")]
rows = db.execute("SELECT uuid, " + ", ".join(p[0] for p in pairs) + " FROM spectra").fetchall()
for row in rows:
    i = int(row[0].split("-")[2])
    arrays = g.spectrum_arrays(i, points, 7)
    for (column, key, code), blob in zip(pairs, row[1:]):
        values = arrays[key]
        if bytes(blob or b"") != struct.pack(">%d%s" % (len(values), code), *values):
            print("bad", i, column)
            sys.exit(0)
print("ok", len(rows))
)PY";
    return TestSupport::runPython(script, {file, QString::number(points), TestSupport::sourceDir() + "/tests/library"})
        .trimmed();
}

} // namespace

TEST_F(SyncTest, StandardLibraryIsStoredInBatches)
{
    connect(25, 0);
    const QString presetCategory = sql("SELECT name FROM category WHERE id=1;");
    MessageCapture log;
    const QStringList events = runPass(0);
    QStringList sizes;
    int downloadLines = 0;
    for (const QString &line : log.lines()) {
        if (line.startsWith("spectrals.size() is: "))
            sizes << line.mid(QString("spectrals.size() is: ").size());
        if (line.startsWith("download sync->"))
            ++downloadLines;
    }
    // The first batch holds a single spectrum, the next two hold ten and the last takes the
    // remainder: 1 + 10 + 10 + 4 = 25.
    EXPECT_EQ(sizes, (QStringList{"1", "10", "10", "4"}));
    EXPECT_EQ(downloadLines, 25);
    EXPECT_TRUE(log.lines().contains(QString(43, '*')));
    EXPECT_EQ(events.size(), 25);
    // A standard library pass that had something to download finishes on 99 and emits no end
    // signal, unlike a pass over an empty list.
    EXPECT_FALSE(events.contains("end"));
    EXPECT_EQ(events.last(), "99");
    EXPECT_EQ(sql("SELECT count(*) FROM spectra;"), "25");
    EXPECT_EQ(checkSpectraWithPython(file, 2048), "ok 25");
    EXPECT_EQ(sql("SELECT count(*) FROM category WHERE id=9;"), "1");
    EXPECT_EQ(sql("SELECT name FROM category WHERE id=9;"), QString::fromUtf8("云类别"));
    EXPECT_EQ(sql("SELECT name FROM category WHERE id=1;"), presetCategory);
    const SynNetworkDbThread::Outcome outcome = thread->outcome();
    EXPECT_EQ(outcome.handled, 25);
    EXPECT_EQ(outcome.failedDownloads, 0);
    EXPECT_EQ(outcome.failedInserts, 0);
    EXPECT_TRUE(library->networkClient()->downloads().isEmpty());
}

TEST_F(SyncTest, AFailedDownloadIsSkippedAndCounted)
{
    // The 13 here goes with the missing uuid-7-12, as the uuids count from 0. The failed item
    // still gives its progress value and counts as handled, so 25 are handled and 24 stored.
    connect(25, 0, 64, QJsonObject{{"/api/spectrasync", QJsonArray{13}}});
    const QStringList events = runPass(0);
    EXPECT_EQ(events.size(), 25);
    EXPECT_EQ(events.last(), "99");
    EXPECT_EQ(sql("SELECT count(*) FROM spectra;"), "24");
    EXPECT_EQ(sql("SELECT count(*) FROM spectra WHERE uuid='uuid-7-12';"), "0");
    EXPECT_EQ(checkSpectraWithPython(file, 64), "ok 24");
    EXPECT_EQ(thread->outcome().failedDownloads, 1);
    EXPECT_EQ(thread->outcome().handled, 25);
}

TEST_F(SyncTest, DetectionRecordsDownloadThenStore)
{
    connect(0, 4, 32);
    QStringList events = runPass(1);
    // With four records the values lie one below each quarter: 25 - 1 = 24, then 49, 74 and 99.
    EXPECT_EQ(progressOf(events), (QStringList{"24", "49", "74", "99"}));
    EXPECT_FALSE(events.contains("end"));
    const QList<QVariantMap> records = library->networkClient()->searchRecordWorkingList();
    ASSERT_EQ(records.size(), 4);
    for (const QVariantMap &r : records)
        EXPECT_EQ(r.value("prewavelength").toByteArray().size(), 32 * 8);
    // Mode 1 fills the client's working list in memory and leaves the table alone. Mode 2 writes
    // that list, so the two passes have to run in this order.
    EXPECT_EQ(sql("SELECT count(*) FROM survey;"), "0");
    EXPECT_EQ(sql("SELECT count(*) FROM spectra;"), "0");

    // The old row has to be gone after the storing pass, which replaces the table's content.
    sql("INSERT INTO survey (id, name) VALUES (1, 'old');");
    events = runPass(2);
    EXPECT_EQ(events, (QStringList{"20", "40", "60", "80", "end"}));
    EXPECT_EQ(surveyRowsAtEnd, "4");
    EXPECT_EQ(sql("SELECT group_concat(id) FROM (SELECT id FROM survey ORDER BY id);"), "9000,9001,9002,9003");
    EXPECT_EQ(thread->outcome().handled, 4);
    EXPECT_EQ(thread->outcome().failedInserts, 0);
}

TEST_F(SyncTest, OneDetectionRecord)
{
    connect(0, 1, 8);
    runPass(1);
    // One record gives 20, just as the first of four does, so the progress of storing is not a
    // share of the list's length.
    EXPECT_EQ(runPass(2), (QStringList{"20", "end"}));
    EXPECT_EQ(surveyRowsAtEnd, "1");
}

TEST_F(SyncTest, EmptyListsEndAtOnce)
{
    connect(0, 0);
    sql("INSERT INTO survey (id, name) VALUES (1, 'old');");
    EXPECT_EQ(runPass(0), QStringList{"end"});
    EXPECT_EQ(runPass(1), QStringList{"end"});
    // The download pass with an empty list keeps the old row; clearing the table is left to the
    // storing pass.
    EXPECT_EQ(sql("SELECT count(*) FROM survey;"), "1");
    // Storing an empty list empties the table.
    EXPECT_EQ(runPass(2), QStringList{"end"});
    EXPECT_EQ(sql("SELECT count(*) FROM survey;"), "0");
}

TEST_F(SyncTest, AnIncompleteDownloadLeavesTheStoredRecords)
{
    connect(0, 3, 8, QJsonObject{{"/api/yunsearchsync", QJsonArray{2}}});
    sql("INSERT INTO survey (id, name) VALUES (1, 'old');");
    runPass(1);
    // One of three records is lost, so the storing pass ends without progress and without touching
    // the table. This differs from a complete but empty list, which does clear it.
    EXPECT_EQ(runPass(2), QStringList{"end"});
    EXPECT_EQ(sql("SELECT group_concat(name) FROM survey;"), "old");
    EXPECT_EQ(thread->outcome().failedDownloads, 1);
}

TEST_F(SyncTest, ARefusedInsertIsCounted)
{
    connect(0, 3, 8);
    runPass(1);
    // RAISE(FAIL) stops the one statement without undoing earlier ones, so of 9000, 9001 and 9002
    // just the middle record is missing.
    sql("CREATE TRIGGER refuse BEFORE INSERT ON survey WHEN NEW.id = 9001 BEGIN SELECT RAISE(FAIL, 'refused'); END;");
    EXPECT_EQ(runPass(2).last(), "end");
    EXPECT_EQ(sql("SELECT count(*) FROM survey;"), "2");
    EXPECT_EQ(thread->outcome().failedInserts, 1);
}

TEST_F(SyncTest, OtherModes)
{
    connect(3, 3, 8);
    // Mode 3 announces its end and does nothing else, while 5 and -1 emit nothing at all.
    EXPECT_EQ(runPass(3), QStringList{"end"});
    EXPECT_EQ(runPass(5), QStringList());
    EXPECT_EQ(runPass(-1), QStringList());
    EXPECT_EQ(sql("SELECT count(*) FROM spectra;"), "0");
}

TEST_F(SyncTest, ALibraryNeverOpenedInNetworkModeEndsAtOnce)
{
    // SetUp opened the library in mode 1 alone. Requests are cleared here so that the empty list
    // at the end proves that no pass contacted the server.
    server.clearRequests();
    EXPECT_EQ(runPass(0), QStringList{"end"});
    EXPECT_EQ(runPass(1), QStringList{"end"});
    EXPECT_EQ(runPass(2), QStringList{"end"});
    EXPECT_EQ(runPass(4), QStringList());
    EXPECT_TRUE(server.requests().isEmpty());
    // No library at all (none given, and no running mode's library to fall back on): the same.
    thread->setLibrary(nullptr);
    EXPECT_EQ(runPass(0), QStringList{"end"});
}

TEST_F(SyncTest, CloudSearchFromTheThread)
{
    connect(0, 0);
    RecordingSearchView view;
    FixedSearchSource source;
    // The threshold of 80 is sent as hqilevel and is also applied to the answer: the server
    // returns 88.5 and 70.0 regardless, and just the first reaches the view.
    source.inputs.matchThresholdText = "80";
    source.inputs.ramanShift = {100, 101};
    source.inputs.processedIntensity = {5, 6};
    views.setCloudSearchView(&view);
    views.setSearchRequestSource(&source);
    server.answer("/api/yunsearch",
                  QJsonObject{{"resultCode", 1},
                              {"data", QJsonArray{QJsonObject{{"name", "first"}, {"corrcoef", 88.5}},
                                                  QJsonObject{{"name", "second"}, {"corrcoef", 70.0}}}}});
    EXPECT_EQ(runPass(4), QStringList());
    const QList<FakeLibraryServer::Request> sent = server.requestsTo("/api/yunsearch");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].formKeys().size(), 20);
    EXPECT_EQ(sent[0].formValue("hqilevel"), "80");
    // The search runs in the thread, but its inputs are read and its results shown on the GUI
    // thread. That thread is the one waiting in runPass, whose event loop lets such calls through.
    EXPECT_TRUE(source.readOnGuiThread);
    ASSERT_EQ(view.shown.size(), 1);
    ASSERT_EQ(view.shown[0].size(), 1);
    EXPECT_EQ(view.shown[0][0].value("name").toString(), "first");
    EXPECT_TRUE(view.allOnGuiThread);
}

TEST_F(SyncTest, WorkerCases)
{
    connect(1, 1, 8);
    runPass(1);
    // A copy of a really downloaded record, used below for storing through a worker.
    const QVariantMap downloadedRecord = library->networkClient()->searchRecordWorkingList().first();
    server.clearRequests();
    std::atomic<int> failures{0};
    struct Case
    {
        bool download;
        int kind;
        int id;
    };
    // Download and store, each for two kinds. The download of kind 0 sends no request and reports
    // progress 0; storing kind 1 writes to survey and kind 2 to spectra.
    const Case cases[] = {{true, 1, 9000}, {true, 0, 5000}, {false, 1, 0}, {false, 2, 0}};
    for (const Case &c : cases) {
        auto *worker = new MyRunnable(c.download, c.kind, c.id);
        // The worker is run by a direct call and deleted below, so the test stays its owner.
        worker->setAutoDelete(false);
        worker->setTargets(library->localStore(), library->networkClient(), &failures);
        if (c.kind == 1)
            worker->setRecord(downloadedRecord);
        else
            worker->setRecord(LibraryTestSupport::storedSpectrum("worker spectrum", 2));
        QList<int> progress;
        const int before = server.requestsTo("/api/yunsearchsync").size();
        QObject::connect(worker, &MyRunnable::synProgress, [&progress](int v) { progress << v; });
        worker->run();
        delete worker;
        if (c.download) {
            EXPECT_EQ(progress.size(), 1);
            EXPECT_EQ(server.requestsTo("/api/yunsearchsync").size() - before, c.kind == 1 ? 1 : 0);
            if (c.kind != 1) {
                // The default of -1 makes a missing progress value fail the comparison instead of
                // reading past the end of the list.
                EXPECT_EQ(progress.value(0, -1), 0);
            }
            EXPECT_TRUE(server.requestsTo("/api/spectrasync").isEmpty());
        } else {
            EXPECT_TRUE(progress.isEmpty());
        }
    }
    EXPECT_EQ(sql("SELECT name FROM survey;"), "rec-7-0");
    EXPECT_EQ(sql("SELECT name FROM spectra;"), "worker spectrum");
    EXPECT_EQ(failures.load(), 0);
    // A second insert of the same detection record is refused and counted.
    auto *again = new MyRunnable(false, 1, 0);
    again->setAutoDelete(false);
    again->setTargets(library->localStore(), library->networkClient(), &failures);
    again->setRecord(downloadedRecord);
    again->run();
    delete again;
    EXPECT_EQ(failures.load(), 1) << sql("SELECT id, name FROM survey;").toStdString();
}

TEST_F(SyncTest, StopEndsAWaitingDownloadAndStartWhileRunningDoesNothing)
{
    connect(5, 0, 8);
    // The silent answer keeps the download waiting, so that the stop meets a pass that is really
    // under way.
    server.answerSequence("/api/spectrasync", QJsonArray{QJsonObject{{"silent", true}}});
    thread->setMode(0);
    thread->start(QThread::InheritPriority);
    // Stopping before the request has arrived would test a pass that is not yet waiting for an
    // answer.
    ASSERT_TRUE(waitUntil([this] { return !server.requestsTo("/api/spectrasync").isEmpty(); }));
    thread->setMode(3);
    thread->start(QThread::InheritPriority); // ignored: the pass of mode 0 goes on
    thread->stop();
    // The download waits up to five minutes; the stop ends it long before.
    ASSERT_TRUE(thread->wait(60000));
    {
        QMutexLocker lock(&eventsMutex);
        // A mode 3 pass would have emitted an end signal, so its absence also shows that the
        // second start had no effect.
        EXPECT_FALSE(events.contains("end"));
    }
    // How far the pass gets before the stop depends on timing, so just the upper bound is fixed.
    EXPECT_LE(thread->outcome().handled, 5);
    EXPECT_EQ(sql("PRAGMA integrity_check;"), "ok");
}
