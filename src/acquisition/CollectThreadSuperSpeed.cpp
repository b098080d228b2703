// Super-speed collection: the frame store of the period panel filled straight
// from the SDK, as fast as the bus allows (USB) or from the blocks a network
// device buffers.
#include "acquisition/CollectThread.h"

#include "acquisition/AcquisitionSink.h"
#include "acquisition/AcquisitionView.h"
#include "acquisition/LoopTiming.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "platform/zelsdk/ZelSDKWrapper.h"

#include <QDateTime>
#include <QSemaphore>

#include <algorithm>
#include <memory>

namespace {

// Frames between two updates of the efficiency plot per step of its combo.
constexpr int ReadTimesPerStep = 500;
// How often a waiting hand-over looks at the task.
constexpr int HandOverPollMs = 5;
// The network device buffers its frames; they are fetched this often.
constexpr qint64 SuperSpeedBlockPeriodNs = 400'000'000;
// While the store fills over the network, every this many stored frames are shown.
constexpr int SuperSpeedShowEvery = 2000;

// Runs f in the thread of owner (queued from any other thread).
template <typename F>
void inThreadOf(QObject *owner, F &&f)
{
    if (QThread::currentThread() == owner->thread())
        f();
    else
        QMetaObject::invokeMethod(owner, std::forward<F>(f), Qt::QueuedConnection);
}

} // namespace

bool CollectThread::superSpeedContinuing() const
{
    const int task = taskType.load();
    return task == TaskSuperSpeed || task == TaskDarkNextFrame;
}

int CollectThread::recordSdkIndex() const
{
    return SpectrometerManager::getInstance()->getDeviceInfo(getDeviceKey()).deviceIndex;
}

QVector<double> CollectThread::fitToSlot(QVector<double> frame, int width)
{
    if (frame.size() == width)
        return frame;
    QVector<double> values(std::max(width, 0), 0.0);
    std::copy_n(frame.constBegin(), std::min(frame.size(), values.size()), values.begin());
    return values;
}

void CollectThread::handOverReadTimes(const QVector<double> &times)
{
    AcquisitionSink *target = sink;
    if (QThread::currentThread() == thread()) {
        target->addReadTimes(times);
        return;
    }
    auto taken = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        this,
        [target, times, taken] {
            target->addReadTimes(times);
            taken->release();
        },
        Qt::QueuedConnection);
    while (!taken->tryAcquire(1, HandOverPollMs)) {
        if (!superSpeedContinuing())
            return;
    }
}

void CollectThread::collectSuperSpeedUsb()
{
    if (deviceCount.load() <= 0) {
        Q_EMIT spectrometerNoFound();
        return;
    }
    ZelSDKWrapper *sdk = ZelSDKWrapper::getInstance();
    // The record's index names the selected device whatever order the panel lists them in.
    const int index = recordSdkIndex();
    PriorityControl::Elevation elevation(priorityControl());

    int err = 0;
    const int pixels = std::max(0, sdk->getFormattedSpectrumLength(index, &err));
    QVector<double> result(pixels, 0.0);
    const QVector<double> zeroDark(pixels, 0.0);
    const QVector<double> x = readWavelengths();

    const int total = view->batchFrameCount();
    const int width = view->batchPixelCount();
    int frameIndex = view->batchFrameIndex();
    if (frameIndex == 0) {
        frameIndex = 1;
        sink->setBatchFrameIndex(frameIndex);
    }
    int slot = 0;
    const int every = view->efficiencyUpdateIndex() * ReadTimesPerStep;
    QVector<double> times(std::max(every, 0), 0.0);
    const bool numbered = appendsFrameNumbers.load();

    AcquisitionSink *target = sink;
    inThreadOf(this, [target] { target->superSpeedStart(); });
    superSpeedFinished.store(false);

    QVector<double> lastGood = result;
    while (superSpeedContinuing()) {
        // A fresh buffer each frame: it goes into its slot as it is, with no other copy.
        QVector<double> frame(pixels);
        err = 0;
        uint16_t first = 0;
        uint16_t second = 0;
        if (numbered)
            sdk->getFormattedAppendFrameNumberSpectrum(index, &err, frame.data(), pixels, &first, &second);
        else
            sdk->getFormattedSpectrum(index, &err, frame.data(), pixels);
        if (err != 0) {
            // A failed read would fill the store with frames never measured: the run
            // ends as a stop by the period panel does, with what was stored so far.
            taskType.store(TaskSingle);
            sink->setCollectState(COLLECT_SINGLE);
            result = lastGood;
            const qint64 endMs = QDateTime::currentMSecsSinceEpoch();
            inThreadOf(this, [target, endMs] { target->superSpeedFinish(endMs); });
            showTip(tr("获取光谱失败:%1").arg(err), 500);
            break;
        }
        if (numbered)
            sink->setBatchFrameNumbers(slot, first, second);
        lastGood = frame;
        sink->storeBatchFrame(slot, fitToSlot(std::move(frame), width));

        if (every > 0) {
            const int k = frameIndex % every;
            times[k] = sdk->getLastBUSReadTimeUS() / 1000.0;
            if (k == every - 1)
                handOverReadTimes(times);
        }

        if (frameIndex < total && view->batchState() == BatchRunning) {
            ++slot;
            ++frameIndex;
            sink->setBatchFrameIndex(frameIndex);
            continue;
        }
        taskType.store(TaskSingle);
        sink->setCollectState(COLLECT_SINGLE);
        result = lastGood;
        const qint64 endMs = QDateTime::currentMSecsSinceEpoch();
        inThreadOf(this, [target, endMs] { target->superSpeedFinish(endMs); });
        break;
    }

    elevation.release();
    superSpeedFinished.store(true);
    emitSpectrum(x, zeroDark, result, SpectrumCodeFinal);
}

