#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// A serial spectrometer module played by serial_spectrometer_device.py (python3-serial)
// on one end of a socat pseudo-terminal pair; the program opens the other end.
class SerialDeviceSimulator
{
public:
    ~SerialDeviceSimulator();
    // Starts the pair and the module with the given configuration (see the script);
    // false when either did not come up.
    bool start(const QJsonObject &config = QJsonObject());
    void stop();
    // The end the program opens.
    QString portName() const { return programEnd; }
    // Every request frame the module received so far, as lower-case hex, in order.
    QStringList requests() const;
    // The requests of one command byte, in order.
    QStringList requests(int command) const;
    // Waits until the module has received at least n requests, then returns them all.
    QStringList waitForRequests(int n) const;

private:
    QProcess socat;
    QProcess device;
    QString programEnd;
    QString logPath;
};
