// The advanced settings of one simulated spectrometer: what a load reads from the
// settings and the device, which differences an apply sends (in order, with their
// arguments), what it stores, and how a refused setting is kept for the next apply.
#include "devices/spectrometer/AdvancedDeviceSettings.h"
#include "app/ConfigManager.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"
#include "TestSupport.h"
#include "platform/zelsdk/ZelSimDeviceScript.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>

#include <functional>
#include <memory>

namespace {

// Runs each test against a simulated device opened on the simulated SDK, with a settings store of
// its own. Tests set device values through preset(), load and apply through
// AdvancedDeviceSettings, then check three places: the loaded() copy, the setter calls in the
// SDK's log, and the stored device.ini.
class AdvancedDeviceSettingsTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        sandbox = std::make_unique<SettingsSandbox>("advanced");
        ZelSimDeviceScript script;
        script.channels = {ZelSimDeviceScript::Channel{"SIM512", "SIB~A001"}};
        script.pixelCount = 512;
        // The script has to be complete before this call, which takes it to open the device. An
        // empty key means the open failed; the assertion then ends SetUp and the test body does
        // not run.
        key = openUsb(0, script);
        ASSERT_FALSE(key.isEmpty());
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the settings sandbox still exists while the base fixture takes
        // down its part.
        SimulatedSdkFixture::TearDown();
        sandbox.reset();
    }

    // The setter calls the device received since the log was last cleared, as "method args".
    QStringList sentSettings() const
    {
        QStringList sent;
        // Getters are dropped by the "set" prefix, so a load adds nothing here. The log's order is
        // kept, which lets tests compare the sequence as well as the content. Trimming removes the
        // space left behind a method without arguments.
        for (const SdkCall &call : sdk->callLog())
            if (call.method.startsWith("set"))
                sent << (call.method + " " + call.args).trimmed();
        return sent;
    }

    static QByteArray fileContent(const QString &path)
    {
        QFile file(path);
        // The marker keeps a missing file apart from an empty one, so a before/after comparison
        // also notices a file that was newly created.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    // Has to run before the load that is meant to read the value.
    void preset(const QString &name, const QVariant &value) { sdk->presetSetting(0, 0, name, value); }

    std::unique_ptr<SettingsSandbox> sandbox;
    // Identifies the opened device both to AdvancedDeviceSettings and to the store's device
    // directory.
    QString key;
};

TEST_F(AdvancedDeviceSettingsTest, AStoredOnlyLoadGivesTheDefaultsOfAnEmptySettingsFile)
{
    AdvancedDeviceSettings settings(*manager, *sandbox->store(), key);
    // Cleared after opening and construction, so the empty log at the end speaks for the load
    // alone.
    sdk->clearCallLog();
    // False because no device modes are read that could differ from the stored ones.
    EXPECT_FALSE(settings.load(true));
    const SPECTRUM_ADVANCED_SETTING &r = settings.loaded();
    EXPECT_EQ(r.op_autobasing, 2);
    EXPECT_EQ(r.op_stretch, 1);
    EXPECT_EQ(r.op_boxcar, 1);
    EXPECT_EQ(r.left_occlusion, 10);
    EXPECT_EQ(r.right_occlusion, 10);
    EXPECT_FALSE(r.left_occlusion_enable);
    EXPECT_EQ(r.odd_adjust_param, 1024);
    EXPECT_EQ(r.serial_port, 1);
    EXPECT_EQ(r.baudrate, 115200u);
    EXPECT_EQ(r.analog_gain, 0);
    EXPECT_EQ(r.serial_type, 0);
    EXPECT_FALSE(r.grace_laser_enable);
    EXPECT_TRUE(sdk->callLog().isEmpty()); // the device is not asked
}

