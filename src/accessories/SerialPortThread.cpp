/*
 * Holds the serial conversation with the temperature stage on a worker thread. The request calls
 * only leave a wish in the locked store, and the loop in run picks it up, so the port, a local of
 * run, is used by the worker alone. Setting a value takes two steps: the value is sent, and a
 * commit follows only when the stage answers 1. Results leave as signals.
 */
#include "accessories/SerialPortThread.h"

#include "app/ConfigManager.h"

#include "app/FixedWaits.h"
#include "accessories/StageReply.h"
#include "platform/serialport/SerialPort.h"

#include <QSerialPort>

namespace {
constexpr int kReplyWaitMs = 3000;
constexpr int kCycleMs = 300;
constexpr int kCommitDelayMs = 50;
// Far more than any reply of the stage; a line that keeps sending without a
// "\r" is not a reply.
constexpr int kReplyLimit = 4096;

const QByteArray kModelQuery = "SYSTEM:SYSMODEL?\r";
const QByteArray kActualQuery = "TC1:TCACTUALTEMP?\r";
const QByteArray kSwitchQuery = "TC1:TCSW?\r";
const QByteArray kTargetQuery = "TC1:TCADJUSTTEMP?\r";
const QByteArray kTargetCommit = "TC1:TCADJUSTTEMP!\r";
const QByteArray kSwitchCommit = "TC1:TCSW!\r";

int replyWait()
{
    return FixedWaits::ms(kReplyWaitMs);
}
} // namespace

SerialPortThread::SerialPortThread(const QString &portName, QObject *parent)
    : QThread(parent), portName_(portName)
{
}

SerialPortThread::~SerialPortThread()
{
    // The wait must end before the members go, since run still uses the request store, the port
    // name and the model.
    requestStop();
    wait();
}

bool SerialPortThread::requestTarget(double celsius)
{
    return requests.requestTarget(celsius);
}

void SerialPortThread::requestSwitch(bool on)
{
    requests.requestSwitch(on);
}

void SerialPortThread::requestStop()
{
    requests.requestStop();
}

QByteArray SerialPortThread::readReply(QSerialPort &port)
{
    QByteArray reply;
    // A reply may arrive in pieces, so reading goes on until the last byte is "\r". With at most
    // 256 bytes a read, the buffer never passes 4096 + 256 = 4352 bytes before it is given up.
    while (!reply.endsWith('\r')) {
        // Bytes already taken in by an earlier wait count: waiting for new ones
        // would let a complete reply time out.
        if (port.bytesAvailable() == 0 && !port.waitForReadyRead(replyWait()))
            return QByteArray();
        reply += port.read(256);
        if (reply.size() > kReplyLimit)
            return QByteArray();
    }
    return reply;
}

// True means only that the command went out: a silent stage still gives true, with an empty reply,
// after up to two reply waits. Callers must therefore judge the reply itself. On false the reply
// is left untouched.
bool SerialPortThread::exchange(QSerialPort &port, const QByteArray &command, QByteArray *reply)
{
    // A line that has gone away fails at the write or while it is sent.
    if (port.write(command) != command.size() || !port.waitForBytesWritten(replyWait()))
        return false;
    port.waitForReadyRead(replyWait()); // the reply is read below whether or not it has begun
    *reply = readReply(port);
    return true;
}

void SerialPortThread::sendTarget(QSerialPort &port, double celsius)
{
    QByteArray reply;
    // For 25.5 this sends "TC1:TCADJUSTTEMP=25.5\r". The result is not checked because a failed
    // send leaves the reply empty, which reads as -1 below.
    exchange(port, "TC1:TCADJUSTTEMP=" + QByteArray::number(celsius, 'g', 6) + "\r", &reply);
    const int confirmation = StageReply::lastCharacter(reply);
    if (confirmation == '1') {
        msleep(FixedWaits::ms(kCommitDelayMs));
        port.write(kTargetCommit);
        port.waitForReadyRead(replyWait());
        readReply(port);
    } else if (confirmation < 0) {
        emit errMsg(tr("设置失败"));
    } else {
        emit errMsg(tr("设置失败") + QChar::fromLatin1(char(confirmation)));
    }
}

void SerialPortThread::sendSwitch(QSerialPort &port, bool on)
{
    QByteArray reply;
    exchange(port, on ? "TC1:TCSW=1\r" : "TC1:TCSW=0\r", &reply);
    if (StageReply::lastCharacter(reply) == '1') {
        port.write(kSwitchCommit);
        port.waitForReadyRead(replyWait());
        readReply(port);
    } else {
        emit errMsg(tr("操作失败"));
    }
}

void SerialPortThread::run()
{
    QSerialPort port;
    port.setPortName(portName_);
    port.setBaudRate(57600, QSerialPort::AllDirections);
    port.setDataBits(QSerialPort::Data8);
    port.setStopBits(QSerialPort::OneStop);
    port.setParity(QSerialPort::NoParity);
    port.setFlowControl(QSerialPort::NoFlowControl);
    if (!port.open(QIODevice::ReadWrite)) {
        emit errMsg(tr("串口打开失败"));
        return;
    }
    // The line is this module's while the thread runs: a laser scan leaves it alone.
    SerialPort::claimPort(portName_);
    // Gives the claim back on every way out from here, including the early return when the model
    // query fails.
    struct Release
    {
        const QString &name;
        ~Release() { SerialPort::releasePort(name); }
    } release {portName_};

    QByteArray modelText;
    if (port.write(kModelQuery) != kModelQuery.size() || !port.waitForReadyRead(replyWait())
        || !StageReply::textAfterEquals(readReply(port), &modelText)) {
        emit errMsg(tr("设备无响应,请检查设备。"));
        return;
    }
    model = QString::fromLatin1(modelText.replace("\r", ""));
    // The stage's line from now on, also while it is not connected.
    ConfigManager::getInstance()->setTemperatureStagePort(portName_);

    float target = 0.0f;
    float actual = 0.0f;
    bool on = false;
    while (!requests.isStopRequested()) {
        // Drops bytes left from the cycle before, so a late reply is not taken for the answer to
        // this cycle's first command.
        port.clear(QSerialPort::AllDirections);
        QString message;
        double wanted = 0.0;
        if (requests.takeTarget(&wanted))
            sendTarget(port, wanted);
        bool wantOn = false;
        if (requests.takeSwitch(&wantOn))
            sendSwitch(port, wantOn);

        QByteArray reply;
        double value = 0.0;
        // A poll that fails or cannot be read keeps the value of the cycle before, at first 0 or
        // off; the other polls still run.
        if (!exchange(port, kActualQuery, &reply))
            message = tr("设备通讯异常");
        else if (StageReply::numberAfterEquals(reply, &value))
            actual = float(value);
        if (!exchange(port, kSwitchQuery, &reply))
            message = tr("设备通讯异常");
        else if (StageReply::lastCharacter(reply) >= 0)
            on = StageReply::lastCharacter(reply) == '1';
        if (!exchange(port, kTargetQuery, &reply))
            message = tr("设备通讯异常");
        else if (StageReply::numberAfterEquals(reply, &value))
            target = float(value);

        emit errMsg(message);
        emit stateUpdate(model, target, actual, on);
        msleep(FixedWaits::ms(kCycleMs));
    }
}
