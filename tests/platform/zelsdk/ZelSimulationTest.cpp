// The simulated spectrometer SDK: devices behave as scripted, answer errors on
// demand, and every call is logged with overlapping calls detected.
#include "platform/zelsdk/ZelSDKWrapper.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// Checks the simulated spectrometer from opening a device to the frames it computes, the errors
// and frames queued for it, and the call log. A test fills a script, attaches it at an index,
// opens that index and then calls the SDK, since a closed device answers with an error. Unless a
// frame is queued, counts follow from the dark level, the lamp peaks, the integration time and the
// outputs in the light path. All tests share one SDK instance, so the fixture resets it before and
// after each of them. Tests with a second thread join it before they read its plain results.
class ZelSimulationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sdk = ZelSDKWrapper::getInstance();
        sdk->resetSimulation();
    }
    // One test lowers the log limit on the shared instance; it is set back here so that later
    // tests can count all of their calls.
    void TearDown() override
    {
        sdk->resetSimulation();
        sdk->setCallLogLimit(200000);
    }

    // The dark level in counts is b + k times the integration time in ms. With k = 0 it does not
    // depend on the integration time, so tests can compare frames with a constant.
    static ZelSimDeviceScript flatDarkScript(int pixels, double b, double k)
    {
        ZelSimDeviceScript s;
        s.pixelCount = pixels;
        s.darkLevel = b;
        s.darkSlope = k;
        return s;
    }

    ZelSDKWrapper *sdk = nullptr;
};

TEST_F(ZelSimulationTest, EmptyIndexRefusesToOpenAndOpenIndexOpensAgain)
{
    int err = 0;
    sdk->openSpectrometer(3, &err);
    EXPECT_EQ(err, ZelSDKWrapper::ErrNoDevice);

    sdk->attachUsbDevice(3, ZelSimDeviceScript());
    sdk->openSpectrometer(3, &err);
    EXPECT_EQ(err, 0);
    // Opening an index that is already open is not an error.
    sdk->openSpectrometer(3, &err);
    EXPECT_EQ(err, 0);
    EXPECT_TRUE(sdk->isDeviceOpen(3));
}

TEST_F(ZelSimulationTest, ClosedDeviceAnswersNotOpen)
{
    sdk->attachUsbDevice(0, ZelSimDeviceScript());
    int err = 0;
    double frame[16];
    EXPECT_EQ(sdk->getFormattedSpectrum(0, &err, frame, 16), 0);
    EXPECT_EQ(err, ZelSDKWrapper::ErrNotOpen);
    sdk->openSpectrometer(0, &err);
    sdk->closeSpectrometer(0, &err);
    EXPECT_EQ(err, 0);
    // Closing brings back the same error as never having opened; the device is still attached.
    sdk->getFormattedSpectrumLength(0, &err);
    EXPECT_EQ(err, ZelSDKWrapper::ErrNotOpen);
}

TEST_F(ZelSimulationTest, ChannelsReportTheirOwnModelAndSerial)
{
    ZelSimDeviceScript s;
    s.channels = { { "DUO", "AAB~0001" }, { "DUO", "AAC~0002" } };
    sdk->attachUsbDevice(1, s);
    int err = 0;
    sdk->openSpectrometer(1, &err);
    EXPECT_EQ(sdk->getChannelCount(1, &err), 2);
    char model[32], serial[32];
    // getModel and getSerialNumber take no channel; they answer for the one selected here, so the
    // selection has to come first.
    sdk->setCurMulChanIndex(1, &err, 1);
    sdk->getModel(1, &err, model, 32);
    sdk->getSerialNumber(1, &err, serial, 32);
    EXPECT_STREQ(model, "DUO");
    EXPECT_STREQ(serial, "AAC~0002");
    // Two channels allow the indexes 0 and 1. The refused 2 must leave channel 1 selected.
    sdk->setCurMulChanIndex(1, &err, 2);
    EXPECT_EQ(err, ZelSDKWrapper::ErrBadArgument);
    EXPECT_EQ(sdk->selectedChannel(1), 1);
}

// The dark level is b + k·t_ms; integer devices report whole counts.
TEST_F(ZelSimulationTest, DarkLevelGrowsWithIntegrationTime)
{
    sdk->attachUsbDevice(0, flatDarkScript(8, 1000.0, 0.5));
    int err = 0;
    sdk->openSpectrometer(0, &err);
    // The times are in µs and the slope is per ms: 100000 µs are 100 ms, so 1000 + 0.5 * 100 =
    // 1050.
    struct Case { uint32_t us; double expected; } cases[] = {
        { 1000, 1000.5 + 0.5 }, // 1000.5 rounds half up to 1001
        { 100000, 1050.0 },
        { 2000000, 2000.0 },
    };
    for (const Case &c : cases) {
        sdk->setIntegrationTimeMicrosec(0, &err, c.us);
        double frame[8] = {};
        ASSERT_EQ(sdk->getFormattedSpectrum(0, &err, frame, 8), 8);
        for (double v : frame)
            EXPECT_DOUBLE_EQ(v, c.expected) << c.us;
    }
}

