#include "SerialDeviceSimulator.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>

#include <QElapsedTimer>

#include <csignal>
#include <cstdio>
#include <sys/types.h>
#include <vector>

// The program of this build, beside the test programs' folder.
static QString tarvexProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../../../TarvexPlus");
}

// The program itself, started from outside as an operator would, on the
// offscreen platform with empty settings.
TEST(ProgramStart, StartsShowsItsWindowAndEndsCleanly)
{
    const QString program = tarvexProgram();
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "the program is not part of this build";
    const QString root = TestSupport::makeTempDir("program");
    QDir().mkpath(root + "/app");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TARVEX_QUIT_AFTER_SHOW", "1");
    env.insert("TARVEX_APP_DIR", root + "/app");
    env.insert("XDG_DATA_HOME", root + "/data");
    env.insert("XDG_CONFIG_HOME", root + "/config");
    // The start-up's debug lines are off unless asked for.
    env.insert("QT_LOGGING_RULES", "tarvex.startup.debug=true");
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, QStringList());
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray log = process.readAllStandardError();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << log.constData();
    EXPECT_TRUE(log.contains("This is the only instance")) << log.constData();
    // The libraries lie in the application folder and the run ended cleanly.
    EXPECT_TRUE(QFileInfo::exists(root + "/app/speclib.db"));
    EXPECT_TRUE(QFileInfo::exists(root + "/app/speclibNIR.db"));
    QSettings soft(root + "/data/TarvexPlus/soft.ini", QSettings::IniFormat);
    EXPECT_EQ(soft.value("normal_exit").toInt(), 1);
    // No crash report was left behind.
    EXPECT_TRUE(QDir(root + "/app").entryList({"*.dmp"}, QDir::Files).isEmpty());
}

// A fast-save run of a start that was killed left a torn last row in its one-file layout file and
// a temporary frame file in its per-frame folder, both named in its marker: the next start of the
// program cuts the torn row (keeping every whole row), removes the temporary file and the marker,
// and leaves the complete frame file beside it alone.
TEST(ProgramStart, TheNextStartMendsWhatAKilledFastSaveRunLeft)
{
    const QString program = tarvexProgram();
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "the program is not part of this build";
    const QString root = TestSupport::makeTempDir("program");
    QDir().mkpath(root + "/app");
    const QString fast = root + "/fast";
    const QString frames = fast + "/2026-12-25_10-00-00";
    QDir().mkpath(frames);
    {
        QSettings soft(root + "/data/TarvexPlus/soft.ini", QSettings::IniFormat);
        soft.setValue("fastsavepath", fast);
    }
    // A process that has certainly ended: started, killed and waited for.
    QProcess ended;
    ended.start("/bin/sleep", {"60"});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 pid = ended.processId();
    ended.kill();
    ASSERT_TRUE(ended.waitForFinished());
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const QByteArray whole = "Wavelength,1,2,\n10:00:00_1,5,6,\n10:00:01_2,7,8,\n";
    write(fast + "/2026-12-25-10-00-00.csv", whole + "10:00:02_3,9");
    write(frames + "/run_0_1.csv", "Wavelength,Count\n1,5\n2,6\n");
    write(frames + QString("/run_0_2.csv.tmp-%1-7").arg(pid), "Wavelength,Count\n1,");
    write(fast + QString("/.fastsave-%1.run").arg(pid),
          QFile::encodeName(fast + "/2026-12-25-10-00-00.csv") + "\n" + QFile::encodeName(frames) + "\n");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TARVEX_QUIT_AFTER_SHOW", "1");
    env.insert("TARVEX_APP_DIR", root + "/app");
    env.insert("XDG_DATA_HOME", root + "/data");
    env.insert("XDG_CONFIG_HOME", root + "/config");
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, QStringList());
    ASSERT_TRUE(process.waitForFinished(TestSupport::waitCeilingMs));
    const QByteArray log = process.readAllStandardError();
    EXPECT_EQ(process.exitCode(), 0) << log.constData();
    QFile single(fast + "/2026-12-25-10-00-00.csv");
    ASSERT_TRUE(single.open(QIODevice::ReadOnly));
    EXPECT_EQ(single.readAll(), whole);
    EXPECT_EQ(QDir(frames).entryList(QDir::Files | QDir::Hidden), QStringList{"run_0_1.csv"});
    EXPECT_EQ(QDir(fast).entryList(QDir::Files | QDir::Hidden), QStringList{"2026-12-25-10-00-00.csv"});
    EXPECT_TRUE(log.contains("ended without closing")) << log.constData();
}

