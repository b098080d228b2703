/*
 * Times the laser codec alone on in-memory data: two benchmarks build requests, two decode replies
 * made of constant filler bytes. Fixed inputs are made before the timed loop, and DoNotOptimize
 * keeps each result in use so the compiler cannot drop the call.
 */
#include "lasers/common/LaserCodec.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_LaserEncodeSetPower(benchmark::State &state)
{
    double power = 0;
    for (auto _ : state) {
        LaserRequest r = LaserCodec::setPower(power, LaserRequestForm::Current);
        benchmark::DoNotOptimize(r);
        // Each pass encodes another value (0, 0.5, 1.0 and so on, with no upper limit), so the
        // encoding cannot be folded into a constant.
        power += 0.5;
    }
}
BENCHMARK(BM_LaserEncodeSetPower);

static void BM_LaserEncodeLDTable(benchmark::State &state)
{
    double values[25];
    for (int i = 0; i < 25; ++i)
        values[i] = 0.1 * i;
    for (auto _ : state) {
        LaserRequest r = LaserCodec::writeAllLDVoltage(values);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(state.iterations() * 102);
}
BENCHMARK(BM_LaserEncodeLDTable);

static void BM_LaserDecodeLDTable(benchmark::State &state)
{
    // The table is decoded from two replies, 64 + 36 = 100 bytes together, the size counted per
    // pass below.
    const std::vector<std::uint8_t> first(64, 0x3F), second(36, 0x40);
    double values[25];
    for (auto _ : state) {
        LaserCodec::ldVoltagesFrom(LaserReply{first.data(), first.size()}, LaserReply{second.data(), second.size()},
                                   values);
        benchmark::DoNotOptimize(values);
    }
    state.SetBytesProcessed(state.iterations() * 100);
}
BENCHMARK(BM_LaserDecodeLDTable);

static void BM_LaserDecodeFactoryRecord(benchmark::State &state)
{
    const std::vector<std::uint8_t> joined(130, 0x5A);
    FACTORY_INFORMATION record;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LaserCodec::factoryInfoFrom(LaserReply{joined.data(), joined.size()}, record));
        benchmark::DoNotOptimize(record);
    }
    state.SetBytesProcessed(state.iterations() * 90);
}
BENCHMARK(BM_LaserDecodeFactoryRecord);
