/*
 * Checks the engine's byte output, stage changes and events with no serial line, by driving a
 * RecordingYmodem by hand. A test starts or places the engine in a stage, calls its steps, ticks
 * or resends, and then compares the recorded writes and events with exact expectations. Both
 * recordings accumulate over a whole test, so the index of a write or event depends on every call
 * made before it. The CRC is settled first, against a known value and Python's binascii, because
 * later block checks compute their expected trailers with the same crc16.
 */
#include "RecordingYmodem.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStringList>

namespace {

// Compared as one whole write, so a cancel split over several writes would fail the tests.
const QByteArray fiveCan(5, char(0x18));

uint16_t crcOf(const QByteArray &bytes)
{
    return VtYmodem::crc16(reinterpret_cast<const uint8_t *>(bytes.constData()), uint32_t(bytes.size()));
}

TEST(YmodemCrc, CheckValueOfTheNineDigits)
{
    // 0x31C3 is the published check value of the CRC with polynomial 0x1021, start value 0 and no
    // bit reflection.
    EXPECT_EQ(crcOf("123456789"), 0x31C3);
    // With no input the start value comes back unchanged, which rules out a preset of 0xFFFF.
    EXPECT_EQ(crcOf(QByteArray()), 0x0000);
}

// The seed is fixed, so a failing buffer comes back on the next run. The sizes include both sides
// of 128 as well as 1024 and one larger odd length.
TEST(YmodemCrc, MatchesPythonCrcHqxOnRandomBuffers)
{
    QStringList hexes;
    std::vector<uint16_t> ours;
    QRandomGenerator rng(20261217);
    for (int size : {1, 2, 3, 127, 128, 129, 1024, 4099}) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char &c : bytes)
            c = char(rng.bounded(256));
        hexes << QString::fromLatin1(bytes.toHex());
        ours.push_back(crcOf(bytes));
    }
    // The numbers come back as doubles, which hold every 16-bit value exactly, so the cast below
    // loses nothing.
    const std::vector<double> expected = TestSupport::pythonNumbers(
        "import sys, binascii\n"
        "for h in sys.argv[1:]:\n"
        "    print(binascii.crc_hqx(bytes.fromhex(h), 0))\n",
        hexes);
    // Must stop the test on a mismatch, since the loop indexes both vectors by the size of one.
    ASSERT_EQ(expected.size(), ours.size());
    for (size_t i = 0; i < ours.size(); ++i)
        EXPECT_EQ(ours[i], uint16_t(expected[i])) << "buffer " << i;
}

TEST(YmodemEngine, ConstructorStoresParametersAndSettersChangeThem)
{
    // Three different values, so that two swapped constructor arguments would show.
    RecordingYmodem y(9, 3, 2);
    EXPECT_EQ(y.getTickDivider(), 9u);
    EXPECT_EQ(y.getTimeoutPeriods(), 3u);
    EXPECT_EQ(y.getErrorLimit(), 2u);
    EXPECT_EQ(y.getStage(), 0);
    EXPECT_EQ(y.getTxLength(), 0u);
    y.setTickDivider(4);
    y.setTimeoutPeriods(7);
    y.setErrorLimit(11);
    EXPECT_EQ(y.getTickDivider(), 4u);
    EXPECT_EQ(y.getTimeoutPeriods(), 7u);
    EXPECT_EQ(y.getErrorLimit(), 11u);
    EXPECT_TRUE(y.writes.empty());
}

// The first write is the 'C' that receiveStart sends at once, so the cancel is the second. An
// abort by the caller reports no event, unlike a time-out.
TEST(YmodemEngine, AbortWritesFiveCancelBytesAndGoesIdle)
{
    RecordingYmodem y(0, 5, 5);
    y.receiveStart();
    y.abort();
    ASSERT_EQ(y.writes.size(), 2u);
    EXPECT_EQ(y.writes[1], fiveCan);
    EXPECT_EQ(y.getStage(), 0);
    EXPECT_TRUE(y.events.empty());
}

