#pragma once

#include "RemoteProtocol.h"

#include <QByteArray>
#include <QString>

namespace google {
namespace protobuf {
class MessageLite;
}
}

// Builds frames and cuts them out of a byte stream, with no socket: both
// transports own one codec per connection and feed it what their socket read.
//
// Reassembly consumes by offset (the buffer is compacted only once at least half
// of it has been consumed), so a stream of many frames costs time linear in its
// bytes. A frame leaves the buffer before takeFrame returns it, so a caller that
// hands it to a handler running a nested event loop lets that loop see only the
// bytes that follow.
class FrameCodec
{
public:
    enum Result {
        FrameTaken, // *head and *payload hold the next frame
        NeedMore,   // no complete frame buffered
        OutOfStep,  // bad magic, negative length or length above the cap; the buffer was emptied
    };

    // The message's encoding behind its header, in one buffer: what one write sends.
    static QByteArray buildFrame(const google::protobuf::MessageLite &message, int commandId);
    // The frame of an already encoded payload.
    static QByteArray buildFrame(const QByteArray &payload, int commandId);

    void append(const char *data, qint64 size);
    void append(const QByteArray &bytes) { append(bytes.constData(), bytes.size()); }
    Result takeFrame(VELTRA_HEAD *head, QByteArray *payload);
    // Drops every buffered byte (a connection ended or a new one started).
    void clear();

    // Bytes received and not yet handed out.
    qint64 bufferedBytes() const { return qint64(buffer.size()) - offset; }
    // The largest payload accepted; a larger announced length puts the stream out of step.
    // At most 2,147,483,615 bytes (a payload is held in one byte array).
    void setMaxPayload(qint64 bytes);
    qint64 maxPayloadSize() const { return maxPayload; }
    // Why the last OutOfStep happened, for the log.
    QString lastError() const { return error; }

private:
    void compact();

    QByteArray buffer;
    qint64 offset = 0;
    qint64 maxPayload = RemoteFrameFormat::DefaultMaxPayload;
    QString error;
};
