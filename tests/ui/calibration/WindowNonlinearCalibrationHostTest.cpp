// The non-linearity page's window adapter: the selected spectrometer as the state holds it.
#include "ui/mainwindow/wiring/WindowNonlinearCalibrationHost.h"

#include "app/WorkbenchState.h"

#include <gtest/gtest.h>

TEST(NonlinearCalibrationWindowLink, FollowsTheSelectedSpectrometer)
{
    WorkbenchState state;
    WindowNonlinearCalibrationHost host(state);
    EXPECT_TRUE(host.selectedDevice().isEmpty());
    state.setSelectedSpectrometer("SIM-0001");
    EXPECT_EQ(host.selectedDevice(), QString("SIM-0001"));
    state.setSelectedSpectrometer("SIM-0002");
    EXPECT_EQ(host.selectedDevice(), QString("SIM-0002"));
}
