/*
 * Drives one stepper controller by Modbus RTU requests over a serial line that several controllers
 * share. A move or homing writes its command, then polls the status until the motor stands, a stop
 * arrives or the polls run out. All requests pass through rawExchange, whose waits process events,
 * so a handler may call back into this code in the middle of a transfer. The shared StepperLine
 * guards against that: its mutex keeps threads apart, its owner reveals a nested call on the same
 * thread, and its pending bits hold stops until the line is free.
 */
#include "imaging/stage/StepperMotor.h"

#include "app/ConfigManager.h"
#include "app/Crc16Modbus.h"
#include "app/FixedWaits.h"
#include "platform/serialport/SerialPort.h"
#include "platform/serialport/SerialPortError.h"
#include "app/WaitProcessingEvents.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

// What the controllers on one line share: the line is used by one transfer at
// a time, and stops asked while it is busy wait here for it.
struct StepperLine
{
    std::mutex mutex;
    // The thread that holds the mutex. It is compared before locking, because a nested call from
    // an event handler would otherwise wait for a mutex its own thread holds.
    std::atomic<Qt::HANDLE> owner{nullptr};
    std::atomic<int> pendingStops{0}; // bit n: slave n
};

namespace {

// How long a controller has to answer; the move and homing polls count on
// every transfer taking this long, so a reply never ends it early.
constexpr int nominalReplyWindowMs = 200;
// The window in force: the nominal one unless a run on simulated controllers
// shortens it (setReplyWindow).
std::atomic<int> replyWindowMs{nominalReplyWindowMs};
// Until when an incomplete reply is still awaited after the window (the
// nominal window unless a test lengthens it).
std::atomic<int> replyCeilingMs{nominalReplyWindowMs};
constexpr int stopAttempts = 5;

std::mutex linesLock;
// Weak pointers, so a line lives only as long as a controller or a probe holds it.
QHash<SerialPort *, std::weak_ptr<StepperLine>> lines;

std::shared_ptr<StepperLine> lineOf(SerialPort *port)
{
    std::lock_guard<std::mutex> g(linesLock);
    // An unknown port and a line whose last holder is gone both give null here, and both get a
    // fresh line.
    std::shared_ptr<StepperLine> line = lines.value(port).lock();
    if (!line) {
        line = std::make_shared<StepperLine>();
        lines.insert(port, line);
    }
    return line;
}

// High byte first, as Modbus sends its words: 1000 (0x03E8) goes out as 03 E8.
void appendWord(QByteArray &frame, quint16 word)
{
    frame.append(char(word >> 8));
    frame.append(char(word & 0xFF));
}

void appendCrc(QByteArray &frame)
{
    const uint16_t crc = crc16Modbus(reinterpret_cast<const uint8_t *>(frame.constData()), std::size_t(frame.size()));
    // The CRC is the exception to the byte order of the words: its low byte goes first.
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
}

// Computes the CRC over the first covered bytes but compares it with the last two received. For a
// five-register read, covered is 3 + 10 = 13 and the CRC sits in bytes 13 and 14 of 15.
bool crcMatches(const QByteArray &bytes, int covered)
{
    if (covered < 0 || bytes.size() < covered + 2)
        return false;
    const uint16_t crc = crc16Modbus(reinterpret_cast<const uint8_t *>(bytes.constData()), std::size_t(covered));
    const int n = bytes.size();
    return quint8(bytes[n - 2]) == (crc & 0xFF) && quint8(bytes[n - 1]) == (crc >> 8);
}

// The 8-byte answer to a write, as a transfer result.
int checkWriteReply(const QByteArray &reply, bool single)
{
    if (single && reply.size() < 3)
        return StepperMotor::TransferShort;
    // A Modbus exception answer has 5 bytes, so a refused write ends here as TransferLength.
    if (reply.size() != 8)
        return StepperMotor::TransferLength;
    if (!crcMatches(reply, 6))
        return StepperMotor::TransferCrc;
    return StepperMotor::TransferOk;
}

// The quint8 casts keep a byte such as 0xFF from being sign-extended into the high half. There is
// no bounds check: callers must have verified the length first.
quint16 wordAt(const QByteArray &bytes, int offset)
{
    return quint16((quint8(bytes[offset]) << 8) | quint8(bytes[offset + 1]));
}

bool serialUsable(SerialPort *port)
{
    return port && port->isOpen();
}

// One request and what arrived within the reply window, at most maxReply bytes;
// a reply still short of complete bytes then is awaited up to the ceiling.
// The caller owns the line.
QByteArray rawExchange(SerialPort *port, const QByteArray &request, int maxReply, int complete, bool discardFirst)
{
    try {
        // Drops what is left of an earlier, late answer, which would otherwise be read as the
        // answer to this request.
        if (discardFirst)
            port->flushInput();
        port->write(request);
    } catch (const SerialPortError &e) {
        qDebug() << "stepper line:" << e.what();
        return QByteArray();
    }
    QElapsedTimer waited;
    waited.start();
    // Event handlers run during this wait; a stop() called from one finds this thread as owner and
    // only leaves its pending bit.
    waitProcessingEvents(replyWindowMs.load());
    try {
        // The time counts from the request, not from the end of the window. With a window of 10 ms
        // and the ceiling at 200, an incomplete reply gets up to 190 ms more; with both at 200 the
        // loop has practically nothing left to wait for.
        const int ceiling = replyCeilingMs.load();
        while (waited.elapsed() < ceiling && port->bytesAvailable() < complete)
            waitProcessingEvents(5);
        return port->readAvailable(maxReply);
    } catch (const SerialPortError &e) {
        qDebug() << "stepper line:" << e.what();
        return QByteArray();
    }
}

// Sends the stop of one slave until it is acknowledged, at most stopAttempts times.
// The caller owns the line.
bool sendStop(SerialPort *port, quint8 slave)
{
    const QByteArray request = StepperMotor::writeRequest(slave, StepperMotor::RegStop, 1);
    for (int attempt = 0; attempt < stopAttempts; ++attempt) {
        if (checkWriteReply(rawExchange(port, request, 8, 8, true), true) == StepperMotor::TransferOk)
            return true;
        qDebug() << "StepperMotor::stop()";
    }
    qDebug() << "StepperMotor::stop() not acknowledged by slave" << slave;
    return false;
}

// Sends the stops that wait for the line, unless this thread is inside a
// transfer (it sends them when that ends) or another thread is (likewise).
void flushStops(StepperLine &line, SerialPort *port)
{
    // Checked again after each round, since a stop may set its bit after the mask was taken but
    // before the mutex is released.
    while (line.pendingStops.load() != 0) {
        if (line.owner.load() == QThread::currentThreadId())
            return;
        if (!line.mutex.try_lock())
            return;
        line.owner.store(QThread::currentThreadId());
        // Takes and clears all bits in one step, so a stop asked during the sending is kept for
        // the next round. A mask of 0b0110 stands for slaves 1 and 2.
        const int mask = line.pendingStops.exchange(0);
        for (int slave = 0; slave < 16; ++slave) {
            if (mask & (1 << slave))
                sendStop(port, quint8(slave));
        }
        line.owner.store(nullptr);
        line.mutex.unlock();
    }
}

} // namespace