// A closed shutter keeps the lamp off the detector: the frame is the dark b + k·t alone.
TEST_F(ZelSimulationTest, AClosedShutterLeavesTheDark)
{
    ZelSimDeviceScript s = flatDarkScript(8, 1000.0, 0.5);
    // With a width of 1e6 nm the Gaussian is practically 1 on the whole axis: even 1000 nm from
    // the centre it is only about 5e-7 lower.
    s.peaks = {{0.0, 1e6, 100.0}}; // a flat lamp of 100 counts per ms
    // Names the output and its number; the number is the 1 passed to setPWMShutterStatus below.
    s.shutterOutput = "PWMShutter/1";
    sdk->attachUsbDevice(0, s);
    int err = 0;
    sdk->openSpectrometer(0, &err);
    sdk->setIntegrationTimeMicrosec(0, &err, 10000);
    // State 1 shuts the light out and state 0 lets it in. Returning to 0 shows that the lamp comes
    // back in full.
    const struct { int16_t state; double expected; } cases[] = {
        {0, 1000.0 + 5.0 + 1000.0}, // dark 1005 plus 10 ms of lamp
        {1, 1005.0},
        {0, 2005.0},
    };
    for (const auto &c : cases) {
        sdk->setPWMShutterStatus(0, &err, 1, c.state);
        ASSERT_EQ(err, 0);
        double frame[8] = {};
        ASSERT_EQ(sdk->getFormattedSpectrum(0, &err, frame, 8), 8);
        for (double v : frame)
            EXPECT_NEAR(v, c.expected, 1.0) << c.state;
    }
    // The other PWM channel is not the shutter.
    sdk->setPWMShutterStatus(0, &err, 2, 1);
    // The loop ended with the shutter open, so a frame of 1005 here would mean that output 2 had
    // closed it.
    double frame[8] = {};
    sdk->getFormattedSpectrum(0, &err, frame, 8);
    EXPECT_NEAR(frame[0], 2005.0, 1.0);
}

// The absorber, swung in by its output, passes its share of the lamp; the dark stays whole.
TEST_F(ZelSimulationTest, AnAbsorberInThePathPassesItsTransmittance)
{
    ZelSimDeviceScript s = flatDarkScript(8, 1000.0, 0.5);
    s.peaks = {{0.0, 1e6, 100.0}}; // a flat lamp of 100 counts per ms
    s.shutterOutput = "PWMShutter/1";
    s.absorberOutput = "GPIO/2";
    // A quarter of the 1000 lamp counts passes: 1005 + 250 = 1255. The factor does not touch the
    // 1005 of dark.
    s.absorberTransmittance = 0.25;
    sdk->attachUsbDevice(0, s);
    int err = 0;
    sdk->openSpectrometer(0, &err);
    sdk->setIntegrationTimeMicrosec(0, &err, 10000);
    // The rows run in order on one device, and both outputs are set for each row, so no row
    // depends on what the one before it left.
    const struct { int level; int shutter; double expected; } cases[] = {
        {0, 0, 1005.0 + 1000.0},        // dark 1005 plus 10 ms of lamp
        {1, 0, 1005.0 + 0.25 * 1000.0}, // a quarter of the lamp through the absorber
        {1, 1, 1005.0},                 // the shutter shut as well: the dark
        {0, 0, 2005.0},                 // swung out again
    };
    for (const auto &c : cases) {
        sdk->setGPIOX(0, &err, 2, c.level);
        ASSERT_EQ(err, 0);
        sdk->setPWMShutterStatus(0, &err, 1, int16_t(c.shutter));
        double frame[8] = {};
        ASSERT_EQ(sdk->getFormattedSpectrum(0, &err, frame, 8), 8);
        for (double v : frame)
            EXPECT_NEAR(v, c.expected, 1.0) << c.level << c.shutter;
    }
    // Another output swings nothing.
    sdk->setGPIOX(0, &err, 1, 1);
    // The last row left the absorber out and the shutter open. If output 1 moved the absorber,
    // this frame would show 1255.
    double frame[8] = {};
    sdk->getFormattedSpectrum(0, &err, frame, 8);
    EXPECT_NEAR(frame[0], 2005.0, 1.0);
}

