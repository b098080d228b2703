// bench/acquisition/super_speed: super-speed collection over USB against a
// zero-latency 2048-pixel simulated device, beside a bare loop of the same
// reads; the stall of one hand-over of 500 read times to the real efficiency
// panel; one point added to a full ring with its replot; and the integration
// time search per trial with no settle.
#include "ui/acquisition/CollectEfficiencyPanel.h"
#include "CollectThreadProbe.h"
#include "acquisition/CollectThread.h"
#include "acquisition/IdleAcquisitionHost.h"
#include "acquisition/IntegrationTimeSearch.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "platform/zelsdk/ZelSDKWrapper.h"

#include "BenchSimDevice.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr int Pixels = 2048;
// Frames per pass. Both super-speed rates are computed from it, so the collection and the bare
// loop must use the same number.
constexpr int StoreSlots = 5000;

// A frame store of the period panel and the efficiency panel behind the sink.
class StoreHost : public IdleAcquisitionHost
{
public:
    int batchState() const override { return 1; }
    int batchFrameCount() const override { return frameSlots.size(); }
    // Atomic because the collecting thread advances it while the benchmark's own thread resets it
    // between passes.
    int batchFrameIndex() const override { return index.load(); }
    void setBatchFrameIndex(int i) override { index.store(i); }
    int batchPixelCount() const override { return Pixels; }
    void storeBatchFrame(int slot, QVector<double> frame) override
    {
        // A slot outside 0 to 4999 is dropped silently. The frame is moved in, so storing it
        // copies no pixels.
        if (slot >= 0 && slot < frameSlots.size())
            frameSlots[slot] = std::move(frame);
    }
    void addReadTimes(QVector<double> ms) override
    {
        // panel is null in BM_SuperSpeedUsb, where the read times are discarded; BM_HandOverStall
        // sets it.
        if (panel)
            panel->addIndexs(ms);
    }

    QVector<QVector<double>> frameSlots = QVector<QVector<double>>(StoreSlots);
    std::atomic<int> index { 0 };
    CollectEfficiencyPanel *panel = nullptr;
};

// Both calls do nothing, so the measured thread keeps its ordinary priority and needs no special
// rights.
class NoPriority : public PriorityControl
{
public:
    void raise() override {}
    void restore() override {}
};

// The second using-declaration makes handOverReadTimes callable from outside, so BM_HandOverStall
// can run it on its own worker without starting the collection.
class BenchThread : public CollectThread
{
public:
    using CollectThread::CollectThread;
    using CollectThread::handOverReadTimes;
};

QString openDevice(const QVector<ZelSimDeviceScript::Peak> &peaks = {})
{
    ZelSimDeviceScript s;
    s.channels = { { "BENCH", "BBB~0001" } };
    s.pixelCount = Pixels;
    s.noiseSigma = 3.0;
    s.readLatencyFactor = 0.0;
    s.peaks = peaks;
    return openBenchDevice(s);
}

void BM_SuperSpeedUsb(benchmark::State &state)
{
    const QString key = openDevice();
    StoreHost host;
    BenchThread thread(&host, CollectThread::LaserDrivers {});
    NoPriority none;
    thread.setPriorityControl(&none);
    thread.setDeviceKey(key);
    CollectThreadProbe::deviceCount(thread).store(1);
    double seconds = 0.0;
    for (auto _ : state) {
        // Back to the first slot, so the pass fills the store again instead of starting at its
        // end.
        host.index.store(0);
        const auto start = std::chrono::steady_clock::now();
        thread.setTask(CollectThread::TaskSuperSpeed);
        thread.start();
        // Blocks until the run has ended, so the seconds include starting and finishing the thread
        // as well as the reads.
        thread.wait();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Delivers events queued during the run. It lies outside the seconds behind frames_per_s,
        // but inside the time the library reports.
        QCoreApplication::processEvents();
    }
    // Takes each pass as 5000 frames: five passes are 25000 frames over the summed seconds.
    state.counters["frames_per_s"] = double(StoreSlots) * double(state.iterations()) / seconds;
}
BENCHMARK(BM_SuperSpeedUsb)
    ->Name("acquisition/super_speed/usb_5000_slots")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void BM_BareReads(benchmark::State &state)
{
    openDevice();
    ZelSDKWrapper *sdk = ZelSDKWrapper::getInstance();
    // One buffer serves all reads, so the bare loop allocates nothing per frame and measures
    // little beyond the wrapper call.
    QVector<double> buffer(Pixels);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < StoreSlots; ++i) {
            int err = 0;
            sdk->getFormattedSpectrum(0, &err, buffer.data(), Pixels);
            benchmark::DoNotOptimize(buffer.data());
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["frames_per_s"] = double(StoreSlots) * double(state.iterations()) / seconds;
}
BENCHMARK(BM_BareReads)
    ->Name("acquisition/super_speed/bare_reads_5000")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// A full ring, then hand-overs of 500 times from a worker while this (GUI)
