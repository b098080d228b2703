// Synchronised reading and the serial spectrometer's receive path.
// The sync cycle runs three simulated devices whose reads take 20, 30 and 50 ms:
// the physical bound of a cycle is the slowest read (50 ms) without a master, and
// the larger of the others' reads and 100 ms plus the master's read with one.
#include "devices/spectrometer/DataSyncManager.h"
#include "devices/spectrometer/SerialSpectrometer.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "platform/zelsdk/ZelSDKWrapper.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

void dropSyncMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

// Three devices, 1 ms integration, reads taking 20, 30 and 50 ms; answers their keys.
QStringList openSyncDevices()
{
    qInstallMessageHandler(dropSyncMessage);
    ZelSDKWrapper *sdk = ZelSDKWrapper::getInstance();
    sdk->resetSimulation();
    SpectrometerManager::resetInstance();
    SpectrometerManager *manager = SpectrometerManager::getInstance();
    manager->setPauseFunction([](int) {});
    const double latencyMs[] = { 20, 30, 50 };
    QStringList keys;
    for (int d = 0; d < 3; ++d) {
        ZelSimDeviceScript s;
        const QByteArray name = QByteArray(1, char('A' + d));
        s.channels = { { "SYNC" + name, "SY~" + name } };
        s.pixelCount = 1024;
        s.wavelengthPolynomial = { 400.0 + 200.0 * d, 0.25 };
        s.darkSlope = 0.0;
        for (int i = 0; i < s.pixelCount; ++i)
            s.darkLevels << 1000.0 + i;   // not flat: a flat frame is read once more
        sdk->attachUsbDevice(d, s);
        QStringList opened;
        manager->openSpectrometer(d, opened);
        keys << opened.value(0);
        manager->setIntegrationTime(keys.last(), 1000);
        sdk->setReadLatencyFactor(d, latencyMs[d]);
    }
    return keys;
}

void syncCycle(benchmark::State &state, bool withMaster)
{
    const QStringList keys = openSyncDevices();
    {
        DataSyncManager sync(keys, { 0, 0 });
        if (withMaster)
            sync.setMaster(keys.first());   // the 20 ms device
        QVector<double> spectrum;
        for (auto _ : state) {
            if (!sync.getSpectrum(spectrum))
                state.SkipWithError("cycle failed");
        }
        state.counters["pixels"] = spectrum.size();
    }
    ZelSDKWrapper::getInstance()->resetSimulation();
    SpectrometerManager::resetInstance();
    qInstallMessageHandler(nullptr);
}

void BM_SyncCycleNoMaster(benchmark::State &state)
{
    syncCycle(state, false);
}

void BM_SyncCycleMaster(benchmark::State &state)
{
    syncCycle(state, true);
}

// Receiving one 4096-pixel spectrum whose every byte needs escaping: the reply
// frame is unescaped and its big-endian counts turned into doubles.
void BM_SerialSpectrumDecodeAllEscaped(benchmark::State &state)
{
    constexpr int Pixels = 4096;
    static const char markers[] = { char(0xBD), char(0xBE), char(0xDB) };
    QByteArray data(1, '\x01');
    for (int i = 0; i < 2 * Pixels; ++i)
        data.append(markers[i % 3]);
    const QByteArray wire = SerialSpectrometer::buildFrame(SerialSpectrometer::makeTemplate(0x20, data));
    std::vector<double> spectrum(Pixels);
    for (auto _ : state) {
        const QByteArray frame = SerialSpectrometer::unescapeFrame(wire);
        SerialSpectrometer::decodeSpectrum(frame.mid(4, frame.size() - 5), spectrum.data(), Pixels, Pixels);
        benchmark::DoNotOptimize(spectrum.data());
    }
    state.counters["wire_bytes"] = wire.size();
    state.SetBytesProcessed(int64_t(state.iterations()) * wire.size());
}

} // namespace

// Bound 50 ms.
BENCHMARK(BM_SyncCycleNoMaster)->Name("devices/spectrometer/sync_cycle/no_master")
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
// Bound max(30, 50, 100 + 20) = 120 ms.
BENCHMARK(BM_SyncCycleMaster)->Name("devices/spectrometer/sync_cycle/master_20ms_device")
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_SerialSpectrumDecodeAllEscaped)->Name("devices/spectrometer/serial_decode_4096_all_escaped")
    ->Unit(benchmark::kMicrosecond);
