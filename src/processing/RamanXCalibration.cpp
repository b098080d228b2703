/*
 * Builds a new Raman-shift axis from one measured reference spectrum. A run clears the former
 * results and checks the input, finds peaks in the intensities, pairs them with the known bands,
 * fits a polynomial from pixel to shift and writes it out for every pixel. Each stage leaves its
 * result in the members, which the next stage and the report read. Any failing stage ends the run
 * with its own status, and the table file is touched only at the last one.
 */
#include "processing/RamanXCalibration.h"

#include "app/ReplacementFile.h"

#include <Eigen/Dense>

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

QVector<int> findPeaksByDelta(const QVector<double> &values, double delta, bool wantValleys)
{
    QVector<int> peaks;
    QVector<int> valleys;
    double mx = double(std::numeric_limits<float>::min());
    double mn = double(std::numeric_limits<float>::max());
    int mxIndex = 0;
    int mnIndex = 0;
    bool lookForMax = true;
    for (int i = 0; i < values.size(); ++i) {
        const double v = values[i];
        // Both running extremes are updated in either state; the one about to be searched for is
        // reset when the state flips.
        if (v > mx) {
            mx = v;
            mxIndex = i;
        }
        if (v < mn) {
            mn = v;
            mnIndex = i;
        }
        if (lookForMax) {
            // With delta 1000 the series 0, 1500, 400 reports index 1 at the third sample, since
            // 400 < 1500 - 1000. The valley search then starts from that sample, not from an older
            // minimum.
            if (v < mx - delta) {
                peaks.append(mxIndex);
                mn = v;
                mnIndex = i;
                lookForMax = false;
            }
        } else if (v > mn + delta) {
            valleys.append(mnIndex);
            mx = v;
            mxIndex = i;
            lookForMax = true;
        }
    }
    return wantValleys ? valleys : peaks;
}

QVector<double> valuesAtIndices(const QVector<double> &x, const QVector<int> &indices)
{
    QVector<double> out;
    out.reserve(indices.size());
    // A skipped index shortens the result, so it pairs with indices by position only when all of
    // them lie inside x.
    for (int i : indices)
        if (i >= 0 && i < x.size())
            out.append(x[i]);
    return out;
}

QVector<double> fitPolynomialOnGrid(const QVector<double> &xs, const QVector<double> &ys, int degree, double start,
                                    double stop, double step)
{
    // The negated test on step also refuses NaN.
    if (xs.isEmpty() || ys.isEmpty() || xs.size() != ys.size() || degree < 0 || !(step > 0.0) || stop < start)
        return {};
    const int m = xs.size();
    Eigen::MatrixXd a(m, degree + 1);
    for (int k = 0; k < m; ++k) {
        a(k, 0) = 1.0;
        // Row k holds the powers 1, x, x², ... of xs[k], each built from the one before.
        for (int c = 1; c <= degree; ++c)
            a(k, c) = a(k, c - 1) * xs[k];
    }
    const Eigen::VectorXd y = Eigen::Map<const Eigen::VectorXd>(ys.constData(), m);
    const Eigen::MatrixXd normal = a.transpose() * a;
    // The normal matrix has an inverse only with at least degree + 1 distinct xs; the caller has
    // to choose the degree accordingly.
    const Eigen::VectorXd coef = normal.partialPivLu().inverse() * (a.transpose() * y);
    const double span = (stop - start) / step;
    // Converting an infinite or NaN span to int would be undefined, so it is refused first.
    if (!std::isfinite(span))
        return {};
    // The fraction is dropped: 0 to 2.5 in steps of 1 gives the three points 0, 1, 2.
    const int count = int(span) + 1;
    QVector<double> out(count);
    for (int i = 0; i < count; ++i) {
        // Computed from i instead of by repeated addition, so rounding errors do not build up
        // along the grid.
        const double g = i * step + start;
        // Horner's rule over the fitted degree.
        double v = 0.0;
        for (int c = degree; c >= 0; --c)
            v = v * g + coef[c];
        out[i] = v;
    }
    return out;
}

bool writeNumberColumnFile(const QVector<double> &values, const QString &fileName, const QByteArray &lineEnd,
                           QString *error)
{
    QByteArray text;
    text.reserve(values.size() * (12 + lineEnd.size()));
    for (double v : values) {
        text += QByteArray::number(v, 'g', 6);
        text += lineEnd;
    }
    std::string why;
    const bool ok = ReplacementFile::writeWhole(fileName.toStdString(), text.constData(), size_t(text.size()), &why);
    // *error is written only on failure, and the caller may pass nullptr.
    if (!ok && error)
        *error = QString::fromStdString(why);
    return ok;
}

