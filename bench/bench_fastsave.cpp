// The fast-save writer of continuous frames: 2048-pixel frames from a producer thread, flat out
// and paced at 1000 frames/s, in both layouts, into a temporary folder beside the benchmark
// program (the build disk); and the producer's cost of one append.
#include "acquisition/Fastsave.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

namespace {

constexpr int Pixels = 2048;
constexpr int Frames = 20000;

QVector<double> benchFrame(int n)
{
    QVector<double> frame(Pixels);
    for (int k = 0; k < Pixels; ++k)
        frame[k] = 1000.0 + 37.25 * ((k * 7 + n) % 1500) + n * 1e-3;
    return frame;
}

qint64 bytesBelow(const QString &dir)
{
    qint64 total = 0;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

// One run of Frames frames: layout 0 (one file per frame) or 1 (one file); framesPerSecond 0
// is flat out. Reports frames/s and MB/s from the producer's first append to the writer's end,
// the queue's peak length and the frames lost.
void runWriter(benchmark::State &state, int layout, int framesPerSecond)
{
    QVector<double> wavelengths(Pixels);
    for (int k = 0; k < Pixels; ++k)
        wavelengths[k] = 400.0 + 0.25 * k;
    const QVector<double> sample = benchFrame(0);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir(QCoreApplication::applicationDirPath() + "/fastsave-bench-XXXXXX");
        Fastsave writer;
        writer.setAcquisitionAxes(wavelengths, {}, {});
        writer.setLayout(layout);
        writer.setBasePath(dir.path() + "/run_0.csv");
        writer.clearQueue();
        writer.setContinuousState(2);
        writer.start();
        state.ResumeTiming();

        const auto begin = std::chrono::steady_clock::now();
        std::thread producer([&] {
            const auto period = framesPerSecond > 0 ? std::chrono::nanoseconds(1000000000LL / framesPerSecond)
                                                    : std::chrono::nanoseconds(0);
            auto next = std::chrono::steady_clock::now();
            for (int n = 0; n < Frames; ++n) {
                if (framesPerSecond > 0) {
                    next += period;
                    while (std::chrono::steady_clock::now() < next) {
                    }
                }
                QVector<double> frame = sample;
                frame[0] = n; // a frame of its own, as a device read makes one
                writer.enqueue(n, std::move(frame));
            }
            writer.setContinuousState(0);
        });
        producer.join();
        writer.wait();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

        state.PauseTiming();
        const Fastsave::RunCounts counts = writer.counts();
        state.counters["frames_per_s"] = double(counts.written) / seconds;
        state.counters["MB_per_s"] = double(bytesBelow(dir.path())) / 1e6 / seconds;
        state.counters["queue_peak"] = writer.peakQueuedCount();
        state.counters["lost"] = double(counts.failed + counts.refused + counts.zeroDropped);
        state.ResumeTiming();
    }
}

void BM_FastsaveOneFileFlatOut(benchmark::State &state)
{
    runWriter(state, 1, 0);
}
void BM_FastsaveOneFilePaced(benchmark::State &state)
{
    runWriter(state, 1, 1000);
}
void BM_FastsavePerFrameFlatOut(benchmark::State &state)
{
    runWriter(state, 0, 0);
}
void BM_FastsavePerFramePaced(benchmark::State &state)
{
    runWriter(state, 0, 1000);
}

// The producer's share: one append of a 2048-pixel frame under the queue's lock (the queue is
// emptied outside the timing now and then, as the writer would).
void BM_FastsaveAppend(benchmark::State &state)
{
    Fastsave writer;
    const QVector<double> frame = benchFrame(1);
    int queued = 0;
    for (auto _ : state) {
        writer.enqueue(queued, frame);
        if (++queued == 4096) {
            state.PauseTiming();
            writer.clearQueue();
            queued = 0;
            state.ResumeTiming();
        }
    }
}

} // namespace

BENCHMARK(BM_FastsaveOneFileFlatOut)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FastsaveOneFilePaced)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FastsavePerFrameFlatOut)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FastsavePerFramePaced)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FastsaveAppend)->Unit(benchmark::kNanosecond);