// Tick table: which ticks write what, and on which tick the time-out comes.
struct TickCase {
    const char *name;
    uint32_t divider;
    uint32_t periods;
    int stage;           // stage set after the start
    bool transmitter;
    QByteArray repeat;   // bytes written on a repeat tick (transmitter: txBuffer)
    // Ticks count from 1. A repeat falls on each multiple of divider + 1, for as many repeats as
    // there are periods.
    std::vector<uint32_t> repeatTicks;
    // Equals (divider + 1) * (periods + 1): divider 9 with 3 periods repeats on 10, 20 and 30 and
    // gives up on 40.
    uint32_t timeoutTick;
    // 5 while still connecting (stage 1), 6 in the later stages.
    int timeoutStatus;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const TickCase &c, std::ostream *os) { *os << c.name; }

class YmodemTickTable : public ::testing::TestWithParam<TickCase> {};

TEST_P(YmodemTickTable, RepeatsAndTimesOutOnTheExpectedTicks)
{
    const TickCase &c = GetParam();
    // An error limit of 100 is far above the number of repeats in any row, so the period count is
    // what ends the run.
    RecordingYmodem y(c.divider, c.periods, 100);
    QByteArray repeat = c.repeat;
    if (c.transmitter) {
        y.header = "name";
        y.headerLength = 128;
        y.transmitStart();
        y.sendHeaderBlock();
        // The transmitter repeats whatever block its buffer holds, so the expected bytes are taken
        // from there, after sendHeaderBlock has filled it.
        repeat = QByteArray(reinterpret_cast<const char *>(y.getTxBuffer()), int(y.getTxLength()));
    } else {
        y.receiveStart();
    }
    // Comes after the start calls, which set the stage themselves. The clears then drop the
    // start's own writes and header request, so only tick output is counted.
    y.setStage(c.stage);
    y.writes.clear();
    y.events.clear();
    for (uint32_t tick = 1; tick <= c.timeoutTick; ++tick) {
        const size_t before = y.writes.size();
        if (c.transmitter)
            y.transmitStep();
        else
            y.receiveTick();
        const bool isRepeat = std::find(c.repeatTicks.begin(), c.repeatTicks.end(), tick) != c.repeatTicks.end();
        // On the time-out tick the cancel takes the place of the repeat: exactly one write, then
        // one event without data or length.
        if (tick == c.timeoutTick) {
            ASSERT_EQ(y.writes.size(), before + 1) << "tick " << tick;
            EXPECT_EQ(y.writes.back(), fiveCan);
            ASSERT_EQ(y.events.size(), 1u);
            EXPECT_EQ(y.events[0].status, c.timeoutStatus);
            EXPECT_TRUE(y.events[0].dataNull);
            EXPECT_TRUE(y.events[0].lengthNull);
            EXPECT_EQ(y.getStage(), 0);
        } else if (isRepeat) {
            ASSERT_EQ(y.writes.size(), before + 1) << "tick " << tick;
            EXPECT_EQ(y.writes.back(), repeat) << "tick " << tick;
            EXPECT_TRUE(y.events.empty());
        } else {
            EXPECT_EQ(y.writes.size(), before) << "tick " << tick;
            EXPECT_TRUE(y.events.empty());
        }
    }
}

// With zero periods there is no repeat at all and the very first tick times out.
INSTANTIATE_TEST_SUITE_P(
    Ticks, YmodemTickTable,
    ::testing::Values(
        TickCase{"divider0_connecting", 0, 4, 1, false, QByteArray(1, 'C'), {1, 2, 3, 4}, 5, 5},
        TickCase{"divider0_zero_periods", 0, 0, 1, false, QByteArray(1, 'C'), {}, 1, 5},
        TickCase{"divider9_connecting", 9, 3, 1, false, QByteArray(1, 'C'), {10, 20, 30}, 40, 5},
        TickCase{"divider9_header", 9, 3, 2, false, QByteArray(1, char(0x15)), {10, 20, 30}, 40, 6},
        TickCase{"divider1_data", 1, 2, 3, false, QByteArray(1, char(0x15)), {2, 4}, 6, 6},
        TickCase{"divider2_eof", 2, 1, 4, false, QByteArray(1, char(0x15)), {3}, 6, 6},
        TickCase{"divider0_stage7", 0, 2, 7, false, QByteArray(1, char(0x15)), {1, 2}, 3, 6},
        TickCase{"transmitter_data", 4, 2, 3, true, QByteArray(), {5, 10}, 15, 6}),
    [](const ::testing::TestParamInfo<TickCase> &info) { return std::string(info.param.name); });