// thread serves them; the mean time a worker stands still per hand-over.
void BM_HandOverStall(benchmark::State &state)
{
    CollectEfficiencyPanel panel;
    panel.resize(800, 400);
    panel.show();
    // Fills the ring before timing with thirteen repeating values from 1.0 to 2.2. The false
    // differs from the timed add in BM_AddIndexFullRing, which passes true to get its replot.
    for (int i = 0; i < CollectEfficiencyPanel::RingSize; ++i)
        panel.addIndex(1.0 + (i % 13) * 0.1, false);
    StoreHost host;
    host.panel = &panel;
    BenchThread thread(&host, CollectThread::LaserDrivers {});
    // The thread is never started here, so its task is set through the probe to make the hand-over
    // act as in a super-speed run. It is set back to TaskScan after the loop.
    CollectThreadProbe::taskType(thread).store(CollectThread::TaskSuperSpeed);
    const QVector<double> times(500, 0.75);
    constexpr int HandOvers = 50;
    double stall = 0.0;
    for (auto _ : state) {
        QEventLoop loop;
        std::atomic<double> spent { 0.0 };
        std::thread worker([&] {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < HandOvers; ++i)
                thread.handOverReadTimes(times);
            spent.store(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            // Queued, so the quit waits in the event queue even if the worker finishes before
            // loop.exec() begins. A direct quit at that moment would have no effect, and exec()
            // would then not return.
            QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
        });
        loop.exec();
        // The worker refers to loop and spent, so it must be joined before they go out of scope at
        // the end of the pass.
        worker.join();
        // Adds the mean of this pass: 0.1 s for 50 hand-overs is 0.002 s. Five such passes sum to
        // 0.01, and stall_ms becomes 1000 · 0.01 / 5 = 2.
        stall += spent.load() / HandOvers;
    }
    CollectThreadProbe::taskType(thread).store(CollectThread::TaskScan);
    state.counters["stall_ms"] = 1000.0 * stall / double(state.iterations());
}
BENCHMARK(BM_HandOverStall)
    ->Name("acquisition/super_speed/hand_over_500_stall")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// One point at a full ring: the add, and its queued replot painted.
void BM_AddIndexFullRing(benchmark::State &state)
{
    CollectEfficiencyPanel panel;
    panel.resize(800, 400);
    panel.show();
    for (int i = 0; i < CollectEfficiencyPanel::RingSize; ++i)
        panel.addIndex(1.0 + (i % 13) * 0.1, false);
    double v = 1.0;
    for (auto _ : state) {
        // Climbs by 0.01 until it passes 3.0, then falls back to 1.0, so successive points differ
        // and the curve keeps changing.
        v = v > 3.0 ? 1.0 : v + 0.01;
        panel.addIndex(v, true);
        // Part of the timing on purpose: the replot is only queued by addIndex and gets painted
        // here.
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddIndexFullRing)->Name("acquisition/super_speed/add_index_full_ring_replot")->Unit(benchmark::kMillisecond);

// The search on the 2048-pixel stand-in with no settle: trials per search and
// the cost of one trial (set time, read, maximum) beside the search's own steps.
void BM_IntegrationSearch(benchmark::State &state)
{
    openDevice({ { 600.0, 3.0, 2000.0 } });
    ZelSDKWrapper *sdk = ZelSDKWrapper::getInstance();
    QVector<double> buffer(Pixels);
    // One call is one trial: it sets the time in microseconds, reads a frame into the shared
    // buffer and returns its maximum. The order matters, since the read must use the new time.
    const IntegrationTimeSearch::Measure measure = [&](int us) {
        int err = 0;
        sdk->setIntegrationTimeMicrosec(0, &err, uint32_t(us));
        sdk->getFormattedSpectrum(0, &err, buffer.data(), Pixels);
        return IntegrationTimeSearch::maximumOf(buffer);
    };
    long trials = 0;
    for (auto _ : state) {
        const IntegrationTimeSearch::Result r =
            IntegrationTimeSearch::run(IntegrationTimeSearch::startState(50000), 30000.0, measure);
        trials += r.trials;
    }
    state.counters["trials_per_search"] = double(trials) / double(state.iterations());
    // kInvert turns trials per second into seconds per trial: 40 trials in 0.02 s is a rate of
    // 2000, shown as 0.0005.
    state.counters["trials"] = benchmark::Counter(double(trials), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_IntegrationSearch)->Name("acquisition/auto_integration/search_2048")->Unit(benchmark::kMillisecond);

} // namespace
