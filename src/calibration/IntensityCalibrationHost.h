#pragma once

#include <QString>
#include <QVector>

// What the Raman intensity calibration dialog needs of the workbench around it: the
// spectrometer it calibrates, the record the operator selected, and the device panel's
// wavelength offsets, which a new calibration file makes stale. The window implements it;
// tests give their own. The defaults are a workbench without records or devices.
class IntensityCalibrationHost
{
public:
    virtual ~IntensityCalibrationHost() = default;
    // The key of the spectrometer the device panel shows.
    virtual QString deviceKey() const { return QString(); }
    // Its pixel count (formatted spectrum length); below 1 when the device is unknown.
    virtual int pixelCount(const QString &key) const { Q_UNUSED(key); return -2; }
    // The selected record's acquisition Raman-shift axis (cm-1) and dark-subtracted intensities;
    // false when no record is selected.
    virtual bool selectedRecord(QVector<double> *shifts, QVector<double> *intensities) const
    {
        Q_UNUSED(shifts);
        Q_UNUSED(intensities);
        return false;
    }
    // Drops the device panel's per-pixel wavelength offsets.
    virtual void forgetWavelengthOffsets() {}
};
