#pragma once

#include "calibration/IntensityCalibrationHost.h"
#include "calibration/LightCalibrationHost.h"

#include <QMetaObject>

class MainWindow;

// The Raman intensity calibration dialog's view of the window: the device panel's spectrometer
// and offsets, the selected record of the record page, the spectrometer's pixel count.
class WindowIntensityCalibrationHost : public IntensityCalibrationHost
{
public:
    explicit WindowIntensityCalibrationHost(MainWindow &window) : window(window) {}
    QString deviceKey() const override;
    int pixelCount(const QString &key) const override;
    bool selectedRecord(QVector<double> *shifts, QVector<double> *intensities) const override;
    void forgetWavelengthOffsets() override;

private:
    MainWindow &window;
};

// The light calibration dialog's view of the window: the device panel's spectrometer through
// the spectrometer access, the window's single acquisition, and the acquisitions the record page
// takes in while the host lives. The window outlives the host.
class WindowLightCalibrationHost : public LightCalibrationHost
{
public:
    explicit WindowLightCalibrationHost(MainWindow &window);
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
    MainWindow &window;
    quint64 recorded = 0;
    QMetaObject::Connection recordWatch;
};
