/*
 * Talks to a spectrometer on a serial line by request and reply. A command takes operationMutex,
 * checks that the port is open and goes through transactLocked, which writes an escaped frame,
 * reads one back and compares the echoed command; sendLocked writes without reading a reply. After
 * open, getSerialNumber has to come first, because the sensor code in its reply sets pixelCount,
 * which sizes both the spectrum and the wavelength axis. The axis is computed from four
 * coefficients and kept until close. A failed exchange shows as a reply with command 0.
 */
#include "devices/spectrometer/SerialSpectrometer.h"

#include "app/ConfigManager.h"

#include "platform/serialport/EscapedFrameCodec.h"
#include "app/FixedWaits.h"
#include "platform/serialport/SerialPort.h"
#include "platform/serialport/SerialPortError.h"

#include <QDeadlineTimer>
#include <QLocale>
#include <QLoggingCategory>

#include <algorithm>
#include <future>
#include <limits>
#include <cstring>
#include <vector>

namespace {
constexpr int PortTimeoutMs = 200;
constexpr int ReadChunkBytes = 10000;
// A reply that stops arriving for this long (nominal) is given up.
constexpr int ReplyDeadlineMs = 2000;

// The link's notes (ports listed, opening, each command and reply, a closed port): quiet unless
// asked for (QT_LOGGING_RULES="tarvex.spectrometer.serial.debug=true"); the device scan would
// otherwise print them on the terminal at every pass.
Q_LOGGING_CATEGORY(serialSpectrometerLog, "tarvex.spectrometer.serial", QtInfoMsg)

void say(const char *text)
{
    qCDebug(serialSpectrometerLog).noquote() << QString::fromLocal8Bit(text);
}

QByteArray bigEndian(uint32_t value, int bytes)
{
    // Filled from the last byte back: 1000 in 2 bytes becomes 03 E8. High bytes that do not fit
    // are dropped.
    QByteArray out(bytes, '\0');
    for (int i = bytes - 1; i >= 0; --i) {
        out[i] = char(value & 0xFF);
        value >>= 8;
    }
    return out;
}
}

SerialSpectrometer::SerialSpectrometer() : port(new SerialPort)
{
}

SerialSpectrometer::~SerialSpectrometer() = default;

SerialSpectrometer *SerialSpectrometer::getInstance()
{
    // Lives until the process ends; never destroyed after the application object.
    static SerialSpectrometer *instance = new SerialSpectrometer;
    return instance;
}

QStringList SerialSpectrometer::listSerialPorts()
{
    const QStringList names = SerialPort::listPortNames();
    for (const QString &name : names)
        say(name.toLocal8Bit().constData());
    return names;
}

QStringList SerialSpectrometer::answeringPorts(const QStringList &ports, int baudRate)
{
    // Taken while the stage looks for its motor: its line, once found, is left alone.
    std::lock_guard<std::mutex> searching(SerialPort::lineSearchMutex());
    const QStringList asked = SerialPort::withoutPortsInUse(ports, QStringLiteral("serial spectrometer"));
    // A silent line costs a whole reply wait: the lines are asked side by side.
    std::vector<std::future<bool>> answers;
    answers.reserve(std::size_t(asked.size()));
    for (const QString &name : asked)
        answers.push_back(std::async(std::launch::async, [name, baudRate] {
            // Each task has its own object, hence its own port and operationMutex; with a shared
            // one the tasks would wait for each other.
            SerialSpectrometer probe;
            return probe.answersOn(name, baudRate);
        }));
    QStringList answering;
    for (int i = 0; i < asked.size(); ++i)
        if (answers[std::size_t(i)].get())
            answering.append(asked.at(i));
    return answering;
}

