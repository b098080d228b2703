// High-speed continuous collection from a network spectrometer: the device keeps measuring and
// buffers its frames, the loop fetches them in blocks and handles each block's last frame as the
// plain loop handles a frame.
#include "acquisition/CollectThread.h"

#include "acquisition/AcquisitionSink.h"
#include "acquisition/AcquisitionView.h"
#include "acquisition/LoopTiming.h"
#include "platform/zelsdk/ZelSDKWrapper.h"

#include <algorithm>

namespace {

constexpr qint64 NanosPerMs = 1'000'000;
// The device fills its buffer meanwhile; a shorter period only fetches smaller blocks.
constexpr qint64 BlockPeriodNs = 100 * NanosPerMs;

// This procedure keeps the thread's priority as it is.
class UnchangedPriority : public PriorityControl
{
public:
    void raise() override {}
    void restore() override {}
};

} // namespace

void CollectThread::collectContinuousHighSpeed()
{
    if (!requireSpectrometer())
        return;
    ZelSDKWrapper *sdk = ZelSDKWrapper::getInstance();
    LoopTiming *timing = loopTiming();
    const std::function<bool()> stopped = [this] { return !continuing(); };

    ContinuousRun run;
    run.framesQueuedByBlock = true;
    QVector<double> stored;
    if (!startContinuousRun(run, stored))
        return;
    const int n = run.x.size();
    run.dark = stored.isEmpty() ? QVector<double>(n, 0.0) : stored;
    run.shownNs = 0;
    qint64 readNs = timing->nowNs();

    const int index = recordSdkIndex();
    int err = 0;
    sdk->startHighSpeedMeasure(index, &err, nullptr);
    if (err != 0) {
        showTip(tr("无法访问光谱仪[%1],请尝试重新连接。").arg(getDeviceKey()), 300);
        Q_EMIT spectrometerNoFound();
        emitSpectrum(run.x, run.dark, run.frame, SpectrumCodeFinal);
        return;
    }
    int lengthErr = 0;
    // The device's frames hold this many values; the axis may be longer or shorter.
    const int pixels = std::max(0, sdk->getFormattedSpectrumLength(index, &lengthErr));
    const int copied = std::min(n, pixels);

    bool measuring = true;
    run.onStoreExit = [sdk, index, &measuring] {
        int stopErr = 0;
        sdk->stopHighSpeedMeasure(index, &stopErr);
        measuring = false;
    };
    UnchangedPriority unchanged;
    PriorityControl::Elevation elevation(&unchanged);

    while (continuing()) {
        const unsigned int intervalMs = frameIntervalMs.load();
        if (intervalMs > 0)
            timing->sleepUntil(readNs + qint64(intervalMs) * NanosPerMs, stopped);
        timing->sleepUntil(timing->nowNs() + BlockPeriodNs, stopped);
        zelsdk::tag_HIGH_SPEED_MEASURE_DATA block;
        err = 0;
        sdk->getHighSpeedMeasureSpectrum(index, &err, &block);
        if (block.frameCount == 0 || !block.frames)
            continue;
        const bool saving = view->fastSaveRunning();
        for (uint32_t k = 0; k < block.frameCount; ++k) {
            const zelsdk::tag_HIGH_SPEED_FRAME &frame = block.frames[k];
            double *out = run.frame.data();
            if (frame.spectrum)
                std::copy(frame.spectrum, frame.spectrum + copied, out);
            std::fill(out + (frame.spectrum ? copied : 0), out + n, 0.0);
            if (saving)
                sink->queueFastSave(frame.timeStamp, run.frame);
            ++run.queuedSinceShown;
        }
        const zelsdk::tag_HIGH_SPEED_FRAME &last = block.frames[block.frameCount - 1];
        frameNumbers[0].store(last.firstFrameNumber);
        frameNumbers[1].store(last.secondFrameNumber);
        if (err != 0) {
            // The measurement is left as it is: the device may be gone.
            Q_EMIT spectrometerNoFound();
            showTip(tr("获取光谱失败:") + QString::number(err), 500);
            return;
        }
        readNs = timing->nowNs();
        if (handleContinuousFrame(run, elevation) == FrameStep::Ended)
            return;
    }
    if (measuring) {
        int stopErr = 0;
        sdk->stopHighSpeedMeasure(index, &stopErr);
    }
    emitSpectrum(run.x, run.dark, run.frame, SpectrumCodeFinal);
}
