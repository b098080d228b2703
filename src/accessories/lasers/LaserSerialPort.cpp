#include "accessories/lasers/LaserSerialPort.h"

#include "app/FixedWaits.h"
#include "accessories/lasers/LaserLog.h"
#include "platform/serialport/LineOffAnswers.h"
#include "platform/serialport/SerialPort.h"
#include "platform/serialport/SerialPortError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>
#include <cstdint>

namespace {

constexpr int ScanBaud = 115200;
constexpr int ScanTimeoutMs = 200;
constexpr int ReplyMax = 20;
constexpr int PowerReplyMax = 50;
constexpr int CommandReplySize = 7;
// 81 10 02 status first(2) second(2) 81 11
constexpr int QueryReplySize = 10;
constexpr unsigned char Mark = 0x81;
constexpr unsigned char Stuffing = 0x01;
constexpr unsigned char PowerCommand = 0x01;
constexpr int NoPortAnswered = 12;
constexpr int Malformed = -1;

bool isLaserReply(const QByteArray &reply)
{
    return reply.size() >= 2 && static_cast<unsigned char>(reply.at(0)) == Mark && reply.at(1) == char(0x10);
}

int byteAt(const QByteArray &reply, int i)
{
    return i < reply.size() ? static_cast<unsigned char>(reply.at(i)) : 0;
}

int wordAt(const QByteArray &reply, int i)
{
    return byteAt(reply, i) << 8 | byteAt(reply, i + 1);
}

bool endsWithEndMark(const QByteArray &bytes, int end)
{
    return end <= bytes.size() && static_cast<unsigned char>(bytes.at(end - 2)) == Mark && bytes.at(end - 1) == char(0x11);
}

// The reply frames in bytes read, in order: 81 10 at the start, 81 11 at the end, 10 bytes for the
// query and 7 for the other commands. Replies are not stuffed, so the query's values may hold
// any byte, an end mark too: a frame is known by its length, the longer one tried first. A 7-byte
// frame followed by another is never taken for a 10-byte one: where that one's end mark would
// begin stands the second byte of the next frame's start, 10.
QList<QByteArray> laserPortFrames(const QByteArray &bytes)
{
    static const QByteArray start("\x81\x10", 2);
    QList<QByteArray> frames;
    int from = 0;
    for (;;) {
        const int at = bytes.indexOf(start, from);
        if (at < 0)
            break;
        const int size = endsWithEndMark(bytes, at + QueryReplySize)     ? QueryReplySize
                         : endsWithEndMark(bytes, at + CommandReplySize) ? CommandReplySize
                                                                         : 0;
        if (size == 0) {
            from = at + 1;
            continue;
        }
        frames << bytes.mid(at, size);
        from = at + size;
    }
    return frames;
}

// The answer to the off is a command's reply.
LineOffAnswers::Framing laserPortFraming()
{
    return LineOffAnswers::Framing {laserPortFrames, CommandReplySize, FixedWaits::ms(ScanTimeoutMs)};
}

} // namespace

LaserSerialPort &LaserSerialPort::instance()
{
    // Never destroyed: application quit switches it off and closes it while Qt still runs.
    static LaserSerialPort *const laser = [] {
        auto *created = new LaserSerialPort;
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [created] { created->switchOffAndClose(); },
                             Qt::DirectConnection);
        return created;
    }();
    return *laser;
}

LaserSerialPort::LaserSerialPort(PortLister lister) : lister(std::move(lister)), port(std::make_unique<SerialPort>())
{
    if (!this->lister)
        this->lister = [] { return SerialPort::listFreePortNames(); };
    port->setBaudRate(9600);
}

LaserSerialPort::~LaserSerialPort()
{
    switchOffAndClose();
}

const QByteArray &LaserSerialPort::emissionFrame(bool on)
{
    static const QByteArray onFrame("\x81\x10\x00\x01\x01\x81\x11", 7);
    static const QByteArray offFrame("\x81\x10\x00\x00\x00\x81\x11", 7);
    return on ? onFrame : offFrame;
}

