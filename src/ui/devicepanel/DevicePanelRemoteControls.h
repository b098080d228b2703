#pragma once

#include <QString>

class NoWheelComboBox;
class NoWheelSpinBox;
class QCheckBox;
class QRadioButton;

// The controls of the device panel a remote controller sets and reads. They are made after this
// part, so each is held where the panel keeps it.
struct RemoteControlWidgets
{
    NoWheelSpinBox *const &laserPower;      // "功率(mW):"
    QRadioButton *const &laserOn;           // "激光常亮"
    QRadioButton *const &laserAuto;         // "激光自动"
    QRadioButton *const &laserOff;          // "激光关闭"
    NoWheelComboBox *const &laserDevice;    // "激 光 器:" (its group holds every laser control)
    NoWheelSpinBox *const &hardAverage;     // "平均次数:"
    NoWheelSpinBox *const &softAverage;
    NoWheelSpinBox *const &boxcar;          // "像素平滑:"
    QRadioButton *const &tungstenOn;        // "钨灯开启"
    QRadioButton *const &tungstenOff;       // "钨灯关闭"
    QCheckBox *const &segmentedIntegration; // "累计积分:"
    NoWheelSpinBox *const &exposure;        // "检测器曝光时间(ms):"
};

// The device panel's controls as a remote controller sets and reads them. Every setting goes
// through its widget, so the panel's own handlers run as for the operator's change; the readings
// are what the widgets show, which a controlled instance is kept in step with.
class DevicePanelRemoteControls
{
public:
    explicit DevicePanelRemoteControls(const RemoteControlWidgets &controls) : ui(controls) {}

    // The power box ("功率(mW):", clamped to its range), a click on "激光常亮" (1), "激光自动" (2)
    // or "激光关闭" (other), the averaging and boxcar boxes, a toggle of "钨灯开启" or "钨灯关闭",
    // and "累计积分" with, when on, the exposure box "检测器曝光时间(ms):" (the value as it comes).
    void setLaserPowerSetting(int power);
    void pressLaserSwitch(int mode);
    void setHardwareAverageSetting(int count);
    void setSoftwareAverageSetting(int count);
    void setBoxcarSetting(int width);
    void toggleTungstenLamp(bool open);
    void setSegmentedIntegrationSetting(bool on, int slice);
    // The laser buttons (2 "激光自动", 1 "激光常亮", 0 neither) and the texts the averaging and
    // boxcar boxes show.
    int laserButtonMode() const;
    QString softwareAverageText() const;
    QString hardwareAverageText() const;
    QString boxcarText() const;
    // The controlled instance's spectrometer is ready: the laser group "激光器" is enabled and
    // "激光自动" switched on.
    void enableRemoteLaser();

private:
    const RemoteControlWidgets ui;
};
