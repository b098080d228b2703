// The way out of a run, measured from outside: the workbench (the walk's driver, which runs the
// program's own start-up) on the simulated spectrometers with a serial laser on a
// pseudo-terminal, a continuous acquisition running with the laser on. Each iteration starts a
// fresh program, waits until it collects, then ends it by SIGTERM or by a quit from the window
// (its close answered yes), and times from the request to the process's end. The laser is
// either the USB-to-serial laser held on by "激光常亮" or the laser on a serial port that the
// acquisition switches on itself; in one case the power supply and the temperature stage sit on
// lines of their own beside it (offered before the laser's, stored as theirs, not connected), as
// on a bench with every instrument plugged in. Besides the mean, each case reports its slowest run (max_ms)
// and how many of its runs took more than a second (over_1s). With TARVEX_BENCH_SHUTDOWN_LOGS
// naming a folder, the program's log of every run is kept there, named by case, run and time.
#include "BenchPaths.h"
#include "ProgramHome.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

namespace {

const char *const ShutdownSourceDir = benchSourceDir();
constexpr int CeilingMs = 60000;

// A device script (a laser, or another instrument) on one end of a socat pseudo-terminal pair;
// the program opens the other.
struct LaserPeer
{
    QProcess socat;
    QProcess device;
    QString programEnd;

    bool start(const QString &dir, const QString &script)
    {
        programEnd = dir + "/a";
        const QString deviceEnd = dir + "/b";
        socat.setStandardOutputFile(QProcess::nullDevice());
        socat.setStandardErrorFile(QProcess::nullDevice());
        socat.start("socat", {"pty,raw,echo=0,link=" + programEnd, "pty,raw,echo=0,link=" + deviceEnd});
        if (!socat.waitForStarted(CeilingMs))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!(QFileInfo::exists(programEnd) && QFileInfo::exists(deviceEnd))) {
            if (waited.elapsed() > CeilingMs)
                return false;
            QThread::msleep(5);
        }
        QFile config(dir + "/laser.json");
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write("{}");
        config.close();
        device.start("/usr/bin/python3", {QString(ShutdownSourceDir) + "/" + script, deviceEnd,
                                          config.fileName(), dir + "/requests.log"});
        if (!device.waitForStarted(CeilingMs))
            return false;
        while (!device.canReadLine())
            if (!device.waitForReadyRead(CeilingMs))
                return false;
        return device.readLine().trimmed() == "ready";
    }
    ~LaserPeer()
    {
        for (QProcess *p : {&device, &socat}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
        }
    }
};

enum class Way { Signal, Quit };

// The instruments beside the laser: device script and the soft.ini key of its stored line.
struct Beside
{
    const char *script;
    const char *storedLine;
};

