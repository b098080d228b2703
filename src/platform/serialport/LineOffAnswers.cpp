#include "platform/serialport/LineOffAnswers.h"

#include "platform/serialport/SerialPort.h"

#include <QDeadlineTimer>

namespace {

// Reads on, appending to bytes, until they hold `frames` whole frames: a frame begun in the bytes
// read before and ended in the ones read now counts as soon as its end has come.
void readOn(SerialPort &port, const LineOffAnswers::Framing &framing, QByteArray &bytes, int maxBytes, int frames)
{
    const QDeadlineTimer deadline(framing.timeoutMs);
    while (bytes.size() < maxBytes && framing.framesOf(bytes).size() < frames) {
        const QByteArray part = port.readAvailable(maxBytes - bytes.size());
        if (part.isEmpty())
            break;
        bytes += part;
        if (deadline.hasExpired())
            break;
    }
}

} // namespace

QByteArray LineOffAnswers::readFrames(SerialPort &port, const Framing &framing, int maxBytes, int frames)
{
    QByteArray bytes;
    readOn(port, framing, bytes, maxBytes, frames);
    return bytes;
}

void LineOffAnswers::clearForRequest(SerialPort &port, const Framing &framing)
{
    // Flushing alone would miss an answer still on its way: it would come after the flush and
    // be read as this request's reply.
    const int strays = port.takeOffCommandsWrittenOutside();
    if (strays > 0)
        (void)readFrames(port, framing, framing.offAnswerMax * strays, strays);
    port.flushInput();
}

QByteArray LineOffAnswers::ownReply(SerialPort &port, const Framing &framing, const QByteArray &reply, int replyMax,
                                    bool requestIsTheOff)
{
    const int beside = port.takeOffCommandsWrittenOutside();
    if (beside <= 0)
        return reply;
    const int expected = 1 + beside;
    QByteArray bytes = reply;
    readOn(port, framing, bytes, reply.size() + (replyMax + framing.offAnswerMax) * expected, expected);
    // The same off answered alike every time: whichever answer came first, it is this request's.
    const QList<QByteArray> frames = framing.framesOf(bytes);
    const bool own = requestIsTheOff && !frames.isEmpty() && frames.front().repeated(expected) == bytes;
    return own ? frames.front() : QByteArray();
}
