#include "ChildWidget.h"
#include "DevicePanelProbe.h"
#include "DeviceSessionProbe.h"
#include "MainWindowFixture.h"

#include "acquisition/CollectThread.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "devices/spectrometer/SPECTROMETER_DEVICE_INFO.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "platform/zelsdk/ZelSDKWrapper.h"

#include <QThread>
#include <QTimerEvent>

#include <atomic>
#include <thread>
#include "MainWindowProbe.h"

// The real registry behind the window: a confirmed close reaches the
// simulated spectrometer after the light source was switched off.
TEST_F(MainWindowTest, AConfirmedCloseResetsTheTriggerAndClosesTheSpectrometer)
{
    SpectrometerControl::setInstance(nullptr);
    ZelSDKWrapper *sdk = ZelSDKWrapper::getInstance();
    sdk->resetSimulation();
    SpectrometerManager::resetInstance();
    ZelSimDeviceScript device;
    device.channels = {{"SIM", "SIB~7"}};
    device.pixelCount = 16;
    device.darkSlope = 0.0;
    for (int i = 0; i < device.pixelCount; ++i)
        device.darkLevels << 1000.0 + i;
    sdk->attachUsbDevice(0, device);
    QStringList keys;
    ASSERT_EQ(SpectrometerManager::getInstance()->openSpectrometer(0, keys), 0);
    ASSERT_EQ(keys, QStringList({"SIM-7"}));

    MainWindow *w = open();
    childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo")->addItem(keys.first());
    sdk->clearCallLog();
    DevicePanelProbe::setLaserSwitching(*panelsOf(w).devicePanel, CollectThread::LaserAuto);
    prompter.buttonAnswers = {QMessageBox::Yes};
    w->close();

    QStringList methods;
    for (const SdkCall &call : sdk->callLog())
        methods << call.method;
    const int trigger = methods.indexOf("setTriggerMode");
    const int close = methods.indexOf("closeSpectrometer");
    ASSERT_GE(trigger, 0) << methods.join(",").toStdString();
    ASSERT_GE(close, 0) << methods.join(",").toStdString();
    EXPECT_LT(trigger, close);
    EXPECT_EQ(SpectrometerManager::getInstance()->getDeviceInfo("SIM-7").isOpen, 0);
    // The light source went off before the registry was touched.
    EXPECT_EQ(DevicePanelProbe::laserSwitching(*panelsOf(w).devicePanel), int(CollectThread::LaserHeld));
    EXPECT_TRUE(childNamed<QRadioButton>(*panelsOf(w).devicePanel, "laserOffRadio")->isChecked());
    SpectrometerManager::resetInstance();
    sdk->resetSimulation();
}

namespace {
// One simulated USB spectrometer for the start-up scan to find.
ZelSimDeviceScript scannedDevice()
{
    ZelSimDeviceScript device;
    device.channels = {{"SIM", "SIB~9"}};
    device.pixelCount = 16;
    return device;
}

// The registry itself behind the shutdown, with a note of whether the acquisition thread still
// ran when the devices were closed.
class CloseWatch : public SpectrometerControl
{
public:
    explicit CloseWatch(const CollectThread &thread) : thread(thread) {}
    int setTriggerMode(const QString &key, int mode) override
    {
        return SpectrometerManager::getInstance()->setTriggerMode(key, mode);
    }
    int closeSpectrometers(int kind) override
    {
        if (thread.isRunning())
            runningAtClose = true;
        closeReached.store(true);
        return SpectrometerManager::getInstance()->closeSpectrometers(kind);
    }
    const CollectThread &thread;
    bool runningAtClose = false;
    std::atomic<bool> closeReached { false };
};

// The SDK calls made after the shutdown's last close of a spectrometer; "no close" when there
// was none.
QStringList callsAfterTheLastClose(const ZelSDKWrapper &sdk)
{
    const QVector<SdkCall> calls = sdk.callLog();
    int last = -1;
    for (int i = 0; i < calls.size(); ++i)
        if (calls[i].method == "closeSpectrometer")
            last = i;
    if (last < 0)
        return {"no close"};
    QStringList after;
    for (int i = last + 1; i < calls.size(); ++i)
        after << calls[i].method;
    return after;
}
} // namespace

// A quick quit: the start-up scan's timer is due in the same pass of the event loop that runs
// the quit, and is dispatched after it. The scan must not start once the devices are closed.
TEST_F(SimulatedSdkWindowTest, AStartUpScanDueAtTheQuitNeverStarts)
{
    SpectrometerControl::setInstance(nullptr);
    sdk->attachUsbDevice(0, scannedDevice());
    MainWindow *w = open();
    DevicePanel *panel = panelsOf(w).devicePanel;
    CollectThread *thread = DeviceSessionProbe::thread(panel->session());
    const int due = DevicePanelProbe::startupScanTimer(*panel);
    ASSERT_NE(due, 0);
    ASSERT_TRUE(DevicePanelProbe::startupScanPending(*panel));

    w->quit();  // outside an event loop: only the shutdown
    QTimerEvent dispatched(due);
    QCoreApplication::sendEvent(panel, &dispatched);
    // A later request (a changed laser interface, the scan action) starts nothing either.
    EXPECT_TRUE(panel->scanDevices());
    thread->wait();

    EXPECT_EQ(sdk->callCount("openSpectrometer"), 0);
    EXPECT_FALSE(sdk->isDeviceOpen(0));
    EXPECT_TRUE(SpectrometerManager::getInstance()->getDeviceKeys().isEmpty());
    EXPECT_EQ(childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count(), 0);
}

// A quit while the scan is inside the SDK's open: the shutdown lets the scan end before it
// closes the devices (whatever its bounded wait for an acquisition), and the scan, told of the
// shutdown, neither starts the correction reader nor lists what it opened.
TEST_F(SimulatedSdkWindowTest, AQuitDuringTheScanEndsTheScanBeforeTheDevicesClose)
{
    sdk->attachUsbDevice(0, scannedDevice());
    MainWindow *w = open();
    DevicePanel *panel = panelsOf(w).devicePanel;
    CollectThread *thread = DeviceSessionProbe::thread(panel->session());
    sdk->delayNext(0, "openSpectrometer", -1);
    ASSERT_FALSE(panel->scanDevices());
    ASSERT_TRUE(waitFor([this] { return sdk->delayedCalls(0, "openSpectrometer") == 1; }));

    CloseWatch watch(*thread);
    SpectrometerControl::setInstance(&watch);
    // The held open answers once the shutdown has told the scan to end, or (without that
    // step) once the shutdown closes the devices under it.
    std::thread opener([this, thread, &watch] {
        while (!thread->scansHaveEnded() && !watch.closeReached.load())
            QThread::yieldCurrentThread();
        sdk->releaseDelayed(0, "openSpectrometer");
    });
    w->quit();
    opener.join();
    const bool runningAfterTheQuit = thread->isRunning();
    thread->wait();

    EXPECT_FALSE(watch.runningAtClose);
    EXPECT_FALSE(runningAfterTheQuit);
    EXPECT_EQ(callsAfterTheLastClose(*sdk), QStringList());
    EXPECT_FALSE(sdk->isDeviceOpen(0));
    EXPECT_TRUE(SpectrometerManager::getInstance()->getDeviceKeys().isEmpty());
    EXPECT_FALSE(SpectrometerManager::getInstance()->isCoefficientsReady()) << "the correction reader ran";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count(), 0);
}
