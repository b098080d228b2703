#include "remote/FrameSocketReader.h"

#include "remote/RemoteLog.h"

#include <QDebug>
#include <QIODevice>

namespace {

// Reads what the socket holds straight into the codec's buffer: no temporary of the whole
// read, and the room grows only by bytes that have arrived. False when nothing was read.
bool readAvailable(QIODevice *socket, FrameCodec &codec, const char *logPrefix)
{
    const qint64 available = socket->bytesAvailable();
    const qint64 wanted = qMin(available, codec.tailLimit());
    if (wanted <= 0)
        return false;
    const qint64 got = socket->read(codec.tailRoom(wanted), wanted);
    codec.commitTail(got);
    qCDebug(remoteLog).noquote() << logPrefix << got << " all size:" << available;
    return got > 0;
}

} // namespace

FrameCodec::Result readSocketFrames(QIODevice *socket, FrameCodec &codec, const char *logPrefix,
                                    const std::function<bool(const VELTRA_HEAD &, const QByteArray &)> &deliver)
{
    readAvailable(socket, codec, logPrefix);
    for (;;) {
        VELTRA_HEAD head;
        QByteArray payload;
        const FrameCodec::Result result = codec.takeFrame(&head, &payload);
        if (result == FrameCodec::OutOfStep)
            return result;
        if (result == FrameCodec::FrameTaken) {
            if (!deliver(head, payload))
                return FrameCodec::NeedMore;
            continue;
        }
        if (socket->bytesAvailable() <= 0 || !readAvailable(socket, codec, logPrefix))
            return FrameCodec::NeedMore;
    }
}
