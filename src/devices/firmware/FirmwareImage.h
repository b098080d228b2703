#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The decrypted firmware upgrade file: a 56-byte header (version 1, the
// descriptor's length and its checksum), the descriptor (each part's length,
// offset and MD5) and the two parts. Plain functions, so the upgrade thread and
// the fuzzing harness read files alike.
namespace FirmwareImage {
constexpr int HeaderSize = 56;
constexpr int DescriptorUsed = 584;
constexpr int MinimumSize = HeaderSize + DescriptorUsed; // 640
// Bytes per packet of each part; a part's packet count must fit 16 bits.
constexpr int Part1Chunk = 60;
constexpr int Part2Chunk = 32;

// Checks a decrypted upgrade file: header, descriptor checksum, both parts inside
// the data and of a packet count the announcement can carry, and their MD5.
// On success the parts are in part1 and part2; else false with the operator's
// text in error. progress, when given, sees the percentages reached.
bool verify(const QByteArray &data, QString &error, QByteArray &part1, QByteArray &part2,
            const std::function<void(int)> &progress = {});
}