// Started as a new user would, with no application folder named: what the program writes goes
// to that user's data folder, never beside the executable, and the interface speaks the system's
// language until one is chosen.
TEST(ProgramStart, ANewUsersFirstStartWritesToTheirOwnFolderInTheirLanguage)
{
    const QString program = tarvexProgram();
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "the program is not part of this build";
    const struct { const char *lang; const char *language; const char *toolkit; } cases[] = {
        {"en_US.UTF-8", "interface language 3 (from the system locale)", "toolkit translation qt_en"},
        {"zh_TW.UTF-8", "interface language 2 (from the system locale)", "toolkit translation qt_zh_TW"},
        {"zh_CN.UTF-8", "interface language 1 (from the system locale)", "toolkit translation qt_zh_CN"},
    };
    for (const auto &c : cases) {
        const QString root = TestSupport::makeTempDir("firstday");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("TARVEX_APP_DIR");
        env.remove("LC_ALL");
        env.remove("LC_MESSAGES");
        env.remove("LANGUAGE");
        env.insert("LANG", c.lang);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TARVEX_QUIT_AFTER_SHOW", "1");
        env.insert("HOME", root + "/home");
        env.insert("XDG_DATA_HOME", root + "/data");
        env.insert("XDG_CONFIG_HOME", root + "/config");
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, QStringList());
        ASSERT_TRUE(process.waitForFinished(5 * TestSupport::waitCeilingMs));
        const QByteArray log = process.readAllStandardError();
        EXPECT_EQ(process.exitCode(), 0) << log.constData();
        EXPECT_TRUE(log.contains(c.language)) << log.constData();
        // The toolkit's own dialogs and buttons speak it too.
        EXPECT_TRUE(log.contains(c.toolkit)) << log.constData();
        EXPECT_TRUE(QFileInfo::exists(root + "/data/TarvexPlus/speclib.db")) << c.lang;
        EXPECT_TRUE(QFileInfo::exists(root + "/data/TarvexPlus/speclibNIR.db")) << c.lang;
    }
}

namespace {

// A process as /proc shows it: its parent, its start time (which tells a reused id apart)
// and whether it is a zombie. Empty when it does not exist.
struct ProcessEntry
{
    qint64 pid = 0;
    qint64 parent = 0;
    QString startTime;
    bool zombie = false;
};

bool readProcess(qint64 pid, ProcessEntry *entry)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromLatin1(stat.readAll());
    // The name may hold spaces and brackets: the fields follow the last ')'.
    const QStringList fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20)
        return false;
    entry->pid = pid;
    entry->zombie = fields[0] == "Z";
    entry->parent = fields[1].toLongLong();
    entry->startTime = fields[19];
    return true;
}

QList<ProcessEntry> childrenOf(qint64 parent)
{
    QList<ProcessEntry> found;
    for (const QString &name : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        ProcessEntry entry;
        if (number && readProcess(pid, &entry) && entry.parent == parent)
            found << entry;
    }
    return found;
}

