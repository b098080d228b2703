/*
 * Drives a three-axis stage through one of three backends: a network motion controller, stepper
 * controllers on a serial line, or a second-generation serial drive. open() connects the
 * configured backend, and the motion methods choose their branch from the same configuration on
 * every call. commandLock serialises controller traffic and its shared buffers, motorsLock guards
 * the motor pointers, and failureLock guards the last failure and the opened line. Moves clear the
 * last failure when they begin and record a new one through failed(), which lastFailure() hands
 * out. A separate watch thread ends an upward Z jog at the stored maximum.
 */
#include "imaging/stage/MovingPlatform.h"

#include "app/ConfigManager.h"
#include "app/FixedWaits.h"
#include "imaging/stage/MotorPortName.h"
#include "imaging/stage/PHSDMotor.h"
#include "imaging/stage/PlatformThread.h"
#include "platform/serialport/SerialPort.h"
#include "platform/serialport/SerialPortError.h"
#include "app/WorkbenchCodes.h"
#include "imaging/stage/StepperMotor.h"
#include "app/WaitProcessingEvents.h"
#include "platform/zmotion/zauxdll2.h"
#include "platform/zmotion/zmotion.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Speeds are floating-point values, so an axis counts as standing when its speed is within this
// margin of zero.
constexpr double standingStill = 1e-11;

// Drops the fraction toward zero: 12.9 gives 12 and -12.9 gives -12. Values outside the int range
// are clamped, because converting them directly would be undefined behaviour.
int truncatedPosition(float position)
{
    const double t = std::trunc(double(position));
    // Only NaN differs from itself; it becomes position 0.
    if (!(t == t))
        return 0;
    if (t > 2147483647.0)
        return 2147483647;
    if (t < -2147483648.0)
        return -2147483647 - 1;
    return int(t);
}

// A relative move's result from the controller's: the controller refuses a command with a
// positive code of its own, which is a failed move as much as the stage's negative refusals.
int controllerOutcome(int result)
{
    // StageOk and the negative stage codes pass through, while a positive controller code such as
    // 7 becomes StageMoveFailed.
    if (result == StageOk || result < 0)
        return result;
    return StageMoveFailed;
}

} // namespace

MovingPlatform::MovingPlatform(ToupCameraThread *camera)
    : QObject(nullptr)
{
    std::memset(replyBuffer, 0, sizeof replyBuffer);
    std::memset(commandBuffer, 0, sizeof commandBuffer);
    ConfigManager *config = ConfigManager::getInstance();
    controllerAddress = config->getControllerAddress();
    generation = quint16(config->getMotorGeneration());
    platformThread = new PlatformThread(this, camera, this);
    // The stage's serial line is its own from the start, before it connects: no laser scan
    // probes it.
    SerialPort::setConfiguredPortsSource(QStringLiteral("stage"), [] {
        // The callback reads the configuration whenever it is asked and captures nothing of this
        // object, so a changed port or stage kind counts at the next question. Stages that use no
        // serial line claim none.
        ConfigManager *store = ConfigManager::getInstance();
        const int axes = store->getMotorAxisType();
        if (axes != MOTOR_AXIS_SINGLE && axes != MOTOR_AXIS_TWO)
            return QStringList();
        return QStringList {motorDevicePath(motorPortSetting())};
    });
    // Qt moves only objects without a parent to another thread, which is why the base class gets
    // nullptr. From here on, queued calls to this object run in workerThread.
    moveToThread(&workerThread);
    workerThread.setObjectName("stage");
    workerThread.start(QThread::InheritPriority);
}

// Takes things down in order of dependence: helper threads that use the stage end first, then the
// motors are released, then the serial line they work on is closed. The worker thread's event loop
// is stopped last.
MovingPlatform::~MovingPlatform()
{
    SerialPort::setConfiguredPortsSource(QStringLiteral("stage"), {});
    // What this stage found is its own knowledge: a stage made later looks again.
    setFoundMotorPort(QString());
    stopZWatch();
    platformThread->requestInterruption();
    platformThread->wait();
    {
        std::lock_guard<std::mutex> hold(motorsLock);
        for (auto &motor : steppers)
            motor.reset();
        phsdMotor.reset();
    }
    if (serialPort)
        serialPort->close();
    workerThread.quit();
    workerThread.wait();
}

// Read afresh each time, so a changed setting redirects the motion methods at once, even before
// open() runs again. isConnected() covers that gap by comparing it with the kind that was opened.
int MovingPlatform::stageKind() const
{
    return ConfigManager::getInstance()->getMotorAxisType();
}