void runShutdown(benchmark::State &state, Way way, const QStringList &laserArguments, const QString &laserScript,
                 const std::vector<Beside> &beside = {})
{
    const QString program = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../tarvex_walk");
    const QString service = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../PyService/socketService");
    if (!QFileInfo(program).isExecutable() || !QFileInfo(service).isExecutable()) {
        state.SkipWithError("the walk's driver or the analysis service is not built");
        return;
    }
    const QString keepLogs = QString::fromLocal8Bit(qgetenv("TARVEX_BENCH_SHUTDOWN_LOGS"));
    double slowestMs = 0;
    int overOneSecond = 0;
    int runNumber = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir root;
        QProcessEnvironment env = programHome(root.path(), ShutdownSourceDir, {"/app/PyService", "/pty"});
        QFile::copy(service, root.path() + "/app/PyService/socketService");
        // Every peer ends with the iteration.
        std::vector<std::unique_ptr<LaserPeer>> others;
        QStringList lines;
        {
            QSettings soft(root.path() + "/data/TarvexPlus/soft.ini", QSettings::IniFormat);
            for (const Beside &instrument : beside) {
                const QString dir = root.path() + QString("/pty-%1").arg(others.size());
                QDir().mkpath(dir);
                others.push_back(std::make_unique<LaserPeer>());
                if (!others.back()->start(dir, instrument.script)) {
                    state.SkipWithError("no instrument peer (socat, python3 with pyserial)");
                    return;
                }
                soft.setValue(instrument.storedLine, others.back()->programEnd);
                lines << others.back()->programEnd;
            }
        }
        LaserPeer laser;
        if (!laser.start(root.path() + "/pty", "tests/accessories/" + laserScript)) {
            state.SkipWithError("no laser peer (socat, python3 with pyserial)");
            return;
        }
        lines << laser.programEnd;
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        env.insert("TARVEX_EXTRA_SERIAL_PORTS", lines.join(':'));
        env.insert("TARVEX_ANALYSIS_PORT", QString::number(port));
        QProcess run;
        run.setProcessEnvironment(env);
        const QString log = root.path() + "/run.log";
        run.setStandardErrorFile(keepLogs.isEmpty() ? QProcess::nullDevice() : log);
        QStringList arguments{"--laser-on", "--collect", "--quit-on-input"};
        arguments << laserArguments;
        run.start(program, arguments);
        QByteArray said;
        QElapsedTimer waited;
        waited.start();
        while (!said.contains("collecting") && !said.contains("failed") && run.state() != QProcess::NotRunning
               && waited.elapsed() < CeilingMs) {
            run.waitForReadyRead(100);
            said += run.readAllStandardOutput();
        }
        if (!said.contains("collecting")) {
            run.kill();
            run.waitForFinished();
            state.SkipWithError(("the run did not start collecting: " + said).constData());
            return;
        }
        // A few frames in: the acquisition is in its loop.
        QThread::msleep(300);
        state.ResumeTiming();

        QElapsedTimer ending;
        ending.start();
        if (way == Way::Signal)
            ::kill(pid_t(run.processId()), SIGTERM);
        else
            run.write("quit\n");
        const bool ended = run.waitForFinished(CeilingMs);
        const double tookMs = double(ending.nsecsElapsed()) * 1e-6;
        state.SetIterationTime(tookMs * 1e-3);
        slowestMs = std::max(slowestMs, tookMs);
        if (tookMs > 1000)
            ++overOneSecond;
        ++runNumber;
        if (!keepLogs.isEmpty()) {
            QDir().mkpath(keepLogs);
            QFile::copy(log, QString("%1/%2-%3-%4ms.log")
                                 .arg(keepLogs, QString(way == Way::Signal ? "signal-" : "quit-") + QFileInfo(laserScript).baseName()
                                                + (beside.empty() ? "" : "-beside"))
                                 .arg(runNumber)
                                 .arg(qint64(tookMs)));
        }
        if (!ended) {
            run.kill();
            run.waitForFinished();
            state.SkipWithError("the program did not end");
            return;
        }
    }
    state.counters["max_ms"] = slowestMs;
    state.counters["over_1s"] = overOneSecond;
}

const QStringList HeldUsbToSerial{};
const QStringList SerialPortByAcquisition{"--laser-interface", "2", "--laser-auto"};

} // namespace

static void BM_ShutdownBySignalDuringContinuous_HeldUsbToSerialLaser(benchmark::State &state)
{
    runShutdown(state, Way::Signal, HeldUsbToSerial, "serial_laser_device.py");
}
static void BM_ShutdownByQuitDuringContinuous_HeldUsbToSerialLaser(benchmark::State &state)
{
    runShutdown(state, Way::Quit, HeldUsbToSerial, "serial_laser_device.py");
}
static void BM_ShutdownBySignalDuringContinuous_SerialPortLaser(benchmark::State &state)
{
    runShutdown(state, Way::Signal, SerialPortByAcquisition, "laser532_device.py");
}
static void BM_ShutdownByQuitDuringContinuous_SerialPortLaser(benchmark::State &state)
{
    runShutdown(state, Way::Quit, SerialPortByAcquisition, "laser532_device.py");
}
static void BM_ShutdownByQuitDuringContinuous_SerialPortLaserBesideOtherInstruments(benchmark::State &state)
{
    runShutdown(state, Way::Quit, SerialPortByAcquisition, "laser532_device.py",
                {{"tests/accessories/it6322a_supply_device.py", "Ports/power_supply_port"},
                 {"tests/accessories/temperature_stage_device.py", "Ports/temperature_stage_port"}});
}
BENCHMARK(BM_ShutdownBySignalDuringContinuous_HeldUsbToSerialLaser)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ShutdownByQuitDuringContinuous_HeldUsbToSerialLaser)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ShutdownBySignalDuringContinuous_SerialPortLaser)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ShutdownByQuitDuringContinuous_SerialPortLaser)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ShutdownByQuitDuringContinuous_SerialPortLaserBesideOtherInstruments)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
