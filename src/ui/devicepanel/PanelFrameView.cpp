// What the frame conductor shows through the device panel: the frame read-outs, the spinner, the
// notices and prompts, the Raman view and the dynamic peak; and the follow-ups of a stored frame
// started on the window's pages.
#include "ui/devicepanel/PanelFrameView.h"

#include "ui/devicepanel/DevicePanel.h"

#include "acquisition/CollectThread.h"
#include "app/WorkbenchState.h"
#include "measurement/MeasurementPipeline.h"
#include "measurement/MeasurementStack.h"
#include "records/DataSource.h"
#include "ui/devicepanel/MeasurementHosts.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/widgets/WaitingSpinner.h"

#include <QGroupBox>
#include <QLabel>

PanelFrameView::PanelFrameView(DevicePanel &panel)
    : panel(panel)
{
}

void PanelFrameView::frameArrived(int code)
{
    if (!panel.spectrometerUi.frameInfoGroup->isHidden()) {
        const std::array<quint16, 2> numbers = panel.deviceSession->status().frameNumbers();
        panel.spectrometerUi.frameNumberLabel->setText(QString::number(numbers[0]));
        panel.spectrometerUi.frameIntervalLabel->setText(QString::number(numbers[1]));
    }
    panel.hosts.exports->addReadTime(panel.deviceSession->status().lastReadTimeMs());
    panel.spectrometerUi.waitingSpinner->stop();
    if (code == CollectThread::TaskSingle)
        panel.stopProgressTimer();
}

void PanelFrameView::frameFinished()
{
    panel.hosts.chrome->collectFinished();
}

void PanelFrameView::showNotices(const MeasurementResult &result, const QVector<double> &wavelengths)
{
    // Every measured frame is shown its notices before it is stored and followed up.
    handPageChoices();
    panel.showNotices(result, wavelengths);
}

void PanelFrameView::recollect(const MeasurementResult &result)
{
    panel.recollect(result);
}

void PanelFrameView::openRamanView(const QVector<double> &ramanShifts)
{
    // The first frame of the mode opens its view on the Stokes side of the laser line.
    if (!panel.ramanViewPending)
        return;
    double lower = 0.0, upper = 0.0;
    SpectrumPlotter *plotter = panel.measuring.view->spectrumPlotter();
    if (plotter && stokesView(ramanShifts, &lower, &upper)) {
        plotter->setXRange(lower, upper);
        plotter->replot();
    }
    panel.ramanViewPending = false;
}

void PanelFrameView::showDynamicPeak()
{
    MeasurementViewHost &view = *panel.measuring.view;
    DataSource *store = panel.measuring.records->recordStore();
    if (!store || !view.dynamicPeakChecked())
        return;
    // The live record stays where the operator's commands left it: found by its id.
    const int live = store->liveIndex();
    if (live < 0)
        return;
    if (SpectrumPlotter *plotter = view.spectrumPlotter())
        plotter->computeFwhm(store->xAxisAt(live), store->yDataAt(live));
}

void PanelFrameView::followLiveRecord()
{
    SpectrumPlotter *plotter = panel.measuring.view->spectrumPlotter();
    if (!plotter)
        return;
    DevicePanel *shown = &panel;
    plotter->followLiveAcquisition([shown](int *displayMode) {
        // A Raman frame outside an acquisition (a calibration's) is not drawn as the live curve.
        if (shown->stack->pipeline().lastResult().raman && shown->workbench.collectState() == COLLECT_IDLE)
            return false;
        // The spinner goes with the drawing, whichever way the frame came.
        shown->spectrometerUi.waitingSpinner->stop();
        *displayMode = shown->measuring.view->displayMode();
        return true;
    });
}

void PanelFrameView::handPageChoices()
{
    FollowUpChoices &choices = panel.stack->followUpRunner().choices();
    choices.timeSeriesRecording = panel.measuring.sequences->timeSeriesRecording();
    choices.markPeaks = panel.measuring.view->peakMarkingChecked();
}

void PanelFrameView::singleShotEnded()
{
    panel.stopProgressTimer();
}

void PanelFrameView::takeTimeSeriesSample()
{
    panel.measuring.sequences->appendTimeSeriesSample();
}

void PanelFrameView::restartPeriodTimer(bool immediate)
{
    panel.measuring.sequences->restartPeriodTimer(immediate);
}

void PanelFrameView::keepSequenceSpectrum(int state, const QVector<double> &spectrum)
{
    panel.measuring.sequences->appendSequenceSpectrum(state, spectrum);
}

void PanelFrameView::scheduleNextSequenceSample(int state)
{
    panel.measuring.sequences->scheduleNextSequenceSample(state);
}

void PanelFrameView::scanPointCollected()
{
    MeasurementScanHost &scan = *panel.measuring.scan;
    if (!scan.remoteClient())
        scan.hyperPointCollected();
}

void PanelFrameView::markPeaks(const QVector<double> &x, const QVector<double> &y, bool calibration)
{
    if (calibration)
        panel.measuring.calibration->showCalibrationData(x, y);
    if (SpectrumPlotter *plotter = panel.measuring.view->spectrumPlotter())
        plotter->markPeaks(x, y, true);
}

void PanelFrameView::showKeptRecord(const SpectrumRecord &item)
{
    if (DataSourcePanel *recordPanel = panel.measuring.records->recordPanel())
        recordPanel->addSpectrumItem(item, false);
}

void PanelFrameView::restartProgress()
{
    panel.timingState.progressElapsedMs = 0;
}

void PanelFrameView::runRamanCalibration()
{
    panel.measuring.calibration->runRamanCalibration();
}