// The process is gone: no such id, or the id now names another process.
bool ended(const ProcessEntry &child)
{
    ProcessEntry now;
    return !readProcess(child.pid, &now) || now.startTime != child.startTime;
}

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// The workbench's start-up run by the walk's driver (tarvex_walk --laser-on), which ticks
// "激光常亮" as an operator would (the program offers no other way to switch a laser on from
// outside), on the simulated spectrometer, with its serial laser (a device script on a
// pseudo-terminal) and its analysis service, in a temporary home.
struct LaserRun
{
    QString root;
    QString pidFile;
    QProcess process;
    QByteArray said;
    qint64 servicePid = 0;
    QList<ProcessEntry> children;
    ProcessEntry service;
};

// Starts the run and waits for the laser's on command and the service; the caller checks
// HasFatalFailure() after it. Skips when the driver or the service is not built.
void startLaserRun(LaserRun &run, SerialDeviceSimulator &laser, const QStringList &arguments,
                   const QProcessEnvironment &extra = QProcessEnvironment())
{
    const QString build = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../../..");
    const QString program = build + "/tarvex_walk";
    const QString service = build + "/PyService/socketService";
    if (!QFileInfo(program).isExecutable() || !QFileInfo(service).isExecutable())
        GTEST_SKIP() << "the program or its analysis service is not part of this build";

    run.root = TestSupport::makeTempDir("signal");
    const QString &root = run.root;
    for (const char *dir : {"/home", "/data", "/config", "/cache", "/app/PyService"})
        QDir().mkpath(root + dir);
    QDir().mkpath(root + "/runtime");
    QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(QFile::copy(service, root + "/app/PyService/socketService"));
    const quint16 port = freeLoopbackPort();
    ASSERT_NE(port, 0);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", root + "/home");
    env.insert("XDG_DATA_HOME", root + "/data");
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.insert("XDG_CACHE_HOME", root + "/cache");
    env.insert("XDG_RUNTIME_DIR", root + "/runtime");
    // No session bus: on a display of its own the toolkit's accessibility would otherwise have
    // one launched for that display (dbus-x11), and a bus launched for a display the test ends
    // can leave the next start waiting on it for ever.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root + "/runtime/no-session-bus");
    env.insert("TARVEX_APP_DIR", root + "/app");
    env.insert("TARVEX_SIM_DEVICES", TestSupport::sourceDir() + "/resources/sim/default.json");
    env.insert("TARVEX_EXTRA_SERIAL_PORTS", laser.portName());
    env.insert("TARVEX_ANALYSIS_PORT", QString::number(port));
    env.insert(extra);
    QProcess &process = run.process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForStarted(TestSupport::waitCeilingMs));

    const QByteArray awaited = arguments.contains("--block-gui")          ? "gui blocked"
                               : arguments.contains("--hang-in-exchange") ? "gui hung in an exchange"
                                                                          : "laser on";
    const bool answered = TestSupport::waitFor([&] {
        run.said += process.readAllStandardOutput();
        return run.said.contains(awaited) || run.said.contains("failed") || process.state() == QProcess::NotRunning;
    }, 5 * TestSupport::waitCeilingMs);
    ASSERT_TRUE(answered && run.said.contains(awaited))
        << run.said.constData() << process.readAllStandardError().constData();
    ASSERT_TRUE(laser.requests(0xA1).contains("bda1be")) << laser.requests().join(' ').toStdString();

    // The analysis service runs as the program's child, recorded in the pid file.
    run.pidFile = root + "/data/TarvexPlus/analysis-service.pid";
    ASSERT_TRUE(TestSupport::waitFor([&] {
        QFile f(run.pidFile);
        run.servicePid = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
        return run.servicePid > 0 && readProcess(run.servicePid, &run.service)
               && run.service.parent == process.processId();
    })) << "no analysis service";
    run.children = childrenOf(process.processId());
    ASSERT_FALSE(run.children.isEmpty());
}

// No child outlives the program (an orphan would run on under another parent). A zombie has
// ended: only its reaping is left, to whichever process adopted it.
void expectChildrenEnded(const LaserRun &run)
{
    for (const ProcessEntry &child : run.children) {
        auto gone = [&] {
            ProcessEntry now;
            return ended(child) || (readProcess(child.pid, &now) && now.zombie);
        };
        EXPECT_TRUE(TestSupport::waitFor(gone)) << "child " << child.pid << " still runs";
        // A failed run leaves no orphan behind on the machine.
        if (!gone())
            ::kill(pid_t(child.pid), SIGKILL);
    }
}

} // namespace

