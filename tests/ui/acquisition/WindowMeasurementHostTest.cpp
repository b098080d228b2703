// The measurement processing's window adapter over the state, the record page's host, the
// time-series pages, the stage panel's scan and the window's calibration command.
#include "ui/mainwindow/wiring/WindowMeasurementHost.h"

#include "../records/RecordTestHost.h"
#include "app/WorkbenchState.h"
#include "remote/RemoteManager.h"
#include "ui/mainwindow/wiring/CalibrationCommand.h"
#include "ui/mainwindow/wiring/ScanPointSource.h"
#include "ui/mainwindow/wiring/SequenceSamplingPages.h"

#include <gtest/gtest.h>

namespace {

// The window's pages as plain records of what they were asked.
struct RecordedPages : SequenceSamplingPages, ScanPointSource, CalibrationCommand
{
    bool timeSeriesRecording() const override { return recording; }
    void appendTimeSeriesSample() override { ++timeSeriesSamples; }
    // The answers depend on the collect state passed in, so a host that forwarded a wrong or fixed
    // value would be noticed.
    bool sequenceAccumulates(int collectState) const override { return collectState == accumulating; }
    bool sequenceFirstSample(int collectState) const override { return collectState == 11; }
    void scheduleNextSequenceSample(int collectState) override { scheduled << collectState; }
    void sampleSequenceSpectrum(int collectState) override { sampled << collectState; }
    ScanPointInfo scanPoint() const override { return point; }
    void hyperPointCollected() override { ++pointsCollected; }
    // Notes the standard at the moment of the call, because the host resets it right afterwards
    // and a later look would miss it.
    void calibration() override { standardAtCalibration = state->ramanCalibrationStandard(); }

    // Not owned, and null until the fixture's constructor sets it; calibration() dereferences it
    // without a check.
    const WorkbenchState *state = nullptr;
    bool recording = false;
    int accumulating = 10;
    int timeSeriesSamples = 0;
    QList<int> scheduled;
    QList<int> sampled;
    ScanPointInfo point;
    int pointsCollected = 0;
    // -1 means that no calibration ran, which keeps it apart from 0, the value of a reset
    // standard.
    int standardAtCalibration = -1;
};

class WindowMeasurementHostTest : public ::testing::Test
{
protected:
    // One pages object fills three parameters, since it implements the sequence, scan and
    // calibration interfaces together.
    WindowMeasurementHostTest() : host(state, records, pages, pages, pages, remote) { pages.state = &state; }

    WorkbenchState state;
    RecordTestHost records;
    RecordedPages pages;
    RemoteManager remote;
    // Declared last so that everything it is given is built before it and destroyed after it.
    WindowMeasurementHost host;
};

} // namespace

TEST_F(WindowMeasurementHostTest, TheRamanCalibrationRunsWithTheChosenStandardAndThenForgetsIt)
{
    state.setRamanCalibrationStandard(3);
    // Splits the one host into a pointer per interface, so the test calls it the way the
    // processing does.
    MeasurementHosts hosts = MeasurementHosts::of(host);
    EXPECT_EQ(hosts.calibration->ramanCalibrationStandard(), 3);
    hosts.calibration->runRamanCalibration();
    EXPECT_EQ(pages.standardAtCalibration, 3);
    // Order matters here: the command saw 3, so the reset to 0 happened after it and not before.
    EXPECT_EQ(state.ramanCalibrationStandard(), 0);
}

TEST_F(WindowMeasurementHostTest, StateAndRecordPageAnswersComeFromTheirOwners)
{
    state.setPeriodSavePath("/tmp/run.csv");
    EXPECT_EQ(host.periodSavePath(), "/tmp/run.csv");
    // Compared as pointers: the host has to return the record page's own store and plotter.
    EXPECT_EQ(host.recordStore(), records.recordStore());
    EXPECT_EQ(host.spectrumPlotter(), &records.spectrumPlotter());
    // No peak table: neither marking nor the dynamic peak.
    EXPECT_FALSE(host.peakMarkingChecked());
    FakeControls controls;
    controls.marking = true;
    controls.dynamic = false;
    // Points the record host at a local of this test, so nothing may ask it for controls once the
    // body has ended. The two flags differ so that swapped answers would fail.
    records.controls = &controls;
    EXPECT_TRUE(host.peakMarkingChecked());
    EXPECT_FALSE(host.dynamicPeakChecked());
    // No period page yet.
    EXPECT_EQ(host.periodRunCounter(), 0);
}

TEST_F(WindowMeasurementHostTest, TheSequenceAndScanFollowUpsReachTheWindowsPages)
{
    MeasurementHosts hosts = MeasurementHosts::of(host);
    // The fake accumulates in state 10 only and takes 11 as a first sample, so the three checks
    // together show that the argument arrives unchanged.
    EXPECT_TRUE(hosts.sequences->sequenceAccumulates(10));
    EXPECT_FALSE(hosts.sequences->sequenceAccumulates(11));
    EXPECT_TRUE(hosts.sequences->sequenceFirstSample(11));
    hosts.sequences->scheduleNextSequenceSample(11);
    hosts.sequences->sampleSequenceSpectrum(10);
    EXPECT_EQ(pages.scheduled, (QList<int>{11}));
    EXPECT_EQ(pages.sampled, (QList<int>{10}));
    pages.recording = true;
    EXPECT_TRUE(hosts.sequences->timeSeriesRecording());
    hosts.sequences->appendTimeSeriesSample();
    EXPECT_EQ(pages.timeSeriesSamples, 1);
    pages.point.indexX = 4;
    pages.point.indexY = 2;
    pages.point.folder = "/tmp/scan";
    // Filled in after the hosts were set up, so the point must be fetched from the page at the
    // time of the call.
    const ScanPointInfo point = hosts.scan->scanPoint();
    EXPECT_EQ(point.indexX, 4);
    EXPECT_EQ(point.indexY, 2);
    EXPECT_EQ(point.folder, "/tmp/scan");
    hosts.scan->hyperPointCollected();
    EXPECT_EQ(pages.pointsCollected, 1);
    // A remote link that is not connected is no client.
    EXPECT_FALSE(hosts.scan->remoteClient());
}
