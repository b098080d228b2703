// A run of the workbench whose out-of-process laser is held on, for a driver outside (a test)
// that then ends the program by a signal. The program is started by the same start-up
// function as TarvexPlus; the laser is the serial laser on the port the environment adds
// (TARVEX_EXTRA_SERIAL_PORTS), chosen in the settings as the USB-to-serial interface in Raman
// mode, and "激光常亮" is ticked as an operator would. Standard output says "laser on" once the
// switch went through, and nothing more is done: the program runs until it is ended. With
// "--block-gui" the GUI thread then sleeps (as in a read that never returns) and says "gui
// blocked": the event loop never sees a signal, so only the signal watcher can end the run.
// With "--hang-in-exchange" the GUI thread instead takes the serial lasers' lock and asks the
// laser for its status again and again (a laser that never answers it keeps the thread inside
// the exchange, holding the driver's locks) and says "gui hung in an exchange". With
// "--laser-interface N" the laser is the one of that interface instead. With
// "--laser-auto" the laser is left to the acquisition ("laser ready" instead of "laser on"). With
// "--collect" a continuous acquisition starts after the switch ("collecting" once it runs);
// with "--quit-on-input" a line on standard input closes the window as the operator would,
// answering its question with yes ("closing" is said first).
// With "--scan-only" nothing is ticked: it says "laser listed" once the start-up scan listed it.
#include "Walk.h"

#include "MainWindowProbe.h"
#include "accessories/lasers/SerialLaser.h"
#include "acquisition/LaserDrivers.h"
#include "app/ConfigManager.h"
#include "ui/mainwindow/MainWindow.h"
#include "startup/ProgramStart.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QGuiApplication>
#include <QRadioButton>
#include <QAction>
#include <QScreen>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <signal.h>

namespace Walk {
namespace {

template <typename T>
T *named(MainWindow *window, const QString &name)
{
    T *w = window->findChild<T *>(name);
    if (!w)
        throw Failure("finding the widget " + name, "a widget of that object name", "none");
    return w;
}

void waitForTheLaserList(MainWindow *window)
{
    auto *lasers = named<QComboBox>(window, "laserDeviceCombo");
    expect("the start-up scan", "the serial laser listed",
           [&] { return lasers->count() > 0; }, [] { return QString("no laser listed"); });
}

void holdTheLaserOn(MainWindow *window)
{
    waitForTheLaserList(window);
    auto *on = named<QRadioButton>(window, "laserOnRadio");
    // Tabbed to and ticked with the space bar, as an operator would.
    expect("the start-up scan", "激光常亮 enabled", [&] { return on->isEnabled(); },
           [] { return QString("激光常亮 disabled"); });
    on->setFocus();
    QTest::keyClick(on, Qt::Key_Space);
    // A refused switch ticks the radio back or says why in a box (which ends the wait).
    expect("ticking 激光常亮", "激光常亮 ticked", [&] { return on->isChecked(); },
           [] { return QString("激光常亮 not ticked"); });
}

void startContinuous(MainWindow *window)
{
    QAction *cont = nullptr;
    for (QAction *a : window->findChildren<QAction *>())
        if (a->objectName() == "continueCollectAct")
            cont = a;
    if (!cont)
        throw Failure("finding the action 连续", "an action continueCollectAct", "none");
    cont->trigger();
    const MainWindowProbe probe(window);
    expect("连续 with the laser on", "a continuous acquisition running",
           [&] { return probe.workbenchState().collectState() == COLLECT_CONTINUOUS; },
           [&] { return QString("collect state %1").arg(probe.workbenchState().collectState()); });
}

bool hasArgument(int argc, char *argv[], const char *name)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return true;
    return false;
}

} // namespace

int runLaserSession(int argc, char *argv[])
{
    static WalkPrompter prompter;
    watchedPrompter = &prompter;
    Prompter::setInstance(&prompter);
    // No running-mode chooser: Raman mode with the USB-to-serial laser, as a configured
    // workbench starts.
    ConfigManager *store = ConfigManager::getInstance();
    store->setShowNotice(0);
    store->setRunningMode(RUNNING_MODE_RAMAN);
    int laserInterface = LaserInterfaceUsbToSerial;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--laser-interface") == 0)
            laserInterface = std::atoi(argv[i + 1]);
    store->setLaser(laserInterface);
    const bool blockGui = hasArgument(argc, argv, "--block-gui");
    const bool hangInExchange = hasArgument(argc, argv, "--hang-in-exchange");
    const bool collect = hasArgument(argc, argv, "--collect");
    const bool quitOnInput = hasArgument(argc, argv, "--quit-on-input");
    const bool laserAuto = hasArgument(argc, argv, "--laser-auto");
    const bool scanOnly = hasArgument(argc, argv, "--scan-only");
    return ProgramStart::run(argc, argv, [=](MainWindow *window) {
        if (QScreen *screen = QGuiApplication::primaryScreen())
            window->setGeometry(screen->availableGeometry());
        if (quitOnInput) {
            auto *input = new QSocketNotifier(0, QSocketNotifier::Read, window);
            QObject::connect(input, &QSocketNotifier::activated, window, [window, input] {
                input->setEnabled(false);
                prompter.answer("关闭前先保存数据", QMessageBox::Yes, true);
                fprintf(stdout, "closing\n");
                fflush(stdout);
                window->close();
            });
        }
        QTimer::singleShot(0, window, [=] {
            try {
                if (scanOnly) {
                    waitForTheLaserList(window);
                    fprintf(stdout, "laser listed\n");
                    fflush(stdout);
                    return;
                }
                if (laserAuto) {
                    // The acquisition switches the laser on and off itself.
                    waitForTheLaserList(window);
                    fprintf(stdout, "laser ready\n");
                } else {
                    holdTheLaserOn(window);
                    fprintf(stdout, "laser on\n");
                }
                fflush(stdout);
                if (collect) {
                    startContinuous(window);
                    fprintf(stdout, "collecting\n");
                }
            } catch (const Failure &f) {
                fprintf(stdout, "failed: %s\n", f.what());
                fflush(stdout);
                return;
            }
            fflush(stdout);
            if (hangInExchange) {
                QTimer::singleShot(0, window, [] {
                    std::lock_guard<std::recursive_mutex> held(serialLaserLock());
                    fprintf(stdout, "gui hung in an exchange\n");
                    fflush(stdout);
                    unsigned char status = 0;
                    for (;;)
                        SerialLaser::instance().getLaserStatus(0, &status);
                });
            }
            if (blockGui) {
                QTimer::singleShot(0, window, [] {
                    fprintf(stdout, "gui blocked\n");
                    fflush(stdout);
                    for (;;)
                        std::this_thread::sleep_for(std::chrono::seconds(60));
                });
            }
        });
    });
}

