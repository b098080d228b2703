/*
 * Computes the numbers and texts of the slope measurement from the arguments alone, with no state
 * kept between calls. Coarse-scan values give the length of the fine scan, and the final scan's
 * values are then filtered by a band chosen from two coarse-scan figures. Table cells become point
 * lists, the point lists a fitted line, and the line's corrected slope a concentration. The
 * remaining functions format cells and exports or choose plot ranges.
 */
#include "imaging/slope/SlopeAnalysis.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

// A limit belongs to the band above it, so the result jumps there: just under 0.15 gives about
// 0.12, while 0.15 itself gives 0.135. Negative slopes take the first factor.
double correctSlope(double a)
{
    if (a < 0.15)
        return a * 0.8;
    if (a < 1)
        return a * 0.9;
    if (a < 4)
        return a * 1.1;
    if (a < 6)
        return a * 1.2;
    return a * 1.3;
}

SlopeFit fitSlopeLine(const QVector<double> &x, const QVector<double> &y)
{
    SlopeFit fit;
    const int n = x.size();
    if (n != y.size() || n < 2)
        return fit;
    double sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (int i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
        sxy += x[i] * y[i];
        sxx += x[i] * x[i];
    }
    const double a = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double mean = sy / n;
    const double b = mean - a * sx / n;
    double explained = 0, total = 0;
    for (int i = 0; i < n; ++i) {
        explained += (a * x[i] + b - mean) * (a * x[i] + b - mean);
        total += (y[i] - mean) * (y[i] - mean);
    }
    fit.fitted = true;
    // Corrected last, so the intercept and R² still describe the uncorrected line: (1,1), (2,2),
    // (3,3) give a = 1, intercept 0 and R² 1, but a reported slope of 1.1.
    fit.slope = correctSlope(a);
    fit.intercept = b;
    fit.rSquared = double(float(explained / total));
    return fit;
}

QString slopeFitLegend(const SlopeFit &fit)
{
    return QString("y = %1x + %2,R^2=%3")
        .arg(QString::number(fit.slope, 'g', 6), QString::number(fit.intercept, 'g', 6),
             QString::number(fit.rSquared, 'g', 6));
}

QString concentrationText(double slope, const QString &extinctionText)
{
    bool ok = false;
    const double extinction = extinctionText.trimmed().toDouble(&ok);
    // The negated comparison also turns away NaN, and the last test infinity. A slope of 0.5 with
    // a coefficient of 20 gives "0.250".
    if (!ok || !(extinction > 0) || !std::isfinite(extinction))
        return QStringLiteral("-");
    return QString::number(slope / extinction * 10, 'f', 3);
}

void slopeFitPoints(const QVector<SlopeTableCells> &rows, QVector<double> &x, QVector<double> &y)
{
    x.clear();
    y.clear();
    for (const SlopeTableCells &row : rows) {
        if (row.position.trimmed().isEmpty() || row.value.trimmed().isEmpty())
            continue;
        // Text that is not a number converts to 0, so the zero test below drops such rows too.
        const double position = row.position.trimmed().toDouble();
        const double value = row.value.trimmed().toDouble();
        if (value == 0 || position == 0 || value < 0)
            continue;
        x << position;
        y << value;
    }
}

bool absorbanceAtWavelength(const QVector<double> &x, const QVector<double> &y, double wavelength,
                            double *value)
{
    const int n = std::min(x.size(), y.size());
    // Starting at 1 means the first sample is never the left neighbour. With x = 200, 210, 220,
    // 230 a wavelength of 220 answers the value at 210, because the right end of each step is
    // inclusive.
    for (int k = 1; k <= n - 2; ++k) {
        if (x[k] < wavelength && wavelength <= x[k + 1]) {
            *value = y[k];
            return true;
        }
    }
    return false;
}

double scanMemberPathLength(double pathLength, int pointCount, int member)
{
    if (pointCount <= 0)
        return 0;
    return pathLength / pointCount * member;
}

int slopeStepPeriod(int integrationUs, int averageCount)
{
    // The integer division drops part milliseconds before scaling: 300500 µs averaged 10 times
    // gives 1.5 × 300 × 10 = 4500 ms.
    const int period = int(1.5 * double(integrationUs / 1000) * averageCount);
    return std::max(period, 3000);
}

bool zeroedAbsorbanceIsFlat(const QVector<double> &values)
{
    for (double v : values)
        if (std::fabs(v) > 0.5)
            return false;
    return true;
}

