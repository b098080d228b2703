#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// A serial spectrometer module (the device script of the serial spectrometer's
// tests, python3-serial) on one end of a socat pseudo-terminal pair; the
// program's serial spectrometer opens the other end.
class SerialModule
{
public:
    ~SerialModule();
    bool start(const QJsonObject &config = QJsonObject());
    void stop();
    QString portName() const { return programEnd; }
    // Every request frame the module received, as lower-case hex, in order.
    QStringList requests() const;
    // The requests of one command byte, in order.
    QStringList requests(int command) const;

private:
    QProcess socat;
    QProcess device;
    QString programEnd;
    QString logPath;
};
