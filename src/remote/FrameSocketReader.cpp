#include "FrameSocketReader.h"

#include "RemoteLog.h"

#include <QDebug>
#include <QIODevice>

namespace {

void readAvailable(QIODevice *socket, FrameCodec &codec, const char *logPrefix)
{
    const qint64 available = socket->bytesAvailable();
    const QByteArray bytes = socket->readAll();
    qCDebug(remoteLog).noquote() << logPrefix << bytes.size() << " all size:" << available;
    codec.append(bytes);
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
        if (socket->bytesAvailable() <= 0)
            return FrameCodec::NeedMore;
        readAvailable(socket, codec, logPrefix);
    }
}