TEST_F(ZelSimulationTest, SaturationDependsOnDataType)
{
    ZelSimDeviceScript s = flatDarkScript(4, 1000.0, 100.0);
    sdk->attachUsbDevice(0, s);
    // Changed after the first attach: device 0 is attached with the default data type, device 1
    // with type 1.
    s.dataType = 1;
    sdk->attachUsbDevice(1, s);
    int err = 0;
    double frame[4];
    for (int index : { 0, 1 }) {
        sdk->openSpectrometer(index, &err);
        // 10 s are 10000 ms, so the dark level alone would be 1000 + 100 * 10000 = 1001000, above
        // both limits.
        sdk->setIntegrationTimeMicrosec(index, &err, 10000000);  // 1e6 counts unclamped
    }
    sdk->getFormattedSpectrum(0, &err, frame, 4);
    EXPECT_EQ(frame[0], 65535.0);
    // The device with data type 1 is read through the float call, and its frames clamp at 262144
    // instead of 65535.
    sdk->getFloatFormattedSpectrum(1, &err, frame, 4);
    EXPECT_EQ(frame[0], 262144.0);
    EXPECT_EQ(sdk->getDataType(1, &err), 1);
}

TEST_F(ZelSimulationTest, PeaksSitOnTheWavelengthAxis)
{
    ZelSimDeviceScript s = flatDarkScript(101, 0.0, 0.0);
    // Pixel i sits at 500 + i + 0.001 * i * i nm, so the axis is slightly curved: pixel 10 is at
    // 510.1 nm and pixel 100 at 610 nm.
    s.wavelengthPolynomial = { 500.0, 1.0, 0.001 };
    s.peaks = { { 550.0, 2.0, 10.0 } };
    // Float frames keep fractions, which the 1e-9 tolerance below needs; whole counts would miss
    // it.
    s.dataType = 1;
    sdk->attachUsbDevice(0, s);
    int err = 0;
    sdk->openSpectrometer(0, &err);
    QVector<double> nm(101), counts(101);
    ASSERT_EQ(sdk->getWavelengths(0, &err, nm.data(), 101), 101);
    EXPECT_DOUBLE_EQ(nm[0], 500.0);
    EXPECT_DOUBLE_EQ(nm[10], 500.0 + 10.0 + 0.1);
    EXPECT_DOUBLE_EQ(nm[100], 500.0 + 100.0 + 10.0);
    sdk->setIntegrationTimeMicrosec(0, &err, 100000);  // 100 ms
    ASSERT_EQ(sdk->getFloatFormattedSpectrum(0, &err, counts.data(), 101), 101);
    for (int i = 0; i < 101; ++i) {
        // The expected value uses the wavelengths the device reported. 10 counts per ms over 100
        // ms give a height of 1000; pixel 48 at 550.304 nm has d = 0.152 and about 988.5 counts.
        const double d = (nm[i] - 550.0) / 2.0;
        EXPECT_NEAR(counts[i], 1000.0 * std::exp(-0.5 * d * d), 1e-9) << i;
    }
}

TEST_F(ZelSimulationTest, AResponseScaleBendsTheLitCountsAndAnotherLampTakesOver)
{
    ZelSimDeviceScript s = flatDarkScript(3, 500.0, 0.0);
    s.wavelengthPolynomial = { 500.0, 10.0 };
    s.peaks = { { 510.0, 5.0, 300.0 } };
    s.dataType = 1;
    // Lit counts follow scale * (1 - exp(-exposure / scale)). At 100 ms the exposure of 30000
    // gives about 27858 counts, so the frame holds about 28358 with the dark level.
    s.responseScale = 200000.0;
    sdk->attachUsbDevice(0, s);
    int err = 0;
    sdk->openSpectrometer(0, &err);
    QVector<double> counts(3);
    for (double ms : { 10.0, 100.0, 180.0 }) {
        sdk->setIntegrationTimeMicrosec(0, &err, uint32_t(ms * 1000));
        ASSERT_EQ(sdk->getFloatFormattedSpectrum(0, &err, counts.data(), 3), 3);
        // The dark level stays linear; only the light falls behind its exposure.
        const double exposure = 300.0 * ms; // pixel 1 sits on the peak
        EXPECT_NEAR(counts[1], 500.0 + 200000.0 * (1.0 - std::exp(-exposure / 200000.0)), 1e-6) << ms;
    }
    // Replaces the lamp of a device that is already open. With an empty list the next frame is the
    // dark level alone, 500 at any integration time, because the slope is 0.
    sdk->setPeaks(0, {});
    EXPECT_TRUE(sdk->peaks(0).isEmpty());
    ASSERT_EQ(sdk->getFloatFormattedSpectrum(0, &err, counts.data(), 3), 3);
    EXPECT_DOUBLE_EQ(counts[1], 500.0);
}

