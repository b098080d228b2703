// The spectrometer read path: stray-light and non-linearity corrections per
// frame, parsing sl_map.csv, and one averaged, corrected spectrum end to end.
// BM_SequentialReadBandwidth gives the memory bound the stray-light product is
// measured against (n²·8 bytes per frame).
#include "devices/spectrometer/CorrectionCoefReaderThread.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "devices/spectrometer/StrayLightMatrix.h"
#include "platform/zelsdk/ZelSDKWrapper.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <random>
#include <vector>

namespace {

// The read path logs every frame; the benchmark measures the work, not the log.
void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

// The handler is process-wide and is not put back, so Qt messages stay dropped for the benchmarks
// that run afterwards. Users hold it as a function-local static, which installs it once per place
// of use.
struct QuietLog
{
    QuietLog() { qInstallMessageHandler(dropMessage); }
};

// Rounds down to whole counts, so high itself is not reached and low should be a whole number: a
// low of 0.5 could yield 0. The fixed seed makes the frame repeatable.
QVector<double> randomFrame(int n, double low, double high, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> value(low, high);
    QVector<double> frame(n);
    for (double &v : frame)
        v = std::floor(value(rng));
    return frame;
}

std::shared_ptr<const StrayLightMatrix> randomMatrix(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> value(-1e-3, 1e-3);
    StrayLightMatrix::Storage m(n, n);
    for (Eigen::Index j = 0; j < m.rows(); ++j)
        for (Eigen::Index i = 0; i < m.cols(); ++i)
            m(j, i) = value(rng);
    // The storage is moved, not copied; at n = 4096 it holds 128 MiB.
    return std::make_shared<const StrayLightMatrix>(std::move(m), n);
}

// A simulated 2048-pixel device with non-linearity coefficients in its EEPROM.
QString openBenchDevice(int pixels)
{
    static QuietLog quiet;
    ZelSDKWrapper *sdk = ZelSDKWrapper::getInstance();
    // Simulation and manager are both reset before the device is attached, so devices and settings
    // from an earlier benchmark do not carry over. The attach has to come before openSpectrometer,
    // which looks for the device.
    sdk->resetSimulation();
    SpectrometerManager::resetInstance();
    ZelSimDeviceScript s;
    s.channels = { { "BENCH", "BBB~0001" } };
    s.pixelCount = pixels;
    s.darkLevel = 1500.0;
    s.darkSlope = 0.2;
    s.noiseSigma = 5.0;
    s.peaks = { { 546.1, 1.2, 300.0 }, { 700.0, 80.0, 60.0 } };
    const char *coefficients[] = { "3.5", "1.01", "-1.2e-7", "2.0e-12", "-1.0e-17", "0", "0", "0" };
    // The eight strings go to EEPROM slots 6 to 13, in order.
    for (int i = 0; i < 8; ++i)
        s.eeprom.insert(6 + i, coefficients[i]);
    sdk->attachUsbDevice(0, s);
    QStringList keys;
    SpectrometerManager::getInstance()->openSpectrometer(0, keys);
    // value(0) gives an empty key instead of failing when no device was opened.
    return keys.value(0);
}

} // namespace

static void BM_SequentialReadBandwidth(benchmark::State &state)
{
    // The shifts run left to right: 256 · 2^20 bytes, divided by 8, is 33,554,432 doubles. The
    // count must stay a multiple of 4, because the loop below reads data[i + 3].
    const size_t count = size_t(256) << 20 >> 3;  // 256 MiB of doubles
    std::vector<double> data(count, 1.0);
    for (auto _ : state) {
        // Four independent sums keep the loop from waiting on one chain of additions, which would
        // measure the adder's latency instead of the memory.
        double a = 0, b = 0, c = 0, d = 0;
        for (size_t i = 0; i < count; i += 4) {
            a += data[i];
            b += data[i + 1];
            c += data[i + 2];
            d += data[i + 3];
        }
        benchmark::DoNotOptimize(a + b + c + d);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(count * sizeof(double)));
}
BENCHMARK(BM_SequentialReadBandwidth)->Unit(benchmark::kMillisecond);

