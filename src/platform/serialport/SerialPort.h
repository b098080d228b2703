#pragma once

#include "platform/serialport/SerialPortInfo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>
#include <mutex>

class QSerialPort;

// One serial line, usable from any thread. The port object of Qt lives in a
// thread of its own while the port is open, and every operation runs there, so
// a line opened by the GUI thread can be read by the acquisition thread.
// Operations on one object are serialised; a driver that needs a request and its
// reply to stay together holds its own lock around both.
//
// Created closed with no port name: 9600 baud, 8 data bits, no parity, 1 stop bit,
// no flow control, read and write time-outs of 1000 ms. Line settings take effect
// at the next open. Reading or writing a closed port, and an input/output failure,
// raise SerialPortError.
class SerialPort
{
public:
    enum Parity { NoParity, EvenParity, OddParity };

    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    // The machine's serial ports in enumeration order, followed by the names in the
    // environment variable TARVEX_EXTRA_SERIAL_PORTS (colon-separated; pseudo-terminals
    // the enumeration cannot see) and those of setComingPorts, each name once.
    static QList<SerialPortInfo> listPorts();
    static QStringList listPortNames();
    // Pseudo-terminals still being set up (a simulated line whose far end is still starting while
    // the window is built): every listing from now on waits until the future holds their names.
    // One source for the process; a default future clears it.
    static void setComingPorts(std::shared_future<QStringList> names);
    // The ports of listPortNames that no line of this process holds open: a probe for a laser
    // must not write to the line of another instrument (power supply, stage, TEC, spectrometer).
    static QStringList listFreePortNames();
    // The names given, less the ports a line of this process holds open and those the
    // configuration gives to an instrument (see setConfiguredPortsSource).
    static QStringList withoutPortsInUse(const QStringList &names);
    // The same, but the lines the configuration gives to `owner` stay in: an instrument looking
    // for itself may ask its own line.
    static QStringList withoutPortsInUse(const QStringList &names, const QString &owner);
    // Held by every search that writes to lines no instrument has on record yet (the stage
    // looking for its motor, the device scan asking lines for a serial spectrometer): one search
    // at a time, so neither finds a line busy with the other's question, and the one that comes
    // second sees the line the first one found as taken.
    static std::mutex &lineSearchMutex();
    // The ports the configuration gives to an instrument that may not have opened them yet (the
    // stage's line before it connects, the line the power supply last used), asked at every
    // listing. One source per owner (an instrument's name): a new source replaces the owner's
    // earlier one, an empty function withdraws it; the sources of every owner are asked.
    static void setConfiguredPortsSource(const QString &owner, std::function<QStringList()> source);
    // Marks a port as held by a line this class does not open (one opened through Qt
    // directly), until the matching release.
    static void claimPort(const QString &name);
    static void releasePort(const QString &name);

    void setPortName(const QString &name);
    QString portName() const;
    void setBaudRate(int baud);
    int baudRate() const;
    void setDataBits(int bits);
    void setParity(Parity parity);
    void setStopBits(int bits);
    // Read: how long a read waits for bytes; write: how long a write waits until sent.
    void setTimeouts(int readMs, int writeMs);

    // Opens the named port with the settings above; raises SerialPortError when
    // the port is already open, has no name or cannot be opened.
    void open();
    bool isOpen() const;
    void close();

    // Waits until maxBytes have arrived or the read time-out has passed; returns
    // what arrived, possibly nothing.
    QByteArray read(int maxBytes);
    // Waits until at least one byte has arrived or the read time-out has passed;
    // returns what has arrived by then, at most maxBytes, possibly nothing.
    QByteArray readAvailable(int maxBytes);
    // Writes all bytes; raises SerialPortError when they are not sent within the write time-out.
    void write(const QByteArray &bytes);
    // Bytes received and not yet read.
    int bytesAvailable();
    // Drops every byte received and not yet read.
    void flushInput();
    // Modem lines; false when the line cannot be set (a pseudo-terminal has none).
    bool setDataTerminalReady(bool on);
    bool setRequestToSend(bool on);
    // The command that switches the device on this open line off, handed to LineOffCommands so
    // that a thread which must not wait (a termination signal's watcher) can write it while
    // another thread holds this port. Withdrawn when the port closes. False when the port is
    // not open or the command could not be published.
    bool publishOffCommand(const QByteArray &command);
    // How many times the published off command was written on this line by another thread since
    // the last call (or since it was published). The device answers each of them: the caller takes
    // those answers off the line so that none is read as the reply to a request of its own.
    int takeOffCommandsWrittenOutside();

private:
    // The thread the port object lives in while the port is open.
    class PortThread;

    // Runs job in the port's thread and waits for it.
    void runInPortThread(const std::function<void()> &job) const;
    void requireOpen() const;
    QByteArray readWaiting(int maxBytes, bool untilAll);
    void stopPortThread();

    mutable std::mutex settingsMutex;
    QString name;
    int baud = 9600;
    int dataBits = 8;
    Parity parity = NoParity;
    int stopBits = 1;
    int readTimeoutMs = 1000;
    int writeTimeoutMs = 1000;

    // Serialises the operations; the port thread exists only while the port is open.
    mutable std::recursive_mutex opMutex;
    std::unique_ptr<PortThread> thread;
    QSerialPort *port = nullptr;
    // The port this line holds while open, as claimed.
    QString claimedName;
    // The published command's writes already told by takeOffCommandsWrittenOutside.
    unsigned offWritesTold = 0;
};
