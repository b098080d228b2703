// What the device panel answers the main window's shutdown: waiting for the
// acquisition thread, with a bound, and switching the configured light off.
#include "AcquisitionHost.h"
#include "CollectThread.h"
#include "ConfigManager.h"
#include "DevicePanel.h"
#include "NoWheelComboBox.h"
#include "SpectrometerManager.h"
#include "TestSupport.h"
#include "UsbLaserDriver.h"
#include "ZelSDKWrapper.h"

#include <gtest/gtest.h>

#include <QSemaphore>

namespace {

// The neighbours of the acquisition thread, idle.
struct IdleHost : AcquisitionHost
{
    int triggerMode() const override { return 0; }
    void setTriggerMode(int) override {}
    int collectState() const override { return 0; }
    void setCollectState(int) override {}
    int displayMode() const override { return 1; }
    void setDeviceCount(int) override {}
    bool showDeviceTemperature() const override { return false; }
    bool timeSeriesTemperatureEnabled() const override { return false; }
    void setDeviceTemperature(float) override {}
    void setTemperatureText(const QString &) override {}
    void showTip(const QString &, int) override {}
    bool spectrumInProcessing() const override { return false; }
    bool serialSpectrometerConnected() const override { return false; }
    bool xenonFlashBoxChecked() const override { return false; }
    int batchState() const override { return 0; }
    int batchFrameCount() const override { return 0; }
    int batchFrameIndex() const override { return 0; }
    void setBatchFrameIndex(int) override {}
    int batchPixelCount() const override { return 0; }
    void storeBatchFrame(int, QVector<double>) override {}
    void setBatchFrameNumbers(int, uint16_t, uint16_t) override {}
    int efficiencyUpdateIndex() const override { return 0; }
    void superSpeedStart() override {}
    void superSpeedFinish(qint64) override {}
    bool fastSaveRunning() const override { return false; }
    void queueFastSave(qint64, QVector<double>) override {}
};

// An acquisition whose single read hangs until released.
class HangingThread : public CollectThread
{
public:
    explicit HangingThread(AcquisitionHost *host) : CollectThread(host, LaserDrivers {}) {}
    QSemaphore started;
    QSemaphore release;

protected:
    void collectSingle() override
    {
        started.release();
        release.acquire();
    }
};

// A USB laser that records its calls.
struct RecordingUsbLaser : UsbLaserDriver
{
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
    QStringList sdkCalls(const QString &method) const
    {
        QStringList out;
        for (const SdkCall &call : sdk->callLog())
            if (call.method == method)
                out << call.args;
        return out;
    }

    ZelSDKWrapper *sdk = nullptr;
    IdleHost host;
};

} // namespace

TEST_F(DevicePanelShutdownTest, WaitingForTheStopWaitsOnTheThreadAndTellsATimeOut)
{
    DevicePanel panel;
    EXPECT_TRUE(panel.waitForCollectStop(10)) << "no thread: nothing runs";

    HangingThread thread(&host);
    thread.deviceCount.store(1);
    panel.collectThread = &thread;
    EXPECT_TRUE(panel.waitForCollectStop(10)) << "a thread that is not running";

    thread.setTask(CollectThread::TaskSingle);
    thread.start();
    thread.started.acquire();
    EXPECT_FALSE(panel.waitForCollectStop(20)) << "still running after the time-out";
    thread.release.release();
    EXPECT_TRUE(panel.waitForCollectStop(60000));
    EXPECT_FALSE(thread.isRunning());
}

TEST_F(DevicePanelShutdownTest, StopCollectStoresTheStopTask)
{
    DevicePanel panel;
    panel.stopCollect();  // no thread: nothing to tell
    HangingThread thread(&host);
    thread.setTask(CollectThread::TaskContinuous);
    panel.collectThread = &thread;
    panel.stopCollect();
    EXPECT_EQ(thread.taskType.load(), int(CollectThread::TaskScan));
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
    panel.laserDrivers.usbLaser = &usb;
    panel.deviceCombo->addItem(keys.value(0));

    ConfigManager::getInstance()->setLaser(LaserInterfaceOnBoard);
    sdk->clearCallLog();
    panel.setLaserOff(false);
    EXPECT_TRUE(sdkCalls("setLaserSwitch").isEmpty()) << "only switching off is asked for";
    panel.setLaserOff(true);
    EXPECT_EQ(sdkCalls("setLaserSwitch"), QStringList { "on=0" });
    EXPECT_EQ(sdkCalls("setLaserPower"), QStringList { "power=0" });

    ConfigManager::getInstance()->setLaser(LaserInterfaceUsb);
    panel.setLaserOff(true);
    EXPECT_EQ(usb.calls, QStringList { "closeDevice(0,true)" }) << "the driver's close switches off first";

    // While an acquisition runs it switches its own light; the panel leaves it alone.
    HangingThread thread(&host);
    thread.deviceCount.store(1);
    panel.collectThread = &thread;
    thread.setTask(CollectThread::TaskSingle);
    thread.start();
    thread.started.acquire();
    usb.calls.clear();
    panel.setLaserOff(true);
    EXPECT_TRUE(usb.calls.isEmpty());
    thread.release.release();
    thread.wait();
}
