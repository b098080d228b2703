// One corrected spectrum per request: averaging, flat-frame re-reads, soft
// segmental slices, the noise figure and stop requests.
#include "SpectrometerFixture.h"

#include "devices/spectrometer/SpectrometerReturnCodes.h"
#include "devices/spectrometer/StrayLightMatrix.h"

#include <QLoggingCategory>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Atomic because the manager may ask for the time on a reader thread while the test thread sets
// it.
std::atomic<int64_t> fakeNowNs { 0 };
int64_t fakeClock()
{
    return fakeNowNs.load();
}

// Runs each test on one four-pixel device at index 0, with a clock that moves only when the test
// moves it. Stray light correction starts switched off, so scripted frames come back as queued
// unless a test turns a correction on.
class ReadPathTest : public SpectrometerFixture
{
protected:
    void SetUp() override
    {
        SpectrometerFixture::SetUp();
        SpectrometerManager::setSteadyClock(&fakeClock);
        // Far from any cancellation, so the flat-frame rule is active.
        fakeNowNs = nextEpoch += 1000000000000LL;
        manager->setStrayLightEnabled(false);
        key = openUsb(0, script("SIM", "SIB~1", 4));
        sdk->clearCallLog();
    }
    void TearDown() override
    {
        // The clock is installed through a static call and not on one manager, so it has to be
        // taken out again or it could reach tests outside this fixture.
        SpectrometerManager::setSteadyClock(nullptr);
        SpectrometerFixture::TearDown();
    }
    // Counts integer reads of device 0 only; float reads and reads with frame numbers go through
    // other SDK methods.
    int reads() const { return sdk->callCount("getFormattedSpectrum", 0); }

    // Static because the test framework builds a new fixture object for each test, and the epoch
    // has to carry over.
    static int64_t nextEpoch;
    QString key;
};
int64_t ReadPathTest::nextEpoch = 0;

using V = QVector<double>;

TEST_F(ReadPathTest, SoftAverageIsTheMeanOfTheCorrectedFrames)
{
    // Stray light M = ½·I: each value becomes ⌊x − x/2 + ½⌋.
    StrayLightMatrix::Storage half = StrayLightMatrix::Storage::Identity(4, 4) * 0.5;
    manager->setStrayLightMatrix(key, std::make_shared<const StrayLightMatrix>(half, 4));
    manager->setStrayLightEnabled(true);
    manager->setSoftAverage(key, 3);
    sdk->queueFrames(0, { { 10, 20, 30, 40 }, { 12, 22, 32, 42 }, { 14, 24, 34, 44 } });
    V out;
    EXPECT_EQ(manager->getFormattedSpectrum(key, out), 4);
    // corrected frames: {5,10,15,20}, {6,11,16,21}, {7,12,17,22}
    EXPECT_EQ(out, V({ 6, 11, 16, 21 }));
    EXPECT_EQ(reads(), 3);
}

TEST_F(ReadPathTest, PerFrameNotesAreOffUnlessTheirCategoryIsOn)
{
    QLoggingCategory::setFilterRules(QString());  // the program's default
    ASSERT_EQ(manager->setSoftAverage(key, 2), 0);
    sdk->queueFrames(0, { { 1, 2, 3, 4 }, { 3, 4, 5, 6 } });
    clearLog();
    V out;
    EXPECT_EQ(manager->getFormattedSpectrum(key, out), 4);
    // The mean of the two frames proves that the averaging loop ran, so the notes are missing
    // because they are off and not because their code was skipped.
    EXPECT_EQ(out, V({ 2, 3, 4, 5 }));
    EXPECT_FALSE(logContains("soft average collect [1/2]"));
    EXPECT_FALSE(logContains("soft average collect [2/2]"));
}