TEST_F(ZelSimulationTest, SeededNoiseRepeatsAndHasTheScriptedSpread)
{
    ZelSimDeviceScript s = flatDarkScript(4096, 5000.0, 0.0);
    s.noiseSigma = 20.0;
    // Both devices get the same seed, and each frame is the first read of its device. Equal frames
    // show that the noise follows from the seed and not from the device index.
    s.seed = 77;
    s.dataType = 1;
    sdk->attachUsbDevice(0, s);
    sdk->attachUsbDevice(1, s);
    int err = 0;
    QVector<double> a(4096), b(4096);
    sdk->openSpectrometer(0, &err);
    sdk->openSpectrometer(1, &err);
    sdk->getFloatFormattedSpectrum(0, &err, a.data(), 4096);
    sdk->getFloatFormattedSpectrum(1, &err, b.data(), 4096);
    EXPECT_EQ(a, b);
    // The mean has to be complete before the second loop, which sums squared deviations from it
    // and divides by n - 1.
    double mean = 0, var = 0;
    for (double v : a)
        mean += v / a.size();
    for (double v : a)
        var += (v - mean) * (v - mean) / (a.size() - 1);
    EXPECT_NEAR(mean, 5000.0, 2.0);           // 5 standard errors
    // With 4096 values the standard error of the spread is about 20 / sqrt(2 * 4095) = 0.22, so
    // 1.2 leaves a little over five of them.
    EXPECT_NEAR(std::sqrt(var), 20.0, 1.2);
}

TEST_F(ZelSimulationTest, FlatFramesZeroReadsAndScriptedFramesOnDemand)
{
    sdk->attachUsbDevice(0, flatDarkScript(3, 10.0, 0.0));
    int err = 0;
    sdk->openSpectrometer(0, &err);
    // A queued frame replaces the computed one for a single read; without it this device would
    // give 10 on each pixel.
    sdk->queueFrames(0, { { 1, 2, 3 } });
    double f[3];
    ASSERT_EQ(sdk->getFormattedSpectrum(0, &err, f, 3), 3);
    EXPECT_EQ(QVector<double>({ f[0], f[1], f[2] }), QVector<double>({ 1, 2, 3 }));
    // One read returns no pixels and the code 11. The queued flat frame after it is delivered with
    // err back at 0.
    sdk->queueZeroReads(0, 1, 11);
    EXPECT_EQ(sdk->getFormattedSpectrum(0, &err, f, 3), 0);
    EXPECT_EQ(err, 11);
    sdk->queueFlatFrames(0, 1, 42.0);
    EXPECT_EQ(sdk->getFormattedSpectrum(0, &err, f, 3), 3);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(QVector<double>({ f[0], f[1], f[2] }), QVector<double>({ 42, 42, 42 }));
    // Covers one wavelength read: all pixels get the same value, so first and last agree. The
    // second read has the real axis again, where they differ.
    sdk->queueFlatWavelengths(0, 1);
    double nm[3];
    sdk->getWavelengths(0, &err, nm, 3);
    EXPECT_EQ(nm[0], nm[2]);
    sdk->getWavelengths(0, &err, nm, 3);
    EXPECT_NE(nm[0], nm[2]);
}

