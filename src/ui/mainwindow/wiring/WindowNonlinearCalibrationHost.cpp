#include "ui/mainwindow/wiring/WindowNonlinearCalibrationHost.h"

#include "app/WorkbenchState.h"

QString WindowNonlinearCalibrationHost::selectedDevice() const
{
    // The device panel hands every change of its spectrometer list's current text to the state.
    return state.selectedSpectrometer();
}
