/*
 * Converts between calibration numbers and the fixed-size byte slots that hold them as text.
 * Writing checks the text as a number but stores its characters as typed, while reading back only
 * cuts and decodes without checking for a number.
 */
#include "calibration/MemorySlotText.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace MemorySlotText {

bool toNumber(const QString &text, double *value)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool numberBuffer(const QString &text, QByteArray *buffer)
{
    double value = 0.0;
    const QByteArray bytes = text.toUtf8();
    // Blanks around the number count towards the length, since the untrimmed text is stored. "1.5"
    // becomes 3 characters and 12 zero bytes; a 17-character number is refused.
    if (!toNumber(text, &value) || bytes.size() > WrittenBytes)
        return false;
    *buffer = bytes.leftJustified(WrittenBytes, '\0', true);
    return true;
}

QString decode(const QByteArray &buffer, int count)
{
    if (count < 1)
        return QString();
    const int answered = std::min(count, int(buffer.size()));
    // Shorter answers skip the erased test and go straight to the text.
    if (answered >= 15) {
        bool erased = true;
        for (int i = 0; i < answered && erased; ++i)
            erased = uchar(buffer[i]) == 0x00 || uchar(buffer[i]) == 0xFF;
        if (erased)
            return QString();
    }
    QByteArray text = buffer.left(ReadBytes);
    const int zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    return QString::fromLatin1(text);
}

} // namespace MemorySlotText
