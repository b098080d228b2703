// The setting operations that remember values in the device record, the limits
// of the cooler operations, binning changes and the channel a setting reaches.
#include "SpectrometerFixture.h"

#include "devices/spectrometer/SpectrometerReturnCodes.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Fixture with one simulated device already open. Each test starts with an empty call log, so the
// counts and lists it checks hold only calls made after setup.
class SettingBehaviourTest : public SpectrometerFixture
{
protected:
    void SetUp() override
    {
        SpectrometerFixture::SetUp();
        key = openUsb(kIndex, script("SIMX", "XXB~7"));
        sdk->clearCallLog();
    }

    // Picks the argument text of the calls with this method name out of the log, in log order and
    // whatever the device or channel. Comparing the whole list therefore checks the number, the
    // values and the order of the calls at once.
    QStringList callsOf(const QString &method) const
    {
        QStringList args;
        for (const SdkCall &call : sdk->callLog())
            if (call.method == method)
                args << call.args;
        return args;
    }

    // Failures, presets and call counts in these tests are addressed by this index, while the
    // manager is addressed by key; both must mean the same device.
    static constexpr int kIndex = 2;
    QString key;
};

TEST_F(SettingBehaviourTest, StoredAverageAndBoxcarAreNotSentAgain)
{
    EXPECT_EQ(manager->setAverage(key, 4), 0);
    EXPECT_EQ(manager->setAverage(key, 4), SpectrometerReturnCodes::Repeat);
    EXPECT_TRUE(logContains("hard average repeat"));
    // Both setters hold back a repeated value but report it differently: the average returns
    // Repeat, the boxcar returns 0. A repeated boxcar width shows only in the log text and in the
    // missing second call.
    EXPECT_EQ(manager->setBoxcar(key, 5), 0);
    EXPECT_EQ(manager->setBoxcar(key, 5), 0);
    EXPECT_TRUE(logContains("boxcar repeat"));
    EXPECT_EQ(callsOf("setAverage"), QStringList({ "count=4" }));
    EXPECT_EQ(callsOf("setBoxcar"), QStringList({ "width=5" }));
    // A new value is sent.
    EXPECT_EQ(manager->setAverage(key, 2), 0);
    EXPECT_EQ(callsOf("setAverage"), QStringList({ "count=4", "count=2" }));
}

// The value is remembered before the device is asked: a refused value is not
// sent again by a second call with the same value.
TEST_F(SettingBehaviourTest, RefusedAverageAndBoxcarAreRememberedAnyway)
{
    sdk->failNext(kIndex, "setAverage", 9);
    sdk->failNext(kIndex, "setBoxcar", 9);
    EXPECT_EQ(manager->setAverage(key, 4), 9);
    EXPECT_EQ(manager->setBoxcar(key, 5), 9);
    // The record holds 4 although the call returned 9. Repeat therefore says that the record
    // already has the value, not that the device accepted it.
    EXPECT_EQ(manager->getDeviceInfo(key).hardAverage, 4);
    EXPECT_EQ(manager->getDeviceInfo(key).boxcarWidth, 5);
    EXPECT_EQ(manager->setAverage(key, 4), SpectrometerReturnCodes::Repeat);
    EXPECT_EQ(manager->setBoxcar(key, 5), 0);
    EXPECT_EQ(callsOf("setAverage").size(), 1);
    EXPECT_EQ(callsOf("setBoxcar").size(), 1);
}

TEST_F(SettingBehaviourTest, AverageAndBoxcarAreAskedOnlyWhileUnknown)
{
    // The presets are placed in the simulated device without passing through the manager, so its
    // record still has no value and the first read must ask.
    sdk->presetSetting(kIndex, 0, "Average", 6);
    sdk->presetSetting(kIndex, 0, "Boxcar", 3);
    EXPECT_EQ(manager->getAverage(key), 6);
    EXPECT_EQ(manager->getAverage(key), 6);
    EXPECT_EQ(manager->getBoxcar(key), 3);
    EXPECT_EQ(manager->getBoxcar(key), 3);
    EXPECT_EQ(sdk->callCount("getAverage", kIndex), 1);
    EXPECT_EQ(sdk->callCount("getBoxcar", kIndex), 1);
    // A value set later is answered from the record.
    EXPECT_EQ(manager->setAverage(key, 9), 0);
    // The answer is 9 while the count of device reads stays at 1, so the setter filled the record
    // that the getter reads.
    EXPECT_EQ(manager->getAverage(key), 9);
    EXPECT_EQ(sdk->callCount("getAverage", kIndex), 1);
}

