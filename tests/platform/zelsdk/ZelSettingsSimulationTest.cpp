// The simulated SDK's device settings: kept per device and channel, scripted
// trigger signals, raw endpoint packets, transfers that fail with a byte count,
// and pixel binning that regroups the detector.
#include "platform/zelsdk/ZelSDKWrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Drives the simulated SDK's setters, getters and transfers on one opened two-channel device and
// checks what is stored, what is returned and which error code comes back. Each test starts from
// the fixture's fresh device, and selectChannel decides which channel the following calls read or
// write. Failures are scripted just before the call they should hit, and the next unscripted call
// shows that the stored state survived. The shared err member carries the code of the latest SDK
// call, so it has to be checked before another call overwrites it.
constexpr int kIndex = 5;

class ZelSettingsSimulationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sdk = ZelSDKWrapper::getInstance();
        sdk->resetSimulation();
        ZelSimDeviceScript s;
        // Two channels, so that a value stored on channel 1 can be told from channel 0's default.
        s.channels = { { "SIM", "XXB~0" }, { "SIM", "XXB~1" } };
        s.pixelCount = 16;
        s.wavelengthPolynomial = { 200.0, 0.4, 0.001 };
        sdk->attachUsbDevice(kIndex, s);
        sdk->openSpectrometer(kIndex, &err);
        ASSERT_EQ(err, 0);
    }
    void TearDown() override { sdk->resetSimulation(); }

    // The selection lasts for the calls that follow. The ASSERT leaves only this helper, but the
    // failure is still recorded for the test.
    void selectChannel(uint16_t channel)
    {
        sdk->setCurMulChanIndex(kIndex, &err, channel);
        ASSERT_EQ(err, 0);
    }

    ZelSDKWrapper *sdk = nullptr;
    int err = 0;
};

// What a getter reports, as text, and the setter that changes it.
struct RoundTrip
{
    const char *name;
    std::function<void(ZelSDKWrapper *, int *)> set;
    std::function<QString(ZelSDKWrapper *, int *)> get;
    // Read on channel 0 after the setter ran on channel 1, so it is the simulation's default
    // value.
    QString before;  // never set
    QString after;
};

TEST_F(ZelSettingsSimulationTest, GettersAnswerWhatTheirSettersStoredOnThatChannel)
{
    const RoundTrip trips[] = {
        { "boxcar mode", [](ZelSDKWrapper *s, int *e) { s->setBoxcarMode(kIndex, e, 2); },
          [](ZelSDKWrapper *s, int *e) { return QString::number(s->getBoxcarMode(kIndex, e)); }, "0", "2" },
        { "average", [](ZelSDKWrapper *s, int *e) { s->setAverage(kIndex, e, 40); },
          [](ZelSDKWrapper *s, int *e) { return QString::number(s->getAverage(kIndex, e)); }, "1", "40" },
        { "pin", [](ZelSDKWrapper *s, int *e) { s->setGPIOX(kIndex, e, 3, 1); },
          [](ZelSDKWrapper *s, int *e) { return QString::number(s->getGPIOX(kIndex, e, 3)); }, "0", "1" },
        { "laser", [](ZelSDKWrapper *s, int *e) { s->setLaserSwitch(kIndex, e, 1); },
          [](ZelSDKWrapper *s, int *e) { return QString::number(s->getLaserState(kIndex, e)); }, "0", "1" },
        { "cooler set point", [](ZelSDKWrapper *s, int *e) { s->setTECTemperatureSetPoint(kIndex, e, -12.5); },
          [](ZelSDKWrapper *s, int *e) {
              // One set point is read back through two getters: the simulated temperature equals
              // the set point at once, with no cooling time.
              return QString("%1 %2").arg(s->readTECSetPoint(kIndex, e)).arg(s->readTECTemperature(kIndex, e));
          },
          "25 25", "-12.5 -12.5" },
        { "drift", [](ZelSDKWrapper *s, int *e) { s->setTemperatureCompensatedDrift(kIndex, e, 0.75); },
          [](ZelSDKWrapper *s, int *e) { return QString::number(s->getTemperatureCompensatedDrift(kIndex, e)); }, "0", "0.75" },
        { "baud rate", [](ZelSDKWrapper *s, int *e) { s->setSerialPortBaudrate(kIndex, e, 1, 9600); },
          [](ZelSDKWrapper *s, int *e) {
              // The port goes in by pointer and must name the port the setter used, here 1.
              uint8_t port = 1;
              uint32_t baud = 0;
              s->getSerialPortBaudrate(kIndex, e, &port, &baud);
              return QString::number(baud);
          },
          "115200", "9600" },
        { "clock", [](ZelSDKWrapper *s, int *e) { s->setDeviceRTCtime(kIndex, e, 2026, 12, 16, 21, 0, 59); },
          [](ZelSDKWrapper *s, int *e) {
              int t[6] = {};
              s->getDeviceRTCtime(kIndex, e, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5]);
              // The numbers are not padded, so minute 0 gives "21:0:59".
              return QString("%1-%2-%3 %4:%5:%6").arg(t[0]).arg(t[1]).arg(t[2]).arg(t[3]).arg(t[4]).arg(t[5]);
          },
          "2000-1-1 0:0:0", "2026-12-16 21:0:59" },
        { "balance", [](ZelSDKWrapper *s, int *e) { s->set4402BalanceCommand(kIndex, e, 1, 0, 200, 0.0); },
          [](ZelSDKWrapper *s, int *e) {
              // Three values come back, but only the third is compared: the 200 passed as the
              // setter's third value.
              int16_t a = 0, b = 0, c = 0;
              s->get4402BalanceCommand(kIndex, e, &a, &b, &c);
              return QString::number(c);
          },
          "0", "200" },
    };
    for (const RoundTrip &trip : trips) {
        SCOPED_TRACE(trip.name);
        sdk->resetSimulation();
        // The reset drops the attached device, so SetUp has to attach and open it again. Without a
        // fresh device, an earlier row could leave values behind for a later one.
        SetUp();
        selectChannel(1);
        trip.set(sdk, &err);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(trip.get(sdk, &err).toStdString(), trip.after.toStdString());
        selectChannel(0);
        // Same getter, other channel: the default here proves that the setter did not write to
        // both channels.
        EXPECT_EQ(trip.get(sdk, &err).toStdString(), trip.before.toStdString());
        EXPECT_EQ(err, 0);
    }
}

