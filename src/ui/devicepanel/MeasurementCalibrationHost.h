#pragma once

#include <QVector>

// The Raman X-axis calibration as the device panel's measurement processing hands it a
// spectrum. Every member has a default that stands for "no calibration waiting".
class MeasurementCalibrationHost
{
public:
    virtual ~MeasurementCalibrationHost();

    // The Raman X-axis calibration waiting for this spectrum (the substance code; 0 none), the
    // calibration run on the newest record (the pending code is then cleared), and the
    // calibration spectrum shown alone on the plot of the display mode as "校准数据".
    virtual int ramanCalibrationStandard() const { return 0; }
    virtual void runRamanCalibration() {}
    virtual void showCalibrationData(const QVector<double> &x, const QVector<double> &y)
    {
        Q_UNUSED(x);
        Q_UNUSED(y);
    }

    // The hook used while none is installed.
    static MeasurementCalibrationHost *none();
};
