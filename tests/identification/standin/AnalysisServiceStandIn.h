#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

// The analysis service as the workbench needs it: it listens on 127.0.0.1
// (port 12345, or TARVEX_ANALYSIS_PORT, "0" for a free one it then names on its output),
// takes one request per connection,
// reads up to "over", writes the whole reply and closes.
//
// Tests script it through a JSON control file named by TARVEX_ANALYSIS_CONTROL,
// read again for every request:
//   "replies": {"mixtureMatch": "...", "plasticNIR": "...", "mixtureClassfication": "..."}
//   "delayMs": pause before the reply; "splitReply": write the reply in two
//   parts "splitPauseMs" apart; "listen": false keeps the port closed;
//   "exitAtStart": exit at once with this code; "exitAfterRequests" N with
//   "exitCode": exit after the N-th answered request; "requestLog": a file that
//   receives every request's bytes followed by a newline.
// Without a control file it answers "500" to the classification and an empty
// text to the two mixture requests. Started with a secret in its environment, it
// takes requests only after the workbench's handshake (ServiceHandshake), as the
// service does; "badGreeting": true answers the hello with a proof that is wrong.
class AnalysisServiceStandIn : public QObject
{
    Q_OBJECT
public:
    AnalysisServiceStandIn();
    // Starts listening (or not, as scripted); false with *exitCode set when the program should end at once.
    bool start(int *exitCode);

private:
    void accept();
    void readRequest(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &request);
    void finishConnection(QTcpSocket *socket);
    QJsonObject control() const;

    QTcpServer *server = nullptr;
    QHash<QTcpSocket *, QByteArray> pending;
    // The service nonce of each connection that has been greeted.
    QHash<QTcpSocket *, QByteArray> greeted;
    QByteArray secret;
    int answered = 0;
};
