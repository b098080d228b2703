#include "identification/PythonProcess.h"
#include "app/RegularFileReading.h"

#include "app/BoundChildProcess.h"

#include "app/AppPaths.h"
#include "library/DbSQLiteHelper.h"
#include "app/FixedWaits.h"
#include "identification/service/PyMixtureDBHelper.h"
#include "identification/ServiceHandshake.h"
#include "app/ReplacementFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <limits>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(analysisServiceLog, "tarvex.analysis")

namespace {

PythonProcess *thePythonProcess = nullptr;

// The running service's id, for a thread that must end it without the GUI thread.
std::atomic<qint64> runningServicePid{0};

// Gone, or ended and waiting to be reaped.
bool processEnded(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return true;
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

const int connectWaitMs = 10000;
const int replyWaitNominalMs = 5000;
const int watchdogPeriodMs = 60000;
// How long a stale copy may take to disappear after its kill.
const int staleExitWaitMs = 3000;
// How long the service may take to end on SIGTERM before it is killed.
const int serviceTermWaitMs = 2000;
// Immediate restarts are made while restartCount is at most this.
const int immediateRestartLimit = 10;

void appendField(QByteArray *out, const QByteArray &field)
{
    out->append(field);
    out->append(',');
}

void appendDoubles(QByteArray *out, const QVector<double> &values)
{
    for (double v : values)
        appendField(out, QByteArray::number(v, 'g', 6));
}

// The executable a process of this user runs; empty when it is gone, a zombie
// or someone else's.
// Whether a process of this user runs the program: as its executable, or, for a script started
// through its "#!" line, as the script its interpreter was handed.
bool runsProgram(qint64 pid, const QString &program)
{
    const QString proc = QString("/proc/%1").arg(pid);
    const QFileInfo info(proc);
    if (program.isEmpty() || !info.exists() || info.ownerId() != uint(::getuid()))
        return false;
    if (QFileInfo(proc + "/exe").symLinkTarget() == program)
        return true;
    QFile cmdline(proc + "/cmdline");
    if (!cmdline.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> args = cmdline.readAll().split('\0');
    if (args.size() < 2 || args[1].isEmpty())
        return false;
    QString script = QString::fromLocal8Bit(args[1]);
    if (QFileInfo(script).isRelative())
        script = QFileInfo(proc + "/cwd").symLinkTarget() + "/" + script;
    return QFileInfo(script).canonicalFilePath() == program;
}

// The parent of a process; 0 when it cannot be read.
qint64 parentOf(qint64 pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    if (close < 0)
        return 0;
    // After the name: state, then the parent's id.
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

// Whether the service pid is the live child of another running copy of this program: that
// program's own service, not a copy left behind.
bool serviceOfAnotherProgram(qint64 pid)
{
    const qint64 parent = parentOf(pid);
    if (parent <= 1 || parent == qint64(::getpid()))
        return false;
    const QString ourProgram = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return !ourProgram.isEmpty() && QFileInfo(QString("/proc/%1/exe").arg(parent)).symLinkTarget() == ourProgram;
}

} // namespace

PythonProcess::PythonProcess(QObject *parent) : QThread(parent)
{
    process = new BoundChildProcess;
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setReadChannel(QProcess::StandardOutput);
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &PythonProcess::onPyExefinished);
    connect(process, &QProcess::started, this, &PythonProcess::onPyExestarted);
    connect(process, &QProcess::readyReadStandardOutput, this, [this] { takeOutput(process->readAllStandardOutput()); });
    connect(process, &QProcess::readyReadStandardError, this, [this] { takeOutput(process->readAllStandardError()); });
    connect(process, &QProcess::stateChanged, this,
            [this](QProcess::ProcessState state) {
                serviceRunning.store(state != QProcess::NotRunning);
                if (state == QProcess::NotRunning)
                    runningServicePid.store(0);
            });
}

PythonProcess::~PythonProcess()
{
    stopPyExe();
    // The watchdog waits on the condition stopPyExe signalled and reads the stop
    // flag at every wake, so it ends as soon as it is scheduled. It is waited for
    // however long that takes on a busy machine: terminating it could kill it
    // holding its mutex, and the forced unwinding aborts the whole program.
    wait();
    delete process;
    process = nullptr;
}

PythonProcess *PythonProcess::getInstance()
{
    if (!thePythonProcess)
        thePythonProcess = new PythonProcess(nullptr);
    return thePythonProcess;
}

void PythonProcess::resetInstance()
{
    delete thePythonProcess;
    thePythonProcess = nullptr;
}

quint16 PythonProcess::configuredPort()
{
    bool ok = false;
    const uint port = qEnvironmentVariable("TARVEX_ANALYSIS_PORT").toUInt(&ok);
    return ok && port > 0 && port < 65536 ? quint16(port) : 0;
}

quint16 PythonProcess::servicePort() const
{
    const quint16 fixed = configuredPort();
    return fixed ? fixed : listeningPort;
}

QString PythonProcess::pidFilePath()
{
    return QDir(AppPaths::dataDir()).filePath("analysis-service.pid");
}

// ---- supervisor -----------------------------------------------------------------------

void PythonProcess::takeOutput(const QByteArray &text)
{
    qCDebug(analysisServiceLog).noquote() << QString::fromLocal8Bit(text);
    // A line may come in pieces; the last one may end without its newline only when the
    // service ends (then it is its last word).
    partialOutput += text;
    int end;
    while ((end = partialOutput.indexOf('\n')) >= 0) {
        takeOutputLine(partialOutput.left(end));
        partialOutput.remove(0, end + 1);
    }
    if (partialOutput.size() > ServiceHandshake::MaxGreetingBytes * 16) {
        takeOutputLine(partialOutput);
        partialOutput.clear();
    } else if (!partialOutput.trimmed().isEmpty()) {
        lastOutputLine = partialOutput.trimmed();
    }
}

void PythonProcess::takeOutputLine(const QByteArray &line)
{
    const QByteArray said = line.trimmed();
    if (said.isEmpty())
        return;
    lastOutputLine = said;
    static const QByteArray listening("listening on port ");
    const int at = said.indexOf(listening);
    if (at < 0)
        return;
    // Only the first such line of a start names the port: what the service logs later (texts
    // of requests among it) cannot move the client elsewhere.
    if (listeningPort == 0) {
        bool ok = false;
        const uint port = said.mid(at + listening.size()).split(' ').value(0).toUInt(&ok);
        if (ok && port > 0 && port < 65536)
            listeningPort = quint16(port);
    }
    // Listening, it has overcome whatever ended an earlier start.
    exitCause.clear();
    Q_EMIT serviceListening();
}

void PythonProcess::setPyExePath(const QString &path)
{
    if (process && process->state() != QProcess::NotRunning) {
        closingOnPurpose = true;
        process->close();
        closingOnPurpose = false;
    }
    exePath = path;
    QMetaObject::invokeMethod(this, [this] { startPyExe(); }, Qt::AutoConnection);
}

void PythonProcess::startPyExe()
{
    // A start posted by the watchdog may arrive after the stop: it starts nothing.
    if (!process || stopRequested.load())
        return;
    qCDebug(analysisServiceLog).noquote() << "py exe start";
    if (!QFileInfo::exists(exePath)) {
        qCDebug(analysisServiceLog).noquote() << "py exe not exists";
        const QString cause = tr("分析服务程序不存在：%1").arg(QDir::toNativeSeparators(exePath));
        if (cause != exitCause) {
            exitCause = cause;
            Q_EMIT serviceFailed(exitCause);
        }
        return;
    }
    // Closing our own copy to start afresh is no exit of the service.
    closingOnPurpose = true;
    process->close();
    closingOnPurpose = false;
    killStaleInstances(true);
    process->setWorkingDirectory(QFileInfo(exePath).absolutePath());
    // The service reads the files the workbench writes: it is told where they are.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TARVEX_FEATURE_DB", PyMixtureDBHelper::featureDatabasePath());
    environment.insert("TARVEX_NIR_LIBRARY", DbSQLiteHelper::filePathOf("speclibNIR.db"));
    // A fresh secret for each start, in the child's environment only (the command line is
    // readable by every user, the environment by this user alone).
    serviceSecret = ServiceHandshake::newSecret();
    environment.insert(QString::fromLatin1(ServiceHandshake::SecretVariable), QString::fromLatin1(serviceSecret));
    // A port of its own for each program's service, unless one is fixed: "0" lets it take a
    // free one, which it says on its output.
    const quint16 fixed = configuredPort();
    environment.insert(QStringLiteral("TARVEX_ANALYSIS_PORT"), QString::number(fixed));
    process->setProcessEnvironment(environment);
    lastOutputLine.clear();
    partialOutput.clear();
    listeningPort = 0;
    process->start(exePath, QStringList(), QIODevice::ReadWrite);
}

bool PythonProcess::killStaleInstances(bool kill)
{
    QFile file(pidFilePath());
    if (!openRegularFile(file, QIODevice::ReadOnly))
        return false;
    bool ok = false;
    const qint64 pid = QString::fromLatin1(file.readAll()).trimmed().toLongLong(&ok);
    file.close();
    const QString ours = QFileInfo(exePath).canonicalFilePath();
    if (!ok || pid <= 0 || !runsProgram(pid, ours))
        return false;
    // Another program of this user, running beside this one, has its own service.
    if (serviceOfAnotherProgram(pid))
        return false;
    if (kill) {
        ::kill(pid_t(pid), SIGKILL);
        // The port is free only once the copy is gone.
        QElapsedTimer waited;
        waited.start();
        while (runsProgram(pid, ours) && waited.elapsed() < FixedWaits::ms(staleExitWaitMs))
            QThread::msleep(5);
    }
    return true;
}

void PythonProcess::recordServicePid(qint64 pid)
{
    QDir().mkpath(AppPaths::dataDir());
    const QByteArray text = QByteArray::number(pid) + "\n";
    std::string error;
    if (!ReplacementFile::writeWhole(pidFilePath().toStdString(), text.constData(), size_t(text.size()), &error))
        qCWarning(analysisServiceLog).noquote() << "cannot record the analysis service's id:"
                                                << QString::fromStdString(error);
    else
        recordedPid = pid;
}

void PythonProcess::forgetServicePid()
{
    // Only the record this process wrote: a file naming another run's copy is left for the
    // next start's clean-up of that copy.
    if (recordedPid <= 0)
        return;
    QFile file(pidFilePath());
    if (openRegularFile(file, QIODevice::ReadOnly)) {
        bool ok = false;
        const qint64 pid = QString::fromLatin1(file.readAll()).trimmed().toLongLong(&ok);
        file.close();
        if (ok && pid == recordedPid)
            file.remove();
    }
    recordedPid = 0;
}

void PythonProcess::onPyExestarted()
{
    qCDebug(analysisServiceLog).noquote() << "pyexe started";
    if (process) {
        runningServicePid.store(process->processId());
        recordServicePid(process->processId());
    }
}

void PythonProcess::endServiceFromAnyThread()
{
    const qint64 pid = runningServicePid.exchange(0);
    if (pid <= 0)
        return;
    ::kill(pid_t(pid), SIGTERM);
    QElapsedTimer waited;
    waited.start();
    while (!processEnded(pid) && waited.elapsed() < FixedWaits::ms(serviceTermWaitMs))
        QThread::msleep(20);
    if (!processEnded(pid))
        ::kill(pid_t(pid), SIGKILL);
    // The record names no copy any more; a later start has nothing to clean up.
    QFile file(pidFilePath());
    if (file.open(QIODevice::ReadOnly)) {
        const bool ours = QString::fromLatin1(file.readAll()).trimmed().toLongLong() == pid;
        file.close();
        if (ours)
            file.remove();
    }
}

void PythonProcess::onPyExefinished(int exitCode, QProcess::ExitStatus)
{
    if (stopRequested.load() || closingOnPurpose)
        return;
    qCDebug(analysisServiceLog).noquote() << "pyexe exit code:" << exitCode;
    // The last word of the service says why; a port held by another program has its own code.
    const QString said = QString::fromLocal8Bit(lastOutputLine);
    if (exitCode == ServiceHandshake::PortInUseExitCode)
        exitCause = tr("端口 %1 已被其他程序占用，分析服务无法启动").arg(servicePort());
    else if (said.isEmpty())
        exitCause = tr("分析服务已退出（退出码 %1）").arg(exitCode);
    else
        exitCause = tr("分析服务已退出（退出码 %1）：%2").arg(exitCode).arg(said);
    qCWarning(analysisServiceLog).noquote() << "the analysis service ended with exit code" << exitCode
                                            << (said.isEmpty() ? QString() : ": " + said);
    Q_EMIT serviceFailed(exitCause);
    if (exitCode == ServiceHandshake::PortInUseExitCode)
        Q_EMIT portHeld(exitCause);
    if (restartCount <= immediateRestartLimit)
        QMetaObject::invokeMethod(this, [this] { startPyExe(); }, Qt::AutoConnection);
    else
        qCDebug(analysisServiceLog).noquote() << "pyexe exit too many times";
    ++restartCount;
}

void PythonProcess::stopPyExe()
{
    stopRequested.store(true);
    {
        QMutexLocker lock(&watchdogMutex);
        watchdogWake.wakeAll();
    }
    if (process) {
        disconnect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
                   &PythonProcess::onPyExefinished);
        process->close();
    }
    // The service has been waited for: its id names no copy to clean up any more.
    forgetServicePid();
}

void PythonProcess::run()
{
    QMutexLocker lock(&watchdogMutex);
    while (!stopRequested.load()) {
        QDeadlineTimer period(FixedWaits::ms(watchdogPeriodMs));
        while (!stopRequested.load() && !period.hasExpired())
            watchdogWake.wait(&watchdogMutex, period);
        if (stopRequested.load())
            break;
        if (!serviceRunning.load())
            QMetaObject::invokeMethod(this, [this] { startPyExe(); }, Qt::AutoConnection);
    }
}

// ---- client ---------------------------------------------------------------------------

QByteArray PythonProcess::mixtureMatchRequest(int laserLevel, int integrationTimeMs, const QVector<double> &x,
                                              const QVector<double> &y)
{
    QByteArray out("mixtureMatch,");
    appendField(&out, QByteArray::number(laserLevel));
    appendField(&out, QByteArray::number(integrationTimeMs));
    appendField(&out, QByteArray::number(x.size()));
    appendDoubles(&out, x);
    appendDoubles(&out, y);
    out.append("over");
    return out;
}

QByteArray PythonProcess::plasticNirRequest(const QVector<double> &y)
{
    QByteArray out("plasticNIR,");
    appendField(&out, QByteArray::number(y.size()));
    appendDoubles(&out, y);
    out.append("over");
    return out;
}

QByteArray PythonProcess::mixtureClassificationRequest(const QVector<double> &x, const QVector<double> &y)
{
    QByteArray out("mixtureClassfication,");
    appendField(&out, QByteArray::number(x.size()));
    appendDoubles(&out, x);
    appendDoubles(&out, y);
    out.append("over");
    return out;
}

int PythonProcess::replyWaitMs() const
{
    return replyWaitOverrideMs > 0 ? replyWaitOverrideMs : replyWaitNominalMs;
}

PythonProcess::Exchange PythonProcess::exchange(const QByteArray &request, Wait wait, QByteArray *reply,
                                               const std::function<bool()> &argumentsValid)
{
    reply->clear();
    failure.clear();
    if (!process || process->state() == QProcess::NotRunning) {
        qCDebug(analysisServiceLog).noquote() << "python is death";
        failure = exitCause.isEmpty() ? tr("分析服务未运行") : tr("分析服务未运行：%1").arg(exitCause);
        return Exchange::Failed;
    }
    if (servicePort() == 0 && !waitForPort(wait))
        return Exchange::Failed;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), servicePort(), QIODevice::ReadWrite,
                         QAbstractSocket::AnyIPProtocol);
    socket.waitForConnected(connectWaitMs);
    if (socket.state() != QAbstractSocket::ConnectedState) {
        qCDebug(analysisServiceLog).noquote() << "python socket is not connect";
        failure = tr("无法连接分析服务（端口 %1）：%2").arg(servicePort()).arg(socket.errorString());
        return Exchange::Failed;
    }
    if (argumentsValid && !argumentsValid()) {
        failure = tr("请求的参数有误");
        return Exchange::Failed;
    }
    if (!handshake(socket, wait))
        return Exchange::Failed;
    socket.write(request);
    socket.flush();

    // The reply is complete when the service closes the connection; a reply
    // still open when the wait ends is not taken (it may be partial).
    bool closed = false;
    if (wait == Wait::EventLoop) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
            reply->append(socket.readAll());
            if (reply->size() > MaxReplyBytes)
                loop.quit();
        });
        connect(&socket, &QTcpSocket::disconnected, &loop, [&] {
            closed = true;
            loop.quit();
        });
        timer.start(replyWaitMs());
        loop.exec();
    } else {
        QDeadlineTimer deadline(replyWaitMs());
        while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()
               && reply->size() <= MaxReplyBytes) {
            socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
            reply->append(socket.readAll());
        }
        closed = socket.state() != QAbstractSocket::ConnectedState;
    }
    if (reply->size() <= MaxReplyBytes)
        reply->append(socket.readAll());
    // Whoever listens on the port may send without end: past the cap the reply is
    // refused instead of held.
    if (reply->size() > MaxReplyBytes) {
        qCDebug(analysisServiceLog).noquote() << QStringLiteral("reply larger than %1 bytes refused").arg(MaxReplyBytes);
        reply->clear();
        failure = tr("分析服务的应答过大，已拒收");
        return Exchange::Failed;
    }
    if (!closed) {
        reply->clear();
        failure = tr("分析服务在 %1 秒内未应答").arg(replyWaitMs() / 1000.0, 0, 'g', 3);
        return Exchange::TimedOut;
    }
    return Exchange::Answered;
}

