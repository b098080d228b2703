// The controls a remote controller sets: each goes through the widget, so the panel's own
// handlers run as for the operator's change.
#include "ui/devicepanel/DevicePanelRemoteControls.h"

#include "ui/devicepanel/DevicePanel.h"

#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/NoWheelSpinBox.h"

#include <QCheckBox>
#include <QRadioButton>

void DevicePanelRemoteControls::setLaserPowerSetting(int power)
{
    panel.laserUi.laserPowerSpin->setValue(power);
}

void DevicePanelRemoteControls::pressLaserSwitch(int mode)
{
    QRadioButton *button = mode == 1 ? panel.laserUi.laserOnRadio : mode == 2 ? panel.laserUi.laserAutoRadio : panel.laserUi.laserOffRadio;
    button->click();
}

void DevicePanelRemoteControls::setHardwareAverageSetting(int count)
{
    panel.spectrometerUi.hardAverageSpin->setValue(count);
}

void DevicePanelRemoteControls::setSoftwareAverageSetting(int count)
{
    panel.hiddenUi.softAverageSpin->setValue(count);
}

void DevicePanelRemoteControls::setBoxcarSetting(int width)
{
    panel.spectrometerUi.boxcarSpin->setValue(width);
}

void DevicePanelRemoteControls::toggleTungstenLamp(bool open)
{
    (open ? panel.hiddenUi.tungstenOnRadio : panel.hiddenUi.tungstenOffRadio)->toggle();
}

void DevicePanelRemoteControls::setSegmentedIntegrationSetting(bool on, int slice)
{
    panel.spectrometerUi.subsectionIntegralCheck->setChecked(on);
    if (on)
        panel.spectrometerUi.exposureSpin->setValue(slice);
}

int DevicePanelRemoteControls::laserButtonMode() const
{
    if (panel.laserUi.laserAutoRadio->isChecked())
        return 2;
    return panel.laserUi.laserOnRadio->isChecked() ? 1 : 0;
}

QString DevicePanelRemoteControls::softwareAverageText() const
{
    return panel.hiddenUi.softAverageSpin->text();
}

QString DevicePanelRemoteControls::hardwareAverageText() const
{
    return panel.spectrometerUi.hardAverageSpin->text();
}

QString DevicePanelRemoteControls::boxcarText() const
{
    return panel.spectrometerUi.boxcarSpin->text();
}

void DevicePanelRemoteControls::enableRemoteLaser()
{
    // The group holds every laser control; the device combo is one of its children.
    if (QWidget *group = panel.laserUi.laserDeviceCombo->parentWidget())
        group->setEnabled(true);
    panel.laserUi.laserAutoRadio->setChecked(true);
}
