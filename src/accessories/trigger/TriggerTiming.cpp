/*
 * Packs a four-part trigger time into two words and sums the times along an inheritance chain. The
 * sum starts from the caller's base words, takes one row per turn, and is packed again together
 * with its status once the chain ends.
 */
#include "accessories/trigger/TriggerTiming.h"

#include <QSet>

namespace TriggerTiming {

TriggerWords toWords(const TriggerTime &time)
{
    return {uint32_t(time.seconds) | uint32_t(time.milliseconds) << 16,
            uint32_t(time.microseconds) | uint32_t(time.tenNanoseconds) << 16};
}

ChainResult effectiveTime(const QVector<Row> &rows, const Row &start, TriggerWords base)
{
    // Wide sums of each part, so an overflow is seen instead of wrapped away.
    uint64_t parts[4] = {base.word1 & 0xFFFFu, base.word1 >> 16, base.word2 & 0xFFFFu, base.word2 >> 16};
    ChainResult result;
    QSet<QString> followed;
    const Row *row = &start;
    while (true) {
        parts[0] += row->time.seconds;
        parts[1] += row->time.milliseconds;
        parts[2] += row->time.microseconds;
        parts[3] += row->time.tenNanoseconds;
        followed.insert(row->name);
        // Tested before the lookup, which would find this same row again and report a plain end of
        // chain as a loop.
        if (row->inheritFrom == row->name)
            break;
        const Row *next = nullptr;
        for (const Row &candidate : rows) {
            if (candidate.name == row->inheritFrom) {
                next = &candidate;
                break;
            }
        }
        if (!next)
            break;
        if (followed.contains(next->name)) {
            result.status = ChainStatus::Loop;
            break;
        }
        row = next;
    }
    // A loop keeps its status even when a part also overflowed.
    for (uint64_t part : parts)
        if (part > 0xFFFFu && result.status == ChainStatus::Ok)
            result.status = ChainStatus::Overflow;
    // The mask drops the excess: 40000 s + 30000 s = 70000 leaves 4464, with the status Overflow.
    result.words.word1 = uint32_t(parts[0] & 0xFFFFu) | uint32_t(parts[1] & 0xFFFFu) << 16;
    result.words.word2 = uint32_t(parts[2] & 0xFFFFu) | uint32_t(parts[3] & 0xFFFFu) << 16;
    return result;
}

}
