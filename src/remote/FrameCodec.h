#pragma once

#include "remote/RemoteProtocol.h"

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
// bytes. A large frame's header leaves the buffer as soon as it is seen, while
// little of the payload has arrived, and the payload then grows in place into the
// byte array handed out: its bytes are written once, by the read that brings them.
// A frame leaves the buffer before takeFrame returns it, so a caller that hands it
// to a handler running a nested event loop lets that loop see only the bytes that
// follow.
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
    // A frame built piece by piece: the message's encoding behind a header whose length
    // finishFrame fills in; appendRepeated adds one element of a repeated message field
    // numbered above every field of the message, exactly as the message's own encoding would
    // carry it. One element at a time, a long answer is never held twice.
    static QByteArray startFrame(const google::protobuf::MessageLite &message);
    static void appendRepeated(QByteArray *frame, int fieldNumber, const google::protobuf::MessageLite &element);
    // False when the payload grew past what one frame can announce.
    static bool finishFrame(QByteArray *frame, int commandId);

    void append(const char *data, qint64 size);
    void append(const QByteArray &bytes) { append(bytes.constData(), bytes.size()); }
    // Room for up to size more bytes behind the buffered ones, for a caller that reads
    // straight into the buffer; commitTail then keeps the first written of them. The room
    // follows the bytes a caller has in hand, never a length a header announces.
    // size is at most tailLimit().
    char *tailRoom(qint64 size);
    void commitTail(qint64 written);
    // The most bytes the buffer can still take (it is one byte array).
    qint64 tailLimit() const;
    Result takeFrame(VELTRA_HEAD *head, QByteArray *payload);
    // Drops every buffered byte (a connection ended or a new one started).
    void clear();

    // Bytes received and not yet handed out.
    qint64 bufferedBytes() const
    {
        return qint64(buffer.size()) - offset + (largePending ? RemoteFrameFormat::HeaderSize : 0);
    }
    // The largest payload accepted; a larger announced length puts the stream out of step.
    // At most 2,147,483,615 bytes (a payload is held in one byte array).
    void setMaxPayload(qint64 bytes);
    qint64 maxPayloadSize() const { return maxPayload; }
    // Why the last OutOfStep happened, for the log.
    QString lastError() const { return error; }

private:
    void compact();
    Result takeLarge(VELTRA_HEAD *head, QByteArray *payload);

    QByteArray buffer;
    qint64 offset = 0;
    qint64 tailStart = 0;
    // A large frame whose header has left the buffer: the buffer holds its payload from 0.
    bool largePending = false;
    VELTRA_HEAD largeHead;
    qint64 maxPayload = RemoteFrameFormat::DefaultMaxPayload;
    QString error;
};
