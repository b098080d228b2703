#pragma once

#include <QByteArray>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class SerialPort;

// The "532" laser on one serial port: its own frame 81 10 | command | data |
// check | 81 11, where the check byte is the XOR of the command and the data as
// sent, and 0x81 in the power's low byte or in the check byte travels as 81 01.
// Answers come back as state codes through an out-argument (see the table in
// stateFromStatus); a closed port sends nothing and leaves the state as it was.
//
// The port is found by a query on every serial port and stays open until
// switchOffAndClose, which every way out runs: the destructor, and application
// quit for the process-wide instance. Calls are serialised over a request and
// its reply.
class LaserSerialPort
{
public:
    using PortLister = std::function<QStringList()>;

    // The operation whose reply is mapped to a state.
    enum class Reply { Emission, Power, Output, State };

    static LaserSerialPort &instance();

    // lister: the serial ports to scan; by default those the serial-port library lists that no
    // other line of this process holds open (another instrument's line is never probed).
    explicit LaserSerialPort(PortLister lister = PortLister());
    ~LaserSerialPort();
    LaserSerialPort(const LaserSerialPort &) = delete;
    LaserSerialPort &operator=(const LaserSerialPort &) = delete;

    // An empty port name probes every listed port (printing each name); the first
    // that answers the query stays open (state 0), none gives state 12. An open
    // port that still answers is kept.
    void scanPorts(int *state, const std::string &port);
    void setEmission(int *state, bool on);
    // The status byte of the reply, or the number of bytes read when the reply is
    // rejected; 0 when the port is closed or the value cannot be sent.
    int setPower(int *state, int power);
    void switchOffAndClose();
    // Status 1: state 0, the second value into second, the first returned.
    int queryOutput(int *state, int *second);
    // 1 when the laser reports status 1.
    int queryState(int *state);
    bool isPortOpen() const;
    QString portName() const;
    // The bytes the last exchange got back (empty: nothing came back), for a log that says what
    // the laser answered.
    QByteArray lastReply() const;
    // An off the laser did not confirm puts the open port's name on record (true); a confirmed
    // off clears it (false). The record outlives the port's closing, so a later way out can open
    // the line again for another off.
    void setOffUnconfirmed(bool unconfirmed);
    QString unconfirmedOffPort() const;

    // The excitation wavelength the power is scaled for (nm; 785 until set).
    void setExcitationWavelength(double nm);
    double excitationWavelength() const;

    // The power frame for a power at a wavelength; false (frame empty) when the
    // value's high byte would read as a frame mark.
    static bool powerFrame(int power, double wavelengthNm, QByteArray *frame);
    static const QByteArray &emissionFrame(bool on);
    static const QByteArray &queryFrame();
    // The state a status byte gives after an operation; false for a status the
    // table does not list (the state stays).
    static bool stateFromStatus(Reply operation, int status, int *state);

private:
    // Writes the frame and reads up to maxBytes; empty when nothing came back.
    QByteArray exchange(const QByteArray &frame, int maxBytes);

    PortLister lister;
    mutable std::recursive_mutex mutex;
    std::unique_ptr<SerialPort> port;
    QByteArray lastAnswer;
    QString pendingOffPort;
    std::atomic<double> wavelength {785.0};
};
