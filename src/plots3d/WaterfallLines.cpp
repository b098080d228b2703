#include "plots3d/WaterfallLines.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

void WaterfallRanges::include(const WaterfallLine &line)
{
    if (line.x.isEmpty() || line.y.isEmpty())
        return;
    // The spectral axis is ascending in wavelength and descending in wave number: the ends
    // of the line bound it either way.
    WaterfallRanges own;
    own.spectralMin = std::min(line.x.first(), line.x.last());
    own.spectralMax = std::max(line.x.first(), line.x.last());
    own.intensityMin = line.y.first();
    own.intensityMax = line.y.first();
    for (double v : line.y) {
        own.intensityMax = std::max(own.intensityMax, v);
        own.intensityMin = std::min(own.intensityMin, v);
    }
    own.measured = true;
    include(own);
}

void WaterfallRanges::include(const WaterfallRanges &other)
{
    if (!other.measured)
        return;
    if (!measured) {
        *this = other;
        return;
    }
    spectralMin = std::min(spectralMin, other.spectralMin);
    spectralMax = std::max(spectralMax, other.spectralMax);
    intensityMin = std::min(intensityMin, other.intensityMin);
    intensityMax = std::max(intensityMax, other.intensityMax);
}

namespace Waterfall {

QColor lineColour(int i, int n)
{
    // One line has no spread of hues to divide: it takes the first line's blue.
    const double hue = n > 1 ? 240.0 - double(i) * 240.0 / double(n - 1) : 240.0;
    return QColor::fromHsvF(std::clamp(hue, 0.0, 359.999) / 360.0, 1.0, 0.95, 1.0);
}

WaterfallLine buildLine(int index, const QVector<double> &x, const QVector<double> &y, const QString &label)
{
    WaterfallLine line;
    line.index = index;
    line.label = label;
    const int n = std::min(x.size(), y.size());
    // Equal lengths share the caller's arrays; only a mismatch copies the common part.
    line.x = x.size() == n ? x : x.mid(0, n);
    line.y = y.size() == n ? y : y.mid(0, n);
    return line;
}

namespace {
// The share of the intensity span left free below and above the data.
constexpr double MarginShare = 0.05;

// The box for the ranges; boxHeight chooses the box's height (margins included) over the
// data's intensity width in the scale rule.
WaterfallFrame frameOf(const WaterfallRanges &ranges, int lineCount, bool boxHeight)
{
    WaterfallFrame f;
    const double n = std::max(lineCount, 1);
    f.lineFrom = 0;
    f.lineTo = lineCount;
    if (ranges.empty()) {
        f.spectralFrom = 0;
        f.spectralTo = 2048;
        f.heightFrom = 0;
        f.heightTo = 2048;
        f.scaleX = 30;
        f.scaleY = 1;
        f.scaleZ = 1;
        return f;
    }
    f.spectralFrom = ranges.spectralMin;
    f.spectralTo = ranges.spectralMax;
    // A margin of a fixed number of counts is nothing above a peak of tens of thousands and
    // dwarfs a spectrum of a few counts: it goes with the data's own span instead, and a flat
    // spectrum takes it from its level.
    const double span = ranges.intensityMax - ranges.intensityMin;
    const double margin = span > 0 ? MarginShare * span : std::max(MarginShare * std::abs(ranges.intensityMax), 1.0);
    f.heightFrom = ranges.intensityMin - margin;
    f.heightTo = ranges.intensityMax + margin;
    // A flat spectrum or a single point counts as width 1, so the box keeps a finite shape.
    double s = ranges.spectralMax - ranges.spectralMin;
    double h = boxHeight ? f.heightTo - f.heightFrom : ranges.intensityMax - ranges.intensityMin;
    if (s <= 0)
        s = 1;
    if (h <= 0)
        h = 1;
    if (s > h) {
        f.scaleX = s / n;
        f.scaleY = 1;
        f.scaleZ = s / h;
    } else {
        f.scaleX = h / n;
        f.scaleY = h / s;
        f.scaleZ = 1;
    }
    return f;
}
} // namespace

WaterfallFrame frameFor(const WaterfallRanges &ranges, int lineCount)
{
    return frameOf(ranges, lineCount, false);
}

WaterfallFrame orderFrameFor(const WaterfallRanges &ranges, int lineCount)
{
    return frameOf(ranges, lineCount, true);
}

QString spectralTitle(int unit)
{
    switch (unit) {
    // In the interface's language, as every other title of the window.
    case 0: return QCoreApplication::translate("Waterfall", "Pixel");
    case 2: return QCoreApplication::translate("Waterfall", "Raman Shift(cm-1)");
    case 3: return QCoreApplication::translate("Waterfall", "Wave Number(cm-1)");
    default: return QCoreApplication::translate("Waterfall", "Wavelength(nm)");
    }
}

QString timeTickLabel(const QStringList &labels, int k)
{
    return k > 0 && k < WaterfallModel::TimeLabelCount ? labels.value(k) : QString();
}

} // namespace Waterfall

WaterfallModel::WaterfallModel(int lineCount)
{
    for (int i = 0; i < TimeLabelCount; ++i)
        labels << QString();
    setLineCount(lineCount);
}

void WaterfallModel::setLineCount(int n)
{
    count = std::max(n, 0);
    lineColours.resize(count);
    for (int i = 0; i < count; ++i)
        lineColours[i] = Waterfall::lineColour(i, count);
    extent.reset();
    const int kept = std::min(drawn.size(), count);
    drawn.resize(count);
    for (int i = kept; i < count; ++i) {
        drawn[i] = WaterfallLine();
        drawn[i].index = i;
    }
}

bool WaterfallModel::setLine(int index, const QVector<double> &x, const QVector<double> &y, const QString &label)
{
    if (index < 0 || index >= count)
        return false;
    WaterfallLine line = Waterfall::buildLine(index, x, y, label);
    extent.include(line);
    store(std::move(line));
    return true;
}

void WaterfallModel::adopt(const WaterfallBatch &batch)
{
    // The builder measured the ranges already: only the lines are taken over here.
    for (const WaterfallLine &line : batch.lines) {
        if (line.index >= 0 && line.index < count)
            store(line);
    }
    extent.include(batch.ranges);
}

void WaterfallModel::store(WaterfallLine line)
{
    if (line.index < TimeLabelCount)
        labels[line.index] = line.label;
    drawn[line.index] = std::move(line);
}

QString WaterfallModel::timeTickLabel(int k) const
{
    return Waterfall::timeTickLabel(labels, k);
}
