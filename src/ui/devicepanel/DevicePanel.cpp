#include "DevicePanel.h"

#include "CallTrace.h"
#include "CollectThread.h"
#include "ConfigManager.h"
#include "LightSource.h"
#include "NoWheelComboBox.h"

#include <QVBoxLayout>

DevicePanel::DevicePanel(QWidget *parent)
    : QWidget(parent), laserDrivers(CollectThread::programLaserDrivers())
{
    auto *layout = new QVBoxLayout(this);
    deviceCombo = new NoWheelComboBox(this);
    layout->addWidget(deviceCombo);
    layout->addStretch();
}

void DevicePanel::stopCollect()
{
    CallTrace::record("DevicePanel::stopCollect()");
    if (collectThread)
        collectThread->setTask(CollectThread::TaskScan);
}

bool DevicePanel::waitForCollectStop(int timeoutMs)
{
    CallTrace::record(QString("DevicePanel::waitForCollectStop(%1)").arg(timeoutMs));
    if (!collectThread)
        return true;
    return collectThread->wait(ulong(qMax(0, timeoutMs)));
}

void DevicePanel::setLaserOff(bool off)
{
    CallTrace::record(QString("DevicePanel::setLaserOff(%1)").arg(off ? "true" : "false"));
    if (!off || (collectThread && collectThread->isRunning()))
        return;
    LightSourceContext context;
    context.drivers = laserDrivers;
    NoWheelComboBox *selector = deviceCombo;
    context.deviceKey = [selector] { return selector->currentText(); };
    // This panel opens no serial spectrometer and shows no xenon-flash box.
    context.serialSpectrometerConnected = [] { return false; };
    context.xenonFlashBoxChecked = [] { return false; };
    createLightSource(ConfigManager::getInstance()->getLaser(), context)->close();
}
