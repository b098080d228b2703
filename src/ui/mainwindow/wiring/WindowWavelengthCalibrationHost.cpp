#include "ui/mainwindow/wiring/WindowWavelengthCalibrationHost.h"

#include "app/WorkbenchState.h"
#include "ui/records/RecordPageHost.h"

QString WindowWavelengthCalibrationHost::selectedDevice() const
{
    // The device panel hands every change of its spectrometer list's current text to the state.
    return state.selectedSpectrometer();
}

SpectrumPlotter *WindowWavelengthCalibrationHost::spectrumPlotter()
{
    return &records.spectrumPlotter();
}

void WindowWavelengthCalibrationHost::resetPlotItems()
{
    records.resetCurrentPlotItems();
}
