// The processing of a finished spectrum outside Raman mode: the quantity of the running mode,
// the operator's automatic chain, the newest record handed to the record store and drawn, and
// the follow-up of the acquisition that produced it.

#include "DevicePanel.h"

#include "DataSource.h"
#include "DataSourcePanel.h"
#include "MeasurementPipeline.h"
#include "MeasurementHost.h"
#include "NoWheelSpinBox.h"
#include "PanelAcquisitionHost.h"
#include "Prompter.h"
#include "SpectrumNormalization.h"
#include "SpectrumPlotter.h"
#include "WaitingSpinner.h"
#include "WorkbenchState.h"

#include <qcustomplot.h>

#include <QColor>
#include <QComboBox>

#include <algorithm>
#include <cmath>

MeasurementFrame DevicePanel::frameOf(const QVector<double> &wavelengths, const QVector<double> &dark,
                                      const QVector<double> &spectrum, int code) const
{
    const MeasurementHost *host = measurementHost ? measurementHost : MeasurementHost::none();
    MeasurementFrame frame;
    frame.wavelengths = wavelengths;
    frame.dark = dark;
    frame.spectrum = spectrum;
    frame.code = code;
    frame.collectState = workbench.collectState();
    frame.integrationTimeUs = integrationTimeUs;
    frame.softAverage = softAverageSpin->value();
    frame.fullScale = double(collectThread->getFullScaleCount());
    frame.recordId = host->lastAcquisitionId();
    frame.absorbance = host->absorbanceChecked();
    frame.displayMode = host->displayMode();
    host->radiationRange(&frame.radiationStart, &frame.radiationEnd);
    return frame;
}

QVector<double> DevicePanel::processSpectrum(QVector<double> wavelengths, QVector<double> dark, QVector<double> spectrum,
                                             int code)
{
    MeasurementHost *host = measurementHost ? measurementHost : MeasurementHost::none();
    const int triggerMode = workbench.triggerMode();
    if (!hubFrame)
        refreshFrameSettings();
    const MeasurementResult &result = pipeline->measure(frameOf(wavelengths, dark, spectrum, code));
    showNotices(result, wavelengths);
    if (result.status != MeasurementResult::Measured) {
        acquisitionHost->processingSpectrum.store(false);
        chrome->collectFinished();
        return {};
    }
    const QVector<double> quantity = result.quantity;

    // ---- hand-over ----
    DataSourcePanel *recordPanel = handOverAcquisition(result.arrays, result.record);
    addAcquiredRecords();
    if (host->timeSeriesRecording())
        host->appendTimeSeriesSample();
    const int state = workbench.collectState();
    if (triggerMode != TriggerHighSpeedExternal && state != COLLECT_IDLE && recordPanel
        && recordPanel->isAutoSaving())
        saveAcquisitionAutomatically();

    followUpAcquisition(code, false);

    DataSource *store = host->recordStore();
    if (host->dynamicPeakChecked() && store) {
        const auto xs = store->getXAxisList(-1);
        const auto &ys = store->getYDataList(-1);
        store->computeFwhm(xs.isEmpty() ? QVector<double>() : xs.first(), ys.isEmpty() ? QVector<double>() : ys.first());
    }
    acquisitionHost->processingSpectrum.store(false);
    chrome->collectFinished();
    return quantity;
}

void DevicePanel::followUpAcquisition(int code, bool raman)
{
    MeasurementHost *host = measurementHost ? measurementHost : MeasurementHost::none();
    const int state = workbench.collectState();
    FollowUpRequest request;
    request.code = code;
    request.collectState = state;
    request.raman = raman;
    request.periodSingleFile = periodSingleFile;
    request.periodSkipCount = periodSkipCount;
    request.periodStartTime = periodStartTime;
    request.scanSummaryFile = scanSummaryFile;
    request.now = QDateTime::currentDateTime();
    if (code == CollectTaskSingle)
        stopProgressTimer();
    const MeasurementResult &result = pipeline->followUp(request);
    const FollowUpDetail &detail = result.followUpDetail;
    periodSkipCount = detail.periodSkipCount;
    periodStartTime = detail.periodStartTime;

    DataSource *store = host->recordStore();
    auto newestY = [store] { const auto &ys = store->getYDataList(-1); return ys.isEmpty() ? QVector<double>() : ys.first(); };
    switch (result.followUp) {
    case MeasurementResult::FollowUp::NextPeriodShot:
        host->restartPeriodTimer(detail.immediate);
        break;
    case MeasurementResult::FollowUp::NextSequenceSample:
        if (detail.keepSpectrum && store)
            host->appendSequenceSpectrum(state, newestY());
        host->scheduleNextSequenceSample(state);
        break;
    case MeasurementResult::FollowUp::NextScanPoint:
        if (!host->remoteClient())
            host->hyperPointCollected();
        break;
    case MeasurementResult::FollowUp::MarkPeaks:
        if (host->peakMarkingChecked() && store) {
            const auto xs = store->getXAxisList(-1);
            const QVector<double> x = xs.isEmpty() ? QVector<double>() : xs.first();
            const QVector<double> y = newestY();
            // A calibration measurement is shown alone, with its peaks.
            if (raman && host->ramanCalibrationStandard() != 0)
                host->showCalibrationData(x, y);
            if (QCustomPlot *plot = host->currentPlot())
                store->markPeaks(plot, x, y, true);
        }
        break;
    case MeasurementResult::FollowUp::KeepRecord:
        if (store)
            store->append(result.arrays, result.record);
        if (DataSourcePanel *recordPanel = host->recordPanel())
            recordPanel->addSpectrumItem(detail.keptItem, false);
        break;
    case MeasurementResult::FollowUp::RestartProgress:
        progressElapsedMs = 0;
        break;
    default:
        break;
    }
}

