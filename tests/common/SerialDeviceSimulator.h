#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// A serial device played by a python3-serial script (by default the spectrometer module
// serial_spectrometer_device.py) on one end of a socat pseudo-terminal pair; the program
// opens the other end. A script is run as: script DEVICE_END CONFIG.json LOG.
class SerialDeviceSimulator
{
public:
    ~SerialDeviceSimulator();
    // Starts the pair and the module with the given configuration (see the script);
    // false when either did not come up.
    bool start(const QJsonObject &config = QJsonObject());
    // The same with another device script, given relative to the source folder.
    bool start(const QJsonObject &config, const QString &script);
    void stop();
    // The end the program opens.
    QString portName() const { return programEnd; }
    // Every request frame the module received so far, as lower-case hex, in order.
    QStringList requests() const;
    // The requests of one command byte, in order.
    QStringList requests(int command) const;
    // Every byte the program wrote to the line so far, whatever the module made of it.
    QByteArray bytesSent() const;
    // Waits until the module has received at least n requests, then returns them all.
    QStringList waitForRequests(int n) const;
    // Ends the device script only (the pseudo-terminal pair stays), as a device unplugged.
    void killDevice();

private:
    QProcess socat;
    QProcess device;
    QString programEnd;
    QString logPath;
    QString sentPath;
};
