// Continuous collection: the plain loop (with or without joint control), the
// loop whose light source fires through the trigger mode, and the loops that
// switch a light source off for the dark and on for the frames.
#include "acquisition/CollectThread.h"

#include "acquisition/AcquisitionSink.h"
#include "acquisition/AcquisitionView.h"
#include "app/FixedWaits.h"
#include "acquisition/FrameMean.h"
#include "acquisition/FramePacer.h"
#include "acquisition/LightSource.h"
#include "acquisition/LightSourceSession.h"
#include "acquisition/LoopTiming.h"
#include "devices/spectrometer/SpectrometerManager.h"

#include <QDateTime>

#include <algorithm>
#include <QDebug>

namespace {

constexpr qint64 NsPerMs = 1'000'000;
// In external-trigger modes a frame is shown at least this often.
constexpr qint64 ShowAtLeastEveryNs = 11'000 * NsPerMs;
// A frame store run shows every this many stored frames.
constexpr int StoreShowEvery = 200;
// The free-run pause before a display while the workbench collects continuously.
constexpr qint64 FreeRunPauseNs = 10 * NsPerMs;

} // namespace

// ---- injected timing and priority ------------------------------------------------------

void CollectThread::setLoopTiming(LoopTiming *timing)
{
    injectedTiming.store(timing);
}

void CollectThread::setPriorityControl(PriorityControl *control)
{
    injectedPriority.store(control);
}

LoopTiming *CollectThread::loopTiming() const
{
    LoopTiming *timing = injectedTiming.load();
    return timing ? timing : LoopTiming::system();
}

PriorityControl *CollectThread::priorityControl() const
{
    PriorityControl *control = injectedPriority.load();
    return control ? control : PriorityControl::system();
}

bool CollectThread::continuing() const
{
    const int task = taskType.load();
    return task == TaskContinuous || task == TaskDarkNextFrame;
}

// ---- the plain loop --------------------------------------------------------------------------

void CollectThread::collectContinuous()
{
    collectPlainContinuous(false);
}

void CollectThread::collectContinuousWithJointControl()
{
    collectPlainContinuous(true);
}

bool CollectThread::startContinuousRun(ContinuousRun &run, QVector<double> &storedDark)
{
    // An empty axis has been reported; without it no frame can be shown.
    run.x = readWavelengths();
    if (run.x.isEmpty())
        return false;
    run.frame.fill(0.0, run.x.size());
    storedDark = getDarkSpectrum();
    if (storedDark.size() != run.x.size())
        storedDark.clear();
    return true;
}

void CollectThread::collectPlainContinuous(bool jointControl)
{
    if (!requireSpectrometer())
        return;
    PriorityControl::Elevation elevation(priorityControl());
    LoopTiming *timing = loopTiming();
    const std::function<bool()> stopped = [this] { return !continuing(); };

    ContinuousRun run;
    run.jointControl = jointControl;
    QVector<double> stored;
    if (!startContinuousRun(run, stored))
        return;
    const int n = run.x.size();
    if (!stored.isEmpty()) {
        run.dark = stored;
        if (jointControl)
            applyJointControls(true);
    } else if (jointControl) {
        // The pins' light off for a dark of this run only.
        applyJointControls(false);
        run.dark = readSpectrum();
        if (run.dark.isEmpty())
            return;
        applyJointControls(true);
    } else {
        run.dark.fill(0.0, n);
    }
    run.shownNs = timing->nowNs();

    FramePacer pacer(timing, stopped);
    bool framed = false;
    while (continuing()) {
        if (!pacer.awaitNext(frameIntervalMs.load()))
            break;
        QVector<double> frame = readSpectrum();
        pacer.mark();
        if (frame.isEmpty()) {
            // Reported by readSpectrum; reading a failed device again only repeats the error.
            if (jointControl)
                applyJointControls(false);
            // A stop that ended the read: the run ends with its last whole frame, if it has one.
            if (stopRequested.load() && framed)
                emitSpectrum(run.x, run.dark, run.frame, SpectrumCodeFinal);
            return;
        }
        framed = true;
        run.frame = frame;
        if (handleContinuousFrame(run, elevation) == FrameStep::Ended)
            return;
    }
    if (jointControl)
        applyJointControls(false);
    // Stopped before a whole frame: there is no last frame to end with.
    if (stopRequested.load() && !framed)
        return;
    emitSpectrum(run.x, run.dark, run.frame, SpectrumCodeFinal);
}