StepperMotor::StepperMotor(SerialPort *serialPort, quint16 address, QObject *parent)
    : QObject(parent), slaveAddress(address), port(serialPort), line(lineOf(serialPort))
{
    ConfigManager *config = ConfigManager::getInstance();
    // The value from the settings stays in force when the port is closed or the read below fails.
    maxSteps = config->getMotorMaxStepNumber();
    if (portUsable()) {
        QByteArray reply;
        // The travel comes as two registers, high word first, after 3 header bytes: 0x0002 and
        // 0x7100 give 160000.
        if (readRegisters(RegTravel, 2, &reply) == TransferOk)
            maxSteps = (quint32(wordAt(reply, 3)) << 16) | wordAt(reply, 5);
    }
    screwLength = config->getMotorScrewRodLen();
    // A length of 0 or below has no meaning; the conversion uses the default instead.
    const float length = screwLength > 0.0f ? screwLength : 50.0f;
    // With 160000 steps and a length of 50 this gives 3200 steps per mm. The next line caps the
    // result, because a very short length could exceed the range of int.
    const double perMm = std::trunc(double(float(maxSteps) / length));
    stepsPerMm = perMm > 2147483647.0 ? 2147483647 : int(perMm);
}

StepperMotor::~StepperMotor() = default;

QByteArray StepperMotor::readRequest(quint8 slave, quint16 first, quint16 count)
{
    QByteArray frame;
    frame.append(char(slave));
    frame.append(char(0x03));
    appendWord(frame, first);
    appendWord(frame, count);
    appendCrc(frame);
    return frame;
}

