#include "SerialSpectrometer.h"

#include <benchmark/benchmark.h>

#include <vector>

// Receiving one 4096-pixel spectrum whose every byte needs escaping: the reply
// frame is unescaped and its big-endian counts turned into doubles.
static void BM_SerialSpectrumDecodeAllEscaped(benchmark::State &state)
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
BENCHMARK(BM_SerialSpectrumDecodeAllEscaped)->Name("devices/spectrometer/serial_decode_4096_all_escaped")->Unit(benchmark::kMicrosecond);
