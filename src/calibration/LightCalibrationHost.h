#pragma once

#include <QString>
#include <QVector>

#include <cstdint>

// What the light calibration dialog needs of the workbench around it: the selected spectrometer
// (its key, pixel count and wavelengths), a single acquisition of the source at a given
// integration time, and that acquisition's raw intensities once it has been recorded. The window
// implements it; tests give their own. The defaults are a workbench without a device, whose
// acquisitions never start.
class LightCalibrationHost
{
public:
    virtual ~LightCalibrationHost() = default;
    virtual QString deviceKey() const { return QString(); }
    // The formatted spectrum length of the device; below 1 when it is unknown.
    virtual int pixelCount() const { return -2; }
    virtual QVector<double> wavelengths() const { return {}; }
    // Sends the integration time to the device; false when it refused.
    virtual bool setIntegrationTimeUs(uint32_t us) { Q_UNUSED(us); return false; }
    // The integration time (ms) and number of averaged frames the workbench's acquisitions use;
    // with the dialog's own time they bound the wait for an acquisition.
    virtual qint64 displayedIntegrationMs() const { return 0; }
    virtual int averageCount() const { return 1; }
    // Starts one single acquisition; false when it did not start.
    virtual bool startSingleAcquisition() { return false; }
    // How many acquisitions have been recorded since the host was made: the dialog waits for it
    // to move on, so it never takes the spectrum before.
    virtual quint64 recordedAcquisitions() const { return 0; }
    // The newest recorded acquisition's raw intensities (the dark model already taken off).
    virtual QVector<double> lastRawIntensities() const { return {}; }
};