TEST_F(ReadPathTest, FirstReadWithoutValuesLeavesOutAsItWas)
{
    manager->setNoiseFigure(key, V(4, 1.0), V(4, 1.0));
    sdk->queueZeroReads(0, 1, ZelSDKWrapper::ErrTimeout);
    // Three values for a four-pixel device, so a resize would show as well as an overwrite.
    V out { 7, 7, 7 };
    EXPECT_EQ(manager->getFormattedSpectrum(key, out), 0);
    EXPECT_EQ(out, V({ 7, 7, 7 }));
    EXPECT_TRUE(logContains("Data reading exception,readLen=0,err:"));
    EXPECT_TRUE(logLines().filter("readLen=0").first().contains("11"));
}

TEST_F(ReadPathTest, SoftAverageZeroReadsNothing)
{
    manager->setSoftAverage(key, 0);
    V out { 7, 7 };
    EXPECT_EQ(manager->getFormattedSpectrum(key, out), 0);
    // Unlike a failed read, an average of zero frames does change the output: it gets one zero for
    // each pixel, while the answer is still 0.
    EXPECT_EQ(out, V({ 0, 0, 0, 0 }));
    EXPECT_EQ(reads(), 0);
}

TEST_F(ReadPathTest, FlatFramesAreReadOnceMoreUnlessATriggerWasJustCancelled)
{
    // A flat frame is read again once, and whatever the second read brings is accepted. A
    // cancellation 1 s ago turns the second read off, one 3 s ago no longer does. The flat frames
    // are delivered before the scripted one, so the read count tells which rule applied.
    struct Case {
        const char *name;
        int64_t cancelAgoNs;  // < 0: no cancellation
        int flatFrames;
        int expectedReads;
        V expected;
    } cases[] = {
        { "no recent cancel: read again", -1, 1, 2, { 1, 2, 3, 4 } },
        { "3 s after a cancel: read again", 3000000000LL, 1, 2, { 1, 2, 3, 4 } },
        { "1 s after a cancel: accepted", 1000000000LL, 1, 1, { 9, 9, 9, 9 } },
        { "flat twice: accepted", -1, 2, 2, { 9, 9, 9, 9 } },
    };
    for (const Case &c : cases) {
        // Puts 100 s between the rows. Without this step the cancellation of the third row would
        // still be recent in the fourth, whose first flat frame would then be accepted at once.
        fakeNowNs += 100000000000LL;
        if (c.cancelAgoNs >= 0) {
            const int64_t now = fakeNowNs.load();
            // The clock goes back just for the cancellation, which is thereby stamped 1 s or 3 s
            // before the read, and then returns to the present.
            fakeNowNs = now - c.cancelAgoNs;
            manager->cancelExternalTrigger(key);
            fakeNowNs = now;
        }
        sdk->clearCallLog();
        sdk->queueFlatFrames(0, c.flatFrames, 9.0);
        sdk->queueFrames(0, { { 1, 2, 3, 4 } });
        V out;
        EXPECT_EQ(manager->getFormattedSpectrum(key, out), 4) << c.name;
        EXPECT_EQ(reads(), c.expectedReads) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
        V drain;
        // In the third row the flat frame is accepted at once, and in the fourth both reads are
        // flat. Either way 1, 2, 3, 4 stays queued and would be served to a later read.
        if (c.expectedReads == 1 || c.flatFrames == 2)
            manager->getFormattedSpectrum(key, drain);  // use up the unread scripted frame
    }
    EXPECT_TRUE(logContains("Formatted Spectrum read faild. retry:"));
}

