/*
 * Drives the supply by writing command texts to a serial port it borrows and reading the replies.
 * connectTo has to succeed before setChannel or poll sends anything. A serial failure in either of
 * them ends in lose, which takes the supply out of the process-wide set, clears the flag and
 * closes the port. The set, guarded by one mutex, is how switchEveryOutputOff finds supplies
 * without being handed them. Reads and writes report trouble by throwing SerialPortError, which
 * the operations turn into a false result and an error text.
 */
#include "accessories/It6322aSupply.h"

#include "app/ConfigManager.h"

#include "platform/serialport/SerialPort.h"
#include "platform/serialport/SerialPortError.h"

#include <QLocale>

#include <mutex>
#include <set>

namespace {
constexpr int kBaud = 115200;
constexpr int kTimeoutMs = 200;
constexpr int kReplyBytes = 100;

// Set-points to zero first, so the outputs never come up at old values.
const QList<QByteArray> kOnSequence{"APP:VOLT 0,0,0\n", "APP:CURR 0,0,0\n", "APP:OUT 1,1,1\n"};
const QList<QByteArray> kOffSequence{"APP:VOLT 0,0,0\n", "APP:CURR 0,0,0\n", "APP:OUT 0,0,0\n"};

// The supplies connected now, for switchEveryOutputOff.
std::mutex connectedLock;
std::set<It6322aSupply *> connectedSupplies;

// The reason is optional: a caller that passes null gets only the false result.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}
} // namespace

It6322aSupply::It6322aSupply(SerialPort &port) : port(port) {}

// Erasing under the lock keeps a dead pointer out of the set and waits for a switchEveryOutputOff
// that is still running. No off sequence is sent here; that is left to disconnectFrom.
It6322aSupply::~It6322aSupply()
{
    std::lock_guard<std::mutex> guard(connectedLock);
    connectedSupplies.erase(this);
}

QStringList It6322aSupply::switchEveryOutputOff()
{
    // Held for the whole loop, so no supply can leave the set or be destroyed while its commands
    // are being written.
    std::lock_guard<std::mutex> guard(connectedLock);
    QStringList sent;
    for (It6322aSupply *supply : connectedSupplies) {
        try {
            supply->writeAll(kOffSequence);
            sent << supply->port.portName();
        } catch (const SerialPortError &) {
            // A lost line has nothing left to switch through; the next supply still gets its off.
        }
    }
    return sent;
}

bool It6322aSupply::isConnected() const
{
    // Both are needed: during connectTo the port is already open while the supply is not yet
    // identified.
    return connected && port.isOpen();
}

// The first write that throws ends the sequence, so later commands are not sent; the caller
// catches.
void It6322aSupply::writeAll(const QList<QByteArray> &commands)
{
    for (const QByteArray &command : commands)
        port.write(command);
}

// Also serves a connectTo that fails before the supply was put in the set, as erasing an absent
// entry does nothing. The lock is released before the port is closed.
void It6322aSupply::lose()
{
    {
        std::lock_guard<std::mutex> guard(connectedLock);
        connectedSupplies.erase(this);
    }
    connected = false;
    port.close();
}

bool It6322aSupply::connectTo(const QString &portName, QString *error)
{
    if (port.isOpen())
        port.close();
    connected = false;
    port.setPortName(portName);
    port.setBaudRate(kBaud);
    port.setDataBits(8);
    port.setParity(SerialPort::NoParity);
    port.setStopBits(1);
    port.setTimeouts(kTimeoutMs, kTimeoutMs);
    try {
        port.open();
    } catch (const SerialPortError &e) {
        setError(error, QString::fromStdString(e.what()));
        return false;
    }
    try {
        writeAll({"*CLS\n", "SYST:RWL\n", "*IDN?\n"});
        const QByteArray id = port.read(kReplyBytes);
        port.write("SYST:BEEP\n");
        if (!id.contains("IT6322A")) {
            setError(error, QString("identification without IT6322A: %1").arg(QString::fromLatin1(id).trimmed()));
            lose();
            return false;
        }
        // Known before the outputs come on, so no moment is left in which they could not be
        // switched off from another thread.
        {
            std::lock_guard<std::mutex> guard(connectedLock);
            connectedSupplies.insert(this);
        }
        writeAll(kOnSequence);
    } catch (const SerialPortError &e) {
        setError(error, QString::fromStdString(e.what()));
        lose();
        return false;
    }
    // Set only after the whole on sequence went out, so setChannel and poll refuse until then.
    connected = true;
    // The supply's line from now on, also while it is not connected.
    ConfigManager::getInstance()->setPowerSupplyPort(portName);
    return true;
}

