#include "platform/serialport/LineOffAnswers.h"
#include "platform/serialport/LineOffCommands.h"
#include "platform/serialport/SerialPort.h"
#include "PtyPairTest.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A frame of this line runs from '[' to ']'.
QList<QByteArray> bracketFrames(const QByteArray &bytes)
{
    QList<QByteArray> frames;
    int from = 0;
    for (;;) {
        const int start = bytes.indexOf('[', from);
        const int end = start < 0 ? -1 : bytes.indexOf(']', start);
        if (end < 0)
            return frames;
        frames << bytes.mid(start, end - start + 1);
        from = end + 1;
    }
}

const QByteArray offCommand("[off]");

// One request and its reply, as a driver of this line makes it. The time-out stays long: every
// case sends all the answers it waits for, and a short one could run out on a busy machine.
QByteArray exchange(SerialPort &port, const QByteArray &request)
{
    const LineOffAnswers::Framing framing {bracketFrames, 6, TestSupport::waitCeilingMs};
    LineOffAnswers::clearForRequest(port, framing);
    port.write(request);
    const QByteArray reply = LineOffAnswers::readFrames(port, framing, 16);
    return LineOffAnswers::ownReply(port, framing, reply, 16, request == offCommand);
}

} // namespace

// The device (the far end, played here) answers the off that LineOffCommands writes on the line
// as well as the driver's request. Written before the request, the off's answer is waited for
// and dropped; written while the request waits for its reply (after the device took the
// request, before it answers), both answers come, and only the off itself takes them as its own,
// when they are one answer twice. Nothing is ever left for the next request.
TEST_F(PtyPairTest, TheAnswersToADirectOffAreNoRequestsReply)
{
    const struct
    {
        const char *name;
        bool offBefore;
        QByteArray request;
        bool offBeside;
        QByteArray answers;
        QByteArray own;
    } cases[] = {
        {"no off: the reply as it came", false, "[ask]", false, "[value]", "[value]"},
        {"an off before the request", true, "[ask]", false, "[value]", "[value]"},
        {"an off before the off", true, "[off]", false, "[done]", "[done]"},
        {"an off beside the off, answered alike", false, "[off]", true, "[done][done]", "[done]"},
        {"an off beside the off, one answer a refusal", false, "[off]", true, "[done][fail]", ""},
        {"an off beside the off, the refusal first", false, "[off]", true, "[fail][done]", ""},
        {"an off beside the off, a byte between the answers", false, "[off]", true, "[done]x[done]", ""},
        {"an off beside another request", false, "[ask]", true, "[value][done]", ""},
    };
    ASSERT_TRUE(a.publishOffCommand(offCommand));
    a.setTimeouts(TestSupport::waitCeilingMs, 200);
    b.setTimeouts(TestSupport::waitCeilingMs, 200);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray reply;
        if (c.offBefore) {
            ASSERT_EQ(LineOffCommands::writeAll(), 1);
            ASSERT_EQ(b.read(offCommand.size()), offCommand);
            b.write("[done]");
        }
        std::thread driver([&] { reply = exchange(a, c.request); });
        EXPECT_EQ(b.read(c.request.size()), c.request);
        if (c.offBeside) {
            EXPECT_EQ(LineOffCommands::writeAll(), 1);
            EXPECT_EQ(b.read(offCommand.size()), offCommand);
        }
        b.write(c.answers);
        driver.join();
        EXPECT_EQ(reply.toStdString(), c.own.toStdString());
        EXPECT_EQ(a.bytesAvailable(), 0);
        // The next request gets its own reply.
        std::thread next([&] { reply = exchange(a, "[ask]"); });
        EXPECT_EQ(b.read(5), QByteArray("[ask]"));
        b.write("[next]");
        next.join();
        EXPECT_EQ(reply.toStdString(), "[next]");
    }
}