// A count the device could not give is not kept as if it were the device's.
TEST_F(SettingBehaviourTest, FailedAverageReadIsAskedAgain)
{
    sdk->presetSetting(kIndex, 0, "Average", 6);
    sdk->failNext(kIndex, "getAverage", 11);
    sdk->failNext(kIndex, "getBoxcar", 11);
    manager->getAverage(key);
    manager->getBoxcar(key);
    // A record value of -1 means unknown. The failed read leaves it there, which is why the next
    // getAverage asks the device again and the call count reaches 2.
    EXPECT_EQ(manager->getDeviceInfo(key).hardAverage, -1);
    EXPECT_EQ(manager->getDeviceInfo(key).boxcarWidth, -1);
    EXPECT_EQ(manager->getAverage(key), 6);
    EXPECT_EQ(sdk->callCount("getAverage", kIndex), 2);
}

TEST_F(SettingBehaviourTest, AutoBasingStatusIsAnsweredFromTheRecord)
{
    // Two answers stand for no status: 255 for an open device whose status was not set yet, 254
    // for a key that matches no device.
    EXPECT_EQ(manager->getAutoBasingStatus(key), 255);
    EXPECT_EQ(manager->getAutoBasingStatus("SIMX-NONE"), 254);
    sdk->failNext(kIndex, "setAutoBasingStatus", 9);
    EXPECT_EQ(manager->setAutoBasingStatus(key, 0), 9);
    // The refused 0 is remembered as well, so the getter reports the last status requested, even
    // after the setter returned 9. The getter itself makes no device call, as the final count of 0
    // shows.
    EXPECT_EQ(manager->getAutoBasingStatus(key), 0);
    EXPECT_EQ(manager->setAutoBasingStatus(key, 1), 0);
    EXPECT_EQ(manager->getAutoBasingStatus(key), 1);
    EXPECT_EQ(callsOf("setAutoBasingStatus"), QStringList({ "status=0", "status=1" }));
    EXPECT_EQ(sdk->callCount("getAutoBasingStatus"), 0);
}

TEST_F(SettingBehaviourTest, MinimumIntegrationTimeStartsAtOneAndIsCached)
{
    // Starting from 77 makes any write to the output visible. With an unknown key the output still
    // becomes 1, so a caller that ignores NoDevice reads 1 and not its old value.
    int32_t out = 77;
    EXPECT_EQ(manager->getMinIntegrationTimeMicrosec("SIMX-NONE", &out), SpectrometerReturnCodes::NoDevice);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(manager->getMinIntegrationTimeMicrosec(key, &out), 0);
    EXPECT_EQ(out, 10);  // the simulated device's minimum
    // Reset to 77 so that the 10 below must come from the second call, which answers from the
    // cache but still has to fill the output.
    out = 77;
    EXPECT_EQ(manager->getMinIntegrationTimeMicrosec(key, &out), 0);
    EXPECT_EQ(out, 10);
    EXPECT_EQ(sdk->callCount("getMinIntegrationTimeMicrosec", kIndex), 1);
}

TEST_F(SettingBehaviourTest, FailedDataTypeChangeLeavesTheFormatFlags)
{
    EXPECT_EQ(manager->setDataType(key, 1), 0);
    EXPECT_EQ(manager->getDeviceInfo(key).floatFormat, 1);
    EXPECT_EQ(manager->getDeviceInfo(key).wideRange, 1);
    sdk->failNext(kIndex, "setDataType", 9);
    // Unlike the average, a refused data type is not remembered: both flags stay 1, and the same
    // value 0 is sent again below and then takes effect.
    EXPECT_EQ(manager->setDataType(key, 0), 9);
    EXPECT_EQ(manager->getDeviceInfo(key).floatFormat, 1);
    EXPECT_EQ(manager->getDeviceInfo(key).wideRange, 1);
    EXPECT_EQ(manager->setDataType(key, 0), 0);
    EXPECT_EQ(manager->getDeviceInfo(key).floatFormat, 0);
    EXPECT_EQ(manager->getDeviceInfo(key).wideRange, 0);
}

