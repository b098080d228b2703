#include "measurement/DeviceCorrections.h"
#include "measurement/FrameConductor.h"

#include "app/AppPaths.h"
#include "app/CalibrationFolders.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "fileformats/NumberColumnCache.h"
#include "measurement/AcquisitionFollowUp.h"
#include "measurement/DeviceSession.h"
#include "measurement/FrameViewHost.h"
#include "measurement/MeasurementHub.h"
#include "measurement/MeasurementPipeline.h"
#include "measurement/ReferenceSlots.h"
#include "records/DataSource.h"
#include "records/RecordQuantity.h"

#include <QDir>

FrameViewHost::~FrameViewHost() = default;

namespace {
// The view that shows nothing, for a conductor without one.
FrameViewHost &noView()
{
    static FrameViewHost none;
    return none;
}
} // namespace

FrameConductor::FrameConductor(MeasurementPipeline &pipeline, MeasurementHub &hub, const WorkbenchState &state)
    : pipeline(pipeline)
    , hub(hub)
    , state(state)
    , view(&noView())
    , calibrationFiles(std::make_unique<NumberColumnCache>())
{
}

FrameConductor::~FrameConductor() = default;

void FrameConductor::setView(FrameViewHost *next)
{
    view = next ? next : &noView();
}

void FrameConductor::setRecordStore(DataSource *next)
{
    store = next;
}

void FrameConductor::setSession(DeviceSession *next)
{
    session = next;
}

void FrameConductor::setReferences(const ReferenceSlots *next)
{
    references = next;
}

void FrameConductor::setScanPoints(const FollowUpHost *next)
{
    scanPoints = next;
}

void FrameConductor::setFollowUpSink(std::function<void(const FrameFollowUps &)> sink)
{
    followUpSink = std::move(sink);
}

