#pragma once

#include "accessories/StageRequests.h"

#include <QByteArray>
#include <QString>
#include <QThread>

class QSerialPort;

// The worker that talks to the temperature stage: opens the port (57600 8N1),
// reads the model name, then every 300 ms sends the waiting target and switch
// requests and polls actual temperature, switch state and target. Each cycle
// ends with errMsg (empty when every poll went out) and then stateUpdate.
// Requests come from any thread; the worker ends after the cycle in which a
// stop was requested.
class SerialPortThread : public QThread
{
    Q_OBJECT
public:
    explicit SerialPortThread(const QString &portName, QObject *parent = nullptr);
    // Asks for a stop and waits for the current cycle to end.
    ~SerialPortThread() override;

    QString portName() const { return portName_; }

    // False, and nothing is sent, for a target outside 0-110 ℃ or not finite.
    bool requestTarget(double celsius);
    void requestSwitch(bool on);
    void requestStop();

    // Collects a reply until it ends with "\r"; empty when the stage stays
    // silent for one whole wait, or when it sends more than a reply can hold.
    static QByteArray readReply(QSerialPort &port);

signals:
    void errMsg(const QString &message);
    void stateUpdate(const QString &model, float target, float actual, bool on);

protected:
    void run() override;

private:
    // Writes a command and reads its reply; false when the command could not be sent.
    static bool exchange(QSerialPort &port, const QByteArray &command, QByteArray *reply);
    void sendTarget(QSerialPort &port, double celsius);
    void sendSwitch(QSerialPort &port, bool on);

    const QString portName_;
    QString model; // the worker's own
    StageRequests requests;
};