TEST_F(ZelSettingsSimulationTest, FailedSettersChangeNothingAndFailedGettersWriteNothing)
{
    sdk->setAnalogGain(kIndex, &err, 3);
    sdk->failNext(kIndex, "setAnalogGain", 9);
    sdk->setAnalogGain(kIndex, &err, 7);
    EXPECT_EQ(err, 9);
    sdk->failNext(kIndex, "getAnalogGain", 9);
    // 0xFF is the return value of the failed read. The next read gives 3, which shows both that
    // the refused 7 was not stored and that failNext without a count covers one call.
    EXPECT_EQ(sdk->getAnalogGain(kIndex, &err), 0xFF);
    EXPECT_EQ(err, 9);
    EXPECT_EQ(sdk->getAnalogGain(kIndex, &err), 3);
    // 77 is a marker that no call here sets; finding it afterwards shows that the failed getter
    // left the output alone.
    uint16_t mode = 77;
    sdk->failNext(kIndex, "getPixelBinningMode", 9);
    sdk->getPixelBinningMode(kIndex, &err, &mode);
    EXPECT_EQ(mode, 77);
}

TEST_F(ZelSettingsSimulationTest, ExternalTriggersAreAnsweredInTheScriptedOrder)
{
    EXPECT_EQ(sdk->getRamanExternalTriggerSignal(kIndex, &err), 0);
    // Polls take from the front: 0, then the scripted failure, then 0 and 1. The last poll finds
    // the queue empty and answers 0 without an error, as before anything was queued.
    sdk->queueExternalTriggers(kIndex, { 0, 0, 1 });
    EXPECT_EQ(sdk->getRamanExternalTriggerSignal(kIndex, &err), 0);
    sdk->failNext(kIndex, "getRamanExternalTriggerSignal", 11);
    EXPECT_EQ(sdk->getRamanExternalTriggerSignal(kIndex, &err), -1);  // a failed poll takes nothing
    EXPECT_EQ(err, 11);
    EXPECT_EQ(sdk->getRamanExternalTriggerSignal(kIndex, &err), 0);
    EXPECT_EQ(sdk->getRamanExternalTriggerSignal(kIndex, &err), 1);
    EXPECT_EQ(sdk->getRamanExternalTriggerSignal(kIndex, &err), 0);
    EXPECT_EQ(err, 0);
}

TEST_F(ZelSettingsSimulationTest, RawEndpointsMovePacketsAndTimeOutWhenEmpty)
{
    uint8_t buffer[4] = {};
    EXPECT_EQ(sdk->readRawData(kIndex, &err, 0x81, buffer, 4, 100), 0);
    EXPECT_EQ(err, ZelSDKWrapper::ErrTimeout);

    sdk->queueRawInput(kIndex, 0x81, QByteArray("\xEF\x01", 2));
    // Queued as a second packet: the first read stops at the 2 bytes of the first packet, although
    // the buffer has room for 4.
    sdk->queueRawInput(kIndex, 0x81, QByteArray("ABCDEFGH"));
    EXPECT_EQ(sdk->readRawData(kIndex, &err, 0x81, buffer, 4, 100), 2);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(buffer), 2), QByteArray("\xEF\x01", 2));
    EXPECT_EQ(sdk->readRawData(kIndex, &err, 0x81, buffer, 4, 100), 4);  // cut to the buffer
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(buffer), 4), QByteArray("ABCD"));
    EXPECT_EQ(sdk->readRawData(kIndex, &err, 0x82, buffer, 4, 100), 0);  // another endpoint has nothing
    EXPECT_EQ(err, ZelSDKWrapper::ErrTimeout);

    // The length is given because the packet contains a zero byte, at which a plain C string would
    // end.
    const QByteArray packet("\xFE\x00\x01", 3);
    EXPECT_EQ(sdk->writeRawData(kIndex, &err, 1, reinterpret_cast<const uint8_t *>(packet.constData()), 3), 3);
    EXPECT_EQ(sdk->rawOutput(kIndex, 1), QVector<QByteArray>({ packet }));
    EXPECT_TRUE(sdk->rawOutput(kIndex, 2).isEmpty());
}

