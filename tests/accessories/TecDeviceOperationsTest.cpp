// The device side of both cooler windows, without a window: what each operation
// asks the simulated spectrometer, in which order, and what it makes of the answers.
#include "devices/spectrometer/SpectrometerManager.h"
#include "TecFixture.h"

#include "accessories/tec/MultiChannelTecModule.h"
#include "accessories/tec/OnboardTecControl.h"
#include "app/WorkbenchCodes.h"

namespace {

// Runs the operations with no window. The call log is cleared after the device is opened, so
// methods() starts with the test's own calls.
class TecDeviceOperationsTest : public TecFixture
{
protected:
    void SetUp() override
    {
        TecFixture::SetUp();
        key = openDevice();
        sdk->clearCallLog();
    }

    // The names of the logged SDK calls in call order, without their arguments; tests compare the
    // whole list to prove that nothing else was asked.
    QStringList methods() const
    {
        QStringList out;
        for (const SdkCall &call : sdk->callLog())
            out << call.method;
        return out;
    }

    QString key;
};

TEST_F(TecDeviceOperationsTest, OnboardCheckReadsTheVersionOnlyWithModules)
{
    preset("TECModuleCount_COB", 3);
    preset("TECVersion_COB", QByteArray("COB-3"));
    OnboardTecCheck check = OnboardTecControl(*SpectrometerManager::getInstance(), key, TEC_TYPE_ONBOARD).checkModules();
    EXPECT_EQ(check.count, 3);
    EXPECT_EQ(check.version, "COB-3");
    // Only the version query fails. The count of 3 must survive, with an empty version.
    sdk->failNext(kIndex, "getTECVersion_COB", 9);
    check = OnboardTecControl(*SpectrometerManager::getInstance(), key, TEC_TYPE_ONBOARD).checkModules();
    EXPECT_EQ(check.count, 3);
    EXPECT_EQ(check.version, "");

    preset("TECModuleCount_COB", 0);
    sdk->clearCallLog();
    check = OnboardTecControl(*SpectrometerManager::getInstance(), key, TEC_TYPE_ONBOARD).checkModules();
    EXPECT_EQ(check.count, 0);
    // With no modules the version is not asked at all; the count is the only call.
    EXPECT_EQ(methods(), QStringList { "getTECModuleCount_COB" });
    // An unknown spectrometer reaches no device.
    EXPECT_EQ(OnboardTecControl(*SpectrometerManager::getInstance(), "NONE-1", TEC_TYPE_ONBOARD).checkModules().count, -2);
}

TEST_F(TecDeviceOperationsTest, ControllerCheckIsOneRowWhenItsTemperatureReads)
{
    // A controller has no module count to ask for. One successful temperature read makes one row;
    // a failed read or an empty key makes none. An unknown key thus gives 0 here but -2 for the
    // onboard type.
    EXPECT_EQ(OnboardTecControl(*SpectrometerManager::getInstance(), key, TEC_TYPE_CONTROLLER).checkModules().count, 1);
    sdk->failNext(kIndex, "readTECTemperature", 11);
    EXPECT_EQ(OnboardTecControl(*SpectrometerManager::getInstance(), key, TEC_TYPE_CONTROLLER).checkModules().count, 0);
    EXPECT_EQ(OnboardTecControl(*SpectrometerManager::getInstance(), QString(), TEC_TYPE_CONTROLLER).checkModules().count, 0);
}

TEST_F(TecDeviceOperationsTest, AReadingWithTargetsAsksInTheDialogsOrder)
{
    preset("TECTemperature_COB", QVariantList { 1.5, 2.5, 3.5 });
    preset("TECTargetTemperatures_COB", QVariantList { -1, -2, -3 });
    // One value for three modules: the reading must show the switch on for all three, as 1, 1, 1.
    preset("TECEnable_COB", QVariantList { 1 });
    const OnboardTecReadings readings = OnboardTecControl(*SpectrometerManager::getInstance(), key, TEC_TYPE_ONBOARD).readTemperatures(3, true);
    // The order is part of the check: temperatures, then targets, then switches.
    EXPECT_EQ(methods(), (QStringList { "getTECTemperature_COB", "getTECTargetTemperatures_COB", "getTECEnable_COB" }));
    EXPECT_EQ(readings.currents, (QVector<double> { 1.5, 2.5, 3.5 }));
    EXPECT_EQ(readings.targets, (QVector<double> { -1, -2, -3 }));
    EXPECT_EQ(readings.switches, (QVector<uint8_t> { 1, 1, 1 }));

    sdk->clearCallLog();
    const OnboardTecReadings plain = OnboardTecControl(*SpectrometerManager::getInstance(), key, TEC_TYPE_ONBOARD).readTemperatures(3, false);
    EXPECT_EQ(methods(), QStringList { "getTECTemperature_COB" });
    // Targets that were not asked for still fill the list to the requested length, as zeros.
    EXPECT_EQ(plain.targets, (QVector<double> { 0, 0, 0 }));
}

TEST_F(TecDeviceOperationsTest, FailedReadsLeaveZeros)
{
    // The preset values differ from zero, so zeros in the currents can come only from the failed
    // read.
    preset("TECTemperature_COB", QVariantList { 1.5, 2.5 });
    sdk->failNext(kIndex, "getTECTemperature_COB", 9);
    sdk->failNext(kIndex, "getTECEnable_COB", 9);
    const OnboardTecReadings readings = OnboardTecControl(*SpectrometerManager::getInstance(), key, TEC_TYPE_ONBOARD).readTemperatures(2, true);
    // A failed read keeps the list at the requested length of 2, so callers can still index by
    // module.
    EXPECT_EQ(readings.currents, (QVector<double> { 0, 0 }));
    EXPECT_EQ(readings.switches, (QVector<uint8_t> { 0, 0 }));
}

TEST_F(TecDeviceOperationsTest, TheControllerReadsAndWritesItsSetPoint)
{
    preset("TECTemperature", -8.25);
    preset("TECTemperatureSetPoint", -10.0);
    const OnboardTecReadings readings = OnboardTecControl(*SpectrometerManager::getInstance(), key, TEC_TYPE_CONTROLLER).readTemperatures(1, true);
    EXPECT_EQ(readings.currents, QVector<double> { -8.25 });
    EXPECT_EQ(readings.targets, QVector<double> { -10.0 });
    // The controller has its own pair of calls and no switch query, even when targets are asked
    // for.
    EXPECT_EQ(methods(), (QStringList { "readTECTemperature", "readTECSetPoint" }));

    sdk->clearCallLog();
    // Two targets and two switches go in, but the controller has one set point: only the first
    // target, -15, is written, and the 7 and both switches reach no call.
    EXPECT_EQ(OnboardTecControl(*SpectrometerManager::getInstance(), key, TEC_TYPE_CONTROLLER).writeSettings({ -15, 7 }, { 1, 1 }), "");
    EXPECT_EQ(callArgs("setTECTemperatureSetPoint"), QStringList { "celsius=-15" });
    EXPECT_EQ(methods(), QStringList { "setTECTemperatureSetPoint" });
    sdk->failNext(kIndex, "setTECTemperatureSetPoint", 9);
    EXPECT_EQ(OnboardTecControl(*SpectrometerManager::getInstance(), key, TEC_TYPE_CONTROLLER).writeSettings({ -15 }, {}), "设置目标温度失败");
}

TEST_F(TecDeviceOperationsTest, OnboardWritesTargetsThenSwitchesAndNamesEachFailure)
{
    struct Case
    {
        const char *name;
        bool targetsFail;
        bool switchesFail;
        QString message;
    };
    // The switch text carries its own leading space, also when nothing stands before it. With both
    // failures the two parts join to "设置目标温度失败 设置开关失败".
    const Case cases[] = {
        { "both succeed", false, false, "" },
        { "targets fail", true, false, "设置目标温度失败" },
        { "switches fail", false, true, " 设置开关失败" },
        { "both fail", true, true, "设置目标温度失败 设置开关失败" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sdk->clearCallLog();
        // Both calls go out in every case, so a failure armed here is used up in the same round
        // and does not leak into the next.
        if (c.targetsFail)
            sdk->failNext(kIndex, "setTECTargetTemperatures_COB", 9);
        if (c.switchesFail)
            sdk->failNext(kIndex, "setTECEnable_COB", 9);
        QStringList progress;
        const QString message = OnboardTecControl(*SpectrometerManager::getInstance(), key, TEC_TYPE_ONBOARD)
                                    .writeSettings({ 1, 2, 3 }, { 1, 0, 1 },
                                                   [&](const QString &sofar) { progress << sofar; });
        EXPECT_EQ(message, c.message);
        // The last progress text must equal the returned message. value() gives an empty string
        // for an index out of range, so an empty progress list would compare as "".
        EXPECT_EQ(progress.value(progress.size() - 1), c.message);
        // The switches are written even when the targets failed.
        EXPECT_EQ(methods(), (QStringList { "setTECTargetTemperatures_COB", "setTECEnable_COB" }));
        EXPECT_EQ(callArgs("setTECEnable_COB"), QStringList { "count=3 values=1,0,1" });
    }
}

TEST_F(TecDeviceOperationsTest, TargetTextsFollowTheDialogsRules)
{
    struct Case
    {
        const char *text;
        bool integer;
        int16_t parsed;
        int16_t saved;
    };
    // parsed is the strict reading, saved the forgiving one. "25.5" is no integer but is saved as
    // 25, and "-7.9" as -7, so the fraction is cut towards zero rather than rounded down. "40000"
    // does not fit 16 bits and is held at 32767. Text without a number is saved as 0.
    const Case cases[] = {
        { "25", true, 25, 25 },        { "-40", true, -40, -40 },     { "25.5", false, 0, 25 },
        { "-7.9", false, 0, -7 },      { "40000", false, 0, 32767 },  { "-32768", true, -32768, -32768 },
        { "abc", false, 0, 0 },        { "", false, 0, 0 },           { " 12 ", true, 12, 12 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        int16_t value = 0;
        EXPECT_EQ(OnboardTecControl::parseTarget(c.text, &value), c.integer);
        // After a refusal the output value is left unchecked, so callers should go by the return
        // value.
        if (c.integer) {
            EXPECT_EQ(value, c.parsed);
        }
        EXPECT_EQ(OnboardTecControl::targetFromText(c.text), c.saved);
    }
    // Both limits are outside: -100 and 500 do not count as connected, while -99.99 and 499.99 do.
    for (double t : { -100.0, 500.0, 1000.0, -273.15 })
        EXPECT_FALSE(OnboardTecControl::isConnectedTemperature(t)) << t;
    for (double t : { -99.99, 0.0, 499.99 })
        EXPECT_TRUE(OnboardTecControl::isConnectedTemperature(t)) << t;
}

TEST_F(TecDeviceOperationsTest, AModuleIsPresentOnlyWhenItAnswersOne)
{
    // Only an answer of exactly 1 means present; 2 and -1 are no, so a plain test for non-zero
    // would be wrong.
    for (int answer : { 0, 2, -1 }) {
        preset("MultiChannelTECModule/4", answer);
        EXPECT_FALSE(MultiChannelTecModule(*SpectrometerManager::getInstance(), key, 4).isPresent()) << answer;
    }
    preset("MultiChannelTECModule/4", 1);
    EXPECT_TRUE(MultiChannelTecModule(*SpectrometerManager::getInstance(), key, 4).isPresent());
    EXPECT_EQ(callArgs("hasMultiChannelTECModule").last(), "address=4");
}

TEST_F(TecDeviceOperationsTest, AModuleStateHoldsFiveChannels)
{
    preset("MultiChannelTECFirmwareVersion/2", QByteArray("MCT-7"));
    preset("TECParamValues/2", QVariantList { 1.5, 2.5, 3.5 });
    // The length of 3 is given because a byte array built from the bare literal would stop at the
    // zero byte.
    preset("TECParamFlags/2", QByteArray("\x01\x00\x01", 3));
    // Six temperatures for five channels; the state must keep the first five.
    preset("MultiChannelTECTemperature/2", QVariantList { 20.0, 21.0, 22.0, 23.0, 24.0, 25.0 });
    const MultiChannelTecState state = MultiChannelTecModule(*SpectrometerManager::getInstance(), key, 2).readState();
    EXPECT_EQ(state.version, "MCT-7");
    // The device gave three targets and three flags; channels four and five are filled with 0.
    EXPECT_EQ(state.targets, (QVector<float> { 1.5f, 2.5f, 3.5f, 0.0f, 0.0f }));
    EXPECT_EQ(state.switches, (QVector<char> { 1, 0, 1, 0, 0 }));
    EXPECT_EQ(state.temperatures, (QVector<float> { 20, 21, 22, 23, 24 }));
    EXPECT_EQ(callArgs("getMultiChannelTECParam"), QStringList { "address=2 count=5" });
    EXPECT_EQ(callArgs("getMultiChannelTECTemperature"), QStringList { "address=2 count=5" });

    const MultiChannelTecTemperatures reading = MultiChannelTecModule(*SpectrometerManager::getInstance(), key, 2).readTemperatures();
    EXPECT_EQ(reading.result, 0);
    // The failure is handed on in result, so a caller has to look at it before using the
    // temperatures.
    sdk->failNext(kIndex, "getMultiChannelTECTemperature", 9);
    EXPECT_NE(MultiChannelTecModule(*SpectrometerManager::getInstance(), key, 2).readTemperatures().result, 0);
}

TEST_F(TecDeviceOperationsTest, ChannelsAndFansAreWrittenAsGiven)
{
    EXPECT_EQ(MultiChannelTecModule(*SpectrometerManager::getInstance(), key, 3).writeChannels({ 1, 2, 3, 4, 5.5f }, QByteArray("\x01\x01\x00\x00\x01", 5)), 0);
    // The flags are logged as two hex digits per byte: 01 01 00 00 01 becomes 0101000001.
    EXPECT_EQ(callArgs("setMultiChannelTECParam"),
              QStringList { "address=3 count=5 values=1,2,3,4,5.5 flags=0101000001" });
    // One mode and one speed are given for the whole module, and the call repeats them for each of
    // the three fans.
    EXPECT_EQ(MultiChannelTecModule(*SpectrometerManager::getInstance(), key, 3).writeFans(3, 12, 250), 0);
    EXPECT_EQ(callArgs("setMultiChannelTECFanConfig"), QStringList { "address=3 fans=3 modes=12,12,12 speeds=250,250,250" });
    sdk->failNext(kIndex, "setMultiChannelTECFanConfig", 9);
    // The SDK's code comes back unchanged: 9 was armed and 9 is returned.
    EXPECT_EQ(MultiChannelTecModule(*SpectrometerManager::getInstance(), key, 3).writeFans(1, 1, 1), 9);
}

TEST_F(TecDeviceOperationsTest, FanReadsEmptyTheListsOnAnError)
{
    // Nothing was preset, so the fan count is 0 and the configuration is not queried, as the call
    // count shows.
    EXPECT_EQ(MultiChannelTecModule(*SpectrometerManager::getInstance(), key, 1).readFans().count, 0);
    EXPECT_EQ(sdk->callCount("getMultiChannelTECFanConfig"), 0);

    preset("MultiChannelTECFanCount/1", 2);
    preset("FanModes/1", QVariantList { 4, 5 });
    preset("FanSpeeds/1", QVariantList { 6, 7 });
    MultiChannelTecFans fans = MultiChannelTecModule(*SpectrometerManager::getInstance(), key, 1).readFans();
    EXPECT_EQ(fans.count, 2);
    // The SDK's modes end up in work and its speeds in clean.
    EXPECT_EQ(fans.work, (QVector<uint8_t> { 4, 5 }));
    EXPECT_EQ(fans.clean, (QVector<uint8_t> { 6, 7 }));

    sdk->failNext(kIndex, "getMultiChannelTECFanConfig", 9);
    fans = MultiChannelTecModule(*SpectrometerManager::getInstance(), key, 1).readFans();
    // The count comes from an earlier, successful call and stays 2, while the lists become empty.
    // They are not filled with zeros as failed onboard readings are, so the count must not be used
    // as their size.
    EXPECT_EQ(fans.count, 2);
    EXPECT_TRUE(fans.work.isEmpty());
    EXPECT_TRUE(fans.clean.isEmpty());
}

TEST_F(TecDeviceOperationsTest, ValuesShowSixSignificantDigits)
{
    const struct
    {
        float value;
        // Six significant digits in total, not after the point: 1234.5678 becomes 1234.57 and
        // 123456.7 becomes 123457. Trailing zeros are dropped.
        const char *text;
    } cases[] = { { -100.0f, "-100" }, { 25.25f, "25.25" }, { 0.0f, "0" }, { 1234.5678f, "1234.57" },
                  { 123456.7f, "123457" }, { -0.5f, "-0.5" } };
    for (const auto &c : cases)
        EXPECT_EQ(MultiChannelTecModule::valueText(c.value), c.text);
    // Here -100 itself still counts as connected, unlike in
    // OnboardTecControl::isConnectedTemperature, where it does not; the two limits must not be
    // merged.
    EXPECT_TRUE(MultiChannelTecModule::isConnectedMeasurement(-100.0f));
    EXPECT_FALSE(MultiChannelTecModule::isConnectedMeasurement(-100.5f));
}

} // namespace
