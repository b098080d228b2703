// The setters route each value to the back end of the current source.
#include "AcquisitionFixture.h"
#include "CollectThreadProbe.h"

#include "devices/spectrometer/SerialSpectrometer.h"
#include "devices/spectrometer/SimulatedSpectrometer.h"
#include "TestSupport.h"

#include <QProcess>

// Checks where a value handed to a CollectThread setter ends up: stored in the thread, sent to a
// simulated SDK device, to the serial or simulated spectrometer, or to a laser. SetUp opens two
// SDK devices, keyA at index 0 and keyB at index 1, so the index in the call log shows which
// device was addressed. The tests set the source kind and device count through CollectThreadProbe
// instead of scanning, call a setter and read the logs. The serial spectrometer is a shared
// instance that outlives a test, so TearDown closes it.
class SetterTest : public AcquisitionFixture
{
protected:
    void SetUp() override
    {
        AcquisitionFixture::SetUp();
        keyA = openUsb(0, script("SIM2048", "SIB~USBA001"));
        keyB = openUsb(1, script("SIM2048", "SIB~USBB002"));
        // Drops whatever opening the two devices logged, so the tests see just the calls their
        // setters cause.
        sdk->clearCallLog();
    }
    void TearDown() override
    {
        // Closed while its pseudo-terminal still exists, before socat is killed, so that the next
        // test does not inherit an open port.
        SerialSpectrometer::getInstance()->close();
        // Tests that never opened the serial spectrometer have no socat process to end; otherwise
        // it must be gone before the QProcess member is destroyed.
        if (socat.state() != QProcess::NotRunning) {
            socat.kill();
            socat.waitForFinished();
        }
        AcquisitionFixture::TearDown();
    }

    // Calls of the simulated SDK as "index:method args".
    QStringList sdkCalls(const QStringList &methods) const
    {
        QStringList out;
        // Keeps the order of the log, e.g. "1:setAverage count=6"; trimming removes the blank left
        // behind when a call has no arguments.
        for (const SdkCall &call : sdk->callLog())
            if (methods.contains(call.method))
                out << QString("%1:%2 %3").arg(call.index).arg(call.method, call.args).trimmed();
        return out;
    }

    // The serial spectrometer open on one end of a pseudo-terminal pair, nobody answering.
    void openSerialSpectrometer()
    {
        QString a, b;
        // The spectrometer opens end a and nothing reads end b, so tests can check the frame that
        // was sent but not a reply.
        ASSERT_TRUE(TestSupport::startPtyPair(socat, TestSupport::makeTempDir("pty"), &a, &b));
        ASSERT_TRUE(SerialSpectrometer::getInstance()->open(a, 115200));
    }
    // Command byte of the last frame the serial spectrometer sent; -1 for none.
    static int lastSerialCommand()
    {
        // Byte 1 follows the start byte. Going through uint8_t keeps commands from 0x80 up
        // positive, so that 0xFF cannot be mistaken for the -1 of an empty or one-byte frame.
        const QByteArray frame = SerialSpectrometer::getInstance()->lastRequestFrame();
        return frame.size() > 1 ? int(uint8_t(frame[1])) : -1;
    }

    QString keyA, keyB;
    QProcess socat;
};

TEST_F(SetterTest, SoftAverageBeforeAnyDeviceIsNotEvenStored)
{
    auto thread = makeThread();
    thread->setDeviceKey(keyA);
    thread->setSoftAverage(5);
    EXPECT_EQ(CollectThreadProbe::softAverageCount(*thread).load(), 1);
    // Stands in for a scan that found two devices; with the count still at zero the same call left
    // the average at 1.
    CollectThreadProbe::deviceCount(*thread).store(2);
    thread->setSoftAverage(5);
    EXPECT_EQ(CollectThreadProbe::softAverageCount(*thread).load(), 5);
}

TEST_F(SetterTest, AverageGoesToTheSdkDeviceOnlyWhenDevicesArePresent)
{
    auto thread = makeThread();
    // The second device is chosen so that a setter ignoring the key and using index 0 would fail.
    thread->setDeviceKey(keyB);
    thread->setAverage(6);
    EXPECT_TRUE(sdkCalls({ "setAverage" }).isEmpty());
    CollectThreadProbe::deviceCount(*thread).store(2);
    thread->setAverage(6);
    EXPECT_EQ(sdkCalls({ "setAverage" }), QStringList { "1:setAverage count=6" });
}

