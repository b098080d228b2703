/*
 * Plays a serial device for tests with two child processes: socat holds a linked pair of
 * pseudo-terminals, and a Python script answers on one end of it. The pair has to exist before the
 * script starts, because the script is given the path of its end; stopping goes the other way
 * round. Both processes write files into a folder made afresh for each start, and the queries
 * reread those files on every call.
 */
#include "SerialDeviceSimulator.h"

#include "TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QThread>

SerialDeviceSimulator::~SerialDeviceSimulator()
{
    stop();
}

bool SerialDeviceSimulator::start(const QJsonObject &config)
{
    return start(config, "tests/devices/spectrometer/serial_spectrometer_device.py");
}

void SerialDeviceSimulator::killDevice()
{
    if (device.state() != QProcess::NotRunning) {
        device.kill();
        device.waitForFinished();
    }
}

bool SerialDeviceSimulator::start(const QJsonObject &config, const QString &script)
{
    const QString dir = TestSupport::makeTempDir("serial-device");
    QString deviceEnd;
    sentPath = dir + "/sent.bin";
    if (!TestSupport::startPtyPair(socat, dir, &programEnd, &deviceEnd, sentPath))
        return false;
    const QString configPath = dir + "/config.json";
    QFile file(configPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(config).toJson());
    file.close();
    logPath = dir + "/requests.log";
    // Keeps the script's error output out of the line that is compared with "ready" below.
    device.setProcessChannelMode(QProcess::SeparateChannels);
    device.setReadChannel(QProcess::StandardOutput);
    device.start("/usr/bin/python3",
                 QStringList{TestSupport::sourceDir() + "/" + script,
                             deviceEnd, configPath, logPath});
    if (!device.waitForStarted(TestSupport::waitCeilingMs))
        return false;
    // One readyRead may bring only part of a line, so this waits until a whole one is there.
    while (!device.canReadLine()) {
        if (!device.waitForReadyRead(TestSupport::waitCeilingMs))
            return false;
    }
    return device.readLine().trimmed() == "ready";
}

void SerialDeviceSimulator::stop()
{
    if (device.state() != QProcess::NotRunning) {
        device.kill();
        device.waitForFinished();
    }
    if (socat.state() != QProcess::NotRunning) {
        socat.kill();
        socat.waitForFinished();
    }
}

QStringList SerialDeviceSimulator::requests() const
{
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

QByteArray SerialDeviceSimulator::bytesSent() const
{
    QFile file(sentPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList SerialDeviceSimulator::requests(int command) const
{
    // Pads to two lower-case hex digits to match the log: command 5 gives the prefix "bd05".
    const QString prefix = QString("bd%1").arg(command, 2, 16, QChar('0'));
    QStringList out;
    for (const QString &frame : requests())
        if (frame.startsWith(prefix))
            out << frame;
    return out;
}

QStringList SerialDeviceSimulator::waitForRequests(int n) const
{
    // No limit of its own: ctest bounds a test that never gets there.
    QStringList seen = requests();
    // The calling thread runs no events while it waits here, so the requests must not depend on
    // its event loop.
    while (seen.size() < n) {
        QThread::msleep(2);
        seen = requests();
    }
    return seen;
}