bool MovingPlatform::controllerStage() const
{
    return stageKind() == MOTOR_AXIS_MICROSCOPE;
}

bool MovingPlatform::serialStage() const
{
    const int kind = stageKind();
    return kind == MOTOR_AXIS_SINGLE || kind == MOTOR_AXIS_TWO;
}

// Sends one command and waits for its reply. Both buffers are members shared by all callers, so
// the lock is held from clearing them until the reply is copied. Callers that already hold
// commandLock come here too, so that mutex has to be recursive.
int MovingPlatform::execute(const QByteArray &command, QByteArray *reply)
{
    QMutexLocker locker(&commandLock);
    std::memset(replyBuffer, 0, sizeof replyBuffer);
    std::memset(commandBuffer, 0, sizeof commandBuffer);
    // One byte less than the buffer, which was zeroed before: a longer command is cut but still
    // ends in a null character.
    std::strncpy(commandBuffer, command.constData(), sizeof commandBuffer - 1);
    const int result = ZMC_Execute(controllerHandle, commandBuffer, 1024, replyBuffer, sizeof replyBuffer);
    if (reply)
        *reply = QByteArray(replyBuffer);
    return result;
}

// A connection counts only for the kind of stage it was opened for. After a switch from a serial
// stage to the microscope controller this is false until open() runs again, while a switch between
// one and two axes keeps it true.
bool MovingPlatform::isConnected() const
{
    if (!connected.load())
        return false;
    const int opened = openedKind.load();
    const int kind = stageKind();
    // The one- and two-axis stages share the controllers on one serial line.
    const auto serial = [](int k) { return k == MOTOR_AXIS_SINGLE || k == MOTOR_AXIS_TWO; };
    return opened == kind || (serial(opened) && serial(kind));
}

// Connects the stage that is configured now. For serial stages the answer is 1 whether or not a
// line was opened, so callers have to ask isConnected(); only the network controller reports
// StageConnectFailed here.
int MovingPlatform::open()
{
    const int kind = stageKind();
    // The stage chosen may have changed since the last open: nothing is connected until this
    // open has reached it, and the drive generation is the one set now.
    connected.store(false);
    openedKind.store(kind);
    generation = quint16(ConfigManager::getInstance()->getMotorGeneration());
    if (kind == MOTOR_AXIS_SINGLE || kind == MOTOR_AXIS_TWO) {
        if (generation == 2)
            openPHSDMotor();
        else
            openStepperMotors();
        return 1;
    }
    if (kind != MOTOR_AXIS_MICROSCOPE)
        return 1;
    QByteArray address = controllerAddress.toLocal8Bit();
    void *handle = nullptr;
    {
        QMutexLocker locker(&commandLock);
        // The call's return value is not used: a handle that is still null afterwards marks the
        // failure.
        ZMC_OpenEth(address.data(), &handle);
        controllerHandle = handle;
    }
    if (!handle) {
        qDebug() << "connect failed platform";
        connected.store(false);
        Q_EMIT openFinished();
        return StageConnectFailed;
    }
    qDebug().noquote() << QStringLiteral("连接成功！");
    for (int axis = 0; axis < 3; ++axis) {
        {
            QMutexLocker locker(&commandLock);
            std::memset(replyBuffer, 0, sizeof replyBuffer);
            std::memset(commandBuffer, 0, sizeof commandBuffer);
            char direct[50];
            std::memset(direct, 0, sizeof direct);
            // The speed is stored in the axis's controller variable before the task that applies
            // it is started. Axis 0 uses task 2, axis 1 task 3 and axis 2 task 4, the same numbers
            // the move and home commands use.
            std::snprintf(commandBuffer, sizeof commandBuffer, "pSP%c=%d", axisLetters.at(axis), speeds[axis]);
            ZMC_DirectCommand(controllerHandle, commandBuffer, direct, 49);
            std::snprintf(commandBuffer, sizeof commandBuffer, "RUNTASK %d,SP%c", axis + 2, axisLetters.at(axis));
            ZMC_ExecuteNoAck(controllerHandle, commandBuffer, 1024);
            if (replyBuffer[0] != '\0')
                qDebug() << "motorMicroscopeResponse";
        }
        // The wait runs outside the lock block: it processes events, and other threads can send
        // commands meanwhile.
        waitProcessingEvents(FixedWaits::ms(100));
    }
    resolution.clear();
    for (int axis = 0; axis < 3; ++axis) {
        QByteArray reply;
        float value = 0.0f;
        if (execute(QByteArray("?pRES") + axisLetters.at(axis), &reply) == 0) {
            if (std::sscanf(reply.constData(), "%f", &value) != 1)
                value = 0.0f;
        }
        // Appended even when the reply could not be read, then as 0, so the index in resolution
        // always equals the axis.
        resolution.append(value);
    }
    // Set only after the resolutions are read, so a connected controller stage has them ready for
    // moveByDistance().
    connected.store(true);
    qDebug() << "connect platform success";
    Q_EMIT openFinished();
    return 1;
}