PythonProcess::Read PythonProcess::readLine(QTcpSocket &socket, Wait wait, QByteArray *out)
{
    auto complete = [&] { return out->contains('\n') || out->size() > ServiceHandshake::MaxGreetingBytes; };
    if (wait == Wait::EventLoop) {
        bool closed = false;
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
            out->append(socket.readAll());
            if (complete())
                loop.quit();
        });
        connect(&socket, &QTcpSocket::disconnected, &loop, [&] {
            closed = true;
            loop.quit();
        });
        out->append(socket.readAll());
        if (!complete() && socket.state() == QAbstractSocket::ConnectedState) {
            timer.start(replyWaitMs());
            loop.exec();
        }
        out->append(socket.readAll());
        if (complete())
            return Read::Line;
        return closed || socket.state() != QAbstractSocket::ConnectedState ? Read::Closed : Read::TimedOut;
    }
    QDeadlineTimer deadline(replyWaitMs());
    out->append(socket.readAll());
    while (!complete() && socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
        out->append(socket.readAll());
    }
    if (complete())
        return Read::Line;
    return socket.state() != QAbstractSocket::ConnectedState ? Read::Closed : Read::TimedOut;
}

bool PythonProcess::waitForPort(Wait wait)
{
    auto said = [this] { return servicePort() != 0; };
    auto ended = [this] { return !process || process->state() == QProcess::NotRunning; };
    // The service's start is waited for as a connection is: a real process that must answer,
    // so the bound is not shortened with the fixed waits.
    const int bound = connectWaitMs;
    if (wait == Wait::EventLoop) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &PythonProcess::serviceListening, &loop, &QEventLoop::quit);
        connect(process, &QProcess::stateChanged, &loop, [&] {
            if (ended())
                loop.quit();
        });
        if (!said() && !ended()) {
            timer.start(bound);
            loop.exec();
        }
    } else {
        QDeadlineTimer deadline(bound);
        while (!said() && !ended() && !deadline.hasExpired())
            process->waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
    }
    if (said())
        return true;
    qCDebug(analysisServiceLog).noquote() << "python socket is not connect";
    if (ended())
        failure = exitCause.isEmpty() ? tr("分析服务未运行") : tr("分析服务未运行：%1").arg(exitCause);
    else
        failure = tr("分析服务在 %1 秒内未开始监听").arg(bound / 1000.0, 0, 'g', 3);
    return false;
}

