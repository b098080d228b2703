// The acquisition thread over the program's serial laser drivers, each laser
// played by a device script on a pseudo-terminal.
#include "accessories/lasers/LaserSerialPort.h"
#include "CollectThreadProbe.h"
#include "CategoryLog.h"
#include "OneShotFixture.h"
#include "SerialDeviceSimulator.h"
#include "accessories/lasers/SerialLaser.h"
#include "acquisition/LightSource.h"
#include "acquisition/LightsOut.h"
#include "acquisition/SerialLaserDrivers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

namespace {

const char *kSerialLaserScript = "tests/accessories/serial_laser_device.py";
const char *kPortLaserScript = "tests/accessories/laser532_device.py";

// The last emission request a laser received, or empty.
QString lastOf(const QStringList &requests, const QString &on, const QString &off)
{
    QString last;
    for (const QString &r : requests)
        if (r == on || r == off)
            last = r;
    return last;
}

class ProductionLaserTest : public OneShotFixture
{
protected:
    // The lasers are live processes that must answer within the drivers' line
    // time-outs, and a reply shorter than the read asks for ends only when that
    // time-out passes: the waits keep their working length.
    ProductionLaserTest() : OneShotFixture(1.0) {}

    void SetUp() override
    {
        OneShotFixture::SetUp();
        ASSERT_TRUE(stm.start(QJsonObject(), kSerialLaserScript));
        ASSERT_TRUE(port532.start(QJsonObject(), kPortLaserScript));
    }
    void TearDown() override
    {
        serialLaser.switchOffAndCloseAll();
        laserSerialPort.switchOffAndClose();
        OneShotFixture::TearDown();
    }
    CollectThread::LaserDrivers drivers() { return CollectThread::LaserDrivers {nullptr, &portAdapter, &stmAdapter}; }

    SerialDeviceSimulator stm;
    SerialDeviceSimulator port532;
    SerialLaser serialLaser {[this] { return QStringList {stm.portName()}; }};
    LaserSerialPort laserSerialPort {[this] { return QStringList {port532.portName()}; }};
    SerialLaserAdapter stmAdapter {serialLaser};
    LaserSerialPortAdapter portAdapter {laserSerialPort};
};

TEST_F(ProductionLaserTest, TheLaserScanListsTheSerialLasers)
{
    struct Case
    {
        int laser;
        QStringList expected;
    };
    for (const Case &c : {Case {2, {"Serial Laser"}}, Case {3, {"STM Laser", "Laser785:L785"}}}) {
        config->setLaser(c.laser);
        CollectThread thread(&host, drivers());
        QSignalSpy spy(&thread, &CollectThread::deviceLaserFound);
        EXPECT_EQ(thread.scanLasers(), 1) << c.laser;
        ASSERT_EQ(spy.size(), 1) << c.laser;
        EXPECT_EQ(spy[0][0].toStringList(), c.expected) << c.laser;
    }
    EXPECT_FALSE(serialLaser.isDeviceOpen(0));
    EXPECT_FALSE(laserSerialPort.isPortOpen());
}

TEST_F(ProductionLaserTest, AnAutomaticSingleAcquisitionLeavesTheLaserOff)
{
    // The USB-to-serial laser: enumerated as the laser scan does, switched by the acquisition.
    config->setLaser(3);
    ASSERT_EQ(serialLaser.enumerateDevices(), 1);
    auto thread = makeOneShotThread(drivers());
    CollectThreadProbe::laserMode(*thread).store(CollectThread::LaserAuto);
    CollectThreadProbe::laserPower(*thread).store(250);
    EmissionReceiver receiver(thread.get());
    const QVector<double> off = ramp(Pixels, 1000.0, 10.0);
    const QVector<double> on = ramp(Pixels, 3000.0, 20.0);
    sdk->queueFrames(0, {off, on});
    runTask(thread.get(), CollectThread::TaskSingle);
    EXPECT_EQ(receiver.emissions.size(), 1);
    EXPECT_EQ(stm.requests(0xA1).size(), 1);
    EXPECT_EQ(lastOf(stm.requests(), "bda1be", "bda2be"), "bda2be");
    EXPECT_FALSE(serialLaser.isDeviceOpen(0));

    // The "532" laser: found by the acquisition's own scan.
    config->setLaser(2);
    sdk->queueFrames(0, {off, on});
    runTask(thread.get(), CollectThread::TaskSingle);
    EXPECT_EQ(receiver.emissions.size(), 2);
    EXPECT_TRUE(port532.requests().contains("81100001018111"));
    EXPECT_EQ(lastOf(port532.requests(), "81100001018111", "81100000008111"), "81100000008111");
    EXPECT_FALSE(laserSerialPort.isPortOpen());
}

// The tip as the fake host records it: its text and how long it stays.
const QString kFoundOnTip = QStringLiteral("激光器在启动时处于开启状态，已关闭/8000");

// A laser left emitting by a run that was killed, a crash or a power cut is switched off as the
// scan opens it. The "532" laser reports its state: it is switched off and the operator is told
// once; a scan that finds it off tells nothing.
TEST_F(ProductionLaserTest, TheScanSwitchesOffAReadableLaserFoundEmittingAndSaysSoOnce)
{
    port532.stop();
    ASSERT_TRUE(port532.start(QJsonObject {{"emitting", true}}, kPortLaserScript));
    config->setLaser(2);
    CollectThread thread(&host, drivers());
    CategoryLog log("tarvex.lights.found", false);
    EXPECT_EQ(thread.scanLasers(), 1);
    const QStringList requests = port532.requests();
    const int query = requests.indexOf("811002028111");
    const int off = requests.indexOf("81100000008111");
    ASSERT_GE(query, 0) << requests.join(' ').toStdString();
    EXPECT_GT(off, query) << requests.join(' ').toStdString();
    EXPECT_FALSE(requests.contains("81100001018111"));
    EXPECT_EQ(host.tips().count(kFoundOnTip), 1);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].contains("was emitting when opened: switched off")) << log.lines()[0].toStdString();
    EXPECT_FALSE(laserSerialPort.isPortOpen());

    // Found off: not told again.
    thread.scanLasers();
    EXPECT_EQ(host.tips().count(kFoundOnTip), 1);
    EXPECT_EQ(log.lines().size(), 1);
}