int MovingPlatform::openStepperMotors()
{
    if (SerialPort::listPorts().isEmpty())
        return 0;
    // An operation still waiting on the controllers keeps them until it ends; the stage has none
    // from here until the new ones are made.
    {
        std::lock_guard<std::mutex> hold(motorsLock);
        for (auto &motor : steppers)
            motor.reset();
    }
    if (!serialPort)
        serialPort = std::make_unique<SerialPort>();
    // Closed before the search, so that a probe can open the line this port was holding.
    serialPort->close();
    ConfigManager *config = ConfigManager::getInstance();
    // Any stored rate other than 19200 is treated as 9600.
    const int baud = config->getMotorBaudrate() == 19200 ? 19200 : 9600;
    // The device scan may be asking lines not on record for a serial spectrometer, this one
    // among them (a line just applied, a search's candidate): the stage waits until it is done,
    // and the line it opens or finds is then its own before the scan asks again.
    std::lock_guard<std::mutex> searching(SerialPort::lineSearchMutex());
    const QString line = lineToOpen(false, baud);
    {
        QMutexLocker locker(&failureLock);
        openedLine = line;
    }
    serialPort->setPortName(line);
    serialPort->setBaudRate(baud);
    serialPort->setDataBits(8);
    serialPort->setParity(SerialPort::NoParity);
    serialPort->setStopBits(1);
    // Replies are collected after a fixed window: a read takes what has arrived.
    serialPort->setTimeouts(0, 1000);
    bool opened = false;
    try {
        serialPort->open();
        opened = true;
    } catch (const SerialPortError &e) {
        qDebug() << "motor port not opened:" << e.what();
    }
    // The motors below are made even when the port did not open, so having a stepper object does
    // not mean there is a connection; this flag tells.
    connected.store(opened);
    // Slave addresses of X, Y and Z.
    const quint16 slaves[3] = {1, 2, 0};
    std::shared_ptr<StepperMotor> made[3];
    for (int axis = 0; axis < 3; ++axis) {
        made[axis] = std::make_shared<StepperMotor>(serialPort.get(), slaves[axis]);
        // Passed on at once from the thread that stopped the motor (the stage's own thread may be busy).
        connect(made[axis].get(), &StepperMotor::tipRequested, this, &MovingPlatform::tipRequested,
                Qt::DirectConnection);
    }
    std::lock_guard<std::mutex> hold(motorsLock);
    // The new motors are complete before they are put in place, so motorsLock is not held during
    // the slow search and opening.
    for (int axis = 0; axis < 3; ++axis)
        steppers[axis] = std::move(made[axis]);
    return 0;
}

// Chooses the line to open. Without a stored port, except on Windows, it probes for an answering
// motor and remembers the result, which motorPortSetting() then reports; an empty result also
// replaces an older one. Both callers hold the line search mutex around this call.
QString MovingPlatform::lineToOpen(bool drive, int baud)
{
#ifndef Q_OS_WIN
    if (!ConfigManager::getInstance()->hasMotorCom()) {
        const QString found = drive ? findDriveLine() : findStepperLine(baud);
        setFoundMotorPort(found);
        if (found.isEmpty())
            qDebug() << "no serial line with an answering motor";
        return found;
    }
#else
    Q_UNUSED(drive);
    Q_UNUSED(baud);
#endif
    return motorDevicePath(motorPortSetting());
}

namespace {

// The lines a stage with no stored port tries, in order: the one its motor answered on before,
// then the machine's lines that no other instrument holds or is configured on.
QStringList linesToTry()
{
    const QString before = foundMotorPort();
    // While it looks, the stage claims no line of its own: the line found before is a candidate.
    setFoundMotorPort(QString());
    const QStringList listed = SerialPort::listPortNames();
    QStringList lines = SerialPort::withoutPortsInUse(listed);
    // The earlier line moves to the front: with A, B, C listed and C found before, the order is C,
    // A, B. A line the machine no longer lists is not tried.
    if (!before.isEmpty() && listed.contains(before)) {
        lines.removeAll(before);
        lines.prepend(before);
    }
    return lines;
}

} // namespace

