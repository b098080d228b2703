/*
 * Gives the measurement code one place to reach the window's state, record page, sequence dialogs,
 * scan and remote link. Calls are forwarded straight away and no results are kept, so each answer
 * reflects the neighbour at that moment. The period page is handed over separately through
 * setPeriodPage(), and its methods have a fallback for when it is absent.
 */
#include "ui/mainwindow/wiring/WindowMeasurementHost.h"

#include "ui/acquisition/PeriodCollectWidget.h"
#include "ui/mainwindow/wiring/CalibrationCommand.h"
#include "ui/mainwindow/wiring/ScanPointSource.h"
#include "ui/mainwindow/wiring/SequenceSamplingPages.h"
#include "ui/plots/PeakMarkingControls.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/records/RecordPageHost.h"
#include "remote/RemoteManager.h"
#include "app/WorkbenchState.h"

#include <QCoreApplication>

WindowMeasurementHost::WindowMeasurementHost(WorkbenchState &state, RecordPageHost &records,
                                             SequenceSamplingPages &sequences, ScanPointSource &scan,
                                             CalibrationCommand &commands, RemoteManager &remote)
    : state(state), records(records), sequences(sequences), scan(scan), commands(commands), link(remote)
{
}

// Keeps only the address of the page and does not take ownership.
void WindowMeasurementHost::setPeriodPage(PeriodCollectWidget &page)
{
    periodPage = &page;
}

int WindowMeasurementHost::displayMode() const
{
    return state.displayMode();
}

bool WindowMeasurementHost::absorbanceChecked() const
{
    return records.absorbanceDisplayed();
}

QString WindowMeasurementHost::periodSavePath() const
{
    return state.periodSavePath();
}

DataSource *WindowMeasurementHost::recordStore()
{
    return records.recordStore();
}

DataSourcePanel *WindowMeasurementHost::recordPanel()
{
    return records.recordPanel();
}

SpectrumPlotter *WindowMeasurementHost::spectrumPlotter()
{
    return &records.spectrumPlotter();
}

bool WindowMeasurementHost::timeSeriesRecording() const
{
    return sequences.timeSeriesRecording();
}

void WindowMeasurementHost::appendTimeSeriesSample()
{
    sequences.appendTimeSeriesSample();
}

bool WindowMeasurementHost::peakMarkingChecked() const
{
    const PeakMarkingControls *controls = records.peakControls();
    // The controls may be missing, which counts as unchecked; dynamicPeakChecked() follows the
    // same rule.
    return controls && controls->isPeakMarkingChecked();
}

bool WindowMeasurementHost::dynamicPeakChecked() const
{
    const PeakMarkingControls *controls = records.peakControls();
    return controls && controls->isDynamicPeakChecked();
}

bool WindowMeasurementHost::remoteClient() const
{
    RemoteManager *remote = &link;
    // Both conditions are needed: a connected server and a client without a connection each give
    // false.
    return remote->isClient() && remote->isConnected();
}

ScanPointInfo WindowMeasurementHost::scanPoint() const
{
    return scan.scanPoint();
}

void WindowMeasurementHost::hyperPointCollected()
{
    scan.hyperPointCollected();
}

int WindowMeasurementHost::ramanCalibrationStandard() const
{
    return state.ramanCalibrationStandard();
}

void WindowMeasurementHost::runRamanCalibration()
{
    // The standard is reset only after the command returns, so it is still in the state while the
    // calibration starts. Resetting it first would make ramanCalibrationStandard() answer 0 during
    // the run.
    commands.calibration();
    state.setRamanCalibrationStandard(0);
}

void WindowMeasurementHost::showCalibrationData(const QVector<double> &x, const QVector<double> &y)
{
    SpectrumPlotter &plotter = records.spectrumPlotter();
    // Without a plot there is nothing to draw on, and the data is dropped, not kept for later.
    if (!plotter.hasPlot())
        return;
    // The calibration data alone on the plot, as a curve that is no record.
    plotter.clearPlot();
    // Set after the clearing, which would otherwise remove the new curve, and before the replot
    // that makes it visible.
    plotter.setOverlay(QCoreApplication::translate("MainWindow", "校准数据"), x, y, QPen(Qt::blue));
    plotter.replot();
}

int WindowMeasurementHost::periodRunCounter() const
{
    // A counter of 0 can mean either that the page is absent or that its own counter is 0.
    return periodPage ? periodPage->periodCounter : 0;
}

void WindowMeasurementHost::restartPeriodTimer(bool immediate)
{
    // Without the page the request is lost and no timer starts.
    if (periodPage)
        periodPage->restartPeriodTimer(immediate);
}

// The state number is passed through unchanged here and in the three methods below, so its meaning
// is settled by the sequence pages alone.
bool WindowMeasurementHost::sequenceAccumulates(int state) const
{
    return sequences.sequenceAccumulates(state);
}

bool WindowMeasurementHost::sequenceFirstSample(int state) const
{
    return sequences.sequenceFirstSample(state);
}

void WindowMeasurementHost::scheduleNextSequenceSample(int state)
{
    sequences.scheduleNextSequenceSample(state);
}

void WindowMeasurementHost::sampleSequenceSpectrum(int state)
{
    sequences.sampleSequenceSpectrum(state);
}