TEST_F(ZelSimulationTest, ACancelEndsTheIntegrationOfAReadInFlightAndNoLaterRead)
{
    // A read lasts its integration time: here a minute, unless it is cancelled.
    ZelSimDeviceScript script = flatDarkScript(3, 10.0, 0.0);
    // Scales how long a read blocks, relative to the integration time. At 1.0 the 60000000 µs set
    // below would hold the read for a full minute.
    script.readLatencyFactor = 1.0;
    sdk->attachUsbDevice(0, script);
    int err = 0;
    sdk->openSpectrometer(0, &err);
    sdk->setIntegrationTimeMicrosec(0, &err, 60000000);
    double f[3] = { -1, -1, -1 };
    // Atomic because this thread polls it while the reader runs. The value -1 means not finished;
    // readErr and f are plain variables and may be read only after join().
    std::atomic<int> count { -1 };
    int readErr = -1;
    std::thread reader([&] { count = sdk->getFormattedSpectrum(0, &readErr, f, 3); });
    // The call is logged on entry, so a count of 1 shows that the reader is inside the call, but
    // not yet that its integration has begun.
    while (sdk->callCount("getFormattedSpectrum", 0) < 1)
        std::this_thread::yield();
    // Repeated until the read ends: a cancel just before the integration began ends nothing.
    while (count.load() < 0) {
        int cancelErr = -1;
        // Made on purpose while another thread is inside a read of the same device; the check of
        // violations() below expects that this is not recorded as an overlap.
        sdk->cancelExternalTrigger(0, &cancelErr);
        EXPECT_EQ(cancelErr, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    reader.join();
    // The flat frame of an exposure that never ended; no error.
    EXPECT_EQ(count.load(), 3);
    EXPECT_EQ(readErr, 0);
    // The array started at -1, so the zeros were written by the cancelled read. A completed
    // exposure would have given 10.
    EXPECT_EQ(QVector<double>({ f[0], f[1], f[2] }), QVector<double>({ 0, 0, 0 }));
    EXPECT_TRUE(sdk->violations().isEmpty());

    // A cancel with no read in flight leaves the next read whole.
    sdk->cancelExternalTrigger(0, &err);
    // Shortened to 1 ms first, because this read runs its whole time. A frame of 10 instead of 0
    // shows that the earlier cancel was not kept for it.
    sdk->setIntegrationTimeMicrosec(0, &err, 1000);
    ASSERT_EQ(sdk->getFormattedSpectrum(0, &err, f, 3), 3);
    EXPECT_EQ(QVector<double>({ f[0], f[1], f[2] }), QVector<double>({ 10, 10, 10 }));
}

// A device the scenario names as waiting for its trigger reads at once while free running; in a
// triggered mode a read gives its frame only after a trigger (one fired before the read counts),
// and a read cancelled while it waits gives the flat frame of an exposure that never began.
TEST_F(ZelSimulationTest, ADeviceThatWaitsForItsTriggerGivesAFrameOnlyAfterOne)
{
    QString why;
    // The list holds USB indexes of devices defined in the same scenario; here it makes device 0
    // wait for triggers.
    ASSERT_TRUE(sdk->loadScenario("{\"triggerWaits\":[0],\"devices\":[{\"usb\":0,\"pixelCount\":3,"
                                  "\"darkLevel\":10,\"darkSlope\":0}]}",
                                  &why))
        << why.toStdString();
    int err = 0;
    sdk->openSpectrometer(0, &err);
    sdk->setIntegrationTimeMicrosec(0, &err, 1000);
    double f[3] = {-1, -1, -1};
    // No trigger mode has been set yet, so the device runs free and this read returns without a
    // trigger.
    ASSERT_EQ(sdk->getFormattedSpectrum(0, &err, f, 3), 3);
    EXPECT_EQ(QVector<double>({f[0], f[1], f[2]}), QVector<double>({10, 10, 10}));

    sdk->setTriggerMode(0, &err, 1);
    // A trigger that came before the read is the read's.
    sdk->fireExternalTrigger(0);
    // Cleared to -1 so that the 10s of the previous read cannot pass for a new frame.
    std::fill(f, f + 3, -1.0);
    ASSERT_EQ(sdk->getFormattedSpectrum(0, &err, f, 3), 3);
    EXPECT_EQ(QVector<double>({f[0], f[1], f[2]}), QVector<double>({10, 10, 10}));

    // No trigger: the read waits until it is cancelled, and gives a flat frame.
    std::atomic<int> count {-1};
    int readErr = -1;
    std::fill(f, f + 3, -1.0);
    // The earlier trigger was used up by the read before; if it were still pending, this read
    // would return 10s instead of the flat zeros.
    std::thread waiting([&] { count = sdk->getFormattedSpectrum(0, &readErr, f, 3); });
    // Repeated until the read ends: a cancel before the read began its wait ends nothing.
    while (count.load() < 0) {
        sdk->cancelExternalTrigger(0, &err);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    waiting.join();
    EXPECT_EQ(count.load(), 3);
    EXPECT_EQ(readErr, 0);
    EXPECT_EQ(QVector<double>({f[0], f[1], f[2]}), QVector<double>({0, 0, 0}));

    // A trigger during the wait ends it with the frame.
    count = -1;
    std::fill(f, f + 3, -1.0);
    std::thread triggered([&] { count = sdk->getFormattedSpectrum(0, &readErr, f, 3); });
    // May arrive before the reader has entered its wait or during it. Both orders give the frame,
    // since a trigger fired early counts for the next read, so no synchronisation is needed.
    sdk->fireExternalTrigger(0);
    triggered.join();
    EXPECT_EQ(count.load(), 3);
    EXPECT_EQ(QVector<double>({f[0], f[1], f[2]}), QVector<double>({10, 10, 10}));
    EXPECT_TRUE(sdk->violations().isEmpty());
}

TEST_F(ZelSimulationTest, FrameNumbersIncrement)
{
    ZelSimDeviceScript s = flatDarkScript(4, 0, 0);
    s.frameNumberStatus = 1;
    sdk->attachUsbDevice(0, s);
    int err = 0;
    sdk->openSpectrometer(0, &err);
    EXPECT_EQ(sdk->getFrameNumberStatus(0, &err), 1);
    double f[4];
    uint16_t a1 = 0, b1 = 0, a2 = 0, b2 = 0;
    sdk->getFormattedAppendFrameNumberSpectrum(0, &err, f, 4, &a1, &b1);
    sdk->getFormattedAppendFrameNumberSpectrum(0, &err, f, 4, &a2, &b2);
    // Only the step between two reads is checked, for both numbers; the starting values are left
    // open.
    EXPECT_EQ(a2, a1 + 1);
    EXPECT_EQ(b2, b1 + 1);
}

TEST_F(ZelSimulationTest, ScriptedErrorsLastForTheGivenNumberOfCalls)
{
    sdk->attachUsbDevice(0, flatDarkScript(4, 0, 0));
    sdk->attachUsbDevice(1, flatDarkScript(4, 0, 0));
    int err = 0;
    sdk->openSpectrometer(0, &err);
    sdk->openSpectrometer(1, &err);
    // The last argument is the number of failing calls: the first two reads give 11 and the third
    // succeeds.
    sdk->failNext(0, "getFormattedSpectrum", ZelSDKWrapper::ErrTimeout, 2);
    double f[4];
    int codes[4];
    for (int &code : codes) {
        sdk->getFormattedSpectrum(0, &err, f, 4);
        code = err;
    }
    EXPECT_EQ(codes[0], 11);
    EXPECT_EQ(codes[1], 11);
    EXPECT_EQ(codes[2], 0);
    sdk->getFormattedSpectrum(1, &err, f, 4);
    EXPECT_EQ(err, 0);  // only the scripted device fails
}

TEST_F(ZelSimulationTest, EepromSlotsHoldSixteenBytes)
{
    sdk->attachUsbDevice(0, ZelSimDeviceScript());
    int err = 0;
    sdk->openSpectrometer(0, &err);
    // 13 characters in a slot of 16 bytes, so the bytes 13 to 15 are the unused rest.
    const QByteArray text = "V:1.2,L:785.5";
    EXPECT_EQ(sdk->writeEEPROMSlot(0, &err, 16, reinterpret_cast<const uint8_t *>(text.constData()), text.size()), text.size());
    uint8_t buffer[16];
    // Filled with 0xAA so that the zeros found after the text must have been written by the read,
    // which returns the whole slot of 16 bytes.
    std::fill(buffer, buffer + 16, 0xAA);
    EXPECT_EQ(sdk->readEEPROMSlot(0, &err, 16, buffer, 16), 16);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(buffer), 13), text);
    EXPECT_EQ(buffer[13], 0);
    EXPECT_EQ(buffer[15], 0);
}

TEST_F(ZelSimulationTest, CallLogRecordsMethodDeviceChannelArgumentsAndThread)
{
    ZelSimDeviceScript s;
    s.channels = { { "A", "xxB~1" }, { "A", "xxB~2" } };
    sdk->attachUsbDevice(2, s);
    int err = 0;
    sdk->openSpectrometer(2, &err);
    sdk->setCurMulChanIndex(2, &err, 1);
    sdk->setIntegrationTimeMicrosec(2, &err, 5000);
    quint64 otherThread = 0;
    std::thread t([&] {
        int e = 0;
        // Made on a second thread and joined before the log is read, so it is the fourth and last
        // entry and carries another thread id.
        sdk->getChannelCount(2, &e);
    });
    t.join();
    const QVector<SdkCall> log = sdk->callLog();
    // Open, channel selection, integration time and channel count make 4 entries; attaching is not
    // logged. The ASSERT guards the fixed indexes used below.
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[2].method, "setIntegrationTimeMicrosec");
    EXPECT_EQ(log[2].index, 2);
    // The entry holds the channel that was selected when the call was made.
    EXPECT_EQ(log[2].channel, 1);
    EXPECT_EQ(log[2].args, "us=5000");
    otherThread = log[3].threadId;
    EXPECT_NE(otherThread, log[2].threadId);
    for (int i = 1; i < log.size(); ++i)
        EXPECT_GE(log[i].monotonicNs, log[i - 1].monotonicNs);
    EXPECT_EQ(sdk->callCount("openSpectrometer", 2), 1);
}

