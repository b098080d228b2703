#pragma once

#include "identification/AnalysisReply.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QPair>
#include <QProcess>
#include <QTcpSocket>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVector>
#include <QWaitCondition>

#include <atomic>
#include <functional>

// The log lines of the analysis service's supervisor and client.
Q_DECLARE_LOGGING_CATEGORY(analysisServiceLog)


// The local analysis service, supervisor and client in one process-wide object.
// Supervisor: starts the service program with its own folder as working
// directory, restarts it at once after each of its first 11 exits, and from a
// watchdog thread posts a start to the GUI thread every 60 s while it is not
// running; stopPyExe ends it for good. Client: three blocking requests over
// TCP on 127.0.0.1, one per connection,
// "command," then every field followed by ",", then "over". Each answers an
// empty result on any failure; the reason goes to the log and, in the operator's
// words, to lastFailure(). The service is handed a fresh secret at each start and
// must prove it on every connection (ServiceHandshake): a program of someone else
// that holds the port gets no request and gives no answer that is taken. Each program
// has a service of its own: unless TARVEX_ANALYSIS_PORT fixes the port, the service
// takes a free port at each start and says which on its output, which only this
// program reads; a request made before it said so waits for it.
class PythonProcess : public QThread
{
    Q_OBJECT
public:
    static PythonProcess *getInstance();
    // Stops and deletes the instance (tests).
    static void resetInstance();
    explicit PythonProcess(QObject *parent = nullptr);
    // Stops the service, wakes the watchdog and waits a bounded time for it.
    ~PythonProcess() override;

    // Stores the service's program path and starts it.
    void setPyExePath(const QString &path);
    QString pyExePath() const { return exePath; }
    // Ends a copy of the service left by an earlier run: only the process whose
    // id this program recorded, and only when it runs our exePath under the
    // current user, and not while another running copy of this program is its parent (that
    // program's own service). Returns whether such a copy was found.
    bool killStaleInstances(bool kill);
    // No more restarts; ends the service and the watchdog's wait.
    void stopPyExe();
    bool isStopRequested() const { return stopRequested.load(); }
    // Ends the running service by its id, from any thread (a signal's last way out, while the
    // GUI thread does not answer): SIGTERM, then SIGKILL after a bounded wait.
    static void endServiceFromAnyThread();

    // Mixture quantification: pairs of substance name and fraction.
    QVector<MixtureMatchEntry> mixtureMatch(int laserLevel, int integrationTimeMs, const QVector<double> &x,
                                            const QVector<double> &y);
    // Near-infrared classification: the class name, "500" for none, empty on failure.
    QString plasticNIR(const QVector<double> &y);
    // Mixture classification: names of the feature database's substances the service answers by id.
    QStringList mixtureClassfication(const QVector<double> &x, const QVector<double> &y);

    // The request texts as sent (doubles as 'g' with six significant digits).
    static QByteArray mixtureMatchRequest(int laserLevel, int integrationTimeMs, const QVector<double> &x,
                                          const QVector<double> &y);
    static QByteArray plasticNirRequest(const QVector<double> &y);
    static QByteArray mixtureClassificationRequest(const QVector<double> &x, const QVector<double> &y);
    // "A,0.25,B,0.75," → (A, 0.25), (B, 0.75); pairs without a name are left out.
    static QVector<MixtureMatchEntry> parseMixtureReply(const QString &reply) { return AnalysisReply::mixture(reply); }

    // The largest reply taken; a longer one is refused as a failure.
    static constexpr int MaxReplyBytes = 4 << 20;
    // The port fixed for the service (TARVEX_ANALYSIS_PORT); 0 when none is, and each start then
    // lets the service take a free port.
    static quint16 configuredPort();
    // The port of the running service: the fixed one, or the one it said it listens on (0 while
    // it has not said).
    quint16 servicePort() const;
    // Where the id of the started service is kept (per-user data folder).
    static QString pidFilePath();

    // Why the last request gave no answer, for the operator; empty after an answered one.
    QString lastFailure() const { return failure; }
    // Why the service is not running, when it ended or could not start; empty while none is known.
    QString serviceFailure() const { return exitCause; }

    QProcess *serviceProcess() const { return process; }
    // The secret the running service was started with (tests speak the handshake themselves).
    QByteArray secret() const { return serviceSecret; }
    int restarts() const { return restartCount; }
    // Shortens the reply wait of the requests (tests); 0 restores 5000 ms.
    void setReplyWaitMs(int ms) { replyWaitOverrideMs = ms; }

Q_SIGNALS:
    // The service said it listens: its feature database exists from now on.
    void serviceListening();
    // The service ended or could not start, with the reason in the operator's words.
    void serviceFailed(const QString &reason);
    // The service could not listen: another program holds its port (the window tells it at once).
    void portHeld(const QString &reason);

public Q_SLOTS:
    void onPyExestarted();
    void onPyExefinished(int exitCode, QProcess::ExitStatus status);
    Q_INVOKABLE void startPyExe();

protected:
    void run() override;

private:
    // Sends the request and reads the reply up to the service's close; false
    // (with the reason logged where the protocol logs it) on any failure.
    // argumentsValid, when given, is asked once the connection stands.
    enum class Wait { EventLoop, Blocking };
    enum class Exchange { Answered, Failed, TimedOut };
    Exchange exchange(const QByteArray &request, Wait wait, QByteArray *reply,
                      const std::function<bool()> &argumentsValid = {});
    int replyWaitMs() const;
    // Proves the secret to the service and checks its proof; false with failure set.
    bool handshake(QTcpSocket &socket, Wait wait);
    // Reads into *out until it holds a newline, the peer closes or the wait ends.
    enum class Read { Line, Closed, TimedOut };
    Read readLine(QTcpSocket &socket, Wait wait, QByteArray *out);
    // Waits, up to the connection's bound, until the starting service has said its port; false
    // with failure set when it ends or does not say it in time.
    bool waitForPort(Wait wait);
    void takeOutput(const QByteArray &text);
    void takeOutputLine(const QByteArray &line);
    void recordServicePid(qint64 pid);
    // Removes the pid file when it still holds the id recorded here.
    void forgetServicePid();

    std::atomic<bool> stopRequested{false};
    QString exePath;
    QProcess *process = nullptr;
    int restartCount = 0;
    // The service id this object wrote to the pid file (0: none).
    qint64 recordedPid = 0;

    // The process state as the watchdog thread may read it.
    std::atomic<bool> serviceRunning{false};
    // Set while startPyExe closes its own copy, whose exit is no crash.
    bool closingOnPurpose = false;
    QMutex watchdogMutex;
    QWaitCondition watchdogWake;
    int replyWaitOverrideMs = 0;
    // The secret of the running service's start.
    QByteArray serviceSecret;
    // The port the running service said it listens on (0: not said since its start).
    quint16 listeningPort = 0;
    // What the service printed after its last complete line.
    QByteArray partialOutput;
    // The last line the service printed, and why it last ended.
    QByteArray lastOutputLine;
    QString exitCause;
    QString failure;
};