// The request goes out on the first tick although the divider is 3, because an idle engine starts
// instead of counting.
TEST(YmodemEngine, ReceiveTickFromIdleStartsWithCrcRequest)
{
    RecordingYmodem y(3, 3, 3);
    y.receiveTick();
    ASSERT_EQ(y.writes.size(), 1u);
    EXPECT_EQ(y.writes[0], QByteArray(1, 'C'));
    EXPECT_EQ(y.getStage(), 1);
}

TEST(YmodemEngine, TransmitStartWritesNothing)
{
    RecordingYmodem y(3, 3, 3);
    y.transmitStep();
    EXPECT_EQ(y.getStage(), 1);
    EXPECT_TRUE(y.writes.empty());
}

// 133 bytes are 3 of framing, 128 of data and 2 of CRC. The hook copies only the 17 header bytes,
// so the 111 zeros after them must come from the engine.
TEST(YmodemEngine, HeaderBlockOfA128ByteHeaderIs133Bytes)
{
    RecordingYmodem y(0, 3, 3);
    QByteArray header("firmware.bin");
    header.append('\0');
    header.append("1234");
    y.header = header;
    y.headerLength = 128;
    y.transmitStart();
    y.transmitStep();
    ASSERT_EQ(y.writes.size(), 1u);
    const QByteArray block = y.writes[0];
    ASSERT_EQ(block.size(), 133);
    EXPECT_EQ(uint8_t(block[0]), 0x01);
    EXPECT_EQ(uint8_t(block[1]), 0x00);
    EXPECT_EQ(uint8_t(block[2]), 0xFF);
    QByteArray data = header + QByteArray(128 - header.size(), '\0');
    EXPECT_EQ(block.mid(3, 128), data);
    // CRC from Python's binascii, high byte first.
    const std::vector<double> crc = TestSupport::pythonNumbers(
        "import sys, binascii\nprint(binascii.crc_hqx(bytes.fromhex(sys.argv[1]), 0))\n",
        {QString::fromLatin1(data.toHex())});
    ASSERT_EQ(crc.size(), 1u);
    EXPECT_EQ(uint8_t(block[131]), uint16_t(crc[0]) >> 8);
    EXPECT_EQ(uint8_t(block[132]), uint16_t(crc[0]) & 0xFF);
    EXPECT_EQ(y.getStage(), 2);
    ASSERT_EQ(y.events.size(), 1u);
    EXPECT_EQ(y.events[0].status, 1);
}

TEST(YmodemEngine, ShortHeaderLengthSendsOnlyThoseBytes)
{
    RecordingYmodem y(0, 3, 3);
    y.header = "ab";
    y.headerLength = 2;
    y.transmitStart();
    y.sendHeaderBlock();
    ASSERT_EQ(y.writes.size(), 1u);
    ASSERT_EQ(y.writes[0].size(), 7);
    const uint16_t crc = crcOf("ab");
    // The literal is split because "\xffab" would be read as one long hex escape, and the length
    // is given because of the zero byte inside.
    EXPECT_EQ(y.writes[0], QByteArray("\x01\x00\xff" "ab", 5) + char(crc >> 8) + char(crc & 0xFF));
}

TEST(YmodemEngine, RefusedOrOversizedHeaderCancelsWithoutEvent)
{
    // The length 0xFFFFFFFF matters because adding the 5 framing bytes in 32 bits wraps to 4,
    // which would slip past a limit check made on the sum.
    struct Case { int answer; uint32_t length; } cases[] = {{0, 128}, {5, 128}, {7, 128}, {6, 1025}, {6, 0xFFFFFFFFu}};
    for (const Case &c : cases) {
        RecordingYmodem y(0, 3, 3);
        y.header = "x";
        y.headerLength = c.length;
        y.headerAnswer = c.answer;
        y.transmitStart();
        y.sendHeaderBlock();
        ASSERT_EQ(y.writes.size(), 1u) << c.answer << " " << c.length;
        EXPECT_EQ(y.writes[0], fiveCan);
        EXPECT_EQ(y.getStage(), 0);
        ASSERT_EQ(y.events.size(), 1u);  // only the header request itself
        EXPECT_EQ(y.events[0].status, 1);
    }
}

