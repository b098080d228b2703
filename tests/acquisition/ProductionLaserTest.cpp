// The acquisition thread over the program's serial laser drivers, each laser
// played by a device script on a pseudo-terminal.
#include "accessories/lasers/LaserSerialPort.h"
#include "OneShotFixture.h"
#include "SerialDeviceSimulator.h"
#include "accessories/lasers/SerialLaser.h"
#include "acquisition/SerialLaserDrivers.h"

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
    thread->laserMode.store(CollectThread::LaserAuto);
    thread->laserPower.store(250);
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

} // namespace
