// What the device panel answers the main window's shutdown: waiting for the
// acquisition thread, with a bound, and switching the configured light off.
#include "ChildWidget.h"
#include "CollectThreadProbe.h"
#include "DevicePanelProbe.h"
#include "DeviceSessionProbe.h"
#include "acquisition/IdleAcquisitionHost.h"
#include "acquisition/CollectThread.h"
#include "app/ConfigManager.h"
#include "ui/devicepanel/DevicePanel.h"
#include "measurement/DeviceSession.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "TestSupport.h"
#include "acquisition/UsbLaserDriver.h"
#include "platform/zelsdk/ZelSDKWrapper.h"

#include <gtest/gtest.h>

#include <QSemaphore>

namespace {

// An acquisition whose single read hangs until released.
class ShutdownHangingThread : public CollectThread
{
public:
    // An empty LaserDrivers is enough here, because the overridden single read touches no laser.
    explicit ShutdownHangingThread(AcquisitionHost *host) : CollectThread(host, LaserDrivers {}) {}
    // Given one permit by the worker once it is inside the read. A test that acquires it therefore
    // knows the thread is running and blocked, with no sleep or polling.
    QSemaphore started;
    QSemaphore release;

protected:
    // Runs on the worker thread. It blocks until the test gives a permit to release, so a test
    // that starts this task must release it before the thread can end.
    void collectSingle() override
    {
        started.release();
        release.acquire();
    }
};

// A USB laser that records its calls.
struct RecordingUsbLaser : UsbLaserDriver
{
    // Kept in call order, since the tests compare sequences. The two flags print differently:
    // setEnable writes its bool as 0 or 1, closeDevice writes true or false.
    QStringList calls;
    int enumerateDevices() override { return 1; }
    int openDevice(int i) override { calls << QString("openDevice(%1)").arg(i); return 0; }
    int closeDevice(int i, bool off) override
    {
        calls << QString("closeDevice(%1,%2)").arg(i).arg(off ? "true" : "false");
        return 0;
    }
    int setEnable(int i, bool on) override { calls << QString("setEnable(%1,%2)").arg(i).arg(on); return 0; }
    int setPower(int i, double p) override { calls << QString("setPower(%1,%2)").arg(i).arg(p); return 0; }
    int getModule(int, char *) override { return 0; }
    int getSerialNumber(int, char *) override { return 0; }
};

class DevicePanelShutdownTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString root = TestSupport::makeTempDir("panel");
        // The directories are set before the singleton is reset, so that a configuration created
        // afterwards finds the temporary paths in the environment.
        qputenv("XDG_DATA_HOME", (root + "/data").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (root + "/config").toLocal8Bit());
        ConfigManager::resetInstance();
        sdk = ZelSDKWrapper::getInstance();
        sdk->resetSimulation();
        SpectrometerManager::resetInstance();
    }
    void TearDown() override
    {
        SpectrometerManager::resetInstance();
        sdk->resetSimulation();
        ConfigManager::resetInstance();
    }
    // Arguments of the logged calls to one method, oldest first; the list is empty when the method
    // was not called.
    QStringList sdkCalls(const QString &method) const
    {
        QStringList out;
        for (const SdkCall &call : sdk->callLog())
            if (call.method == method)
                out << call.args;
        return out;
    }

    ZelSDKWrapper *sdk = nullptr;
    // A fixture member, so it outlives the threads local to a test body that were built with its
    // address.
    IdleAcquisitionHost host;
};

} // namespace

TEST_F(DevicePanelShutdownTest, WaitingForTheStopWaitsOnTheThreadAndTellsATimeOut)
{
    DevicePanel panel;
    EXPECT_TRUE(panel.waitForCollectStop(10)) << "no thread: nothing runs";

    ShutdownHangingThread thread(&host);
    CollectThreadProbe::deviceCount(thread).store(1);
    // The probe hands out a reference to the session's thread pointer, so this assignment puts the
    // test's thread in place of the one held there.
    DeviceSessionProbe::thread(panel.session()) = &thread;
    EXPECT_TRUE(panel.waitForCollectStop(10)) << "a thread that is not running";

    thread.setTask(CollectThread::TaskSingle);
    thread.start();
    // Without this the short wait below could run before the worker reached its read, and the
    // time-out would prove nothing.
    thread.started.acquire();
    EXPECT_FALSE(panel.waitForCollectStop(20)) << "still running after the time-out";
    thread.release.release();
    // The bound is only a ceiling for a slow machine: the read has its permit, so the thread can
    // finish at once.
    EXPECT_TRUE(panel.waitForCollectStop(60000));
    EXPECT_FALSE(thread.isRunning());
}