QByteArray StepperMotor::writeRequest(quint8 slave, quint16 reg, quint16 value)
{
    QByteArray frame;
    frame.append(char(slave));
    frame.append(char(0x06));
    appendWord(frame, reg);
    appendWord(frame, value);
    appendCrc(frame);
    return frame;
}

// The byte count is a single byte, so words must stay few. For slave 1, moveTo(160000) gives 01 10
// 07 D2 00 02 04 00 02 71 00 and then the CRC.
QByteArray StepperMotor::writeMultipleRequest(quint8 slave, quint16 first, const QVector<quint16> &words)
{
    QByteArray frame;
    frame.append(char(slave));
    frame.append(char(0x10));
    appendWord(frame, first);
    appendWord(frame, quint16(words.size()));
    frame.append(char(2 * words.size()));
    for (quint16 w : words)
        appendWord(frame, w);
    appendCrc(frame);
    return frame;
}

bool StepperMotor::answersOn(SerialPort *probed, quint8 slave)
{
    if (!serialUsable(probed))
        return false;
    std::shared_ptr<StepperLine> shared = lineOf(probed);
    // Locking here from inside a transfer of the same thread would deadlock, so the probe reports
    // no answer without having asked.
    if (shared->owner.load() == QThread::currentThreadId())
        return false;
    constexpr int count = 5;
    shared->mutex.lock();
    shared->owner.store(QThread::currentThreadId());
    const QByteArray reply = rawExchange(probed, readRequest(slave, RegPosition, count), 15, 5 + 2 * count, true);
    shared->owner.store(nullptr);
    shared->mutex.unlock();
    return reply.size() == 5 + 2 * count && crcMatches(reply, 3 + 2 * count) && quint8(reply[0]) == slave
           && quint8(reply[1]) == 0x03;
}

bool StepperMotor::portUsable() const
{
    return serialUsable(port);
}

bool StepperMotor::exchange(const QByteArray &request, int maxReply, int complete, bool discardFirst, QByteArray *reply)
{
    // A request made from inside another transfer's wait (an event handler on
    // the same thread) would cut into that transfer: it is not sent.
    if (line->owner.load() == QThread::currentThreadId()) {
        reply->clear();
        return false;
    }
    // Blocks while another thread has the line. The owner is set after locking and cleared before
    // unlocking, so it never names a thread that has already let go.
    line->mutex.lock();
    line->owner.store(QThread::currentThreadId());
    *reply = rawExchange(port, request, maxReply, complete, discardFirst);
    line->owner.store(nullptr);
    line->mutex.unlock();
    // Must come after the unlock, because flushStops takes the mutex itself. Stops asked during
    // the transfer go out here, ahead of this controller's next poll.
    flushStops(*line, port);
    return true;
}

void StepperMotor::discardBuffers()
{
    try {
        port->flushInput();
    } catch (const SerialPortError &) {
    }
}

// Collects at most 15 bytes, which is exactly a five-register answer (5 + 2 * 5), so a larger
// count cannot succeed. The received bytes are stored in *reply before they are checked; use them
// only when the result is TransferOk.
int StepperMotor::readRegisters(quint16 first, quint16 count, QByteArray *reply)
{
    QByteArray received;
    if (!portUsable() || !exchange(readRequest(quint8(slaveAddress), first, count), 15, 5 + 2 * count, true, &received))
        return TransferShort;
    if (reply)
        *reply = received;
    if (received.size() < 3)
        return TransferShort;
    if (!crcMatches(received, 3 + 2 * count)) {
        discardBuffers();
        return TransferCrc;
    }
    // A short reply has already failed the CRC check, so only an overlong one can get this far.
    if (received.size() != 5 + 2 * count) {
        discardBuffers();
        return TransferLength;
    }
    return TransferOk;
}

