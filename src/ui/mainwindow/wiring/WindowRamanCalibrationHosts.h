#pragma once

#include "calibration/IntensityCalibrationHost.h"
#include "calibration/LightCalibrationHost.h"

#include <QMetaObject>
#include <QPointer>

class AcquisitionCommands;
class DevicePanel;
class RecordStoreHost;
class WorkbenchState;

// The Raman intensity calibration dialog's view of the window: the device panel's spectrometer
// and offsets, the selected record of the record page, the spectrometer's pixel count. Without a
// device panel there is no spectrometer and no offset to forget.
class WindowIntensityCalibrationHost : public IntensityCalibrationHost
{
public:
    WindowIntensityCalibrationHost(DevicePanel *device, RecordStoreHost &records);
    QString deviceKey() const override;
    int pixelCount(const QString &key) const override;
    bool selectedRecord(QVector<double> *shifts, QVector<double> *intensities) const override;
    void forgetWavelengthOffsets() override;

private:
    QPointer<DevicePanel> device;
    RecordStoreHost &records;
};

// The light calibration dialog's view of the window: the device panel's spectrometer through
// the spectrometer access, the window's single acquisition, and the acquisitions the record page
// takes in while the host lives. The state, the record page's host and the commands outlive the
// host; without a device panel nothing is acquired.
class WindowLightCalibrationHost : public LightCalibrationHost
{
public:
    WindowLightCalibrationHost(const WorkbenchState &state, DevicePanel *device, RecordStoreHost &records,
                               AcquisitionCommands &commands);
    ~WindowLightCalibrationHost() override;
    WindowLightCalibrationHost(const WindowLightCalibrationHost &) = delete;
    WindowLightCalibrationHost &operator=(const WindowLightCalibrationHost &) = delete;

    QString deviceKey() const override;
    int pixelCount() const override;
    QVector<double> wavelengths() const override;
    bool setIntegrationTimeUs(uint32_t us) override;
    qint64 displayedIntegrationMs() const override;
    int averageCount() const override;
    bool startSingleAcquisition() override;
    quint64 recordedAcquisitions() const override { return recorded; }
    QVector<double> lastRawIntensities() const override;

private:
    const WorkbenchState &state;
    QPointer<DevicePanel> device;
    RecordStoreHost &records;
    AcquisitionCommands &commands;
    quint64 recorded = 0;
    QMetaObject::Connection recordWatch;
};
