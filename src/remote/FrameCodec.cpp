#include "remote/FrameCodec.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message_lite.h>

#include <QDebug>

#include <cstring>
#include <limits>

namespace {
// From this size on a payload grows into the byte array handed out instead of being copied out.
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

QByteArray FrameCodec::startFrame(const google::protobuf::MessageLite &message)
{
    return buildFrame(message, 0);
}

void FrameCodec::appendRepeated(QByteArray *frame, int fieldNumber, const google::protobuf::MessageLite &element)
{
    using google::protobuf::io::CodedOutputStream;
    if (frame->size() < RemoteFrameFormat::HeaderSize)
        return; // already too long to be held
    const size_t size = element.ByteSizeLong();
    const quint32 tag = (quint32(fieldNumber) << 3) | 2u; // length-delimited
    quint8 prefix[10];
    quint8 *end = CodedOutputStream::WriteVarint32ToArray(tag, prefix);
    end = CodedOutputStream::WriteVarint32ToArray(quint32(size), end);
    const int prefixSize = int(end - prefix);
    const qint64 at = frame->size();
    if (at + prefixSize + qint64(size) > qint64(std::numeric_limits<int>::max()) - 1) {
        // Cannot be held: finishFrame reports it.
        frame->clear();
        return;
    }
    // Grows geometrically by reallocation, so appending element after element stays linear.
    frame->resize(int(at + prefixSize + qint64(size)));
    char *out = frame->data() + at;
    std::memcpy(out, prefix, size_t(prefixSize));
    if (size > 0)
        element.SerializeWithCachedSizesToArray(reinterpret_cast<quint8 *>(out + prefixSize));
}

bool FrameCodec::finishFrame(QByteArray *frame, int commandId)
{
    if (frame->size() < RemoteFrameFormat::HeaderSize)
        return false;
    VELTRA_HEAD(qint64(frame->size()) - RemoteFrameFormat::HeaderSize, commandId).writeTo(frame->data());
    return true;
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
    // Beyond what one byte array holds the stream cannot be kept whole anyway: the bytes
    // that fit are kept, and the next header read puts the stream out of step.
    const qint64 kept = qMin(size, tailLimit());
    if (kept <= 0)
        return;
    std::memcpy(tailRoom(kept), data, size_t(kept));
    commitTail(kept);
}

qint64 FrameCodec::tailLimit() const
{
    // Bytes already consumed are given back by the compaction tailRoom begins with.
    const qint64 kept = qint64(buffer.size()) - (offset * 2 >= buffer.size() ? offset : 0);
    return qMax<qint64>(0, qint64(std::numeric_limits<int>::max()) - 1 - kept);
}

char *FrameCodec::tailRoom(qint64 size)
{
    compact();
    tailStart = buffer.size();
    // Grows geometrically by reallocation: a payload read in many pieces is not copied
    // for every piece, and an unfinished one never takes much more than twice its bytes.
    buffer.resize(int(tailStart + qBound<qint64>(0, size, tailLimit())));
    return buffer.data() + tailStart;
}

void FrameCodec::commitTail(qint64 written)
{
    buffer.resize(int(tailStart + qBound<qint64>(0, written, buffer.size() - tailStart)));
}

FrameCodec::Result FrameCodec::takeLarge(VELTRA_HEAD *head, QByteArray *payload)
{
    if (buffer.size() < largeHead.length)
        return NeedMore;
    *head = largeHead;
    largePending = false;
    // The payload keeps the buffer's memory; only the bytes after it, at most one read's
    // worth, are copied into a buffer of their own.
    QByteArray rest;
    if (buffer.size() > largeHead.length)
        rest = QByteArray(buffer.constData() + largeHead.length, buffer.size() - int(largeHead.length));
    buffer.truncate(int(largeHead.length));
    if (buffer.capacity() > buffer.size() + buffer.size() / 4)
        buffer.squeeze();
    *payload = std::move(buffer);
    buffer = std::move(rest);
    offset = 0;
    return FrameTaken;
}

FrameCodec::Result FrameCodec::takeFrame(VELTRA_HEAD *head, QByteArray *payload)
{
    if (largePending)
        return takeLarge(head, payload);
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
    else if (found.length >= LargePayload) {
        // The header and what came before it leave now, when only the payload bytes
        // received so far move; the payload then becomes the byte array handed out.
        buffer.remove(0, int(offset + RemoteFrameFormat::HeaderSize));
        offset = 0;
        largeHead = found;
        largePending = true;
        return takeLarge(head, payload);
    } else {
        // 64-bit comparison: a length near the cap never wraps.
        if (available - RemoteFrameFormat::HeaderSize < found.length)
            return NeedMore;
        // Taken out of the buffer before the caller sees it.
        *head = found;
        *payload = QByteArray(start + RemoteFrameFormat::HeaderSize, int(found.length));
        offset += RemoteFrameFormat::HeaderSize + found.length;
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
    tailStart = 0;
    largePending = false;
}
