// The program's side of the side-by-side comparison with the Python peers
// (scripts/bench-peers.sh): the kernels on the very spectra the peer script
// wrote into $TARVEX_PEER_INPUTS, with the same parameters as the peers.
#include "Baselines.h"
#include "DforgFilter.h"
#include "Smoothing.h"
#include "VectorToolbox.h"
#include "WaveletPeaks.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QVector>

#include <functional>

namespace {

// The spectrum y<n>.txt of the peer inputs (one value a line); empty when absent.
QVector<double> peerInput(int n)
{
    const QByteArray dir = qgetenv("TARVEX_PEER_INPUTS");
    QVector<double> values;
    if (dir.isEmpty())
        return values;
    QFile file(QString::fromLocal8Bit(dir) + QString("/y%1.txt").arg(n));
    if (!file.open(QIODevice::ReadOnly))
        return values;
    while (!file.atEnd()) {
        bool ok = false;
        const double v = file.readLine().trimmed().toDouble(&ok);
        if (ok)
            values.append(v);
    }
    return values.size() == n ? values : QVector<double>();
}

void runOnPeerInput(benchmark::State &state, const std::function<void(const Eigen::VectorXd &)> &kernel)
{
    const QVector<double> input = peerInput(int(state.range(0)));
    if (input.isEmpty()) {
        state.SkipWithError("no peer input: run scripts/bench-peers.sh");
        return;
    }
    const Eigen::VectorXd y = Eigen::Map<const Eigen::VectorXd>(input.constData(), input.size());
    for (auto _ : state)
        kernel(y);
}

void peerWhittaker(benchmark::State &state)
{
    runOnPeerInput(state, [](const Eigen::VectorXd &y) { benchmark::DoNotOptimize(whittakerSmooth(y, 20, 2)); });
}

void peerAirPls(benchmark::State &state)
{
    runOnPeerInput(state, [](const Eigen::VectorXd &y) {
        benchmark::DoNotOptimize(computeAirPlsBaseline(y, 1e5, 2, 0.1, 0.05));
    });
}

void peerPsalsa(benchmark::State &state)
{
    runOnPeerInput(state, [](const Eigen::VectorXd &y) { benchmark::DoNotOptimize(computePsalsaBaseline(y, 6e5, 0.01)); });
}

void peerDforg(benchmark::State &state)
{
    DforgFilter::buildDforgKernel(250, 200.0);
    QVector<double> frame;
    runOnPeerInput(state, [&](const Eigen::VectorXd &y) {
        frame.resize(int(y.size()));
        std::copy(y.data(), y.data() + y.size(), frame.begin());
        DforgFilter::applyDforgFilter(frame, 250, 200.0);
        benchmark::DoNotOptimize(frame.data());
    });
}

void peerCwt(benchmark::State &state)
{
    const Eigen::VectorXi widths = arange(1, 30);
    runOnPeerInput(state, [&](const Eigen::VectorXd &y) { benchmark::DoNotOptimize(findPeaksCwt(y, widths, 1000.0)); });
}

void peerSavitzkyGolay(benchmark::State &state)
{
    runOnPeerInput(state, [](const Eigen::VectorXd &y) { benchmark::DoNotOptimize(savitzkyGolaySmooth(y, 3, 21)); });
}

} // namespace

BENCHMARK(peerWhittaker)->Name("peers/whittakerSmooth")->Arg(2048)->Arg(5801)->Unit(benchmark::kMicrosecond);
BENCHMARK(peerAirPls)->Name("peers/computeAirPlsBaseline")->Arg(2048)->Arg(5801)->Unit(benchmark::kMicrosecond);
BENCHMARK(peerPsalsa)->Name("peers/computePsalsaBaseline")->Arg(2048)->Arg(5801)->Unit(benchmark::kMicrosecond);
BENCHMARK(peerDforg)->Name("peers/DforgCached")->Arg(2048)->Arg(4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(peerCwt)->Name("peers/findPeaksCwt")->Arg(2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(peerSavitzkyGolay)->Name("peers/savitzkyGolay")->Arg(2048)->Unit(benchmark::kMicrosecond);