TEST_F(ReadPathTest, SoftSegmentalSumsSlicesAndScalesTheNoiseFigure)
{
    ASSERT_EQ(manager->setLongIntegration(key, SegmentalSoft, 3000000), 0);
    // 10 s in slices of 3 s makes three whole slices; the last second is not measured.
    ASSERT_EQ(manager->setIntegrationTime(key, 10000000), 0);
    EXPECT_EQ(sdk->deviceIntegrationTime(0), 3000000u);  // the device integrates one slice
    const V slope { 0.001, 0.002, 0.0, 0.01 };
    const V offset { 1, 2, 3, 4 };
    ASSERT_EQ(manager->setNoiseFigure(key, slope, offset), 0);
    sdk->clearCallLog();
    sdk->queueFrames(0, { { 100, 200, 300, 400 }, { 110, 210, 310, 410 }, { 120, 220, 320, 420 } });
    V out;
    EXPECT_EQ(manager->getFormattedSpectrum(key, out), 4);
    EXPECT_EQ(reads(), 3);
    // sum − (3000·slope + offset)·3
    EXPECT_EQ(out, V({ 330 - 12, 630 - 24, 930 - 9, 1230 - 102 }));
    EXPECT_TRUE(logContains("segmental collect [3/3]"));

    // Without soft segmental reading the single frame still has the scaled figure.
    sdk->queueFrames(0, { { 100, 200, 300, 400 } });
    EXPECT_EQ(manager->getFormattedSpectrum(key, out, false), 4);
    // One frame was read, yet the figure is still taken three times, as the factor follows the
    // slices that are set and not the frames read.
    EXPECT_EQ(out, V({ 100 - 12, 200 - 24, 300 - 9, 400 - 102 }));
}

TEST_F(ReadPathTest, AutoBasingStatusSwitchesTheNoiseFigure)
{
    // 2500 µs is cut to 2 whole milliseconds, so the figure is 2 · 10 + 5 = 25 and 100 becomes 75.
    // With 2.5 ms it would be 30.
    ASSERT_EQ(manager->setIntegrationTime(key, 2500), 0);  // t_ms = 2
    ASSERT_EQ(manager->setNoiseFigure(key, V(4, 10.0), V(4, 5.0)), 0);
    SPECTROMETER_DEVICE_INFO record = manager->getDeviceInfo(key);
    EXPECT_EQ(record.autoBasingStatus, 255);
    struct Case { uint8_t status; V expected; } cases[] = {
        { 255, { 75, 76, 77, 78 } },
        { 1, { 75, 76, 77, 78 } },
        { 0, { 100, 101, 102, 103 } },
    };
    for (const Case &c : cases) {
        // Changes only this local copy of the record. The manager's own status stays 255, which is
        // why the full read at the end still subtracts.
        record.autoBasingStatus = c.status;
        V spectrum { 100, 101, 102, 103 };
        manager->applyNoiseFigure(key, spectrum, record);
        EXPECT_EQ(spectrum, c.expected) << int(c.status);
    }
    sdk->queueFrames(0, { { 100, 101, 102, 103 } });
    V out;
    manager->getFormattedSpectrum(key, out);
    EXPECT_EQ(out, V({ 75, 76, 77, 78 }));  // a device never told otherwise subtracts
}

TEST_F(ReadPathTest, NoiseFigureOfAnotherLengthIsSkipped)
{
    // Slope and offset are each wrong once, because both must have one value for each of the four
    // pixels.
    EXPECT_EQ(manager->setNoiseFigure(key, V(3, 1.0), V(4, 1.0)), SpectrometerReturnCodes::NoiseFigureLengthMismatch);
    EXPECT_EQ(manager->setNoiseFigure(key, V(4, 1.0), V(5, 1.0)), SpectrometerReturnCodes::NoiseFigureLengthMismatch);
    EXPECT_EQ(manager->setNoiseFigure("NONE-1", V(4, 1.0), V(4, 1.0)), -2);
    ASSERT_EQ(manager->setNoiseFigure(key, V(4, 1.0), V(4, 1.0)), 0);
    V shorter { 50, 50 };
    // The stored figure fits the device, but this spectrum has only two values. It is left whole
    // and the mismatch is logged, as subtracting part of a figure would distort it.
    manager->applyNoiseFigure(key, shorter, manager->getDeviceInfo(key));
    EXPECT_EQ(shorter, V({ 50, 50 }));
    EXPECT_TRUE(logContains("SIM-1:The noise figure length is not too"));
    EXPECT_EQ(manager->clearNoiseFigure(key), 0);
    sdk->queueFrames(0, { { 100, 101, 102, 103 } });
    V out;
    manager->getFormattedSpectrum(key, out);
    EXPECT_EQ(out, V({ 100, 101, 102, 103 }));
}