// Opens the candidates one after another with the same settings openStepperMotors() uses, and
// returns the first on which slave 1 answers. A line that cannot be opened is skipped; an empty
// text means none answered.
QString MovingPlatform::findStepperLine(int baud)
{
    for (const QString &line : linesToTry()) {
        SerialPort probe;
        probe.setPortName(line);
        probe.setBaudRate(baud);
        probe.setDataBits(8);
        probe.setParity(SerialPort::NoParity);
        probe.setStopBits(1);
        probe.setTimeouts(0, 1000);
        try {
            probe.open();
        } catch (const SerialPortError &e) {
            qDebug() << "motor line candidate not opened:" << line << e.what();
            continue;
        }
        // The X controller is on the line of every serial stage kind.
        const bool answered = StepperMotor::answersOn(&probe, 1);
        // Closed before the result is judged, so the caller can open the chosen line itself.
        probe.close();
        if (answered) {
            qDebug() << "motor answers on" << line;
            return line;
        }
    }
    return QString();
}

QString MovingPlatform::findDriveLine()
{
    for (const QString &line : linesToTry()) {
        const QByteArray device = line.toLocal8Bit();
        PHSDMotor probe(device.constData(), 115200);
        int position = 0;
        // An opened line alone proves nothing: the drive must also answer a position query for
        // slave 1, which is axis 0.
        if (probe.connected && probe.positionOf(1, &position)) {
            qDebug() << "motor drive answers on" << line;
            return line;
        }
    }
    return QString();
}

int MovingPlatform::openPHSDMotor()
{
    // The drive still working for an operation stays that operation's until it ends.
    {
        std::lock_guard<std::mutex> hold(motorsLock);
        phsdMotor.reset();
    }
    // As for the stepper controllers: not while the device scan asks lines for a spectrometer.
    std::lock_guard<std::mutex> searching(SerialPort::lineSearchMutex());
    const QString line = lineToOpen(true, 115200);
    {
        QMutexLocker locker(&failureLock);
        openedLine = line;
    }
    const QByteArray device = line.toLocal8Bit();
    auto made = std::make_shared<PHSDMotor>(device.constData(), 115200);
    connected.store(made->connected);
    // Only a connected drive is kept, so drive() returning null means that the stage cannot be
    // reached.
    if (made->connected) {
        std::lock_guard<std::mutex> hold(motorsLock);
        phsdMotor = std::move(made);
    }
    return 0;
}

int MovingPlatform::close()
{
    if (controllerStage()) {
        // The watch is ended before commandLock is taken, because the watch thread needs that lock
        // to finish.
        stopZWatch();
        QMutexLocker locker(&commandLock);
        ZMC_CancelOnline(controllerHandle);
        ZAux_Spec_UnSetCardHandle(cardHandle);
        // The handle and the connected flag change only when the controller confirms the close;
        // otherwise the stage still counts as connected.
        if (ZMC_Close(controllerHandle) == 0) {
            qDebug().noquote() << QStringLiteral("断开连接成功！");
            controllerHandle = nullptr;
            connected.store(false);
        }
    } else if (generation == 2) {
        std::lock_guard<std::mutex> hold(motorsLock);
        phsdMotor.reset();
    }
    return 0;
}

// Hands out a shared copy, so a motor stays alive for an operation in progress even when open()
// replaces it meanwhile. Null means a bad axis or no motor made yet.
std::shared_ptr<StepperMotor> MovingPlatform::stepperOf(int axis) const
{
    if (axis < 0 || axis > 2)
        return nullptr;
    std::lock_guard<std::mutex> hold(motorsLock);
    return steppers[axis];
}

// Shared for the same reason as in stepperOf().
std::shared_ptr<PHSDMotor> MovingPlatform::drive() const
{
    std::lock_guard<std::mutex> hold(motorsLock);
    return phsdMotor;
}

StageFailure MovingPlatform::lastFailure() const
{
    QMutexLocker locker(&failureLock);
    return failure;
}

