#include "ChildWidget.h"
#include "MainWindowFixture.h"

#include "CollectThread.h"
#include "DevicePanel.h"
#include "NoWheelComboBox.h"
#include "SPECTROMETER_DEVICE_INFO.h"
#include "SpectrometerManager.h"
#include "ZelSDKWrapper.h"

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
    childNamed<NoWheelComboBox>(*w->devicePanel, "deviceCombo")->addItem(keys.first());
    sdk->clearCallLog();
    w->devicePanel->laserSwitchMode = CollectThread::LaserAuto;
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
    EXPECT_EQ(w->devicePanel->laserSwitchMode, int(CollectThread::LaserHeld));
    EXPECT_TRUE(childNamed<QRadioButton>(*w->devicePanel, "laserOffRadio")->isChecked());
    SpectrometerManager::resetInstance();
    sdk->resetSimulation();
}