int StepperMotor::writeRegister(quint16 reg, quint16 value)
{
    QByteArray received;
    if (!portUsable() || !exchange(writeRequest(quint8(slaveAddress), reg, value), 8, 8, true, &received))
        return TransferShort;
    const int result = checkWriteReply(received, true);
    if (result == TransferOk)
        qDebug().noquote() << QStringLiteral(" 停止");
    return result;
}

int StepperMotor::writeRegisters(quint16 first, const QVector<quint16> &words)
{
    QByteArray received;
    // Unlike writeRegister, a request that could not be sent is reported as TransferLength.
    if (!portUsable() || !exchange(writeMultipleRequest(quint8(slaveAddress), first, words), 8, 8, false, &received))
        return TransferLength;
    return checkWriteReply(received, false);
}

quint16 StepperMotor::readStatus(int *position)
{
    return readStatus(position, nullptr);
}

// The return value alone is ambiguous: a failed transfer gives 1 to 3, which are also running
// states, and a closed port gives 0, which is also idle. Callers that must know pass answered.
// After a failure the position and the flags keep their earlier values.
quint16 StepperMotor::readStatus(int *position, bool *answered)
{
    if (answered)
        *answered = false;
    if (!portUsable())
        return 0;
    QByteArray reply;
    // Registers 1000 to 1004 in one read: the position fills bytes 3 to 6 and the status bytes 11
    // and 12.
    const int result = readRegisters(RegPosition, 5, &reply);
    if (result != TransferOk) {
        qDebug() << "motor status read error......";
        return quint16(result);
    }
    if (answered)
        *answered = true;
    // The cast restores the sign: words 0xFFFF and 0xFFFE mean -2.
    const qint32 pos = qint32((quint32(wordAt(reply, 3)) << 16) | wordAt(reply, 5));
    const quint16 status = wordAt(reply, 11);
    if (position)
        *position = pos;
    // Only the low byte decides the state. The order of the tests matters: 0xFF and the ranges
    // 0x10, 0x60 and 0x70 come before the catch-all for other high nibbles. Values 0x04 to 0x07
    // match no branch and leave homed and idle as they were.
    const quint8 s = quint8(status & 0xFF);
    unreferenced = s == 0xFF || (s >= 0x10 && s <= 0x1F);
    QString text;
    if (s == 0xFF) {
        text = QStringLiteral("开机未定义状态");
        homed = false;
        idle = false;
    } else if (s >= 0x10 && s <= 0x1F) {
        text = QStringLiteral("复位状态出错,复位时零位开关未检测");
        homed = false;
        idle = true;
    } else if (s >= 0x60 && s <= 0x6F) {
        text = QStringLiteral("运行过程撞到Up 开关");
        homed = false;
        idle = true;
    } else if (s >= 0x70 && s <= 0x7F) {
        text = QStringLiteral("运行过程撞到down 开关");
        homed = false;
        idle = true;
    } else if (s & 0xF0) {
        text = QStringLiteral("erro");
        homed = false;
        idle = false;
    } else if (s >= 0x08) {
        text = QStringLiteral("电机复位中");
        homed = false;
        idle = false;
    } else if (s == 0x00) {
        text = QStringLiteral("空闲状态");
        // Homed means standing at 0, not having been homed once: idle at 5000 clears the flag, so
        // the next home() sends its command again.
        homed = pos == 0;
        idle = true;
    } else if (s == 0x01) {
        text = QStringLiteral("加速状态");
        homed = false;
        idle = false;
    } else if (s == 0x02) {
        text = QStringLiteral("恒速状态");
        homed = false;
        idle = false;
    } else if (s == 0x03) {
        text = QStringLiteral("减速状态");
        homed = false;
        idle = false;
    }
    if (!text.isEmpty())
        qDebug().noquote() << text;
    return status;
}

