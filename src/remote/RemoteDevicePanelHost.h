#pragma once

#include <QString>
#include <QVector>

// The device panel and its selected spectrometer as a controller's requests reach them. Every
// member has a default that stands for "panel absent": nothing changes, a state question answers
// "not ready".
class RemoteDevicePanelHost
{
public:
    virtual ~RemoteDevicePanelHost();

    virtual void setIntegrationTimeUs(quint64 us) { Q_UNUSED(us); }
    virtual void setLaserPower(int power) { Q_UNUSED(power); }
    // Presses "激光常亮" (1), "激光自动" (2) or "激光关闭" (any other).
    virtual void pressLaserButton(int mode) { Q_UNUSED(mode); }
    virtual void setHardwareAverage(int count) { Q_UNUSED(count); }
    virtual void setSoftwareAverage(int count) { Q_UNUSED(count); }
    virtual void setBoxcar(int width) { Q_UNUSED(width); }
    // Toggles "钨灯开启" (open) or "钨灯关闭".
    virtual void switchLamp(bool open) { Q_UNUSED(open); }
    // "累计积分" and, when open, "检测器曝光时间(ms):".
    virtual void setSegmentedIntegration(bool open, uint slice)
    {
        Q_UNUSED(open);
        Q_UNUSED(slice);
    }
    // The text of "中心波长(nm):".
    virtual QString laserWavelengthText() const { return QString(); }
    // The selected spectrometer: its pixel count (0: none), whether it is ready, and its
    // wavelength axis read now (empty: none answered).
    virtual int pixelCount() const { return 0; }
    virtual bool spectrometerReady() const { return false; }
    virtual QVector<double> readWavelengths() { return {}; }

    // The host of an absent panel.
    static RemoteDevicePanelHost *none();
};
