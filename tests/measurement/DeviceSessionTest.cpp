// The device session alone: every write goes to the device first, what the device took is
// stored and kept, what it refused is reported and neither stored nor kept.
#include "measurement/CollectConfiguration.h"
#include "measurement/DeviceSession.h"
#include "measurement/DeviceSessionHost.h"
#include "measurement/DeviceWrites.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A device that answers as the test scripts it and notes every write.
class ScriptedDevice : public DeviceWrites
{
public:
    DeviceAnswer answer;
    QStringList writes;
    DeviceAnswer setIntegrationTime(quint32 us, short segmentalMode, int sliceUs) override
    {
        writes << QString("time %1 %2 %3").arg(us).arg(segmentalMode).arg(sliceUs);
        return answer;
    }
    DeviceAnswer setSegmentedIntegration(short segmentalMode, int sliceUs) override
    {
        writes << QString("segmented %1 %2").arg(segmentalMode).arg(sliceUs);
        return answer;
    }
    DeviceAnswer switchLightOn(int laserInterface, int level) override
    {
        writes << QString("on %1 %2").arg(laserInterface).arg(level);
        return answer;
    }
    DeviceAnswer switchLightOff(int laserInterface, double usbPower) override
    {
        writes << QString("off %1 %2").arg(laserInterface).arg(usbPower);
        return answer;
    }
    DeviceAnswer setSyncMode(int mode) override
    {
        writes << QString("sync %1").arg(mode);
        return answer;
    }
};

class RecordingHost : public DeviceSessionHost
{
public:
    QList<quint64> stored;
    QStringList reports;
    void storeIntegrationTime(quint64 us) override { stored << us; }
    void reportRefusal(const QString &text) override { reports << text; }
};

class DeviceSessionTest : public ::testing::Test
{
protected:
    ScriptedDevice device;
    RecordingHost host;
    DeviceSession session{device, host};
};

} // namespace

TEST_F(DeviceSessionTest, AnIntegrationTimeIsStoredOnlyOnceTheDeviceTookIt)
{
    struct Case
    {
        DeviceAnswer answer;
        bool stored;
    };
    const Case cases[] = {
        {DeviceAnswer::accepted(), true},
        {DeviceAnswer::noDevice(), true}, // kept for the device that opens next
        {DeviceAnswer::refused(5), false},
    };
    for (const Case &c : cases) {
        device = ScriptedDevice();
        host = RecordingHost();
        device.answer = DeviceAnswer::accepted();
        session.integration().setIntegrationTime(1000, 0, 0);
        host.stored.clear();
        device.writes.clear();

        device.answer = c.answer;
        const DeviceAnswer answer = session.integration().setIntegrationTime(25000, 1, 2000);
        EXPECT_EQ(answer.kind, c.answer.kind);
        EXPECT_EQ(device.writes, QStringList{"time 25000 1 2000"});
        EXPECT_EQ(host.stored, c.stored ? QList<quint64>{25000} : QList<quint64>{});
        EXPECT_EQ(session.integration().integrationTimeUs(), c.stored ? 25000u : 1000u);
        EXPECT_EQ(host.reports.size(), c.stored ? 0 : 1);
    }
    EXPECT_EQ(host.reports, QStringList{"光谱仪未接受积分时间25000us(错误码5)。"});
}

TEST_F(DeviceSessionTest, ALightIsHeldOnlyWhileTheDeviceSaysSo)
{
    struct Case
    {
        DeviceAnswer onAnswer, offAnswer;
        bool heldAfterOn, heldAfterOff;
        int reports;
    };
    const Case cases[] = {
        {DeviceAnswer::accepted(), DeviceAnswer::accepted(), true, false, 0},
        // No laser answered: nothing burns, nothing to refuse.
        {DeviceAnswer::noDevice(), DeviceAnswer::noDevice(), false, false, 0},
        {DeviceAnswer::refused(3), DeviceAnswer::accepted(), false, false, 1},
        // An off that the device refused leaves the light held: the ways out try again.
        {DeviceAnswer::accepted(), DeviceAnswer::refused(3), true, true, 1},
    };
    for (const Case &c : cases) {
        host.reports.clear();
        device.writes.clear();
        device.answer = c.onAnswer;
        EXPECT_EQ(session.lights().switchLightOn(2, 120).kind, c.onAnswer.kind);
        EXPECT_EQ(session.lights().lightHeldOn(), c.heldAfterOn);
        device.answer = c.offAnswer;
        EXPECT_EQ(session.lights().switchLightOff(2, 1.0).kind, c.offAnswer.kind);
        EXPECT_EQ(session.lights().lightHeldOn(), c.heldAfterOff);
        EXPECT_EQ(device.writes, (QStringList{"on 2 120", "off 2 1"}));
        EXPECT_EQ(host.reports.size(), c.reports);
        // Leave the light off for the next case.
        device.answer = DeviceAnswer::accepted();
        session.lights().switchLightOff(2, 1.0);
    }
}

TEST_F(DeviceSessionTest, RefusalsNameTheDevicesCode)
{
    device.answer = DeviceAnswer::refused(11);
    session.lights().switchLightOn(0, 50);
    device.answer = DeviceAnswer::accepted();
    session.lights().switchLightOn(0, 50);
    device.answer = DeviceAnswer::refused(12);
    session.lights().switchLightOff(0, 0.0);
    EXPECT_EQ(host.reports, (QStringList{"激光器未接受打开命令(错误码11)。", "激光器未接受关闭命令(错误码12)。"}));
}

