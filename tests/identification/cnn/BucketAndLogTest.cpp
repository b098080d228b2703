// The tensor layout, the levelled log and the check.
#include "identification/cnn/DataBucket.h"
#include "identification/cnn/EasyCnnLog.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace EasyCNN;

namespace {

// Collects what reaches the sink and the fatal handler, in order; restores the defaults.
class LogCapture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Turns each call into one text such as "sink 1 c x", where the number is the level: 0
        // verbose, 1 critical, 2 fatal. Sink and handler calls share one list, so their relative
        // order can be checked.
        setLogSink([this](LogLevel level, const std::string &message) {
            events.push_back("sink " + std::to_string(int(level)) + " " + message);
        });
    }
    void TearDown() override
    {
        // Sink, handler and level are global, and the sink captures this fixture, so it must not
        // outlive the test.
        setLogSink(nullptr);
        setFatalHandler(nullptr, 0);
        setLogLevel(0);
    }
    std::vector<std::string> events;
};

} // namespace

TEST(DataBucket, ElementIndexRunsXFastestThenRowChannelSample)
{
    // The arguments are number, channels, width and height. One sample holds 3 * 4 * 5 = 60 values
    // and two hold 120.
    DataBucket bucket(2, 3, 4, 5);
    EXPECT_EQ(bucket.getSize().totalSize(), 120u);
    EXPECT_EQ(bucket.getSize().sampleSize(), 60u);
    // Fill with the flat index, then address (n=1, c=2, y=3, x=2) by the layout.
    for (int i = 0; i < 120; ++i)
        bucket.values()[i] = float(i);
    const DataSize s = bucket.getSize();
    // ((1 * 3 + 2) * 5 + 3) * 4 + 2 = 114. Swapping width and height would give 117, so the
    // expected value also fixes their order.
    const size_t index = ((1 * s.channels + 2) * s.height + 3) * s.width + 2;
    EXPECT_EQ(index, 114u);
    EXPECT_EQ(bucket.values()[114], 114.0f);
}

TEST(DataBucket, FillAndCloneCopySizeAndValuesLeavingTheSource)
{
    auto source = std::make_shared<DataBucket>(2, 3, 4, 5);
    source->fillData(0.0f);
    for (int i = 0; i < 120; i += 7)
        source->values()[i] = float(i) * 0.5f;
    // The target has the same 120 values in another shape and is filled with -1, so a size or
    // value that was not copied shows up.
    auto target = std::make_shared<DataBucket>(1, 1, 1, 120);
    target->fillData(-1.0f);
    source->cloneTo(target);
    EXPECT_EQ(target->getSize(), DataSize(2, 3, 4, 5));
    for (int i = 0; i < 120; ++i) {
        EXPECT_EQ(target->values()[i], (i % 7 == 0) ? float(i) * 0.5f : 0.0f) << i;
        EXPECT_EQ(source->values()[i], (i % 7 == 0) ? float(i) * 0.5f : 0.0f) << i;
    }
    EXPECT_EQ(source->getSize(), DataSize(2, 3, 4, 5));
    // Both sizes hold 24 values, but width and height are swapped, and that alone makes them
    // unequal.
    EXPECT_NE(DataSize(1, 2, 3, 4), DataSize(1, 2, 4, 3));
}

TEST_F(LogCapture, ThresholdPassesLevelsAtOrAboveIt)
{
    struct Case { int threshold; bool verbose, critical, fatal; };
    // A threshold of 1 drops verbose messages; 3 lies above fatal, the highest level, so nothing
    // passes.
    const Case cases[] = {{0, true, true, true}, {1, false, true, true}, {3, false, false, false}};
    for (const Case &c : cases) {
        events.clear();
        setLogLevel(c.threshold);
        EXPECT_EQ(getLogLevel(), c.threshold);
        logVerbose("v %d", 1);
        logCritical("c %s", "x");
        logFatal("f");
        std::vector<std::string> expected;
        if (c.verbose) expected.push_back("sink 0 v 1");
        if (c.critical) expected.push_back("sink 1 c x");
        if (c.fatal) expected.push_back("sink 2 f");
        EXPECT_EQ(events, expected) << "threshold " << c.threshold;
    }
}

