/*
 * Walks a MIC scan text line by line and turns it into calls on a handler. Lines holding "##" only
 * change the state kept in read: label values, axis, grid sizes and the begin flag. The first
 * other line after a begin label becomes a group's x values, and later lines become its points.
 * Group and point lines share one number parser, so their value counts can be compared directly.
 */
#include "fileformats/MicScanReader.h"

#include "fileformats/LineBlocks.h"

#include <QIODevice>
#include <QLatin1String>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <charconv>
#include <cstring>

// Shown to the operator through the import's translation tables.
const char *const MicScanReader::MissingAxis = QT_TRANSLATE_NOOP("FileReaderManager", "缺少 ##X_AXIS:WAVELENGTH 大写标记");
const char *const MicScanReader::MissingColumn = QT_TRANSLATE_NOOP("FileReaderManager", "缺少 ##COLUMN: 大写标记");
const char *const MicScanReader::MissingRow = QT_TRANSLATE_NOOP("FileReaderManager", "缺少 ##ROW: 大写标记");

namespace {

// A field as QString::toDouble reads it (white space at both ends allowed, 0 for
// anything that is not a number), without building a QString per value.
double fieldValue(const char *begin, const char *end)
{
    // Blanks and one leading plus are stripped by hand because std::from_chars accepts neither.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (begin < end && blank(*begin))
        ++begin;
    while (end > begin && blank(end[-1]))
        --end;
    if (begin < end && *begin == '+')
        ++begin;
    double value = 0;
    const auto result = std::from_chars(begin, end, value);
    // The whole field has to be consumed: "12abc" gives 0, not 12, and a number out of double's
    // range gives 0 as well.
    if (result.ec != std::errc() || result.ptr != end)
        return 0;
    return value;
}

// Fields 2 to the last of a comma-separated line, the non-empty ones read as numbers.
QVector<double> lineValues(const char *p, const char *end)
{
    QVector<double> values;
    const char *comma = static_cast<const char *>(memchr(p, ',', size_t(end - p)));
    if (!comma)
        return values;
    // One comma stands before each wanted field, so the commas give an upper limit on the values.
    // For "a,1,,3" that is 3 slots; the empty field is passed over, 1 and 3 are stored, and the
    // final resize cuts the vector to 2.
    const int fields = int(std::count(comma, end, ','));
    values.reserve(fields); // exactly: a resize alone would reserve room to grow
    values.resize(fields);
    double *out = values.data();
    int count = 0;
    p = comma + 1;
    while (true) {
        const char *next = static_cast<const char *>(memchr(p, ',', size_t(end - p)));
        const char *fieldEnd = next ? next : end;
        // A field of blanks alone is not empty here: it takes a slot and reads as 0.
        if (fieldEnd > p)
            out[count++] = fieldValue(p, fieldEnd);
        if (!next)
            break;
        p = next + 1;
    }
    values.resize(count);
    return values;
}

} // namespace

const char *MicScanReader::read(QIODevice &device, Handler &handler)
{
    Labels labels;
    Axis axis = Axis::Unset;
    int rows = 0;    // "##ROW:": X positions per grid row
    int columns = 0; // "##COLUMN:"
    bool begin = false;
    bool inGroup = false;
    int rowCounter = 0;
    int columnCounter = 0;
    QVector<double> x;

    LineBlocks lines(device);
    const char *lineBegin = nullptr;
    const char *lineEnd = nullptr;
    while (lines.next(lineBegin, lineEnd)) {
        // Borrows the line's bytes without copying them, so it must not outlive this pass of the
        // loop.
        const QByteArray line = QByteArray::fromRawData(lineBegin, int(lineEnd - lineBegin));
        if (line.contains("##")) {
            // Each label is taken out of the text before the next is looked for.
            QString text = QString::fromUtf8(lineBegin, int(lineEnd - lineBegin));
            // The marker is matched without its colon but removed with it. The value is all the
            // text then left on the line, untrimmed.
            auto take = [&text](const char *marker, const char *label, QByteArray *value, bool *present) {
                if (!text.contains(QLatin1String(marker)))
                    return;
                text.remove(QLatin1String(label));
                *value = text.toUtf8();
                *present = true;
            };
            take("##LASERLENGTH", "##LASERLENGTH:", &labels.laserLength, &labels.hasLaserLength);
            take("##LASERLEVEL", "##LASERLEVEL:", &labels.laserLevel, &labels.hasLaserLevel);
            take("##INTGRTIME", "##INTGRTIME:", &labels.intgrTime, &labels.hasIntgrTime);
            if (text.contains(QLatin1String("##X_AXIS")))
                axis = text.contains(QLatin1String("WAVELENGTH")) ? Axis::Wavelength : Axis::RamanShift;
            if (text.contains(QLatin1String("##ROW"))) {
                text.remove(QLatin1String("##ROW:"));
                // Text that is no integer gives 0, which the checks at the next group treat like a
                // missing label.
                rows = text.trimmed().toInt();
            }
            if (text.contains(QLatin1String("##COLUMN"))) {
                text.remove(QLatin1String("##COLUMN:"));
                columns = text.trimmed().toInt();
            }
            if (text.contains(QLatin1String("##Begin")) || text.contains(QLatin1String("##begin")) ||
                text.contains(QLatin1String("##BEGIN")))
                begin = true;
            continue;
        }
        // The labels are checked at the x line, not at the begin label, so they may also stand
        // between the two.
        if (begin) {
            if (axis == Axis::Unset)
                return MissingAxis;
            if (columns == 0)
                return MissingColumn;
            if (rows == 0)
                return MissingRow;
            begin = false;
            x = lineValues(lineBegin, lineEnd);
            inGroup = true;
            // The counters are not reset, so a second group carries on at the grid position the
            // first one reached.
            handler.group(labels, axis, x, rowCounter, columnCounter);
            continue;
        }
        if (!inGroup)
            continue;
        QVector<double> y = lineValues(lineBegin, lineEnd);
        // Leaves before the counter moves, so a skipped line uses up no grid position.
        if (y.size() != x.size())
            continue;
        handler.point(labels, rowCounter + 1, ++columnCounter, y);
        // With rows = 3 the points are numbered (1,1), (1,2), (1,3), then (2,1).
        if (columnCounter == rows) {
            ++rowCounter;
            columnCounter = 0;
        }
    }
    return nullptr;
}
