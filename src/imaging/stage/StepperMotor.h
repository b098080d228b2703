#pragma once

#include <QByteArray>
#include <QObject>
#include <QVector>

#include <atomic>
#include <memory>

class SerialPort;
struct StepperLine;

// One first-generation stepper controller on a serial line shared with the
// controllers of the other axes, told apart by slave address (X 1, Y 2, Z 0).
// The line speaks Modbus RTU framed by us: Z answers at address 0, which
// standard Modbus peers treat as a broadcast. Every operation is synchronous
// and keeps the calling thread's events moving while it waits.
//
// Requests and their replies never interleave on the line; a stop asked while
// another request waits for its reply goes out right after that transfer and
// ends the polling of the operation in progress.
class StepperMotor : public QObject
{
    Q_OBJECT
public:
    enum Transfer { TransferOk = 0, TransferShort = 1, TransferCrc = 2, TransferLength = 3 };
    // How a move, homing or reset ended.
    enum Outcome {
        Finished,   // the controller reported a standing motor
        NoPort,     // the line is absent or closed: nothing sent
        Refused,    // a target below 0 or beyond the travel: nothing sent (refusedTarget tells it)
        Stopped,    // ended by a stop
        TimedOut,   // still running after its polls: stopped and reported
        NoAnswer,   // the controller did not answer its status read: nothing sent
        NotHomed,   // the controller has no zero (power-on state or failed homing): nothing sent
    };

    // Register map of the controller.
    enum Register : quint16 {
        RegPosition = 1000, RegStatus = 1004, RegHome = 2000, RegStop = 2001, RegTarget = 2002,
        RegForward = 2004, RegBackward = 2006, RegTravel = 3010, RegReset = 4003,
    };

    // Reads the travel from the controller when the port is open, else from the settings.
    StepperMotor(SerialPort *port, quint16 slaveAddress, QObject *parent = nullptr);
    ~StepperMotor() override;

    // A transfer waits out the controller's reply window, then waits for a
    // reply still incomplete until this many ms have passed since the request
    // (by default the window itself: no further wait). Tests that drive a
    // simulated controller in another process raise it, so a busy machine
    // cannot turn a late answer into a missing one; 0 restores the default.
    static void setReplyCeiling(int ms);
    // The reply window, shortened for a run on simulated controllers that answer at once and
    // move in no time (the walk's measurement sequences: they check a sequence and its results,
    // not the controllers' pace). An incomplete reply is still awaited up to the ceiling; the
    // polls' budget of a move shrinks with the window. 0 restores the nominal 200 ms.
    static void setReplyWindow(int ms);

    // Whether a controller of the slave answers a status read on the open line (one request,
    // no other state touched): how the stage finds its line among the machine's.
    static bool answersOn(SerialPort *port, quint8 slave);

    // Frames of the three requests, CRC included.
    static QByteArray readRequest(quint8 slave, quint16 first, quint16 count);
    static QByteArray writeRequest(quint8 slave, quint16 reg, quint16 value);
    static QByteArray writeMultipleRequest(quint8 slave, quint16 first, const QVector<quint16> &words);

    // Transfers (a Transfer result). readRegisters stores the reply bytes in *reply.
    int readRegisters(quint16 first, quint16 count, QByteArray *reply);
    int writeRegister(quint16 reg, quint16 value);
    int writeRegisters(quint16 first, const QVector<quint16> &words);

    // Reads position and status: on success the whole status word (position
    // through the pointer, flags updated); on failure the transfer result;
    // 0 without an open port.
    quint16 readStatus(int *position);
    // The same; *answered (when given) tells whether the controller answered.
    quint16 readStatus(int *position, bool *answered);

    Outcome moveBy(float steps);
    Outcome moveTo(int position);
    Outcome home(bool wait);
    Outcome reset();
    // Writes 2001 = 1, repeated up to 5 times while unacknowledged; true when acknowledged
    // (or deferred behind a transfer in progress, which sends it next).
    bool stop();

    bool isHomed() const { return homed; }
    bool isIdle() const { return idle; }
    quint16 slave() const { return slaveAddress; }

    bool homed = false;
    bool idle = false;
    // The controller reports the state it is in after power-on or a homing that found no zero.
    bool unreferenced = false;
    // The target of the last refused move, in steps.
    qint64 refusedTarget = 0;
    quint16 slaveAddress = 0;
    quint32 maxSteps = 160000;
    float screwLength = 50.0f;
    int stepsPerMm = 3200;

    // Number of polls before a move or homing counts as failed.
    static constexpr int maxPolls = 12;

Q_SIGNALS:
    // A short notice for the operator ("未找到电机" when a stop finds no port); from the caller's thread.
    void tipRequested(const QString &text, int ms);

private:
    bool portUsable() const;
    // Sends request and collects at most maxReply bytes after the reply window
    // (and, up to the ceiling, until complete bytes are there).
    bool exchange(const QByteArray &request, int maxReply, int complete, bool discardFirst, QByteArray *reply);
    void discardBuffers();
    Outcome pollHoming(int *position);
    // The status read before a move (once more after a failed read): NoAnswer or NotHomed when the
    // move must not start, else Finished with the position in *position.
    Outcome positionBeforeMove(int *position);
    Outcome failAfterPolls();

    SerialPort *port = nullptr;
    std::shared_ptr<StepperLine> line;
    std::atomic<bool> stopRequested{false};
};
