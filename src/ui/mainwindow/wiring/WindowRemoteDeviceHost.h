#pragma once

#include "remote/RemoteDevicePanelHost.h"
#include "remote/RemoteSettingsHost.h"

#include <QPointer>

class CollectSettingWidget;
class DevicePanel;
class DeviceSession;
class QWidget;

// The device panel's controls and the processing settings as a controller sets and reads them: the
// values go through the pages' own setters, the spectrometer is read through the panel's session.
class WindowRemoteDeviceHost : public RemoteDevicePanelHost,
                              public RemoteSettingsHost
{
public:
    // The pages are watched, not owned; window is the bundle's: null once the window is going away.
    WindowRemoteDeviceHost(const QPointer<DevicePanel> &devicePage,
                           const QPointer<CollectSettingWidget> &processingPage,
                           const QPointer<QWidget> &window);

    // RemoteDevicePanelHost
    void setIntegrationTimeUs(quint64 us) override;
    void setLaserPower(int power) override;
    void pressLaserButton(int mode) override;
    void setHardwareAverage(int count) override;
    void setSoftwareAverage(int count) override;
    void setBoxcar(int width) override;
    void switchLamp(bool open) override;
    void setSegmentedIntegration(bool open, uint slice) override;
    QString laserWavelengthText() const override;
    int pixelCount() const override;
    bool spectrometerReady() const override;
    QVector<double> readWavelengths() override;

    // RemoteSettingsHost
    void applyPrehandling(const RemotePrehandling &settings) override;
    RemoteSettingSources settingSources() const override;

private:
    // The session whose thread reads the selected spectrometer; null when none is listed.
    DeviceSession *listedSource() const;

    QPointer<DevicePanel> devicePage;
    QPointer<CollectSettingWidget> processingPage;
    // Null once detached, or once the window is gone: every request then finds no workbench.
    const QPointer<QWidget> &window;
};
