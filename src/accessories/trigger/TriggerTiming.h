#pragma once

#include <QString>
#include <QVector>

#include <cstdint>

// The kind of a trigger-board row: the trigger source, one of the eight channels,
// or an output (Q_OUT, CLK) of one of the two lasers.
enum TriggerItemKind {
    TriggerSourceKind = 0,
    TriggerChannelKind = 1,
    TriggerLaserKind = 2,
};

// A time as the board takes it: four separate 16-bit counts. Nothing carries
// from one part into the next (1100 ms stays 1100 ms).
struct TriggerTime
{
    uint16_t seconds = 0;
    uint16_t milliseconds = 0;
    uint16_t microseconds = 0;
    uint16_t tenNanoseconds = 0;
};

// The two words a time travels in:
//   word 1 = seconds | milliseconds << 16,  word 2 = microseconds | tenNanoseconds << 16.
struct TriggerWords
{
    uint32_t word1 = 0;
    uint32_t word2 = 0;
};

namespace TriggerTiming {

TriggerWords toWords(const TriggerTime &time);

// One channel or laser row as inheritance sees it: its canonical name, the name
// it inherits from (its own when none) and its own time.
struct Row
{
    QString name;
    QString inheritFrom;
    TriggerTime time;
};

enum class ChainStatus {
    Ok,
    // A summed part beyond 65535: sent wrapped, the board would wait far shorter.
    Overflow,
    // The chain came back to a row already followed.
    Loop,
};

struct ChainResult
{
    TriggerWords words;
    ChainStatus status = ChainStatus::Ok;
};

// The start words plus the own time of `start` and of every row along its chain:
// the row named by inheritFrom (first match in `rows`, exact case), then the one it
// names, until a row inherits from itself or from no row of the list. Each 16-bit
// part is summed on its own and the words hold the sums modulo 65536; the status
// says when a sum went beyond 65535 or the chain looped (following stops at the
// first row met a second time).
ChainResult effectiveTime(const QVector<Row> &rows, const Row &start, TriggerWords base = TriggerWords());

}