namespace {

// The frames the laser script received, as lower-case hex, in order.
QStringList framesIn(const QString &log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Starts the program as a laser session of this binary; true once it said awaited.
bool startLaserRun(QProcess &run, const QProcessEnvironment &env, const QStringList &arguments,
                   const QByteArray &awaited, QByteArray *said)
{
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::SeparateChannels);
    run.start(QCoreApplication::applicationFilePath(), arguments);
    if (!run.waitForStarted(hangCeilingMs))
        return false;
    return waitFor([&] {
        *said += run.readAllStandardOutput();
        run.readAllStandardError();
        return said->contains(awaited) || said->contains("failed") || run.state() == QProcess::NotRunning;
    }) && said->contains(awaited);
}

void endProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished(hangCeilingMs);
}

} // namespace

Outcome laserLeftOnByAKilledRun(const QProcessEnvironment &walkEnv, const QString &dir)
{
    Outcome outcome;
    QDir(dir).removeRecursively();
    const QString home = dir + "/home";
    makeHome(home, QCoreApplication::applicationDirPath());

    // The laser: the USB-to-serial module script on one end of a pseudo-terminal pair.
    QProcess socat;
    socat.setStandardOutputFile(QProcess::nullDevice());
    socat.setStandardErrorFile(dir + "/socat-errors.log");
    const QString programEnd = dir + "/laser-a";
    const QString deviceEnd = dir + "/laser-b";
    socat.start("socat", {"pty,raw,echo=0,link=" + programEnd, "pty,raw,echo=0,link=" + deviceEnd});
    if (!socat.waitForStarted(hangCeilingMs)
        || !waitFor([&] { return QFile::exists(programEnd) && QFile::exists(deviceEnd); })) {
        outcome.seen = "socat did not give a pseudo-terminal pair";
        endProcess(socat);
        return outcome;
    }
    const QString log = dir + "/laser-requests.log";
    {
        QFile config(dir + "/laser-config.json");
        config.open(QIODevice::WriteOnly);
        config.write("{}");
    }
    QProcess laser;
    laser.start("/usr/bin/python3", {sourceDir() + "/tests/accessories/serial_laser_device.py", deviceEnd,
                                     dir + "/laser-config.json", log});
    const bool laserReady = laser.waitForStarted(hangCeilingMs) && waitFor([&] { return laser.canReadLine(); })
                            && laser.readLine().trimmed() == "ready";
    auto finish = [&](const QString &seen) {
        outcome.seen = seen + "; the laser heard: " + framesIn(log).join(' ');
        endProcess(laser);
        endProcess(socat);
        return outcome;
    };
    if (!laserReady)
        return finish("the laser script did not start");

    QProcessEnvironment env = inHome(walkEnv, home);
    env.insert("TARVEX_EXTRA_SERIAL_PORTS", programEnd);

    // The first run holds the laser on and is killed: nothing of it switches the laser off.
    QProcess first;
    QByteArray said;
    if (!startLaserRun(first, env, {"--laser-on"}, "laser on", &said)) {
        endProcess(first);
        return finish("the first run did not hold the laser on: " + QString::fromLocal8Bit(said));
    }
    ::kill(pid_t(first.processId()), SIGKILL);
    first.waitForFinished(hangCeilingMs);
    QStringList heard = framesIn(log);
    const int lastOn = heard.lastIndexOf("bda1be");
    if (lastOn < 0 || heard.lastIndexOf("bda2be") > lastOn)
        return finish("the laser was not left on by the killed run");
    const int heardBefore = heard.size();

    // Started again, the program switches the laser off before anyone touches it.
    QProcess second;
    said.clear();
    if (!startLaserRun(second, env, {"--laser-on", "--scan-only"}, "laser listed", &said)) {
        endProcess(second);
        return finish("the second run did not list the laser: " + QString::fromLocal8Bit(said));
    }
    heard = framesIn(log).mid(heardBefore);
    ::kill(pid_t(second.processId()), SIGTERM);
    const bool ended = second.waitForFinished(hangCeilingMs) && second.exitStatus() == QProcess::NormalExit
                       && second.exitCode() == 0;
    if (!ended)
        endProcess(second);
    const bool offAtStart = heard.contains("bda2be") && !heard.contains("bda1be");
    outcome.ok = offAtStart && ended;
    return finish(QString("after the restart, until the laser was listed: %1; the second run %2")
                      .arg(heard.join(' '), ended ? "ended normally" : "did not end normally"));
}
}
