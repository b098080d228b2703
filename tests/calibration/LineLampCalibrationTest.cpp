/*
 * Checks the steps that lead from a line lamp's spectrum to a wavelength polynomial: the tables of
 * standard lines, the threshold field, the search for peaks, the pairing of peaks with lines, and
 * the cubic through the points of pixel and wavelength. Each step is called on its own with data
 * made in the test, so a failure points at one step and not at the one before it. The fit of noisy
 * points is compared with numpy's, and that test alone needs Python.
 */
#include "calibration/LampLineTables.h"
#include "calibration/LineLampCalibration.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <random>

using namespace LineLampCalibration;

namespace {

// The left and right index of the peak are not set here. The pairing rows vary only the pixel and
// the wavelength, so the intensity has a default.
PeakRecord peakAt(int pixel, double wavelength, double intensity = 1000.0)
{
    PeakRecord p;
    p.peakIndex = pixel;
    p.peakWavelength = wavelength;
    p.peakIntensity = intensity;
    return p;
}

// An independent copy of the five line lists, typed as text in the order of the lamp list.
const char *const TypedTables[] = {
    "253.652 296.728 302.15 313.155 334.148 365.015 404.656 407.783 435.833 546.074 576.96 579.066 696.543 "
    "706.722 714.704 727.294 738.393 750.387 763.511 772.376 794.818 800.616 811.531 826.452 842.465 852.144 "
    "866.794 912.297 922.45",
    "866.794 912.297 922.45 935.422 965.779 978.45 1047.005 1067.357 1107.887 1144.183 1148.811 1166.871 "
    "1171.949 1211.233 1213.974 1234.339 1243.932 1270.288 1273.342 1278.766 1280.274 1295.666 1300.826 "
    "1322.811 1327.264 1331.321 1336.711 1350.419 1362.266 1367.855 1371.858 1382.572 1390.748 1409.364 "
    "1504.65 1517.269 1532.934 1598.949 1694.058 1704.288",
    "540.056 576.441 582.015 585.249 588.189 594.483 597.553 602.0 607.433 609.616 612.884 614.306 616.359 "
    "621.728 626.649 630.497 633.442 638.299 640.255 650.653 653.288 659.895 667.828 671.704 692.947 703.241 "
    "717.394 724.512 743.89 747.244 748.887 753.577 754.404",
    "916.265 979.97 992.319 1083.837 1262.339 1365.706 1414.244 1473.281 1541.839 1605.328 1647.29 1656.023 "
    "1672.815 1763.882 1790.45 1809.09 1832.53 1959.94 1984.638",
    "427.397 428.297 431.958 436.264 437.612 439.997 445.392 446.369 450.235 556.222 557.029 587.096 758.741 "
    "760.155 768.525 769.454 785.482 791.343 805.95 810.436 819.006 826.324 829.811 877.675 892.869",
};

} // namespace

TEST(LampLineTablesTest, EachTableEqualsTheTypedCopy)
{
    // The counts are stated a third time, so a line left out of both the table and the typed copy
    // would still be noticed.
    const int counts[] = {29, 40, 33, 19, 25};
    ASSERT_EQ(LampLineTables::lampCount(), 5);
    for (int lamp = 0; lamp < 5; ++lamp) {
        const QStringList typed = QString::fromLatin1(TypedTables[lamp]).split(' ');
        const QVector<double> table = LampLineTables::lines(lamp);
        ASSERT_EQ(table.size(), counts[lamp]) << "lamp " << lamp;
        ASSERT_EQ(typed.size(), counts[lamp]) << "lamp " << lamp;
        // Exact equality is right here: the same decimal text gives the same double on both sides,
        // and any difference is a wrong digit.
        for (int i = 0; i < table.size(); ++i)
            EXPECT_EQ(table[i], typed[i].toDouble()) << "lamp " << lamp << " line " << i;
    }
    // An index just past either end must give an empty list and not read outside the tables.
    EXPECT_TRUE(LampLineTables::lines(5).isEmpty());
    EXPECT_TRUE(LampLineTables::lines(-1).isEmpty());
}