TEST_F(SettingBehaviourTest, LedStateIsSentWithTheLastBrightness)
{
    EXPECT_EQ(manager->setLEDLightControl(key, 0, 700), 0);
    // This call takes a state but no brightness; the 700 comes from the preceding
    // setLEDLightControl. It is sent along even when the state is 0.
    EXPECT_EQ(manager->setLEDLightState(key, 1), 0);
    EXPECT_EQ(manager->setLEDLightState(key, 0), 0);
    EXPECT_EQ(callsOf("setLEDLightControl"),
              QStringList({ "state=0 brightness=700", "state=1 brightness=700", "state=0 brightness=700" }));
}

TEST_F(SettingBehaviourTest, CoolerModulesTakeAtMostFiveValues)
{
    // Seven values are cut to the first five and the call still returns 0, so the caller is not
    // told. Three values pass unchanged.
    EXPECT_EQ(manager->setTECEnable_COB(key, { 1, 1, 1, 0, 1, 1, 1 }), 0);
    EXPECT_EQ(manager->setTECEnable_COB(key, { 1, 0, 1 }), 0);
    EXPECT_EQ(callsOf("setTECEnable_COB"), QStringList({ "count=5 values=1,1,1,0,1", "count=3 values=1,0,1" }));
    EXPECT_EQ(manager->setTECTargetTemperatures_COB(key, { 1, 2, 3, 4, 5, 6 }), 0);
    EXPECT_EQ(callsOf("setTECTargetTemperatures_COB"), QStringList({ "count=5 values=1,2,3,4,5" }));
    // Room for eight values still leads to a request for five.
    QVector<double> temperatures(8, 0.0);
    EXPECT_EQ(manager->getTECTemperature_COB(key, temperatures), 0);
    EXPECT_EQ(callsOf("getTECTemperature_COB"), QStringList({ "count=5" }));
}

TEST_F(SettingBehaviourTest, ZeroFansAskNothingAndLeaveTheVectors)
{
    // The lengths 3 and 1 differ from each other and from the fan counts used below, so any
    // resizing would be noticed.
    QVector<uint8_t> modes { 9, 9, 9 };
    QVector<uint8_t> speeds { 8 };
    EXPECT_EQ(manager->getMultiChannelTECFanConfig(key, 5, 0, modes, speeds), 0);
    EXPECT_EQ(modes, QVector<uint8_t>({ 9, 9, 9 }));
    EXPECT_EQ(speeds, QVector<uint8_t>({ 8 }));
    EXPECT_EQ(sdk->callCount("getMultiChannelTECFanConfig"), 0);
    // With fans, both vectors hold one value per fan.
    EXPECT_EQ(manager->getMultiChannelTECFanConfig(key, 5, 4, modes, speeds), 0);
    EXPECT_EQ(modes.size(), 4);
    EXPECT_EQ(speeds.size(), 4);
}

TEST_F(SettingBehaviourTest, VersionTextOnlyOnSuccessAndNoTransferOnError)
{
    sdk->presetSetting(kIndex, 0, "TECVersion_COB", QByteArray("0123456789ABCDEF"));
    QString version = "before";
    sdk->failNext(kIndex, "getTECVersion_COB", 9);
    EXPECT_EQ(manager->getTECVersion_COB(key, version), 9);
    EXPECT_EQ(version, "before");
    EXPECT_EQ(manager->getTECVersion_COB(key, version), 0);
    EXPECT_EQ(version, "0123456789ABCDEF");  // a full field carries no terminator

    const QByteArray packet(60, '\x5A');
    const auto *bytes = reinterpret_cast<const uint8_t *>(packet.constData());
    // The transfer is set to fail with code 11 alongside a length of 60. The manager must return
    // 0, neither the code nor the length, because its result is a byte count: the next, successful
    // write returns 60.
    sdk->failNextTransfer(kIndex, "writeRawData", 11, 60);
    EXPECT_EQ(manager->writeRawData(key, 1, bytes, 60), 0);
    EXPECT_EQ(manager->writeRawData(key, 1, bytes, 60), 60);
    sdk->failNextTransfer(kIndex, "readEEPROMSlot", 11, 16);
    uint8_t page[16] = {};
    EXPECT_EQ(manager->readEEPROMSlot(key, 6, page, 16), 0);
}