TEST_F(ReadPathTest, StopRequestEndsAnAveragedReadInFlight)
{
    manager->setSoftAverage(key, 1000);
    manager->setIntegrationTime(key, 2000);
    sdk->setReadLatencyFactor(0, 1.0);  // 2 ms per frame keeps the read in flight
    V out;
    int answer = -1;
    std::thread reader([&] { answer = manager->getFormattedSpectrum(key, out); });
    // Three reads show that the averaging is under way before the stop is sent. At 2 ms a frame,
    // the 1000 frames leave about two seconds for it to arrive.
    while (reads() < 3)
        std::this_thread::yield();
    EXPECT_EQ(manager->stopCollect(key), 0);  // does not wait for the device lock
    reader.join();
    EXPECT_EQ(answer, 4);
    EXPECT_LT(reads(), 1000);
    EXPECT_TRUE(logContains("avg collect terminated"));
    // The sum is divided by the number of frames really added. Dividing by the 1000 that were
    // asked for would give far smaller values.
    EXPECT_EQ(out, V({ 1000, 1001, 1002, 1003 }));  // the dark level of every frame added
    // The request is used up by the read it ended; left set, it would cut the next one short.
    EXPECT_EQ(manager->getDeviceInfo(key).terminateRequested, 0);
    EXPECT_EQ(manager->stopCollect("NONE-1"), -2);
}

TEST_F(ReadPathTest, StopRequestEndsASegmentalRead)
{
    manager->setLongIntegration(key, SegmentalSoft, 1000);
    manager->setIntegrationTime(key, 1000000);  // 1000 slices
    sdk->setReadLatencyFactor(0, 1.0);
    V out;
    std::thread reader([&] { manager->getFormattedSpectrum(key, out); });
    while (reads() < 3)
        std::this_thread::yield();
    manager->stopCollect(key);
    reader.join();
    EXPECT_LT(reads(), 1000);
    // One stop has to end both levels, the averaging within a slice and the loop over the slices,
    // and each logs its own end.
    EXPECT_TRUE(logContains("avg collect terminated"));
    EXPECT_TRUE(logContains("segmental collect terminated"));
}