// A time taken with a segmented mode the device refused: the time is stored and in force, the
// refusal told is the mode's, and the mode in force stays.
TEST_F(DeviceSessionTest, ARefusedSegmentedModeIsToldApartFromItsTakenTime)
{
    device.answer = DeviceAnswer::accepted();
    session.integration().setIntegrationTime(1000, 2, 4000);
    ASSERT_EQ(session.integration().segmentalMode(), 2);
    ASSERT_EQ(session.integration().sliceUs(), 4000);
    host.stored.clear();

    struct Case
    {
        bool withTime;
        QStringList writes;
        QList<quint64> stored;
    };
    const Case cases[] = {
        {true, {"time 25000 1 300"}, {25000}},
        {false, {"segmented 1 300"}, {}},
    };
    for (const Case &c : cases) {
        device.writes.clear();
        host.stored.clear();
        host.reports.clear();
        device.answer = DeviceAnswer::accepted();
        device.answer.segmented = DeviceAnswer::Refused;
        device.answer.segmentedCode = -5;
        if (!c.withTime)
            device.answer = DeviceAnswer::refused(-5);
        const DeviceAnswer answer = c.withTime ? session.integration().setIntegrationTime(25000, 1, 300)
                                               : session.integration().setSegmentedIntegration(1, 300);
        EXPECT_TRUE(answer.segmentedRefused());
        EXPECT_EQ(answer.segmentedCode, -5);
        EXPECT_EQ(device.writes, c.writes);
        EXPECT_EQ(host.stored, c.stored);
        EXPECT_EQ(host.reports, QStringList{"光谱仪未接受累计积分模式1、检测器曝光时间300us(错误码-5)。"});
        EXPECT_EQ(session.integration().segmentalMode(), 2);
        EXPECT_EQ(session.integration().sliceUs(), 4000);
    }
    EXPECT_EQ(session.integration().integrationTimeUs(), 25000u);
}

TEST_F(DeviceSessionTest, WithoutAThreadNothingStartsAndNothingIsRunning)
{
    EXPECT_FALSE(session.hasThread());
    EXPECT_FALSE(session.startScan());
    EXPECT_FALSE(session.startConfigured({}));
    EXPECT_TRUE(session.waitForAcquisitionEnd(0));
    EXPECT_FALSE(session.status().acquisitionRunning());
    EXPECT_FALSE(session.status().acquiring());
    EXPECT_EQ(session.status().frameNumbers(), (std::array<quint16, 2>{{0, 0}}));
    EXPECT_EQ(session.status().fullScaleCount(), 0u);
    EXPECT_FALSE(session.status().superSpeedFinished());
    // Handed values go nowhere rather than to a thread that is not there.
    session.threadSettings().setAveraging(2, 2, 2);
    session.threadSettings().setTriggerMode(1);
    session.endScans();
}

// The synchronisation mode goes to the devices and is answered: only a mode they took is in
// force; a refused one is told and the mode in force stays. Fewer than two spectrometers are read
// independently without a write.
TEST_F(DeviceSessionTest, ASyncModeIsInForceOnlyOnceTheDevicesTookIt)
{
    EXPECT_EQ(session.source().syncMode(), int(SyncIndependent));
    EXPECT_FALSE(session.source().setSyncMode(SyncFirstMaster).isRefused());
    EXPECT_EQ(session.source().syncMode(), int(SyncFirstMaster));
    device.answer = DeviceAnswer::refused(7);
    EXPECT_TRUE(session.source().setSyncMode(SyncAllSlaves).isRefused());
    EXPECT_EQ(session.source().syncMode(), int(SyncFirstMaster));
    ASSERT_EQ(host.reports.size(), 1);
    EXPECT_EQ(host.reports[0], QString::fromUtf8("光谱仪未接受同步模式%1(错误码7)。").arg(int(SyncAllSlaves)));
    EXPECT_EQ(device.writes, (QStringList{QString("sync %1").arg(int(SyncFirstMaster)),
                                          QString("sync %1").arg(int(SyncAllSlaves))}));
    session.source().readIndependently();
    EXPECT_EQ(session.source().syncMode(), int(SyncIndependent));
    EXPECT_EQ(device.writes.size(), 2);
}

// A session without a thread of its own: what the panel sets on the thread and the accessories'
// reach go nowhere, and nothing fails for it.
TEST_F(DeviceSessionTest, WithoutAThreadTheThreadSettingsAndPinsGoNowhere)
{
    EXPECT_FALSE(session.hasThread());
    session.threadSettings().setAveraging(4, 2, 5);
    session.threadSettings().setFrameInterval(250);
    session.threadSettings().setLinearityCorrection({{1.0}}, true);
    session.threadSettings().setTriggerMode(1);
    session.threadSettings().setAutoIntegration(true, 30000);
    session.accessories().setJointControl(true);
    session.accessories().setJointPin("KEY", 0, 1, true, 0.0f);
    EXPECT_FALSE(session.status().acquisitionRunning());
    EXPECT_TRUE(host.reports.isEmpty());
}