// Two threads inside calls on one device at once is a violation; on two devices it is not.
TEST_F(ZelSimulationTest, OverlappingCallsOnOneDeviceAreRecorded)
{
    sdk->attachUsbDevice(0, flatDarkScript(4, 0, 0));
    sdk->attachUsbDevice(1, flatDarkScript(4, 0, 0));
    int err = 0;
    sdk->openSpectrometer(0, &err);
    sdk->openSpectrometer(1, &err);
    // Keeps each call inside the device for 100 ms, long enough for a second thread to enter. Set
    // after the opens, so they are not slowed down.
    sdk->setCallDwellMicroseconds(100000);
    auto run = [&](int first, int second) {
        // Taken anew for each run, because the log still holds the calls of the run before;
        // waiting for a fixed count of 1 would end at once the second time.
        const int before = sdk->callCount("getChannelCount");
        std::thread a([&] { int e = 0; sdk->getChannelCount(first, &e); });
        // a's call is logged on entry; b starts while a dwells 100 ms inside.
        while (sdk->callCount("getChannelCount") == before)
            std::this_thread::yield();
        std::thread b([&] { int e = 0; sdk->getChannelCount(second, &e); });
        a.join();
        b.join();
    };
    // The run on two devices has to come first: once the second run has recorded a violation, the
    // list is no longer empty.
    run(0, 1);
    EXPECT_TRUE(sdk->violations().isEmpty());
    run(0, 0);
    EXPECT_FALSE(sdk->violations().isEmpty());
}

