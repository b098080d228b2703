/*
 * Checks the two parts that the stage's worker builds on, without a thread class or a port.
 * StageRequests hands over the latest target, the latest switch state and a stop flag from one
 * thread to another; a take answers whether something was pending and clears it. StageReply reads
 * raw reply bytes: the text or number after the last "=", or the character before the final "\r".
 * Most checks run through tables of inputs, and one runs two real threads against each other.
 */
#include "accessories/StageReply.h"
#include "accessories/StageRequests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {

TEST(StageRequests, TargetsOutsideTheSettableRangeAreRefused)
{
    struct Case {
        double celsius;
        bool accepted;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case &c : {Case{0.0, true}, Case{37.5, true}, Case{110.0, true}, Case{-0.001, false},
                          Case{110.001, false}, Case{std::nan(""), false}, Case{inf, false}, Case{-inf, false}}) {
        // A new object for each case, so that a request left from an earlier one cannot be taken.
        // After a refusal takeTarget must answer false too: nothing may stay pending.
        StageRequests requests;
        EXPECT_EQ(requests.requestTarget(c.celsius), c.accepted) << c.celsius;
        double taken = -1.0;
        EXPECT_EQ(requests.takeTarget(&taken), c.accepted) << c.celsius;
        if (c.accepted) {
            EXPECT_EQ(taken, c.celsius);
        }
    }
}

TEST(StageRequests, ARequestIsTakenOnceWithItsLatestValue)
{
    StageRequests requests;
    double target = 0.0;
    bool on = false;
    EXPECT_FALSE(requests.takeTarget(&target));
    EXPECT_FALSE(requests.takeSwitch(&on));
    requests.requestTarget(20.0);
    requests.requestTarget(21.0);
    requests.requestSwitch(true);
    // Turning off is a request like any other: the later take answers true and delivers false, so
    // the return value and the delivered value must not be confused.
    requests.requestSwitch(false);
    ASSERT_TRUE(requests.takeTarget(&target));
    EXPECT_EQ(target, 21.0);
    ASSERT_TRUE(requests.takeSwitch(&on));
    EXPECT_FALSE(on);
    // The first take emptied both slots, so a second one finds nothing.
    EXPECT_FALSE(requests.takeTarget(&target));
    EXPECT_FALSE(requests.takeSwitch(&on));
    EXPECT_FALSE(requests.isStopRequested());
    requests.requestStop();
    EXPECT_TRUE(requests.isStopRequested());
}

// One thread asks as the window does, another takes as the worker does; under
// ThreadSanitizer this is the check that the exchange is free of data races.
TEST(StageRequests, ExchangeBetweenThreadsNeverSplitsAPair)
{
    StageRequests requests;
    std::vector<double> targets;
    std::vector<int> switches;
    std::thread worker([&] {
        for (;;) {
            // The flag is read before the takes, so one more round of takes follows once the stop
            // is seen. Read after them, a target of 110 placed between the take and the check
            // would be lost.
            const bool stopping = requests.isStopRequested();
            double t;
            bool on;
            if (requests.takeTarget(&t))
                targets.push_back(t);
            if (requests.takeSwitch(&on))
                switches.push_back(on ? 1 : 0);
            if (stopping)
                return;
            std::this_thread::yield();
        }
    });
    // 0 to 110 lies wholly inside the settable range, so no request is refused. The last i is 110,
    // which is even, so the last switch request is off; that is the 0 expected at the end.
    for (int i = 0; i <= 110; ++i) {
        requests.requestTarget(i);
        requests.requestSwitch(i % 2 == 1);
        if (i % 10 == 0)
            std::this_thread::yield();
    }
    requests.requestStop();
    // The vectors have no lock of their own; only after the join may this thread read them.
    worker.join();
    // Values arrive in the order asked, each at most once, and the last one always.
    ASSERT_FALSE(targets.empty());
    // Strictly rising values rule out both a repeat and a wrong order. Gaps are fine, since a
    // newer request may replace one not yet taken.
    for (size_t i = 1; i < targets.size(); ++i)
        EXPECT_LT(targets[i - 1], targets[i]);
    // Only whole numbers were requested, so a fraction would mean a value mixed from two writes.
    for (double t : targets)
        EXPECT_EQ(t, std::floor(t));
    EXPECT_EQ(targets.back(), 110.0);
    ASSERT_FALSE(switches.empty());
    EXPECT_EQ(switches.back(), 0);
}

TEST(StageReply, TextAfterTheLastEquals)
{
    struct Case {
        QByteArray reply;
        bool found;
        QByteArray text;
    };
    // The text keeps its "\r", so "X=\r" is found and gives "\r", not an empty text. An "=" at the
    // first position does not count, hence "=ABC\r" is not found.
    for (const Case &c : {Case{"SYSTEM:SYSMODEL=ABC-1\r", true, "ABC-1\r"}, Case{"A=B=C\r", true, "C\r"},
                          Case{"X=\r", true, "\r"}, Case{"=ABC\r", false, ""}, Case{"ABC\r", false, ""},
                          Case{"", false, ""}}) {
        QByteArray text;
        EXPECT_EQ(StageReply::textAfterEquals(c.reply, &text), c.found) << c.reply.constData();
        if (c.found) {
            EXPECT_EQ(text, c.text);
        }
    }
}

TEST(StageReply, NumberAfterTheLastEquals)
{
    struct Case {
        QByteArray reply;
        bool found;
        double value;
    };
    // White space on both sides, including tab and line ends, is dropped before the number is
    // read. An infinite value, a decimal comma and an empty text are all refused.
    for (const Case &c : {Case{"T=37.5\r", true, 37.5}, Case{"T= -4.25 \r", true, -4.25}, Case{"T=1e2\r", true, 100.0},
                          Case{"T=\t12\r\n", true, 12.0}, Case{"=37.5\r", false, 0}, Case{"T=abc\r", false, 0},
                          Case{"T=\r", false, 0}, Case{"T=inf\r", false, 0}, Case{"T=37,5\r", false, 0}}) {
        double value = -1.0;
        EXPECT_EQ(StageReply::numberAfterEquals(c.reply, &value), c.found) << c.reply.constData();
        if (c.found) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(StageReply, CharacterBeforeTheFinalCarriageReturn)
{
    struct Case {
        QByteArray reply;
        int character;
    };
    // The character counts only when "\r" ends the reply: "X=1" gives -1, although a 1 is there.
    for (const Case &c : {Case{"TC1:TCSW=1\r", '1'}, Case{"X=0\r", '0'}, Case{"1\r", '1'}, Case{"\r", -1},
                          Case{"", -1}, Case{"X=1", -1}}) {
        EXPECT_EQ(StageReply::lastCharacter(c.reply), c.character) << c.reply.constData();
    }
}

} // namespace
