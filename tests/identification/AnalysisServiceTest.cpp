// The analysis service's client and supervisor against the stand-in program:
// a real child process, loopback TCP and the exact request bytes.
#include "AnalysisServiceFixture.h"
#include "AnalysisServiceClientProgram.h"
#include "app/FixedWaits.h"
#include "LibraryPanelFixture.h"
#include "identification/ServiceHandshake.h"
#include "identification/service/PyMixtureDBHelper.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QLabel>

#include <csignal>
#include <sys/types.h>

using TestSupport::waitFor;

namespace {

// Drives the PythonProcess supervisor and client against a real child process, then compares
// return values, the received request bytes and the collected log lines. A test launches the
// copied program with startService(), changes its answers through script() or reply(), and reads
// back what it received with requests(). The supervisor is one instance for the whole process, and
// port and control path travel in environment variables, so SetUp builds the fixture before a test
// touches client(). Later tests put a second service, a second program or a bare socket beside it
// to show whose requests and processes are left alone.
class AnalysisServiceTest : public ::testing::Test
{
protected:
    void SetUp() override { service = std::make_unique<AnalysisServiceFixture>(); }
    void TearDown() override
    {
        // Full-length waits again for the next test.
        FixedWaits::setScale(1.0);
        // The fixture's destructor resets the PythonProcess instance while its message handler is
        // still installed, so lines logged during that shutdown are still collected.
        service.reset();
        // This helper is a process-wide instance too; the reset keeps one made for this test's
        // folder from carrying over to the next test.
        PyMixtureDBHelper::resetInstance();
    }

    // Fetched anew on each call: the port test resets the instance halfway, and a stored pointer
    // would then dangle.
    PythonProcess *client() { return PythonProcess::getInstance(); }
    // Qt returns 0 when no process runs, so tests wait for serviceRuns() before they use the id.
    qint64 servicePid() { return client()->serviceProcess()->processId(); }
    // True once the process has started, which says nothing about listening; startService() waits
    // for the log line that tells of that.
    bool serviceRuns() { return client()->serviceProcess()->state() == QProcess::Running; }

    std::unique_ptr<AnalysisServiceFixture> service;
};

// Follows the Linux /proc link to the working folder. The kernel gives an absolute path with links
// resolved, which is why the caller compares it with canonicalFilePath().
QString cwdOf(qint64 pid)
{
    return QFileInfo(QString("/proc/%1/cwd").arg(pid)).symLinkTarget();
}

// The exe link of a live process leads to its program, while an ended one has no readable target,
// even before its parent has collected its exit status. A probe with signal 0 would still succeed
// for such a process. Links of other users' processes may be unreadable, so this suits the test's
// own children.
bool alive(qint64 pid)
{
    return QFileInfo(QString("/proc/%1/exe").arg(pid)).symLinkTarget().size() > 0;
}

} // namespace

TEST_F(AnalysisServiceTest, RequestsAsTheServiceReceivesThem)
{
    // Both commands are scripted in one call, because reply() rewrites the whole control file with
    // a single command in it.
    service->script(QJsonObject{{"replies", QJsonObject{{"mixtureMatch", "A,0.25,B,0.75,"}, {"plasticNIR", "500"}}}});
    ASSERT_TRUE(service->startService());
    const QVector<MixtureMatchEntry> entries = client()->mixtureMatch(3, 500, {100, 200.5}, {1000.25, 0.000012345});
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0], MixtureMatchEntry("A", 0.25));
    EXPECT_EQ(entries[1], MixtureMatchEntry("B", 0.75));
    EXPECT_EQ(client()->plasticNIR({1, 2}), "500");
    const QList<QByteArray> requests = service->requests();
    ASSERT_EQ(requests.size(), 2);
    // The two leading integers are followed by the count of x values, here 2, then all x, all y
    // and the closing word. The count is sent once, so y must be as long as x for the request to
    // be read back. 0.000012345 goes out as 1.2345e-05.
    EXPECT_EQ(requests[0], QByteArray("mixtureMatch,3,500,2,100,200.5,1000.25,1.2345e-05,over"));
    EXPECT_EQ(requests[0].size(), 54);
    EXPECT_EQ(requests[1], QByteArray("plasticNIR,2,1,2,over"));
}