// Keeps the detail and simplifies the answer: a controller result of 7 is recorded as failure code
// 7 but returned as StageMoveFailed. Negative results were recorded where they arose and only pass
// through.
int MovingPlatform::controllerRelative(int axis, int result)
{
    // The controller's own refusal code is the cause the operator is told.
    if (result > 0)
        failed(StageFailure::of(result, axis));
    return controllerOutcome(result);
}

void MovingPlatform::clearFailure()
{
    QMutexLocker locker(&failureLock);
    failure = StageFailure();
}

// Completes a failure with the connection state and the port it concerns, stores it, and returns
// its code so that callers can write return failed(...). The connection state is worked out before
// failureLock is taken, which keeps the lock short.
int MovingPlatform::failed(StageFailure next)
{
    next.connected = isConnected();
    next.controller = controllerStage();
    QMutexLocker locker(&failureLock);
    next.port = next.controller ? controllerAddress : openedLine;
    failure = next;
    return next.code;
}

// Records a refusal that has an upper bound only, unlike the steppers' own refusal in
// stepperResult(), which gives a range from 0 to maxSteps.
int MovingPlatform::zLimitRefused(double target)
{
    StageFailure refused;
    refused.code = StageLimitRefused;
    refused.axis = 2;
    refused.target = target;
    refused.upperOnly = true;
    refused.highest = ConfigManager::getInstance()->getMaxZPosition();
    return failed(refused);
}

// Turns a stepper's outcome into a stage code and records the cause with it. Outcomes not listed
// count as success, so a new failure outcome in StepperMotor needs a case here.
int MovingPlatform::stepperResult(int axis, const StepperMotor *motor, int outcome)
{
    StageFailure why;
    why.axis = axis;
    switch (outcome) {
    case StepperMotor::Refused:
        why.code = StageLimitRefused;
        why.target = double(motor->refusedTarget);
        why.lowest = 0;
        why.highest = double(motor->maxSteps);
        why.unit = QCoreApplication::translate("StageFailure", "步");
        return failed(why);
    case StepperMotor::NoAnswer:
        why.code = StageNoAnswer;
        return failed(why);
    case StepperMotor::NotHomed:
        why.code = StageNotHomed;
        return failed(why);
    // Nothing went out on a missing or closed line: the move was not made.
    case StepperMotor::NoPort:
    case StepperMotor::TimedOut:
        why.code = StageMoveFailed;
        return failed(why);
    default:
        return StageOk;
    }
}

// Refuses only Z moves that go up and end above the stored maximum. With a maximum of 5000, going
// from 4900 to 5100 is refused, while going from 5200 down to 5100 is allowed, so a stage already
// too high can still come back.
bool MovingPlatform::beyondZLimit(int axis, double current, double target) const
{
    if (axis != 2)
        return false;
    const double maxZ = ConfigManager::getInstance()->getMaxZPosition();
    // Zero, a negative number or NaN means that no limit is set.
    if (!(maxZ > 0.0))
        return false;
    if (target > current && target > maxZ) {
        qDebug() << "Z target beyond the stored maximum, refused:" << target << ">" << maxZ;
        return true;
    }
    return false;
}

void MovingPlatform::startWait()
{
    // QThread::start() does nothing while the thread is running, so overlapping operations share
    // one wait.
    platformThread->start(QThread::InheritPriority);
}

// Z is read as the measured position and the other axes as the commanded one. The value starts at
// 0, which is what callers get if the read fills in nothing.
float MovingPlatform::controllerPosition(int axis)
{
    QMutexLocker locker(&commandLock);
    float value = 0.0f;
    if (axis == 2)
        ZAux_GetMpos(controllerHandle, 2, &value);
    else
        ZAux_GetDpos(controllerHandle, axis, &value);
    return value;
}

int MovingPlatform::controllerMoveTo(int axis, float position)
{
    // The watch of a Z jog takes the command lock: end it before taking the lock.
    if (axis == 2)
        stopZWatch();
    // Held from the limit check to the move command, so no other thread's command comes between
    // them. The helpers called below take the same lock again.
    QMutexLocker locker(&commandLock);
    const int target = truncatedPosition(position);
    if (beyondZLimit(axis, controllerPosition(axis), target))
        return zLimitRefused(target);
    // The target is stored in the controller first, then the axis's move task is started. The
    // answer returned is that of starting the task, not of the finished move.
    execute(QString::asprintf("pPOS%c=%d", axisLetters.at(axis), target).toLatin1());
    QByteArray reply;
    const int result = execute(QString::asprintf("RUNTASK %d, MOVE%c", axis + 2, axisLetters.at(axis)).toLatin1(), &reply);
    if (!reply.isEmpty())
        qDebug() << reply;
    return result;
}