TEST_F(LogCapture, LongMessageArrivesIntactAndEmptyAsEmpty)
{
    // Much longer than a usual fixed formatting buffer, so a cut message would be noticed.
    const std::string longText(5000, 'q');
    logCritical("%s!", longText.c_str());
    logCritical("%s", "");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "sink 1 " + longText + "!");
    // An empty message still reaches the sink, leaving just the space after the level.
    EXPECT_EQ(events[1], "sink 1 ");
}

TEST(ConsoleLogSink, LineHasZeroFilledStampAndLevelName)
{
    EXPECT_EQ(formatConsoleLine(2024, 3, 7, 9, 5, 1, Verbose, "NetWork forward begin."),
              "[2024/03/07 09:05:01][verbose] NetWork forward begin.");
    EXPECT_EQ(formatConsoleLine(2024, 12, 31, 23, 59, 58, Critical, "m"), "[2024/12/31 23:59:58][critical] m");
    EXPECT_EQ(formatConsoleLine(2024, 1, 1, 0, 0, 0, Fatal, "m"), "[2024/01/01 00:00:00][fatal] m");
    // A level outside the known three is named unknown instead of being rejected.
    EXPECT_EQ(formatConsoleLine(2024, 1, 1, 0, 0, 0, LogLevel(7), "m"), "[2024/01/01 00:00:00][unknown] m");
    // The real sink writes one such line to standard output.
    testing::internal::CaptureStdout();
    consoleLogSink(LogLevel(7), "hello");
    const std::string out = testing::internal::GetCapturedStdout();
    // The real stamp holds the current time, so only its length and fixed characters are compared.
    // The bracketed stamp takes 21 characters, and the level name starts right after it.
    EXPECT_EQ(out.size(), std::string("[2024/01/01 00:00:00][unknown] hello\n").size());
    EXPECT_EQ(out.substr(21), "[unknown] hello\n");
    EXPECT_EQ(out[0], '[');
    EXPECT_EQ(out[5], '/');
}

TEST_F(LogCapture, HoldingCheckFormatsNothingAndReachesNoSink)
{
    int handlerCalls = 0;
    // Counts the calls, since a condition that holds must not reach the handler.
    setFatalHandler([&](int, const char *) { return ++handlerCalls; }, 0);
    EXPECT_NO_THROW(EASYCNN_CHECK("EasyCNN::Test::holds", 1 + 1 == 2, "never %s", "shown"));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(handlerCalls, 0);
}

TEST_F(LogCapture, FailedCheckLogsTwoFatalLinesCallsHandlerThenFails)
{
    setFatalHandler(
        [this](int userValue, const char *message) {
            // Recorded in the same list as the sink lines, which shows that the handler runs after
            // both of them. The 42 given at registration comes back as userValue.
            events.push_back("handler " + std::to_string(userValue) + " " + message);
            return 0;
        },
        42);
    try {
        EASYCNN_CHECK("EasyCNN::ConvolutionLayer::setParamaters", false, "kernel size or step is %s.", "invalidate");
        // Reached only if the check returns; the handler returning 0 must not let execution
        // continue.
        FAIL() << "a failed check must not return";
    } catch (const CheckFailure &failure) {
        events.push_back("caught " + failure.function() + " " + failure.message());
    }
    ASSERT_EQ(events.size(), 4u);
    // rfind with start 0 can match only at the beginning, so this tests the prefix. The path and
    // line number vary and are left out of the comparison.
    EXPECT_EQ(events[0].rfind("sink 2 FILE:", 0), 0u) << events[0];
    EXPECT_NE(events[0].find("BucketAndLogTest.cpp,FUNCTION:EasyCNN::ConvolutionLayer::setParamaters,LINE:"),
              std::string::npos)
        << events[0];
    EXPECT_EQ(events[1], "sink 2 kernel size or step is invalidate.");
    EXPECT_EQ(events[2], "handler 42 kernel size or step is invalidate.");
    EXPECT_EQ(events[3], "caught EasyCNN::ConvolutionLayer::setParamaters kernel size or step is invalidate.");
}

TEST_F(LogCapture, FailedCheckWithoutHandlerStillFails)
{
    EXPECT_THROW(EASYCNN_CHECK("EasyCNN::X::y", false, "m"), CheckFailure);
    // The two fatal lines are logged even when no handler is set, and the exception follows.
    EXPECT_EQ(events.size(), 2u);
}
