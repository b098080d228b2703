#include "colorWidgetProbe.h"
#include "colour/ColorResult.h"
#include "colour/radiometry/RadiantFlux.h"
#include "ui/colour/RadiationCoef.h"
#include "ui/colour/colorWidget.h"

#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QVector>

#include <cmath>
#include <vector>

namespace {

// A lamp-like spectrum over 200-1100 nm.
void spectrum(int n, std::vector<double> *x, std::vector<double> *y)
{
    x->resize(size_t(n));
    y->resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const double nm = 200.0 + 900.0 * i / (n - 1);
        (*x)[size_t(i)] = nm;
        (*y)[size_t(i)] = 50.0 + 30.0 * std::sin(nm / 70.0);
    }
}

} // namespace

// The flux of one radiometric spectrum: spline and 471 samples (target < 100 µs at 4096).
static void BM_RadiometryFlux(benchmark::State &state)
{
    std::vector<double> x, y;
    spectrum(int(state.range(0)), &x, &y);
    for (auto _ : state) {
        const RadiantFlux flux = computeRadiantFlux(x, y);
        benchmark::DoNotOptimize(flux.luminous);
    }
}
BENCHMARK(BM_RadiometryFlux)->Arg(2048)->Arg(4096)->Unit(benchmark::kMicrosecond);

// The flux shown in an offscreen flux panel.
static void BM_RadiometryFluxPanel(benchmark::State &state)
{
    std::vector<double> x, y;
    spectrum(int(state.range(0)), &x, &y);
    const QVector<double> qx(x.begin(), x.end()), qy(y.begin(), y.end());
    RadiationCoef panel;
    for (auto _ : state)
        benchmark::DoNotOptimize(panel.calculateFlux(qx, qy));
}
BENCHMARK(BM_RadiometryFluxPanel)->Arg(4096)->Unit(benchmark::kMicrosecond);

// One finished spectrum's colour computed and shown in an offscreen colour panel, diagram marker
// included (target < 1 ms at 4096).
static void BM_ColourPanelComputeAndShow(benchmark::State &state)
{
    colorWidget made;
    colorWidget *panel = &made;
    colorWidgetProbe::computeBox(*panel)->click();
    std::vector<double> x, y;
    spectrum(int(state.range(0)), &x, &y);
    const std::vector<double> weights(x.size(), 1.0);
    for (auto _ : state) {
        ColorResult r;
        r.compute(*panel, x, y, weights);
        r.show(*panel);
        benchmark::DoNotOptimize(r.X);
    }
}
BENCHMARK(BM_ColourPanelComputeAndShow)->Arg(2048)->Arg(4096)->Unit(benchmark::kMicrosecond);