int MovingPlatform::moveTo(int axis, float position)
{
    clearFailure();
    if (axis < 0 || axis > 2)
        return StageBadAxis;
    if (controllerStage()) {
        if (!controllerHandle)
            return failed(StageFailure::of(StageMoveFailed, axis));
        const int result = controllerMoveTo(axis, position);
        // A refused move sent nothing, so there is nothing to wait for. Other results, including
        // the controller's own error codes, do start the wait.
        if (result == StageLimitRefused)
            return result;
        startWait();
        return result;
    }
    if (serialStage() && generation != 2) {
        const std::shared_ptr<StepperMotor> motor = stepperOf(axis);
        if (!motor)
            return failed(StageFailure::of(StageMoveFailed, axis));
        const int target = truncatedPosition(position);
        if (axis == 2) {
            // Starts at 0: if the status read does not fill it in, a target above the maximum
            // still counts as an upward move and is refused.
            int current = 0;
            motor->readStatus(&current);
            if (beyondZLimit(axis, current, target))
                return zLimitRefused(target);
        }
        const int result = stepperResult(axis, motor.get(), motor->moveTo(target));
        startWait();
        return result;
    }
    // A second-generation drive has no absolute move: nothing was made.
    return serialStage() ? failed(StageFailure::of(StageMoveFailed, axis)) : StageOk;
}

int MovingPlatform::moveBy(int axis, float delta)
{
    clearFailure();
    if (axis < 0 || axis > 2)
        return StageBadAxis;
    if (controllerStage()) {
        if (!controllerHandle)
            return failed(StageFailure::of(StageMoveFailed, axis));
        // The relative move becomes an absolute one from the current position, so moveTo() does
        // the limit check and starts the wait.
        return controllerRelative(axis, moveTo(axis, controllerPosition(axis) + delta));
    }
    if (serialStage() && generation != 2) {
        const std::shared_ptr<StepperMotor> motor = stepperOf(axis);
        if (!motor)
            return failed(StageFailure::of(StageMoveFailed, axis));
        // Truncated before the limit check, so the check sees the whole steps that are sent: 10.7
        // counts as 10.
        const float steps = float(std::trunc(double(delta)));
        if (axis == 2) {
            int current = 0;
            motor->readStatus(&current);
            if (beyondZLimit(axis, current, double(current) + steps))
                return zLimitRefused(double(current) + steps);
        }
        return stepperResult(axis, motor.get(), motor->moveBy(steps));
    }
    return serialStage() ? failed(StageFailure::of(StageMoveFailed, axis)) : StageOk;
}

// Converts millimetres to the backend's own unit and moves relative to the current position. A bad
// axis gives StageBadDistanceAxis here, not the StageBadAxis of the other moves.
int MovingPlatform::moveByDistance(int axis, float millimetres)
{
    clearFailure();
    if (controllerStage()) {
        if (axis > 2 || axis < 0)
            return StageBadDistanceAxis;
        if (!controllerHandle)
            return failed(StageFailure::of(StageMoveFailed, axis));
        if (millimetres == 0.0f)
            return StageOk;
        // At a resolution of 2000 units per millimetre, 0.5 mm gives 1000 units, so from position
        // 300 the target is 1300. value() answers 0 for an axis whose resolution has not been read
        // yet.
        const float delta = millimetres * resolution.value(axis);
        return controllerRelative(axis, moveTo(axis, controllerPosition(axis) + delta));
    }
    if (axis < 0 || axis > 2)
        return StageBadDistanceAxis;
    // Without a stage there is nothing to move; a stage that is set but not reachable fails.
    if (!serialStage())
        return StageOk;
    if (generation == 2) {
        const std::shared_ptr<PHSDMotor> phsd = drive();
        if (!phsd)
            return failed(StageFailure::of(StageMoveFailed, axis));
        // The drive addresses its axes as slaves 1 to 3.
        const quint8 slave = quint8(axis + 1);
        // Only an upward Z move can pass the limit, so only that one needs the position first. If
        // it cannot be read, the move fails instead of going out unchecked.
        if (axis == 2 && millimetres > 0.0f) {
            int current = 0;
            if (!phsd->positionOf(slave, &current))
                return failed(StageFailure::of(StageNoAnswer, axis));
            const double target = double(current) + PHSDMotor::pulsesFor(phsd->pulsesPerMm, millimetres);
            if (beyondZLimit(axis, current, target))
                return zLimitRefused(target);
        }
        // The drive takes length and direction separately: -0.25 mm is sent as 0.25 with the
        // direction flag false.
        const int result = phsd->moveByDistance(slave, std::fabs(millimetres), millimetres > 0.0f);
        if (result == PHSDMotor::Done)
            return StageOk;
        return failed(StageFailure::of(result == PHSDMotor::PositionUnreadable ? StageNoAnswer : StageMoveFailed, axis));
    }
    const std::shared_ptr<StepperMotor> motor = stepperOf(axis);
    if (!motor)
        return failed(StageFailure::of(StageMoveFailed, axis));
    const float steps = millimetres * float(motor->stepsPerMm);
    if (axis == 2) {
        int current = 0;
        motor->readStatus(&current);
        // The check uses whole steps: a distance worth 2.5 steps is counted as 2.
        if (beyondZLimit(axis, current, double(current) + std::trunc(double(steps))))
            return zLimitRefused(double(current) + std::trunc(double(steps)));
    }
    return stepperResult(axis, motor.get(), motor->moveBy(steps));
}