TEST_F(ReadPathTest, AnAbortEndsALongReadWithoutASpectrumAndLeavesTheNextRead)
{
    // A minute per frame, three frames averaged: only the abort can end this read in time.
    manager->setSoftAverage(key, 3);
    manager->setIntegrationTime(key, 60000000);
    sdk->setReadLatencyFactor(0, 1.0);
    V out { 7, 7, 7, 7 };
    std::atomic<int> answer { -1 };
    // Polled by the test thread while the read runs, so it must be atomic. It is set after the
    // answer, once the read has returned.
    std::atomic<bool> done { false };
    std::thread reader([&] {
        answer = manager->getFormattedSpectrum(key, out);
        done = true;
    });
    // An abort before the device has been asked for a frame would find nothing to end.
    while (reads() < 1)
        std::this_thread::yield();
    // Repeated while the read goes on: an abort that came just before the device began to
    // integrate has nothing to end.
    while (!done.load()) {
        EXPECT_EQ(manager->abortRead(key), 0);  // does not wait for the device lock
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    reader.join();
    EXPECT_EQ(answer.load(), 0);         // no spectrum: the cancelled frame is not one
    EXPECT_EQ(out, V({ 7, 7, 7, 7 }));   // left as it was
    EXPECT_EQ(reads(), 1);               // neither read again nor averaged on
    EXPECT_EQ(manager->getDeviceInfo(key).terminateRequested, 0);

    // The next read is whole.
    manager->setSoftAverage(key, 1);
    manager->setIntegrationTime(key, 1000);
    sdk->queueFrames(0, { { 1, 2, 3, 4 } });
    EXPECT_EQ(manager->getFormattedSpectrum(key, out), 4);
    EXPECT_EQ(out, V({ 1, 2, 3, 4 }));
    EXPECT_EQ(manager->abortRead("NONE-1"), -2);
}

TEST_F(ReadPathTest, FrameNumbersFollowTheLastRead)
{
    int16_t a = -1, b = -1;
    EXPECT_EQ(manager->getFrameNumbers(key, &a, &b), SpectrometerReturnCodes::NoFrameNumbers);
    EXPECT_EQ(manager->getFrameNumbers("NONE-1", &a, &b), -2);
    ZelSimDeviceScript s = script("SIM", "SIB~2", 4);
    // With this status the manager reads through the SDK call that appends frame numbers, as the
    // count at the end confirms.
    s.frameNumberStatus = 1;
    const QString numbered = openUsb(1, s);
    V out;
    manager->getFormattedSpectrum(numbered, out);
    manager->getFormattedSpectrum(numbered, out);
    EXPECT_EQ(manager->getFrameNumbers(numbered, &a, &b), 0);
    // The numbers of the second read have replaced those of the first.
    EXPECT_EQ(a, 2);  // the simulated device numbers its frames 1, 2, …
    EXPECT_EQ(b, 3);
    EXPECT_EQ(sdk->callCount("getFormattedAppendFrameNumberSpectrum", 1), 2);
}

TEST_F(ReadPathTest, FloatDevicesUseTheFloatRead)
{
    ZelSimDeviceScript s = script("SIM", "SIB~3", 4);
    s.dataType = 1;
    const QString floating = openUsb(2, s);
    V out;
    EXPECT_EQ(manager->getFormattedSpectrum(floating, out), 4);
    EXPECT_EQ(sdk->callCount("getFloatFormattedSpectrum", 2), 1);
    // The integer call must not be made as well, either before the float read or in place of it.
    EXPECT_EQ(sdk->callCount("getFormattedSpectrum", 2), 0);
}

TEST_F(ReadPathTest, UnknownKeysAnswerNoDevice)
{
    V out;
    float t = 0;
    int16_t mode = 0;
    int slice = 0;
    EXPECT_EQ(manager->getFormattedSpectrum("NONE-1", out), -2);
    EXPECT_EQ(manager->getWavelengths("NONE-1", out), -2);
    EXPECT_EQ(manager->setIntegrationTime("NONE-1", 5), -2);
    EXPECT_EQ(manager->setLongIntegration("NONE-1", 2, 5), -2);
    EXPECT_EQ(manager->getLongIntegration("NONE-1", &mode, &slice), -2);
    // This result is unsigned and cannot carry -2, so an unknown key answers 1. For the same
    // reason the switch for the nonlinear correction below answers false.
    EXPECT_EQ(manager->getEffectiveIntegrationTime("NONE-1"), 1u);
    EXPECT_EQ(manager->cancelExternalTrigger("NONE-1"), -2);
    EXPECT_EQ(manager->setSoftAverage("NONE-1", 2), -2);
    EXPECT_EQ(manager->getCurrentTemperature("NONE-1", &t), -2);
    EXPECT_EQ(manager->compensateTemperatureShift("NONE-1", out), -2);
    EXPECT_EQ(manager->getLastBUSReadTimeUS("NONE-1"), -2.0);
    EXPECT_EQ(manager->getColumnSpectrum("NONE-1", 0, nullptr, 0), -2);
    EXPECT_FALSE(manager->setNonlinearCorrectionEnabled("NONE-1", true));
    // The keys are turned down before any SDK call. The check relies on SetUp having cleared the
    // calls made while opening the device.
    EXPECT_TRUE(sdk->callLog().isEmpty());
}

} // namespace
