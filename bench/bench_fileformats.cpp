/*
 * Times saving and loading spectrum files, parsing text lines and converting an axis. Input is
 * built before each timed loop, so only the loop body counts, and the rate is given in points,
 * lines or cells. The file benchmarks each work in a temporary folder that goes away with the
 * function. Text parsing uses the shared manager, while the axis conversion builds its own around
 * a fixed laser wavelength.
 */
#include "ui/fileformats/FileReaderManager.h"
#include "fileformats/JcampDx.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

namespace {

// The peak sits at n / 2 with a width of n / 20 points, so it covers the same share of the axis at
// any size: for 2048 points it is centred on index 1024 and 102.4 points wide. Far from the peak
// the sine takes y below zero, so negative numbers are written too.
void makeSpectrum(int n, std::vector<double> &x, std::vector<double> &y)
{
    x.resize(n);
    y.resize(n);
    for (int i = 0; i < n; ++i) {
        x[i] = 100.0 + i * 0.173;
        y[i] = 20000.0 * std::exp(-std::pow((i - n / 2.0) / (n / 20.0), 2)) + 300.0 * std::sin(i * 0.01);
    }
}

} // namespace

static void BM_JcampWrite(benchmark::State &state)
{
    QTemporaryDir dir;
    std::vector<double> x, y;
    makeSpectrum(int(state.range(0)), x, y);
    JcampDx file;
    file.setTitle("bench");
    file.setXYData(int(x.size()), x.data(), y.data());
    const std::wstring path = (dir.path() + "/bench.dx").toStdWString();
    for (auto _ : state)
        benchmark::DoNotOptimize(file.writeFile(path));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_JcampWrite)->Arg(2048)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_JcampRead(benchmark::State &state)
{
    QTemporaryDir dir;
    std::vector<double> x, y;
    makeSpectrum(int(state.range(0)), x, y);
    JcampDx out;
    out.setXYData(int(x.size()), x.data(), y.data());
    const std::wstring path = (dir.path() + "/bench.dx").toStdWString();
    // Written once, outside the timing; the loop then reads the same file again and again.
    out.writeFile(path);
    for (auto _ : state) {
        // A new object per pass, so no points carry over from the previous read.
        JcampDx in;
        benchmark::DoNotOptimize(in.readFile(path));
        benchmark::DoNotOptimize(in.x.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_JcampRead)->Arg(2048)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_ParseXYLine(benchmark::State &state)
{
    FileReaderManager *manager = FileReaderManager::getInstance();
    QStringList lines;
    // Six significant digits, so the lines run from "100,1000" to "454.131,8573.9".
    for (int i = 0; i < 2048; ++i)
        lines << QString::number(100.0 + i * 0.173, 'g', 6) + "," + QString::number(1000.0 + i * 3.7, 'g', 6);
    for (auto _ : state) {
        QVector<double> xs, ys;
        for (const QString &line : lines)
            manager->parseXYLine(xs, ys, line);
        benchmark::DoNotOptimize(ys.data());
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_ParseXYLine)->Unit(benchmark::kMicrosecond);

static void BM_ReadCsvFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/matrix.csv";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    const int rows = int(state.range(0));
    for (int r = 0; r < rows; ++r) {
        QByteArray line = QByteArray::number(100.0 + r * 0.5);
        for (int c = 0; c < 20; ++c)
            line += "," + QByteArray::number(1000.0 + r * c * 0.25);
        file.write(line + "\n");
    }
    // Closing flushes the buffered rows; the reader opens the file by path and could otherwise
    // find it cut short.
    file.close();
    FileReaderManager *manager = FileReaderManager::getInstance();
    for (auto _ : state) {
        QVector<QVector<double>> matrix;
        benchmark::DoNotOptimize(manager->readCsvFile(path, matrix, 1));
    }
    // Cells, not rows: one leading value plus 20 more per row, so 2048 rows give 43008.
    state.SetItemsProcessed(state.iterations() * rows * 21);
}
BENCHMARK(BM_ReadCsvFile)->Arg(2048)->Unit(benchmark::kMillisecond);

namespace {
struct LaserAt785 : FileReaderHost
{
    double laserWavelength() const override { return 785.0; }
};
} // namespace

static void BM_ConvertXAxis(benchmark::State &state)
{
    // Declared before the manager that is built on it, and so destroyed after it.
    const LaserAt785 laser;
    FileReaderManager owned(laser);
    FileReaderManager *manager = &owned;
    QVector<double> x(int(state.range(0)));
    // Starts above the 785 laser wavelength and climbs, to 810.47 for 2048 points.
    for (int i = 0; i < x.size(); ++i)
        x[i] = 790.0 + i * 0.01;
    for (auto _ : state)
        benchmark::DoNotOptimize(manager->convertXAxis(x, 2).data());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ConvertXAxis)->Arg(2048)->Arg(100000);
