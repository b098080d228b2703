/*
 * Turns the spectra of one scan group into a coloured map image. Both buildMap overloads reduce
 * each spectrum to a number with a grid place and pass the points to layOut. That makes two
 * passes: the first finds the grid size and the extremes, the second fills the cells, since
 * colours cannot be chosen before the scale is known. cellImage and smoothImage then paint the
 * result. Points count rows and columns from 1, while cells are stored row by row from 0, an order
 * layOut, cellImage and csvText must share. No state is kept between calls.
 */
#include "imaging/scan/HyperspectralMap.h"

#include "records/DataSource.h"
#include "records/SpectrumRecord.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcHyperMap, "tarvex.imaging.map")

namespace HyperspectralMap {

namespace {

// A grid side beyond any scan the stage makes: a record whose row or column claims more has no
// place in the map rather than making the build allocate without bound.
constexpr int largestSide = 10000;

// The integer part of a value, kept where the scaling arithmetic cannot overflow.
qint64 truncated(double v)
{
    // NaN would pass through the clamp, and converting it to an integer is undefined. The bound of
    // 1e15 leaves room for the later multiplication by colourCount in 64 bits.
    if (std::isnan(v))
        return 0;
    return qint64(std::clamp(v, -1e15, 1e15));
}

struct PointValue
{
    int row = 0;
    int column = 0;
    bool hasValue = false;
    double value = 0.0;
};

// False means the spectrum has no value at the wanted position. An area always yields a number, 0
// for empty arrays.
bool valueOf(const QVector<double> &x, const QVector<double> &y, const MapSettings &settings, double *value)
{
    if (settings.quantity == Quantity::PeakIntensity)
        return peakIntensity(x, y, settings.position, value);
    *value = peakArea(x, y, settings.start, settings.end);
    return true;
}

MapResult layOut(const QVector<PointValue> &points, const MapSettings &settings)
{
    MapResult map;
    map.memberCount = points.size();
    for (const PointValue &p : points) {
        // Points without a valid place carry row and column 0, so they raise memberCount but never
        // the size. A placed point without a value still enlarges the grid.
        map.rows = std::max(map.rows, p.row);
        map.columns = std::max(map.columns, p.column);
        if (p.hasValue) {
            ++map.valueCount;
            map.runningMaximum = std::max(map.runningMaximum, p.value);
            map.runningMinimum = std::min(map.runningMinimum, p.value);
        }
    }
    qCDebug(lcHyperMap).noquote() << "item-" << map.memberCount << "count-" << map.valueCount;
    if (map.rows <= 0 || map.columns <= 0) {
        map.rows = map.columns = 0;
        return map;
    }
    // Both sides are limited to largestSide, so the product is at most 100,000,000 and fits an
    // int.
    const int cells = map.rows * map.columns;
    map.values.fill(0.0, cells);
    map.present.fill(false, cells);
    // Cells without a value keep index 0 and are painted like the lowest colour; only present
    // tells them apart.
    map.indices.fill(0, cells);
    map.scale = scaleFor(settings.scale, map.runningMaximum, map.runningMinimum, settings.customMaximum,
                         settings.customMinimum);
    for (const PointValue &p : points) {
        if (!p.hasValue)
            continue;
        // Row 2, column 3 in a map of 5 columns is cell 1 × 5 + 2 = 7. If two points claim the
        // same cell the later one wins, though both have counted towards the extremes.
        const int cell = (p.row - 1) * map.columns + (p.column - 1);
        map.values[cell] = p.value;
        map.present[cell] = true;
        map.indices[cell] = uchar(colourIndex(p.value, settings.scale, map.scale));
    }
    map.image = smoothImage(cellImage(map.rows, map.columns, map.indices, colourTable(settings.colourMap)),
                            settings.smoothRange, settings.smoothLevel, settings.colourMap);
    map.made = !map.image.isNull();
    return map;
}

// Also catches records whose row or column text is not a number, since toInt gives 0 for them.
bool gridPlace(int row, int column)
{
    return row >= 1 && column >= 1 && row <= largestSide && column <= largestSide;
}

} // namespace

QVector<QRgb> colourTable(int map)
{
    QVector<QRgb> table(colourCount);
    for (int i = 0; i < colourCount; ++i) {
        // The multicolour map has four ramps of 64 steps, and j is the place within a ramp. Index
        // 100 lies in the second with j = 36, giving (0, 255, 111).
        const int j = i % 64;
        switch (map) {
        case 0:
            if (i < 64)
                table[i] = qRgb(0, 4 * j, 255);
            else if (i < 128)
                table[i] = qRgb(0, 255, 255 - 4 * j);
            else if (i < 192)
                table[i] = qRgb(4 * j, 255, 0);
            else
                table[i] = qRgb(255, 255 - 4 * j, 0);
            break;
        case 1:
            table[i] = qRgb(i, 0, 0);
            break;
        case 2:
            table[i] = i < 150 ? qRgb(int(i * 1.7), i, 0) : qRgb(255, i, 0);
            break;
        case 3:
            table[i] = qRgb(0, 0, i);
            break;
        default:
            table[i] = qRgb(i, i, i);
            break;
        }
    }
    return table;
}

QImage colourBar(const QVector<QRgb> &table)
{
    QImage bar(colourCount, 1, QImage::Format_Indexed8);
    bar.setColorTable(table);
    uchar *line = bar.scanLine(0);
    // The bar runs from the highest index at the left to 0 at the right.
    for (int k = 0; k < colourCount; ++k)
        line[k] = uchar(colourCount - 1 - k);
    return bar;
}

bool peakIntensity(const QVector<double> &x, const QVector<double> &y, double position, double *value)
{
    const int n = std::min(x.size(), y.size());
    for (int c = 0; c + 1 < n; ++c) {
        // The interval is open on the left and closed on the right, and the left sample is taken
        // without interpolation. With x = 100, 101, 102, position 101 yields the intensity at 100.
        // A position at or before the first x, or beyond the last, finds nothing and leaves *value
        // untouched.
        if (x[c] < position && position <= x[c + 1]) {
            *value = y[c];
            return true;
        }
    }
    return false;
}

double peakArea(const QVector<double> &x, const QVector<double> &y, double start, double end)
{
    const int n = std::min(x.size(), y.size());
    if (n == 0)
        return 0.0;
    double sum = 0.0;
    double left = 0.0;
    double right = 0.0;
    for (int i = 0; i < n; ++i) {
        if (!(x[i] > start))
            continue;
        // An exact zero means "not taken yet", so a zero intensity at an edge passes the choice on.
        if (left == 0.0)
            left = i > 0 ? y[i - 1] : 0.0;
        if (x[i] > end) {
            if (right == 0.0)
                right = y[i];
        } else if (i > 0) {
            sum += (x[i] - x[i - 1]) * std::abs(y[i]);
        }
    }
    return std::max(0.0, sum - (end - start) * (left + right) * 0.5);
}

Scale scaleFor(ScaleMode mode, double runningMaximum, double runningMinimum, int customMaximum, int customMinimum)
{
    Scale s;
    switch (mode) {
    case ScaleMode::Maximised:
        s = Scale();
        return s;
    case ScaleMode::Automatic:
        // Halving the int range keeps the "lower + 1" further down from overflowing.
        s.maximum = int(std::clamp(truncated(runningMaximum), qint64(INT_MIN / 2), qint64(INT_MAX / 2)));
        s.minimum = int(std::clamp(truncated(runningMinimum), qint64(INT_MIN / 2), qint64(INT_MAX / 2)));
        s.middle = int(std::clamp(truncated((runningMaximum + runningMinimum) * 0.5), qint64(INT_MIN / 2),
                                  qint64(INT_MAX / 2)));
        break;
    case ScaleMode::Custom:
        s.maximum = customMaximum;
        s.minimum = customMinimum;
        // Added in 64 bits because two large custom bounds could exceed an int.
        s.middle = int((qint64(customMaximum) + customMinimum) / 2);
        break;
    }
    // The labels keep the bounds as found; the colours need a span.
    s.upper = s.maximum;
    s.lower = s.minimum;
    // A flat map with both bounds at 500 gets the colour span 500 to 501, which avoids a division
    // by zero in colourIndex. Custom bounds given in reverse, such as maximum 100 and minimum 300,
    // become 300 to 301.
    if (qint64(s.upper) - s.lower <= 0)
        s.upper = s.lower + 1;
    return s;
}

int colourIndex(double value, ScaleMode mode, const Scale &scale)
{
    qint64 q = 0;
    if (mode == ScaleMode::Maximised) {
        // This mode ignores the scale passed in and spreads 0 to 65535 over the table.
        q = truncated(value) * colourCount / 65535;
    } else {
        const qint64 lower = scale.lower;
        const qint64 upper = std::max<qint64>(scale.upper, lower + 1);
        const qint64 c = std::clamp(truncated(value), lower, upper);
        q = (c - lower) * colourCount / (upper - lower);
    }
    // q runs from 0 to colourCount, one value more than there are indices. Taking one off puts the
    // upper bound on the last colour, while q = 0 and q = 1 share the first.
    const qint64 index = q > 0 ? q - 1 : q;
    // Values beyond the scale (an 18-bit device above 65535, a negative corrected value) take the
    // last or first colour instead of wrapping round the table.
    return int(std::clamp<qint64>(index, 0, colourCount - 1));
}

MapResult buildMap(const DataSource &store, const QUuid &groupId, const MapSettings &settings, int dataKind)
{
    // One pass over the records finds the members and their arrays by index.
    const QList<QVector<double>> xs = store.getXAxisList(dataKind);
    const QList<QVector<double>> &ys = store.getYDataList(dataKind);
    QVector<PointValue> points;
    // A null id would otherwise match records whose group id cannot be read as a UUID.
    if (groupId.isNull())
        return layOut(points, settings);
    for (int i = 0; i < store.count(); ++i) {
        const SpectrumRecord &record = store.recordAt(i);
        // The last condition skips the group's head record, whose id equals the group id.
        if (!record.contains(RecordKey::GroupId) || record.value(RecordKey::GroupId).toUuid() != groupId
            || record.value(RecordKey::Id).toUuid() == groupId)
            continue;
        PointValue p;
        const int row = record.value(RecordKey::Row).toString().toInt();
        const int column = record.value(RecordKey::Column).toString().toInt();
        if (gridPlace(row, column)) {
            p.row = row;
            p.column = column;
        }
        // A record without arrays remains a member with a place but no value, leaving a gap in the
        // map instead of shrinking it.
        if (p.row > 0 && i < xs.size() && i < ys.size())
            p.hasValue = valueOf(xs[i], ys[i], settings, &p.value);
        points.append(p);
    }
    return layOut(points, settings);
}

MapResult buildMap(const QVector<MapPoint> &input, const MapSettings &settings)
{
    QVector<PointValue> points;
    points.reserve(input.size());
    for (const MapPoint &m : input) {
        PointValue p;
        if (gridPlace(m.row, m.column)) {
            p.row = m.row;
            p.column = m.column;
            p.hasValue = valueOf(m.x, m.y, settings, &p.value);
        }
        // Points off the grid are kept as well, so that memberCount covers the whole input.
        points.append(p);
    }
    return layOut(points, settings);
}

QImage cellImage(int rows, int columns, const QVector<uchar> &indices, const QVector<QRgb> &table)
{
    if (rows <= 0 || columns <= 0)
        return QImage();
    QImage indexed(columns, rows, QImage::Format_Indexed8);
    if (indexed.isNull())
        return QImage();
    indexed.setColorTable(table);
    for (int r = 0; r < rows; ++r) {
        uchar *line = indexed.scanLine(r);
        for (int c = 0; c < columns; ++c) {
            const int cell = r * columns + c;
            // A short index list is padded with the first colour instead of being read past its
            // end.
            line[c] = cell < indices.size() ? indices[cell] : 0;
        }
    }
    return indexed.convertToFormat(QImage::Format_RGB888);
}

int kernelSide(int range, int level)
{
    // Zero stands for no smoothing. Level becomes the blur's sigma, and OpenCV would replace a
    // sigma of 0 with one derived from the kernel size.
    if (range <= 0 || level == 0)
        return 0;
    // GaussianBlur accepts only odd kernel sides, so a range of 4 becomes 5.
    return range % 2 == 0 ? range + 1 : range;
}

QImage smoothImage(const QImage &rgb, int range, int level, int colourMap)
{
    const int side = kernelSide(range, level);
    if (side == 0 || rgb.isNull())
        return rgb;
    QImage work = rgb.convertToFormat(QImage::Format_RGB888);
    // The matrix shares the image's memory without copying, so it needs the real line length,
    // which QImage pads to 4 bytes. The non-const bits() detaches work first, so the conversion in
    // place leaves the caller's image unchanged.
    cv::Mat pixels(work.height(), work.width(), CV_8UC3, work.bits(), size_t(work.bytesPerLine()));
    // Exchanges red and blue for all that follows; rgbSwapped at the end puts them back.
    cv::cvtColor(pixels, pixels, cv::COLOR_BGR2RGB);
    // Enlarging comes before the blur, so the kernel is measured in enlarged pixels: a side of 5
    // spans half a grid cell.
    const cv::Size enlarged(work.width() * 10, work.height() * 10);
    cv::Mat out;
    if (colourMap == 0) {
        // The multicolour map blends along the hue, not through the grey between its colours.
        cv::Mat hsv;
        cv::cvtColor(pixels, hsv, cv::COLOR_RGB2HSV);
        cv::Mat big;
        cv::resize(hsv, big, enlarged, 0, 0, cv::INTER_LANCZOS4);
        cv::GaussianBlur(big, big, cv::Size(side, side), double(level), 0, cv::BORDER_DEFAULT);
        cv::cvtColor(big, out, cv::COLOR_HSV2RGB);
    } else {
        cv::resize(pixels, out, enlarged, 0, 0, cv::INTER_LANCZOS4);
        cv::GaussianBlur(out, out, cv::Size(side, side), double(level), 0, cv::BORDER_DEFAULT);
    }
    // This view only borrows the matrix's memory, which is freed on return. The swapped image is a
    // copy with pixels of its own.
    const QImage view(out.data, out.cols, out.rows, int(out.step), QImage::Format_RGB888);
    return view.rgbSwapped();
}

bool cellAt(double px, double py, double width, double height, int rows, int columns, int *row, int *column)
{
    if (rows <= 0 || columns <= 0 || width <= 0 || height <= 0)
        return false;
    // The right and bottom edges count as inside. With 4 columns over a width of 100, px 60 gives
    // column 2, and px 100 gives 4, which the minimum brings back to 3.
    if (px < 0 || py < 0 || px > width || py > height)
        return false;
    *column = std::min(columns - 1, int(px / (width / columns)));
    *row = std::min(rows - 1, int(py / (height / rows)));
    return true;
}

QString csvText(const MapResult &map)
{
    QString text;
    if (map.columns <= 0)
        return text;
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.columns; ++c) {
            const int cell = r * map.columns + c;
            // A cell without a value stays blank between its commas, so it differs from a measured
            // 0. Each cell ends with a comma, the last included: 3, nothing, 5 becomes "3,,5,".
            if (map.hasValue(cell))
                text += QString::number(map.values[cell], 'g', 6);
            text += QLatin1Char(',');
        }
        text += QLatin1Char('\n');
    }
    return text;
}

QString csvPathFor(const QString &imagePath)
{
    const QFileInfo info(imagePath);
    const QString suffix = info.suffix();
    // Only the last suffix and its dot are cut: "map.v2.png" leads to "map.v2.csv". Without a
    // suffix, ".csv" is simply appended.
    const QString base = suffix.isEmpty() ? imagePath : imagePath.left(imagePath.size() - suffix.size() - 1);
    return base + QStringLiteral(".csv");
}

QByteArray imageFormatFor(const QString &path)
{
    // Any suffix other than png, or none at all, selects JPG.
    return QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0 ? "PNG" : "JPG";
}

} // namespace HyperspectralMap