bool SerialSpectrometer::answersOn(const QString &portName, int baudRate)
{
    std::lock_guard<std::mutex> lock(operationMutex);
    // Calling open here would lock operationMutex a second time and store the port in the
    // configuration before anything has answered.
    if (!openPortLocked(portName, baudRate))
        return false;
    const SerialReply reply = transactLocked(CmdInformation, QByteArray(1, '\0'));
    port->close();
    // Byte 0 of the payload is the item; a spectrometer's serial number follows it.
    const bool answered = reply.command == CmdInformation && reply.payload.size() > 1;
    if (answered)
        say("serial spectrometer answers");
    return answered;
}

// The caller holds operationMutex. A SerialPortError from opening becomes a plain false.
bool SerialSpectrometer::openPortLocked(const QString &portName, int baudRate)
{
    port->setPortName(portName);
    port->setBaudRate(baudRate);
    port->setTimeouts(PortTimeoutMs, PortTimeoutMs);
    try {
        port->open();
    } catch (const SerialPortError &) {
        return false;
    }
    return true;
}

bool SerialSpectrometer::open(const QString &portName, int baudRate)
{
    std::lock_guard<std::mutex> lock(operationMutex);
    say("open serial ing...");
    if (port->isOpen() || portName.isEmpty())
        return false;
    if (!openPortLocked(portName, baudRate)) {
        say("open serial faile");
        return false;
    }
    say("open serial succes");
    // The spectrometer's line from now on, also while it is closed.
    ConfigManager::getInstance()->setSerialSpectrometerPort(portName);
    return true;
}

int SerialSpectrometer::baudRate() const
{
    return port->baudRate();
}

void SerialSpectrometer::close()
{
    std::lock_guard<std::mutex> lock(operationMutex);
    if (!requireOpen())
        return;
    // These belong to the device just left; the next one may have another sensor, so both must be
    // read again.
    pixelCount = 0;
    wavelengthsReady = false;
    wavelengths.clear();
    port->close();
}

bool SerialSpectrometer::isOpen() const
{
    return port->isOpen();
}

// Callers already hold operationMutex, so close cannot run between this test and their exchange.
bool SerialSpectrometer::requireOpen() const
{
    if (port->isOpen())
        return true;
    say("serial is not open");
    return false;
}

QByteArray SerialSpectrometer::makeTemplate(uint8_t command, const QByteArray &data)
{
    QByteArray frame;
    // Five bytes surround the data: start, command, two for the length, end. One data byte gives
    // length 00 01 and 6 bytes before escaping.
    frame.reserve(data.size() + 5);
    frame.append(EscapedFrameCodec::Start);
    frame.append(char(command));
    frame.append(bigEndian(uint32_t(data.size()), 2));
    frame.append(data);
    frame.append(EscapedFrameCodec::End);
    return frame;
}

QByteArray SerialSpectrometer::buildFrame(const QByteArray &frameTemplate)
{
    return EscapedFrameCodec::encodeFrame(frameTemplate);
}

QByteArray SerialSpectrometer::unescapeFrame(const QByteArray &frame)
{
    return EscapedFrameCodec::unescape(frame);
}

// An unknown code gives 0; getSpectrum then writes nothing to its buffer and the wavelength axis
// stays empty.
int SerialSpectrometer::pixelCountForSensorCode(char code)
{
    switch (code) {
    case 'I': return 256;
    case 'J': return 512;
    case 'K': return 1024;
    case 'L': return 2048;
    case 'M': return 4096;
    case 'N': return 8192;
    case 'P': return 2500;
    case 'Q': return 3648;
    default: return 0;
    }
}

int SerialSpectrometer::decodeSpectrum(const QByteArray &payload, double *out, int pixels, int count)
{
    const int n = std::min(pixels, count);
    // Byte 0 is the item, then come two bytes per pixel, high byte first. A payload of 5 bytes
    // holds 2 values, and the bytes 01 02 give 1 * 256 + 2 = 258.
    const int held = payload.size() > 1 ? (payload.size() - 1) / 2 : 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(payload.constData());
    const int taken = std::min(n, held);
    for (int k = 0; k < taken; ++k)
        out[k] = double(bytes[1 + 2 * k] * 256 + bytes[2 + 2 * k]);
    // Pixels the reply did not cover become 0 instead of keeping old buffer contents.
    for (int k = taken; k < n; ++k)
        out[k] = 0.0;
    return held;
}

