/*
 * Takes an acquired frame from arrival to its follow-up: live filters, measurement by the
 * pipeline, hand-over to the store, then two messages to the follow-up sink, Stored first and
 * FollowedUp second. takeFrame runs this whole path with a Raman and a non-Raman branch, while
 * takeUnprocessedFrame goes straight to the store. Store, session, view and sink may be absent,
 * and the steps that need them then do nothing. The session's processing flag is raised at arrival
 * and lowered at the frame's end; runState and runFramesSeen carry what one frame leaves for the
 * next.
 */
#include "measurement/FrameConductor.h"

#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "measurement/AcquisitionFollowUp.h"
#include "measurement/DeviceSession.h"
#include "measurement/FrameViewHost.h"
#include "measurement/MeasurementHub.h"
#include "measurement/MeasurementPipeline.h"
#include "records/DataSource.h"
#include "records/RecordQuantity.h"

FrameViewHost::~FrameViewHost() = default;

namespace {
// The view that shows nothing, for a conductor without one.
FrameViewHost &noView()
{
    // One shared instance, built at first use, so callers of view() need no null test.
    static FrameViewHost none;
    return none;
}
} // namespace

FrameConductor::FrameConductor(MeasurementPipeline &pipeline, MeasurementHub &hub, const WorkbenchState &state)
    : pipeline(pipeline)
    , hub(hub)
    , state(state)
    , frames(state)
{
}

FrameConductor::~FrameConductor() = default;

FrameViewHost &FrameConductor::view() const
{
    return attached.view ? *attached.view : noView();
}

void FrameConductor::takeFrame(QVector<double> wavelengths, QVector<double> dark, QVector<double> spectrum, int code)
{
    // Comes before the acceptance check and the filters, so the controller gets the arrays as they
    // arrived, even for a frame refused below.
    hub.answerController(wavelengths, dark, spectrum);
    view().frameArrived(code);
    setProcessing(true);

    if (!FrameArrays::acceptFrame(wavelengths, dark, spectrum)) {
        finishFrame();
        return;
    }

    // The choices set before this frame hold for all of it.
    refreshSettings();
    const int mode = pipeline.beginFrame();
    pipeline.applyLiveFilters(spectrum);

    // Tells the conduct methods that the settings were already refreshed. Without it they would
    // refresh again and could bring a choice changed meanwhile into a half-processed frame.
    insideFrame = true;
    QVector<double> quantity;
    if (mode == RUNNING_MODE_RAMAN)
        conductRaman(wavelengths, dark, spectrum, code);
    else
        quantity = conductSpectrum(wavelengths, dark, spectrum, code);
    insideFrame = false;
    // The quantity is empty here when the measurement did not succeed.
    if (mode != RUNNING_MODE_RAMAN)
        hub.followQuantity(mode, wavelengths, quantity);
    hub.finishSuperSpeedRun();
}

void FrameConductor::takeUnprocessedFrame(const UnprocessedFrame &frame)
{
    // No measurement, processing flag or follow-up is involved; the frame only becomes the live
    // acquisition.
    handOver(FrameArrays::unprocessedAcquisition(frame));
}

void FrameConductor::refreshSettings()
{
    // Starts from the pending settings and replaces just the filters and the rounding, so other
    // pending changes survive.
    ProcessingSettings next = pipeline.settings().pending();
    const FrameSettings &choices = frames.settings();
    next.filters = choices.filters;
    next.rounding = choices.rounding;
    next.roundingMode = choices.roundingMode;
    pipeline.settings().set(next);
}

WrittenList FrameConductor::liveList() const
{
    if (!attached.store)
        return WrittenList();
    const WriterSettings writers = state.writerSettings();
    return RecordQuantity::liveList(*attached.store, writers.exportXClipEnabled, writers.exportXClipStart, writers.exportXClipEnd);
}

quint64 FrameConductor::integrationTimeInForceUs() const
{
    return FrameDescription::integrationTimeInForceUs(attached.session);
}

MeasurementFrame FrameConductor::describeFrame(const QVector<double> &wavelengths, const QVector<double> &dark,
                                               const QVector<double> &spectrum, int code, bool raman) const
{
    return frames.describe(attached, wavelengths, dark, spectrum, code, raman);
}

void FrameConductor::setProcessing(bool busy)
{
    if (attached.session)
        attached.session->threadInputs().setProcessingSpectrum(busy);
}