CoarseScanResult analyzeCoarseScan(const QVector<double> &values, const QVector<double> &positions,
                                   double lowThreshold, double highThreshold)
{
    CoarseScanResult result;
    const int n = coarseScanValueCount;
    if (values.size() < n || positions.size() < n)
        return result;
    result.enough = true;

    // The rise is measured from the previous value's integer part, as the instrument's
    // thresholds were tuned on it.
    double prev = std::trunc(values[0]);
    // Values 0.9 then 1.1 count as a rise of 1.1, since 0.9 is cut to 0 first. maxRise starts at
    // 0, so falling values leave it there.
    for (int i = 1; i < n; ++i) {
        result.maxRise = std::max(result.maxRise, values[i] - prev);
        prev = std::trunc(values[i]);
    }

    double highPos = -1;
    // Searching from the end finds the last upward crossing, and the sample at or above the
    // threshold gives the position.
    for (int i = n - 1; i >= 1; --i) {
        if (values[i] >= highThreshold && highThreshold > values[i - 1]) {
            highPos = positions[i];
            break;
        }
    }
    double lowPos = -1;
    // Takes the sample before the crossing; the position found only shows that a low crossing
    // exists and does not enter the length.
    for (int i = n - 1; i >= 1; --i) {
        if (values[i] >= lowThreshold && lowThreshold > values[i - 1]) {
            lowPos = positions[i - 1];
            break;
        }
    }
    if (highPos != -1 && lowPos != -1) {
        result.pathLength = highPos + 0.2;
    } else {
        // The low test comes first, so a curve that starts above high but ends below low gets 5.0
        // + 0.2.
        double fallback = 4.4;
        if (lowThreshold > values[n - 1])
            fallback = 5.0;
        else if (values[0] > highThreshold)
            fallback = 0.7;
        result.pathLength = fallback + 0.2;
    }
    for (int i = 0; i < n; ++i)
        if (values[i] > 1.5)
            ++result.highValues;
    return result;
}

FinalScanResult analyzeFinalScan(const QVector<double> &values, double highCount, double maxRise,
                                 double lowThreshold, double highThreshold)
{
    double below = lowThreshold;
    double above = highThreshold;
    // Cleared only for a scan with no high values, where the band has a lower limit and no upper
    // one.
    bool upper = true;
    if (highCount > 14 && maxRise >= 1.2) {
        below = 0.08;
        above = 0.65;
    } else if (highCount > 14) {
        below = 0.65;
        above = 1.2;
    } else if (highCount < 1) {
        below = 0.1;
        upper = false;
    }
    FinalScanResult result;
    result.fitValues = values;
    result.unadjustedValues = values;
    // All three lists keep the input's length, so an index still matches its position in the scan.
    // With the band 0.08 to 0.65, a value of 0.7 is flagged and becomes 0 in fitValues but stays
    // 0.7 in unadjustedValues.
    result.excluded.fill(false, values.size());
    for (int i = 0; i < values.size(); ++i) {
        if (values[i] < 0)
            result.unadjustedValues[i] = 0;
        if (values[i] < below || (upper && values[i] > above)) {
            result.excluded[i] = true;
            result.fitValues[i] = 0;
        }
    }
    return result;
}

QByteArray slopeExportText(const QVector<double> &positions, const QVector<double> &values)
{
    QByteArray text;
    // The shorter list sets the number of lines; surplus entries of the longer one are not
    // written.
    const int n = std::min(positions.size(), values.size());
    for (int i = 0; i < n; ++i) {
        text += QByteArray::number(positions[i], 'g', 6);
        text += ',';
        text += QByteArray::number(values[i], 'g', 6);
        text += '\n';
    }
    return text;
}

QString pathLengthCell(double mm)
{
    return QString::number(mm, 'f', 3);
}

QString absorbanceCell(double value)
{
    return QString::number(value, 'f', 4);
}

SlopePlotRanges slopePlotRanges(const QVector<double> &x, const QVector<double> &y)
{
    double largestX = 0;
    for (double v : x)
        largestX = std::max(largestX, v);
    double smallestY = 99999;
    double largestY = 0;
    for (double v : y) {
        smallestY = std::min(smallestY, v);
        largestY = std::max(largestY, v);
    }
    SlopePlotRanges r;
    r.x0 = 0;
    // Truncating and adding 1 leaves room to the right even for whole numbers: both 5.0 and 5.2
    // end the axis at 6.
    r.x1 = std::trunc(largestX) + 1;
    r.y0 = smallestY - 1;
    r.y1 = largestY + 1;
    return r;
}

bool wavelengthOnAxis(const QVector<double> &axis, double wavelength)
{
    if (axis.isEmpty())
        return true;
    // Looks for both extremes instead of taking the end elements, so the axis may run in either
    // direction.
    const auto ends = std::minmax_element(axis.constBegin(), axis.constEnd());
    return wavelength >= *ends.first && wavelength <= *ends.second;
}

SlopeSpectrumRange slopeSpectrumRange(const QVector<double> &axis, double wavelength)
{
    SlopeSpectrumRange range;
    if (axis.isEmpty())
        return range;
    const auto ends = std::minmax_element(axis.constBegin(), axis.constEnd());
    const double first = *ends.first, last = *ends.second;
    const double width = range.to - range.from;
    // The default window is kept only when the axis spans all of it, not merely the wavelength.
    if (wavelength >= range.from && wavelength <= range.to && first <= range.from && last >= range.to)
        return range;
    if (last - first <= width)
        return {first, last};
    // A wavelength that is not finite falls back to the start of the axis.
    double from = (std::isfinite(wavelength) ? wavelength : first) - width / 2;
    // The axis is wider than the window here, so the clamp bounds are in order. On an axis of 180
    // to 1000, wavelength 500 shows 440 to 560, while 990 would start at 930 and is moved back to
    // 880 to 1000.
    from = std::clamp(from, first, last - width);
    return {from, from + width};
}
