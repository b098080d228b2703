// The wavelength calibration page's window adapter over the workbench state and the record page's
// host.
#include "ui/mainwindow/wiring/WindowWavelengthCalibrationHost.h"

#include "../records/RecordTestHost.h"
#include "app/WorkbenchState.h"

#include <gtest/gtest.h>

TEST(WavelengthCalibrationWindowLink, SelectedSpectrometerPlotterAndPlotReset)
{
    WorkbenchState state;
    RecordTestHost records;
    WindowWavelengthCalibrationHost host(state, records);
    EXPECT_TRUE(host.selectedDevice().isEmpty());
    state.setSelectedSpectrometer("SIM-0001");
    EXPECT_EQ(host.selectedDevice(), QString("SIM-0001"));
    EXPECT_EQ(host.spectrumPlotter(), &records.spectrumPlotter());
    EXPECT_EQ(records.itemResets, 0);
    host.resetPlotItems();
    EXPECT_EQ(records.itemResets, 1);
}
