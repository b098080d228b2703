#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

// What every spectrum import checks of a file around its read: which reader its own ending
// names, the size bound it is refused beyond before anything is read, a whole read in blocks
// that a cancel stops and that reports how far it has come, and whether the file changed
// while it was read. Plain functions over Qt Core: a worker thread calls them.
namespace ImportFileRead {

// The largest file the import reads: a fixed cap, whatever memory is free. A spectrum file is a
// few megabytes; a large scan grid stays well below it; a record of a file at the cap holds
// about ten times its size in arrays, which a workstation still has.
constexpr qint64 MaxBytes = qint64(256) << 20;

enum class Kind { Unknown, Jcamp, Text, Spc, Mic };

// The reader the file's own ending names (".jdx", ".dx", ".jcamp", ".csv", ".txt", ".spc",
// ".mic", any case); never a folder's name.
Kind kindOfPath(const QString &path);
// The reader a chosen type text names (a dialog's name filter or a drop's type word).
Kind kindOfTypeText(const QString &typeText);

// The size and modification time a file has now; size -1 when it cannot be looked at.
struct Stamp
{
    qint64 size = -1;
    qint64 modifiedNs = 0;
    bool operator==(const Stamp &other) const { return size == other.size && modifiedNs == other.modifiedNs; }
    bool operator!=(const Stamp &other) const { return !(*this == other); }
};
Stamp stampOf(const QString &path);

// Why the file is not read at all, before it is opened: larger than MaxBytes. Empty otherwise.
QString sizeRefusal(const QString &path);

// Reads the file whole in blocks; progress gets 0..1000 as the blocks come. The cause (a
// sentence for the operator) when it is not read: it cannot be opened, it is larger than the
// bound, the operator cancelled, memory ran out, or it changed while it was read. Empty on
// success.
QString readWhole(const QString &path, QByteArray &bytes, const std::atomic<bool> &cancel,
                  const std::function<void(int)> &progress);

// The causes, for readers that do not go through readWhole.
QString cancelledText();
QString changedText();
QString noMemoryText();
// The point (counted from 1) whose value is NaN or an infinity.
QString nonFiniteText(qint64 point);
// The notice of values raised to the intensity floor.
QString flooredText(qint64 count);
// The notice of the lines whose value is NaN, the mark the program's own automatic files write
// where nothing could be measured: those points are left out; lines names the first of them.
QString unmeasuredText(qint64 count, const QString &lines);

} // namespace ImportFileRead