int MovingPlatform::jog(int axis, int direction)
{
    clearFailure();
    if (controllerStage()) {
        if (!controllerHandle)
            return StageOk;
        if (axis > 2 || axis < 0)
            return StageBadAxis;
        if (direction > 1 || direction < 0)
            return StageBadDirection;
        // Stays 0 for the other axes and for backward jogs, which need no watch; it is tested
        // again after the command is sent.
        double maxZ = 0.0;
        if (axis == 2 && direction == 0) {
            maxZ = ConfigManager::getInstance()->getMaxZPosition();
            // At exactly the maximum an upward jog is refused too, since a jog has no target that
            // could be checked later.
            if (maxZ > 0.0 && controllerPosition(2) >= maxZ) {
                qDebug() << "Z at its stored maximum, forward jog refused";
                return zLimitRefused(controllerPosition(2));
            }
        }
        // A watch left from an earlier jog would cancel this one as well when it starts at or
        // above the maximum, even if it leads downward.
        if (axis == 2)
            stopZWatch();
        const int result = execute(QString::asprintf("%s AXIS(%d) ", qPrintable(jogWords[direction]), axis).toLatin1());
        if (result == 0 && maxZ > 0.0)
            startZWatch(float(maxZ));
        return result;
    }
    if (serialStage() && generation != 2) {
        if (const std::shared_ptr<StepperMotor> motor = stepperOf(axis))
            motor->stop();
    }
    return StageOk;
}

// Stops one axis. On the controller the cancel is followed by a move to the position reached, and
// the result returned is that of the cancel command alone.
int MovingPlatform::cancelAxis(int axis)
{
    if (controllerStage()) {
        if (!controllerHandle)
            return StageOk;
        if (axis > 2 || axis < 0)
            return StageBadAxis;
        if (axis == 2)
            stopZWatch();
        const int result = execute(QString::asprintf("CANCEL AXIS(%d) ", axis).toLatin1());
        // The position is read after this wait, so the axis has time to slow down before it is
        // told where to stay.
        waitProcessingEvents(FixedWaits::ms(300));
        controllerMoveTo(axis, controllerPosition(axis));
        startWait();
        return result;
    }
    if (serialStage()) {
        if (generation == 2) {
            const std::shared_ptr<PHSDMotor> phsd = drive();
            // The range is checked here because the slave number is computed from the axis;
            // stepperOf() does its own check.
            if (phsd && axis >= 0 && axis <= 2)
                phsd->stopAt(quint8(axis + 1));
        } else if (const std::shared_ptr<StepperMotor> motor = stepperOf(axis)) {
            motor->stop();
        }
    }
    startWait();
    return StageOk;
}

int MovingPlatform::home(int axis)
{
    clearFailure();
    if (axis < 0 || axis > 3)
        return StageBadAxis;
    // Axis 3 stands for X and Y together, homed one after the other.
    if (axis == 3) {
        home(0);
        return home(1);
    }
    if (controllerStage()) {
        if (!controllerHandle)
            return StageOk;
        QByteArray reply;
        const int result = execute(QString::asprintf("RUNTASK %d, HOME%c", axis + 2, axisLetters.at(axis)).toLatin1(), &reply);
        if (!reply.isEmpty())
            qDebug() << reply;
        startWait();
        return result;
    }
    if (!serialStage())
        return StageOk;
    if (generation == 2) {
        // The drive's home() takes no axis, so the request is the same whichever axis was asked
        // for.
        if (const std::shared_ptr<PHSDMotor> phsd = drive())
            phsd->home();
        return StageOk;
    }
    const std::shared_ptr<StepperMotor> motor = stepperOf(axis);
    if (!motor)
        return failed(StageFailure::of(StageMoveFailed, axis));
    const int result = stepperResult(axis, motor.get(), motor->home(true));
    startWait();
    return result;
}