void DevicePanel::saveAcquisitionAutomatically()
{
    MeasurementHost *host = measurementHost ? measurementHost : MeasurementHost::none();
    if (!host->recordPanel())
        return;
    // In an external-trigger run the fast-save writer stores every frame, the displayed ones
    // included: they are not written a second time.
    if (isFastSaveTrigger(acquisitionHost->triggerMode()))
        return;
    // Without a fast-save folder nothing is written (told once per run); a file that cannot be
    // written is told once per run by the writer.
    const FastSaveFile file = nextFastSaveFile(true);
    if (!file.path.isEmpty())
        saveSpectrumCsv(file.mode, file.path, file.header);
}

void DevicePanel::addAcquiredRecords()
{
    waitingSpinner->stop();
    MeasurementHost *host = measurementHost ? measurementHost : MeasurementHost::none();
    QCustomPlot *plot = host->currentPlot();
    DataSource *store = host->recordStore();
    if (!plot || !store)
        return;
    plot->clearGraphs();
    host->resetPlotItems();
    // The live curves are overlays of the plotter; the checked records its record curves.
    SpectrumPlotter *plotter = host->spectrumPlotter();
    auto addCurve = [plot, plotter](QVector<double> x, QVector<double> y, const QColor &colour, const QString &name,
                                    const QUuid &id = QUuid()) {
        if (x.size() != y.size())
            return;
        applyDisplayNormalization(x, y);
        if (id.isNull() && plotter)
            plotter->setOverlay(plot, name, x, y, QPen(colour));
        else
            SpectrumPlotter::addRecordCurve(plot, x, y, QPen(colour), name, id);
    };
    const QList<QVector<double>> xs = store->getXAxisList(-1);
    const QList<QVector<double>> &ys = store->getYDataList(-1);
    DataSourcePanel *recordPanel = host->recordPanel();
    if (recordPanel && recordPanel->overlaysRecords()) {
        const QUuid live = host->lastAcquisitionId();
        for (const QUuid &id : recordPanel->getCheckedSpectrumIds()) {
            if (id == live) {
                if (store->count() == 0)
                    continue;
                const QVector<double> shifts = store->ramanShifts.value(0);
                if (recordPanel->isRawChecked())
                    addCurve(shifts, store->rawSpectra.value(0), Qt::darkRed, tr("采集图谱-原始谱图"));
                if (recordPanel->isDarkSubtractedChecked())
                    addCurve(shifts, store->darkSubtractedSpectra.value(0), Qt::darkGreen, tr("采集图谱-扣暗谱图"));
                continue;
            }
            const int i = store->indexOfId(id);
            if (i >= 0 && i < store->processedRamanShifts.size() && i < xs.size() && i < ys.size())
                addCurve(xs[i], ys[i], store->records[i].value(RecordKey::PlotColor).value<QColor>(),
                         store->records[i].value(RecordKey::Name).toString(), id);
        }
    }
    if (!xs.isEmpty() && !ys.isEmpty() && store->count() > 0)
        addCurve(xs.first(), ys.first(), store->records.first().value(RecordKey::PlotColor).value<QColor>(), tr("采集图谱"));
    // The dark-subtracted view shows the dark it took off beside what is left.
    if (plotter && host->displayMode() == DISPLAY_DARK_SUBTRACTED)
        plotter->showLiveDark(plot);
    // Pixels clipped at the device's full scale are marked where the operator looks.
    if (plotter)
        plotter->markClippedPixels(plot, pipeline->lastResult().clippedPixels);
    plot->replot(QCustomPlot::rpRefreshHint);
}

void DevicePanel::modbusSingleProccessSpecFinished(QVector<double> x, QVector<double> dark, QVector<double> spectrum,
                                                   int code)
{
    Q_UNUSED(dark);
    Q_UNUSED(code);
    MeasurementHost *host = measurementHost ? measurementHost : MeasurementHost::none();
    const ScanPointInfo point = host->scanPoint();
    UnprocessedFrame frame;
    frame.x = x;
    frame.spectrum = spectrum;
    frame.softAverage = softAverageSpin->value();
    frame.laserLevel = laserPowerSpin->value();
    frame.integrationValue = integrationSpin->value();
    frame.scanIndexX = point.indexX;
    frame.scanIndexY = point.indexY;
    frame.time = QDateTime::currentDateTime();
    const MeasurementResult acquired = MeasurementPipeline::unprocessedAcquisition(frame);
    handOverAcquisition(acquired.arrays, acquired.record);
    addAcquiredRecords();
}

DataSourcePanel *DevicePanel::handOverAcquisition(const SpectrumArraySet &arrays, const SpectrumRecord &record)
{
    MeasurementHost *host = measurementHost ? measurementHost : MeasurementHost::none();
    if (DataSource *store = host->recordStore())
        store->setLastAcquisition(arrays, record);
    DataSourcePanel *recordPanel = host->recordPanel();
    if (recordPanel)
        recordPanel->commitLastAcquisition();
    return recordPanel;
}
