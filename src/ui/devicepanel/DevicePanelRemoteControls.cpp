// The controls a remote controller sets: each goes through the widget, so the panel's own
// handlers run as for the operator's change.
#include "ui/devicepanel/DevicePanel.h"

#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/NoWheelSpinBox.h"

#include <QCheckBox>
#include <QRadioButton>

void DevicePanel::setLaserPowerSetting(int power)
{
    laserUi.laserPowerSpin->setValue(power);
}

void DevicePanel::pressLaserSwitch(int mode)
{
    QRadioButton *button = mode == 1 ? laserUi.laserOnRadio : mode == 2 ? laserUi.laserAutoRadio : laserUi.laserOffRadio;
    button->click();
}

void DevicePanel::setHardwareAverageSetting(int count)
{
    spectrometerUi.hardAverageSpin->setValue(count);
}

void DevicePanel::setSoftwareAverageSetting(int count)
{
    hiddenUi.softAverageSpin->setValue(count);
}

void DevicePanel::setBoxcarSetting(int width)
{
    spectrometerUi.boxcarSpin->setValue(width);
}

void DevicePanel::toggleTungstenLamp(bool open)
{
    (open ? hiddenUi.tungstenOnRadio : hiddenUi.tungstenOffRadio)->toggle();
}

void DevicePanel::setSegmentedIntegrationSetting(bool on, int slice)
{
    spectrometerUi.subsectionIntegralCheck->setChecked(on);
    if (on)
        spectrometerUi.exposureSpin->setValue(slice);
}

int DevicePanel::laserButtonMode() const
{
    if (laserUi.laserAutoRadio->isChecked())
        return 2;
    return laserUi.laserOnRadio->isChecked() ? 1 : 0;
}

QString DevicePanel::softwareAverageText() const
{
    return hiddenUi.softAverageSpin->text();
}

QString DevicePanel::hardwareAverageText() const
{
    return spectrometerUi.hardAverageSpin->text();
}

QString DevicePanel::boxcarText() const
{
    return spectrometerUi.boxcarSpin->text();
}

void DevicePanel::enableRemoteLaser()
{
    // The group holds every laser control; the device combo is one of its children.
    if (QWidget *group = laserUi.laserDeviceCombo->parentWidget())
        group->setEnabled(true);
    laserUi.laserAutoRadio->setChecked(true);
}