// Answers 0 for a bad axis, for a controller without a handle and for a second-generation drive,
// so a 0 alone does not prove that the axis stands at its origin.
float MovingPlatform::getPosition(int axis)
{
    if (axis < 0 || axis > 2)
        return 0.0f;
    if (controllerStage())
        return controllerHandle ? controllerPosition(axis) : 0.0f;
    if (serialStage() && generation != 2) {
        const std::shared_ptr<StepperMotor> motor = stepperOf(axis);
        int position = 0;
        if (motor)
            motor->readStatus(&position);
        return float(position);
    }
    return 0.0f;
}

// Reads the controller's axis speeds up to the first one that moves; the entries after it are not
// read. Other stages answer true and leave out untouched.
bool MovingPlatform::getCurrentSpeeds(QVector<float> &out)
{
    if (!controllerStage())
        return true;
    if (!controllerHandle)
        return false;
    // Waits before taking commandLock, so events processed meanwhile do not run with the lock
    // held.
    waitProcessingEvents(FixedWaits::ms(50));
    out.resize(3);
    QMutexLocker locker(&commandLock);
    for (int axis = 0; axis < 3; ++axis) {
        float value = 0.0f;
        if (ZAux_GetCurSpeed(controllerHandle, axis, &value) != 0)
            return false;
        out[axis] = value;
        if (std::fabs(value) > standingStill)
            break;
    }
    return true;
}

// Only the network controller is asked. False can also mean a serial stage or a failed speed read,
// so it is no proof that the stage stands still.
bool MovingPlatform::isMoving()
{
    if (!controllerStage() || !controllerHandle)
        return false;
    QVector<float> speedsNow;
    if (!getCurrentSpeeds(speedsNow))
        return false;
    for (float s : speedsNow) {
        if (std::fabs(s) > standingStill)
            return true;
    }
    return false;
}

void MovingPlatform::resetAxis(int axis)
{
    // Only the stepper controllers are reset here; for other stages the call does nothing.
    if (!serialStage() || generation == 2)
        return;
    if (const std::shared_ptr<StepperMotor> motor = stepperOf(axis))
        motor->reset();
}

// Follows an upward Z jog from its own thread, reading the position about every 10 ms. It ends
// when the maximum is reached, when the axis stands still or when stopZWatch() asks. The cancel
// goes out only after a reading at or above maxZ, so the axis can run slightly past it.
void MovingPlatform::startZWatch(float maxZ)
{
    // Assigning to a std::thread that is still joinable would terminate the program, so the old
    // watch is joined first, even if its loop has already ended.
    stopZWatch();
    zWatchRunning.store(true);
    zWatch = std::thread([this, maxZ] {
        while (zWatchRunning.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            float z = 0.0f;
            float speed = 0.0f;
            bool speedRead;
            {
                QMutexLocker locker(&commandLock);
                // A failed position read is simply tried again in the next round, with the lock
                // released in between.
                if (ZAux_GetMpos(controllerHandle, 2, &z) != 0)
                    continue;
                speedRead = ZAux_GetCurSpeed(controllerHandle, 2, &speed) == 0;
            }
            if (z >= maxZ) {
                qDebug() << "Z reached its stored maximum, jog cancelled at" << z;
                QMutexLocker locker(&commandLock);
                execute("CANCEL AXIS(2) ");
                break;
            }
            // An unreadable speed counts as still moving, so the watch goes on until it knows that
            // the axis has stopped.
            if (speedRead && std::fabs(speed) <= standingStill)
                break;
        }
        zWatchRunning.store(false);
    });
}

// Asks the watch to end and waits until it has. The caller must not hold commandLock: the watch
// may be waiting for it, and the join would then never return. The thread id check keeps the watch
// from joining itself.
void MovingPlatform::stopZWatch()
{
    if (zWatch.joinable() && zWatch.get_id() != std::this_thread::get_id()) {
        zWatchRunning.store(false);
        zWatch.join();
    }
}
