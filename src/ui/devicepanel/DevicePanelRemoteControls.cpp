// The controls a remote controller sets: each goes through the widget, so the panel's own
// handlers run as for the operator's change.
#include "DevicePanel.h"

#include "NoWheelComboBox.h"
#include "NoWheelSpinBox.h"

#include <QCheckBox>
#include <QRadioButton>

void DevicePanel::setLaserPowerSetting(int power)
{
    laserPowerSpin->setValue(power);
}

void DevicePanel::pressLaserSwitch(int mode)
{
    QRadioButton *button = mode == 1 ? laserOnRadio : mode == 2 ? laserAutoRadio : laserOffRadio;
    button->click();
}

void DevicePanel::setHardwareAverageSetting(int count)
{
    hardAverageSpin->setValue(count);
}

void DevicePanel::setSoftwareAverageSetting(int count)
{
    softAverageSpin->setValue(count);
}

void DevicePanel::setBoxcarSetting(int width)
{
    boxcarSpin->setValue(width);
}

void DevicePanel::toggleTungstenLamp(bool open)
{
    (open ? tungstenOnRadio : tungstenOffRadio)->toggle();
}

void DevicePanel::setSegmentedIntegrationSetting(bool on, int slice)
{
    subsectionIntegralCheck->setChecked(on);
    if (on)
        exposureSpin->setValue(slice);
}

int DevicePanel::laserButtonMode() const
{
    if (laserAutoRadio->isChecked())
        return 2;
    return laserOnRadio->isChecked() ? 1 : 0;
}

QString DevicePanel::softwareAverageText() const
{
    return softAverageSpin->text();
}

QString DevicePanel::hardwareAverageText() const
{
    return hardAverageSpin->text();
}

QString DevicePanel::boxcarText() const
{
    return boxcarSpin->text();
}

void DevicePanel::enableRemoteLaser()
{
    // The group holds every laser control; the device combo is one of its children.
    if (QWidget *group = laserDeviceCombo->parentWidget())
        group->setEnabled(true);
    laserAutoRadio->setChecked(true);
}