TEST_F(SettingBehaviourTest, PixelBinningForgetsTheAxisAndRereadsTheLength)
{
    ASSERT_EQ(manager->getDeviceInfo(key).pixelCount, 16);
    EXPECT_EQ(manager->setPixelBinningMode(key, 2), 0);
    // Mode 2 turns 16 pixels into 4; mode 1, used in the next test, turns them into 8.
    EXPECT_EQ(manager->getDeviceInfo(key).pixelCount, 4);
    EXPECT_TRUE(manager->getDeviceInfo(key).wavelengths.isEmpty());
    // The length was read again inside the binning call, on the same thread.
    const QVector<SdkCall> log = sdk->callLog();
    // Stops the test if an entry is missing, since the lines below index the log directly.
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].method, "setPixelBinningMode");
    EXPECT_EQ(log[1].method, "getFormattedSpectrumLength");
    EXPECT_EQ(log[1].threadId, log[0].threadId);

    sdk->clearCallLog();
    sdk->failNext(kIndex, "setPixelBinningMode", 9);
    // After a refusal the length is not read again and the count stays at 4, the value from the
    // last accepted mode.
    EXPECT_EQ(manager->setPixelBinningMode(key, 0), 9);
    EXPECT_EQ(manager->getDeviceInfo(key).pixelCount, 4);
    EXPECT_EQ(sdk->callCount("getFormattedSpectrumLength"), 0);

    // Time binning also triggers one new length read, although the pixel count does not change.
    EXPECT_EQ(manager->setTimeBinningMode(key, 1), 0);
    EXPECT_EQ(manager->getDeviceInfo(key).pixelCount, 4);
    EXPECT_EQ(sdk->callCount("getFormattedSpectrumLength"), 1);
    EXPECT_TRUE(sdk->violations().isEmpty());
}

// The axis read before a binning change is not used after it: the next read
// asks the device for the binned axis; a refused change keeps axis and count.
TEST_F(SettingBehaviourTest, BinningChangeMakesTheNextAxisReadAskTheDevice)
{
    QVector<double> before;
    // Fills the cached axis first; without it the later reads could not show whether the cache was
    // kept or dropped.
    ASSERT_EQ(manager->getWavelengths(key, before), 0);
    ASSERT_EQ(before.size(), 16);
    EXPECT_EQ(manager->getWavelengths(key, before), 0);
    EXPECT_EQ(sdk->callCount("getWavelengths", kIndex), 1);  // cached

    sdk->failNext(kIndex, "setPixelBinningMode", 9);
    EXPECT_EQ(manager->setPixelBinningMode(key, 1), 9);
    QVector<double> unchanged;
    EXPECT_EQ(manager->getWavelengths(key, unchanged), 0);
    EXPECT_EQ(unchanged, before);
    EXPECT_EQ(manager->getFormattedSpectrumLength(key), 16);
    EXPECT_EQ(sdk->callCount("getWavelengths", kIndex), 1);

    EXPECT_EQ(manager->setPixelBinningMode(key, 1), 0);
    QVector<double> after;
    EXPECT_EQ(manager->getWavelengths(key, after), 0);
    EXPECT_EQ(sdk->callCount("getWavelengths", kIndex), 2);
    // Must hold before the loop: with 8 binned pixels the highest index used is 2 * 7 + 1 = 15,
    // the last of the 16 unbinned ones. For example, after[0] is the mean of before[0] and
    // before[1].
    ASSERT_EQ(after.size(), 8);
    // Pairs of pixels: pixel i of the binned axis sits between unbinned pixels 2i and 2i+1.
    for (int i = 0; i < after.size(); ++i)
        EXPECT_NEAR(after[i], (before[2 * i] + before[2 * i + 1]) / 2.0, 1e-9) << i;
    QVector<double> spectrum;
    // The return value here is the number of pixels, not a status, so 8 means success at the
    // binned length.
    EXPECT_EQ(manager->getFormattedSpectrum(key, spectrum), 8);
    EXPECT_EQ(spectrum.size(), 8);
}