TEST_F(AdvancedDeviceSettingsTest, ALoadFromTheDeviceFillsEveryFieldAndReportsDifferingModes)
{
    preset("BoxcarMode", 2);
    preset("DataStretchMode", 0);
    // Order of the list: left width, right width, left enable, right enable. Unequal values in
    // each pair reveal a swap.
    preset("SpectralPixelOcclusion", QVariantList{12, 34, 1, 0});
    preset("AnalogGain", 3);
    preset("4402Balance", 2);
    // Same layout as the masking list: odd value, even value, odd enable, even enable.
    preset("OddEvenAdjustConfig", QVariantList{1000, 2000, 0, 1});
    preset("AdjacentCellCalibrationEnable", 1);
    preset("HardwareSubDarkLevelEnable", 0);
    preset("24PinSerialType", 2);
    // The port is part of the setting's name; the load is expected to report port 1 with this
    // rate.
    preset("SerialPortBaudrate/1", 9600u);
    preset("LowpassFilterEnable", 1);
    preset("AverageMode", 1);
    preset("PixelBinningMode", 3);
    preset("TimeBinningMode", 2);
    // The dark-noise mode is set through the manager, not preset on the SDK. Left unset it would
    // read as 0 and count as a further difference.
    ASSERT_EQ(manager->setAutoBasingStatus(key, 2), 0);

    AdvancedDeviceSettings settings(*manager, *sandbox->store(), key);
    // Stored modes: smoothing 1, stretch 1, dark-noise 2. The device's smoothing 2 and stretch 0 differ.
    EXPECT_TRUE(settings.load(false));
    const SPECTRUM_ADVANCED_SETTING &r = settings.loaded();
    EXPECT_EQ(r.op_boxcar, 2);
    EXPECT_EQ(r.op_stretch, 0);
    EXPECT_EQ(r.op_autobasing, 2);
    EXPECT_EQ(r.left_occlusion, 12);
    EXPECT_EQ(r.right_occlusion, 34);
    EXPECT_TRUE(r.left_occlusion_enable);
    EXPECT_FALSE(r.right_occlusion_enable);
    EXPECT_EQ(r.analog_gain, 3);
    EXPECT_EQ(r.balance_gain, 2);
    EXPECT_EQ(r.odd_adjust_param, 1000);
    EXPECT_EQ(r.even_adjust_param, 2000);
    EXPECT_FALSE(r.odd_adjust_enable);
    EXPECT_TRUE(r.even_adjust_enable);
    // Not preset above, so this is what the load gives for an untouched data type.
    EXPECT_FALSE(r.float_data);
    EXPECT_TRUE(r.adjacent_cell_calibration);
    EXPECT_FALSE(r.hardware_sub_dark_level);
    EXPECT_EQ(r.serial_type, 2);
    EXPECT_EQ(r.serial_port, 1);
    EXPECT_EQ(r.baudrate, 9600u);
    EXPECT_TRUE(r.lowpass_filter);
    EXPECT_EQ(settings.deviceModes().averageMode, 1);
    // Binning modes become indexes one lower: pixel mode 3 gives index 2, time mode 2 gives index
    // 1. The average mode above passes unchanged.
    EXPECT_EQ(settings.deviceModes().pixelBinningIndex, 2);
    EXPECT_EQ(settings.deviceModes().timeBinningIndex, 1);

    // The same modes again: nothing to announce.
    preset("BoxcarMode", 1);
    preset("DataStretchMode", 1);
    // Uses the same store as the first load. Had that load stored the device's 2 and 0, the modes
    // 1 and 1 would now count as different and this load would return true.
    AdvancedDeviceSettings again(*manager, *sandbox->store(), key);
    EXPECT_FALSE(again.load(false));
}