void CollectThread::collectSuperSpeedNetwork()
{
    if (deviceCount.load() <= 0) {
        Q_EMIT spectrometerNoFound();
        return;
    }
    ZelSDKWrapper *sdk = ZelSDKWrapper::getInstance();
    AcquisitionSink *target = sink;
    const int index = recordSdkIndex();
    // The period panel's run ends at once when the device cannot be measured.
    const auto unreachable = [this, target] {
        const qint64 endMs = QDateTime::currentMSecsSinceEpoch();
        inThreadOf(this, [target, endMs] { target->superSpeedFinish(endMs); });
        showTip(tr("无法访问光谱仪[%1],请尝试重新连接。").arg(getDeviceKey()), 300);
        superSpeedFinished.store(true);
        Q_EMIT spectrometerNoFound();
    };
    if (index <= 0) {
        unreachable();
        return;
    }
    PriorityControl::Elevation elevation(priorityControl());
    LoopTiming *timing = loopTiming();
    const std::function<bool()> stopped = [this] { return !superSpeedContinuing(); };

    int err = 0;
    const int pixels = std::max(0, sdk->getFormattedSpectrumLength(index, &err));
    QVector<double> result(pixels, 0.0);
    const QVector<double> zeroDark(pixels, 0.0);
    QVector<double> x(pixels, 0.0);
    sdk->getWavelengths(index, &err, x.data(), pixels);

    const int total = view->batchFrameCount();
    const int width = view->batchPixelCount();
    // Counts the stored frames: it ends at the store's size once every slot holds one.
    int frameIndex = 0;
    sink->setBatchFrameIndex(frameIndex);
    const int every = view->efficiencyUpdateIndex() * ReadTimesPerStep;
    QVector<double> times(std::max(every, 0), 0.0);

    err = 0;
    sdk->startHighSpeedMeasure(index, &err, nullptr);
    if (err != 0) {
        elevation.release();
        unreachable();
        return;
    }
    inThreadOf(this, [target] { target->superSpeedStart(); });
    superSpeedFinished.store(false);

    const auto finishRun = [&] {
        int stopErr = 0;
        sdk->stopHighSpeedMeasure(index, &stopErr);
        taskType.store(TaskSingle);
        sink->setCollectState(COLLECT_SINGLE);
        const qint64 endMs = QDateTime::currentMSecsSinceEpoch();
        inThreadOf(this, [target, endMs] { target->superSpeedFinish(endMs); });
    };
    QVector<double> lastStored;
    bool finished = false;
    while (superSpeedContinuing()) {
        timing->sleepUntil(timing->nowNs() + SuperSpeedBlockPeriodNs, stopped);
        zelsdk::tag_HIGH_SPEED_MEASURE_DATA block;
        block.frameCount = 0;
        block.frames = nullptr;
        err = 0;
        sdk->getHighSpeedMeasureSpectrum(index, &err, &block);
        if (err != 0) {
            // A failed block would fill the store with frames never measured: the run ends as a
            // stop by the period panel does, with what was stored so far.
            finishRun();
            finished = true;
            if (!lastStored.isEmpty())
                result = lastStored;
            showTip(tr("获取光谱失败:%1").arg(err), 500);
            break;
        }
        const uint32_t count = block.frames ? block.frameCount : 0;
        bool storedNow = false;
        for (uint32_t k = 0; k < count && frameIndex < total; ++k) {
            const zelsdk::tag_HIGH_SPEED_FRAME &frame = block.frames[k];
            QVector<double> values(pixels, 0.0);
            if (frame.spectrum)
                std::copy(frame.spectrum, frame.spectrum + pixels, values.begin());
            lastStored = values;
            sink->storeBatchFrame(frameIndex, fitToSlot(std::move(values), width));
            sink->setBatchFrameNumbers(frameIndex, frame.firstFrameNumber, frame.secondFrameNumber);
            ++frameIndex;
            sink->setBatchFrameIndex(frameIndex);
            storedNow = true;
        }
        // One bus time per block.
        if (every > 0) {
            const int k = frameIndex % every;
            times[k] = sdk->getLastBUSReadTimeUS() / 1000.0;
            if (k == every - 1)
                handOverReadTimes(times);
        }
        if (frameIndex >= total || view->batchState() != BatchRunning) {
            finishRun();
            finished = true;
            if (!lastStored.isEmpty())
                result = lastStored;
            break;
        }
        if (storedNow && frameIndex % SuperSpeedShowEvery == 0 && !view->spectrumInProcessing()) {
            result = lastStored;
            emitSpectrum(x, zeroDark, result, SpectrumCodeFrame);
        }
    }
    if (!finished) {
        int stopErr = 0;
        sdk->stopHighSpeedMeasure(index, &stopErr);
    }
    elevation.release();
    superSpeedFinished.store(true);
    emitSpectrum(x, zeroDark, result, SpectrumCodeFinal);
}