static void BM_StrayLightPerFrame(benchmark::State &state)
{
    // Needed here because this benchmark opens no device and so does not pass through
    // openBenchDevice.
    static QuietLog quiet;
    const int n = int(state.range(0));
    SpectrometerManager::resetInstance();
    SpectrometerManager *manager = SpectrometerManager::getInstance();
    manager->setStrayLightEnabled(true);
    // The matrix is filed under the same key that strayLightCorrection is given in the loop; the
    // two must match.
    manager->setStrayLightMatrix("BENCH-1", randomMatrix(n, 7));
    const QVector<double> source = randomFrame(n, 1000, 60000, 3);
    QVector<double> frame;
    for (auto _ : state) {
        // Restores the uncorrected frame, since the correction works in place and would otherwise
        // be applied again to its own result.
        frame = source;
        manager->strayLightCorrection("BENCH-1", frame);
        benchmark::DoNotOptimize(frame.data());
    }
    // One matrix pass at n = 2048 counts as 2048 · 2048 · 8 = 33,554,432 bytes. The leading
    // int64_t keeps the whole product in 64 bits.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n) * n * 8);
}
BENCHMARK(BM_StrayLightPerFrame)->Arg(512)->Arg(2048)->Arg(4096)->Unit(benchmark::kMicrosecond);

static void BM_NonlinearPerFrame(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QString key = openBenchDevice(n);
    SpectrometerManager *manager = SpectrometerManager::getInstance();
    manager->setNonlinearCorrectionEnabled(key, true);
    // Fetched once, so the lookup of the device record is not part of the per-frame time.
    const SPECTROMETER_DEVICE_INFO record = manager->getDeviceInfo(key);
    const QVector<double> source = randomFrame(n, 5001, 53999, 5);  // every value inside the window
    QVector<double> frame;
    for (auto _ : state) {
        frame = source;
        manager->nonlinearCorrection(key, record, frame);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_NonlinearPerFrame)->Arg(2048)->Arg(4096)->Unit(benchmark::kMicrosecond);

namespace {
// A 2048×2048 sl_map.csv as a calibration writes it, in a temporary folder.
const QString &slMapFile()
{
    // dir must be declared before path, whose initializer uses it. Both are built on the first
    // call and shared by the two sl_map benchmarks; the folder is removed when the process ends.
    // Callers fetch the path before their loop, so writing the file is not timed.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.path() + "/sl_map.csv";
        QFile file(p);
        file.open(QIODevice::WriteOnly);
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> value(-1e-3, 1e-3);
        for (int j = 0; j < 2048; ++j) {
            QByteArray line;
            for (int i = 0; i < 2048; ++i) {
                // A comma goes before each value but the first, giving 2048 values and 2047 commas
                // per line with no trailing empty field.
                if (i)
                    line += ',';
                line += QByteArray::number(value(rng), 'g', 10);
            }
            line += '\n';
            file.write(line);
        }
        return p;
    }();
    return path;
}
} // namespace

static void BM_SlMapRawRead2048(benchmark::State &state)
{
    const QString path = slMapFile();
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        // Reads the bytes without parsing them, as the floor against which BM_SlMapParse2048 can
        // be compared.
        benchmark::DoNotOptimize(file.readAll().size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFile(path).size());
}
BENCHMARK(BM_SlMapRawRead2048)->Unit(benchmark::kMillisecond);

static void BM_SlMapParse2048(benchmark::State &state)
{
    const QString path = slMapFile();
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly | QIODevice::Text);
        // The time covers reading the file as well as parsing it; the raw read benchmark shows how
        // much of it is the read.
        const StrayLightMatrix m = CorrectionCoefReaderThread::parseStrayLightMap(file.readAll());
        benchmark::DoNotOptimize(m.rowCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFile(path).size());
}
BENCHMARK(BM_SlMapParse2048)->Unit(benchmark::kMillisecond);

// One getFormattedSpectrum of a 2048-pixel device: 10 frames averaged, each
// corrected for stray light and non-linearity, then the noise figure.
static void BM_GetFormattedSpectrum2048(benchmark::State &state)
{
    const QString key = openBenchDevice(2048);
    SpectrometerManager *manager = SpectrometerManager::getInstance();
    manager->setStrayLightEnabled(true);
    // Stored under the key that openBenchDevice returned, with a side equal to the device's 2048
    // pixels. The two noise vectors below have that length too.
    manager->setStrayLightMatrix(key, randomMatrix(2048, 9));
    manager->setNonlinearCorrectionEnabled(key, true);
    manager->setSoftAverage(key, int(state.range(0)));
    manager->setIntegrationTime(key, 100000);
    manager->setNoiseFigure(key, QVector<double>(2048, 0.2), QVector<double>(2048, 1500.0));
    QVector<double> out;
    for (auto _ : state)
        benchmark::DoNotOptimize(manager->getFormattedSpectrum(key, out));
    // Counts frames, not spectra: with an average of 10, 100 iterations are 1000 frames, which
    // kIsRate then divides by the measured time.
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()) * double(state.range(0)),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetFormattedSpectrum2048)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
