/*
 * Times three calibration steps on synthetic data: generating a two-lamp calibration, importing it
 * again, and computing the coefficients for one lamp. The two-lamp benchmarks share one builder,
 * whose device keys must match the key lists they pass on. The import reads what a generation has
 * put in the folder, so one runs there first, outside the timed loop. Throughput is counted in
 * pixels, which lets the two sizes be compared.
 */
#include "calibration/LampCalibrationFile.h"
#include "calibration/RadiometricCalibrationStore.h"
#include "calibration/TwoLampCalibration.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cmath>

namespace {
// Two spectrometers of n pixels (200-660 nm and 500-1100 nm) with both lamps measured.
TwoLampCalibration twoDevices(int n, const QString &folder)
{
    TwoLampCalibration c;
    c.calibrationFolder = folder;
    c.lampKey1 = "d2.csv";
    c.lampKey2 = "w.csv";
    // The whole-number step is exact in a double, so 400 is included and the table has 201 points.
    // The second table starts at 250, so the lamps overlap from 250 to 400 nm.
    for (double x = 200; x <= 400; x += 1) {
        c.lampWavelengths["d2.csv"] << x;
        c.lampValues["d2.csv"] << 1.0 + std::exp(-(x - 230) * (x - 230) / 3200.0);
    }
    for (double x = 250; x <= 1100; x += 1) {
        c.lampWavelengths["w.csv"] << x;
        c.lampValues["w.csv"] << 0.2 + std::exp(-(x - 600) * (x - 600) / 245000.0);
    }
    c.lampUnitLabel["d2.csv"] = "W/(sr*m^2)\n";
    c.lampUnitLabel["w.csv"] = "W/(sr*m^2)\n";
    const double starts[2] = {200, 500};
    const double spans[2] = {460, 600};
    for (int d = 0; d < 2; ++d) {
        const QString key = QString("SIM-%1").arg(d);
        QVector<double> axis(n), dark(n), light(n);
        for (int i = 0; i < n; ++i) {
            // Needs n of at least 2, as n - 1 is the divisor; the last pixel then falls exactly on
            // the end of the span.
            axis[i] = starts[d] + spans[d] * i / (n - 1);
            dark[i] = 1000 + 0.01 * i;
            // The signal above dark starts at 10000 counts, and at 4096 pixels it is still about
            // 1845 at the last one, so it never reaches zero.
            light[i] = dark[i] + 20000 * (0.5 + 0.5 * std::sin(i * 0.001));
        }
        c.deviceWavelengths[key] = axis;
        c.darkSpectra1[key] = c.darkSpectra2[key] = dark;
        c.brightSpectra1[key] = c.brightSpectra2[key] = light;
        c.integrationTimes1[key] = 5000;
        c.integrationTimes2[key] = 8000;
    }
    return c;
}
}

// The generation of a two-lamp calibration for two spectrometers, files written (temp file and rename).
static void BM_TwoLampGeneration(benchmark::State &state)
{
    QTemporaryDir folder;
    TwoLampCalibration c = twoDevices(int(state.range(0)), folder.path());
    const QStringList keys{"SIM-0", "SIM-1"};
    for (auto _ : state) {
        const TwoLampCalibration::WriteReport report = c.calibrateTwoLamps(keys);
        benchmark::DoNotOptimize(report.written.size());
    }
    state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
}
BENCHMARK(BM_TwoLampGeneration)->Arg(2048)->Arg(4096)->Unit(benchmark::kMicrosecond);

// The import of that calibration: both files read and joined at the splice point.
static void BM_TwoLampImport(benchmark::State &state)
{
    QTemporaryDir folder;
    TwoLampCalibration c = twoDevices(int(state.range(0)), folder.path());
    const QStringList keys{"SIM-0", "SIM-1"};
    c.calibrateTwoLamps(keys);
    RadiometricCalibrationStore store;
    for (auto _ : state) {
        // The splice at 600 nm lies in the 500-660 nm stretch that both axes cover.
        const RadiometricCalibrationStore::ImportResult result = store.importCalibration(folder.path(), keys, {0, 600});
        benchmark::DoNotOptimize(result.joined.coefficients.size());
    }
    state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
}
BENCHMARK(BM_TwoLampImport)->Arg(2048)->Arg(4096)->Unit(benchmark::kMicrosecond);

// The single-lamp coefficients of one spectrometer with the smoothing of the lamp counts.
static void BM_SingleLampCoefficients(benchmark::State &state)
{
    const int n = int(state.range(0));
    QVector<double> axis(n), dark(n), bright(n), lamp(n);
    for (int i = 0; i < n; ++i) {
        // The pixel step is fixed here, so a larger n widens the range: 2048 pixels end at 814.1,
        // 4096 at 1428.5.
        axis[i] = 200 + 0.3 * i;
        dark[i] = 1000;
        // The remainder adds a ripple of 0 to 6 counts for the smoothing to work on. At 4096
        // pixels the sine bottoms out near i = 2356, where the ripple is nearly all that is left
        // above dark.
        bright[i] = 1000 + 20000 * (0.5 + 0.5 * std::sin(i * 0.002)) + (i % 7);
        lamp[i] = 1.0 + 0.001 * i;
    }
    QVector<double> coefficients;
    for (auto _ : state) {
        LampCalibrationFile::computeRadiometricCoefficients(lamp, dark, bright, {axis}, {5000}, true, coefficients);
        benchmark::DoNotOptimize(coefficients.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SingleLampCoefficients)->Arg(2048)->Arg(4096)->Unit(benchmark::kMicrosecond);
