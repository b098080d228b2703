#include "FrameCodec.h"

#include <google/protobuf/message_lite.h>

#include <QDebug>

#include <cstring>
#include <limits>

namespace {
// From this size on a payload that fills the buffer alone is handed out without a copy.
constexpr qint64 LargePayload = 64 * 1024;
}

QByteArray FrameCodec::buildFrame(const google::protobuf::MessageLite &message, int commandId)
{
    const size_t size = message.ByteSizeLong();
    QByteArray frame(RemoteFrameFormat::HeaderSize + int(size), Qt::Uninitialized);
    VELTRA_HEAD(qint64(size), commandId).writeTo(frame.data());
    if (size > 0)
        message.SerializeWithCachedSizesToArray(reinterpret_cast<quint8 *>(frame.data() + RemoteFrameFormat::HeaderSize));
    return frame;
}

QByteArray FrameCodec::buildFrame(const QByteArray &payload, int commandId)
{
    QByteArray frame(RemoteFrameFormat::HeaderSize + payload.size(), Qt::Uninitialized);
    VELTRA_HEAD(payload.size(), commandId).writeTo(frame.data());
    if (!payload.isEmpty())
        std::memcpy(frame.data() + RemoteFrameFormat::HeaderSize, payload.constData(), size_t(payload.size()));
    return frame;
}

void FrameCodec::compact()
{
    if (offset == 0)
        return;
    if (offset >= buffer.size()) {
        buffer.truncate(0);
        offset = 0;
    } else if (offset * 2 >= buffer.size()) {
        // Moves at most as many bytes as were consumed since the last move.
        buffer.remove(0, int(offset));
        offset = 0;
    }
}

void FrameCodec::append(const char *data, qint64 size)
{
    if (size <= 0)
        return;
    compact();
    buffer.append(data, int(size));
}

FrameCodec::Result FrameCodec::takeFrame(VELTRA_HEAD *head, QByteArray *payload)
{
    const qint64 available = qint64(buffer.size()) - offset;
    if (available < RemoteFrameFormat::HeaderSize)
        return NeedMore;
    const char *start = buffer.constData() + offset;
    const VELTRA_HEAD found = VELTRA_HEAD::readFrom(start);
    if (!found.hasMagic())
        error = QStringLiteral("the frame header does not begin with the magic");
    else if (found.length < 0)
        error = QStringLiteral("the frame header announces a negative length (%1)").arg(found.length);
    else if (found.length > maxPayload)
        error = QStringLiteral("the frame header announces %1 payload bytes, more than the %2 accepted")
                    .arg(found.length)
                    .arg(maxPayload);
    else {
        // 64-bit comparison: a length near the cap never wraps.
        if (available - RemoteFrameFormat::HeaderSize < found.length)
            return NeedMore;
        // Taken out of the buffer before the caller sees it.
        *head = found;
        const qint64 frameEnd = offset + RemoteFrameFormat::HeaderSize + found.length;
        if (offset == 0 && frameEnd == buffer.size() && found.length >= LargePayload) {
            // A large frame that fills the buffer alone becomes the payload itself:
            // one move of its bytes within memory already touched instead of a
            // copy into fresh memory.
            *payload = std::move(buffer);
            buffer = QByteArray();
            payload->remove(0, RemoteFrameFormat::HeaderSize);
            if (payload->capacity() > payload->size() + payload->size() / 4)
                payload->squeeze();
        } else {
            *payload = QByteArray(start + RemoteFrameFormat::HeaderSize, int(found.length));
        }
        offset = frameEnd;
        if (offset >= buffer.size()) {
            buffer.truncate(0);
            offset = 0;
        }
        return FrameTaken;
    }
    clear();
    return OutOfStep;
}

void FrameCodec::setMaxPayload(qint64 bytes)
{
    const qint64 largest = qint64(std::numeric_limits<int>::max()) - RemoteFrameFormat::HeaderSize;
    maxPayload = qBound<qint64>(0, bytes, largest);
}

void FrameCodec::clear()
{
    buffer.clear();
    offset = 0;
}