TEST_F(ZelSettingsSimulationTest, TransfersFailWithOrWithoutAByteCount)
{
    const QByteArray page("L:785.5");
    const auto *bytes = reinterpret_cast<const uint8_t *>(page.constData());
    sdk->failNext(kIndex, "writeEEPROMSlot", 9);
    EXPECT_EQ(sdk->writeEEPROMSlot(kIndex, &err, 16, bytes, page.size()), 0);
    EXPECT_EQ(err, 9);
    // The page is 7 bytes long, so this failed write reports the full count. Callers have to judge
    // success by the error code, not by the returned length.
    sdk->failNextTransfer(kIndex, "writeEEPROMSlot", 9, 7);
    EXPECT_EQ(sdk->writeEEPROMSlot(kIndex, &err, 16, bytes, page.size()), 7);
    EXPECT_EQ(err, 9);
    EXPECT_TRUE(sdk->eepromSlot(kIndex, 16).isEmpty());  // nothing was written
    EXPECT_EQ(sdk->writeEEPROMSlot(kIndex, &err, 16, bytes, page.size()), page.size());
    EXPECT_EQ(err, 0);
    EXPECT_EQ(sdk->eepromSlot(kIndex, 16), page);

    // The scripted count is reported as it stands, even 60 for a write of 3 bytes, and for two
    // calls; the third write succeeds.
    sdk->failNextTransfer(kIndex, "writeRawData", 11, 60, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(sdk->writeRawData(kIndex, &err, 1, bytes, 3), 60);
        EXPECT_EQ(err, 11);
    }
    EXPECT_EQ(sdk->writeRawData(kIndex, &err, 1, bytes, 3), 3);
    EXPECT_EQ(err, 0);
}

TEST_F(ZelSettingsSimulationTest, DarkCoefficientsAreKeptPerChannelAndCountedInBytes)
{
    const float values[] = { 1.5f, -2.0f, 0.25f };
    selectChannel(1);
    // Counts are elements on the way in and bytes on the way out: 3 floats return 12, and reading
    // 4 returns 16.
    EXPECT_EQ(sdk->writeDarkCoef(kIndex, &err, values, 3), 12);
    // Filled with 9 so that the final 0 must come from the read: a coefficient that was never
    // written reads as zero.
    float back[4] = { 9, 9, 9, 9 };
    EXPECT_EQ(sdk->readDarkCoef(kIndex, &err, back, 4), 16);
    EXPECT_EQ(QVector<float>(back, back + 4), QVector<float>({ 1.5f, -2.0f, 0.25f, 0.0f }));
    selectChannel(0);
    EXPECT_EQ(sdk->readDarkCoef(kIndex, &err, back, 1), 4);
    EXPECT_EQ(back[0], 0.0f);
}

// Binning mode m joins groups of 2^m pixels; a group sits at the wavelength of
// its centre, x = 2^m * i + (2^m - 1) / 2 in unbinned pixels.
TEST_F(ZelSettingsSimulationTest, PixelBinningRegroupsTheDetector)
{
    auto axis = [](double x) { return 200.0 + 0.4 * x + 0.001 * x * x; };
    // Mode 0 comes last, so the device is unbinned again when the time binning check below expects
    // 16 pixels.
    for (int mode : { 1, 2, 0 }) {
        SCOPED_TRACE(mode);
        sdk->setPixelBinningMode(kIndex, &err, uint16_t(mode));
        ASSERT_EQ(err, 0);
        // Mode 2 gives groups of 4 and 16 / 4 = 4 pixels. Pixel 1 then has its centre at x = 4 +
        // 1.5 = 5.5.
        const int group = 1 << mode;
        const int pixels = sdk->getFormattedSpectrumLength(kIndex, &err);
        EXPECT_EQ(pixels, 16 / group);
        QVector<double> nm(pixels);
        EXPECT_EQ(sdk->getWavelengths(kIndex, &err, nm.data(), pixels), pixels);
        for (int i = 0; i < pixels; ++i)
            EXPECT_NEAR(nm[i], axis(group * i + (group - 1) / 2.0), 1e-9) << i;
        // The buffer keeps room for 16 values in each mode; the returned count must still be the
        // binned number of pixels.
        QVector<double> frame(16, -1.0);
        EXPECT_EQ(sdk->getFormattedSpectrum(kIndex, &err, frame.data(), 16), pixels);
    }
    // Time binning must not change the frame length, unlike pixel binning.
    sdk->setTimeBinningMode(kIndex, &err, 3);
    EXPECT_EQ(sdk->getFormattedSpectrumLength(kIndex, &err), 16);
}

} // namespace
