// Ending the thread: a running task stops first, then the devices close and the
// light of the configured interface goes off.
#include "AcquisitionFixture.h"
#include "CollectThreadProbe.h"

#include "app/FixedWaits.h"

#include <chrono>
#include <thread>

using DestructorTest = AcquisitionFixture;

namespace {
// Scans the log from its start, so it gives the time of the earliest logged call of that name. The
// -1 for a method that was never called is smaller than a real timestamp, so a caller has to rule
// it out before using the result as the smaller side of a comparison.
qint64 firstCallTime(ZelSDKWrapper *sdk, const QString &method)
{
    for (const SdkCall &call : sdk->callLog())
        if (call.method == method)
            return call.monotonicNs;
    return -1;
}
} // namespace

TEST_F(DestructorTest, ARunningTaskStopsBeforeTheDevicesCloseAndTheUsbLaserGoesOff)
{
    config->setLaser(1);
    const QString key = openUsb(0, script("SIM2048", "SIB~USB0001"));
    auto thread = makeThread(true);
    thread->setDeviceKey(key);
    CollectThreadProbe::deviceCount(*thread).store(1);
    usbLaser.openDevice(0);
    usbLaser.setEnable(0, true);
    usbLaser.setPower(0, 300);
    // Both logs are emptied after the set-up, so every call found in them below comes from the run
    // or from the destructor.
    usbLaser.log.clear();
    sdk->clearCallLog();

    thread->setTask(CollectThread::TaskContinuous);
    thread->start();
    // Waits until the procedure has really begun. Without this the destructor could run before the
    // task did, and the order of the two endings would not be tested.
    procedures.started.acquire();
    thread.reset();

    const QStringList entries = procedures.entries();
    // The "ended" entry shows that the procedure returned by itself, and its time, the last one
    // recorded, is taken as the end of the task.
    ASSERT_EQ(entries, (QStringList { "collectContinuous", "collectContinuous ended" }));
    const qint64 taskEnded = procedures.times().last();
    const qint64 deviceClosed = firstCallTime(sdk, "closeSpectrometer");
    ASSERT_GT(deviceClosed, 0);
    ASSERT_EQ(usbLaser.log.calls(), QStringList { "closeDevice(0,true)" });
    const qint64 laserOff = usbLaser.log.callTimes().first();
    EXPECT_LT(taskEnded, deviceClosed);
    EXPECT_LT(deviceClosed, laserOff);
    EXPECT_FALSE(usbLaser.log.emitting());
    EXPECT_FALSE(sdk->isDeviceOpen(0));
}

TEST_F(DestructorTest, EachInterfaceHasItsLightSwitchedOff)
{
    // The on-board laser and LED go off while their device is still open.
    const struct { int laser; const char *sdkMethod; } onBoard[] = { { 0, "setLaserSwitch" }, { 7, "setLEDLightControl" } };
    for (const auto &c : onBoard) {
        config->setLaser(c.laser);
        const QString key = openUsb(0, script("SIM2048", "SIB~USB0001"));
        sdk->clearCallLog();
        {
            // The inner scope destroys the thread at its closing brace, so the destructor has
            // finished before the log is read.
            auto thread = makeThread();
            thread->setDeviceKey(key);
        }
        const qint64 off = firstCallTime(sdk, c.sdkMethod);
        ASSERT_GT(off, 0) << c.laser;
        // A missing closeSpectrometer gives -1 here and fails the comparison, so it needs no check
        // of its own.
        EXPECT_LT(off, firstCallTime(sdk, "closeSpectrometer")) << c.laser;
    }

    config->setLaser(2);
    // Marks the port as open without a scanPorts call, which would add an entry to the log
    // compared below.
    laserPort.open = true;
    makeThread().reset();
    EXPECT_EQ(laserPort.log.calls(), QStringList { "switchOffAndClose" });
    EXPECT_FALSE(laserPort.open.load());

    config->setLaser(3);
    serialLaser.openDevice(0);
    serialLaser.setLaserEnable(0, true);
    serialLaser.log.clear();
    makeThread().reset();
    // The list is compared in order: emission has to be disabled while the laser is still open,
    // then the laser is closed.
    EXPECT_EQ(serialLaser.log.calls(), (QStringList { "setLaserEnable(0,false)", "closeDevice(0)" }));
    EXPECT_FALSE(serialLaser.log.emitting());
}

TEST_F(DestructorTest, ATaskThatDoesNotStopInTimeStillHasTheLaserSwitchedOffUnderIt)
{
    config->setLaser(1);
    const QString key = openUsb(0, script("SIM2048", "SIB~USB0001"));
    FixedWaits::setScale(0.01);  // the bound on the wait, shortened
    auto thread = std::make_unique<RecordingCollectThread>(&host, fakeDrivers(), &procedures, true, true);
    thread->setDeviceKey(key);
    thread->setTask(CollectThread::TaskContinuous);
    thread->start();
    procedures.started.acquire();

    // Lets the hung procedure go once the laser is off, as a device call that
    // finally returns would.
    std::thread unblock([this] {
        while (!usbLaser.log.calls().contains("closeDevice(0,true)"))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        procedures.release.release();
    });
    // Blocks this thread until the destructor is through, which is why the release has to come
    // from the helper thread started beforehand.
    thread.reset();
    // A std::thread that is still joinable when destroyed terminates the program. The join also
    // makes sure the release has been given before the logs are compared.
    unblock.join();

    const qint64 laserOff = usbLaser.log.callTimes().first();
    EXPECT_LT(laserOff, procedures.times().last()) << "the laser went off while the task still ran";
    EXPECT_FALSE(usbLaser.log.emitting());
    bool logged = false;
    for (const QString &line : logLines())
        logged = logged || line.contains("did not end in time");
    EXPECT_TRUE(logged);
}