TEST_F(ZelSimulationTest, NetworkDevicesAreReachedThroughTheirAddress)
{
    ZelSimDeviceScript s;
    s.channels = { { "RZMAXPLUS", "NNR~77" } };
    sdk->attachNetworkDevice("10.0.0.5", 8888, s);
    const int known = sdk->addTCPIPv4Device("RZMAXPLUS", "10.0.0.5", 8888);
    // Nothing is attached at this address, yet it gets an index of its own. The error comes only
    // when that index is opened.
    const int unknown = sdk->addTCPIPv4Device("RZMAXPLUS", "10.0.0.6", 8888);
    // The indexes of network devices start at 32 or above, apart from the small USB indexes used
    // in these tests.
    EXPECT_GE(known, 32);
    EXPECT_NE(known, unknown);
    int err = 0;
    sdk->openSpectrometer(known, &err);
    EXPECT_EQ(err, 0);
    sdk->openSpectrometer(unknown, &err);
    EXPECT_NE(err, 0);
}

TEST_F(ZelSimulationTest, ScenarioFilesAttachDevices)
{
    QString error;
    const QString path = TestSupport::sourceDir() + "/resources/sim/default.json";
    ASSERT_TRUE(sdk->loadScenarioFile(path, &error)) << error.toStdString();
    int err = 0;
    sdk->openSpectrometer(0, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(sdk->getFormattedSpectrumLength(0, &err), 2048);
    EXPECT_EQ(sdk->getChannelCount(0, &err), 1);

    // Rows cover both outcomes: a device needs a USB index or an address, and 40 is refused as an
    // index. Lists such as triggerWaits must be arrays and name a device of the same scenario. An
    // absorber needs a transmittance, with 0 and 1.5 refused, and may not share its output with
    // the shutter.
    struct Case { const char *json; bool ok; } cases[] = {
        { "{\"devices\":[{\"ip\":\"10.1.1.1\",\"port\":9,\"pixelCount\":16}]}", true },
        { "not json", false },
        { "{\"devices\":{}}", false },
        { "{\"devices\":[{\"usb\":40}]}", false },
        { "{\"devices\":[{\"pixelCount\":16}]}", false },
        { "{\"devices\":[{\"usb\":1,\"eeprom\":{\"x\":\"1\"}}]}", false },
        { "{\"devices\":[{\"usb\":1,\"peaks\":[{\"nm\":500,\"width\":0}]}]}", false },
        { "{\"devices\":[{\"usb\":1,\"responseScale\":200000}]}", true },
        { "{\"devices\":[{\"usb\":1,\"responseScale\":-1}]}", false },
        { "{\"areaSensors\":[1],\"devices\":[{\"usb\":1}]}", true },
        { "{\"areaSensors\":[2],\"devices\":[{\"usb\":1}]}", false },
        { "{\"areaSensors\":1,\"devices\":[{\"usb\":1}]}", false },
        { "{\"triggerWaits\":[1],\"devices\":[{\"usb\":1}]}", true },
        { "{\"triggerWaits\":[2],\"devices\":[{\"usb\":1}]}", false },
        { "{\"triggerWaits\":true,\"devices\":[{\"usb\":1}]}", false },
        { "{\"flashLamps\":[{\"usb\":1,\"peaks\":[{\"nm\":280,\"width\":40,\"countsPerMs\":10}]}],\"devices\":[{\"usb\":1}]}", true },
        { "{\"flashLamps\":[{\"usb\":3,\"peaks\":[]}],\"devices\":[{\"usb\":1}]}", false },
        { "{\"flashLamps\":[{\"usb\":1,\"peaks\":[{\"nm\":280,\"width\":0}]}],\"devices\":[{\"usb\":1}]}", false },
        { "{\"devices\":[{\"usb\":1,\"shutter\":\"GPIO/2\"}]}", true },
        { "{\"devices\":[{\"usb\":1,\"shutter\":\"COM1\"}]}", false },
        { "{\"devices\":[{\"usb\":1,\"absorber\":{\"output\":\"GPIO/2\",\"transmittance\":0.4}}]}", true },
        { "{\"devices\":[{\"usb\":1,\"absorber\":{\"output\":\"GPIO/2\",\"transmittance\":0}}]}", false },
        { "{\"devices\":[{\"usb\":1,\"absorber\":{\"output\":\"GPIO/2\",\"transmittance\":1.5}}]}", false },
        { "{\"devices\":[{\"usb\":1,\"absorber\":{\"output\":\"GPIO/2\"}}]}", false },
        { "{\"devices\":[{\"usb\":1,\"absorber\":{\"output\":\"COM1\",\"transmittance\":0.4}}]}", false },
        { "{\"devices\":[{\"usb\":1,\"shutter\":\"GPIO/2\",\"absorber\":{\"output\":\"GPIO/2\",\"transmittance\":0.4}}]}", false },
    };
    for (const Case &c : cases) {
        QString why;
        EXPECT_EQ(sdk->loadScenario(c.json, &why), c.ok) << c.json;
        // A reason is given exactly when the scenario is refused; an accepted one leaves the text
        // empty.
        EXPECT_EQ(why.isEmpty(), c.ok) << c.json;
    }
}

// A device the scenario names an area sensor answers the area-readout request with 1, on and off;
// another request and another device get no answer.
TEST_F(ZelSimulationTest, AnAreaSensorAnswersTheAreaReadoutRequest)
{
    QString why;
    ASSERT_TRUE(sdk->loadScenario("{\"areaSensors\":[0],\"devices\":[{\"usb\":0},{\"usb\":1}]}", &why))
        << why.toStdString();
    int err = 0;
    for (int index : {0, 1})
        sdk->openSpectrometer(index, &err);
    // The third row differs from the first in one byte, and the fourth sends the first request to
    // the other device. This shows that both the request and the device decide whether an answer
    // comes.
    const struct
    {
        int index;
        // Built with an explicit length of 4, since the second byte is zero and would end a C
        // string.
        QByteArray request;
        bool answered;
    } cases[] = {
        {0, QByteArray("\x6C\x00\x0C\x01", 4), true},
        {0, QByteArray("\x6C\x00\x0C\x00", 4), true},
        {0, QByteArray("\x6C\x00\x0D\x01", 4), false},
        {1, QByteArray("\x6C\x00\x0C\x01", 4), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.request.toHex().toStdString() + " to " + std::to_string(c.index));
        // The write succeeds in all rows, answered or not; the difference shows only in the read
        // that follows.
        EXPECT_EQ(sdk->writeRawData(c.index, &err, 0x01, reinterpret_cast<const uint8_t *>(c.request.constData()),
                                    uint32_t(c.request.size())),
                  c.request.size());
        // Starts at 0xFF, so a 1 found later came from the device.
        uint8_t answer = 0xFF;
        const int read = sdk->readRawData(c.index, &err, 0x81, &answer, 1, 10);
        EXPECT_EQ(read == 1, c.answered) << read;
        if (c.answered) {
            EXPECT_EQ(answer, 1);
        }
    }
}

} // namespace