// The program with its serial laser held on by "激光常亮", ended by a termination signal: the
// same shutdown as a confirmed close without its question. The laser is sent its off command,
// the analysis service and every other child are ended and waited for, no pid file is left,
// and the program ends normally with its clean-exit mark.
TEST(ProgramStart, ATerminationSignalShutsDownLikeAConfirmedClose)
{
    // Signals sent in a row: the later ones come while the first one's shutdown may run. In the
    // last case the laser leaves its off command unanswered, so the shutdown is certainly still
    // waiting for it when the second signal comes.
    const struct
    {
        const char *name;
        std::vector<int> signalNumbers;
        QJsonObject laserConfig;
        bool secondWhileTheOffWaits;
    } cases[] = {
        {"SIGTERM", {SIGTERM}, QJsonObject(), false},
        {"SIGINT then SIGHUP and SIGTERM", {SIGINT, SIGHUP, SIGTERM}, QJsonObject(), false},
        {"SIGTERM, and SIGTERM again while the off command waits for its answer", {SIGTERM},
         QJsonObject{{"silent", QJsonArray{0xA2}}}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SerialDeviceSimulator laser;
        ASSERT_TRUE(laser.start(c.laserConfig, "tests/accessories/serial_laser_device.py"));
        LaserRun run;
        startLaserRun(run, laser, {"--laser-on"});
        if (HasFatalFailure() || IsSkipped())
            return;
        QProcess &process = run.process;

        const int offsBefore = laser.requests().count("bda2be");
        for (int signalNumber : c.signalNumbers)
            ASSERT_EQ(::kill(pid_t(process.processId()), signalNumber), 0);
        if (c.secondWhileTheOffWaits) {
            ASSERT_TRUE(TestSupport::waitFor([&] { return laser.requests().count("bda2be") > offsBefore; }));
            ::kill(pid_t(process.processId()), SIGTERM);
        }
        ASSERT_TRUE(process.waitForFinished(5 * TestSupport::waitCeilingMs));
        const QByteArray log = process.readAllStandardError();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << log.constData();
        EXPECT_EQ(process.exitCode(), 0) << log.constData();
        // The event loop took the signal: its watcher never had to act.
        EXPECT_FALSE(log.contains("did not begin its shutdown")) << log.constData();
        // The terminal says that emission is off, or, for a laser that never answered its off,
        // that the off went out and was not confirmed: never "switched off" of it.
        if (c.secondWhileTheOffWaits) {
            EXPECT_TRUE(log.contains("tarvex.lights: laser") && log.contains("switch-off not confirmed")) << log.constData();
            EXPECT_FALSE(log.contains("switched off")) << log.constData();
        } else {
            // Its answer, as the laser gave it: on a busy machine the simulated laser's reply can
            // come after the off's wait, which the log then tells as not confirmed, or after the
            // lights-off's own bound, which tells that the laser lines were sent off.
            EXPECT_TRUE((log.contains("tarvex.lights: laser")
                         && (log.contains("switched off") || log.contains("switch-off not confirmed")))
                        || log.contains("(laser lines were sent off)"))
                << log.constData();
        }

        // The last emission command the laser received is the off.
        const QStringList requests = laser.requests();
        EXPECT_GT(requests.lastIndexOf("bda2be"), requests.lastIndexOf("bda1be")) << requests.join(' ').toStdString();
        expectChildrenEnded(run);
        EXPECT_FALSE(QFileInfo::exists(run.pidFile));
        QDirIterator pids(run.root, {"*.pid"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        EXPECT_FALSE(pids.hasNext()) << pids.next().toStdString();
        // Ended as a confirmed close does, without asking.
        QSettings soft(run.root + "/data/TarvexPlus/soft.ini", QSettings::IniFormat);
        EXPECT_EQ(soft.value("normal_exit").toInt(), 1);
        EXPECT_FALSE(log.contains("walk: question")) << log.constData();
    }
}

// The same program whose GUI thread then sleeps for good (as in a read that never returns), so
// its event loop never sees the signal. The signal's watcher switches the laser off on its
// line itself, ends the analysis service and ends the program by the signal.
TEST(ProgramStart, ATerminationSignalSwitchesTheLaserOffWhenTheWindowDoesNotAnswer)
{
    for (int signalNumber : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        SerialDeviceSimulator laser;
        ASSERT_TRUE(laser.start(QJsonObject(), "tests/accessories/serial_laser_device.py"));
        LaserRun run;
        startLaserRun(run, laser, {"--laser-on", "--block-gui"});
        if (HasFatalFailure() || IsSkipped())
            return;
        QProcess &process = run.process;

        const int offsBefore = laser.requests().count("bda2be");
        QElapsedTimer sinceSignal;
        sinceSignal.start();
        ASSERT_EQ(::kill(pid_t(process.processId()), signalNumber), 0);
        ASSERT_TRUE(TestSupport::waitFor([&] { return laser.requests().count("bda2be") > offsBefore; },
                                         5 * TestSupport::waitCeilingMs))
            << laser.requests().join(' ').toStdString() << process.readAllStandardError().constData();
        std::printf("signal %d to the laser's off command: %lld ms\n", signalNumber,
                    static_cast<long long>(sinceSignal.elapsed()));
        std::fflush(stdout);

        ASSERT_TRUE(process.waitForFinished(5 * TestSupport::waitCeilingMs));
        const QByteArray log = process.readAllStandardError();
        // Ended by the signal itself, as a program without a handler would be.
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit) << log.constData();
        EXPECT_EQ(process.exitCode(), signalNumber) << log.constData();
        EXPECT_TRUE(log.contains("did not begin its shutdown")) << log.constData();
        // The watcher wrote the laser's off command on its line at the signal itself, before it
        // waited for the window.
        EXPECT_TRUE(log.contains(QByteArray("signal ") + QByteArray::number(signalNumber)
                                 + ": emission off written to 1 laser line(s)")) << log.constData();
        EXPECT_LT(log.indexOf("emission off written"), log.indexOf("did not begin its shutdown")) << log.constData();
        EXPECT_TRUE(log.contains("tarvex.lights: laser") && log.contains("switched off")) << log.constData();
        const QStringList requests = laser.requests();
        EXPECT_GT(requests.lastIndexOf("bda2be"), requests.lastIndexOf("bda1be")) << requests.join(' ').toStdString();
        expectChildrenEnded(run);
        EXPECT_FALSE(QFileInfo::exists(run.pidFile));
    }
}

// The GUI thread hangs inside the serial laser's exchanges for good: it holds the lasers' lock,
// the driver's and the line's, and asks again and again for a status the laser never answers.
// The signal's watcher waits on none of them: the off command reaches the laser on its line,
// the analysis service is ended, and the program ends by the signal, whatever the lights-off
// that takes those locks does.
TEST(ProgramStart, ATerminationSignalReachesTheLaserWhileTheGuiThreadHoldsItsLine)
{
    SerialDeviceSimulator laser;
    ASSERT_TRUE(laser.start(QJsonObject{{"silent", QJsonArray{0xA3}}}, "tests/accessories/serial_laser_device.py"));
    LaserRun run;
    startLaserRun(run, laser, {"--laser-on", "--hang-in-exchange"});
    if (HasFatalFailure() || IsSkipped())
        return;
    QProcess &process = run.process;
    // The GUI thread is inside the exchanges: the unanswered status requests keep coming.
    const int statusBefore = laser.requests(0xA3).size();
    ASSERT_TRUE(TestSupport::waitFor([&] { return laser.requests(0xA3).size() > statusBefore + 1; }));

    const int offsBefore = laser.requests().count("bda2be");
    ASSERT_EQ(::kill(pid_t(process.processId()), SIGTERM), 0);
    ASSERT_TRUE(TestSupport::waitFor([&] { return laser.requests().count("bda2be") > offsBefore; },
                                     5 * TestSupport::waitCeilingMs))
        << laser.requests().join(' ').toStdString() << process.readAllStandardError().constData();
    ASSERT_TRUE(process.waitForFinished(5 * TestSupport::waitCeilingMs));
    const QByteArray log = process.readAllStandardError();
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit) << log.constData();
    EXPECT_EQ(process.exitCode(), SIGTERM) << log.constData();
    EXPECT_TRUE(log.contains("signal 15: emission off written to 1 laser line(s)")) << log.constData();
    // The drivers' own lights-off waited on the lock the GUI thread holds, and was left behind.
    EXPECT_TRUE(log.contains("the lights-off did not end within")) << log.constData();
    const QStringList requests = laser.requests();
    EXPECT_GT(requests.lastIndexOf("bda2be"), requests.lastIndexOf("bda1be")) << requests.join(' ').toStdString();
    expectChildrenEnded(run);
    EXPECT_FALSE(QFileInfo::exists(run.pidFile));
}

namespace {
// An X server of its own on a free display number, for a test that stops it.
struct OwnDisplay
{
    QProcess server;
    QString name;

    bool start()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty())
            return false;
        const QString dir = TestSupport::makeTempDir("display");
        // Xvfb writes the display number it chose to the descriptor given.
        QFile chosen(dir + "/display");
        if (!chosen.open(QIODevice::WriteOnly))
            return false;
        chosen.close();
        server.setStandardOutputFile(dir + "/display");
        server.setStandardErrorFile(dir + "/errors.log");
        server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        if (!server.waitForStarted(TestSupport::waitCeilingMs))
            return false;
        return TestSupport::waitFor([&] {
            QFile f(dir + "/display");
            const QByteArray number = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
            if (number.isEmpty())
                return server.state() != QProcess::Running;
            name = ":" + QString::fromLatin1(number);
            return true;
        }) && !name.isEmpty();
    }
    ~OwnDisplay()
    {
        if (server.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(server.processId()), SIGCONT);
        server.kill();
        server.waitForFinished();
    }
};
} // namespace

