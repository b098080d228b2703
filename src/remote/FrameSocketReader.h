#pragma once

#include "remote/FrameCodec.h"

#include <functional>

class QIODevice;

// The read side both transports share: everything the socket holds goes into the
// codec, and every complete frame goes to deliver, in stream order. deliver
// returns false once the endpoint has dropped this socket (the handler closed
// it); reading then stops. Returns OutOfStep when the stream cannot be
// reassembled (the codec is already empty), else NeedMore.
FrameCodec::Result readSocketFrames(QIODevice *socket, FrameCodec &codec, const char *logPrefix,
                                    const std::function<bool(const VELTRA_HEAD &, const QByteArray &)> &deliver);
