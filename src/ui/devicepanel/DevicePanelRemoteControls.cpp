// The controls a remote controller sets: each goes through the widget, so the panel's own
// handlers run as for the operator's change.
#include "ui/devicepanel/DevicePanelRemoteControls.h"

#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/NoWheelSpinBox.h"

#include <QCheckBox>
#include <QRadioButton>

void DevicePanelRemoteControls::setLaserPowerSetting(int power)
{
    ui.laserPower->setValue(power);
}

void DevicePanelRemoteControls::pressLaserSwitch(int mode)
{
    QRadioButton *button = mode == 1 ? ui.laserOn : mode == 2 ? ui.laserAuto : ui.laserOff;
    button->click();
}

void DevicePanelRemoteControls::setHardwareAverageSetting(int count)
{
    ui.hardAverage->setValue(count);
}

void DevicePanelRemoteControls::setSoftwareAverageSetting(int count)
{
    ui.softAverage->setValue(count);
}

void DevicePanelRemoteControls::setBoxcarSetting(int width)
{
    ui.boxcar->setValue(width);
}

void DevicePanelRemoteControls::toggleTungstenLamp(bool open)
{
    (open ? ui.tungstenOn : ui.tungstenOff)->toggle();
}

void DevicePanelRemoteControls::setSegmentedIntegrationSetting(bool on, int slice)
{
    ui.segmentedIntegration->setChecked(on);
    if (on)
        ui.exposure->setValue(slice);
}

int DevicePanelRemoteControls::laserButtonMode() const
{
    if (ui.laserAuto->isChecked())
        return 2;
    return ui.laserOn->isChecked() ? 1 : 0;
}

QString DevicePanelRemoteControls::softwareAverageText() const
{
    return ui.softAverage->text();
}

QString DevicePanelRemoteControls::hardwareAverageText() const
{
    return ui.hardAverage->text();
}

QString DevicePanelRemoteControls::boxcarText() const
{
    return ui.boxcar->text();
}

void DevicePanelRemoteControls::enableRemoteLaser()
{
    // The group holds every laser control; the device combo is one of its children.
    if (QWidget *group = ui.laserDevice->parentWidget())
        group->setEnabled(true);
    ui.laserAuto->setChecked(true);
}