TEST(LineLampThresholdTest, FieldClampedToItsRange)
{
    // Text that is no number ends at the lower limit of 100, as does a number below it, and 20000
    // is cut to 10000. "nan" needs its own row because Qt reads it as a number, yet it compares
    // false with both limits. Spaces around the number are accepted.
    const struct { const char *text; double expected; } rows[] = {
        {"50", 100.0}, {"abc", 100.0}, {"", 100.0}, {"20000", 10000.0}, {"1500", 1500.0}, {"100", 100.0},
        {"10000", 10000.0}, {" 2500 ", 2500.0}, {"1e3", 1000.0}, {"-5", 100.0}, {"nan", 100.0},
    };
    for (const auto &row : rows)
        EXPECT_EQ(peakThreshold(QString::fromLatin1(row.text)), row.expected) << row.text;
}

// Pairing and the shared-pixel rule, each row a set of peaks (pixel, wavelength) against
// standard lines, with the pixels and deviations the lines end with.
TEST(LineLampPairingTest, PairingAndSharedPixels)
{
    // The pixels and deviations run parallel to the standards, one entry for each line, whatever
    // the number of peaks.
    struct Row
    {
        const char *name;
        QVector<double> standards;
        QVector<PeakRecord> peaks;
        QVector<int> pixels;        // 0: unmatched
        QVector<double> deviations; // of matched lines
    };
    const Row rows[] = {
        {"5.0 nm away is matched", {500.0}, {peakAt(100, 505.0)}, {100}, {5.0}},
        {"5.001 nm away is not", {500.0}, {peakAt(100, 505.001)}, {0}, {0.0}},
        {"below by 5.0 nm is matched", {500.0}, {peakAt(100, 495.0)}, {100}, {-5.0}},
        {"equal distances keep the earlier peak", {500.0}, {peakAt(100, 501.0), peakAt(90, 499.0)}, {100}, {1.0}},
        {"equal distances, earlier peak below", {500.0}, {peakAt(90, 499.0), peakAt(100, 501.0)}, {90}, {-1.0}},
        {"the nearest of several", {500.0}, {peakAt(10, 497.0), peakAt(20, 500.5), peakAt(30, 502.0)}, {20}, {0.5}},
        {"two lines on one pixel: the smaller |d| keeps it", {500.0, 502.0}, {peakAt(100, 501.5)}, {0, 100}, {0.0, -0.5}},
        {"two lines on one pixel, first nearer", {500.0, 502.0}, {peakAt(100, 500.5)}, {100, 0}, {0.5, 0.0}},
        {"two lines on one pixel, equal: the later line keeps it", {500.0, 502.0}, {peakAt(100, 501.0)}, {0, 100}, {0.0, -1.0}},
        // |d1| = 2 > |d2| = 0.5: line 1 loses to line 2, line 3 then loses to line 1's cleared 0,
        // and line 2 to line 3's cleared 0.
        {"three lines on one pixel end unmatched", {500.0, 501.5, 503.0}, {peakAt(100, 502.0)}, {0, 0, 0}, {0.0, 0.0, 0.0}},
        {"a peak exactly on its line stays matched", {500.0}, {peakAt(100, 500.0)}, {100}, {0.0}},
        {"no peak: nothing matched", {500.0, 600.0}, {}, {0, 0}, {0.0, 0.0}},
    };
    for (const Row &row : rows) {
        const QVector<LineMatch> lines = pairLines(row.standards, row.peaks);
        ASSERT_EQ(lines.size(), row.standards.size()) << row.name;
        for (int i = 0; i < lines.size(); ++i) {
            // Pixel 0 stands for "unmatched" in the rows, so no row can expect a match on pixel 0
            // itself.
            const bool matched = row.pixels[i] != 0;
            EXPECT_EQ(lines[i].standard, row.standards[i]) << row.name;
            // The flag has to be checked apart from the deviation: a peak exactly on its line has
            // deviation 0, the same as a line without a peak.
            EXPECT_EQ(lines[i].matched, matched) << row.name << ", line " << i;
            EXPECT_NEAR(lines[i].deviation, row.deviations[i], 1e-12) << row.name << ", line " << i;
            if (matched) {
                EXPECT_EQ(lines[i].pixel, row.pixels[i]) << row.name << ", line " << i;
                // The predicted value is the peak's own wavelength, for example 500 + 5 = 505 in
                // the first row.
                EXPECT_NEAR(lines[i].predicted, row.standards[i] + row.deviations[i], 1e-12) << row.name;
            }
        }
    }
    // An unmatched line (too far) carries nothing of a peak.
    const QVector<LineMatch> far = pairLines({500.0}, {peakAt(100, 506.0)});
    EXPECT_EQ(far[0].pixel, 0);
    EXPECT_EQ(far[0].predicted, 0.0);
}

