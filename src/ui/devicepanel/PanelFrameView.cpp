// What the frame conductor shows through the device panel: the frame read-outs, the spinner, the
// notices and prompts, the Raman view and the dynamic peak; and the follow-ups of a stored frame
// started on the window's pages.
#include "ui/devicepanel/PanelFrameView.h"

#include "ui/devicepanel/DevicePanel.h"

#include "acquisition/CollectThread.h"
#include "app/WorkbenchState.h"
#include "measurement/MeasurementPipeline.h"
#include "measurement/MeasurementHub.h"
#include "measurement/MeasurementStack.h"
#include "records/DataSource.h"
#include "ui/devicepanel/MeasurementHosts.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/WaitingSpinner.h"

#include <QGroupBox>
#include <QLabel>

void showResultNotices(DevicePanel &panel, const MeasurementResult &result, const QVector<double> &wavelengths)
{
    panel.measurementStack().hub().showClippingGrade(result);
    if (!result.referenceRefused.isEmpty())
        Q_EMIT panel.measurementRefused(result.referenceRefused);
    if (!result.tip.isEmpty())
        panel.chromeHost().showTip(result.tip, result.tipMs);
    if (result.standardRefused)
        Prompter::instance()->information(&panel, DevicePanel::tr("错误"), DevicePanel::tr("【标准文件】 数组不满足当前光谱仪设定"));
    if (result.absorbanceComputed) {
        QVector<double> x = wavelengths;
        QVector<double> values = result.absorbanceValues;
        Q_EMIT panel.absorbanceSignal(x, values);
    }
    if (result.evenWindow) {
        Prompter::instance()->information(&panel, DevicePanel::tr("错误"), DevicePanel::tr("平滑功能被跳过，因为 lambda 必须为奇数"));
        Q_EMIT panel.smoothLambdaCorrected(result.correctedLambdaText);
    }
}

void recollectOnPanel(DevicePanel &panel, const MeasurementResult &result)
{
    if (result.newIntegrationUs != 0) {
        panel.setIntegrationTimeUS(result.newIntegrationUs);
        if (panel.workbenchState().collectState() != COLLECT_CONTINUOUS)
            panel.singleCollect(-1);
    } else {
        panel.singleCollect(-1);
    }
    panel.session().threadInputs().setProcessingSpectrum(false);
}

PanelFrameView::PanelFrameView(DevicePanel &panel, const FrameReadouts &readouts)
    : panel(panel), ui(readouts)
{
}

void PanelFrameView::frameArrived(int code)
{
    if (!ui.frameInfo->isHidden()) {
        const std::array<quint16, 2> numbers = panel.session().status().frameNumbers();
        ui.frameNumber->setText(QString::number(numbers[0]));
        ui.frameInterval->setText(QString::number(numbers[1]));
    }
    panel.exportHost().addReadTime(panel.session().status().lastReadTimeMs());
    ui.spinner->stop();
    if (code == CollectThread::TaskSingle)
        panel.stopProgressTimer();
}

void PanelFrameView::frameFinished()
{
    panel.chromeHost().collectFinished();
}

void PanelFrameView::showNotices(const MeasurementResult &result, const QVector<double> &wavelengths)
{
    // Every measured frame is shown its notices before it is stored and followed up.
    handPageChoices();
    showResultNotices(panel, result, wavelengths);
}

void PanelFrameView::recollect(const MeasurementResult &result)
{
    recollectOnPanel(panel, result);
}

void PanelFrameView::openRamanView(const QVector<double> &ramanShifts)
{
    // The first frame of the mode opens its view on the Stokes side of the laser line.
    if (!panel.raman().takeStokesViewPending())
        return;
    double lower = 0.0, upper = 0.0;
    SpectrumPlotter *plotter = panel.measurementHosts().view->spectrumPlotter();
    if (plotter && stokesView(ramanShifts, &lower, &upper)) {
        plotter->setXRange(lower, upper);
        plotter->replot();
    }
}

void PanelFrameView::showDynamicPeak()
{
    MeasurementViewHost &view = *panel.measurementHosts().view;
    DataSource *store = panel.measurementHosts().records->recordStore();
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
    SpectrumPlotter *plotter = panel.measurementHosts().view->spectrumPlotter();
    if (!plotter)
        return;
    DevicePanel *shown = &panel;
    // The spinner as the panel keeps it: the drawing outlives no panel, but may outlive this view.
    WaitingSpinner *const &spinner = ui.spinner;
    plotter->followLiveAcquisition([shown, &spinner](int *displayMode) {
        // A Raman frame outside an acquisition (a calibration's) is not drawn as the live curve.
        if (shown->measurementStack().pipeline().lastResult().raman
            && shown->workbenchState().collectState() == COLLECT_IDLE)
            return false;
        // The spinner goes with the drawing, whichever way the frame came.
        spinner->stop();
        *displayMode = shown->measurementHosts().view->displayMode();
        return true;
    });
}

void PanelFrameView::handPageChoices()
{
    FollowUpChoices &choices = panel.measurementStack().followUpRunner().choices();
    choices.timeSeriesRecording = panel.measurementHosts().sequences->timeSeriesRecording();
    choices.markPeaks = panel.measurementHosts().view->peakMarkingChecked();
}

void PanelFrameView::singleShotEnded()
{
    panel.stopProgressTimer();
}

void PanelFrameView::takeTimeSeriesSample()
{
    panel.measurementHosts().sequences->appendTimeSeriesSample();
}

void PanelFrameView::restartPeriodTimer(bool immediate)
{
    panel.measurementHosts().sequences->restartPeriodTimer(immediate);
}

void PanelFrameView::keepSequenceSpectrum(int state, const QVector<double> &spectrum)
{
    panel.measurementHosts().sequences->appendSequenceSpectrum(state, spectrum);
}

void PanelFrameView::scheduleNextSequenceSample(int state)
{
    panel.measurementHosts().sequences->scheduleNextSequenceSample(state);
}

void PanelFrameView::scanPointCollected()
{
    MeasurementScanHost &scan = *panel.measurementHosts().scan;
    if (!scan.remoteClient())
        scan.hyperPointCollected();
}

void PanelFrameView::markPeaks(const QVector<double> &x, const QVector<double> &y, bool calibration)
{
    if (calibration)
        panel.measurementHosts().calibration->showCalibrationData(x, y);
    if (SpectrumPlotter *plotter = panel.measurementHosts().view->spectrumPlotter())
        plotter->markPeaks(x, y, true);
}

void PanelFrameView::showKeptRecord(const SpectrumRecord &item)
{
    if (DataSourcePanel *recordPanel = panel.measurementHosts().records->recordPanel())
        recordPanel->addSpectrumItem(item, false);
}

void PanelFrameView::restartProgress()
{
    panel.restartProgress();
}

void PanelFrameView::runRamanCalibration()
{
    panel.measurementHosts().calibration->runRamanCalibration();
}
