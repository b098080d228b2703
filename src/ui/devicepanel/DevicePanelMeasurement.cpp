// The processing of a finished spectrum outside Raman mode: the quantity of the running mode,
// the operator's automatic chain, the newest record handed to the record store and drawn, and
// the follow-up of the acquisition that produced it.

#include "ui/devicepanel/DevicePanel.h"

#include "measurement/CollectConfiguration.h"

#include "acquisition/CollectThread.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "measurement/MeasurementPipeline.h"
#include "ui/devicepanel/MeasurementHosts.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "ui/widgets/Prompter.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/widgets/WaitingSpinner.h"
#include "app/WorkbenchState.h"

#include <QComboBox>

#include <algorithm>
#include <cmath>

MeasurementFrame DevicePanel::frameOf(const QVector<double> &wavelengths, const QVector<double> &dark,
                                      const QVector<double> &spectrum, int code) const
{
    const MeasurementRecordHost &records = *measuring.records;
    const MeasurementViewHost &view = *measuring.view;
    MeasurementFrame frame;
    frame.wavelengths = wavelengths;
    frame.dark = dark;
    frame.spectrum = spectrum;
    frame.code = code;
    frame.collectState = workbench.collectState();
    frame.integrationTimeUs = timingState.integrationTimeUs;
    frame.softAverage = hiddenUi.softAverageSpin->value();
    // The averages the acquisition was started with, the device's and the program's.
    frame.averages = averagedFrames(lastConfiguration);
    frame.fullScale = double(deviceSession->fullScaleCount());
    frame.recordId = records.lastAcquisitionId();
    frame.device = selectedDeviceKey();
    frame.absorbance = view.absorbanceChecked();
    frame.displayMode = view.displayMode();
    view.radiationRange(&frame.radiationStart, &frame.radiationEnd);
    return frame;
}

QVector<double> DevicePanel::processSpectrum(QVector<double> wavelengths, QVector<double> dark, QVector<double> spectrum,
                                             int code)
{
    MeasurementRecordHost &records = *measuring.records;
    MeasurementViewHost &view = *measuring.view;
    MeasurementSequenceHost &sequences = *measuring.sequences;
    const int triggerMode = workbench.triggerMode();
    if (!hubFrame)
        refreshFrameSettings();
    const MeasurementResult &result = pipeline->measure(frameOf(wavelengths, dark, spectrum, code));
    showNotices(result, wavelengths);
    if (result.status != MeasurementResult::Measured) {
        deviceSession->setProcessingSpectrum(false);
        hosts.chrome->collectFinished();
        return {};
    }
    const QVector<double> quantity = result.quantity;

    // ---- hand-over ----
    DataSourcePanel *recordPanel = handOverAcquisition(result.arrays, result.record);
    showAcquisition();
    if (sequences.timeSeriesRecording())
        sequences.appendTimeSeriesSample();
    const int state = workbench.collectState();
    if (triggerMode != TriggerHighSpeedExternal && state != COLLECT_IDLE && recordPanel
        && recordPanel->isAutoSaving())
        saveAcquisitionAutomatically();

    followUpAcquisition(code, false);

    DataSource *store = records.recordStore();
    SpectrumPlotter *plotter = view.spectrumPlotter();
    if (view.dynamicPeakChecked() && store && plotter) {
        plotter->computeFwhm(store->xAxisAt(0), store->yDataAt(0));
    }
    deviceSession->setProcessingSpectrum(false);
    hosts.chrome->collectFinished();
    return quantity;
}