TEST(LineLampPairingTest, DeviationsBeyondEightTenthsAreFlagged)
{
    // The limit applies to the size of the deviation, whatever its sign, and 0.8 itself is not yet
    // far.
    const struct { double d; bool far; } rows[] = {{0.8, false}, {-0.8, false}, {0.8001, true}, {-0.8001, true}, {0.0, false}, {3.0, true}};
    for (const auto &row : rows)
        EXPECT_EQ(isFarDeviation(row.d), row.far) << row.d;
}

// A peak beyond the wavelengths the device answered is not searched for.
TEST(LineLampPeaksTest, PeaksOnlyWhereAllThreeArraysReach)
{
    // The spectrum has two equal peaks, at pixels 200 and 700, but only 500 wavelengths are given
    // at first. Pixel 200 has the wavelength 400 + 0.5 * 200 = 500, and pixel 700 has none.
    LampMeasurement m;
    const int n = 1000;
    for (int i = 0; i < n; ++i) {
        m.pixels << i;
        m.spectrum << 100.0 + 20000.0 * std::exp(-0.5 * std::pow((i - 200) / 2.0, 2))
                           + 20000.0 * std::exp(-0.5 * std::pow((i - 700) / 2.0, 2));
    }
    for (int i = 0; i < 500; ++i)
        m.wavelengths << 400.0 + 0.5 * i;
    const QVector<PeakRecord> peaks = findLampPeaks(m, 1500.0);
    ASSERT_EQ(peaks.size(), 1);
    EXPECT_EQ(peaks[0].peakIndex, 200);
    EXPECT_DOUBLE_EQ(peaks[0].peakWavelength, 500.0);
    EXPECT_DOUBLE_EQ(peaks[0].peakIntensity, m.spectrum[200]);
    EXPECT_LT(peaks[0].leftIndex, 200);
    EXPECT_GT(peaks[0].rightIndex, 200);

    // With a wavelength for every pixel the same spectrum gives both peaks, which shows that the
    // second was left out before for its missing wavelength and not for its shape.
    m.wavelengths = QVector<double>(n);
    for (int i = 0; i < n; ++i)
        m.wavelengths[i] = 400.0 + 0.5 * i;
    EXPECT_EQ(findLampPeaks(m, 1500.0).size(), 2);
    EXPECT_TRUE(findLampPeaks(LampMeasurement(), 1500.0).isEmpty());
}

// Twelve noisy points: the cubic predicts what numpy.polyfit(p, λ, 3) predicts, and R² is numpy's.
TEST(LineLampFitTest, CubicAgreesWithNumpy)
{
    // The seed is fixed so that runs repeat. The normal distribution may still give other values
    // under another standard library, which does no harm because both fits get the same points.
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 0.05);
    std::vector<double> p, y;
    const int pixels[] = {37, 151, 290, 402, 555, 690, 844, 1003, 1220, 1450, 1701, 1990};
    QVector<QPointF> points;
    for (int px : pixels) {
        // Each product starts with a double, so the cube of the pixel is never formed as an int:
        // 1990 cubed is about 7.9e9, more than 32 bits hold.
        const double lambda = 198.5 + 0.4213 * px - 2.7e-5 * px * px + 3.1e-9 * px * px * px + noise(rng);
        p.push_back(px);
        y.push_back(lambda);
        points << QPointF(px, lambda);
    }
    const QString dir = TestSupport::makeTempDir("cubic");
    const std::vector<double> numpy = TestSupport::pythonNumbers(R"(
import sys, numpy as np
p = np.loadtxt(sys.argv[1]); y = np.loadtxt(sys.argv[2])
c = np.polyfit(p, y, 3)
f = np.polyval(c, p)
r2 = np.sum((f - y.mean())**2) / np.sum((y - y.mean())**2)
print(repr(float(r2)))
for v in f: print(repr(float(v)))
)",
                                                                  {TestSupport::writeNumbers(dir + "/p.txt", p),
                                                                   TestSupport::writeNumbers(dir + "/y.txt", y)});
    // The script prints R² first and then one fitted value per point, 13 numbers for the 12
    // points, which is why the values are read from index i + 1 below.
    ASSERT_EQ(numpy.size(), p.size() + 1) << "Python could not fit";
    const CubicFit fit = fitCubic(points);
    ASSERT_TRUE(fit.ok) << fit.error.toStdString();
    EXPECT_NEAR(fit.rSquared, numpy[0], 1e-12);
    // The fitted values are compared instead of the coefficients, since they are what the
    // calibration gives for a pixel.
    for (size_t i = 0; i < p.size(); ++i)
        EXPECT_NEAR(fit.valueAt(p[i]), numpy[i + 1], 1e-6) << "pixel " << p[i];
}

