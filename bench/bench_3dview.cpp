// The 3-D waterfall's update with 64 lines: the worker's line building, the plot's adoption with
// its replot and one repaint, and the queueing of one arriving spectrum. The drawing needs a
// display: run under xvfb-run with TARVEX_TEST_PLATFORM=xcb (Mesa's software renderer).
#include "ui/plots3d/Q3DVisualizePanel.h"
#include "plots3d/Update3DVisualizePanelThread.h"
#include "plots3d/Visualize3DHost.h"
#include "ui/plots3d/WT3DPlotBase.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <cmath>
#include <memory>

namespace {

struct Queues
{
    QList<QVector<double>> xs;
    QList<QVector<double>> ys;
    QStringList labels;
};

// 64 spectra of n points over 300..1000 nm: a baseline, two lines and a rising level.
Queues sixtyFour(int n)
{
    Queues q;
    for (int k = 0; k < 64; ++k) {
        QVector<double> x(n);
        QVector<double> y(n);
        for (int i = 0; i < n; ++i) {
            x[i] = 300.0 + 700.0 * i / (n - 1);
            y[i] = 1000.0 + 20.0 * k + 20000.0 * std::exp(-std::pow((x[i] - 546.0) / 2.0, 2)) +
                   8000.0 * std::exp(-std::pow((x[i] - 435.8) / 2.0, 2));
        }
        q.xs << x;
        q.ys << y;
        q.labels << QString("10:00:%1").arg(k % 60, 2, 10, QChar('0'));
    }
    return q;
}

bool hasDisplay(benchmark::State &state)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return true;
    state.SkipWithError("needs a display: run under xvfb-run with TARVEX_TEST_PLATFORM=xcb");
    return false;
}

class BenchVisualize3DHost : public Visualize3DHost
{
public:
    bool latestSpectrum(QVector<double> &x, QVector<double> &y) const override
    {
        x = liveX;
        y = liveY;
        return true;
    }
    QString fastSavePath() const override { return QString(); }
    QString lastExportPath() const override { return QString(); }
    QVector<double> liveX;
    QVector<double> liveY;
};

} // namespace

// The worker's share: 64 lines built from its copies of the queues, with their ranges.
static void BM_3DViewBuildLines(benchmark::State &state)
{
    const Queues q = sixtyFour(int(state.range(0)));
    for (auto _ : state) {
        WaterfallBatch batch = Update3DVisualizePanelThread::build(q.xs, q.ys, q.labels, 64);
        benchmark::DoNotOptimize(batch);
    }
}
BENCHMARK(BM_3DViewBuildLines)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);

// The GUI thread's share: the built lines adopted, the replot (grid, scales, the lines' vertex
// arrays) and one repaint of a shown 1000 x 700 plot, finished on the renderer.
static void BM_3DViewAdoptReplotRepaint(benchmark::State &state)
{
    if (!hasDisplay(state))
        return;
    const Queues q = sixtyFour(int(state.range(0)));
    const WaterfallBatch batch = Update3DVisualizePanelThread::build(q.xs, q.ys, q.labels, 64);
    WT3DPlotBase plot;
    plot.resize(1000, 700);
    plot.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        plot.adoptLines(batch);
        plot.replot();
        plot.repaint();
        plot.makeCurrent();
        glFinish();
    }
}
BENCHMARK(BM_3DViewAdoptReplotRepaint)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);

// One arriving spectrum: read from the host and queued (the oldest of 64 dropped).
static void BM_3DViewLastDataChange(benchmark::State &state)
{
    if (!hasDisplay(state))
        return;
    const Queues q = sixtyFour(int(state.range(0)));
    BenchVisualize3DHost host;
    host.liveX = q.xs.first();
    host.liveY = q.ys.first();
    Q3DVisualizePanel panel(host, nullptr, nullptr);
    for (int k = 0; k < 64; ++k)
        panel.onLastDataChange();
    for (auto _ : state)
        panel.onLastDataChange();
}
BENCHMARK(BM_3DViewLastDataChange)->Arg(2048)->Arg(4096)->Unit(benchmark::kMicrosecond);
