/*
 * Measures the throughput of the firmware upgrade's byte work: decryption, MD5 and the two packet
 * checksums. Each benchmark fills one buffer before its loop and processes it unchanged on every
 * pass, so the passes are alike. Results are only kept from being optimised away, not checked for
 * correctness.
 */
#include "app/Crc16Modbus.h"
#include "devices/firmware/FirmwareCrypto.h"
#include "devices/firmware/VtYmodem.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

namespace {
// Keeps the low eight bits of i * 37, so index 7 gives 259 - 256 = 3. As 37 is odd, all 256 byte
// values occur before the pattern repeats. The product is an int, which limits size to about 58
// million bytes.
QByteArray filled(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char(i * 37);
    return b;
}
} // namespace

// Decrypting the largest upgrade file the dialog takes (4 MB).
static void BM_FirmwareDecrypt4MB(benchmark::State &state)
{
    const QByteArray data = filled(4194304);
    for (auto _ : state) {
        QByteArray plain = FirmwareCrypto::decrypt(data, "QWERTY20240101");
        benchmark::DoNotOptimize(plain.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(data.size()));
}
BENCHMARK(BM_FirmwareDecrypt4MB)->Unit(benchmark::kMillisecond);

static void BM_FirmwareMd5_4MB(benchmark::State &state)
{
    // Same size and pattern as the decryption input, so the two byte rates can be compared
    // directly.
    const QByteArray data = filled(4194304);
    for (auto _ : state) {
        QByteArray digest = FirmwareCrypto::md5(data);
        benchmark::DoNotOptimize(digest.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(data.size()));
}
BENCHMARK(BM_FirmwareMd5_4MB)->Unit(benchmark::kMillisecond);

// One part-1 data packet's CRC (index + 60 bytes).
static void BM_FirmwarePacketCrc(benchmark::State &state)
{
    const QByteArray packet = filled(62);
    for (auto _ : state) {
        uint16_t crc = crc16Modbus(reinterpret_cast<const uint8_t *>(packet.constData()), size_t(packet.size()));
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(state.iterations() * 62);
}
BENCHMARK(BM_FirmwarePacketCrc);

// A 1024-byte YMODEM block's CRC.
static void BM_YmodemBlockCrc(benchmark::State &state)
{
    const QByteArray block = filled(1024);
    for (auto _ : state) {
        uint16_t crc = VtYmodem::crc16(reinterpret_cast<const uint8_t *>(block.constData()), 1024);
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_YmodemBlockCrc);