namespace {
// The context has to equal the one in the QT_TRANSLATE_NOOP entries below, or the headings are not
// found in the translation.
QString trWindow(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

QString joined(const QVector<double> &values)
{
    QStringList parts;
    for (double v : values)
        parts << QString::number(v, 'g', 6);
    return parts.join(", ");
}
}

const RamanReferenceSubstance *ramanReferenceSubstance(int code)
{
    // Static, so the pointers handed out stay valid after the call returns.
    static const QVector<RamanReferenceSubstance> table{
        {1, {0, 520}, QT_TRANSLATE_NOOP("MainWindow", "硅片标准谱峰："), QStringLiteral("520\n")},
        {2, {620.9, 795.8, 1001.4, 1155.3, 1450.5, 1602.3}, QT_TRANSLATE_NOOP("MainWindow", "聚苯乙烯标准谱峰："),
         QStringLiteral("620.9, 795.8, 1001.4, 1155.3, 1450.5, 1602.3\n")},
        {3, {378.5, 919, 1374, 2253.7, 2940.8}, QT_TRANSLATE_NOOP("MainWindow", "乙腈标准谱峰："),
         QStringLiteral("378.5, 919, 1374, 2253.7, 2940.8\n")},
        {4, {432, 882.1, 1051, 1100, 1280, 1453, 2890}, QT_TRANSLATE_NOOP("MainWindow", "乙醇标准谱峰："),
         QStringLiteral("432, 882.1, 1051, 1100, 1280, 1453, 2890\n")},
    };
    for (const RamanReferenceSubstance &s : table)
        if (s.code == code)
            return &s;
    return nullptr;
}

// Appends to the matched lists without clearing them; start() does that before a run. A band
// without a peak adds nothing, which run() notices from the count.
void RamanXCalibration::match(const QVector<double> &positions, const QVector<int> &peaks,
                              const QVector<double> &peakShifts)
{
    for (double r : positions) {
        int kept = -1;
        // Starting at the window makes one strict comparison serve both rules: a distance of
        // exactly 30 is refused, and for band 520 with peaks at 505 and 528 the distance 15 gives
        // way to 8.
        double best = MatchWindow;
        for (int j = 0; j < peaks.size() && j < peakShifts.size(); ++j) {
            const double distance = std::abs(r - peakShifts[j]);
            if (distance < best) {
                best = distance;
                kept = j;
            }
        }
        if (kept < 0)
            continue;
        // A diagnostic line for the service engineer: measured shift and band.
        std::printf("%g  %g", peakShifts[kept], r);
        std::fflush(stdout);
        matchedPixels.append(double(peaks[kept]));
        matchedPositions.append(r);
    }
}

RamanXCalibration::Status RamanXCalibration::start(const QVector<double> &x, const QVector<double> &y,
                                                   const QString &excitationText)
{
    // Results are cleared before the checks, so a refused run leaves nothing of an earlier one;
    // the default substance has no heading, which makes the report empty.
    matchedPixels.clear();
    matchedPositions.clear();
    measuredShifts.clear();
    newAxis.clear();
    writeError.clear();
    substance = RamanReferenceSubstance();
    if (x.isEmpty() || x.size() != y.size())
        return NoData;
    bool numeric = false;
    const double excitation = excitationText.trimmed().toDouble(&numeric);
    // The excitation is only checked here; the fit does not use its value.
    if (!numeric || excitation == 0.0)
        return NoExcitation;
    return Done;
}

RamanXCalibration::Status RamanXCalibration::run(const QVector<double> &x, const QVector<double> &y,
                                                 const QString &excitationText, int code, const QString &tableFile)
{
    // Checked before the lookup, so missing data or excitation is reported ahead of an unknown
    // code. The overload called below repeats start(), which gives the same answer.
    const Status checked = start(x, y, excitationText);
    if (checked != Done)
        return checked;
    const RamanReferenceSubstance *reference = ramanReferenceSubstance(code);
    if (!reference)
        return UnknownStandard;
    return run(x, y, excitationText, *reference, tableFile);
}

RamanXCalibration::Status RamanXCalibration::run(const QVector<double> &x, const QVector<double> &y,
                                                 const QString &excitationText,
                                                 const RamanReferenceSubstance &reference, const QString &tableFile)
{
    const Status checked = start(x, y, excitationText);
    if (checked != Done)
        return checked;
    substance = reference;
    const QVector<int> peaks = findPeaksByDelta(y, PeakDelta, false);
    match(substance.positions, peaks, valuesAtIndices(x, peaks));
    // Every band must be matched; a partial set is not fitted.
    if (matchedPixels.size() != substance.positions.size())
        return NotMatched;
    // Silicon has two bands: a straight line is the most they determine.
    const int degree = substance.code == 1 ? std::min(3, int(matchedPixels.size()) - 1) : 3;
    // The grid runs over the pixel indices 0 to x.size() - 1, so newAxis gets one shift per pixel.
    newAxis = fitPolynomialOnGrid(matchedPixels, matchedPositions, degree, 0.0, double(x.size() - 1), 1.0);
    // Also true for an empty axis or one of NaNs only, so neither reaches the file.
    if (std::none_of(newAxis.constBegin(), newAxis.constEnd(), [](double v) { return v > 0.0; }))
        return NotMatched;
    for (double p : matchedPixels)
        measuredShifts.append(x[int(p)]);
    if (!writeNumberColumnFile(newAxis, tableFile, "\r\n", &writeError))
        return NotWritten;
    return Done;
}

QString RamanXCalibration::report() const
{
    // The heading is set once the input checks pass, so a run that ended in NotMatched still gives
    // a report with the bands it did match.
    if (!substance.heading)
        return QString();
    const QString standard = trWindow("参与矫正的标准峰: ") + joined(matchedPositions);
    const QString tested = trWindow("参与矫正的测试峰: ") + joined(measuredShifts);
    return trWindow(substance.heading) + substance.listLine + standard + "\n" + tested + "\n"
           + trWindow("重启软件后，校准才生效。");
}
