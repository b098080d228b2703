#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// The Raman X-axis calibration: the peaks of a reference substance measured on the current
// axis are matched to the substance's known band positions, and a polynomial from pixel index to
// Raman shift gives the new shift of every pixel, kept in the table "newWave.txt".

// Peaks (or valleys with wantValleys) of values with a hysteresis of delta: a maximum counts once
// the series has fallen more than delta below it, a minimum once it has risen more than delta
// above it. The running maximum starts at the smallest positive float and the minimum at the
// largest float, so a maximum at the very end is never reported. Indices in ascending order.
QVector<int> findPeaksByDelta(const QVector<double> &values, double delta, bool wantValleys);

// Element k is x[indices[k]] (indices outside x are skipped).
QVector<double> valuesAtIndices(const QVector<double> &x, const QVector<int> &indices);

// The least-squares polynomial of ys over xs (normal equations AᵀA c = Aᵀy, the inverse of AᵀA
// by LU with partial pivoting), evaluated on start, start + step, ... (int((stop − start)/step) + 1
// points). Empty when xs and ys differ in length, either is empty or the grid is empty.
QVector<double> fitPolynomialOnGrid(const QVector<double> &xs, const QVector<double> &ys, int degree, double start,
                                    double stop, double step);

// One value per line, six significant digits in general notation (C locale, "%g"), each value
// followed by lineEnd, through a temporary file renamed over fileName. False, with the old file
// left as it was and *error telling why, when it could not be written.
bool writeNumberColumnFile(const QVector<double> &values, const QString &fileName, const QByteArray &lineEnd,
                           QString *error = nullptr);

// A reference substance: its code (the calibration standard), its band positions in cm-1 and the
// heading and list line of the report.
struct RamanReferenceSubstance
{
    int code = 0;
    QVector<double> positions;
    const char *heading = nullptr; // shown through the translation table
    QString listLine;
};

// The substances by code: 1 silicon, 2 polystyrene, 3 acetonitrile, 4 ethanol; nullptr for any
// other code.
const RamanReferenceSubstance *ramanReferenceSubstance(int code);

// One calibration over the last acquisition's Raman-shift axis x and dark-subtracted intensities y.
class RamanXCalibration
{
public:
    enum Status {
        Done,            // the table was written
        NoData,          // "没有发现校准数据"
        NoExcitation,    // "中心激光为0"
        UnknownStandard, // "未知的校准物质"
        NotMatched,      // "校准失败": not every band was found, or no positive shift
        NotWritten       // the table could not be written; the old one is intact
    };

    // Peaks below this rise are not taken; a band is matched within this distance (strictly).
    static constexpr double PeakDelta = 1000.0;
    static constexpr double MatchWindow = 30.0;

    // Runs the calibration of substance code on x, y with the excitation field's text and writes
    // the new axis to tableFile.
    Status run(const QVector<double> &x, const QVector<double> &y, const QString &excitationText, int code,
               const QString &tableFile);
    // The same with the substance given.
    Status run(const QVector<double> &x, const QVector<double> &y, const QString &excitationText,
               const RamanReferenceSubstance &reference, const QString &tableFile);

    // Matches every band of positions to the nearest peak (by its shift) strictly within the
    // window; of equal distances the first peak wins. Fills the matched pixel indices and bands.
    void match(const QVector<double> &positions, const QVector<int> &peaks, const QVector<double> &peakShifts);

    // The report of a finished run: heading, list line, the matched bands and the shifts measured
    // at the matched pixels (six significant digits, joined by ", ").
    QString report() const;

    QVector<double> matchedPixels;
    QVector<double> matchedPositions;
    QVector<double> measuredShifts;
    QVector<double> newAxis;
    QString writeError;

private:
    Status start(const QVector<double> &x, const QVector<double> &y, const QString &excitationText);

    RamanReferenceSubstance substance;
};
