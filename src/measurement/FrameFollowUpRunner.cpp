#include "measurement/FrameFollowUpRunner.h"

#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "measurement/DeviceSession.h"
#include "measurement/FastSaveFiles.h"
#include "measurement/FrameConductor.h"
#include "measurement/FrameViewHost.h"
#include "measurement/SpectrumFileWriter.h"
#include "records/DataSource.h"
#include "records/RecordQuantity.h"

FollowUpView::~FollowUpView() = default;

namespace {
// The view that shows nothing, for a runner without one.
FollowUpView &noFollowUpView()
{
    static FollowUpView none;
    return none;
}
} // namespace

FrameFollowUpRunner::FrameFollowUpRunner(const WorkbenchState &state, FrameConductor &conductor, SpectrumFileWriter &files)
    : state(state)
    , conductor(conductor)
    , files(files)
    , view(&noFollowUpView())
{
}

void FrameFollowUpRunner::setView(FollowUpView *next)
{
    view = next ? next : &noFollowUpView();
}

void FrameFollowUpRunner::run(const FrameFollowUps &next)
{
    if (next.stage == FrameFollowUps::Stored)
        runStored(next);
    else
        runFollowedUp(next);
}

bool FrameFollowUpRunner::writeAutomaticFile(bool ofContinuousRun)
{
    if (!session)
        return false;
    // In an external-trigger run the fast-save writer stores every frame, the displayed ones
    // included: they are not written a second time. A single in that mode starts no writer: its
    // spectrum is written here as in any other mode.
    if (FastSaveFiles::isFastSaveTrigger(session->threadInputs().triggerMode()) && state.collectState() != COLLECT_SINGLE)
        return false;
    // Without a fast-save folder nothing is written (told once per run); a file that cannot be
    // written is told once per run by the writer.
    const FastSaveFile file = session->fastSave().nextFastSaveFile(chosen.saveFileLayout == 1 ? 1 : 0, true);
    if (file.path.isEmpty())
        return false;
    const bool written = files.write(file.mode, file.path, file.header, conductor.liveList(), ofContinuousRun);
    rowTime = files.lastRowTime();
    if (written)
        ++done.automaticFiles;
    else
        ++done.automaticFailed;
    return written;
}

void FrameFollowUpRunner::runStored(const FrameFollowUps &next)
{
    if (next.timeSeriesSample && chosen.timeSeriesRecording) {
        ++done.timeSeriesSamples;
        view->takeTimeSeriesSample();
    }
    if (next.autoSave && chosen.autoSaving)
        writeAutomaticFile(next.ofContinuousRun);
}

void FrameFollowUpRunner::runFollowedUp(const FrameFollowUps &next)
{
    if (next.code == CollectTaskSingle)
        view->singleShotEnded();
    const DataSource *store = conductor.links().store;
    const bool calibrationWaits = state.ramanCalibrationStandard() != 0;
    const FollowUpDetail &detail = next.detail;
    switch (next.followUp) {
    case FrameFollowUp::NextPeriodShot:
        ++done.periodShots;
        view->restartPeriodTimer(detail.immediate);
        break;
    case FrameFollowUp::NextSequenceSample:
        if (detail.keepSpectrum && store)
            view->keepSequenceSpectrum(next.collectState, store->yDataAt(store->liveIndex()));
        ++done.sequenceSamples;
        view->scheduleNextSequenceSample(next.collectState);
        break;
    case FrameFollowUp::NextScanPoint:
        ++done.scanPoints;
        view->scanPointCollected();
        break;
    case FrameFollowUp::MarkPeaks:
        if (chosen.markPeaks && store) {
            ++done.peakMarks;
            // A calibration measurement is shown alone, with its peaks.
            const int live = store->liveIndex();
            view->markPeaks(store->xAxisAt(live), store->yDataAt(live), next.raman && calibrationWaits);
        }
        break;
    case FrameFollowUp::KeepRecord:
        ++done.keptRecords;
        view->showKeptRecord(detail.keptItem);
        break;
    case FrameFollowUp::RestartProgress:
        ++done.progressRestarts;
        view->restartProgress();
        break;
    default:
        break;
    }
    // A Raman X-axis calibration waits for this frame (its standard chosen), and runs on it.
    if (next.raman && calibrationWaits)
        view->runRamanCalibration();
}