// The USB-to-serial module cannot tell whether it emits: the scan sends it emission off once as it
// opens it, and logs that the off was confirmed; the operator gets no tip about a state nobody read.
TEST_F(ProductionLaserTest, TheScanSendsOffOnceToALaserThatCannotTellItsState)
{
    stm.stop();
    ASSERT_TRUE(stm.start(QJsonObject {{"emitting", true}}, kSerialLaserScript));
    config->setLaser(3);
    CollectThread thread(&host, drivers());
    CategoryLog log("tarvex.lights.found", false);
    EXPECT_EQ(thread.scanLasers(), 1);
    EXPECT_EQ(stm.requests(0xA2).size(), 1);
    EXPECT_TRUE(stm.requests(0xA1).isEmpty());
    // Sent on the open slot, before the module is read.
    const QStringList requests = stm.requests();
    EXPECT_LT(requests.indexOf("bda2be"), requests.indexOf("bdb2be")) << requests.join(' ').toStdString();
    EXPECT_TRUE(host.tips().isEmpty());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].contains("sent and confirmed")) << log.lines()[0].toStdString();
    EXPECT_FALSE(serialLaser.isDeviceOpen(0));
}

// A laser that never answers its off is never reported as switched off: the log says what was sent
// and that no confirmation came, at the scan and at the program's switch-off on its way out.
TEST_F(ProductionLaserTest, AnOffNobodyConfirmedIsNotReportedAsSwitchedOff)
{
    stm.stop();
    ASSERT_TRUE(stm.start(QJsonObject {{"emitting", true}, {"silent", QJsonArray {0xA2}}}, kSerialLaserScript));
    config->setLaser(3);
    {
        CollectThread thread(&host, drivers());
        CategoryLog log("tarvex.lights.found", false);
        thread.scanLasers();
        EXPECT_EQ(stm.requests(0xA2).size(), 1);
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines()[0].contains("bd a2 be") && log.lines()[0].contains("no confirmation came"))
            << log.lines()[0].toStdString();
    }

    // The way out: the slot is not open (the scan closed it), so it is opened for the off.
    const std::unique_ptr<LightSource> light = createLightSource(3, drivers(), LightSourceContext::none());
    const HeldSwitch silent = light->releaseHeld(1.0);
    EXPECT_EQ(stm.requests(0xA2).size(), 2);
    EXPECT_EQ(silent.kind, HeldSwitch::Switched);
    EXPECT_FALSE(silent.confirmed);
    CategoryLog lights("tarvex.lights", false);
    LightsOut::reportRelease(light->name(), silent);
    ASSERT_EQ(lights.lines().size(), 1);
    EXPECT_FALSE(lights.lines()[0].contains("switched off")) << lights.lines()[0].toStdString();
    EXPECT_TRUE(lights.lines()[0].contains("emission off (bd a2 be) sent, no confirmation came from the device"))
        << lights.lines()[0].toStdString();

    // A laser that answers its off is reported switched off.
    stm.stop();
    ASSERT_TRUE(stm.start(QJsonObject {{"emitting", true}}, kSerialLaserScript));
    ASSERT_EQ(serialLaser.enumerateDevices(), 1);
    const HeldSwitch answered = light->releaseHeld(1.0);
    EXPECT_TRUE(answered.confirmed);
    EXPECT_EQ(stm.requests(0xA2).size(), 1);
    LightsOut::reportRelease(light->name(), answered);
    ASSERT_EQ(lights.lines().size(), 2);
    EXPECT_TRUE(lights.lines()[1].endsWith("switched off")) << lights.lines()[1].toStdString();
}

} // namespace
