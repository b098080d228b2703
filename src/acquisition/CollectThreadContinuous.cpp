// Continuous collection: the plain loop (with or without joint control), the
// loop whose light source fires through the trigger mode, and the loops that
// switch a light source off for the dark and on for the frames.
#include "CollectThread.h"

#include "AcquisitionHost.h"
#include "FixedWaits.h"
#include "LaserSerialPortDriver.h"
#include "LoopTiming.h"
#include "SerialLaserDriver.h"
#include "SpectrometerManager.h"
#include "UsbLaserDriver.h"

#include <QDateTime>
#include <QDebug>

namespace {

// Trigger modes in which frames arrive on an outside trigger.
bool isExternalTriggerMode(int mode)
{
    return mode == 2 || mode == 3 || mode == 6 || mode == 7 || mode == 8;
}

constexpr qint64 NsPerMs = 1'000'000;
// In external-trigger modes a frame is shown at least this often.
constexpr qint64 ShowAtLeastEveryNs = 11'000 * NsPerMs;
// A frame store run shows every this many stored frames.
constexpr int StoreShowEvery = 200;
// The free-run pause before a display while the workbench collects continuously.
constexpr qint64 FreeRunPauseNs = 10 * NsPerMs;

// Laser interfaces of the soft.ini setting "laser".
constexpr int OnBoardLaserInterface = 0;
constexpr int UsbLaserInterface = 1;
constexpr int SerialPortLaserInterface = 2;
constexpr int UsbToSerialLaserInterface = 3;
constexpr int TriggerFiredLightInterface = 6;
constexpr int LedLightInterface = 7;

// Emission codes of the continuous loops.
constexpr int CodeFinal = 1;
constexpr int CodeFrame = 2;
// collectState of the main window after the frame store ended a run.
constexpr int CollectStateSingle = 1;
// collectState while the workbench collects continuously.
constexpr int CollectStateContinuous = 2;

// A step on a laser driver under the driver's lock; nothing without a driver.
template <typename Driver, typename Step>
std::function<void()> underLock(Driver *driver, std::recursive_mutex &lock, Step step)
{
    return [driver, &lock, step] {
        if (!driver)
            return;
        std::lock_guard<std::recursive_mutex> guard(lock);
        step(driver);
    };
}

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

void CollectThread::collectPlainContinuous(bool jointControl)
{
    if (!requireSpectrometer())
        return;
    PriorityControl::Elevation elevation(priorityControl());
    LoopTiming *timing = loopTiming();
    const std::function<bool()> stopped = [this] { return !continuing(); };

    ContinuousRun run;
    run.jointControl = jointControl;
    // An empty axis has been reported; without it no frame can be shown.
    run.x = readWavelengths();
    if (run.x.isEmpty())
        return;
    const int n = run.x.size();
    run.frame.fill(0.0, n);
    const QVector<double> stored = getDarkSpectrum();
    if (stored.size() == n) {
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

    bool first = true;
    qint64 readEndNs = 0;
    while (continuing()) {
        if (!first) {
            const qint64 pause = qint64(frameIntervalMs.load()) * NsPerMs;
            if (pause > 0) {
                timing->sleepUntil(readEndNs + pause, stopped);
                if (!continuing())
                    break;
            }
        }
        first = false;
        QVector<double> frame = readSpectrum();
        readEndNs = timing->nowNs();
        if (frame.isEmpty()) {
            // Reported by readSpectrum; reading a failed device again only repeats the error.
            if (jointControl)
                applyJointControls(false);
            return;
        }
        run.frame = frame;
        if (handleContinuousFrame(run, elevation) == FrameStep::Ended)
            return;
    }
    if (jointControl)
        applyJointControls(false);
    emitSpectrum(run.x, run.dark, run.frame, CodeFinal);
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

    if (host->batchState() != 0) {
        const int slot = host->batchFrameIndex();
        if (slot >= host->batchFrameCount() || host->batchState() != 1) {
            taskType.store(TaskSingle);
            host->setCollectState(CollectStateSingle);
            if (run.jointControl)
                applyJointControls(false);
            elevation.release();
            emitSpectrum(run.x, run.dark, run.frame, CodeFinal);
            return FrameStep::Ended;
        }
        storeBatchFrame(run, slot);
        const int next = slot + 1;
        host->setBatchFrameIndex(next);
        if (next % StoreShowEvery == 0 && !host->spectrumInProcessing())
            emitSpectrum(run.x, run.dark, run.frame, CodeFrame);
        return FrameStep::Next;
    }

    LoopTiming *timing = loopTiming();
    if (isExternalTriggerMode(host->triggerMode())) {
        if (host->fastSaveRunning())
            host->queueFastSave(QDateTime::currentMSecsSinceEpoch(), run.frame);
        ++run.queuedSinceShown;
        if (host->spectrumInProcessing())
            return FrameStep::Next;
        const qint64 now = timing->nowNs();
        if ((run.queuedSinceShown & 0xFFFF) > int(displayEveryNFrames.load()) || now - run.shownNs >= ShowAtLeastEveryNs) {
            run.shownNs = now;
            emitSpectrum(run.x, run.dark, run.frame, CodeFrame);
            run.queuedSinceShown = 0;
        }
        return FrameStep::Next;
    }

    if (host->spectrumInProcessing())
        return FrameStep::Next;
    if (host->collectState() == CollectStateContinuous)
        timing->sleepUntil(timing->nowNs() + FreeRunPauseNs, nullptr);
    updateTemperatureText();
    emitSpectrum(run.x, run.dark, run.frame, CodeFrame);
    return FrameStep::Next;
}

void CollectThread::storeBatchFrame(ContinuousRun &run, int slot)
{
    double *values = host->batchFrame(slot);
    const int width = host->batchPixelCount();
    if (!values || width <= 0)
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
    const bool subtract = host->displayMode() != 1 && stored.size() == frame.size();
    for (int i = 0; i < copied; ++i)
        values[i] = subtract ? frame[i] - stored[i] : frame[i];
    for (int i = copied; i < width; ++i)
        values[i] = 0.0;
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

    if (plan.switchOff)
        plan.switchOff();
    if (plan.offWaitMs > 0)
        timing->waitProcessingEvents(FixedWaits::ms(plan.offWaitMs), stopped);

    QVector<double> dark;
    QVector<double> frame(pixels, 0.0);
    // A stop during the off-wait ends the run without switching the light on.
    if (continuing()) {
        const QVector<double> stored = getDarkSpectrum();
        const int reference = plan.darkOfPixelCount ? pixels : x.size();
        dark = stored.size() == reference ? stored : readSpectrum();
        if (plan.switchOn)
            plan.switchOn();
        if (plan.onWaitMs > 0)
            timing->waitProcessingEvents(FixedWaits::ms(plan.onWaitMs), stopped);
    }

    bool first = true;
    qint64 frameEndNs = 0;
    QVector<double> sum;
    while (continuing()) {
        if (!first) {
            const qint64 pause = qint64(frameIntervalMs.load()) * NsPerMs;
            if (pause > 0) {
                timing->sleepUntil(frameEndNs + pause, stopped);
                if (!continuing())
                    break;
            }
        }
        first = false;
        // No reads would mean a loop that only spins; one read is the least.
        const int reads = qMax(1, softAverageCount.load());
        for (int r = 0; r < reads; ++r) {
            const QVector<double> read = readSpectrum();
            if (read.size() != dark.size()) {
                // A failed read (reported) or a device that changed its length.
                if (plan.release)
                    plan.release();
                return;
            }
            if (reads == 1) {
                frame = read;
            } else {
                if (r == 0)
                    sum.fill(0.0, read.size());
                for (int i = 0; i < read.size(); ++i)
                    sum[i] += read[i];
            }
        }
        if (reads > 1) {
            frame.resize(sum.size());
            for (int i = 0; i < sum.size(); ++i)
                frame[i] = sum[i] / double(reads);
        }
        if (taskType.load() == TaskDarkNextFrame) {
            // Taken with the light on: the operator asked for this frame as it is.
            setDarkSpectrum(frame);
            dark = frame;
            int expected = TaskDarkNextFrame;
            taskType.compare_exchange_strong(expected, TaskContinuous);
        }
        if (plan.batchExit && host->batchState() != 0) {
            taskType.store(TaskSingle);
            host->setCollectState(CollectStateSingle);
            if (plan.release)
                plan.release();
            emitSpectrum(x, dark, frame, CodeFinal);
            return;
        }
        if (!host->spectrumInProcessing())
            emitSpectrum(x, dark, frame, CodeFrame);
        updateTemperatureText();
        frameEndNs = timing->nowNs();
    }
    if (plan.release)
        plan.release();
    emitSpectrum(x, dark, frame, plan.finalCode ? plan.finalCode() : CodeFinal);
}

void CollectThread::collectContinuousTriggerSync()
{
    // The light source fires with every triggered read: trigger mode 0 for the
    // dark, 1 for the frames, and 1 stays after the run.
    LightPlan plan;
    plan.switchOff = [this] { setLaserEnabled(TriggerFiredLightInterface, false); };
    plan.switchOn = [this] { setLaserEnabled(TriggerFiredLightInterface, true); };
    collectAveragedContinuous(plan);
}

void CollectThread::switchOnBoardLight(bool useLed, bool on)
{
    // The serial spectrometer has a laser switch but no LED: its laser serves both.
    const bool led = useLed && !host->serialSpectrometerConnected();
    setLaserEnabled(led ? LedLightInterface : OnBoardLaserInterface, on);
}

void CollectThread::collectContinuousWithLaser(bool ledLight)
{
    LightPlan plan;
    plan.switchOff = [this, ledLight] { switchOnBoardLight(ledLight, false); };
    plan.offWaitMs = 50;
    plan.darkOfPixelCount = true;
    plan.switchOn = [this, ledLight] { switchOnBoardLight(ledLight, true); };
    plan.onWaitMs = 50;
    plan.batchExit = true;
    plan.release = [this, ledLight] { switchOnBoardLight(ledLight, false); };
    collectAveragedContinuous(plan);
}

void CollectThread::collectContinuousWithUsbLaser()
{
    LightPlan plan;
    plan.switchOff = underLock(usbLaser, usbLaserLock(), [](UsbLaserDriver *laser) {
        laser->openDevice(0);
        laser->setPower(0, 0.0);
        laser->setEnable(0, false);
    });
    plan.offWaitMs = 50;
    plan.switchOn = [this] { setLaserEnabled(UsbLaserInterface, true); };
    plan.onWaitMs = laserSwitchOnDelayMs();
    plan.release = underLock(usbLaser, usbLaserLock(), [](UsbLaserDriver *laser) {
        laser->setPower(0, 0.0);
        laser->setEnable(0, false);
        laser->closeDevice(0, true);
    });
    collectAveragedContinuous(plan);
}

void CollectThread::collectContinuousWithLaserPort()
{
    // The drivers report through it; nothing here reads it.
    auto state = std::make_shared<int>(0);
    LightPlan plan;
    plan.switchOff = underLock(laserSerialPort, laserSerialPortLock(), [state](LaserSerialPortDriver *laser) {
        laser->scanPorts(state.get(), std::string());
        laser->setPower(state.get(), 0);
        laser->setEmission(state.get(), false);
    });
    plan.offWaitMs = 20;
    plan.switchOn = [this] { setLaserEnabled(SerialPortLaserInterface, true); };
    plan.onWaitMs = 20;
    plan.release = underLock(laserSerialPort, laserSerialPortLock(), [state](LaserSerialPortDriver *laser) {
        laser->setPower(state.get(), 0);
        laser->setEmission(state.get(), false);
        laser->switchOffAndClose();
    });
    // The panel's stop stores 0, and that is what the last emission carries.
    plan.finalCode = [this] { return taskType.load(); };
    collectAveragedContinuous(plan);
}

void CollectThread::collectContinuousWithSerialLaser()
{
    LightPlan plan;
    plan.switchOff = underLock(serialLaser, serialLaserLock(), [](SerialLaserDriver *laser) {
        laser->openDevice(0);
        laser->setLaserEnable(0, false);
        laser->setLaserPower(0, 0.0);
    });
    plan.offWaitMs = 50;
    plan.switchOn = [this] { setLaserEnabled(UsbToSerialLaserInterface, true); };
    plan.onWaitMs = laserSwitchOnDelayMs();
    plan.release = underLock(serialLaser, serialLaserLock(), [](SerialLaserDriver *laser) {
        laser->setLaserPower(0, 0.0);
        laser->setLaserEnable(0, false);
        laser->closeDevice(0);
    });
    collectAveragedContinuous(plan);
}