bool It6322aSupply::disconnectFrom(QString *error)
{
    if (!port.isOpen()) {
        connected = false;
        setError(error, "not connected");
        return false;
    }
    bool ok = true;
    try {
        writeAll(kOffSequence);
    } catch (const SerialPortError &e) {
        setError(error, QString::fromStdString(e.what()));
        ok = false;
    }
    lose();
    return ok;
}

// An empty result means there is no such channel; setChannel tests for it before it sends
// anything.
QByteArray It6322aSupply::channelCommand(int channel)
{
    switch (channel) {
    case 1:
        return "INST FIR\n";
    case 2:
        return "INST SECO\n";
    case 3:
        return "INST THI\n";
    default:
        return QByteArray();
    }
}

bool It6322aSupply::setChannel(int channel, const QString &voltage, const QString &current, QString *error)
{
    const QByteArray select = channelCommand(channel);
    if (select.isEmpty()) {
        setError(error, QString("no channel %1").arg(channel));
        return false;
    }
    if (!isConnected()) {
        setError(error, "not connected");
        return false;
    }
    try {
        // The selection goes first because VOLT and CURR act on the selected channel: channel 2
        // with "5" and "0.1" sends INST SECO, VOLT 5, CURR 0.1.
        writeAll({select, "VOLT " + voltage.toLatin1() + "\n", "CURR " + current.toLatin1() + "\n"});
    } catch (const SerialPortError &e) {
        setError(error, QString::fromStdString(e.what()));
        lose();
        return false;
    }
    return true;
}

bool It6322aSupply::poll(Readings *readings, QString *error)
{
    if (!isConnected()) {
        setError(error, "not connected");
        return false;
    }
    try {
        port.write("MEAS:VOLT:ALL?\n");
        const QByteArray volts = port.read(kReplyBytes);
        port.write("MEAS:CURR:ALL?\n");
        const QByteArray amps = port.read(kReplyBytes);
        // Filled only once both replies are in, so a failed poll leaves the caller's readings as
        // they were.
        if (readings) {
            readings->voltages = parseValues(volts);
            readings->currents = parseValues(amps);
        }
    } catch (const SerialPortError &e) {
        setError(error, QString::fromStdString(e.what()));
        lose();
        return false;
    }
    return true;
}

// For example "1.5,abc\n2" becomes the parts 1.5, abc and 2, and gives 1.5, 0, 2. A reply with
// fewer parts gives a shorter list, an empty one an empty list.
QList<double> It6322aSupply::parseValues(const QByteArray &reply)
{
    const int zero = reply.indexOf('\0');
    QString text = QString::fromLatin1(zero < 0 ? reply : reply.left(zero));
    text.replace('\n', ',');
    const QStringList parts = text.split(',', Qt::SkipEmptyParts);
    QList<double> values;
    // The C locale reads the point as the decimal sign whatever the system's language is.
    const QLocale c = QLocale::c();
    for (int i = 0; i < parts.size() && i < 3; ++i) {
        bool ok = false;
        const double v = c.toDouble(parts.at(i).trimmed(), &ok);
        // The zero holds the place of an unreadable part, so the values after it keep their
        // positions.
        values << (ok ? v : 0.0);
    }
    return values;
}
