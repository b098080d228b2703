// The count-polynomial correction shared by the spectrometer read path and the
// acquisition thread: Horner's rule, each caller's window and ceiling.
#include "processing/CountPolynomial.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A frame that crosses every edge: below, at and above the window bounds and ceilings.
const QVector<double> Frame { 0,     4999.9, 5000,  5000.1, 12000, 30000,  53999,  54000,  54001,
                              60000, 131071, 140000, 219999, 220000, 250000 };

// The read path's coefficients, constant term first: y' ≈ 12.5 + 1.02·y + small curvature.
const double Ascending[8] = { 12.5, 1.02, -3.1e-7, 2.2e-12, -1.5e-17, 4.0e-23, -2.0e-28, 1.0e-34 };

// The read path as it was: y' = Σ c[j]·y^j with std::pow; window (5000, 54000)
// or (5000, 220000) on wide-range devices; above 65535 → 65535, on wide-range
// devices above 262143 → 262144.
double formerReadPath(double x, bool wide)
{
    const double upper = wide ? 220000.0 : 54000.0;
    if (!(x > 5000.0 && x < upper))
        return x;
    const double *c = Ascending;
    double y = c[1] * x + c[0] + c[2] * std::pow(x, 2) + c[3] * std::pow(x, 3) + c[4] * std::pow(x, 4)
        + c[5] * std::pow(x, 5) + c[6] * std::pow(x, 6) + c[7] * std::pow(x, 7);
    if (wide) {
        if (y > 262143.0)
            y = 262144.0;
    } else if (y > 65535.0) {
        y = 65535.0;
    }
    return y;
}

// The acquisition thread as it was: a row per pixel, highest power first,
// window (5000, 54000), at most 60000.
double formerThread(double y, const QVector<double> &row)
{
    if (row.size() != 8 || !(y > 5000.0 && y < 54000.0))
        return y;
    double corrected = 0.0;
    for (double coefficient : row)
        corrected = corrected * y + coefficient;
    return std::min(corrected, 60000.0);
}

QVector<double> descending()
{
    QVector<double> c;
    for (int j = 7; j >= 0; --j)
        c << Ascending[j];
    return c;
}

} // namespace

TEST(CountPolynomialTest, HornerEvaluatesHighestPowerFirst)
{
    const double c[] = { 2.0, -3.0, 0.5, 7.0 };  // 2y³ − 3y² + y/2 + 7
    const struct { double y, expected; } cases[] = { { 0.0, 7.0 }, { 1.0, 6.5 }, { 2.0, 12.0 }, { -1.0, 1.5 } };
    for (const auto &k : cases)
        EXPECT_DOUBLE_EQ(evaluateCountPolynomial(c, 4, k.y), k.expected) << k.y;
    EXPECT_EQ(evaluateCountPolynomial(c, 0, 3.0), 0.0);
}

TEST(CountPolynomialTest, TheReadPathKeepsItsFormerResults)
{
    for (bool wide : { false, true }) {
        const CountCorrectionLimits limits = wide ? CountCorrectionLimits { 5000.0, 220000.0, 262143.0, 262144.0 }
                                                  : CountCorrectionLimits { 5000.0, 54000.0, 65535.0, 65535.0 };
        QVector<double> frame = Frame;
        correctCounts(frame, descending(), limits);
        for (int i = 0; i < Frame.size(); ++i) {
            const double expected = formerReadPath(Frame[i], wide);
            // Horner and the sum of powers differ only in the last bits.
            EXPECT_NEAR(frame[i], expected, 1e-12 * std::fabs(expected)) << Frame[i] << (wide ? " wide" : "");
        }
    }
}

TEST(CountPolynomialTest, TheThreadKeepsItsFormerResults)
{
    // Per pixel: a near-identity curve, a steep one that meets the ceiling, a
    // row of the wrong length and no row at all for the last pixels.
    QVector<QVector<double>> rows;
    for (int i = 0; i < Frame.size() - 2; ++i) {
        if (i % 3 == 0)
            rows << QVector<double> { 1e-33, -1e-28, 1e-23, -1e-18, 1e-14, -1e-9, 1.001, 3.0 };
        else if (i % 3 == 1)
            rows << QVector<double> { 0, 0, 0, 0, 0, 0, 1.5, -10.0 };
        else
            rows << QVector<double> { 1.0, 2.0 };
    }
    QVector<double> frame = Frame;
    correctCountsPerPixel(frame, rows, 8, CountCorrectionLimits { 5000.0, 54000.0, 60000.0, 60000.0 }, 1000.0);
    for (int i = 0; i < Frame.size(); ++i)
        EXPECT_EQ(frame[i], formerThread(Frame[i], rows.value(i))) << i;
}

// A row with its sweep's count range: inside it the polynomial, beyond it the ratio at the nearer
// end (so a run-away polynomial stays unused), the ceiling as before, and counts at the dark
// floor or near saturation as read.
TEST(CountPolynomialTest, ARangedRowCorrectsOnlyWithinItsRangeAndScalesBeyondIt)
{
    // 1e-8·y³ + 0.9·y: far above its range it would give 1e4-fold counts.
    const QVector<double> poly { 1e-8, 0.0, 0.9, 0.0 };
    auto f = [](double y) { return 1e-8 * y * y * y + 0.9 * y; };
    const QVector<QVector<double>> rows { poly + QVector<double> { 2000.0, 8000.0 },
                                          poly + QVector<double> { 0.0, 0.0 },
                                          poly + QVector<double> { 9000.0, 3000.0 } };
    const struct { int pixel; double y, expected; } cases[] = {
        { 0, 5000.0, f(5000.0) },
        { 0, 2000.0, f(2000.0) },
        { 0, 8000.0, f(8000.0) },
        { 0, 1500.0, 1500.0 * f(2000.0) / 2000.0 },
        { 0, 30000.0, 30000.0 * f(8000.0) / 8000.0 },
        { 0, 53000.0, std::min(60000.0, 53000.0 * f(8000.0) / 8000.0) },
        { 0, 1000.0, 1000.0 },    // the dark floor
        { 0, 54000.0, 54000.0 },  // near saturation
        { 1, 3000.0, 3000.0 },    // no range: nothing to scale by
        { 2, 4000.0, 4000.0 },    // a range upside down
    };
    for (const auto &c : cases) {
        QVector<double> frame(3, 0.0);
        frame[c.pixel] = c.y;
        correctCountsPerPixel(frame, rows, 4, CountCorrectionLimits { 5000.0, 54000.0, 60000.0, 60000.0 }, 1000.0);
        EXPECT_NEAR(frame[c.pixel], c.expected, 1e-9 * c.expected) << c.pixel << " " << c.y;
    }
}
