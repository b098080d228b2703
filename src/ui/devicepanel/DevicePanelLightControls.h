#pragma once

#include <QStringList>

#include "app/WorkbenchCodes.h"
#include "measurement/DeviceAnswer.h"
#include "ui/devicepanel/DeviceControlTables.h"

#include <memory>

class DeviceLightHost;
class DeviceModeHost;
class DevicePanel;
class NoWheelComboBox;
class NoWheelSpinBox;
class QLabel;
class QLineEdit;
class QObject;
class QRadioButton;

// The widgets the light controls bind, all the panel's children and made before they bind them.
struct LightControlWidgets
{
    // The laser group "激光器".
    NoWheelComboBox &laserDeviceCombo;      // "激 光 器:"
    NoWheelComboBox &laserInterfaceCombo;   // "激光器类型:"
    QLineEdit &laserWavelengthEdit;         // "中心波长(nm):"
    NoWheelSpinBox &laserPowerSpin;         // "功率(mW):"
    QLabel &laserStatusLabel;               // "状态:"
    QRadioButton &laserAutoRadio;           // "激光自动"
    QRadioButton &laserOnRadio;             // "激光常亮"
    QRadioButton &laserOffRadio;            // "激光关闭"
    // The lamps, not shown.
    QRadioButton &tungstenOnRadio;          // "钨灯开启"
    QRadioButton &tungstenOffRadio;         // "钨灯关闭"
    QRadioButton &onlineLampOnRadio;        // "在线采样光源:"
    QRadioButton &onlineLampOffRadio;
    QRadioButton &offlineLampOnRadio;       // "离线采样光源:"
    QRadioButton &offlineLampOffRadio;
    // Of the spectrometer group: the shutter, the onboard LED, the expected intensity the
    // presets show or hide, and the selector the laser list and LED read.
    NoWheelComboBox &shutterCombo;          // "光闸采暗:"
    QLabel &ledLabel;                       // "板载LED:"
    NoWheelComboBox &ledModeCombo;
    NoWheelSpinBox &ledBrightnessSpin;
    NoWheelSpinBox &expectedIntensitySpin;  // "期望最高强度"
    NoWheelComboBox &deviceCombo;
};

// The device panel's light sources: the laser group "激光器" (interface, wavelength, power, on /
// off / automatic), the tungsten lamps, the onboard LED, the shutter choice and the light presets
// of the running modes. Its handlers run on the panel's widgets and switch through the device
// session.
class DevicePanelLightControls
{
public:
    // panel: its public commands and the widget the questions stand over; modeHost and lightHost:
    // the neighbours the presets and the laser's wavelength reach, held where the panel keeps
    // them (installed after this part is made).
    DevicePanelLightControls(DevicePanel &panel, DeviceModeHost *const &modeHost, DeviceLightHost *const &lightHost)
        : panel(panel), modeHost(modeHost), lightHost(lightHost)
    {
    }

    // The widgets, once built (before any handler below runs on them).
    void bind(const LightControlWidgets &widgets);
    // The laser as at start, before any scan listed one: switched with each acquisition, not ready.
    void startUnconnected();
    // The excitation wavelength taken and shown in "中心波长(nm):" (its slot, once connected, stores it).
    void showExcitationWavelength(double nm);
    // The device scan sent an off that the laser did not confirm: the laser list says so.
    void noteScanOffNotConfirmed();
    // The selected spectrometer is gone: a laser held on is switched off and "激光关闭" ticked.
    void switchOffWithSpectrometerLost();
    // A laser answered the last scan or switch (or a preset sets one ready).
    bool laserReady() const;
    // How the laser is switched (CollectThread::LaserAuto: with each acquisition).
    int laserSwitching() const;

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
    friend struct DevicePanelProbe;

    DevicePanel &panel;
    DeviceModeHost *const &modeHost;
    DeviceLightHost *const &lightHost;
    std::unique_ptr<const LightControlWidgets> ui;
    // The laser as the panel last set it up.
    struct LaserState
    {
        bool laserReady = false;
        // Set while the laser list is rebuilt (the interface handler ignores those changes).
        bool updatingLaserList = false;
        // The excitation wavelength of the selected spectrometer (the setting at start).
        double laserWavelength = 785.0;
        // 1: the laser switches with each acquisition (automatic).
        int laserSwitchMode = 1;
        // The interface last chosen in the combo, or 4 or 6 as a preset set it.
        int laserInterface = LaserInterfaceOnBoard;
        // The last off sent to the laser was not confirmed: the status says so until an off is.
        bool offNotConfirmed = false;
        // The laser scan under way told an off it sent that was not confirmed; its list takes it.
        bool scanOffNotConfirmed = false;
    };
    LaserState laserState;
};
