/*
 * Takes a decrypted upgrade file apart and accepts it only after checks that build on each other.
 * Total size comes first, then version, descriptor length and descriptor checksum, and only then
 * are the descriptor's offsets and lengths used to cut out the parts. Each read therefore relies
 * on a bound established earlier, so the order of the checks must be kept.
 */
#include "devices/firmware/FirmwareImage.h"

#include "devices/firmware/FirmwareCrypto.h"

#include <QCoreApplication>

#include <cstdint>

namespace FirmwareImage {

// The texts keep the upgrade thread's translation context.
namespace {

// Reads low byte first: 0x34 0x12 gives 0x1234. The uint8_t casts stop a signed char from smearing
// its sign over the upper bits. The caller guarantees that at + 1 is inside the array.
uint16_t le16(const QByteArray &b, int at)
{
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

uint32_t le32(const QByteArray &b, int at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16
           | uint32_t(uint8_t(b[at + 3])) << 24;
}

// Where the descriptor places a part, and its digest.
struct PartPlace
{
    int lengthAt;
    int offsetAt;
    int digestAt;
};
// Positions count from the start of the descriptor, not of the file. The 16-byte digest at 24 ends
// at 40, where the fields of part 2 begin.
constexpr PartPlace Part1Place { 8, 16, 24 };
constexpr PartPlace Part2Place { 40, 48, 56 };
constexpr int DigestSize = 16;
constexpr uint64_t MaxPackets = 0xFFFF;  // the announcement carries the count in 16 bits

} // namespace

bool verify(const QByteArray &data, QString &error, QByteArray &part1, QByteArray &part2,
            const std::function<void(int)> &progress)
{
    auto reached = [&progress](int percent) {
        if (progress)
            progress(percent);
    };
    const QString invalid = QCoreApplication::translate("VtFirmwareUpgradesThread", "不是有效的升级文件。");
    if (data.size() < MinimumSize) {
        error = invalid;
        return false;
    }
    if (le16(data, 0) != 1) {
        error = QCoreApplication::translate("VtFirmwareUpgradesThread", "版本异常,不是有效的升级文件。");
        return false;
    }

    const int descriptorLength = le16(data, 2);
    // The lower limit keeps every fixed field position inside the descriptor, the last being the
    // digest at 56 to 71; the upper limit keeps mid from returning fewer bytes than announced.
    if (descriptorLength < DescriptorUsed || HeaderSize + descriptorLength > data.size()) {
        error = invalid;
        return false;
    }
    const QByteArray descriptor = data.mid(HeaderSize, descriptorLength);
    reached(3);
    // qChecksum yields 16 bits while the stored field has 32, so its upper two bytes must be zero
    // to match.
    const uint32_t checksum = qChecksum(descriptor.constData(), uint(descriptor.size()));
    if (checksum != le32(data, 4)) {
        error = QCoreApplication::translate("VtFirmwareUpgradesThread", "文件校验失败。");
        return false;
    }
    reached(6);

    // A part must lie inside the data (computed in 64 bits, so no sum wraps) and
    // fit the 16-bit packet count of its announcement.
    auto takePart = [&](const PartPlace &place, int chunk, QByteArray &out) {
        const uint64_t length = le32(descriptor, place.lengthAt);
        const uint64_t offset = le32(descriptor, place.offsetAt);
        // The packet count is rounded up: 61 bytes in chunks of 60 give (61 + 59) / 60 = 2, and an
        // empty part gives 0. Passing the first test also means both numbers fit an int for the
        // casts below.
        if (offset + length > uint64_t(data.size()) || (length + uint64_t(chunk) - 1) / uint64_t(chunk) > MaxPackets) {
            error = invalid;
            return false;
        }
        out = data.mid(int(offset), int(length));
        // out is filled before its digest is compared, so callers may use a part only when verify
        // returns true. A failed MD5 calculation returns an empty array and ends here as a
        // mismatch.
        if (FirmwareCrypto::md5(out) != descriptor.mid(place.digestAt, DigestSize)) {
            error = QCoreApplication::translate("VtFirmwareUpgradesThread", "文件数据异常。");
            return false;
        }
        return true;
    };
    if (!takePart(Part1Place, Part1Chunk, part1))
        return false;
    reached(12);
    if (!takePart(Part2Place, Part2Chunk, part2))
        return false;
    reached(20);
    return true;
}

} // namespace FirmwareImage
