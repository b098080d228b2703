#pragma once

#include "devices/spectrometer/SerialReply.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class SerialPort;

// A spectrometer module on a serial port. Every request is one escaped frame
//   0xBD | command | length (2, big-endian) | data | 0xBE
// (see EscapedFrameCodec) and most requests are answered by a frame that echoes
// the command. The pixel count comes from the sensor code in the serial number,
// the wavelength axis from the cubic whose four coefficients the device holds.
// Progress and error texts go to the standard output, one line each.
//
// Callable from any thread: one lock covers each operation, so a request and
// its reply are never interleaved with another thread's.
class SerialSpectrometer
{
public:
    // Command bytes of the module.
    enum Command : uint8_t {
        CmdReset = 0x10,
        CmdInformation = 0x1C,
        CmdIntegrationTimeMs = 0x1E,
        CmdSpectrum = 0x20,
        CmdLaserSwitch = 0x22,
        CmdLaserPower = 0x25,
        CmdAverage = 0x2F,
        CmdTriggerMode = 0x40,
        CmdBoxcar = 0x52,
        CmdGPIO = 0x54,
        CmdIntegrationTime = 0x88,
    };

    SerialSpectrometer();
    ~SerialSpectrometer();
    SerialSpectrometer(const SerialSpectrometer &) = delete;
    SerialSpectrometer &operator=(const SerialSpectrometer &) = delete;

    // The process-wide instance, created on first use.
    static SerialSpectrometer *getInstance();
    // The serial port names in enumeration order; each is also printed.
    static QStringList listSerialPorts();
    // The ports of the list on which a serial spectrometer answers its identify request (0x1C,
    // item 0: a reply frame echoing it with a serial number) at the given baud rate, in the list's
    // order. Asked are only lines no line of this process holds open and no other instrument has
    // on record (the spectrometer's own stored line is asked); the rest are left out unasked.
    // Nothing is stored: the answering line becomes the spectrometer's only when it is opened.
    static QStringList answeringPorts(const QStringList &ports, int baudRate);

    // Opens the port with read and write time-outs of 200 ms; false when already
    // open, the name is empty or the port cannot be opened.
    bool open(const QString &portName, int baudRate);
    // Forgets the pixel count and the wavelength axis and closes the port.
    void close();
    bool isOpen() const;
    // The baud rate the port was last given.
    int baudRate() const;

    // Zeroes the buffer and copies the serial number reply's payload into it (at
    // most length - 1 bytes: it stays zero-terminated; byte 1 on is the text).
    // Learns the pixel count from the sensor code. False without a matching reply.
    bool getSerialNumber(char *buffer, int length);
    int getPixelCount() const;
    // Pixel k = big-endian uint16 at payload[1 + 2k], for k below the pixel count
    // and count; pixels the reply does not reach are 0. False without a matching
    // reply (the buffer then holds zeros), so a silent device is not a dark spectrum.
    bool getSpectrum(double *buffer, int count);
    // Zeroes count values and copies the axis; the axis is computed on the first
    // call after an open, for the pixel count known then. False when the
    // coefficients could not be read (the axis is then tried again next time).
    bool getWavelengths(double *buffer, int count);
    // The integration time last sent, µs.
    int getIntegrationTime() const;

    // Setters: "serial is not open" and nothing sent while closed. True when the
    // frame was sent and, for requests whose reply is read, a matching reply came.
    bool setIntegrationTime(int us);
    bool setBoxcar(int width);
    bool setAverage(int frames);
    bool setTriggerMode(int mode);
    bool setGPIO(int pin, int level);
    bool setLaserSwitch(int on);
    bool setLaserPower(int power);
    bool reset();
    bool setIntegrationTimeMs(int ms);

    // A request with reply and one without, for commands beside the ones above.
    SerialReply transact(uint8_t command, const QByteArray &data);
    bool sendCommand(uint8_t command, const QByteArray &data);
    // The last request frame as sent (escaped) and the last reply frame (unescaped).
    QByteArray lastRequestFrame() const;
    QByteArray lastReplyFrame() const;

    // ---- the frame format, open to tests and benchmarks ----
    // The unescaped frame of a request: 0xBD, command, data length (big-endian), data, 0xBE.
    static QByteArray makeTemplate(uint8_t command, const QByteArray &data);
    // The escaped frame sent for a template (its first and last bytes become 0xBD and 0xBE).
    static QByteArray buildFrame(const QByteArray &frameTemplate);
    static QByteArray unescapeFrame(const QByteArray &frame);
    // Pixel count of a sensor code: 'I' 256, 'J' 512, 'K' 1024, 'L' 2048, 'M' 4096,
    // 'N' 8192, 'P' 2500, 'Q' 3648, anything else 0.
    static int pixelCountForSensorCode(char code);
    // Writes min(pixels, count) values from a spectrum payload; returns how many the payload held.
    static int decodeSpectrum(const QByteArray &payload, double *out, int pixels, int count);
    // A reply longer than this without its end byte is given up.
    static constexpr int MaxReplyFrameBytes = 64 * 1024;

private:
    // One line asked for a spectrometer, with a port of this object's own that is closed again.
    bool answersOn(const QString &portName, int baudRate);
    // Each runs with the operation lock held.
    // Names the port, gives it the rate and the time-outs of 200 ms and opens it; false when it
    // does not open.
    bool openPortLocked(const QString &portName, int baudRate);
    bool requireOpen() const;
    SerialReply transactLocked(uint8_t command, const QByteArray &data);
    bool sendLocked(uint8_t command, const QByteArray &data);
    bool writeRequest(uint8_t command, const QByteArray &data);
    bool readFrame();
    bool readCoefficients();

    std::atomic<int> pixelCount { 0 };
    std::atomic<int> integrationTime { 0 };
    std::unique_ptr<SerialPort> port;
    bool wavelengthsReady = false;
    QVector<double> wavelengths;
    QByteArray txFrame;
    QByteArray rxFrame;

    mutable std::mutex operationMutex;
};
