#include "ui/colour/ChromaticityDiagramPainter.h"
#include "colour/ColorResult.h"
#include "colour/ColourMatchingTables.h"
#include "colour/ColourResultPanel.h"
#include "colour/ColourSpaces.h"
#include "colour/ColourTables.h"
#include "processing/LinearInterpolation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Takes every value and does nothing with it, so the benchmark measures the computation only.
// Every setter does nothing (the defaults); only the gate is open.
struct NoOpColourPanel : ColourResultPanel
{
    bool isComputeEnabled() const override { return true; }
};
} // namespace

// One finished spectrum over 200-1100 nm: compute and every derived quantity (target < 200 µs at 4096).
static void BM_ColourComputeAndShow(benchmark::State &state)
{
    loadObserverTable(defaultObserverFile);
    loadIlluminantTable(defaultIlluminantFile);
    setWhitePoint(0.95047, 1.0, 1.08883);
    NoOpColourPanel panel;
    const int n = int(state.range(0));
    std::vector<double> wl(n), v(n), w(n, 1.0);
    for (int i = 0; i < n; ++i) {
        wl[size_t(i)] = 200.0 + 900.0 * i / (n - 1);
        v[size_t(i)] = 50.0 + 30.0 * std::sin(wl[size_t(i)] / 70.0);
    }
    for (auto _ : state) {
        ColorResult r;
        r.compute(panel, wl, v, w);
        r.show(panel);
        benchmark::DoNotOptimize(r.X);
    }
}
BENCHMARK(BM_ColourComputeAndShow)->Arg(2048)->Arg(4096)->Unit(benchmark::kMicrosecond);

// Resampling a 4096-point table at 4096 ascending points (target < 50 µs).
static void BM_ColourInterpolateLinear(benchmark::State &state)
{
    const int n = 4096;
    std::vector<double> xp(n), fp(n), x(n);
    for (int i = 0; i < n; ++i) {
        xp[size_t(i)] = 200.0 + 0.22 * i;
        fp[size_t(i)] = std::sin(i * 0.01);
        x[size_t(i)] = 190.0 + 0.225 * i;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(interpolateLinear(xp, fp, x));
}
BENCHMARK(BM_ColourInterpolateLinear)->Unit(benchmark::kMicrosecond);

// The colour fill and the locus mask of a 400 × 400 diagram, P = 360 (target < 20 ms for the
// whole diagram). The grid labels and wavelength texts need a GUI application, which the
// benchmark program does not create; the tests render the whole diagram.
static void BM_ColourDiagramFillAndLocus(benchmark::State &state)
{
    initColourResources();
    const QString locus = chromaticityDir + "/cie_1931.csv";
    for (auto _ : state) {
        ChromaticityDiagramPainter painter;
        QImage image(400, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        painter.renderChromaticityImage(image);
        painter.drawLocus(image, locus);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_ColourDiagramFillAndLocus)->Unit(benchmark::kMillisecond);