const QByteArray &LaserSerialPort::queryFrame()
{
    static const QByteArray frame("\x81\x10\x02\x02\x81\x11", 6);
    return frame;
}

bool LaserSerialPort::powerFrame(int power, double wavelengthNm, QByteArray *frame)
{
    frame->clear();
    // Computed wide, scaled once and clamped to what 16 bits hold: never wraps.
    std::int64_t value = power;
    if (wavelengthNm > 600.0 && wavelengthNm < 650.0)
        value *= 30;
    value = std::clamp<std::int64_t>(value, 0, 0xFFFF);
    const auto high = static_cast<unsigned char>(value >> 8);
    const auto low = static_cast<unsigned char>(value & 0xFF);
    // The laser un-stuffs only the low byte and the check byte.
    if (high == Mark)
        return false;
    QByteArray data;
    data.append(char(high));
    data.append(char(low));
    if (low == Mark)
        data.append(char(Stuffing));
    unsigned char check = PowerCommand;
    for (char b : data)
        check ^= static_cast<unsigned char>(b);
    frame->append("\x81\x10", 2);
    frame->append(char(PowerCommand));
    frame->append(data);
    frame->append(char(check));
    if (check == Mark)
        frame->append(char(Stuffing));
    frame->append("\x81\x11", 2);
    return true;
}

bool LaserSerialPort::stateFromStatus(Reply operation, int status, int *state)
{
    switch (status) {
    case 0:
        *state = operation == Reply::Power ? 0 : operation == Reply::State ? 41 : 42;
        return true;
    case 1:
        *state = operation == Reply::Emission ? 41 : operation == Reply::Power ? 21 : operation == Reply::Output ? 0 : 42;
        return true;
    case 2: *state = 31; return true;
    case 3: *state = 32; return true;
    case 4: *state = 33; return true;
    case 7: *state = 34; return true;
    default:
        return false;
    }
}

QByteArray LaserSerialPort::exchange(const QByteArray &frame, int maxBytes)
{
    lastAnswer.clear();
    try {
        // The off a termination signal's watcher writes on this line without the lock draws an
        // answer no request asked for: read as a reply, its status would stand for the query's
        // (an off laser told as emitting) or for another command's, and every reply after it
        // would shift.
        const LineOffAnswers::Framing framing = laserPortFraming();
        LineOffAnswers::clearForRequest(*port, framing);
        port->write(frame);
        // The read asks for more than a reply holds, so it used to last the whole read time-out
        // (200 ms) on every exchange. It ends instead as soon as the reply that the command
        // gets has arrived whole (its length, ending in the end mark); what has arrived with it
        // is kept, so a reply with bytes too many is still seen as such. A reply of another
        // shape is read as before, until maxBytes or the time-out.
        const int whole = frame.size() > 2 && static_cast<unsigned char>(frame.at(2)) == 0x02 ? QueryReplySize
                                                                                          : CommandReplySize;
        QByteArray reply;
        // Bytes that trickle in do not stretch the exchange much beyond one time-out.
        const QDeadlineTimer deadline(FixedWaits::ms(ScanTimeoutMs));
        while (reply.size() < maxBytes && !(reply.size() > 0 && deadline.hasExpired())) {
            const QByteArray more = port->readAvailable(maxBytes - reply.size());
            if (more.isEmpty())
                break;
            reply += more;
            if (reply.size() >= whole && isLaserReply(reply) && static_cast<unsigned char>(reply.at(whole - 2)) == Mark
                && reply.at(whole - 1) == char(0x11)) {
                const int waiting = std::min(port->bytesAvailable(), maxBytes - reply.size());
                if (waiting > 0)
                    reply += port->readAvailable(waiting);
                break;
            }
        }
        reply = LineOffAnswers::ownReply(*port, framing, reply, maxBytes, frame == emissionFrame(false));
        lastAnswer = reply;
        return reply;
    } catch (const SerialPortError &) {
        return QByteArray();
    }
}