bool SerialSpectrometer::writeRequest(uint8_t command, const QByteArray &data)
{
    txFrame = buildFrame(makeTemplate(command, data));
    say("Write Cmd");
    try {
        // Leftover input is dropped first: sendLocked reads no reply, and a late one could
        // otherwise be taken for the answer to this request.
        port->flushInput();
        port->write(txFrame);
    } catch (const SerialPortError &) {
        say("write data faile");
        return false;
    }
    return true;
}

bool SerialSpectrometer::readFrame()
{
    say("Read Data");
    QByteArray frame;
    const int deadlineMs = FixedWaits::ms(ReplyDeadlineMs);
    // The deadline measures silence, not the whole reply: each chunk without an end byte restarts
    // it, so a long spectrum may take more than ReplyDeadlineMs in all. MaxReplyFrameBytes stops a
    // line that keeps sending without an end byte.
    QDeadlineTimer idle(deadlineMs);
    for (;;) {
        QByteArray chunk;
        try {
            chunk = port->readAvailable(ReadChunkBytes);
        } catch (const SerialPortError &) {
            say("read data faile");
            return false;
        }
        if (chunk.isEmpty()) {
            if (idle.hasExpired()) {
                say("read data timeout");
                return false;
            }
            continue;
        }
        const int end = chunk.indexOf(EscapedFrameCodec::End);
        if (end >= 0) {
            // Whatever follows the end byte in this read belongs to no request.
            frame.append(chunk.constData(), end + 1);
            break;
        }
        frame.append(chunk);
        if (frame.size() > MaxReplyFrameBytes) {
            say("read data too long");
            return false;
        }
        idle.setRemainingTime(deadlineMs);
    }
    say("read data succes");
    // Unescaping waits for the whole frame, because an escape sequence may be split between two
    // chunks.
    rxFrame.clear();
    EscapedFrameCodec::unescapeInto(frame.constData(), frame.size(), rxFrame);
    return true;
}

SerialReply SerialSpectrometer::transactLocked(uint8_t command, const QByteArray &data)
{
    // Cleared first, so that after a failed write or read lastReplyFrame does not show an earlier
    // reply.
    rxFrame.clear();
    if (!writeRequest(command, data) || !readFrame())
        return SerialReply();
    if (rxFrame.size() < 2 || uint8_t(rxFrame.at(1)) != command) {
        say("mismatch");
        return SerialReply();
    }
    SerialReply reply;
    reply.command = command;
    // Four bytes stand before the payload and one after it, so an unescaped frame of 8 bytes
    // carries 3, from index 4. A frame of 5 bytes still succeeds, with an empty payload.
    if (rxFrame.size() > 5)
        reply.payload = rxFrame.mid(4, rxFrame.size() - 5);
    return reply;
}

// The caller holds operationMutex. True means that the frame was written, not that the device
// accepted it.
bool SerialSpectrometer::sendLocked(uint8_t command, const QByteArray &data)
{
    return writeRequest(command, data);
}

// operationMutex is not re-entrant, so code that already holds it must call transactLocked
// instead.
SerialReply SerialSpectrometer::transact(uint8_t command, const QByteArray &data)
{
    std::lock_guard<std::mutex> lock(operationMutex);
    if (!requireOpen())
        return SerialReply();
    return transactLocked(command, data);
}

bool SerialSpectrometer::sendCommand(uint8_t command, const QByteArray &data)
{
    std::lock_guard<std::mutex> lock(operationMutex);
    if (!requireOpen())
        return false;
    return sendLocked(command, data);
}

QByteArray SerialSpectrometer::lastRequestFrame() const
{
    std::lock_guard<std::mutex> lock(operationMutex);
    return txFrame;
}

