#pragma once

#include "imaging/stage/StageFailure.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QRecursiveMutex>
#include <QStringList>
#include <QThread>
#include <QVector>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class PHSDMotor;
class PlatformThread;
class SerialPort;
class StepperMotor;
class ToupCameraThread;

// The motorised sample stage, the one object through which the program moves
// it: axes X, Y, Z (0, 1, 2) over the back end of the configured stage kind —
// the motion controller over Ethernet (kind 3), or for kinds 1 and 2 the
// first-generation stepper controllers on one serial line or, with motor
// generation 2, the Modbus drive. Positions are in the back end's own unit
// (controller units, steps); millimetre moves go through moveByDistance.
//
// The window makes the one stage of the workbench and hands it to the panels and models that
// move it. It lives in a thread of its own, where the queued open
// of the controller runs; every other operation runs on its caller's thread.
// Controller commands are serialised with their buffers by one lock, so the
// GUI and the panorama thread can both move the stage.
//
// Safety beyond plain routing: a Z move toward the objective (a target above
// the current Z) beyond the stored maximum Z (when one is stored) is refused
// on every back end, and a forward Z jog is cancelled when Z reaches it.
class MovingPlatform : public QObject
{
    Q_OBJECT
public:
    // Reads the controller address and the motor generation from the settings store. camera: the
    // one the stage's thread starts in camera mode (not owned, outlives the stage; null: none).
    explicit MovingPlatform(ToupCameraThread *camera = nullptr);
    ~MovingPlatform() override;

    // Connects the back end of the stage kind: 1, or -1 when the controller cannot be reached.
    Q_INVOKABLE int open();
    int close();
    int moveTo(int axis, float position);
    int moveBy(int axis, float delta);
    int moveByDistance(int axis, float millimetres);
    int jog(int axis, int direction);
    int cancelAxis(int axis);
    int home(int axis);
    float getPosition(int axis);
    bool getCurrentSpeeds(QVector<float> &out);
    bool isMoving();
    void resetAxis(int axis);
    int openStepperMotors();
    int openPHSDMotor();

    // Connected as the stage now chosen: a connection made for another stage kind is not one.
    bool isConnected() const;
    // The serial line of the stepper controllers (null before they were opened).
    SerialPort *motorLine() const { return serialPort.get(); }
    int stageKind() const;
    // Why the last operation that failed did (code 0 when none has), from whichever thread
    // moved the stage last: read it right after a result other than 0.
    StageFailure lastFailure() const;

    PlatformThread *platformThread = nullptr;
    std::atomic<bool> connected{false};
    // The stage kind the last open() was for.
    std::atomic<int> openedKind{-1};
    void *controllerHandle = nullptr;
    quint16 cardHandle = 0;
    QVector<float> resolution{0.0f, 0.0f, 0.0f};
    QVector<int> speeds{20, 20, 1};
    QByteArray axisLetters{"XYZ"};
    QStringList jogWords{"FORWARD", "REVERSE"};
    QString controllerAddress;
    // The drive of the second generation, null while none is connected. An operation takes its own
    // hold of it (drive()), so a new connection made meanwhile never deletes it under that operation.
    std::shared_ptr<PHSDMotor> phsdMotor;
    quint16 generation = 1;

Q_SIGNALS:
    void openFinished();
    // A short notice for the operator from one of the stage's motors, sent from the thread that
    // worked the motor (the window shows it).
    void tipRequested(const QString &text, int ms);

private:
    // One controller command with the shared buffers; the call's result, the reply in *reply.
    int execute(const QByteArray &command, QByteArray *reply = nullptr);
    float controllerPosition(int axis);
    int controllerMoveTo(int axis, float position);
    // The controller of one axis, or the drive, held for one operation: an operation waits with
    // the thread's events going, and an open made then (the stage page's start-up on the same
    // thread, or another thread's) replaces the stage's own but leaves this one to the operation.
    std::shared_ptr<StepperMotor> stepperOf(int axis) const;
    std::shared_ptr<PHSDMotor> drive() const;
    int stepperResult(int axis, const StepperMotor *motor, int outcome);
    // Records the failure (its line and connection filled in) and answers its code.
    int failed(StageFailure failure);
    void clearFailure();
    int controllerRelative(int axis, int result);
    int zLimitRefused(double target);
    // The first line of the machine, free of other instruments, on which the X controller of the
    // stage answers; empty when none does.
    QString findStepperLine(int baud);
    QString findDriveLine();
    // The line to open: the stored one, else the one found answering.
    QString lineToOpen(bool drive, int baud);
    // True when a Z move from current to target would pass the stored maximum toward the objective.
    bool beyondZLimit(int axis, double current, double target) const;
    void startWait();
    void startZWatch(float maxZ);
    void stopZWatch();
    bool controllerStage() const;
    bool serialStage() const;

    char replyBuffer[256];
    char commandBuffer[1024];
    QRecursiveMutex commandLock;
    mutable QMutex failureLock;
    StageFailure failure;
    // The serial line the motors were last opened on.
    QString openedLine;
    std::unique_ptr<SerialPort> serialPort;
    // Guards the replacing and the taking of the motors and the drive (not their operations).
    mutable std::mutex motorsLock;
    std::shared_ptr<StepperMotor> steppers[3]; // X, Y, Z
    QThread workerThread;
    std::thread zWatch;
    std::atomic<bool> zWatchRunning{false};
};
