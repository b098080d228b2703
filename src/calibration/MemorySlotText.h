#pragma once

#include <QByteArray>
#include <QString>

// The text slots of a spectrometer's memory (16 bytes each): how a number is stored in one and
// how a slot read back becomes text.
namespace MemorySlotText {

// The bytes a slot is written with.
constexpr int WrittenBytes = 15;
// The bytes a slot is read with.
constexpr int ReadBytes = 16;

// A number written as text the way the slots and the calibration fields hold it: C locale, no
// group separators, blanks around it allowed; false for anything else, infinities and NaN included.
bool toNumber(const QString &text, double *value);

// The text as UTF-8 followed by zero bytes to WrittenBytes; false (buffer untouched) when the text
// does not read as a number in the C locale or needs more than WrittenBytes bytes, since a cut
// text would store another number.
bool numberBuffer(const QString &text, QByteArray *buffer);

// The text of a slot read with `count` bytes answered: empty for a count below 1 or an erased slot
// (at least 15 bytes answered, all 0x00 or 0xFF); otherwise the bytes up to the first zero byte
// (at most ReadBytes) as Latin-1.
QString decode(const QByteArray &buffer, int count);

} // namespace MemorySlotText
