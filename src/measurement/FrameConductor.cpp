#include "measurement/FrameConductor.h"

#include "measurement/FrameViewHost.h"
#include "measurement/MeasurementHub.h"
#include "measurement/MeasurementPipeline.h"
#include "records/DataSource.h"
#include "app/WorkbenchCodes.h"

FrameViewHost::~FrameViewHost() = default;

MeasurementFrame FrameViewHost::describeFrame(const QVector<double> &wavelengths, const QVector<double> &dark,
                                              const QVector<double> &spectrum, int code, bool raman) const
{
    (void)raman;
    MeasurementFrame frame;
    frame.wavelengths = wavelengths;
    frame.dark = dark;
    frame.spectrum = spectrum;
    frame.code = code;
    frame.collectState = collectState();
    return frame;
}

FrameConductor::FrameConductor(MeasurementPipeline &pipeline, MeasurementHub &hub, FrameViewHost &view)
    : pipeline(pipeline)
    , hub(hub)
    , view(view)
{
}

void FrameConductor::takeFrame(QVector<double> wavelengths, QVector<double> dark, QVector<double> spectrum, int code)
{
    hub.answerController(wavelengths, dark, spectrum);
    view.frameArrived(code);
    view.setProcessing(true);

    if (!MeasurementPipeline::acceptFrame(wavelengths, dark, spectrum)) {
        finishFrame();
        return;
    }

    // The settings the controls showed before this frame hold for all of it.
    refreshSettings();
    const int mode = pipeline.beginFrame();
    pipeline.applyLiveFilters(spectrum);

    insideFrame = true;
    QVector<double> quantity;
    if (mode == RUNNING_MODE_RAMAN)
        conductRaman(wavelengths, dark, spectrum, code);
    else
        quantity = conductSpectrum(wavelengths, dark, spectrum, code);
    insideFrame = false;
    if (mode != RUNNING_MODE_RAMAN)
        hub.followQuantity(mode, wavelengths, quantity);
    hub.finishSuperSpeedRun();
}

void FrameConductor::refreshSettings()
{
    pipeline.setSettings(view.frameSettings(pipeline.pendingSettings()));
}

void FrameConductor::finishFrame()
{
    view.setProcessing(false);
    view.frameFinished();
}

void FrameConductor::handOver(const MeasurementResult &result)
{
    if (DataSource *store = view.recordStore()) {
        store->setLastAcquisition(result.arrays, result.record);
        store->setLastAcquisitionFacts(result.clippedPixels, result.processedQuantity);
        store->commitLiveAcquisition();
    }
}

QVector<double> FrameConductor::conductSpectrum(const QVector<double> &wavelengths, const QVector<double> &dark,
                                                const QVector<double> &spectrum, int code)
{
    const int triggerMode = view.triggerMode();
    if (!insideFrame)
        refreshSettings();
    const MeasurementResult &result = pipeline.measure(view.describeFrame(wavelengths, dark, spectrum, code, false));
    view.showNotices(result, wavelengths);
    if (result.status != MeasurementResult::Measured) {
        finishFrame();
        return {};
    }
    const QVector<double> quantity = result.quantity;

    handOver(result);
    view.showAcquisition();
    if (view.timeSeriesRecording())
        view.appendTimeSeriesSample();
    const int state = view.collectState();
    if (triggerMode != TriggerHighSpeedExternal && state != COLLECT_IDLE && view.autoSaving())
        view.saveAcquisitionAutomatically();

    followUp(code, false);

    DataSource *store = view.recordStore();
    if (store && view.dynamicPeakMarking()) {
        view.showDynamicPeak(store->xAxisAt(0), store->yDataAt(0));
    }
    finishFrame();
    return quantity;
}

void FrameConductor::conductRaman(const QVector<double> &wavelengths, const QVector<double> &dark,
                                  const QVector<double> &spectrum, int code)
{
    if (!insideFrame)
        refreshSettings();
    const MeasurementFrame frame = view.describeFrame(wavelengths, dark, spectrum, code, true);
    const MeasurementResult &result = pipeline.measureRaman(frame);
    if (frame.autoIntegration)
        hub.publishQualityGrade();
    view.showNotices(result, wavelengths);
    if (result.status == MeasurementResult::Recollect) {
        view.recollect(result);
        return;
    }
    if (result.status != MeasurementResult::Measured) {
        finishFrame();
        return;
    }

    handOver(result);
    if (view.collectState() != COLLECT_IDLE) {
        if (view.timeSeriesRecording())
            view.appendTimeSeriesSample();
        view.showAcquisition();
    }
    view.openRamanView(result.arrays.processedRamanShifts);
    if (view.autoSaving())
        view.saveAcquisitionAutomatically();

    followUp(code, true);

    if (view.ramanCalibrationPending())
        view.runRamanCalibration();
    finishFrame();
}

void FrameConductor::followUp(int code, bool raman)
{
    const int state = view.collectState();
    FollowUpRequest request;
    request.code = code;
    request.collectState = state;
    request.raman = raman;
    view.fillFollowUpRequest(request);
    request.now = QDateTime::currentDateTime();
    const MeasurementResult &result = pipeline.followUp(request);
    const FollowUpDetail &detail = result.followUpDetail;
    view.takeFollowUpDetail(detail);

    DataSource *store = view.recordStore();
    auto newestY = [store] { return store->yDataAt(0); };
    switch (result.followUp) {
    case MeasurementResult::FollowUp::NextPeriodShot:
        view.restartPeriodTimer(detail.immediate);
        break;
    case MeasurementResult::FollowUp::NextSequenceSample:
        if (detail.keepSpectrum && store)
            view.appendSequenceSpectrum(state, newestY());
        view.scheduleNextSequenceSample(state);
        break;
    case MeasurementResult::FollowUp::NextScanPoint:
        view.nextScanPoint();
        break;
    case MeasurementResult::FollowUp::MarkPeaks:
        if (view.peakMarking() && store) {
            view.markPeaks(store->xAxisAt(0), newestY(), raman);
        }
        break;
    case MeasurementResult::FollowUp::KeepRecord:
        if (store)
            store->append(result.arrays, result.record);
        view.showKeptRecord(detail.keptItem);
        break;
    case MeasurementResult::FollowUp::RestartProgress:
        view.restartProgress();
        break;
    default:
        break;
    }
}