void DevicePanel::followUpAcquisition(int code, bool raman)
{
    MeasurementRecordHost &records = *measuring.records;
    MeasurementViewHost &view = *measuring.view;
    MeasurementSequenceHost &sequences = *measuring.sequences;
    MeasurementScanHost &scan = *measuring.scan;
    MeasurementCalibrationHost &calibration = *measuring.calibration;
    const int state = workbench.collectState();
    FollowUpRequest request;
    request.code = code;
    request.collectState = state;
    request.raman = raman;
    request.periodSingleFile = fileState.periodSingleFile;
    request.periodSkipCount = fileState.periodSkipCount;
    request.periodStartTime = fileState.periodStartTime;
    request.scanSummaryFile = fileState.scanSummaryFile;
    request.now = QDateTime::currentDateTime();
    if (code == CollectTaskSingle)
        stopProgressTimer();
    const MeasurementResult &result = pipeline->followUp(request);
    const FollowUpDetail &detail = result.followUpDetail;
    fileState.periodSkipCount = detail.periodSkipCount;
    fileState.periodStartTime = detail.periodStartTime;

    DataSource *store = records.recordStore();
    auto newestY = [store] { return store->yDataAt(0); };
    switch (result.followUp) {
    case MeasurementResult::FollowUp::NextPeriodShot:
        sequences.restartPeriodTimer(detail.immediate);
        break;
    case MeasurementResult::FollowUp::NextSequenceSample:
        if (detail.keepSpectrum && store)
            sequences.appendSequenceSpectrum(state, newestY());
        sequences.scheduleNextSequenceSample(state);
        break;
    case MeasurementResult::FollowUp::NextScanPoint:
        if (!scan.remoteClient())
            scan.hyperPointCollected();
        break;
    case MeasurementResult::FollowUp::MarkPeaks:
        if (view.peakMarkingChecked() && store) {
            const QVector<double> x = store->xAxisAt(0);
            const QVector<double> y = newestY();
            // A calibration measurement is shown alone, with its peaks.
            if (raman && calibration.ramanCalibrationStandard() != 0)
                calibration.showCalibrationData(x, y);
            if (SpectrumPlotter *plotter = view.spectrumPlotter())
                plotter->markPeaks(x, y, true);
        }
        break;
    case MeasurementResult::FollowUp::KeepRecord:
        if (store)
            store->append(result.arrays, result.record);
        if (DataSourcePanel *recordPanel = records.recordPanel())
            recordPanel->addSpectrumItem(detail.keptItem, false);
        break;
    case MeasurementResult::FollowUp::RestartProgress:
        timingState.progressElapsedMs = 0;
        break;
    default:
        break;
    }
}

void DevicePanel::saveAcquisitionAutomatically()
{
    MeasurementRecordHost &records = *measuring.records;
    if (!records.recordPanel())
        return;
    // In an external-trigger run the fast-save writer stores every frame, the displayed ones
    // included: they are not written a second time.
    if (DeviceSession::isFastSaveTrigger(deviceSession->triggerMode()))
        return;
    // Without a fast-save folder nothing is written (told once per run); a file that cannot be
    // written is told once per run by the writer.
    const FastSaveFile file = nextFastSaveFile(true);
    if (!file.path.isEmpty())
        saveSpectrumCsv(file.mode, file.path, file.header);
}

void DevicePanel::showAcquisition()
{
    spectrometerUi.waitingSpinner->stop();
    MeasurementViewHost &view = *measuring.view;
    if (SpectrumPlotter *plotter = view.spectrumPlotter()) {
        plotter->showAcquisition(view.displayMode());
        // Pixels clipped at the device's full scale are marked where the operator looks.
        plotter->markClippedPixels(pipeline->lastResult().clippedPixels);
    }
}

void DevicePanel::modbusSingleProccessSpecFinished(QVector<double> x, QVector<double> dark, QVector<double> spectrum,
                                                   int code)
{
    Q_UNUSED(dark);
    Q_UNUSED(code);
    MeasurementScanHost &scan = *measuring.scan;
    const ScanPointInfo point = scan.scanPoint();
    UnprocessedFrame frame;
    frame.x = x;
    frame.spectrum = spectrum;
    frame.softAverage = hiddenUi.softAverageSpin->value();
    frame.laserLevel = laserUi.laserPowerSpin->value();
    frame.integrationValue = spectrometerUi.integrationSpin->value();
    frame.scanIndexX = point.indexX;
    frame.scanIndexY = point.indexY;
    frame.time = QDateTime::currentDateTime();
    const MeasurementResult acquired = MeasurementPipeline::unprocessedAcquisition(frame);
    handOverAcquisition(acquired.arrays, acquired.record);
    showAcquisition();
}

DataSourcePanel *DevicePanel::handOverAcquisition(const SpectrumArraySet &arrays, const SpectrumRecord &record)
{
    MeasurementRecordHost &records = *measuring.records;
    if (DataSource *store = records.recordStore())
        store->setLastAcquisition(arrays, record);
    DataSourcePanel *recordPanel = records.recordPanel();
    if (recordPanel)
        recordPanel->commitLastAcquisition();
    return recordPanel;
}
