#pragma once

#include <QStringList>

#include "measurement/DeviceAnswer.h"
#include "ui/devicepanel/DeviceControlTables.h"

class DevicePanel;
class QObject;

// The device panel's light sources: the laser group "激光器" (interface, wavelength, power, on /
// off / automatic), the tungsten lamps, the onboard LED, the shutter choice and the light presets
// of the running modes. Its handlers run on the panel's widgets and switch through the device
// session.
class DevicePanelLightControls
{
public:
    explicit DevicePanelLightControls(DevicePanel &panel) : panel(panel) {}

    // Connects the light widgets to the handlers below (once, when the panel is built).
    void connectLightControls();
    // The operator's "激光常亮" left a laser emitting (cleared by every switch-off the device
    // took); the panel's ways out switch it off.
    bool laserHeldOn() const;
    // The light presets of the running modes (the window's half runs only once the window exists).
    void switchToLedMode();
    void applyLightPreset(LightPreset preset);
    // The switch-on through the device session: the spectrometer's own laser needs a listed
    // spectrometer, a light no device answered for is told ("no laser" box), and the laser list
    // learns whether a device laser answered. A refusal the session has reported.
    DeviceAnswer switchLaserOn(int laser, int level);
    // The switch-off of a laser interface as "激光关闭" (usbPower 1.0) or "激光自动" (0.0) sends it,
    // through the device session. An off the laser did not confirm is told: the status says
    // "关闭未确认" and a tip says so.
    DeviceAnswer switchLaserOff(int laserInterface, double usbPower);
    // The laser's status after an off the laser did not confirm (the scan's or a switch's).
    void showLaserOffNotConfirmed(bool tip);
    // With off: switches the light source of the "laser" setting off and releases its device.
    // An acquisition running is stopped first (a scan is waited for); nothing while the laser
    // list is rebuilt.
    void setLaserOff(bool off);
    void setLaserOn(bool on);
    // The online and offline lamp radios: from is the radio clicked (another or none: nothing).
    void ControlTungstenLampSwitch_one(const QObject *from);
    void ControlTungstenLampSwitch_two(const QObject *from);
    // The shutter row "光闸采暗:" (rows outside the interfaces are ignored).
    void setShutterInterface(int index);
    // The shutter stored for the spectrometer shown and handed to the thread (nothing stored).
    void loadShutterInterface(const QString &key);
    // The laser's wavelength field changed: a numeric text sets the power range and is stored.
    void setLaserLength();
    // The laser scan's list: the laser combo, interface row, status, laser state and power bounds.
    void updateLaserDevice(QStringList entries);
    // The lasers listed by the last scan, the interface row chosen ("激光器类型:"), the power box
    // ("功率(mW):") and whether "激光关闭" is checked.
    int listedLaserCount() const;
    int chosenLaserInterface() const;
    int laserPowerSetting() const;
    bool laserSwitchedOff() const;
    // The excitation wavelength last taken from "中心波长(nm):" (nm).
    double excitationWavelength() const;

private:
    DevicePanel &panel;
};
