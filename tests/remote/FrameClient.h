#pragma once

#include "remote/FrameCodec.h"

#include <QByteArray>
#include <QList>
#include <QTcpSocket>

namespace google {
namespace protobuf {
class MessageLite;
}
}

// A controller of the tests on 127.0.0.1: sends request frames and cuts the answers out of the
// stream with the shared codec. Waits run the event loop (the server lives on this thread).
class FrameClient
{
public:
    struct Frame
    {
        int id = -1;
        QByteArray payload;
    };

    bool connectTo(quint16 port);
    void close();
    void send(int commandId, const google::protobuf::MessageLite &request);
    void send(int commandId); // a request without fields
    void sendRaw(const QByteArray &bytes);
    // The next answer; id -1 when none came within the ceiling.
    Frame next(int ceilingMs = 60000);
    // Frames received and not yet taken.
    int pending() const { return frames.size(); }
    bool isConnected() const { return socket.state() == QAbstractSocket::ConnectedState; }
    quint16 localPort() const { return socket.localPort(); }

private:
    void read();

    QTcpSocket socket;
    FrameCodec codec;
    QList<Frame> frames;
};

// The head {code, text} of an answer whose field 1 is a VeltraRspHead (the bare head for id 0).
struct ReplyHead
{
    bool present = false;
    int code = -1;
    QString text;
};
ReplyHead replyHead(const FrameClient::Frame &frame);