TEST_F(SetterTest, BoxcarGoesToTheSerialSpectrometerForEveryOtherSource)
{
    openSerialSpectrometer();
    auto thread = makeThread();
    thread->setDeviceKey(keyA);
    thread->setBoxcar(3);  // no device count needed
    EXPECT_EQ(sdkCalls({ "setBoxcar" }), QStringList { "0:setBoxcar width=3" });
    // Both kinds lead to the serial spectrometer, even the simulated source, and the SDK must see
    // nothing.
    for (int kind : { CollectThread::SourceSimulated, CollectThread::SourceSerial }) {
        sdk->clearCallLog();
        CollectThreadProbe::sourceKind(*thread).store(kind);
        const QByteArray before = SerialSpectrometer::getInstance()->lastRequestFrame();
        thread->setBoxcar(4);
        EXPECT_TRUE(sdkCalls({ "setBoxcar" }).isEmpty()) << kind;
        EXPECT_EQ(lastSerialCommand(), int(SerialSpectrometer::CmdBoxcar)) << kind;
        EXPECT_FALSE(SerialSpectrometer::getInstance()->lastRequestFrame().isEmpty());
        Q_UNUSED(before);
    }
}

TEST_F(SetterTest, IntegrationTimeGoesToTheSourceOfTheCurrentKind)
{
    openSerialSpectrometer();
    auto thread = makeThread();
    thread->setDeviceKey(keyA);
    // Device 1 is not the current one; its time is compared later to show that the setter did not
    // reach it.
    const uint32_t untouched = sdk->deviceIntegrationTime(1);
    thread->setIntegrationTime(12000, 0, 1000);
    EXPECT_EQ(sdk->callCount("setIntegrationTimeMicrosec"), 0) << "no device yet: nothing sent";

    CollectThreadProbe::deviceCount(*thread).store(2);
    thread->setIntegrationTime(12000, 0, 1000);
    EXPECT_EQ(sdk->deviceIntegrationTime(0), 12000u);
    EXPECT_EQ(sdk->deviceIntegrationTime(1), untouched);

    CollectThreadProbe::sourceKind(*thread).store(CollectThread::SourceSerial);
    // Each source gets its own value (12000, 34000, 56000), so a time sent to the wrong one shows
    // up.
    thread->setIntegrationTime(34000, 0, 1000);
    EXPECT_EQ(lastSerialCommand(), int(SerialSpectrometer::CmdIntegrationTime));
    EXPECT_EQ(SerialSpectrometer::getInstance()->getIntegrationTime(), 34000);

    CollectThreadProbe::sourceKind(*thread).store(CollectThread::SourceSimulated);
    thread->setIntegrationTime(56000, 0, 1000);
    EXPECT_EQ(SimulatedSpectrometer::getInstance()->getIntegrationTime(), 56000u);
    EXPECT_EQ(sdk->deviceIntegrationTime(0), 12000u);
}

TEST_F(SetterTest, TriggerModeWithCcdDelayReachesEveryOpenDevice)
{
    auto thread = makeThread();
    thread->setDeviceKey(keyA);
    thread->setTriggerDelay(11, 22, 33);
    // setTriggerDelay sends to the current device at once, so its call is dropped before the mode
    // change is examined.
    sdk->clearCallLog();
    CollectThreadProbe::ccdDelay(*thread).store(250);
    // Though keyA is the current device, both get the mode, and each gets it before its delay.
    thread->setTriggerMode(15);
    EXPECT_EQ(host.trigger.load(), 15);
    EXPECT_EQ(sdkCalls({ "setTriggerMode", "setTriggerDelay", "setCCDDelay" }),
              (QStringList { "0:setTriggerMode mode=15", "0:setCCDDelay delay=250", "1:setTriggerMode mode=15",
                             "1:setCCDDelay delay=250" }));

    sdk->clearCallLog();
    host.xenonBox.store(true);
    // With the xenon box ticked, mode 2 also sends the trigger delay, but with delay and width 0:
    // of the stored 11, 22, 33 just the edge 33 is used.
    thread->setTriggerMode(2);
    EXPECT_EQ(sdkCalls({ "setTriggerMode", "setTriggerDelay", "setCCDDelay" }),
              (QStringList { "0:setTriggerMode mode=2", "0:setTriggerDelay delay=0 width=0 edge=33",
                             "0:setCCDDelay delay=250", "1:setTriggerMode mode=2",
                             "1:setTriggerDelay delay=0 width=0 edge=33", "1:setCCDDelay delay=250" }));
}

TEST_F(SetterTest, CcdDelayIsOnlyStoredInATriggerModeWithoutIt)
{
    auto thread = makeThread();
    thread->setTriggerMode(4);
    EXPECT_EQ(sdkCalls({ "setTriggerMode", "setTriggerDelay", "setCCDDelay" }),
              (QStringList { "0:setTriggerMode mode=4", "1:setTriggerMode mode=4" }));
    sdk->clearCallLog();
    thread->setCCDDelay(77);
    EXPECT_EQ(CollectThreadProbe::ccdDelay(*thread).load(), 77);
    EXPECT_TRUE(sdkCalls({ "setCCDDelay" }).isEmpty());

    for (int mode : { 2, 3, 6, 7, 8, 15 }) {
        // The mode is placed in the host directly, which shows that setCCDDelay decides by the
        // host's value and not by an earlier setTriggerMode call.
        host.trigger.store(mode);
        sdk->clearCallLog();
        // A different delay for each mode, 80 for mode 2 up to 93 for mode 15, so a value left
        // from the round before cannot pass.
        thread->setCCDDelay(78 + mode);
        EXPECT_EQ(sdkCalls({ "setCCDDelay" }),
                  (QStringList { QString("0:setCCDDelay delay=%1").arg(78 + mode),
                                 QString("1:setCCDDelay delay=%1").arg(78 + mode) }))
            << mode;
    }
}

