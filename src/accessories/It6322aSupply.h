#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class SerialPort;

// The SCPI conversation with an IT6322A three-channel supply over a serial line:
// identification, per-channel set-points, the outputs, and the measurement poll.
// Plain class on the calling thread; every write and read blocks for at most the
// 200 ms time-outs. An input/output failure is a lost connection: the port is
// closed and the operation reports failure.
class It6322aSupply
{
public:
    explicit It6322aSupply(SerialPort &port);
    ~It6322aSupply();
    It6322aSupply(const It6322aSupply &) = delete;
    It6322aSupply &operator=(const It6322aSupply &) = delete;

    // Sends the off sequence (set-points zero, outputs off) to every supply connected in this
    // process, from any thread: the last way out of a run whose GUI thread does not answer.
    // The connections stay as they are. Answers the ports of the supplies the sequence went
    // out to whole (a supply does not answer it).
    static QStringList switchEveryOutputOff();

    // Configures the port (115200 8N1, read and write time-outs 200 ms), opens it and
    // identifies the supply; on success the set-points are zeroed before the outputs
    // are switched on. False (port closed, reason in *error) when the port cannot be
    // opened, the identification lacks "IT6322A", or a write fails.
    bool connectTo(const QString &portName, QString *error = nullptr);
    // Zeroes the set-points, switches the outputs off and closes the port. False when a
    // command could not be sent (the port is closed all the same).
    bool disconnectFrom(QString *error = nullptr);
    bool isConnected() const;

    // Selects channel 1..3 and sends its voltage and current texts as given.
    // False for another channel number, when not connected, or when a write fails.
    bool setChannel(int channel, const QString &voltage, const QString &current, QString *error = nullptr);

    struct Readings {
        QList<double> voltages; // at most three, in channel order
        QList<double> currents;
    };
    // Queries the measured voltages and currents of all channels. False when not
    // connected or on an input/output failure (the connection is then lost).
    bool poll(Readings *readings, QString *error = nullptr);

    // One measurement reply: text up to its first zero byte, "\n" taken as ",", empty
    // parts dropped, the first three values; a value that is not a number counts 0.
    static QList<double> parseValues(const QByteArray &reply);

    static QByteArray channelCommand(int channel);

private:
    void writeAll(const QList<QByteArray> &commands);
    void lose();

    SerialPort &port;
    bool connected = false;
};
