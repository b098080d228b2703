#pragma once

#include "ui/calibration/NonlinearCalibrationHost.h"

class WorkbenchState;

// The non-linearity calibration page's view of the window: the spectrometer selected in the
// device panel, as the workbench state follows it.
class WindowNonlinearCalibrationHost : public NonlinearCalibrationHost
{
public:
    explicit WindowNonlinearCalibrationHost(const WorkbenchState &state) : state(state) {}

    QString selectedDevice() const override;

private:
    const WorkbenchState &state;
};
