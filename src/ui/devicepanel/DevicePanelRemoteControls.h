#pragma once

#include <QString>

class DevicePanel;

// The device panel's controls as a remote controller sets and reads them. Every setting goes
// through its widget, so the panel's own handlers run as for the operator's change; the readings
// are what the widgets show, which a controlled instance is kept in step with.
class DevicePanelRemoteControls
{
public:
    explicit DevicePanelRemoteControls(DevicePanel &panel) : panel(panel) {}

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
    DevicePanel &panel;
};