// The outcome is TimedOut whether or not the stop is acknowledged.
StepperMotor::Outcome StepperMotor::failAfterPolls()
{
    qDebug() << "motor fatal error, > 50 ...";
    // Left running, the motor could drive into the sample or the end of its travel.
    stop();
    return TimedOut;
}

// The unreferenced flag is judged only after an answered read, so it is never a stale one. On
// NoAnswer *position is left untouched.
StepperMotor::Outcome StepperMotor::positionBeforeMove(int *position)
{
    // One lost reply is no silent controller: the read is made once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool answered = false;
        readStatus(position, &answered);
        if (answered) {
            if (unreferenced) {
                qDebug() << "motor without its zero, move refused";
                return NotHomed;
            }
            return Finished;
        }
    }
    qDebug() << "motor status read error......" << "no answer, move not sent";
    return NoAnswer;
}

StepperMotor::Outcome StepperMotor::moveBy(float steps)
{
    if (!portUsable())
        return NoPort;
    // A stop asked before this call does not hold back the move; one asked from here on does.
    stopRequested.store(false);
    const double truncated = std::trunc(double(steps));
    // The clamp keeps the step count within the 32 bits that the two registers carry. The sign is
    // expressed by the choice of register.
    const qint64 n = qint64(std::max(-4294967295.0, std::min(4294967295.0, truncated)));
    const quint16 target = n >= 1 ? RegForward : RegBackward;
    const quint32 count = quint32(n < 0 ? -n : n);
    int p = 0;
    const Outcome before = positionBeforeMove(&p);
    if (before != Finished)
        return before;
    // No step to make: the axis already stands where it was asked to go.
    if (n == 0)
        return Finished;
    // Summed in 64 bits, so a large step count cannot overflow. From 1000, a move by -1500 gives
    // -500 and is refused; from 159000, a move by 1000 ends exactly at 160000 and is allowed.
    const qint64 end = qint64(p) + n;
    if (end < 0)
        qDebug() << "position < 0, ignore";
    if (end < 0 || end > qint64(maxSteps)) {
        qDebug() << "target outside the travel, ignore" << end;
        refusedTarget = end;
        return Refused;
    }
    // The status read processed events, so a stop may have arrived before the move was even sent.
    if (stopRequested.load())
        return Stopped;
    writeRegisters(target, {quint16(count >> 16), quint16(count & 0xFFFF)});
    // One round is the wait plus the reply window of the status read. If FixedWaits::ms leaves 50
    // unchanged, that is about 250 ms, and twelve rounds allow a move about 3 s.
    for (int poll = 0; poll < maxPolls; ++poll) {
        waitProcessingEvents(FixedWaits::ms(50));
        if (stopRequested.load())
            return Stopped;
        readStatus(&p);
        if (stopRequested.load())
            return Stopped;
        // Backward moves end as soon as the position reads 0 or less, with the outcome Stopped:
        // from 500 by -500, a poll that reads 0 returns here and not as Finished.
        if (p <= 0 && steps <= 0) {
            stop();
            return Stopped;
        }
        qDebug().noquote() << QString("Now Pos%1").arg(p);
        if (idle)
            return Finished;
    }
    return failAfterPolls();
}

StepperMotor::Outcome StepperMotor::moveTo(int position)
{
    if (!portUsable())
        return NoPort;
    stopRequested.store(false);
    int p = 0;
    const Outcome before = positionBeforeMove(&p);
    if (before != Finished)
        return before;
    if (p == position)
        return Finished;
    if (position < 0)
        qDebug() << "position < 0, ignore";
    // The sign is tested first, so the cast only sees values from 0 up.
    if (position < 0 || quint32(position) > maxSteps) {
        qDebug() << "target outside the travel, ignore" << position;
        refusedTarget = position;
        return Refused;
    }
    if (stopRequested.load())
        return Stopped;
    const quint32 word = quint32(position);
    writeRegisters(RegTarget, {quint16(word >> 16), quint16(word & 0xFFFF)});
    for (int poll = 0; poll < maxPolls; ++poll) {
        waitProcessingEvents(FixedWaits::ms(50));
        if (stopRequested.load())
            return Stopped;
        readStatus(&p);
        if (stopRequested.load())
            return Stopped;
        // Only a negative position ends the move here, since 0 is a valid target: moveTo(0) goes
        // on until the motor is idle.
        if (p < 0) {
            stop();
            return Stopped;
        }
        qDebug().noquote() << QString("move point%1").arg(p);
        if (idle)
            return Finished;
    }
    return failAfterPolls();
}