// A program that reads frames for hours keeps the newest calls up to the limit it sets, the
// oldest dropped; the tests' default keeps everything a test makes.
TEST_F(ZelSimulationTest, TheCallLogKeepsTheNewestCallsUpToItsLimit)
{
    sdk->attachUsbDevice(0, flatDarkScript(8, 1000.0, 0.0));
    int err = 0;
    sdk->openSpectrometer(0, &err);
    double frame[8] = {};
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(sdk->getFormattedSpectrum(0, &err, frame, 8), 8);
    // One open and 50 reads.
    EXPECT_EQ(sdk->callLog().size(), 51);
    // A lower limit trims the entries already held at once, not only when the next call is logged.
    sdk->setCallLogLimit(10);
    EXPECT_EQ(sdk->callLog().size(), 10);
    for (int i = 0; i < 25; ++i)
        sdk->getFormattedSpectrum(0, &err, frame, 8);
    sdk->setIntegrationTimeMicrosec(0, &err, 2000);
    const QVector<SdkCall> log = sdk->callLog();
    ASSERT_EQ(log.size(), 10);
    EXPECT_EQ(log.last().method, "setIntegrationTimeMicrosec");
    // The count is taken from the entries still held: of the last 10 calls one set the integration
    // time, which leaves 9 of the 75 reads.
    EXPECT_EQ(sdk->callCount("getFormattedSpectrum"), 9);
}