TEST_F(AdvancedDeviceSettingsTest, ModesOutsideTheKnownThreeReadAsOff)
{
    preset("BoxcarMode", 7);
    preset("DataStretchMode", 1);
    // The dark-noise status was never set: the device layer answers 255.
    AdvancedDeviceSettings settings(*manager, *sandbox->store(), key);
    // Smoothing 7 and dark-noise 255 both become 0, while the stored modes are 1 and 2, so a
    // difference is reported. Stretch matches its stored 1.
    EXPECT_TRUE(settings.load(false));
    EXPECT_EQ(settings.loaded().op_boxcar, 0);
    EXPECT_EQ(settings.loaded().op_autobasing, 0);
}

TEST_F(AdvancedDeviceSettingsTest, AFailedSerialQueryFallsBackToPortOneAt115200)
{
    // A rate other than the fallback, so that 115200 below cannot have come from the device.
    preset("SerialPortBaudrate/1", 9600u);
    sdk->failNext(0, "getSerialPortBaudrate", 9);
    AdvancedDeviceSettings settings(*manager, *sandbox->store(), key);
    settings.load(false);
    EXPECT_EQ(settings.loaded().serial_port, 1);
    EXPECT_EQ(settings.loaded().baudrate, 115200u);
}

TEST_F(AdvancedDeviceSettingsTest, ApplySendsEachDifferenceInTheDeviceOrder)
{
    using Edit = std::function<void(SPECTRUM_ADVANCED_SETTING &)>;
    // One edit to a freshly loaded copy and what apply must do with it. An empty `sent` does not
    // imply an untouched file: the dark-noise row sends nothing but still writes, hence the
    // separate `writes`.
    struct Row
    {
        const char *name;
        Edit edit;
        QStringList sent;
        bool writes = true;
    };
    // Expected calls are listed in sending order, which is not the order of the edits. In the port
    // row 0x103 (259) goes out as port 3, its low byte.
    const QList<Row> rows = {
        {"nothing", [](SPECTRUM_ADVANCED_SETTING &) {}, {}, false},
        {"dark-noise mode is only stored", [](SPECTRUM_ADVANCED_SETTING &p) { p.op_autobasing = 1; }, {}},
        {"every field",
         [](SPECTRUM_ADVANCED_SETTING &p) {
             // Has no counterpart in the expected calls: this mode is stored but not sent.
             p.op_autobasing = 0;
             p.op_boxcar = 2;
             p.op_stretch = 0;
             p.adjacent_cell_calibration = true;
             p.hardware_sub_dark_level = true;
             p.analog_gain = 2;
             p.balance_gain = 3;
             p.serial_type = 1;
             // The port stays at 1, yet the call carries it along with the new rate.
             p.baudrate = 9600;
             p.grace_laser_enable = true;
             p.grace_laser_clock_Hz = 50;
             p.lowpass_filter = true;
             p.float_data = true;
             // Only the right width moves from 10 to 20; the left one is sent again with its
             // loaded 10.
             p.right_occlusion = 20;
             p.odd_adjust_enable = true;
         },
         {"setBoxcarMode mode=2", "setDataStretchMode mode=0", "setAdjacentCellCalibrationEnable on=1",
          "setHardwareSubDarkLevelEnable on=1", "setAnalogGain gain=2",
          "set4402BalanceCommand write=1 reserved=0 value=3 extra=0", "set24PinSerialType type=1",
          "setSerialPortBaudrate port=1 baud=9600", "setGraceLaserEnable on=1", "setGraceLaserClockHz hz=50",
          "setLowpassFilterEnable on=1", "setDataType type=1",
          "setSpectralPixelOcclusion left=10 right=20 a=0 b=0",
          "setOddEvenAdjustConfig a=1024 b=1024 c=1 d=0"}},
        {"port alone sends port and baud", [](SPECTRUM_ADVANCED_SETTING &p) { p.serial_port = 0x103; },
         {"setSerialPortBaudrate port=3 baud=115200"}},
        {"one masking value sends all four",
         [](SPECTRUM_ADVANCED_SETTING &p) { p.left_occlusion_enable = true; },
         {"setSpectralPixelOcclusion left=10 right=10 a=1 b=0"}},
        {"one odd/even value sends all four", [](SPECTRUM_ADVANCED_SETTING &p) { p.even_adjust_param = 7; },
         {"setOddEvenAdjustConfig a=1024 b=7 c=0 d=0"}},
        {"lowest gains after a stored load", [](SPECTRUM_ADVANCED_SETTING &p) { p.analog_gain = 0; p.balance_gain = 0; }, {}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString ini = sandbox->store()->getDeviceDir(key) + "/device.ini";
        // The file must go before restart() below, or the previous row's stored values would be
        // loaded and an edit to the same value would no longer be a difference.
        QFile::remove(ini);
        AdvancedDeviceSettings settings(*manager, *sandbox->restart(), key);
        // A stored load ignores what earlier rows left on the device, such as smoothing 2 from the
        // "every field" row, so each row starts from the defaults.
        settings.load(true);
        SPECTRUM_ADVANCED_SETTING pending = settings.loaded();
        row.edit(pending);
        // Taken after the load and just before apply, so a change in the file can only come from
        // apply.
        const QByteArray before = fileContent(ini);
        sdk->clearCallLog();
        EXPECT_TRUE(settings.apply(pending).isEmpty());
        EXPECT_EQ(sentSettings(), row.sent);
        // After a full success the pending values have become the loaded ones, and applying them
        // again would find no difference.
        EXPECT_TRUE(AdvancedDeviceSettings::sameSettings(settings.loaded(), pending));
        // Nothing to apply writes nothing at all.
        if (row.writes)
            EXPECT_TRUE(fileContent(ini).contains("[advanced]"));
        else
            EXPECT_EQ(fileContent(ini), before);
    }
}

TEST_F(AdvancedDeviceSettingsTest, AppliedSettingsAreStoredInTheDeviceGroup)
{
    AdvancedDeviceSettings settings(*manager, *sandbox->store(), key);
    settings.load(true);
    SPECTRUM_ADVANCED_SETTING pending = settings.loaded();
    pending.op_autobasing = 1;
    pending.op_stretch = 2;
    pending.op_boxcar = 0;
    pending.float_data = true;
    pending.grace_laser_enable = true;
    pending.grace_laser_clock_Hz = 640;
    pending.left_occlusion = 3;
    // The largest 16-bit value must come back from the file unsigned and whole.
    pending.right_occlusion = 65535;
    pending.analog_gain = 2; // sent, never stored
    ASSERT_TRUE(settings.apply(pending).isEmpty());

    const QString ini = sandbox->store()->getDeviceDir(key) + "/device.ini";
    bool ok = false;
    // Reads the file with a parser independent of the application. Setting optionxform to str
    // keeps the case of the keys, which configparser would otherwise lower, as in
    // grace_laser_clock_Hz.
    const QString read = TestSupport::runPython(R"(
import configparser, sys
c = configparser.ConfigParser()
c.optionxform = str
c.read(sys.argv[1], encoding="utf-8")
a = c["advanced"]
print(" ".join(f"{k}={a[k]}" for k in sorted(a)))
)",
                                                {ini}, &ok);
    ASSERT_TRUE(ok) << read.toStdString();
    // The exact match also proves absence: the analog gain and fields left unchanged, such as
    // baudrate, have no key in the group.
    EXPECT_EQ(read.trimmed(), QString("float_data=true grace_laser_clock_Hz=640 grace_laser_enable=true "
                                      "left_occlusion=3 op_autobasing=1 op_boxcar=0 op_stretch=2 right_occlusion=65535"));
}

