#pragma once

#include <QString>

// What the non-linearity calibration page needs of the window around it: the spectrometer
// selected in the device panel. The window implements it; the default selects nothing.
class NonlinearCalibrationHost
{
public:
    virtual ~NonlinearCalibrationHost() = default;
    // The device key selected in the device panel at this moment.
    virtual QString selectedDevice() const { return QString(); }
};