// The largest accepted length, next to the refused 1025 above: 1024 + 5 = 1029 bytes.
TEST(YmodemEngine, FullLengthHeaderOf1024BytesIsAccepted)
{
    RecordingYmodem y(0, 3, 3);
    y.headerLength = 1024;
    y.transmitStart();
    y.sendHeaderBlock();
    ASSERT_EQ(y.writes.size(), 1u);
    EXPECT_EQ(y.writes[0].size(), 1029);
    EXPECT_EQ(y.getStage(), 2);
}

TEST(YmodemEngine, ClosingBlockIs133BytesOfZerosWithTheirCrc)
{
    RecordingYmodem y(0, 3, 3);
    y.setStage(4);
    y.transmitStep();
    ASSERT_EQ(y.writes.size(), 1u);
    // With a start value of 0 the CRC of all zeros is itself 0, so the two trailing bytes are zero
    // too.
    const uint16_t crc = crcOf(QByteArray(128, '\0'));
    EXPECT_EQ(y.writes[0], QByteArray("\x01\x00\xff", 3) + QByteArray(128, '\0') + char(crc >> 8) + char(crc & 0xFF));
    EXPECT_EQ(y.getStage(), 5);
}

TEST(YmodemEngine, ErrorLimitZeroCancelsOnFirstCountedResend)
{
    RecordingYmodem y(0, 3, 0);
    y.setStage(4);
    y.transmitStep();  // closing block, stage 5
    y.transmitStep();  // counted resend
    ASSERT_EQ(y.writes.size(), 2u);
    EXPECT_EQ(y.writes[1], fiveCan);
    ASSERT_EQ(y.events.size(), 1u);
    EXPECT_EQ(y.events[0].status, 6);
    EXPECT_TRUE(y.events[0].dataNull);
    EXPECT_EQ(y.getStage(), 0);
}

// A limit of n allows n resends and cancels on the next one: with 2, the third call sends the
// cancel instead of the block.
TEST(YmodemEngine, CountedResendRepeatsUntilTheLimitIsPassed)
{
    RecordingYmodem y(0, 3, 2);
    y.sendClosingBlock();
    // A copy, not a reference, since later writes may reallocate the vector.
    const QByteArray block = y.writes[0];
    y.resendCounted();
    y.resendCounted();
    ASSERT_EQ(y.writes.size(), 3u);
    EXPECT_EQ(y.writes[1], block);
    EXPECT_EQ(y.writes[2], block);
    EXPECT_TRUE(y.events.empty());
    y.resendCounted();
    EXPECT_EQ(y.writes.back(), fiveCan);
    ASSERT_EQ(y.events.size(), 1u);
    EXPECT_EQ(y.events[0].status, 6);
}

// The step is added to the stage on each stepped resend while the block stays the same: step 0
// keeps stage 2, step 1 moves it to 3.
TEST(YmodemEngine, SteppedResendAddsStageStep)
{
    RecordingYmodem y(0, 3, 3);
    y.headerLength = 128;
    y.transmitStart();
    y.sendHeaderBlock();
    const QByteArray block = y.writes[0];
    y.transmitStep();  // stage 2: stepped resend with step 0
    EXPECT_EQ(y.getStage(), 2);
    EXPECT_EQ(y.writes.back(), block);
    y.setStageStep(1);
    y.transmitStep();
    EXPECT_EQ(y.getStage(), 3);
    EXPECT_EQ(y.writes.back(), block);
    EXPECT_TRUE(y.events.size() == 1u);
}

// The cancel wins over the step: the stage goes to 0, not 3, and the step is cleared as well. The
// first event is the header request, the second the failure.
TEST(YmodemEngine, SteppedResendWithErrorLimitZeroCancels)
{
    RecordingYmodem y(0, 3, 0);
    y.headerLength = 128;
    y.transmitStart();
    y.sendHeaderBlock();
    y.setStageStep(1);
    y.resendStepped();
    EXPECT_EQ(y.writes.back(), fiveCan);
    EXPECT_EQ(y.getStage(), 0);
    EXPECT_EQ(y.getStageStep(), 0);
    ASSERT_EQ(y.events.size(), 2u);
    EXPECT_EQ(y.events[1].status, 6);
}

}  // namespace