CollectThread::FrameStep CollectThread::handleContinuousFrame(ContinuousRun &run,
                                                               PriorityControl::Elevation &elevation)
{
    if (run.darkPending) {
        // This frame was read with the shutter closed.
        run.darkPending = false;
        setDarkSpectrum(run.frame);
        // Back to plain collection unless the panel stopped meanwhile.
        int expected = TaskDarkNextFrame;
        taskType.compare_exchange_strong(expected, TaskContinuous);
        if (run.frame.size() == run.dark.size())
            run.dark = run.frame;
        setShutter(false);
        if (run.jointControl)
            applyJointControls(true);
    }
    if (taskType.load() == TaskDarkNextFrame) {
        // The frame in hand was taken with the shutter open; the next one is the dark.
        setShutter(true);
        if (run.jointControl)
            applyJointControls(false);
        run.darkPending = true;
    }

    if (view->batchState() != BatchIdle) {
        const int slot = view->batchFrameIndex();
        if (slot >= view->batchFrameCount() || view->batchState() != BatchRunning) {
            taskType.store(TaskSingle);
            sink->setCollectState(COLLECT_SINGLE);
            if (run.jointControl)
                applyJointControls(false);
            if (run.onStoreExit)
                run.onStoreExit();
            elevation.release();
            emitSpectrum(run.x, run.dark, run.frame, SpectrumCodeFinal);
            return FrameStep::Ended;
        }
        storeBatchFrame(run, slot);
        const int next = slot + 1;
        sink->setBatchFrameIndex(next);
        if (next % StoreShowEvery == 0 && !view->spectrumInProcessing())
            emitSpectrum(run.x, run.dark, run.frame, SpectrumCodeFrame);
        return FrameStep::Next;
    }

    LoopTiming *timing = loopTiming();
    if (isExternalTriggerMode(view->triggerMode())) {
        if (!run.framesQueuedByBlock) {
            if (view->fastSaveRunning())
                sink->queueFastSave(QDateTime::currentMSecsSinceEpoch(), run.frame);
            ++run.queuedSinceShown;
        }
        if (view->spectrumInProcessing())
            return FrameStep::Next;
        const qint64 now = timing->nowNs();
        if ((run.queuedSinceShown & 0xFFFF) > int(displayEveryNFrames.load()) || now - run.shownNs >= ShowAtLeastEveryNs) {
            run.shownNs = now;
            emitSpectrum(run.x, run.dark, run.frame, SpectrumCodeFrame);
            run.queuedSinceShown = 0;
        }
        return FrameStep::Next;
    }

    if (view->spectrumInProcessing())
        return FrameStep::Next;
    if (view->collectState() == COLLECT_CONTINUOUS)
        timing->sleepUntil(timing->nowNs() + FreeRunPauseNs, nullptr);
    updateTemperatureText();
    emitSpectrum(run.x, run.dark, run.frame, SpectrumCodeFrame);
    return FrameStep::Next;
}

void CollectThread::storeBatchFrame(ContinuousRun &run, int slot)
{
    const int width = view->batchPixelCount();
    if (slot < 0 || width <= 0)
        return;
    const QVector<double> &frame = run.frame;
    if (frame.size() != width && !run.slotSizeReported) {
        qWarning().noquote() << QString("CollectThread: a frame of %1 values goes into store slots of %2; "
                                        "the slot keeps what fits, zeros after it")
                                    .arg(frame.size())
                                    .arg(width);
        run.slotSizeReported = true;
    }
    const int copied = qMin(frame.size(), width);
    const QVector<double> stored = getDarkSpectrum();
    const bool subtract = view->displayMode() != DISPLAY_RAW && stored.size() == frame.size();
    QVector<double> values(width, 0.0);
    double *out = values.data();
    const double *in = frame.constData();
    if (subtract) {
        const double *dark = stored.constData();
        for (int i = 0; i < copied; ++i)
            out[i] = in[i] - dark[i];
    } else {
        std::copy(in, in + copied, out);
    }
    sink->storeBatchFrame(slot, std::move(values));
}

// ---- loops of averaged frames -------------------------------------------------------------

