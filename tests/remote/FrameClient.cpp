/*
 * Drives one TCP connection to the server under test. Bytes that arrive go from the socket into
 * the codec, and each whole frame cut from them joins a queue that next() empties from the front.
 * The queue fills only while events are processed, so a caller gets answers through waits, not
 * straight after a send. replyHead() then decodes the status from a taken frame.
 */
#include "FrameClient.h"

#include "RemoteTestSupport.h"
#include "veltraRemote.pb.h"

#include <QHostAddress>

bool FrameClient::connectTo(quint16 port)
{
    // Connected before the connection is opened, so no early bytes go unread.
    QObject::connect(&socket, &QTcpSocket::readyRead, [this] { read(); });
    socket.connectToHost(QHostAddress::LocalHost, port);
    return RemoteTest::waitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; });
}

void FrameClient::close()
{
    socket.disconnectFromHost();
    // A socket with nothing left to write may be unconnected already, and there is then nothing to
    // wait for.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(10000);
}

void FrameClient::send(int commandId, const google::protobuf::MessageLite &request)
{
    socket.write(FrameCodec::buildFrame(request, commandId));
    socket.flush();
}

void FrameClient::send(int commandId)
{
    socket.write(FrameCodec::buildFrame(QByteArray(), commandId));
    socket.flush();
}

void FrameClient::sendRaw(const QByteArray &bytes)
{
    socket.write(bytes);
    socket.flush();
}

void FrameClient::read()
{
    codec.append(socket.readAll());
    VELTRA_HEAD head;
    QByteArray payload;
    // One read may complete several frames; a partial one stays in the codec.
    while (codec.takeFrame(&head, &payload) == FrameCodec::FrameTaken)
        frames.append({head.commandId, payload});
}

FrameClient::Frame FrameClient::next(int ceilingMs)
{
    if (!RemoteTest::waitFor([this] { return !frames.isEmpty(); }, ceilingMs))
        return {};
    return frames.takeFirst();
}

ReplyHead replyHead(const FrameClient::Frame &frame)
{
    ReplyHead out;
    Veltra::VeltraRspHead head;
    // The default frame of a timed-out next() has id -1 and no payload, so it takes the other
    // branch and present stays false.
    if (frame.id == 0) {
        if (!head.ParseFromArray(frame.payload.constData(), frame.payload.size()))
            return out;
    } else {
        // Every answer with a head carries it as field 1; the head-only message reads just that.
        Veltra::SetIntegralTimeRsp wrapper;
        if (!wrapper.ParseFromArray(frame.payload.constData(), frame.payload.size()) || !wrapper.has_head())
            return out;
        head = wrapper.head();
    }
    out.present = true;
    out.code = head.code();
    out.text = QString::fromUtf8(head.msg().data(), int(head.msg().size()));
    return out;
}
