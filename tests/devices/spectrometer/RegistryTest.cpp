// Keys, records, channels and opening and closing of spectrometers.
#include "SpectrometerFixture.h"

#include "devices/spectrometer/DeviceLock.h"
#include "devices/spectrometer/SpectrometerReturnCodes.h"

namespace {

// Adds nothing to the fixture and only gives these tests a suite name of their own. manager, sdk,
// script() and openUsb() are inherited.
class RegistryTest : public SpectrometerFixture
{
};

TEST_F(RegistryTest, UnknownKeysAnswerNoDeviceAndCallNothing)
{
    // One device is registered, so the lookups below miss in a registry that is not empty. The log
    // is cleared after opening, which leaves only calls made by the lookups to be counted.
    openUsb(0, script("SIM", "SIB~1"));
    sdk->clearCallLog();
    // The keys are a null string, a model that was never opened, and the registered model with a
    // wrong serial number. The last one shows that the whole key has to match.
    for (const QString &key : { QString(), QString("NOPE-1"), QString("SIM-2") }) {
        // The marker text shows that a failed getSensorName leaves the caller's string as it was.
        QString sensor = "unchanged";
        EXPECT_EQ(manager->closeSpectrometer(key), SpectrometerReturnCodes::NoDevice);
        EXPECT_EQ(manager->setCurMulChanIndex(key, 1), SpectrometerReturnCodes::NoDevice);
        EXPECT_EQ(manager->getDataType(key), SpectrometerReturnCodes::ByteNoDevice);
        EXPECT_EQ(manager->getFormattedSpectrumLength(key), SpectrometerReturnCodes::NoDevice);
        EXPECT_EQ(manager->getSensorName(key, sensor), SpectrometerReturnCodes::NoDevice);
        EXPECT_EQ(sensor, "unchanged");
        EXPECT_TRUE(manager->getModel(key).isEmpty());
        EXPECT_TRUE(manager->getSerialNumber(key).isEmpty());
        // A miss is answered with an empty record. Its index is -1 because 0 is a valid USB index.
        EXPECT_EQ(manager->getDeviceInfo(key).kind, SpectrometerKindNone);
        EXPECT_EQ(manager->getDeviceInfo(key).deviceIndex, -1);
    }
    EXPECT_TRUE(sdk->callLog().isEmpty());
    EXPECT_EQ(manager->getDeviceKeys(), QStringList({ "SIM-1" }));  // lookups inserted nothing
}

TEST_F(RegistryTest, KeyAndSensorComeFromTheSerialText)
{
    // The key is the model, a dash and the serial number, which is the part of the serial text
    // after the first "~". The sensor comes from the third character of the whole text. "XYB~0042"
    // gives the number 0042, the key KM-0042 and, through 'B', the sensor KM4402. In "P~Q~R" the
    // third character is the 'Q' behind the tilde, which gives BRIO6000PLUS.
    struct Case { QByteArray model, serial; QString key, serialNumber, sensor; } cases[] = {
        { "KM", "XYB~0042", "KM-0042", "0042", "KM4402" },
        { "KM", "ABC0042", "KM-ABC0042", "ABC0042", "KM2061" },  // no "~": used whole
        { "KM", "P~Q~R", "KM-Q~R", "Q~R", "BRIO6000PLUS" },      // after the first "~"; raw third character
        { "KM", "QQa~9", "KM-9", "9", "SWIFT4000" },
        { "KM", "QQR~9", "KM-9", "9", "KT9180" },
        { "KM", "QQb~9", "KM-9", "9", "KT9180" },
        { "KM", "QQd~9", "KM-9", "9", "HS20480" },
        { "KM", "QQ", "KM-QQ", "QQ", "KM3748" },                 // no third character
        { "光谱", "QQB~\xE9", "光谱-\u00E9", "\u00E9", "KM4402" }, // model UTF-8, serial Latin-1
    };
    for (const Case &c : cases) {
        // Each case opens index 0 afresh, so simulator and registry both start over. The manager
        // pointer has to be fetched again after resetInstance, since the old one belongs to the
        // instance before the reset.
        sdk->resetSimulation();
        SpectrometerManager::resetInstance();
        manager = SpectrometerManager::getInstance();
        const QString key = openUsb(0, script(c.model, c.serial));
        EXPECT_EQ(key, c.key) << c.serial.constData();
        EXPECT_EQ(manager->getSerialNumber(key), c.serialNumber);
        EXPECT_EQ(manager->getModel(key), QString::fromUtf8(c.model));
        QString sensor;
        EXPECT_EQ(manager->getSensorName(key, sensor), 0);
        EXPECT_EQ(sensor, c.sensor) << c.serial.constData();
    }
}

TEST_F(RegistryTest, SensorTableHasTwentyEightCodes)
{
    // The 25 names stand in the order of the codes 'B' to 'Z', so the position is the code minus
    // 'B': 'Q' is entry 15, BRIO6000PLUS. Together with 'a', 'b' and 'd' that makes 28 codes. A
    // name inserted in the middle would shift the codes after it.
    const QString names[] = { "KM4402", "KM2061", "KM3317", "KM3859", "KM5523", "KM6148", "KT2730",
                              "KM7085", "KM3964", "KT510", "KT260", "BRIO6000", "KQ6000", "KQ6000PLUS",
                              "RT640", "BRIO6000PLUS", "KT9180", "KM5871", "KM6690", "KM3392", "KM1876",
                              "KM2994", "KM3651", "LC3648", "LC2500" };
    for (char c = 'B'; c <= 'Z'; ++c)
        EXPECT_EQ(SpectrometerManager::getSensorNameFromModelCode(c), names[c - 'B']) << c;
    EXPECT_EQ(SpectrometerManager::getSensorNameFromModelCode('a'), "SWIFT4000");
    EXPECT_EQ(SpectrometerManager::getSensorNameFromModelCode('b'), "KT9180");
    EXPECT_EQ(SpectrometerManager::getSensorNameFromModelCode('d'), "HS20480");
    // These codes lie just outside the known ones: 'A' before 'B', 'c' between 'b' and 'd', 'e'
    // after 'd'. They share the fallback name with a serial text that has no third character.
    for (char c : { 'A', 'c', 'e', '0', '~' })
        EXPECT_EQ(SpectrometerManager::getSensorNameFromModelCode(c), "KM3748") << c;
}

TEST_F(RegistryTest, RecordsStartWithTheirDefaults)
{
    // Index 4 and 512 pixels are chosen to differ from the record's default numbers, so a field
    // that was never filled in cannot pass by accident.
    const QString key = openUsb(4, script("SIM", "SIB~7", 512));
    const SPECTROMETER_DEVICE_INFO info = manager->getDeviceInfo(key);
    EXPECT_EQ(info.isOpen, 1);
    EXPECT_EQ(info.deviceIndex, 4);
    EXPECT_EQ(info.channel, 0);
    EXPECT_EQ(info.kind, SpectrometerKindUsb);
    EXPECT_EQ(info.integrationTimeUs, 1u);
    EXPECT_EQ(info.sliceTimeUs, 1);
    EXPECT_EQ(info.segmentalMode, SegmentalNeverSet);
    EXPECT_EQ(info.hardSegmentalCapable, -1);
    EXPECT_EQ(info.autoBasingStatus, 255);
    EXPECT_EQ(info.hardAverage, -1);
    EXPECT_EQ(info.softAverage, 1);
    EXPECT_EQ(info.boxcarWidth, -1);
    EXPECT_EQ(info.pixelCount, 512);  // read while opening
    EXPECT_EQ(info.floatFormat, 0);
    EXPECT_EQ(info.minIntegrationTimeUs, 0);
    // Opening reads the pixel count but leaves the wavelength axis empty.
    EXPECT_TRUE(info.wavelengths.isEmpty());
}

TEST_F(RegistryTest, TwoChannelsGiveTwoKeysSharingOneLock)
{
    ZelSimDeviceScript s = script("DUO", "DDB~1");
    s.channels.append(ZelSimDeviceScript::Channel { "DUO", "DDB~2" });
    const QString first = openUsb(6, s);
    const QString second = "DUO-2";
    EXPECT_EQ(first, "DUO-1");
    EXPECT_EQ(manager->getDeviceKeys(), QStringList({ "DUO-1", "DUO-2" }));
    EXPECT_EQ(manager->getDeviceInfo(second).channel, 1);
    ASSERT_TRUE(manager->getDeviceLock(first));
    // The selected channel is state of the device, not of a key. With one lock for each key, a
    // call on DUO-1 could switch the channel in the middle of a call on DUO-2.
    EXPECT_EQ(manager->getDeviceLock(first), manager->getDeviceLock(second));
    EXPECT_EQ(sdk->selectedChannel(6), 0);  // channel 0 after opening

    // From an empty log the selection count runs 1, 1, 2: the first call on DUO-2 switches to
    // channel 1, the second finds it selected, and the call on DUO-1 has to switch back to 0.
    sdk->clearCallLog();
    manager->getDataType(second);
    EXPECT_EQ(sdk->callCount("setCurMulChanIndex", 6), 1);
    EXPECT_EQ(sdk->selectedChannel(6), 1);
    manager->getDataType(second);
    EXPECT_EQ(sdk->callCount("setCurMulChanIndex", 6), 1);  // not selected again
    manager->getDataType(first);
    EXPECT_EQ(sdk->callCount("setCurMulChanIndex", 6), 2);
    EXPECT_EQ(sdk->selectedChannel(6), 0);
}

TEST_F(RegistryTest, FailedSelectionIsRetriedOnTheNextCall)
{
    ZelSimDeviceScript s = script("DUO", "DDB~1");
    s.channels.append(ZelSimDeviceScript::Channel { "DUO", "DDB~2" });
    openUsb(2, s);
    sdk->clearCallLog();
    // The last argument limits the failure to a single call, so the next selection on device 2
    // succeeds.
    sdk->failNext(2, "setCurMulChanIndex", ZelSDKWrapper::ErrTimeout, 1);
    manager->getDataType("DUO-2");  // selection fails, the operation goes on
    EXPECT_EQ(sdk->callCount("getDataType", 2), 1);
    EXPECT_EQ(sdk->selectedChannel(2), 0);
    manager->getDataType("DUO-2");
    // A failed selection must not be remembered as done. If it were, this second call would skip
    // the selection and read channel 0 under the key of channel 1. The third call below adds no
    // selection, since by then channel 1 really is selected.
    EXPECT_EQ(sdk->callCount("setCurMulChanIndex", 2), 2);
    EXPECT_EQ(sdk->selectedChannel(2), 1);
    manager->getDataType("DUO-2");
    EXPECT_EQ(sdk->callCount("setCurMulChanIndex", 2), 2);
}

TEST_F(RegistryTest, ExplicitChannelSelectionAnswersZeroOneOrNoDevice)
{
    ZelSimDeviceScript s = script("DUO", "DDB~1");
    s.channels.append(ZelSimDeviceScript::Channel { "DUO", "DDB~2" });
    openUsb(0, s);
    // The key only finds the device; the channel number is free. Here the key of channel 0 selects
    // channel 1.
    EXPECT_EQ(manager->setCurMulChanIndex("DUO-1", 1), 0);
    EXPECT_EQ(sdk->selectedChannel(0), 1);
    sdk->clearCallLog();
    manager->getDataType("DUO-1");  // the manager knows channel 1 is selected
    // DUO-1 belongs to channel 0, so the explicit switch to channel 1 has to be undone before the
    // read.
    EXPECT_EQ(sdk->callCount("setCurMulChanIndex", 0), 1);
    EXPECT_EQ(sdk->selectedChannel(0), 0);
    // The device has channels 0 and 1 only. A channel it refuses answers 1, while an unknown key
    // answers -2.
    EXPECT_EQ(manager->setCurMulChanIndex("DUO-1", 5), 1);
    EXPECT_EQ(manager->setCurMulChanIndex("NONE-1", 0), -2);
}

TEST_F(RegistryTest, NetworkIndexMustBeKnown)
{
    ZelSimDeviceScript s = script("NET", "NNB~1");
    sdk->attachNetworkDevice("10.0.0.1", 8888, s);
    const int index = manager->addTCPIPv4Device("NET", "10.0.0.1", 8888);
    // USB devices use the indices 0 to 31, so the first network address gets 32.
    EXPECT_EQ(index, 32);
    sdk->clearCallLog();
    QStringList keys;
    // Index 33 was never handed out and -1 is below the range. Both are turned away before the SDK
    // is called, which the empty log confirms.
    EXPECT_EQ(manager->openSpectrometer(33, keys), -2);
    EXPECT_EQ(manager->openSpectrometer(-1, keys), -2);
    EXPECT_TRUE(sdk->callLog().isEmpty());
    EXPECT_EQ(manager->openSpectrometer(32, keys), 0);
    EXPECT_EQ(keys, QStringList({ "NET-1" }));
    EXPECT_EQ(manager->getDeviceInfo("NET-1").kind, SpectrometerKindNetwork);
}

TEST_F(RegistryTest, ZeroChannelsRegisterNoKey)
{
    ZelSimDeviceScript s = script("NONE", "NNB~1");
    s.channels.clear();
    sdk->attachUsbDevice(0, s);
    sdk->attachUsbDevice(1, s);
    QStringList keys;
    // A device without channels opens successfully and yields no key, so a result of 0 does not
    // promise that keys holds an entry.
    EXPECT_EQ(manager->openSpectrometer(0, keys), 0);
    sdk->failNext(1, "getChannelCount", ZelSDKWrapper::ErrTimeout, 1);
    // When the channel count cannot be read, the SDK's error code is returned unchanged, and again
    // no key is registered.
    EXPECT_EQ(manager->openSpectrometer(1, keys), ZelSDKWrapper::ErrTimeout);
    EXPECT_TRUE(keys.isEmpty());
    EXPECT_TRUE(manager->getDeviceKeys().isEmpty());
}

TEST_F(RegistryTest, ChannelsWithEqualModelAndSerialShareOneKey)
{
    ZelSimDeviceScript s = script("TWIN", "TTB~5");
    s.channels.append(ZelSimDeviceScript::Channel { "TWIN", "TTB~5" });
    sdk->attachUsbDevice(0, s);
    QStringList keys;
    EXPECT_EQ(manager->openSpectrometer(0, keys), 0);
    // The returned list has one entry for each channel, so the same key appears twice, while the
    // registry keeps a single record that the second channel overwrites.
    EXPECT_EQ(keys, QStringList({ "TWIN-5", "TWIN-5" }));
    EXPECT_EQ(manager->getDeviceKeys(), QStringList({ "TWIN-5" }));
    EXPECT_EQ(manager->getDeviceInfo("TWIN-5").channel, 1);  // the last channel's record
}

TEST_F(RegistryTest, OpeningSetsFrameNumberAndFloatFlags)
{
    // The first four fields set up the device; the last three are the flags and the number of
    // getDataType calls expected after opening. Swift4000 gets frame numbers from its name
    // although its status is 0. A network RZMAXPLUS is taken as float by name, so the SDK is asked
    // zero times. "kt9180-x" shows that neither lower case nor a suffix hinders the match.
    struct Case {
        QByteArray model;
        bool network;
        uint8_t frameStatus;
        uint8_t sdkType;
        bool frames;
        bool floatFormat;
        int sdkTypeCalls;
    } cases[] = {
        { "Swift4000", false, 0, 0, true, false, 1 },
        { "PLAIN", false, 1, 0, true, false, 1 },
        { "PLAIN", false, 0, 1, false, true, 1 },
        { "RZMAXPLUS", true, 0, 0, false, true, 0 },
        { "kt9180-x", true, 0, 0, false, true, 0 },
        { "RZMAXPLUS", false, 0, 0, false, false, 1 },  // only network models are known
        { "OTHERNET", true, 0, 0, false, false, 1 },
    };
    for (const Case &c : cases) {
        // The expected call counts hold for one case alone, so the simulator is reset before each.
        sdk->resetSimulation();
        SpectrometerManager::resetInstance();
        manager = SpectrometerManager::getInstance();
        ZelSimDeviceScript s = script(c.model, "XXB~1");
        s.frameNumberStatus = c.frameStatus;
        s.dataType = c.sdkType;
        int index = 0;
        if (c.network) {
            sdk->attachNetworkDevice("10.0.0.9", 1, s);
            index = manager->addTCPIPv4Device(c.model.constData(), "10.0.0.9", 1);
        } else {
            sdk->attachUsbDevice(0, s);
        }
        QStringList keys;
        ASSERT_EQ(manager->openSpectrometer(index, keys), 0);
        const SPECTROMETER_DEVICE_INFO info = manager->getDeviceInfo(keys.value(0));
        EXPECT_EQ(info.hasFrameNumbers, c.frames ? 1 : 0) << c.model.constData();
        EXPECT_EQ(info.floatFormat, c.floatFormat ? 1 : 0) << c.model.constData();
        // The wide range flag follows the float flag in every case.
        EXPECT_EQ(info.wideRange, c.floatFormat ? 1 : 0) << c.model.constData();
        EXPECT_EQ(sdk->callCount("getDataType"), c.sdkTypeCalls) << c.model.constData();
    }
}

TEST_F(RegistryTest, OpenAllVisitsUsbThenNetworkInAddressOrder)
{
    // The higher index is attached first, so the order of the keys below can only come from the
    // order in which the indices are visited.
    sdk->attachUsbDevice(5, script("USB", "UUB~5"));
    sdk->attachUsbDevice(0, script("USB", "UUB~0"));
    QStringList keys { "stale" };
    // Only USB devices: the last attempt is the empty index 31.
    EXPECT_EQ(manager->openAllSpectrometers(keys), ZelSDKWrapper::ErrNoDevice);
    // The "stale" entry is gone: the list is replaced, not appended to.
    EXPECT_EQ(keys, QStringList({ "USB-0", "USB-5" }));

    sdk->attachNetworkDevice("10.0.0.2", 9, script("NETB", "NNB~2"));
    sdk->attachNetworkDevice("10.0.0.1", 9, script("NETA", "NNB~1"));
    // The higher address is registered first and so gets the lower index. This separates index
    // order from address order, and the expected order a, b is by address.
    const int b = manager->addTCPIPv4Device("NETB", "10.0.0.2", 9);
    const int a = manager->addTCPIPv4Device("NETA", "10.0.0.1", 9);
    EXPECT_LT(b, a);
    sdk->clearCallLog();
    EXPECT_EQ(manager->openAllSpectrometers(keys), 0);
    EXPECT_EQ(keys, QStringList({ "USB-0", "USB-5", "NETA-1", "NETB-2" }));
    QList<int> opened;
    for (const SdkCall &call : sdk->callLog())
        if (call.method == "openSpectrometer")
            opened << call.index;
    // There is one attempt for each of the 32 USB indices, attached or not, and then two network
    // devices: 32 + 2 = 34. mid(32) cuts out the network part.
    EXPECT_EQ(opened.size(), 34);
    EXPECT_EQ(opened.mid(32), QList<int>({ a, b }));
}

TEST_F(RegistryTest, ClosingByKindLeavesTheOtherKind)
{
    // The model names make the key order the reverse of the opening order: USB is opened first,
    // yet ANET-3 sorts before ZUSB-1.
    sdk->attachUsbDevice(1, script("ZUSB", "UUB~1"));
    sdk->attachNetworkDevice("10.0.0.3", 7, script("ANET", "NNB~3"));
    manager->addTCPIPv4Device("ANET", "10.0.0.3", 7);
    QStringList keys;
    manager->openAllSpectrometers(keys);
    EXPECT_EQ(manager->getDeviceKeys(), QStringList({ "ANET-3", "ZUSB-1" }));  // ascending
    EXPECT_EQ(manager->closeSpectrometers(SpectrometerKindNetwork), 0);
    EXPECT_EQ(manager->getDeviceKeys(), QStringList({ "ZUSB-1" }));
    EXPECT_FALSE(sdk->isDeviceOpen(32));
    EXPECT_TRUE(sdk->isDeviceOpen(1));
    EXPECT_EQ(manager->closeSpectrometers(SpectrometerKindNetwork), 0);  // nothing left to close
    sdk->failNext(1, "closeSpectrometer", 11, 1);
    // Closing by kind returns the SDK's code 11 as it is and drops the key even though the close
    // failed.
    EXPECT_EQ(manager->closeSpectrometers(SpectrometerKindUsb), 11);
    EXPECT_TRUE(manager->getDeviceKeys().isEmpty());
}

TEST_F(RegistryTest, ClosingOneKeyKeepsItRegistered)
{
    const QString key = openUsb(0, script("SIM", "SIB~1"));
    sdk->failNext(0, "closeSpectrometer", 11, 1);
    // Closing a single key negates the SDK's code, so 11 becomes -11. The record stays marked open
    // after the failure, and a second attempt can still close the device.
    EXPECT_EQ(manager->closeSpectrometer(key), -11);
    EXPECT_EQ(manager->getDeviceInfo(key).isOpen, 1);
    EXPECT_EQ(manager->closeSpectrometer(key), 0);
    EXPECT_EQ(manager->getDeviceInfo(key).isOpen, 0);
    EXPECT_EQ(manager->getDeviceKeys(), QStringList({ key }));
    // Later calls reach the closed device and pass its error on.
    EXPECT_EQ(manager->closeSpectrometer(key), -ZelSDKWrapper::ErrNotOpen);
}

TEST_F(RegistryTest, SameAddressCostsOneSdkCall)
{
    const int first = manager->addTCPIPv4Device("M", "192.168.0.7", 8888);
    const int again = manager->addTCPIPv4Device("M", "192.168.0.7", 8888);
    // The port is part of the address. The same host with port 8889 is a new entry and costs the
    // second SDK call.
    const int other = manager->addTCPIPv4Device("M", "192.168.0.7", 8889);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    EXPECT_EQ(sdk->callCount("addTCPIPv4Device"), 2);
}

TEST_F(RegistryTest, StrayLightSwitchComesFromTheSettings)
{
    for (bool on : { false, true }) {
        // The setting is written before the reset, so that the new instance starts with it.
        ConfigManager::getInstance()->setStrayLightCorrection(on);
        SpectrometerManager::resetInstance();
        EXPECT_EQ(SpectrometerManager::getInstance()->isStrayLightEnabled(), on);
    }
    // The fixture's pointer still refers to the instance from before these resets, so it is
    // renewed for whatever uses it next.
    manager = SpectrometerManager::getInstance();
}

} // namespace