void CollectThread::collectAveragedContinuous(const LightPlan &plan)
{
    if (!requireSpectrometer())
        return;
    LoopTiming *timing = loopTiming();
    const std::function<bool()> stopped = [this] { return !continuing(); };
    const int pixels = qMax(0, SpectrometerManager::getInstance()->getFormattedSpectrumLength(getDeviceKey()));
    const QVector<double> x = readWavelengths();
    if (x.isEmpty())
        return;

    LightSourceSession light(createLight(plan.laserInterface));
    if (!lightSourcePresent(light.source()))
        return;
    tellUnconfirmedEnd(light);
    // On every way out: the light off (unless it only fires with a read) and closed.
    const auto release = [&light, &plan] {
        if (plan.offAtEnd)
            light.switchOff();
        light.close();
    };

    light.switchOff();
    if (plan.offWaitMs > 0)
        timing->waitProcessingEvents(FixedWaits::ms(plan.offWaitMs), stopped);

    QVector<double> dark;
    QVector<double> frame(pixels, 0.0);
    // A stop during the off-wait ends the run without switching the light on.
    if (continuing()) {
        const QVector<double> stored = getDarkSpectrum();
        const int reference = plan.darkOfPixelCount ? pixels : x.size();
        dark = stored.size() == reference ? stored : readSpectrum();
        light.switchOn(laserPower.load());
        if (plan.onWaitMs > 0)
            timing->waitProcessingEvents(FixedWaits::ms(plan.onWaitMs), stopped);
    }

    FramePacer pacer(timing, stopped);
    bool framed = false;
    while (continuing()) {
        if (!pacer.awaitNext(frameIntervalMs.load()))
            break;
        // No reads would mean a loop that only spins; one read is the least.
        const int reads = qMax(1, softAverageCount.load());
        FrameMean mean(dark.size());
        for (int r = 0; r < reads; ++r) {
            if (!mean.add(readSpectrum())) {
                // A failed read (reported) or a device that changed its length.
                release();
                // A stop that ended the read: the run ends with its last whole frame, if any.
                if (stopRequested.load() && framed)
                    emitSpectrum(x, dark, frame, plan.finalCodeIsTask ? taskType.load() : int(SpectrumCodeFinal));
                return;
            }
        }
        framed = true;
        frame = mean.mean();
        if (taskType.load() == TaskDarkNextFrame) {
            // Taken with the light on: the operator asked for this frame as it is.
            setDarkSpectrum(frame);
            dark = frame;
            int expected = TaskDarkNextFrame;
            taskType.compare_exchange_strong(expected, TaskContinuous);
        }
        if (plan.batchExit && view->batchState() != BatchIdle) {
            taskType.store(TaskSingle);
            sink->setCollectState(COLLECT_SINGLE);
            release();
            emitSpectrum(x, dark, frame, SpectrumCodeFinal);
            return;
        }
        if (!view->spectrumInProcessing())
            emitSpectrum(x, dark, frame, SpectrumCodeFrame);
        updateTemperatureText();
        pacer.mark();
    }
    release();
    // Stopped before a whole frame: there is no last frame to end with.
    if (stopRequested.load() && !framed)
        return;
    emitSpectrum(x, dark, frame, plan.finalCodeIsTask ? taskType.load() : int(SpectrumCodeFinal));
}

void CollectThread::collectContinuousTriggerSync()
{
    // The light source fires with every triggered read: trigger mode 0 for the
    // dark, 1 for the frames, and 1 stays after the run.
    LightPlan plan;
    plan.laserInterface = LaserInterfaceTriggerFired;
    plan.offAtEnd = false;
    collectAveragedContinuous(plan);
}

void CollectThread::collectContinuousWithLaser(bool ledLight)
{
    LightPlan plan;
    plan.laserInterface = ledLight ? LaserInterfaceLed : LaserInterfaceOnBoard;
    plan.offWaitMs = 50;
    plan.darkOfPixelCount = true;
    plan.onWaitMs = 50;
    plan.batchExit = true;
    collectAveragedContinuous(plan);
}

void CollectThread::collectContinuousWithUsbLaser()
{
    LightPlan plan;
    plan.laserInterface = LaserInterfaceUsb;
    plan.offWaitMs = 50;
    plan.onWaitMs = laserSwitchOnDelayMs();
    collectAveragedContinuous(plan);
}

void CollectThread::collectContinuousWithLaserPort()
{
    LightPlan plan;
    plan.laserInterface = LaserInterfaceSerialPort;
    plan.offWaitMs = 20;
    plan.onWaitMs = 20;
    // The panel's stop stores 0, and that is what the last emission carries.
    plan.finalCodeIsTask = true;
    collectAveragedContinuous(plan);
}

void CollectThread::collectContinuousWithSerialLaser()
{
    LightPlan plan;
    plan.laserInterface = LaserInterfaceUsbToSerial;
    plan.offWaitMs = 50;
    plan.onWaitMs = laserSwitchOnDelayMs();
    collectAveragedContinuous(plan);
}
