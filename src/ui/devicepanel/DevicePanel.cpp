#include "DevicePanel.h"

#include "CallTrace.h"
#include "NoWheelComboBox.h"

#include <QVBoxLayout>

DevicePanel::DevicePanel(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    deviceCombo = new NoWheelComboBox(this);
    layout->addWidget(deviceCombo);
    layout->addStretch();
}

void DevicePanel::stopCollect()
{
    CallTrace::record("DevicePanel::stopCollect()");
}

bool DevicePanel::waitForCollectStop(int timeoutMs)
{
    CallTrace::record(QString("DevicePanel::waitForCollectStop(%1)").arg(timeoutMs));
    return true;
}

void DevicePanel::setLaserOff(bool off)
{
    CallTrace::record(QString("DevicePanel::setLaserOff(%1)").arg(off ? "true" : "false"));
}