void FrameConductor::takeFrame(QVector<double> wavelengths, QVector<double> dark, QVector<double> spectrum, int code)
{
    hub.answerController(wavelengths, dark, spectrum);
    view->frameArrived(code);
    setProcessing(true);

    if (!MeasurementPipeline::acceptFrame(wavelengths, dark, spectrum)) {
        finishFrame();
        return;
    }

    // The choices set before this frame hold for all of it.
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

void FrameConductor::takeUnprocessedFrame(const UnprocessedFrame &frame)
{
    handOver(MeasurementPipeline::unprocessedAcquisition(frame));
}

void FrameConductor::refreshSettings()
{
    ProcessingSettings next = pipeline.pendingSettings();
    next.filters = choices.filters;
    next.rounding = choices.rounding;
    next.roundingMode = choices.roundingMode;
    pipeline.setSettings(next);
}

WrittenList FrameConductor::liveList() const
{
    if (!store)
        return WrittenList();
    const WriterSettings writers = state.writerSettings();
    return RecordQuantity::liveList(*store, writers.exportXClipEnabled, writers.exportXClipStart, writers.exportXClipEnd);
}

quint64 FrameConductor::integrationTimeInForceUs() const
{
    const quint64 us = session ? session->integration().integrationTimeUs() : 0;
    return us != 0 ? us : InitialIntegrationUs;
}

MeasurementFrame FrameConductor::describeFrame(const QVector<double> &wavelengths, const QVector<double> &dark,
                                               const QVector<double> &spectrum, int code, bool raman) const
{
    MeasurementFrame frame;
    frame.wavelengths = wavelengths;
    frame.dark = dark;
    frame.spectrum = spectrum;
    frame.code = code;
    frame.collectState = state.collectState();
    frame.integrationTimeUs = integrationTimeInForceUs();
    frame.softAverage = choices.softAverage;
    frame.averages = choices.averages;
    if (session)
        frame.fullScale = double(session->fullScaleCount());
    frame.recordId = choices.recordId;
    frame.device = choices.device;
    frame.absorbance = choices.absorbance;
    frame.displayMode = choices.displayMode;
    frame.radiationStart = choices.radiationStart;
    frame.radiationEnd = choices.radiationEnd;
    if (!raman)
        return frame;

    frame.autoIntegration = choices.autoIntegration;
    frame.gateIntegrationUs = choices.gateIntegrationUs;
    frame.subsectionIntegralState = session ? session->integration().segmentalMode() : 0;
    if (deviceCorrections)
        frame.ambientBackground = deviceCorrections->ambientBackground();
    frame.excitation = choices.excitation;
    frame.laserLevel = choices.laserLevel;
    if (scanPoints) {
        const FollowUpScanPoint point = scanPoints->scanPoint();
        frame.scanIndexX = point.indexX;
        frame.scanIndexY = point.indexY;
    }
    const CalibrationPaths &files = calibrationPaths(state.selectedSpectrometer());
    // While an X-axis calibration waits for this spectrum it is measured on the uncalibrated axis.
    if (!choices.ramanCalibrationWaits)
        frame.axisTable = calibrationFiles->column(files.axisTable);
    frame.intensityCalibration = calibrationFiles->column(files.intensity);
    if (references) {
        frame.radiaCalibrationX = references->radiaCalibrationX;
        frame.radiaCalibrationY = references->radiaCalibrationY;
    }
    if (deviceCorrections)
        frame.wavelengthOffsets = deviceCorrections->wavelengthOffsets(choices.device);
    return frame;
}

const FrameConductor::CalibrationPaths &FrameConductor::calibrationPaths(const QString &device) const
{
    // The program folder follows its setting; the paths are made again only when it or the
    // spectrometer changes, not for every frame.
    const QByteArray appDir = qgetenv("TARVEX_APP_DIR");
    if (!paths.known || paths.appDirSetting != appDir || paths.device != device) {
        paths.appDirSetting = appDir;
        paths.device = device;
        paths.axisTable = QDir(AppPaths::applicationDir()).filePath("newWave.txt");
        paths.intensity = ramanCalibrationFilePath(device);
        paths.known = true;
    }
    return paths;
}

void FrameConductor::setProcessing(bool busy)
{
    if (session)
        session->setProcessingSpectrum(busy);
}

void FrameConductor::finishFrame()
{
    setProcessing(false);
    view->frameFinished();
}

void FrameConductor::handOver(const MeasurementResult &result)
{
    // The store's signals bring the live record to the record tree and the plot.
    if (store) {
        store->setLastAcquisition(result.arrays, result.record);
        store->setLastAcquisitionFacts(result.clippedPixels, result.processedQuantity,
                                       session && session->lightsOnForFrames());
        store->commitLiveAcquisition();
    }
}

QVector<double> FrameConductor::conductSpectrum(const QVector<double> &wavelengths, const QVector<double> &dark,
                                                const QVector<double> &spectrum, int code)
{
    const int triggerMode = state.triggerMode();
    if (!insideFrame) {
        refreshSettings();
    }
    const MeasurementResult &result = pipeline.measure(describeFrame(wavelengths, dark, spectrum, code, false));
    view->showNotices(result, wavelengths);
    if (result.status != MeasurementResult::Measured) {
        finishFrame();
        return {};
    }
    const QVector<double> quantity = result.quantity;

    handOver(result);
    // An ultra-fast external run's frames are written by the fast-save writer, not again here.
    announceStored(code, false, true, triggerMode != TriggerHighSpeedExternal && state.collectState() != COLLECT_IDLE);
    followUp(code, false);

    if (store)
        view->showDynamicPeak();
    finishFrame();
    return quantity;
}

void FrameConductor::conductRaman(const QVector<double> &wavelengths, const QVector<double> &dark,
                                  const QVector<double> &spectrum, int code)
{
    if (!insideFrame) {
        refreshSettings();
    }
    const MeasurementFrame frame = describeFrame(wavelengths, dark, spectrum, code, true);
    const MeasurementResult &result = pipeline.measureRaman(frame);
    if (frame.autoIntegration)
        hub.publishQualityGrade();
    view->showNotices(result, wavelengths);
    if (result.status == MeasurementResult::Recollect) {
        view->recollect(result);
        setProcessing(false);
        return;
    }
    if (result.status != MeasurementResult::Measured) {
        finishFrame();
        return;
    }

    handOver(result);
    view->openRamanView(result.arrays.processedRamanShifts);
    // A Raman frame is sampled into a time series only while acquiring; its automatic file is
    // written in any state.
    announceStored(code, true, state.collectState() != COLLECT_IDLE, true);
    followUp(code, true);
    finishFrame();
}

void FrameConductor::followUp(int code, bool raman)
{
    const int collectState = state.collectState();
    FollowUpRequest request;
    request.code = code;
    request.collectState = collectState;
    request.raman = raman;
    request.periodSingleFile = runState.periodSingleFile;
    request.periodSkipCount = runState.periodSkipCount;
    request.periodStartTime = runState.periodStartTime;
    request.scanSummaryFile = runState.scanSummaryFile;
    request.now = QDateTime::currentDateTime();
    request.live = liveList();
    const MeasurementResult &result = pipeline.followUp(request);
    const FollowUpDetail &detail = result.followUpDetail;
    runState.periodSkipCount = detail.periodSkipCount;
    runState.periodStartTime = detail.periodStartTime;

    // A kept spectrum becomes a record of its own in the store before anything shows it.
    if (result.followUp == MeasurementResult::FollowUp::KeepRecord && store)
        store->append(result.arrays, result.record);

    if (followUpSink) {
        FrameFollowUps next;
        next.stage = FrameFollowUps::FollowedUp;
        next.code = code;
        next.raman = raman;
        next.collectState = collectState;
        next.followUp = result.followUp;
        next.detail = detail;
        followUpSink(next);
    }
}

void FrameConductor::announceStored(int code, bool raman, bool timeSeriesSample, bool autoSave)
{
    const int collectState = state.collectState();
    // The run's last frame arrives once Stop has made the state idle, with the final code.
    const bool ofRun = collectState == COLLECT_CONTINUOUS
                       || (collectState == COLLECT_IDLE && code == SpectrumCodeFinal && runFramesSeen);
    runFramesSeen = collectState == COLLECT_CONTINUOUS;
    if (!followUpSink)
        return;
    FrameFollowUps stored;
    stored.stage = FrameFollowUps::Stored;
    stored.code = code;
    stored.raman = raman;
    stored.collectState = collectState;
    stored.ofContinuousRun = ofRun;
    stored.timeSeriesSample = timeSeriesSample;
    stored.autoSave = autoSave;
    followUpSink(stored);
}