// Unescaped, whereas lastRequestFrame gives the bytes as sent. Commands sent through sendLocked
// leave the previous reply in place.
QByteArray SerialSpectrometer::lastReplyFrame() const
{
    std::lock_guard<std::mutex> lock(operationMutex);
    return rxFrame;
}

bool SerialSpectrometer::getSerialNumber(char *buffer, int length)
{
    std::lock_guard<std::mutex> lock(operationMutex);
    if (!requireOpen())
        return false;
    if (buffer && length > 0)
        std::memset(buffer, 0, size_t(length));
    const SerialReply reply = transactLocked(CmdInformation, QByteArray(1, '\0'));
    // At most length - 1 bytes are copied, so the last zero stays as terminator: a buffer of 16
    // takes 15 bytes.
    if (buffer && length > 0)
        std::memcpy(buffer, reply.payload.constData(), size_t(std::min(reply.payload.size(), length - 1)));
    // The sensor code is the first character of the serial number, at payload index 1. A failed
    // request has no payload and so resets pixelCount to 0.
    pixelCount = reply.payload.size() > 1 ? pixelCountForSensorCode(reply.payload.at(1)) : 0;
    if (reply.command == 0)
        return false;
    say("serialnumber succes");
    return true;
}

int SerialSpectrometer::getPixelCount() const
{
    return pixelCount;
}

bool SerialSpectrometer::getSpectrum(double *buffer, int count)
{
    std::lock_guard<std::mutex> lock(operationMutex);
    if (!requireOpen())
        return false;
    const SerialReply reply = transactLocked(CmdSpectrum, QByteArray(1, '\x01'));
    // After a failed request the payload is empty, so the pixels are zeroed; entries beyond
    // pixelCount are not touched.
    if (buffer && count > 0)
        decodeSpectrum(reply.payload, buffer, pixelCount, count);
    return reply.command == CmdSpectrum;
}

bool SerialSpectrometer::readCoefficients()
{
    double c[4] = { 0, 0, 0, 0 };
    bool ok = true;
    for (int item = 1; item <= 4; ++item) {
        const SerialReply reply = transactLocked(CmdInformation, QByteArray(1, char(item)));
        if (reply.command == 0) {
            ok = false;
            continue;
        }
        // The device writes its coefficients with a decimal point whatever the operator's locale.
        bool parsed = false;
        const double value = QLocale::c().toDouble(QString::fromLatin1(reply.payload.mid(1)).trimmed(), &parsed);
        // Text that is not a number counts as 0 and does not fail the read; a missing reply does.
        c[item - 1] = parsed ? value : 0.0;
    }
    if (!ok)
        return false;
    say("coefficient succes");
    const int n = pixelCount;
    wavelengths.clear();
    wavelengths.reserve(n);
    // A cubic in the pixel index: coefficients 200, 0.5, 0.001 and 0 put pixel 100 at 200 + 50 +
    // 10 = 260.
    for (int i = 0; i < n; ++i) {
        const double x = i;
        wavelengths.append(c[0] + c[1] * x + c[2] * x * x + c[3] * x * x * x);
    }
    return true;
}

bool SerialSpectrometer::getWavelengths(double *buffer, int count)
{
    std::lock_guard<std::mutex> lock(operationMutex);
    if (!requireOpen())
        return false;
    // Reading the axis costs four requests, so it is done once per opening; after a failure the
    // next call asks again. pixelCount must be known by the first call, since it fixes the axis
    // length.
    if (!wavelengthsReady) {
        if (readCoefficients()) {
            wavelengthsReady = true;
        } else {
            wavelengths.clear();
        }
    }
    if (buffer && count > 0) {
        // Zeroing comes first, so with count 3000 and 2048 wavelengths the last 952 entries are 0.
        std::fill(buffer, buffer + count, 0.0);
        const int n = std::min(count, int(wavelengths.size()));
        std::copy(wavelengths.constBegin(), wavelengths.constBegin() + n, buffer);
    }
    if (!wavelengthsReady)
        return false;
    say("getwavelengths succes");
    return true;
}