void FrameConductor::finishFrame()
{
    // A path that leaves a frame must come through here or lower the flag itself, or the thread
    // inputs would go on showing a frame in processing.
    setProcessing(false);
    view().frameFinished();
}

void FrameConductor::handOver(const MeasurementResult &result)
{
    // The store's signals bring the live record to the record tree and the plot.
    if (DataSource *store = attached.store) {
        store->setLastAcquisition(result.arrays, result.record);
        // The facts are set before the commit, so the live acquisition is complete when it is
        // committed. Without a session the lights count as off.
        store->setLastAcquisitionFacts(result.clippedPixels, result.processedQuantity,
                                       attached.session && attached.session->status().lightsOnForFrames());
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
    view().showNotices(result, wavelengths);
    if (result.status != MeasurementResult::Measured) {
        finishFrame();
        return {};
    }
    // Copied because followUp calls the pipeline again before this is returned, and result may
    // refer to the pipeline's own data.
    const QVector<double> quantity = result.quantity;

    // Must precede followUp, which reads the live list back from the store.
    handOver(result);
    // An ultra-fast external run's frames are written by the fast-save writer, not again here.
    announceStored(code, false, true, triggerMode != TriggerHighSpeedExternal && state.collectState() != COLLECT_IDLE);
    followUp(code, false);

    if (attached.store)
        view().showDynamicPeak();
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
    // Published before the status is looked at, so a frame about to be recollected also updates
    // the grade.
    if (frame.autoIntegration)
        hub.publishQualityGrade();
    view().showNotices(result, wavelengths);
    // The frame is to be taken again: the flag is lowered, but the view is not told that the frame
    // finished, and nothing is stored or announced.
    if (result.status == MeasurementResult::Recollect) {
        view().recollect(result);
        setProcessing(false);
        return;
    }
    if (result.status != MeasurementResult::Measured) {
        finishFrame();
        return;
    }

    handOver(result);
    view().openRamanView(result.arrays.processedRamanShifts);
    // A Raman frame is sampled into a time series only while acquiring; its automatic file is
    // written in any state.
    announceStored(code, true, state.collectState() != COLLECT_IDLE, true);
    followUp(code, true);
    finishFrame();
}

// Lets the pipeline decide what follows a stored frame, then carries out the record part and
// passes the rest to the sink. The request is filled from the run state, the present time and the
// store's live list.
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
    // The pipeline hands back the updated skip count and start time; keeping them is what lets a
    // period collection continue at the next frame.
    runState.periodSkipCount = detail.periodSkipCount;
    runState.periodStartTime = detail.periodStartTime;

    // A kept spectrum becomes a record of its own in the store before anything shows it.
    if (result.followUp == MeasurementResult::FollowUp::KeepRecord && attached.store)
        attached.store->append(result.arrays, result.record);

    if (attached.followUpSink) {
        FrameFollowUps next;
        next.stage = FrameFollowUps::FollowedUp;
        next.code = code;
        next.raman = raman;
        next.collectState = collectState;
        next.followUp = result.followUp;
        next.detail = detail;
        attached.followUpSink(next);
    }
}

// Works out whether the frame belongs to a continuous run and tells the sink it is stored.
// Example: two continuous frames, then Stop, then a final-code frame in the idle state: all three
// count as the run's. Another idle final frame does not, since runFramesSeen is false by then.
void FrameConductor::announceStored(int code, bool raman, bool timeSeriesSample, bool autoSave)
{
    const int collectState = state.collectState();
    // The run's last frame arrives once Stop has made the state idle, with the final code.
    const bool ofRun = collectState == COLLECT_CONTINUOUS
                       || (collectState == COLLECT_IDLE && code == SpectrumCodeFinal && runFramesSeen);
    // Updated after ofRun has used the previous frame's value, and before the sink test, so the
    // run is tracked even with no sink attached.
    runFramesSeen = collectState == COLLECT_CONTINUOUS;
    if (!attached.followUpSink)
        return;
    FrameFollowUps stored;
    stored.stage = FrameFollowUps::Stored;
    stored.code = code;
    stored.raman = raman;
    stored.collectState = collectState;
    stored.ofContinuousRun = ofRun;
    stored.timeSeriesSample = timeSeriesSample;
    stored.autoSave = autoSave;
    attached.followUpSink(stored);
}