bool PythonProcess::handshake(QTcpSocket &socket, Wait wait)
{
    const QByteArray nonce = ServiceHandshake::newNonce();
    socket.write(ServiceHandshake::hello(nonce));
    socket.flush();
    QByteArray line;
    const Read read = readLine(socket, wait, &line);
    if (read == Read::TimedOut) {
        qCWarning(analysisServiceLog).noquote() << "the analysis service did not greet in time";
        failure = tr("分析服务在 %1 秒内未应答").arg(replyWaitMs() / 1000.0, 0, 'g', 3);
        return false;
    }
    QByteArray serviceNonce;
    const int end = line.indexOf('\n');
    if (end < 0 || !ServiceHandshake::checkGreeting(serviceSecret, nonce, line.left(end + 1), &serviceNonce)) {
        qCWarning(analysisServiceLog).noquote()
            << QStringLiteral("the program on port %1 is not the analysis service this program started").arg(servicePort());
        failure = tr("端口 %1 上应答的不是本程序启动的分析服务").arg(servicePort());
        return false;
    }
    socket.write(ServiceHandshake::clientProof(serviceSecret, serviceNonce));
    return true;
}

QVector<MixtureMatchEntry> PythonProcess::mixtureMatch(int laserLevel, int integrationTimeMs,
                                                      const QVector<double> &x, const QVector<double> &y)
{
    QByteArray reply;
    const Exchange outcome = exchange(mixtureMatchRequest(laserLevel, integrationTimeMs, x, y), Wait::EventLoop, &reply);
    if (outcome == Exchange::TimedOut)
        qCDebug(analysisServiceLog).noquote() << "mixtureMatch time out";
    if (outcome != Exchange::Answered)
        return {};
    if (reply.trimmed() == "500") {
        failure = tr("分析服务拒绝了请求");
        return {};
    }
    return parseMixtureReply(QString::fromUtf8(reply));
}

QString PythonProcess::plasticNIR(const QVector<double> &y)
{
    QByteArray reply;
    if (exchange(plasticNirRequest(y), Wait::Blocking, &reply) == Exchange::Answered && reply.isEmpty())
        failure = tr("分析服务的应答为空");
    return QString::fromUtf8(reply);
}

QStringList PythonProcess::mixtureClassfication(const QVector<double> &x, const QVector<double> &y)
{
    QByteArray reply;
    auto argumentsValid = [&x, &y] {
        if (x.isEmpty() && !y.isEmpty()) {
            qCDebug(analysisServiceLog).noquote() << QString::fromUtf8("mixtureClassfication: 参数有误");
            return false;
        }
        return true;
    };
    if (exchange(mixtureClassificationRequest(x, y), Wait::Blocking, &reply, argumentsValid) != Exchange::Answered)
        return {};
    if (reply.trimmed() == "500") {
        failure = tr("分析服务拒绝了请求");
        return {};
    }
    return PyMixtureDBHelper::instance()->getSubstanceNameFormDBIDs(AnalysisReply::classificationIds(QString::fromUtf8(reply)));
}
