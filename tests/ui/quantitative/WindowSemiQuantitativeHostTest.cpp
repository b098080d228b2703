/*
 * Exercises a host object that forwards blocking and progress calls to a CollectControlsHost and
 * assembles peak settings from three sources: the workbench state, the page and the page's peak
 * controls. Hand-written fakes replace the widgets, so no window is needed. A test changes the
 * state or attaches the controls first and then asks the host for its settings.
 */
#include "ui/mainwindow/wiring/WindowSemiQuantitativeHost.h"

#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "ui/plots/PeakMarkingControls.h"
#include "ui/widgets/CollectControlsHost.h"
#include "QuietPlotterHost.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// One shared text list keeps the order of calls across the three methods, which separate counters
// would lose.
class RecordedControls : public CollectControlsHost
{
public:
    void disableCollectControls() override { events << "disable"; }
    void enableCollectControls() override { events << "enable"; }
    void updateProgress(int value) override { events << QString("progress %1").arg(value); }

    QStringList events;
};

class MarkingFields : public PeakMarkingControls
{
public:
    bool isPeakMarkingChecked() const override { return marking; }
    bool isSnrSelected() const override { return snrSelected; }
    QString snrText() const override { return snr; }
    QString minPeakText() const override { return minPeak; }
    bool isDynamicPeakChecked() const override { return false; }
    void updatePeakTable(QVector<PeakRecord>) override {}
    void showDynamicPeakInfo(double, double, double, double, double, double) override {}

    bool marking = true;
    bool snrSelected = false;
    QString snr = "12.5";
    QString minPeak = "300";
};

// Members are constructed in declaration order, so host must stay below state, collect and page,
// which its initializer uses. The fields object is not attached to the page here; a test does that
// itself.
struct SemiQuantitativeWindowLink : ::testing::Test
{
    WorkbenchState state;
    RecordedControls collect;
    MarkingFields fields;
    QuietPlotterHost page;
    WindowSemiQuantitativeHost host{state, collect, page};
};

TEST_F(SemiQuantitativeWindowLink, PassesTheBlockingOfTheWindowOnInOrder)
{
    host.disableCollectControls();
    host.updateProgress(40);
    host.enableCollectControls();
    EXPECT_EQ(collect.events, QStringList({"disable", "progress 40", "enable"}));
}

TEST_F(SemiQuantitativeWindowLink, MarksNothingBeforeThePeakTableExists)
{
    state.chooseRunningMode(RUNNING_MODE_TRANSMISSION);
    state.setDisplayMode(DISPLAY_PROCESSED);
    // The same running and display modes give a processed view once controls are attached, so
    // false here comes from the absent controls.
    const SamplePeakSettings settings = host.peakSettings();
    EXPECT_FALSE(settings.markingOn);
    EXPECT_FALSE(settings.processedView);
    EXPECT_EQ(settings.snr, 0.0);
}

TEST_F(SemiQuantitativeWindowLink, ReadsThePeakTableFieldsAsNumbers)
{
    // Attached after the host was built, so the host has to look the controls up when asked.
    page.controls = &fields;
    const SamplePeakSettings settings = host.peakSettings();
    EXPECT_TRUE(settings.markingOn);
    EXPECT_FALSE(settings.snrSelected);
    EXPECT_DOUBLE_EQ(settings.snr, 12.5);
    EXPECT_DOUBLE_EQ(settings.minimumHeight, 300.0);
}

TEST_F(SemiQuantitativeWindowLink, ProcessedViewOnlyInTheModesWithoutMarkedPeaks)
{
    page.controls = &fields;
    state.setDisplayMode(DISPLAY_PROCESSED);
    // The display mode is set once for both loops; just the running mode varies.
    for (int mode : {RUNNING_MODE_TRANSMISSION, RUNNING_MODE_REFLECTION, RUNNING_MODE_RADIOMETRY,
                     RUNNING_MODE_CONCENTRATION}) {
        state.chooseRunningMode(mode);
        EXPECT_TRUE(host.peakSettings().processedView) << mode;
    }
    for (int mode : {RUNNING_MODE_SPECTROMETER, RUNNING_MODE_RAMAN, RUNNING_MODE_ABSORBANCE}) {
        state.chooseRunningMode(mode);
        EXPECT_FALSE(host.peakSettings().processedView) << mode;
    }
    // The raw view of such a mode shows its peaks.
    state.chooseRunningMode(RUNNING_MODE_TRANSMISSION);
    state.setDisplayMode(DISPLAY_RAW);
    EXPECT_FALSE(host.peakSettings().processedView);
}

} // namespace
