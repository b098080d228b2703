#pragma once

#include <QByteArray>
#include <QList>

#include <functional>

class SerialPort;

// The answers a device gives to the off commands that LineOffCommands writes on its line from a
// thread that takes no lock (a termination signal's watcher). Nobody asked for them: read as the
// reply to a request of the line's owner, each would shift every reply after it by one, and an
// off would count as confirmed on an answer that was not its own. A driver takes them off the
// line around each request: before it, the answers to offs written since are waited for and
// dropped; after it, a request during which such an off went out reads every answer and counts
// as unanswered unless it is that same off and every answer is the same.
//
// The line's frame is the driver's own: it says how whole frames are found in bytes read.
namespace LineOffAnswers {
struct Framing
{
    // The whole frames in bytes read, in order, each from its start to its end; bytes outside
    // a whole frame are left out.
    std::function<QList<QByteArray>(const QByteArray &bytes)> framesOf;
    // The most bytes the device's answer to the off holds.
    int offAnswerMax = 0;
    // How long one read of frames lasts at most (ms), however slowly its bytes trickle in.
    int timeoutMs = 0;
};

// Reads until `frames` whole frames have come, maxBytes have come, the line's read time-out
// passed with nothing more, or the framing's time-out has passed; returns what came.
QByteArray readFrames(SerialPort &port, const Framing &framing, int maxBytes, int frames = 1);

// Before a request is written: the answers to the offs written on the line since the last look
// are waited for and dropped, then every other byte waiting (it belongs to no request either).
void clearForRequest(SerialPort &port, const Framing &framing);

// After the request's reply was read (reply, read with at most replyMax bytes): the reply when no
// off went out on the line meanwhile. Otherwise the off's answers and the request's come in an
// order nobody can tell: all of them are read, so none is left for the next request, and the
// reply is the request's own only when the request is that same off (requestIsTheOff) and the
// bytes read are one frame as often as answers were due; anything else is no reply (empty).
QByteArray ownReply(SerialPort &port, const Framing &framing, const QByteArray &reply, int replyMax,
                    bool requestIsTheOff);
}
