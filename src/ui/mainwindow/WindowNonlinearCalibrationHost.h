#pragma once

#include "ui/calibration/NonlinearCalibrationHost.h"

class MainWindow;

// The non-linearity calibration page's view of the window: the device panel's selected
// spectrometer.
class WindowNonlinearCalibrationHost : public NonlinearCalibrationHost
{
public:
    explicit WindowNonlinearCalibrationHost(MainWindow *window) : window(window) {}

    QString selectedDevice() const override;

private:
    MainWindow *window;
};
