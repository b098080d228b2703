#include "startup/SimulatedScene.h"

#include "app/BoundChildProcess.h"
#include "app/StartupMarks.h"

#include "platform/serialport/SerialPort.h"
#include "platform/toupcam/ToupcamSim.h"
#include "platform/zmotion/ZMotionSim.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <utility>

namespace SimulatedScene {
namespace {

// A start that takes longer than this is taken as failed: only a broken set-up gets there.
constexpr int StartCeilingMs = 30000;

// The pseudo-terminal pair and the controller played on it, ended with the application.
class StepperLine
{
public:
    ~StepperLine() { stop(); }

    bool start(const QString &script, const QJsonObject &config)
    {
        if (!folder.isValid())
            return false;
        const QString programEnd = folder.filePath("program");
        const QString deviceEnd = folder.filePath("device");
        socat.setStandardOutputFile(QProcess::nullDevice());
        socat.setStandardErrorFile(folder.filePath("socat-errors.log"));
        socat.start("socat", {"pty,raw,echo=0,link=" + programEnd, "pty,raw,echo=0,link=" + deviceEnd});
        if (!socat.waitForStarted(StartCeilingMs))
            return false;
        QDeadlineTimer deadline(StartCeilingMs);
        while (!(QFileInfo::exists(programEnd) && QFileInfo::exists(deviceEnd))) {
            if (deadline.hasExpired() || socat.state() != QProcess::Running)
                return false;
            QThread::msleep(5);
        }
        QFile file(folder.filePath("config.json"));
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(config).toJson()) < 0)
            return false;
        file.close();
        device.setStandardErrorFile(folder.filePath("device-errors.log"));
        device.start("/usr/bin/python3", {script, deviceEnd, file.fileName(), folder.filePath("requests.log")});
        if (!device.waitForStarted(StartCeilingMs))
            return false;
        while (!device.canReadLine())
            if (!device.waitForReadyRead(StartCeilingMs))
                return false;
        if (device.readLine().trimmed() != "ready")
            return false;
        port = programEnd;
        return true;
    }

    void stop()
    {
        for (QProcess *p : {&device, &socat}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
        }
        port.clear();
    }

    QString port;

private:
    QTemporaryDir folder;
    // Never left running by a program that was killed.
    BoundChildProcess socat;
    BoundChildProcess device;
};

// When the stepper line may start: once the event loop runs (the window built and shown), or as
// soon as someone asks for its port, whichever comes first; or never, when the application goes
// first. Shared by the line's thread and whoever lists the ports.
class StartGate
{
public:
    void open()
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!decided)
            decided = started = true;
        changed.notify_all();
    }
    void stop()
    {
        std::lock_guard<std::mutex> guard(lock);
        decided = stopping = true;
        changed.notify_all();
    }
    // Waits for the decision; true to start.
    bool waitForStart()
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [this] { return decided; });
        return started && !stopping;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool decided = false;
    bool started = false;
    bool stopping = false;
};

// The stepper line starts (a pseudo-terminal pair and the controller's script, a few tens of
// milliseconds of processor time in the children) in a thread of its own that holds it until the
// application quits: the children are bound to the thread that started them. It waits at its
// gate: the children would otherwise take the processor from the window being built on a machine
// with few cores. Whoever lists the serial ports opens the gate and waits for the line.
class StepperLineThread : public QThread
{
public:
    StepperLineThread(QString script, QJsonObject config) : script(std::move(script)), config(std::move(config))
    {
        port = portKnown.get_future().share();
    }
    ~StepperLineThread() override
    {
        // The line may not have begun, may be starting or running: a quit sent before its loop
        // is entered is lost, so it is repeated until the thread has ended.
        gate->stop();
        do
            quit();
        while (!wait(10));
    }

    std::shared_future<QString> port;
    const std::shared_ptr<StartGate> gate = std::make_shared<StartGate>();

protected:
    void run() override
    {
        if (!gate->waitForStart()) {
            portKnown.set_value(QString());
            return;
        }
        StartupMarks::mark("simulated stepper line starting");
        StepperLine line;
        const bool started = line.start(script, config);
        if (!started)
            qWarning() << "simulated scene: the stepper line did not start";
        portKnown.set_value(started ? line.port : QString());
        if (started)
            exec();
    }

private:
    const QString script;
    const QJsonObject config;
    std::promise<QString> portKnown;
};

std::unique_ptr<StepperLineThread> &stepperLine()
{
    static std::unique_ptr<StepperLineThread> line;
    return line;
}

void startStepperLine(const QString &sceneDir, const QJsonObject &line)
{
    const QString script = QDir(sceneDir).absoluteFilePath(line.value(QStringLiteral("script")).toString());
    if (!QFileInfo(script).isFile()) {
        qWarning() << "simulated scene: no stepper controller script at" << script;
        return;
    }
    auto started = std::make_unique<StepperLineThread>(script, line.value(QStringLiteral("config")).toObject());
    std::shared_future<QString> port = started->port;
    std::shared_ptr<StartGate> gate = started->gate;
    SerialPort::setComingPorts(std::async(std::launch::deferred, [port, gate] {
                                   gate->open();
                                   const QString name = port.get();
                                   return name.isEmpty() ? QStringList() : QStringList{name};
                               }).share());
    started->start();
    stepperLine() = std::move(started);
    // Once the loop runs: the window is up by then.
    if (QCoreApplication *app = QCoreApplication::instance())
        QTimer::singleShot(0, app, [gate] { gate->open(); });
    else
        gate->open();
    // The controller goes with the application, before anything static is torn down.
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, [] {
            SerialPort::setComingPorts({});
            stepperLine().reset();
        });
}

} // namespace

void apply(const QString &path)
{
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject scene = QJsonDocument::fromJson(file.readAll()).object();
    if (scene.value(QStringLiteral("cameraOnStage")).toBool(false))
        bindCameraToStage();
    const QJsonValue line = scene.value(QStringLiteral("stepperLine"));
    if (line.isObject() && !stepperLine())
        startStepperLine(QFileInfo(path).absolutePath(), line.toObject());
}

void bindCameraToStage()
{
    ToupcamSim::setScenePositionProvider([](double mm[3]) {
        for (int axis = 0; axis < 3; ++axis)
            mm[axis] = ZMotionSim::positionMm(axis);
        return true;
    });
}

QString stepperPort()
{
    if (!stepperLine())
        return QString();
    stepperLine()->gate->open();
    return stepperLine()->port.get();
}

} // namespace SimulatedScene