StepperMotor::Outcome StepperMotor::pollHoming(int *position)
{
    for (int poll = 0; poll < maxPolls; ++poll) {
        waitProcessingEvents(FixedWaits::ms(400));
        if (stopRequested.load())
            return Stopped;
        readStatus(position);
        if (stopRequested.load())
            return Stopped;
        // Standing is not enough: a failed homing also sets idle. Away from 0 the homing command
        // is sent again, and the next round polls its effect.
        if (homed || idle) {
            if (*position == 0)
                return Finished;
            writeRegister(RegHome, 1);
        }
    }
    return failAfterPolls();
}

StepperMotor::Outcome StepperMotor::home(bool wait)
{
    if (!portUsable())
        return NoPort;
    // Relies on the flag from the last status read, or from an earlier call without waiting;
    // nothing is sent.
    if (homed)
        return Finished;
    stopRequested.store(false);
    if (writeRegister(RegHome, 1) != TransferOk) {
        // No echo of the homing command: nobody on the line may have heard it.
        bool answered = false;
        int p = 0;
        readStatus(&p, &answered);
        if (!answered)
            return NoAnswer;
    }
    if (!wait) {
        // Set without confirmation, so a second call sends nothing. The next status read with a
        // known state replaces it, for example with false while homing runs.
        homed = true;
        return Finished;
    }
    int p = 0;
    return pollHoming(&p);
}

StepperMotor::Outcome StepperMotor::reset()
{
    if (!portUsable())
        return NoPort;
    stopRequested.store(false);
    writeRegister(RegReset, 1);
    int p = 0;
    // Reads the status first, so that homing is skipped when the motor reports idle at 0 after the
    // reset.
    const quint16 word = readStatus(&p);
    qDebug().noquote() << "reset state:" + QString::asprintf("0x%04X", word) + " pos:" + QString::number(p);
    if (homed)
        return Finished;
    writeRegister(RegHome, 1);
    return pollHoming(&p);
}

bool StepperMotor::stop()
{
    if (!portUsable()) {
        emit tipRequested(tr("未找到电机"), 1000);
        qDebug() << "StepperMotor::stop() without a port";
        return false;
    }
    // Set before the line is tried, so a polling loop ends even when the stop itself has to wait.
    stopRequested.store(true);
    // Recorded before the lock attempt, so whoever holds the line can find it. Slave 2 sets bit 2;
    // only the low four address bits count.
    line->pendingStops.fetch_or(1 << (slaveAddress & 0x0F));
    if (line->owner.load() == QThread::currentThreadId())
        return true; // sent when the transfer in progress ends
    if (!line->mutex.try_lock())
        return true; // the thread holding the line sends it
    line->owner.store(QThread::currentThreadId());
    // May include stops of other axes. They are all sent, but only this slave's acknowledgement is
    // returned; it stays true when another thread has already taken this slave's bit.
    const int mask = line->pendingStops.exchange(0);
    bool acknowledged = true;
    for (int slave = 0; slave < 16; ++slave) {
        if (mask & (1 << slave)) {
            const bool ok = sendStop(port, quint8(slave));
            if (slave == (slaveAddress & 0x0F))
                acknowledged = ok;
        }
    }
    line->owner.store(nullptr);
    line->mutex.unlock();
    flushStops(*line, port);
    return acknowledged;
}

void StepperMotor::setReplyCeiling(int ms)
{
    // Applies to all controllers in the process. Values below 200 are raised to 200, so 0 restores
    // the default.
    replyCeilingMs.store(std::max(ms, nominalReplyWindowMs));
}

void StepperMotor::setReplyWindow(int ms)
{
    // Can only shorten the window: 20 gives 20, 500 gives 200, and 0 or less gives 200.
    replyWindowMs.store(ms > 0 ? std::min(ms, nominalReplyWindowMs) : nominalReplyWindowMs);
}