bool LaserSerialPort::isPortOpen() const
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    return port->isOpen();
}

QByteArray LaserSerialPort::lastReply() const
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    return lastAnswer;
}

void LaserSerialPort::setOffUnconfirmed(bool unconfirmed)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (!unconfirmed)
        pendingOffPort.clear();
    else if (!port->portName().isEmpty())
        pendingOffPort = port->portName();
}

QString LaserSerialPort::unconfirmedOffPort() const
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    return pendingOffPort;
}

QString LaserSerialPort::portName() const
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    return port->portName();
}

void LaserSerialPort::setExcitationWavelength(double nm)
{
    wavelength.store(nm);
}

double LaserSerialPort::excitationWavelength() const
{
    return wavelength.load();
}

void LaserSerialPort::scanPorts(int *state, const std::string &portName)
{
    if (!state)
        return;
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (port->isOpen()) {
        // The line refuses a second open: a port that still answers is kept.
        if (isLaserReply(exchange(queryFrame(), ReplyMax))) {
            *state = 0;
            return;
        }
        port->close();
    }
    QStringList candidates;
    if (portName.empty()) {
        candidates = lister();
        for (const QString &name : candidates)
            qCDebug(laserLog).noquote() << name;
    } else {
        candidates << QString::fromStdString(portName);
    }
    *state = NoPortAnswered;
    for (const QString &name : candidates) {
        port->setPortName(name);
        port->setBaudRate(ScanBaud);
        const int timeout = FixedWaits::ms(ScanTimeoutMs);
        port->setTimeouts(timeout, timeout);
        try {
            port->open();
        } catch (const SerialPortError &) {
        }
        if (!port->isOpen()) {
            port->close();
            continue;
        }
        if (isLaserReply(exchange(queryFrame(), ReplyMax))) {
            // Whoever must switch the laser off without waiting for this driver finds its line.
            port->publishOffCommand(emissionFrame(false));
            *state = 0;
            return;
        }
        port->close();
    }
}

void LaserSerialPort::setEmission(int *state, bool on)
{
    if (!state)
        return;
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (!port->isOpen())
        return;
    const QByteArray reply = exchange(emissionFrame(on), ReplyMax);
    if (reply.size() != CommandReplySize || !isLaserReply(reply)) {
        *state = Malformed;
        return;
    }
    stateFromStatus(Reply::Emission, byteAt(reply, 3), state);
}

int LaserSerialPort::setPower(int *state, int power)
{
    if (!state)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (!port->isOpen())
        return 0;
    QByteArray frame;
    if (!powerFrame(power, wavelength.load(), &frame)) {
        *state = Malformed;
        return 0;
    }
    const QByteArray reply = exchange(frame, PowerReplyMax);
    if (reply.size() != CommandReplySize || !isLaserReply(reply)) {
        *state = Malformed;
        return reply.size();
    }
    const int status = byteAt(reply, 3);
    stateFromStatus(Reply::Power, status, state);
    return status;
}

void LaserSerialPort::switchOffAndClose()
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (!port->isOpen())
        return;
    exchange(emissionFrame(false), ReplyMax);
    port->close();
}

int LaserSerialPort::queryOutput(int *state, int *second)
{
    if (!state || !second)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (!port->isOpen())
        return 0;
    const QByteArray reply = exchange(queryFrame(), ReplyMax);
    if (!isLaserReply(reply))
        return 0;
    const int status = byteAt(reply, 3);
    stateFromStatus(Reply::Output, status, state);
    if (status != 1)
        return 0;
    *second = wordAt(reply, 6);
    return wordAt(reply, 4);
}

int LaserSerialPort::queryState(int *state)
{
    if (!state)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (!port->isOpen())
        return 0;
    const QByteArray reply = exchange(queryFrame(), ReplyMax);
    if (!isLaserReply(reply)) {
        *state = Malformed;
        return 0;
    }
    const int status = byteAt(reply, 3);
    stateFromStatus(Reply::State, status, state);
    return status == 1 ? 1 : 0;
}