TEST_F(AdvancedDeviceSettingsTest, ARefusedSettingKeepsItsLoadedValueAndIsSentAgain)
{
    AdvancedDeviceSettings settings(*manager, *sandbox->store(), key);
    settings.load(true);
    SPECTRUM_ADVANCED_SETTING pending = settings.loaded();
    pending.op_stretch = 2;
    // A second change that is sent after the stretch mode, to show that a refusal does not stop
    // the rest of the apply.
    pending.grace_laser_clock_Hz = 25;
    sdk->failNext(0, "setDataStretchMode", 9);
    sdk->clearCallLog();
    // The result lists the refused items; an empty list means everything was accepted.
    EXPECT_EQ(settings.apply(pending), QVector<AdvancedDeviceSettings::Item>{AdvancedDeviceSettings::StretchMode});
    EXPECT_EQ(settings.loaded().op_stretch, 1);
    EXPECT_EQ(settings.loaded().grace_laser_clock_Hz, 25);
    SPECTRUM_ADVANCED_SETTING stored;
    // Read back after a restart: the accepted clock was stored, while the refused stretch mode
    // still has its old value.
    sandbox->restart()->getAdvancedSetting(stored, key);
    EXPECT_EQ(stored.op_stretch, 1);
    EXPECT_EQ(stored.grace_laser_clock_Hz, 25);

    AdvancedDeviceSettings retry(*manager, *ConfigManager::getInstance(), key);
    retry.load(true);
    sdk->clearCallLog();
    EXPECT_TRUE(retry.apply(pending).isEmpty());
    // The clock was loaded as 25 and equals the pending value, so only the stretch mode is left to
    // send.
    EXPECT_EQ(sentSettings(), QStringList{"setDataStretchMode mode=2"});
}