// Starts without an open device, because each test attaches its own device with two channels and
// opens it to get one key per channel.
class TwoChannelSettingTest : public SpectrometerFixture
{
};

TEST_F(TwoChannelSettingTest, SettingsReachTheChannelOfTheirKey)
{
    ZelSimDeviceScript s = script("SIMX", "XXB~C0");
    s.channels = { { "SIMX", "XXB~C0" }, { "SIMX", "XXB~C1" } };
    sdk->attachUsbDevice(4, s);
    QStringList keys;
    ASSERT_EQ(manager->openSpectrometer(4, keys), 0);
    ASSERT_EQ(keys, QStringList({ "SIMX-C0", "SIMX-C1" }));
    sdk->clearCallLog();

    EXPECT_EQ(manager->setAnalogGain("SIMX-C1", 3), 0);
    EXPECT_EQ(manager->setAnalogGain("SIMX-C1", 4), 0);
    QVector<SdkCall> log = sdk->callLog();
    // Two settings give three entries: the channel is selected once and the second setting reuses
    // the selection.
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0].method, "setCurMulChanIndex");
    EXPECT_EQ(log[0].args, "channel=1");
    EXPECT_EQ(log[1].method, "setAnalogGain");
    EXPECT_EQ(log[1].channel, 1);
    EXPECT_EQ(log[2].method, "setAnalogGain");  // no second selection
    EXPECT_EQ(log[2].channel, 1);

    EXPECT_EQ(manager->getAnalogGain("SIMX-C0"), 0);  // channel 0 was never set
    EXPECT_EQ(manager->getAnalogGain("SIMX-C1"), 4);
    // The selections are: channel 1 for the first gain, channel 0 for the first read, channel 1
    // again for the second read. The device is told only when the channel changes.
    EXPECT_EQ(sdk->callCount("setCurMulChanIndex", 4), 3);
}

// Settings from four threads on both channels of one device, binning changes
// among them (each nesting a second keyed call): every thread finishes, the
// device never sees two calls at once, and each channel keeps its own value.
TEST_F(TwoChannelSettingTest, ConcurrentSettingsOnBothChannelsAreSerialised)
{
    ZelSimDeviceScript s = script("SIMX", "XXB~C0", 64);
    s.channels = { { "SIMX", "XXB~C0" }, { "SIMX", "XXB~C1" } };
    sdk->attachUsbDevice(4, s);
    QStringList keys;
    ASSERT_EQ(manager->openSpectrometer(4, keys), 0);
    // Makes each simulated call last longer, so that calls which are not serialised are more
    // likely to overlap and be recorded as violations.
    sdk->setCallDwellMicroseconds(20);

    constexpr int kRounds = 60;
    std::atomic<int> failures { 0 };
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        // The worker number is captured by value because the loop changes it; everything else is
        // shared by reference and must outlive the threads.
        workers.emplace_back([&, w] {
            // Workers 0 and 2 share one channel with gain 2, workers 1 and 3 the other with gain
            // 7. Threads on the same channel write the same gain, so reading it back holds even if
            // the other one sets it in between.
            const QString key = (w % 2) ? "SIMX-C1" : "SIMX-C0";
            const uint8_t gain = uint8_t(w % 2 ? 7 : 2);
            for (int round = 0; round < kRounds; ++round) {
                if (manager->setAnalogGain(key, gain) != 0 || manager->getAnalogGain(key) != gain)
                    ++failures;
                if (manager->setPixelBinningMode(key, uint16_t(round % 2)) != 0)
                    ++failures;
                // Another thread may change the binning between the two calls, so either length is
                // accepted: 64 for mode 0, 32 for mode 1.
                const int pixels = manager->getFormattedSpectrumLength(key);
                if (pixels != 64 && pixels != 32)
                    ++failures;
                // Adds more traffic between the threads; its result is not counted as a failure.
                manager->setLEDLightState(key, uint8_t(round % 2));
            }
        });
    }
    // All threads must end before the counter and the violations are judged, and before the locals
    // they refer to go away.
    for (std::thread &t : workers)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(sdk->violations().isEmpty()) << sdk->violations().join("\n").toStdString();
    EXPECT_EQ(manager->getAnalogGain("SIMX-C0"), 2);
    EXPECT_EQ(manager->getAnalogGain("SIMX-C1"), 7);
}

} // namespace
