/*
 * Turns a text of "name=value" lines into fixed-size byte pages and writes them to a device's
 * EEPROM. read() hands the file's bytes to parse(), which checks the lines and keeps their values;
 * pages() encodes the kept values, and writePages() sends the result page by page. A failed parse
 * leaves the values of the previous one in place, so pages() still encodes those.
 */
#include "devices/spectrometer/UspParameterFile.h"
#include "app/RegularFileReading.h"

#include "devices/spectrometer/SpectrometerManager.h"

#include <QFile>

#include <cstdint>

namespace {

// The value of a "name=value" line, or a null string when the line has no "=".
QString lineValue(const QString &line)
{
    const int equals = line.indexOf('=');
    if (equals < 0)
        return QString();
    // A second "=" ends the value: "a=b=c" gives "b".
    const int next = line.indexOf('=', equals + 1);
    const QString value = next < 0 ? line.mid(equals + 1) : line.mid(equals + 1, next - equals - 1);
    // An empty value must not be null, because parse() takes null to mean that "=" is missing.
    return value.isNull() ? QString("") : value;
}

// A decimal number with white space around it; what does not parse is 0. Only
// the low 16 bits go to the device.
uint16_t pageNumber(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    // Masking wraps instead of clamping: 65537 becomes 1 and -1 becomes 0xFFFF.
    return ok ? uint16_t(quint64(value) & 0xFFFFu) : 0;
}

void putLittleEndian(QByteArray &bytes, int at, uint16_t value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}

} // namespace

UspParameterFile::Error UspParameterFile::parse(const QByteArray &content, int *line)
{
    QByteArray text = content;
    text.replace("\r\n", "\n");
    QStringList lines = QString::fromUtf8(text).split('\n');
    // A final line end starts no line of its own.
    if (lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() < kNumbersLine) {
        if (line)
            *line = lines.size();
        return Error::TooFewLines;
    }
    const auto valueOf = [&](int number, QString *value) {
        *value = lineValue(lines[number - 1]);
        // Set before the check, so that any later error about this line already reports its
        // number.
        if (line)
            *line = number;
        return !value->isNull();
    };

    QStringList newTexts;
    for (int n = 1; n <= kTextPages; ++n) {
        QString value;
        if (!valueOf(n, &value))
            return Error::MissingEquals;
        // Counted in UTF-8 bytes, as pages() stores them; "é" takes two.
        if (value.toUtf8().size() > kPageBytes)
            return Error::TextTooLong;
        newTexts << value;
    }
    QString flags;
    if (!valueOf(kFlagsLine, &flags))
        return Error::MissingEquals;
    const QStringList newFlags = flags.split(',');
    if (newFlags.size() != 4)
        return Error::FlagsLineElements;
    QString numbers;
    if (!valueOf(kNumbersLine, &numbers))
        return Error::MissingEquals;

    // Members change only from here on, once no check can fail.
    texts = newTexts;
    flagsLine = newFlags;
    numbersLine = numbers.split(',');
    if (line)
        *line = 0;
    return Error::None;
}

UspParameterFile::Error UspParameterFile::read(const QString &path, int *line)
{
    QFile file(path);
    if (!openRegularFile(file, QIODevice::ReadOnly)) {
        if (line)
            *line = 0;
        return Error::CannotOpen;
    }
    return parse(file.readAll(), line);
}

QVector<UspParameterFile::Page> UspParameterFile::pages() const
{
    QVector<Page> result;
    for (int n = 0; n < kTextPages; ++n) {
        // Before a successful parse value(n) is empty, which gives a page of zeros.
        QByteArray bytes = texts.value(n).toUtf8().left(kPageBytes);
        bytes.append(QByteArray(kPageBytes - bytes.size(), '\0'));
        result.append(Page{n, bytes});
    }

    QByteArray flags(kPageBytes, '\0');
    // The match is exact: "enabled" or " Enabled" gives 0.
    flags[0] = char(flagsLine.value(0) == QLatin1String("Enabled") ? 1 : 0);
    flags[1] = char(flagsLine.value(1) == QLatin1String("Enabled") ? 1 : 0);
    putLittleEndian(flags, 2, pageNumber(flagsLine.value(2)));
    putLittleEndian(flags, 4, pageNumber(flagsLine.value(3)));
    result.append(Page{kFlagsPage, flags});

    // Every element but the last is used: a line ending in "," uses all it lists.
    QByteArray numbers(kPageBytes, '\0');
    // "5,7," splits into three elements, so 5 and 7 are used; "5,7" uses only 5. Unused pairs
    // become 0xFFFF, and an empty list gives -1, which leaves all of them unused.
    const int used = numbersLine.size() - 1;
    for (int i = 0; i < kNumberPairs; ++i)
        putLittleEndian(numbers, 2 * i, i < used ? pageNumber(numbersLine[i]) : 0xFFFF);
    result.append(Page{kNumbersPage, numbers});
    return result;
}

// Returns -1 when all pages were written, else the slot of the first page not moved in full; pages
// before it stay written. The pause also follows the last page.
int UspParameterFile::writePages(SpectrometerManager &manager, const QString &key, const QVector<Page> &pages,
                                 const std::function<void(int)> &pause)
{
    for (const Page &page : pages) {
        const int moved = manager.writeEEPROMSlot(key, page.slot,
                                                  reinterpret_cast<const uint8_t *>(page.bytes.constData()),
                                                  kPageBytes);
        if (moved != kPageBytes)
            return page.slot;
        if (pause)
            pause(kPagePauseMs);
    }
    return -1;
}
