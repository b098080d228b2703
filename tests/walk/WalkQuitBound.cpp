// The quit of a run that collects continuously with its laser on, as the operator quits: the
// window's close answered yes. The program must end within its own shutdown bound; the walk
// checks only that it ended before a generous ceiling, that it ended normally and that the
// laser got its off command last, and records how long the quit took.
#include "Walk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QThread>

namespace Walk {
namespace {

// The serial laser of the tests on one end of a socat pseudo-terminal pair.
struct LaserPeer
{
    // Carries the bytes between the two pseudo-terminals, so it has to run for as long as the
    // device script and the program talk.
    QProcess socat;
    QProcess device;
    QString programEnd;
    // The device script's record of what it received, one frame in hex per line.
    QString log;

    // The folder must exist already. On false, whatever was started keeps running until the
    // destructor ends it.
    bool start(const QString &dir)
    {
        programEnd = dir + "/laser-a";
        const QString deviceEnd = dir + "/laser-b";
        log = dir + "/laser-requests.log";
        socat.setStandardOutputFile(QProcess::nullDevice());
        socat.setStandardErrorFile(dir + "/socat-errors.log");
        socat.start("socat", {"pty,raw,echo=0,link=" + programEnd, "pty,raw,echo=0,link=" + deviceEnd});
        if (!socat.waitForStarted(hangCeilingMs))
            return false;
        QElapsedTimer waited;
        waited.start();
        // socat makes the two links some time after it has started, and the script could not open
        // its end before that. The wait also ends if socat has quit.
        while (!(QFileInfo::exists(programEnd) && QFileInfo::exists(deviceEnd))) {
            if (waited.elapsed() > hangCeilingMs || socat.state() != QProcess::Running)
                return false;
            QThread::msleep(5);
        }
        QFile config(dir + "/laser.json");
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write("{}");
        // Closed before the script starts, so the text is on disk when it is read.
        config.close();
        device.start("/usr/bin/python3",
                     {sourceDir() + "/tests/accessories/serial_laser_device.py", deviceEnd, config.fileName(), log});
        if (!device.waitForStarted(hangCeilingMs))
            return false;
        // A read may bring only part of a line, so it goes on until a whole one is there. The
        // ceiling applies to each wait; a script that exits ends the wait too.
        while (!device.canReadLine())
            if (!device.waitForReadyRead(hangCeilingMs))
                return false;
        return device.readLine().trimmed() == "ready";
    }
    // Reads the log afresh each time. Without a log the list is empty, and a search in it gives
    // -1.
    QStringList requests() const
    {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                           : QStringList();
    }
    // Covers every return of the check, the early ones included. The script goes first, then the
    // socat pair it is talking through.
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

} // namespace

// Judges the quit from outside: by the process's end and by the laser's own log, not by what the
// program says. seen must not be null; it is set on every path.
bool quitWhileCollectingEnds(const QProcessEnvironment &base, const QString &out, const QString &program,
                             QString *seen)
{
    const QString home = out + "/quit-home";
    makeHome(home, QFileInfo(program).absolutePath());
    LaserPeer laser;
    if (!laser.start(home)) {
        *seen = "no laser peer (socat, python3 with pyserial)";
        return false;
    }
    QProcessEnvironment env = inHome(base, home);
    env.insert("TARVEX_EXTRA_SERIAL_PORTS", laser.programEnd);
    {
        // Port 0 lets the system choose a free one. The braces close the probe again before the
        // program starts, so the port is free for the analysis service.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        env.insert("TARVEX_ANALYSIS_PORT", QString::number(probe.serverPort()));
    }
    QProcess run;
    run.setProcessEnvironment(env);
    run.setStandardErrorFile(out + "/quit-run.log");
    run.start(program, {"--laser-on", "--collect", "--quit-on-input"});
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    // Waits in slices of 100 ms, so that the process's state and the ceiling are looked at even
    // when nothing is printed.
    while (!said.contains("collecting") && !said.contains("failed") && run.state() != QProcess::NotRunning
           && waited.elapsed() < hangCeilingMs) {
        run.waitForReadyRead(100);
        said += run.readAllStandardOutput();
    }
    if (!said.contains("collecting")) {
        run.kill();
        run.waitForFinished();
        *seen = "the run did not collect with the laser on: " + QString::fromLocal8Bit(said).simplified();
        return false;
    }
    // The place of the last "on" before the quit, or -1 if there was none.
    const int onsBefore = laser.requests().lastIndexOf("bda1be");
    QElapsedTimer quitting;
    quitting.start();
    // The line wakes the run's watch on its standard input, which closes the window and has the
    // question answered yes.
    run.write("quit\n");
    // Only a shutdown that outlives every bound reaches this ceiling.
    const bool ended = run.waitForFinished(hangCeilingMs);
    const qint64 tookMs = quitting.elapsed();
    if (!ended) {
        run.kill();
        run.waitForFinished();
        *seen = QString("still running %1 s after the quit").arg(hangCeilingMs / 1000);
        return false;
    }
    const QStringList requests = laser.requests();
    // The last off must come after every on. With the last on at 4 and an off at 9, 9 > 4 holds;
    // an off at 2 fails. With neither in the log, -1 > -1 is false, so an empty log fails as well.
    const bool offLast = requests.lastIndexOf("bda2be") > std::max(onsBefore, int(requests.lastIndexOf("bda1be")));
    const bool clean = run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
    *seen = QString("ended %1 ms after the quit, %2 exit code %3, %4")
                .arg(tookMs)
                .arg(run.exitStatus() == QProcess::NormalExit ? "normal" : "crashed")
                .arg(run.exitCode())
                .arg(offLast ? "the laser's last command was off" : "no off command after the last on");
    return clean && offLast;
}

} // namespace Walk
