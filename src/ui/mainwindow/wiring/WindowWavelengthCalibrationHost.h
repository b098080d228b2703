#pragma once

#include "ui/calibration/WavelengthCalibrationHost.h"

class RecordPageHost;
class WorkbenchState;

// The wavelength calibration page's view of the window: the spectrometer selected in the device
// panel (as the workbench state follows it) and the record page host's spectrum plotter and plot.
class WindowWavelengthCalibrationHost : public WavelengthCalibrationHost
{
public:
    WindowWavelengthCalibrationHost(const WorkbenchState &state, RecordPageHost &records)
        : state(state), records(records)
    {
    }

    QString selectedDevice() const override;
    SpectrumPlotter *spectrumPlotter() override;
    void resetPlotItems() override;

private:
    const WorkbenchState &state;
    RecordPageHost &records;
};