TEST(LineLampFitTest, ExactCubicIsRecovered)
{
    // Five points on a true cubic leave one more point than the four coefficients need, so the fit
    // must pass through all of them and R² must be 1.
    QVector<QPointF> points;
    for (int px : {10, 200, 400, 800, 1500})
        points << QPointF(px, 300.0 + 0.25 * px - 1e-5 * px * px + 2e-9 * double(px) * px * px);
    const CubicFit fit = fitCubic(points);
    ASSERT_TRUE(fit.ok);
    // The coefficients start with the constant term. The tolerance shrinks with the power because
    // the error is multiplied by it: 1e-15 times 1500 cubed is still only about 3.4e-6 nm.
    EXPECT_NEAR(fit.coefficients[0], 300.0, 1e-7);
    EXPECT_NEAR(fit.coefficients[1], 0.25, 1e-9);
    EXPECT_NEAR(fit.coefficients[2], -1e-5, 1e-12);
    EXPECT_NEAR(fit.coefficients[3], 2e-9, 1e-15);
    EXPECT_NEAR(fit.rSquared, 1.0, 1e-12);
}

// A cubic needs four different pixels: fewer points, or repeats that leave fewer than four, are
// refused with the reason.
TEST(LineLampFitTest, TooFewPixelsRefused)
{
    // The last two rows have enough points but only the pixels 100, 200 and 300, so counting
    // points instead of different pixels would let them through.
    const QVector<QVector<QPointF>> refused = {
        {},
        {{100, 400}},
        {{100, 400}, {200, 450}},
        {{100, 400}, {200, 450}, {300, 500}},
        {{100, 400}, {200, 450}, {300, 500}, {300, 500.2}},
        {{100, 400}, {100, 400.1}, {200, 450}, {200, 450.1}, {300, 500}},
    };
    for (const QVector<QPointF> &points : refused) {
        const CubicFit fit = fitCubic(points);
        EXPECT_FALSE(fit.ok) << points.size() << " points";
        EXPECT_EQ(fit.error, QString("At least four pixels are needed."));
    }
    // One repeated pixel is no obstacle as long as four different ones remain, here 100, 200, 300
    // and 400.
    EXPECT_TRUE(fitCubic({{100, 400}, {200, 450}, {300, 500}, {300, 500.2}, {400, 551}}).ok);
}

TEST(LineLampFitTest, CoefficientTextHasSixSignificantDigits)
{
    // The form is that of %g: 1234567 has more than six digits before the point and turns to an
    // exponent. A text such as -1.23457e-05 has 12 characters, which fits the 15 that
    // MemorySlotText::numberBuffer accepts.
    const struct { double value; const char *text; } rows[] = {
        {1.23456789e-05, "1.23457e-05"}, {198.123456, "198.123"}, {0.421345678, "0.421346"},
        {-2.7e-9, "-2.7e-09"}, {1234567.0, "1.23457e+06"}, {0.0, "0"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(coefficientText(row.value), QString(row.text));
}