// The window is idle on a display whose server then stops (it takes no request and never
// answers): the window's shutdown switches the laser off and then hangs in the display's
// teardown. The shutdown's deadline ends the program all the same, whether a signal or the
// window's own close began it. The bound is the program's; this waits far longer and checks only
// that the program ended, and how.
TEST(ProgramStart, AShutdownEndsTheProgramWhenTheDisplayHasStopped)
{
    const struct
    {
        const char *name;
        bool bySignal;
    } cases[] = {{"SIGTERM", true}, {"a close from the window, answered yes", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OwnDisplay display;
        if (!display.start())
            GTEST_SKIP() << "no X server to stop (Xvfb)";
        SerialDeviceSimulator laser;
        ASSERT_TRUE(laser.start(QJsonObject(), "tests/accessories/serial_laser_device.py"));
        QProcessEnvironment extra;
        extra.insert("QT_QPA_PLATFORM", "xcb");
        extra.insert("DISPLAY", display.name);
        LaserRun run;
        startLaserRun(run, laser, {"--laser-on", "--quit-on-input"}, extra);
        if (HasFatalFailure() || IsSkipped())
            return;
        QProcess &process = run.process;
        ASSERT_EQ(::kill(pid_t(display.server.processId()), SIGSTOP), 0);

        const int offsBefore = laser.requests().count("bda2be");
        if (c.bySignal)
            ASSERT_EQ(::kill(pid_t(process.processId()), SIGTERM), 0);
        else
            process.write("quit\n");
        const bool ended = process.waitForFinished(5 * TestSupport::waitCeilingMs);
        ::kill(pid_t(display.server.processId()), SIGCONT);
        if (!ended) {
            ::kill(pid_t(process.processId()), SIGKILL);
            process.waitForFinished();
        }
        const QByteArray log = process.readAllStandardError();
        ASSERT_TRUE(ended) << log.constData();
        EXPECT_GT(laser.requests().count("bda2be"), offsBefore) << laser.requests().join(' ').toStdString();
        // Either the shutdown ended by itself, or its deadline ended it: by the signal that began
        // it, or with exit status 1 after a close.
        if (process.exitStatus() == QProcess::CrashExit)
            EXPECT_TRUE(c.bySignal && process.exitCode() == SIGTERM) << log.constData();
        else
            EXPECT_TRUE(process.exitCode() == 0 || (!c.bySignal && process.exitCode() == 1)) << log.constData();
        // The log tells the laser's off: its line's answer, or, where the lights-off's own bound
        // ended it first on a busy machine (the off waits for the laser's reply), that the laser
        // lines were sent off; the laser heard the off either way (above).
        EXPECT_TRUE((log.contains("tarvex.lights: laser") && log.contains("switched off")) ||
                    log.contains("(laser lines were sent off)"))
            << log.constData();
        expectChildrenEnded(run);
    }
}

// The display's server dies under an idle window: the toolkit ends the program at once
// (exit status 1) without the window's shutdown. The laser's line still gets its off command
// on the way out.
TEST(ProgramStart, ALostDisplayStillSendsTheLaserOff)
{
    OwnDisplay display;
    if (!display.start())
        GTEST_SKIP() << "no X server (Xvfb)";
    SerialDeviceSimulator laser;
    ASSERT_TRUE(laser.start(QJsonObject(), "tests/accessories/serial_laser_device.py"));
    QProcessEnvironment extra;
    extra.insert("QT_QPA_PLATFORM", "xcb");
    extra.insert("DISPLAY", display.name);
    LaserRun run;
    startLaserRun(run, laser, {"--laser-on"}, extra);
    if (HasFatalFailure() || IsSkipped())
        return;
    QProcess &process = run.process;
    const int offsBefore = laser.requests().count("bda2be");
    display.server.kill();
    display.server.waitForFinished();
    ASSERT_TRUE(process.waitForFinished(5 * TestSupport::waitCeilingMs));
    const QByteArray log = process.readAllStandardError();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << log.constData();
    EXPECT_NE(process.exitCode(), 0) << log.constData();
    ASSERT_TRUE(TestSupport::waitFor([&] { return laser.requests().count("bda2be") > offsBefore; }))
        << laser.requests().join(' ').toStdString() << log.constData();
    const QStringList requests = laser.requests();
    EXPECT_GT(requests.lastIndexOf("bda2be"), requests.lastIndexOf("bda1be")) << requests.join(' ').toStdString();
    expectChildrenEnded(run);
}

// A kill -9 runs no code of the program at all: the analysis service still ends with it.
TEST(ProgramStart, TheAnalysisServiceEndsWithAKilledProgram)
{
    SerialDeviceSimulator laser;
    ASSERT_TRUE(laser.start(QJsonObject(), "tests/accessories/serial_laser_device.py"));
    LaserRun run;
    startLaserRun(run, laser, {"--laser-on"});
    if (HasFatalFailure() || IsSkipped())
        return;
    ASSERT_EQ(::kill(pid_t(run.process.processId()), SIGKILL), 0);
    ASSERT_TRUE(run.process.waitForFinished(5 * TestSupport::waitCeilingMs));
    EXPECT_EQ(run.process.exitStatus(), QProcess::CrashExit);
    expectChildrenEnded(run);
}

// A plain start says nothing on the terminal but what matters: no debug line unless one is
// asked for, and no painter complaint.
TEST(ProgramStart, AStartPrintsNoDebugLinesAndNoPainterWarning)
{
    const QString program = tarvexProgram();
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "the program is not part of this build";
    const QString root = TestSupport::makeTempDir("quiet");
    QDir().mkpath(root + "/app");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_LOGGING_RULES");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TARVEX_QUIT_AFTER_SHOW", "1");
    env.insert("TARVEX_APP_DIR", root + "/app");
    env.insert("XDG_DATA_HOME", root + "/data");
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.insert("TARVEX_SIM_DEVICES", TestSupport::sourceDir() + "/resources/sim/default.json");
    // Every line names its kind.
    env.insert("QT_MESSAGE_PATTERN", "%{type}: %{message}");
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, QStringList());
    ASSERT_TRUE(process.waitForFinished(5 * TestSupport::waitCeilingMs));
    const QString log = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 0) << log.toStdString();
    // Nothing on standard output either (the start-up scan once closed the absent serial
    // spectrometer, which said "serial is not open" there).
    EXPECT_EQ(QString::fromLocal8Bit(process.readAllStandardOutput()), QString());
    for (const QString &line : log.split('\n', Qt::SkipEmptyParts)) {
        EXPECT_FALSE(line.startsWith("debug:")) << line.toStdString();
        EXPECT_FALSE(line.contains("QPainter")) << line.toStdString();
    }
}