TEST_F(SetterTest, TriggerModeOfAnotherSourceGoesToTheSerialSpectrometer)
{
    openSerialSpectrometer();
    auto thread = makeThread();
    CollectThreadProbe::sourceKind(*thread).store(CollectThread::SourceSimulated);
    thread->setTriggerMode(2);
    // The host learns the mode whichever source is current.
    EXPECT_EQ(host.trigger.load(), 2);
    EXPECT_TRUE(sdkCalls({ "setTriggerMode", "setCCDDelay" }).isEmpty());
    EXPECT_EQ(lastSerialCommand(), int(SerialSpectrometer::CmdTriggerMode));
}

TEST_F(SetterTest, TriggerDelayIsStoredAndSentToTheSdkDevice)
{
    auto thread = makeThread();
    thread->setDeviceKey(keyB);
    // No device count was set: unlike setAverage, this setter sends without one.
    thread->setTriggerDelay(5, 6, 7);
    EXPECT_EQ(CollectThreadProbe::triggerDelay(*thread)[0].load(), 5);
    EXPECT_EQ(CollectThreadProbe::triggerDelay(*thread)[1].load(), 6);
    EXPECT_EQ(CollectThreadProbe::triggerDelay(*thread)[2].load(), 7);
    EXPECT_EQ(sdkCalls({ "setTriggerDelay" }), QStringList { "1:setTriggerDelay delay=5 width=6 edge=7" });
}

TEST_F(SetterTest, LaserPowerOfTheLedAndUsbToSerialInterfacesIsOnlyStored)
{
    for (int laser : { 3, 4, 6, 7 }) {
        config->setLaser(laser);
        auto thread = makeThread();
        thread->setDeviceKey(keyA);
        // The powers differ by round (126, 127, 129, 130), and a fresh thread each time rules out
        // a leftover value.
        thread->setLaserPower(123 + laser);
        EXPECT_EQ(CollectThreadProbe::laserPower(*thread).load(), 123 + laser);
        EXPECT_TRUE(usbLaser.log.calls().isEmpty()) << laser;
        EXPECT_TRUE(laserPort.log.calls().isEmpty()) << laser;
        EXPECT_TRUE(serialLaser.log.calls().isEmpty()) << laser;
        EXPECT_TRUE(sdkCalls({ "setLaserPower" }).isEmpty()) << laser;
    }
}

TEST_F(SetterTest, LaserPowerReachesTheOnBoardAndSerialPortLasersAtOnce)
{
    config->setLaser(0);
    auto thread = makeThread();
    thread->setDeviceKey(keyB);
    thread->setLaserPower(210);
    EXPECT_EQ(sdkCalls({ "setLaserPower" }), QStringList { "1:setLaserPower power=210" });

    config->setLaser(2);
    // With the port already open, setting the power needs no port scan, so one call is expected.
    laserPort.open = true;
    thread->setLaserPower(220);
    EXPECT_EQ(laserPort.log.calls(), QStringList { "setPower(220)" });
}

TEST_F(SetterTest, UsbLaserPowerWhileIdleOpensSetsAndClosesWithSwitchOff)
{
    config->setLaser(1);
    auto thread = makeThread();
    thread->setLaserPower(250);
    // Without a running task the setter has to open the laser itself and therefore closes it
    // again, leaving no emission behind.
    EXPECT_EQ(usbLaser.log.calls(), (QStringList { "openDevice(0)", "setPower(0,250)", "closeDevice(0,true)" }));
    EXPECT_FALSE(usbLaser.log.emitting());
    EXPECT_FALSE(usbLaser.open.load());
}

TEST_F(SetterTest, UsbLaserPowerDuringARunningTaskLeavesTheLaserOpen)
{
    config->setLaser(1);
    auto thread = makeThread(true);
    thread->setDeviceKey(keyA);
    thread->setTask(CollectThread::TaskContinuous);
    thread->start();
    // Waits until the continuous procedure has been entered; without it the setter could run
    // before the task does and take the idle path, which closes the laser.
    procedures.started.acquire();
    thread->setLaserPower(300);
    EXPECT_EQ(usbLaser.log.calls(), (QStringList { "openDevice(0)", "setPower(0,300)" }));
    // The recording loop runs while the task code is a continuous one, so another code ends it and
    // the thread can be joined.
    thread->setTask(CollectThread::TaskScan);
    ASSERT_TRUE(thread->wait(10000));
}
