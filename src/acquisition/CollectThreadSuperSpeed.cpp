// Super-speed collection: the frame store of the period panel filled straight
// from the SDK, as fast as the bus allows.
#include "CollectThread.h"

#include "AcquisitionSink.h"
#include "AcquisitionView.h"
#include "SpectrometerManager.h"
#include "ZelSDKWrapper.h"

#include <QDateTime>
#include <QSemaphore>

#include <algorithm>
#include <memory>

namespace {

// Frames between two updates of the efficiency plot per step of its combo.
constexpr int ReadTimesPerStep = 500;
// How often a waiting hand-over looks at the task.
constexpr int HandOverPollMs = 5;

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