namespace {
// The processes still running (zombies aside) whose environment holds the line given.
QList<qint64> processesWithEnvironment(const QByteArray &line)
{
    QList<qint64> found;
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || pid == QCoreApplication::applicationPid())
            continue;
        QFile environ("/proc/" + entry + "/environ");
        if (!environ.open(QIODevice::ReadOnly) || !environ.readAll().split('\0').contains(line))
            continue;
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray fields = stat.readAll();
        const int close = fields.lastIndexOf(')');
        if (close >= 0 && fields.mid(close + 2, 1) != "Z")
            found << pid;
    }
    return found;
}
} // namespace

// On the shipped scene the stepper line's stand-ins (a pseudo-terminal pair and the controller's
// script) start only once the window is shown, so they take nothing from its build; a program
// that quits as soon as it is shown, while they are starting, still ends at once and leaves none
// of them running.
TEST(ProgramStart, TheSimulatedStepperLineStartsAfterTheWindowIsShownAndEndsWithTheProgram)
{
    const QString program = tarvexProgram();
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "the program is not part of this build";
    const QString root = TestSupport::makeTempDir("stepper-line");
    QDir().mkpath(root + "/app");
    const QByteArray marker = "TARVEX_TEST_RUN=" + QFileInfo(root).fileName().toLocal8Bit();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TARVEX_QUIT_AFTER_SHOW", "1");
    env.insert("TARVEX_APP_DIR", root + "/app");
    env.insert("XDG_DATA_HOME", root + "/data");
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.insert("TARVEX_SIM_DEVICES", TestSupport::sourceDir() + "/resources/sim/default.json");
    env.insert("TARVEX_STARTUP_MARKS", root + "/marks.txt");
    env.insert("TARVEX_TEST_RUN", QString::fromLocal8Bit(marker.mid(marker.indexOf('=') + 1)));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, QStringList());
    ASSERT_TRUE(process.waitForFinished(5 * TestSupport::waitCeilingMs));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();

    QFile file(root + "/marks.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList marks;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith("startup mark"))
            marks << QString::fromUtf8(line.mid(line.lastIndexOf(" ms  ") + 5)).trimmed();
    const int shown = marks.indexOf("window shown");
    const int line = marks.indexOf("simulated stepper line starting");
    ASSERT_GE(shown, 0) << marks.join(", ").toStdString();
    ASSERT_GE(line, 0) << marks.join(", ").toStdString();
    EXPECT_GT(line, shown) << marks.join(", ").toStdString();

    EXPECT_TRUE(TestSupport::waitFor([&] { return processesWithEnvironment(marker).isEmpty(); }));
    for (qint64 pid : processesWithEnvironment(marker))
        ::kill(pid_t(pid), SIGKILL);
}
