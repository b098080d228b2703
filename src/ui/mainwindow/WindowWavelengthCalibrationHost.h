#pragma once

#include "ui/calibration/WavelengthCalibrationHost.h"

class MainWindow;

// The wavelength calibration page's view of the window: the device panel's selected
// spectrometer and the window's spectrum plotter.
class WindowWavelengthCalibrationHost : public WavelengthCalibrationHost
{
public:
    explicit WindowWavelengthCalibrationHost(MainWindow *window) : window(window) {}

    QString selectedDevice() const override;
    SpectrumPlotter *spectrumPlotter() override;
    void resetPlotItems() override;

private:
    MainWindow *window;
};