TEST_F(AdvancedDeviceSettingsTest, TheClockReadsAsTextAndIsSetFromTheLocalTime)
{
    // Device fields in the order year, month, day, hour, minute, second, and their text. Single
    // digits are padded and a dot precedes the seconds: 9, 7, 2 reads 09:07.02.
    struct Row
    {
        QVariantList stored;
        QString text;
    };
    for (const Row &row : {Row{{2024, 3, 5, 9, 7, 2}, QString::fromUtf8("2024/03/05\u201409:07.02")},
                           Row{{1999, 12, 31, 23, 59, 59}, QString::fromUtf8("1999/12/31\u201423:59.59")}}) {
        preset("DeviceRTCtime", row.stored);
        AdvancedDeviceSettings settings(*manager, *sandbox->store(), key);
        QString text;
        EXPECT_EQ(settings.readClock(&text), 0);
        EXPECT_EQ(text, row.text);
    }
    AdvancedDeviceSettings settings(*manager, *sandbox->store(), key);
    sdk->failNext(0, "getDeviceRTCtime", 9);
    // Filled beforehand to show that a failed read leaves the caller's text alone.
    QString text = "unchanged";
    EXPECT_NE(settings.readClock(&text), 0);
    EXPECT_EQ(text, QString("unchanged"));

    sdk->clearCallLog();
    // The date and time parts go out as given, without conversion to another time zone.
    EXPECT_EQ(settings.setClock(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5))), 0);
    EXPECT_EQ(sentSettings(), QStringList{"setDeviceRTCtime year=2025 month=1 day=2 hour=3 minute=4 second=5"});
}

TEST_F(AdvancedDeviceSettingsTest, OnlyTheKM7085SensorOffersTheUpperGains)
{
    EXPECT_FALSE(AdvancedDeviceSettings(*manager, *sandbox->store(), key).offersUpperBalanceGains());
    ZelSimDeviceScript script;
    // Differs from the SetUp device only in the second channel string, so that string decides the
    // answer.
    script.channels = {ZelSimDeviceScript::Channel{"SIM512", "SII~A002"}};
    script.pixelCount = 512;
    // Opened next to the first device, under its own key; the offer is judged for the key passed
    // in.
    const QString km7085 = openUsb(1, script);
    EXPECT_TRUE(AdvancedDeviceSettings(*manager, *sandbox->store(), km7085).offersUpperBalanceGains());
}

} // namespace
