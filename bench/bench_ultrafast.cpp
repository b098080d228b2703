// The ultra-fast frame store: allocating (and touching) 30,000 frames of 2048 pixels, and writing
// a run of 3,000 such frames as the run's CSV file into a temporary folder beside the benchmark
// program (the build disk).
#include "acquisition/SuperSpeedStore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

void BM_UltraFastAllocate(benchmark::State &state)
{
    for (auto _ : state) {
        SuperSpeedStore store;
        if (store.allocate(30000, 2048) != SuperSpeedStore::Allocated)
            state.SkipWithError("allocation refused");
        benchmark::DoNotOptimize(store.frame(29999));
    }
}

void BM_UltraFastWrite(benchmark::State &state)
{
    constexpr int frames = 3000;
    constexpr int pixels = 2048;
    SuperSpeedStore store;
    store.allocate(frames, pixels);
    QVector<double> frame(pixels);
    for (int f = 0; f < frames; ++f) {
        for (int k = 0; k < pixels; ++k)
            frame[k] = 1000.0 + 37.25 * ((k * 7 + f) % 1500) + f * 1e-3;
        store.storeFrame(f, frame.constData(), pixels);
        store.setFrameNumbers(f, uint16_t(f), 300);
    }
    QStringList labels;
    for (int k = 0; k < pixels; ++k)
        labels << QString::number(400.0 + 0.25 * k, 'g', 6);
    QTemporaryDir dir(QCoreApplication::applicationDirPath() + "/ultrafast-bench-XXXXXX");
    for (auto _ : state) {
        QString error;
        if (!SuperSpeedFile::write(dir.path() + "/run.csv", "波长", labels, store, frames, true, {}, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["numbers_per_s"] =
        benchmark::Counter(double(frames) * pixels * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_UltraFastAllocate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UltraFastWrite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