TEST_F(DevicePanelShutdownTest, StopCollectStoresTheStopTask)
{
    DevicePanel panel;
    panel.stopCollect();  // no thread: nothing to tell
    ShutdownHangingThread thread(&host);
    thread.setTask(CollectThread::TaskContinuous);
    DeviceSessionProbe::thread(panel.session()) = &thread;
    panel.stopCollect();
    // The thread was never started, so the stored task is all there is to look at: TaskContinuous
    // has been replaced by TaskScan.
    EXPECT_EQ(CollectThreadProbe::taskType(thread).load(), int(CollectThread::TaskScan));
}

TEST_F(DevicePanelShutdownTest, LaserOffSwitchesTheConfiguredLightOff)
{
    ZelSimDeviceScript s;
    s.channels = { { "SIM2048", "SIB~PNL0001" } };
    s.pixelCount = 8;
    sdk->attachUsbDevice(0, s);
    QStringList keys;
    ASSERT_EQ(SpectrometerManager::getInstance()->openSpectrometer(0, keys), 0);

    DevicePanel panel;
    RecordingUsbLaser usb;
    LaserDrivers drivers = CollectThread::programLaserDrivers();
    // Only the USB entry is replaced. The other drivers stay the program's own, which is how the
    // on-board case below reaches the simulated SDK's log.
    drivers.usbLaser = &usb;
    DevicePanelProbe::setLaserDrivers(panel, drivers);
    childNamed<NoWheelComboBox>(panel, "deviceCombo")->addItem(keys.value(0));

    ConfigManager::getInstance()->setLaser(LaserInterfaceOnBoard);
    // Drops what opening the spectrometer and building the panel may have logged, so the lists
    // below hold only what setLaserOff caused.
    sdk->clearCallLog();
    panel.lightControls().setLaserOff(false);
    EXPECT_TRUE(sdkCalls("setLaserSwitch").isEmpty()) << "only switching off is asked for";
    panel.lightControls().setLaserOff(true);
    EXPECT_EQ(sdkCalls("setLaserSwitch"), QStringList { "on=0" });
    EXPECT_EQ(sdkCalls("setLaserPower"), QStringList { "power=0" });

    ConfigManager::getInstance()->setLaser(LaserInterfaceUsb);
    panel.lightControls().setLaserOff(true);
    // The device is opened first and the power brought to 1 before the output is disabled; the
    // close then carries the off flag as well.
    EXPECT_EQ(usb.calls, (QStringList { "openDevice(0)", "setPower(0,1)", "setEnable(0,0)", "closeDevice(0,true)" }));

    // "激光关闭" is honoured during an acquisition too: the acquisition is stopped and waited for
    // (here a single read that ends when released), then the laser goes off.
    ShutdownHangingThread thread(&host);
    CollectThreadProbe::deviceCount(thread).store(1);
    DeviceSessionProbe::thread(panel.session()) = &thread;
    thread.setTask(CollectThread::TaskSingle);
    thread.start();
    thread.started.acquire();
    usb.calls.clear();
    // The permit is given first because setLaserOff waits on this same test thread; nobody else
    // could end the read while it waits.
    thread.release.release();
    panel.lightControls().setLaserOff(true);
    // The log was cleared, so index 3 is the close that ends open, power, enable, close. With
    // fewer calls value() gives an empty string and the check fails without reading past the end.
    EXPECT_EQ(usb.calls.value(3), QString("closeDevice(0,true)"));
    thread.wait();
    // The local thread is destroyed before the panel, being declared later, so the session gets
    // its own pointer back first.
    DeviceSessionProbe::thread(panel.session()) = DeviceSessionProbe::ownThread(panel.session());
}
