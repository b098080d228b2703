#include "ui/plots/RainbowFill.h"

#include <benchmark/benchmark.h>

#include "ui/plots/QcpInclude.h"

#include <cmath>
#include <memory>

namespace {
// A shown 1200 x 800 plot of the given number of 4096-point curves over 300 .. 900 nm.
std::unique_ptr<QCustomPlot> makePlot(int curves)
{
    auto plot = std::make_unique<QCustomPlot>();
    plot->resize(1200, 800);
    plot->show();
    for (int c = 0; c < curves; ++c) {
        QVector<double> x(4096), y(4096);
        for (int i = 0; i < 4096; ++i) {
            x[i] = 300.0 + 600.0 * i / 4095.0;
            y[i] = 1000.0 + 200.0 * c + 30000.0 * std::exp(-std::pow((i - 400.0 * (c + 1)) / 60.0, 2));
        }
        plot->addGraph()->setData(x, y, true);
    }
    plot->xAxis->setRange(300, 900);
    plot->yAxis->setRange(0, 35000);
    plot->replot();
    return plot;
}
} // namespace

// The fill as drawn after every redraw while the option is on: brushes, then the replot.
static void BM_PlotFillRainbow(benchmark::State &state)
{
    auto plot = makePlot(int(state.range(0)));
    for (auto _ : state) {
        applyRainbowFill(plot.get());
        plot->replot();
    }
}
BENCHMARK(BM_PlotFillRainbow)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// The same replot with no brushes: the reference the fill is measured against.
static void BM_PlotFillPlainReplot(benchmark::State &state)
{
    auto plot = makePlot(int(state.range(0)));
    for (auto _ : state)
        plot->replot();
}
BENCHMARK(BM_PlotFillPlainReplot)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
