// The map page's window adapter over a record page host: what it answers comes from the record
// page's host, and a pick lands on the plot of the current display.
#include "ui/mainwindow/wiring/WindowHyperspectralMapHost.h"

#include "../records/RecordTestHost.h"
#include "ui/plots/VisualizePanel.h"

#include <gtest/gtest.h>

namespace {

// The record page's host with a plot panel for the current display, when a test gives one.
class PlotPageHost : public RecordTestHost
{
public:
    VisualizePanel *currentPlotPanel() const override { return shown; }

    VisualizePanel *shown = nullptr;
};

TEST(HyperspectralMapWindowLink, AnswersFromTheRecordPageHost)
{
    PlotPageHost records;
    WindowHyperspectralMapHost host(records);
    EXPECT_EQ(host.recordStore(), &records.store);
    EXPECT_EQ(host.spectrumPlotter(), &records.spectrumPlotter());
    // Before the record page exists nothing is current.
    EXPECT_EQ(host.currentItemChildCount(), 0);
    EXPECT_TRUE(host.currentItemId().isNull());
    EXPECT_EQ(host.currentPlotPanel(), nullptr);
    host.selectPlotPosition(420.0);
}

TEST(HyperspectralMapWindowLink, APickMarksThePlotOfTheCurrentDisplay)
{
    PlotPageHost records;
    VisualizePanel panel;
    records.shown = &panel;
    WindowHyperspectralMapHost host(records);
    EXPECT_EQ(host.currentPlotPanel(), &panel);
    host.selectPlotPosition(532.25);
    EXPECT_DOUBLE_EQ(panel.selectedPosition(), 532.25);
}

} // namespace