int SerialSpectrometer::getIntegrationTime() const
{
    return integrationTime;
}

bool SerialSpectrometer::setIntegrationTime(int us)
{
    std::lock_guard<std::mutex> lock(operationMutex);
    if (!requireOpen())
        return false;
    // Stored before sending, so getIntegrationTime returns the requested value even when the write
    // fails.
    integrationTime = us;
    return sendLocked(CmdIntegrationTime, bigEndian(uint32_t(us), 4));
}

bool SerialSpectrometer::setBoxcar(int width)
{
    std::lock_guard<std::mutex> lock(operationMutex);
    if (!requireOpen())
        return false;
    return sendLocked(CmdBoxcar, bigEndian(uint32_t(width), 2));
}

bool SerialSpectrometer::setAverage(int frames)
{
    std::lock_guard<std::mutex> lock(operationMutex);
    if (!requireOpen())
        return false;
    // Unlike setBoxcar, this waits for the echoed command, so true means that the device replied.
    return transactLocked(CmdAverage, bigEndian(uint32_t(frames), 2)).command != 0;
}

bool SerialSpectrometer::setTriggerMode(int mode)
{
    std::lock_guard<std::mutex> lock(operationMutex);
    if (!requireOpen())
        return false;
    QByteArray data(2, '\0');
    // The mode fills the second byte and the first stays 0, as in a 2-byte big-endian number below
    // 256.
    data[1] = char(mode & 0xFF);
    return transactLocked(CmdTriggerMode, data).command != 0;
}

bool SerialSpectrometer::setGPIO(int pin, int level)
{
    std::lock_guard<std::mutex> lock(operationMutex);
    if (!requireOpen())
        return false;
    QByteArray data(2, '\0');
    data[0] = char(pin & 0xFF);
    data[1] = char(level & 0xFF);
    return transactLocked(CmdGPIO, data).command != 0;
}

bool SerialSpectrometer::setLaserSwitch(int on)
{
    std::lock_guard<std::mutex> lock(operationMutex);
    if (!requireOpen())
        return false;
    // Any positive value sends 1; zero and negative values send 0.
    return transactLocked(CmdLaserSwitch, QByteArray(1, on > 0 ? '\x01' : '\0')).command != 0;
}

bool SerialSpectrometer::setLaserPower(int power)
{
    std::lock_guard<std::mutex> lock(operationMutex);
    if (!requireOpen())
        return false;
    // The power travels as the 8 bytes of a double, low byte first, unlike the big-endian integers
    // of other commands: 1 becomes six bytes 00, then F0 and 3F.
    const double value = power;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray data(8, '\0');
    for (int i = 0; i < 8; ++i)
        data[i] = char((bits >> (8 * i)) & 0xFF);
    return transactLocked(CmdLaserPower, data).command != 0;
}

bool SerialSpectrometer::reset()
{
    std::lock_guard<std::mutex> lock(operationMutex);
    if (!requireOpen())
        return false;
    // The port stays open, and pixelCount and the wavelengths are kept.
    if (transactLocked(CmdReset, QByteArray()).command == 0)
        return false;
    say("rest succes");
    return true;
}

bool SerialSpectrometer::setIntegrationTimeMs(int ms)
{
    std::lock_guard<std::mutex> lock(operationMutex);
    if (!requireOpen())
        return false;
    const bool ok = transactLocked(CmdIntegrationTimeMs, bigEndian(uint32_t(ms), 2)).command != 0;
    // Kept in microseconds, whether or not the device replied. The product is formed in 64 bits
    // and capped: 3000000 ms would be 3000000000, above the int limit, and is stored as
    // 2147483647.
    integrationTime = int(std::min<int64_t>(int64_t(ms) * 1000, std::numeric_limits<int>::max()));
    return ok;
}