// The expected text comes from Python's own %g, which keeps six significant digits and drops
// trailing zeros: 1234.5678 becomes 1234.57, 123456789.0 becomes 1.23457e+08, 1e20 becomes 1e+20
// and -3.0 becomes -3.
TEST_F(AnalysisServiceTest, DoublesAreSentAsPythonFormatsThemWithSixDigits)
{
    const QVector<double> values = {1234.5678, 0.000012345, -3.0, 1e20, 123456789.0, 0.1, 2.5e-300, 100.0};
    const QByteArray request = PythonProcess::plasticNirRequest(values);
    const QString dir = TestSupport::makeTempDir("format");
    const QString path = TestSupport::writeNumbers(dir + "/v.txt", std::vector<double>(values.cbegin(), values.cend()));
    bool ok = false;
    // The script builds the whole request: the count, each value with a comma behind it, then the
    // closing word. The comma before that word is therefore the last value's own.
    const QString expected = TestSupport::runPython(
        "import sys\nv = [float(l) for l in open(sys.argv[1]) if l.strip()]\n"
        "sys.stdout.write('plasticNIR,' + str(len(v)) + ',' + ''.join('%g,' % x for x in v) + 'over')\n",
        {path}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(QString::fromLatin1(request), expected);
}

// Each reply is checked twice, first through the static parser alone and then over the socket, so
// a failure in the second loop alone points at the transport.
TEST_F(AnalysisServiceTest, MixtureReplies)
{
    struct Case
    {
        QString reply;
        QVector<MixtureMatchEntry> expected;
    };
    // Fields are read in pairs of name and fraction. In the second case the pair with the empty
    // name is dropped and the last B has no fraction, so A alone remains. A fraction that is not a
    // number keeps its name with 0.0, and an empty reply gives no entries.
    const Case cases[] = {
        {"A,0.25,B,0.75,", {{"A", 0.25}, {"B", 0.75}}},
        {"A,0.25,,0.5,B", {{"A", 0.25}}},
        {"", {}},
        {"A,x,", {{"A", 0.0}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PythonProcess::parseMixtureReply(c.reply), c.expected) << c.reply.toStdString();
    ASSERT_TRUE(service->startService());
    for (const Case &c : cases) {
        // Takes effect on the running service, so one start serves all cases.
        service->reply("mixtureMatch", c.reply);
        EXPECT_EQ(client()->mixtureMatch(1, 100, {1}, {2}), c.expected) << c.reply.toStdString();
    }
}

// The scripted pause lies between the two parts of a reply, so a client that took the first data
// to arrive for the whole reply would return a shortened one.
TEST_F(AnalysisServiceTest, ReplyInTwoWritesIsReadWhole)
{
    ASSERT_TRUE(service->startService());
    service->script(QJsonObject{{"replies", QJsonObject{{"mixtureMatch", "Alpha,0.25,Beta,0.75,"},
                                                        {"plasticNIR", "polyethylene"}}},
                                {"splitReply", true},
                                {"splitPauseMs", 300}});
    const QVector<MixtureMatchEntry> entries = client()->mixtureMatch(1, 100, {1}, {2});
    ASSERT_EQ(entries.size(), 2);
    // The last entry is the one that would be missing or damaged if reading had stopped at the
    // first part.
    EXPECT_EQ(entries[1], MixtureMatchEntry("Beta", 0.75));
    // This reply is a single word with no inner structure, so a cut would show only as a shorter
    // name.
    EXPECT_EQ(client()->plasticNIR({1}), "polyethylene");
}

TEST_F(AnalysisServiceTest, Failures)
{
    // Not running: no socket is opened.
    QTcpServer listener;
    // The test itself listens on the service's port, so that a connection attempt by the client
    // would become visible.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, service->port));
    EXPECT_TRUE(client()->plasticNIR({1}).isEmpty());
    EXPECT_TRUE(client()->mixtureMatch(1, 1, {1}, {1}).isEmpty());
    EXPECT_TRUE(AnalysisServiceFixture::logged("python is death"));
    // The listener learns of a connection through the event loop; without this call the check
    // below would pass even if the client had connected.
    QCoreApplication::processEvents();
    EXPECT_FALSE(listener.hasPendingConnections());
    listener.close();

    // Running but not listening.
    service->script(QJsonObject{{"listen", false}});
    ASSERT_TRUE(service->startService());
    EXPECT_TRUE(client()->mixtureMatch(1, 1, {1}, {1}).isEmpty());
    EXPECT_TRUE(AnalysisServiceFixture::logged("python socket is not connect"));
}

// Tries three lengths around the limit: cap plus 5, cap plus 1 and the cap itself. The fill is
// ASCII, one byte per character, so string lengths equal byte counts.
TEST_F(AnalysisServiceTest, AReplyPastTheCapIsRefused)
{
    ASSERT_TRUE(service->startService());
    // A name of the cap's length and its fraction: more than the cap in all.
    service->reply("mixtureMatch", QString(PythonProcess::MaxReplyBytes, QChar('a')) + ",0.5,");
    // The reply has a valid form, one name with the fraction 0.5, so without the limit it would
    // give one entry. The empty list comes from its length.
    EXPECT_TRUE(client()->mixtureMatch(1, 1, {1}, {1}).isEmpty());
    EXPECT_TRUE(AnalysisServiceFixture::logged("reply larger than 4194304 bytes refused"));
    service->reply("plasticNIR", QString(PythonProcess::MaxReplyBytes + 1, QChar('b')));
    // One byte too many gives an empty string, not the first 4194304 bytes.
    EXPECT_TRUE(client()->plasticNIR({1}).isEmpty());
    // A reply of the cap's length is taken whole.
    service->reply("plasticNIR", QString(PythonProcess::MaxReplyBytes, QChar('c')));
    EXPECT_EQ(client()->plasticNIR({1}).size(), PythonProcess::MaxReplyBytes);
}

TEST_F(AnalysisServiceTest, SlowReplyTimesOut)
{
    ASSERT_TRUE(service->startService());
    service->reply("mixtureMatch", "A,1,", QJsonObject{{"delayMs", 3000}});
    // Set once on the client before both requests, and far below the scripted 3000 ms, so neither
    // reply can arrive in time.
    client()->setReplyWaitMs(200);
    EXPECT_TRUE(client()->mixtureMatch(1, 1, {1}, {1}).isEmpty());
    EXPECT_TRUE(AnalysisServiceFixture::logged("mixtureMatch time out"));
    service->reply("plasticNIR", "late", QJsonObject{{"delayMs", 3000}});
    EXPECT_TRUE(client()->plasticNIR({1}).isEmpty());
}

// The service answers with substance ids, and the client turns them into names through the
// database in the program folder.
TEST_F(AnalysisServiceTest, MixtureClassification)
{
    const QString db = service->appDir + "/PyService/db/speclib-feature-mix.db";
    QDir().mkpath(QFileInfo(db).absolutePath());
    bool ok = false;
    // The reply below refers to the ids in substance; the two feature tables are created but stay
    // empty. Three substances are stored so that picking two of them shows the lookup goes by id.
    LibraryTestSupport::sqlite3(db,
                                "CREATE TABLE substance (id INTEGER PRIMARY KEY, name TEXT);"
                                "CREATE TABLE feature (id INTEGER PRIMARY KEY, laserLevel INTEGER, laserWave INTEGER,"
                                " intgrTime INTEGER, featureStart REAL, featureEnd REAL, featureData BLOB, info TEXT);"
                                "CREATE TABLE featureCombination (substanceId INTEGER, featureId INTEGER);"
                                "INSERT INTO substance VALUES (3, 'ethanol'), (4, 'water'), (5, 'acetone');",
                                &ok);
    ASSERT_TRUE(ok);
    // Drops an instance that may date from before the file existed, so the next lookup starts from
    // the database just written.
    PyMixtureDBHelper::resetInstance();
    ASSERT_TRUE(service->startService());
    service->reply("mixtureClassfication", "3,5,");
    // The reply "3,5," gives the names of ids 3 and 5 in that order; id 4 is left out, and the
    // comma at the end adds no entry.
    EXPECT_EQ(client()->mixtureClassfication({100, 200}, {1, 2}), (QStringList{"ethanol", "acetone"}));
    EXPECT_EQ(service->requests().last(), QByteArray("mixtureClassfication,2,100,200,1,2,over"));

    // Empty x with y: refused after the connection, nothing sent.
    const int sent = service->requests().size();
    EXPECT_TRUE(client()->mixtureClassfication({}, {1, 2}).isEmpty());
    EXPECT_TRUE(AnalysisServiceFixture::logged(QString::fromUtf8("mixtureClassfication: 参数有误")));
    // The next request is the next one the service receives.
    service->reply("mixtureClassfication", "4,");
    // A request that does arrive makes the count below meaningful: read straight after the
    // refusal, the log could miss bytes still on their way.
    EXPECT_EQ(client()->mixtureClassfication({1}, {2}), QStringList{"water"});
    // Had the refused call sent a request too, the log would have grown by two.
    ASSERT_EQ(service->requests().size(), sent + 1);
    EXPECT_EQ(service->requests().last(), QByteArray("mixtureClassfication,1,1,2,over"));
}

TEST_F(AnalysisServiceTest, ServiceRunsInItsFolder)
{
    ASSERT_TRUE(service->startService());
    ASSERT_TRUE(waitFor([this] { return serviceRuns(); }));
    EXPECT_EQ(cwdOf(servicePid()), QFileInfo(service->serviceDir).canonicalFilePath());
    EXPECT_TRUE(AnalysisServiceFixture::logged("py exe start"));
    EXPECT_TRUE(AnalysisServiceFixture::logged("pyexe started"));
    // The started service's id is recorded for the next start's clean-up.
    QFile pidFile(PythonProcess::pidFilePath());
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    // Trimmed before the conversion so that a line end in the file does not spoil the number.
    EXPECT_EQ(pidFile.readAll().trimmed().toLongLong(), servicePid());
}

TEST_F(AnalysisServiceTest, MissingProgram)
{
    // Called directly instead of through startService(), which would wait for a ready line that a
    // missing program cannot write.
    client()->setPyExePath(service->serviceDir + "/absent");
    EXPECT_TRUE(AnalysisServiceFixture::logged("py exe not exists"));
    EXPECT_EQ(client()->serviceProcess()->state(), QProcess::NotRunning);
    EXPECT_TRUE(client()->plasticNIR({1}).isEmpty());
    EXPECT_TRUE(AnalysisServiceFixture::logged("python is death"));
}

// Kills the service twelve times. Exits 1 to 11 each bring a new process; the twelfth ends the
// automatic restarts and leaves the service down until the watchdog runs.
TEST_F(AnalysisServiceTest, RestartsThenTheWatchdog)
{
    ASSERT_TRUE(service->startService());
    ASSERT_TRUE(waitFor([this] { return serviceRuns(); }));
    for (int exit = 1; exit <= 12; ++exit) {
        const qint64 pid = servicePid();
        // The id must be that of a running process: kill() with 0 would hit the test's own process
        // group.
        ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
        if (exit <= 11) {
            // The id is compared as well as the state, because until the exit is noticed the
            // killed process still counts as running.
            ASSERT_TRUE(waitFor([&] { return serviceRuns() && servicePid() != pid; })) << exit;
            EXPECT_EQ(client()->restarts(), exit);
        }
    }
    ASSERT_TRUE(waitFor([] { return AnalysisServiceFixture::logged("pyexe exit too many times"); }));
    EXPECT_EQ(AnalysisServiceFixture::loggedCount("pyexe exit too many times"), 1);
    // The counter goes up with the twelfth exit as well, although no new process follows it.
    EXPECT_EQ(client()->restarts(), 12);
    // SIGKILL is signal 9, and Qt reports the signal number as the exit code of a killed process.
    // loggedCount() compares whole lines, unlike logged(), which looks for a part.
    EXPECT_EQ(AnalysisServiceFixture::loggedCount("pyexe exit code: 9"), 12);
    // Delivers a restart that might still be queued, so that the check below would see it.
    QCoreApplication::processEvents();
    EXPECT_EQ(client()->serviceProcess()->state(), QProcess::NotRunning);

    // The watchdog (shortened) starts it again.
    FixedWaits::setScale(0.001);
    // PythonProcess is itself the watchdog's thread, and start() runs it. At this scale a sleep of
    // 60 s lasts about 60 ms.
    client()->start();
    ASSERT_TRUE(waitFor([this] { return serviceRuns(); }));
    // A start by the watchdog is not counted as a restart, so the number stays at 12.
    EXPECT_EQ(client()->restarts(), 12);
}

TEST_F(AnalysisServiceTest, NoRestartAfterStop)
{
    ASSERT_TRUE(service->startService());
    ASSERT_TRUE(waitFor([this] { return serviceRuns(); }));
    // Kept before the stop, because the id can no longer be asked for once the process has ended.
    const qint64 pid = servicePid();
    ASSERT_TRUE(QFileInfo::exists(PythonProcess::pidFilePath()));
    client()->stopPyExe();
    // Checked without waiting: the process must be gone by the time stopPyExe() returns.
    EXPECT_FALSE(alive(pid));
    // The ended service's id is no clean-up task for the next start: the record goes.
    EXPECT_FALSE(QFileInfo::exists(PythonProcess::pidFilePath()));
    // Plays an exit notice that arrives after the stop. The handler has to ignore it completely:
    // no log line, no count and no new process.
    client()->onPyExefinished(3, QProcess::NormalExit);
    QCoreApplication::processEvents();
    EXPECT_FALSE(AnalysisServiceFixture::logged("pyexe exit code:"));
    EXPECT_EQ(client()->restarts(), 0);
    EXPECT_EQ(client()->serviceProcess()->state(), QProcess::NotRunning);
    // A start posted after the stop starts nothing.
    QMetaObject::invokeMethod(client(), "startPyExe", Qt::QueuedConnection);
    // The posted start runs here; without this the state would be checked before the call had been
    // delivered.
    QCoreApplication::processEvents();
    EXPECT_EQ(client()->serviceProcess()->state(), QProcess::NotRunning);
}

TEST_F(AnalysisServiceTest, TheStopLeavesAnotherRunsRecord)
{
    ASSERT_TRUE(service->startService());
    ASSERT_TRUE(waitFor([this] { return serviceRuns(); }));
    // Another run of the program recorded its own copy since: that record is not ours to remove.
    QFile pidFile(PythonProcess::pidFilePath());
    // Replaces the id of the running service with a different one, so the stop finds a record that
    // does not match its own process.
    ASSERT_TRUE(pidFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    pidFile.write("999999999\n");
    pidFile.close();
    client()->stopPyExe();
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    // Compared with its line end, so a rewritten record would be noticed as well as a removed one.
    EXPECT_EQ(pidFile.readAll(), QByteArray("999999999\n"));
}

TEST_F(AnalysisServiceTest, WatchdogEndsAtTheStop)
{
    // An object of its own instead of the shared instance, so the test can end and delete it at a
    // chosen moment.
    auto *supervisor = new PythonProcess;
    supervisor->start();
    ASSERT_TRUE(waitFor([supervisor] { return supervisor->isRunning(); }));
    // The wait that follows allows 30 s, half the sleep, so a watchdog that slept on would fail
    // it.
    supervisor->stopPyExe();
    // The watchdog sleeps 60 s; the stop wakes it, so it ends long before.
    EXPECT_TRUE(supervisor->wait(30000));
    delete supervisor;
    EXPECT_FALSE(AnalysisServiceFixture::logged("did not end"));

    // The destructor alone stops a running watchdog without aborting, also with
    // every fixed wait shortened to its least (as the window tests run).
    for (double scale : {1.0, 1e-9}) {
        FixedWaits::setScale(scale);
        auto *second = new PythonProcess;
        second->start();
        // The thread must be running before the delete, otherwise the destructor would have
        // nothing to stop.
        ASSERT_TRUE(waitFor([second] { return second->isRunning(); }));
        // Qt aborts the program when a running QThread is destroyed, so the destructor has to end
        // the thread itself; no stopPyExe() comes before it here.
        delete second;
        EXPECT_FALSE(AnalysisServiceFixture::logged("did not end"));
    }
}

TEST_F(AnalysisServiceTest, OnlyOurOwnStaleCopyIsEnded)
{
    // A program of the same name elsewhere, and a stale copy of our own program
    // whose id was recorded by an earlier run.
    const QString otherDir = TestSupport::makeTempDir("other") + "/PyService";
    QDir().mkpath(otherDir);
    ASSERT_TRUE(QFile::copy(analysisServiceStandInProgram(), otherDir + "/socketService"));
    const QString quietControl = otherDir + "/control.json";
    QFile control(quietControl);
    ASSERT_TRUE(control.open(QIODevice::WriteOnly));
    // Neither helper process may listen, or it would take the port that the service started below
    // needs.
    control.write("{\"listen\": false}");
    control.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TARVEX_ANALYSIS_CONTROL", quietControl);
    QProcess other, stale;
    other.setProcessEnvironment(environment);
    stale.setProcessEnvironment(environment);
    other.start(otherDir + "/socketService", QStringList());
    // Runs the very file the supervisor will start, as a copy left over from an earlier run would.
    stale.start(service->exePath, QStringList());
    ASSERT_TRUE(other.waitForStarted(30000));
    ASSERT_TRUE(stale.waitForStarted(30000));
    QDir().mkpath(QFileInfo(PythonProcess::pidFilePath()).absolutePath());
    QFile pidFile(PythonProcess::pidFilePath());
    ASSERT_TRUE(pidFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The record is written by hand before the start, since the start is what reads it and cleans
    // up.
    pidFile.write(QByteArray::number(stale.processId()));
    pidFile.close();

    ASSERT_TRUE(service->startService());
    EXPECT_TRUE(waitFor([&stale] { return stale.state() == QProcess::NotRunning; }));
    // Qt reports CrashExit for a process ended by a signal, so the stale copy was killed and did
    // not leave by itself.
    EXPECT_EQ(stale.exitStatus(), QProcess::CrashExit);
    // This one shares the file name, but neither the recorded id nor the program's path.
    EXPECT_EQ(other.state(), QProcess::Running);
    EXPECT_TRUE(alive(other.processId()));
    other.kill();
    other.waitForFinished(30000);
}

namespace {

class ClassifierSearchTest : public LibraryPanelTest
{
protected:
    // The library fixture is set up first and taken down last, so the service lives entirely
    // within its lifetime.
    void SetUp() override
    {
        LibraryPanelTest::SetUp();
        service = std::make_unique<AnalysisServiceFixture>();
    }
    void TearDown() override
    {
        service.reset();
        LibraryPanelTest::TearDown();
    }
    std::unique_ptr<AnalysisServiceFixture> service;
};

} // namespace

TEST_F(ClassifierSearchTest, ReplyBecomesTheResult)
{
    using namespace SearchTestSupport;
    const QVector<double> x = axis(1000.0, 2.0, 10);
    ASSERT_TRUE(manager->insertSpectrum(LibraryPanelFixture::storedRecord("PE", x, QVector<double>(10, 1.0), {})));
    sampleX = x;
    // Differs from the stored record's 1.0, so the request checked at the end shows that the
    // sample's values were sent.
    sampleY = QVector<double>(10, 2.0);
    ASSERT_TRUE(service->startService());
    SearchResultWidget panel(hosts(), 1);
    // Chosen by the entry's data value, so the order of the entries in the box does not matter.
    panel.findChild<QComboBox *>("algorithmCombo")->setCurrentIndex(panel.findChild<QComboBox *>("algorithmCombo")->findData(int(SearchNirSvm)));
    struct Case
    {
        QString reply, name, label;
        bool record;
    };
    // A name found in the library is shown as it is and brings its record. "500" is shown as
    // unknown, and a name without a stored record gets a suffix saying it is not in the library;
    // neither of these has a record to attach.
    const Case cases[] = {
        {"PE", "PE", "PE", true},
        {"500", QString::fromUtf8("未知"), QString::fromUtf8("未知"), false},
        {"PP", QString::fromUtf8("PP[未入库]"), QString::fromUtf8("PP[未入库]"), false},
    };
    for (const Case &c : cases) {
        // Cleared for each case, otherwise the last value of 100 could stem from the search
        // before.
        progress.clear();
        service->reply("plasticNIR", c.reply);
        ASSERT_TRUE(panel.search(21));
        ASSERT_EQ(panel.results.size(), 1) << c.reply.toStdString();
        const QVariantMap &hit = panel.results[0];
        EXPECT_EQ(hit["name"].toString(), c.name);
        EXPECT_EQ(hit["purity"].toInt(), 100);
        EXPECT_FALSE(hit.contains("fcorr"));
        // The stored curve is part of the hit exactly when a library record was found.
        EXPECT_EQ(hit.contains("preintensity"), c.record);
        EXPECT_EQ(panel.findChild<QLabel *>("resultLabel")->text(), c.label);
        EXPECT_EQ(progress.last(), 100);
        EXPECT_EQ(panel.progressTimerId, 0);
    }
    // The count is 10, followed by the ten intensities; the x values are not sent.
    EXPECT_EQ(service->requests().last(), QByteArray("plasticNIR,10,2,2,2,2,2,2,2,2,2,2,over"));
}

// Another program of the same protocol holds the machine-wide port (another user's service):
// ours cannot listen, which is logged and told; and while ours runs without the port, the other
// one is not taken for it: it gets no request and gives no answer.
TEST_F(AnalysisServiceTest, APortHeldByAnotherServiceIsToldAndTheOtherGetsNoRequest)
{
    // A log and control file apart from the fixture's, so that whatever reaches the other program
    // can be told from what reaches ours.
    const QString otherLog = service->appDir + "/other-requests.log";
    const QString otherControl = service->appDir + "/other-control.json";
    {
        QFile file(otherControl);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"requestLog", otherLog},
                                             {"replies", QJsonObject{{"mixtureMatch", "other,1,"},
                                                                     {"plasticNIR", "other"}}}})
                       .toJson());
    }
    QProcess other;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TARVEX_ANALYSIS_CONTROL", otherControl);
    environment.insert("TARVEX_ANALYSIS_PORT", QString::number(service->port));
    // Removes a secret that this process may have in its environment; with it the other program
    // could pass for our service.
    environment.remove("TARVEX_ANALYSIS_SECRET");
    other.setProcessEnvironment(environment);
    other.setProcessChannelMode(QProcess::MergedChannels);
    other.start(analysisServiceStandInProgram(), QStringList());
    ASSERT_TRUE(other.waitForStarted(TestSupport::waitCeilingMs));
    QByteArray said;
    // Also ends when the program exits, so a failed start is reported with its output instead of
    // using up the waiting time.
    ASSERT_TRUE(waitFor([&] {
        other.waitForReadyRead(50);
        said += other.readAll();
        return said.contains("listening") || other.state() == QProcess::NotRunning;
    }));
    ASSERT_TRUE(said.contains("listening")) << said.constData();

    // Both spies are attached before the start, so that a signal sent early is not missed.
    QSignalSpy failed(client(), &PythonProcess::serviceFailed);
    QSignalSpy heldSpy(client(), &PythonProcess::portHeld);
    // Not startService(): the program cannot get the port, so its ready line would not come.
    client()->setPyExePath(service->exePath);
    ASSERT_TRUE(waitFor([] { return AnalysisServiceFixture::logged("the analysis service ended with exit code 3"); }));
    EXPECT_TRUE(AnalysisServiceFixture::logged(QString("port %1 is in use by another program").arg(service->port)));
    const QString held = QString::fromUtf8("端口 %1 已被其他程序占用，分析服务无法启动").arg(service->port);
    ASSERT_FALSE(failed.isEmpty());
    // One text reaches the user in three ways: through both signals and through serviceFailure().
    EXPECT_EQ(failed.last().at(0).toString(), held);
    ASSERT_FALSE(heldSpy.isEmpty());
    EXPECT_EQ(heldSpy.last().at(0).toString(), held);
    EXPECT_EQ(client()->serviceFailure(), held);
    // The exits go on until the restarts are spent; a request meanwhile is told the cause.
    ASSERT_TRUE(waitFor([] { return AnalysisServiceFixture::logged("pyexe exit too many times"); }));
    EXPECT_TRUE(client()->mixtureMatch(1, 1, {1}, {1}).isEmpty());
    EXPECT_TRUE(client()->lastFailure().contains(held)) << client()->lastFailure().toStdString();
    EXPECT_FALSE(QFile::exists(otherLog));

    // Ours runs but does not listen: the connection reaches the other program, which cannot
    // prove the secret; the request never goes out.
    service->script(QJsonObject{{"listen", false}});
    client()->stopPyExe();
    // The old instance has used up its restarts; the new one begins without that count and without
    // the stored failure.
    PythonProcess::resetInstance();
    // Old lines would satisfy the log checks below, so they go once the old supervisor is gone.
    AnalysisServiceFixture::lines().clear();
    ASSERT_TRUE(service->startService());
    ASSERT_TRUE(waitFor([this] { return serviceRuns(); }));
    EXPECT_TRUE(client()->mixtureMatch(1, 1, {1}, {1}).isEmpty());
    EXPECT_EQ(client()->lastFailure(),
              QString::fromUtf8("端口 %1 上应答的不是本程序启动的分析服务").arg(service->port));
    EXPECT_TRUE(client()->plasticNIR({1}).isEmpty());
    EXPECT_FALSE(client()->lastFailure().isEmpty());
    QFile log(otherLog);
    // The file may be absent or hold what was exchanged before the proof, so the check is for the
    // command words and not for an empty log.
    if (log.open(QIODevice::ReadOnly)) {
        const QByteArray seen = log.readAll();
        EXPECT_FALSE(seen.contains("mixtureMatch")) << seen.constData();
        EXPECT_FALSE(seen.contains("plasticNIR")) << seen.constData();
    }
    EXPECT_TRUE(AnalysisServiceFixture::logged(
        QString("the program on port %1 is not the analysis service this program started").arg(service->port)));
    other.kill();
    other.waitForFinished(TestSupport::waitCeilingMs);
}

namespace {

// Counts the command word instead of lines, so other logged text does not matter. A missing file
// gives 0, as before the first request.
int requestCount(const QString &log)
{
    QFile file(log);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count("mixtureMatch") : 0;
}

} // namespace

// Two programs of one user side by side, with one program folder and one data folder, and no
// port fixed for the service: each starts its own service on a port of its own and gets its
// own service's answers, the second's start leaves the first's service running, and a request
// made while its service still starts waits for it. A third party without the secret that finds
// a service's port gets no request through it.
TEST_F(AnalysisServiceTest, TwoProgramsEachAskTheirOwnService)
{
    // The fixture fixed a port in this process's environment, which child programs inherit;
    // without it each picks its own.
    qunsetenv("TARVEX_ANALYSIS_PORT");
    // One program with its files. The substance name also serves as file name and as scripted
    // reply, so an answer shows which service gave it.
    struct Side
    {
        const char *substance = nullptr;
        QString control, log;
        SecondWorkbench program;
    } sides[2];
    sides[0].substance = "first-substance";
    sides[1].substance = "second-substance";
    for (Side &side : sides) {
        side.control = service->appDir + "/" + side.substance + ".json";
        side.log = service->appDir + "/" + side.substance + ".log";
        QFile file(side.control);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"requestLog", side.log},
                                             {"replies", QJsonObject{{"mixtureMatch",
                                                                      QString("%1,1,").arg(side.substance)}}}})
                       .toJson());
    }
    Side &first = sides[0], &second = sides[1];
    first.program.start(service->exePath, first.control);
    ASSERT_TRUE(first.program.process.waitForStarted(TestSupport::waitCeilingMs));
    // The answer has three words: the state, the port and the service's process id. value() gives
    // an empty string for a missing word, so a short answer fails the checks and does not stop the
    // test program.
    const QStringList firstListens = first.program.ask("wait").split(' ');
    ASSERT_EQ(firstListens.value(0), "listening") << firstListens.join(' ').toStdString();
    const qint64 firstService = firstListens.value(2).toLongLong();
    ASSERT_TRUE(alive(firstService));

    // The second asks at once, while its service may still be starting.
    second.program.start(service->exePath, second.control);
    ASSERT_TRUE(second.program.process.waitForStarted(TestSupport::waitCeilingMs));
    // No "wait" comes before this, so a correct answer shows that the request was held until the
    // service was ready.
    EXPECT_EQ(second.program.ask("search"), "answer second-substance=1");
    const QStringList secondListens = second.program.ask("wait").split(' ');
    ASSERT_EQ(secondListens.value(0), "listening");
    EXPECT_NE(secondListens.value(1), firstListens.value(1));
    EXPECT_NE(secondListens.value(2), firstListens.value(2));
    EXPECT_NE(secondListens.value(1).toUInt(), 12345u);

    // Both services run; each program is answered by its own.
    EXPECT_TRUE(alive(firstService));
    EXPECT_EQ(first.program.ask("search"), "answer first-substance=1");
    EXPECT_EQ(second.program.ask("search"), "answer second-substance=1");
    EXPECT_EQ(requestCount(first.log), 1);
    // One request was made during the start and one after it; a request sent to the wrong service
    // would shift both counts.
    EXPECT_EQ(requestCount(second.log), 2);

    // Someone who found the first service's port but has no secret: the greeting comes, a
    // proof made up without the secret gets the connection closed without any answer, and no
    // request reaches the service.
    QTcpSocket stranger;
    stranger.connectToHost(QHostAddress::LocalHost, quint16(firstListens.value(1).toUInt()));
    ASSERT_TRUE(stranger.waitForConnected(TestSupport::waitCeilingMs));
    stranger.write(ServiceHandshake::hello(ServiceHandshake::newNonce()));
    QByteArray greeting;
    ASSERT_TRUE(waitFor([&] {
        stranger.waitForReadyRead(50);
        greeting += stranger.readAll();
        return greeting.contains('\n') || stranger.state() != QAbstractSocket::ConnectedState;
    }));
    // The service's nonce is the second comma-separated field of its greeting, and the proof must
    // be made for that nonce.
    const QByteArray serviceNonce = greeting.split(',').value(1);
    // Proof and request go out in one write, so the request is already on its way when the proof
    // is judged and must be discarded with it.
    stranger.write(ServiceHandshake::clientProof("not the secret", serviceNonce) + PythonProcess::mixtureMatchRequest(3, 500, {1}, {1}));
    QByteArray answer;
    ASSERT_TRUE(waitFor([&] {
        stranger.waitForReadyRead(50);
        answer += stranger.readAll();
        // Waits for the service to close the connection, so the empty answer is final and not just
        // late.
        return stranger.state() != QAbstractSocket::ConnectedState;
    }));
    EXPECT_TRUE(answer.isEmpty()) << answer.constData();
    EXPECT_EQ(requestCount(first.log), 1);

    const QString secondService = secondListens.value(2);
    EXPECT_TRUE(first.program.quit());
    EXPECT_TRUE(second.program.quit());
    // The services are children of the two programs, not of this test, so their end is watched
    // through their process ids.
    EXPECT_TRUE(waitFor([&] { return !alive(firstService) && !alive(secondService.toLongLong()); }));
}
