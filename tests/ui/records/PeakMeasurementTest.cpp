/*
 * Checks the numbers behind a peak: interpolation, resampling, the Lorentz fit, widths, area,
 * centre and pulse length. Some tests compare with reference values read from a JSON fixture, the
 * others use shapes whose answers can be worked out by hand. fitLorentzPeak takes the samples as
 * arguments and a PeakRecord whose left, peak and right indices are already set, and writes its
 * results into that record. The centre computation takes its samples from the plotter's markedX
 * and markedY instead, so these must be filled before the call.
 */
#include "records/PeakMeasurement.h"

#include "RecordTestHost.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Reads and parses the fixture anew on each call. If it can't be opened the result is an empty
// object, over which a loop such as the Lorentz one would run zero times, so the expectation on
// the open is what makes the test fail.
QJsonObject references()
{
    QFile file(TestSupport::sourceDir() + "/tests/ui/records/fixtures/peak_references.json");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A value that is missing or not an array gives an empty vector, so callers compare sizes before
// they index.
QVector<double> numbers(const QJsonValue &value)
{
    QVector<double> out;
    for (const QJsonValue &v : value.toArray())
        out.append(v.toDouble());
    return out;
}

// The tolerance is relative above a magnitude of 1 and absolute below it: with 1e-6, an expected
// 5000 allows 0.005 and an expected 0.001 allows 1e-6.
void expectRelative(double actual, double expected, double tolerance)
{
    EXPECT_NEAR(actual, expected, tolerance * std::max(1.0, std::fabs(expected)));
}

} // namespace

TEST(PeakMeasurementTest, pchipMatchesScipysHermiteSpline)
{
    const QJsonObject ref = references().value("pchip").toObject();
    const QVector<double> x = numbers(ref["x"]);
    const QVector<double> y = numbers(ref["y"]);
    const QVector<double> q = numbers(ref["q"]);
    const QVector<double> expected = numbers(ref["values"]);
    const QVector<double> values = pchipInterpolate(x, y, q);
    ASSERT_EQ(values.size(), expected.size());
    for (int i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], expected[i], 1e-12 * std::max(1.0, std::fabs(expected[i])));

    // The same samples on a decreasing axis (100 - x reversed) give the same curve.
    QVector<double> xd, yd, qd;
    // Positions and values are reversed together, so each sample keeps its own value. The queries
    // are mirrored but keep their order, which lets the results be compared index by index.
    for (int i = x.size() - 1; i >= 0; --i) {
        xd.append(100 - x[i]);
        yd.append(y[i]);
    }
    for (double v : q)
        qd.append(100 - v);
    const QVector<double> mirrored = pchipInterpolate(xd, yd, qd);
    const QVector<double> expectedMirrored = numbers(ref["mirrored"]);
    ASSERT_EQ(mirrored.size(), expectedMirrored.size());
    for (int i = 0; i < mirrored.size(); ++i)
        EXPECT_NEAR(mirrored[i], expectedMirrored[i], 1e-12 * std::max(1.0, std::fabs(expectedMirrored[i])));

    // One sample spans no interval, so the result is empty, even for a query exactly on that
    // sample.
    EXPECT_TRUE(pchipInterpolate({1.0}, {2.0}, {1.0}).isEmpty());
}

TEST(PeakMeasurementTest, resampleToStepMatchesNumpyInterp)
{
    const QJsonObject ref = references().value("resample").toObject();
    QVector<double> X, Y;
    resampleToStep(numbers(ref["x"]), numbers(ref["y"]), X, Y);
    const QVector<double> grid = numbers(ref["grid"]);
    const QVector<double> expected = numbers(ref["values"]);
    ASSERT_EQ(Y.size(), expected.size());
    for (int i = 0; i < Y.size(); ++i) {
        EXPECT_NEAR(Y[i], expected[i], 1e-9);
        // The grid starts at the first sample, 400, and advances by 0.1.
        EXPECT_NEAR(X[i], 400.0 + 0.1 * i, 1e-9);
        EXPECT_NEAR(X[i], grid[i], 1e-9);
    }
    QVector<double> untouchedX{1}, untouchedY{2};
    // An empty input returns without touching the caller's X.
    resampleToStep({}, {1.0}, untouchedX, untouchedY);
    EXPECT_EQ(untouchedX, QVector<double>({1}));
}

TEST(PeakMeasurementTest, lorentzFitsMatchScipyLevenbergMarquardt)
{
    for (const QJsonValue &value : references().value("lorentz").toArray()) {
        const QJsonObject c = value.toObject();
        SCOPED_TRACE(c["name"].toString().toStdString());
        QVector<double> x = numbers(c["x"]);
        QVector<double> y = numbers(c["y"]);
        QVector<double> sx = x, sy = y;
        // A last sample that rises above the one before it is left out of the fit points: values
        // ending in 3, 2, 5 lose the 5. The fitLorentzPeak call further down still gets the full
        // arrays, yet its width is held against the same reference parameters.
        if (sy.last() > sy[sy.size() - 2]) {
            sx.removeLast();
            sy.removeLast();
        }
        QVector<double> X, Y;
        lorentzFitPoints(sx, sy, X, Y);
        const QVector<double> expectedX = numbers(c["X"]);
        const QVector<double> expectedY = numbers(c["Y"]);
        ASSERT_EQ(X.size(), expectedX.size());
        for (int i = 0; i < X.size(); ++i) {
            EXPECT_DOUBLE_EQ(X[i], expectedX[i]);
            expectRelative(Y[i], expectedY[i], 1e-12);
        }
        const LorentzParameters start = lorentzStartValues(X, Y);
        // The reference lists hold the parameters in the order A, x0, gamma, y0.
        const QVector<double> expectedStart = numbers(c["start"]);
        expectRelative(start.A, expectedStart[0], 1e-12);
        expectRelative(start.x0, expectedStart[1], 1e-12);
        expectRelative(start.gamma, expectedStart[2], 1e-12);
        expectRelative(start.y0, expectedStart[3], 1e-12);

        // The fit is iterative, so its parameters are held to 1e-6, while the directly computed
        // points and start values are held to 1e-12.
        const LorentzParameters fit = fitLorentzProfile(X, Y, start);
        const QVector<double> p = numbers(c["params"]);
        expectRelative(fit.A, p[0], 1e-6);
        expectRelative(fit.x0, p[1], 1e-6);
        // Only the magnitude of gamma is compared, as the width taken from it is |2 gamma|.
        expectRelative(std::fabs(fit.gamma), std::fabs(p[2]), 1e-6);
        expectRelative(fit.y0, p[3], 1e-6);

        // The whole array as the peak: fwhm is the smaller of the crossing width and |2 gamma|.
        PeakRecord peak;
        peak.leftIndex = 0;
        peak.rightIndex = x.size() - 1;
        peak.peakIndex = int(std::max_element(y.cbegin(), y.cend()) - y.cbegin());
        fitLorentzPeak(x, y, peak);
        EXPECT_GT(peak.crossingWidth, 0);
        EXPECT_NEAR(peak.fwhm, std::min(peak.crossingWidth, std::fabs(2 * p[2])), 1e-6 * peak.crossingWidth);
    }
}

TEST(PeakMeasurementTest, fitEdgeCases)
{
    // A triangle on a flat floor: crossings, widths and area by hand.
    const QVector<double> x{10, 11, 12, 13, 14, 15, 16};
    const QVector<double> tri{0, 0, 2, 4, 2, 0, 0};
    // The indices l, p and r bound the peak. An area of -1 means that the area is not checked, and
    // fitted = false means that fwhm must fall back to the crossing width.
    struct Case {
        const char *name;
        QVector<double> y;
        int l, p, r;
        double crossing, indexWidth, area;
        bool fitted;
    };
    const std::vector<Case> cases = {
        // Half level 2 on both sides: crossings at 12 (i = 2) and 14 (j = 4); a triangle of base 4
        // and height 4 on a chord of height 0.
        {"full triangle", tri, 0, 3, 6, 2.0, 2.0, 8.0, true},
        // A left flank level with the peak never rises through its half level: xL = x[l] = 10,
        // iL = 0, so indexWidth = |iR| = 3; xR = 13.
        {"no left crossing", {4, 4, 4, 2, 0, 0, 0}, 0, 2, 4, 3.0, 3.0, -1, false},
        // Three samples (r - l = 2): crossings 12.5 and 13.5, area 6 - 4; no fit.
        {"three samples", tri, 2, 3, 4, 1.0, 0.0, 2.0, false},
    };
    // The half level lies midway between the flank's foot and the top. The full triangle has it at
    // (0 + 4) / 2 = 2; the three samples start at 2, so theirs is (2 + 4) / 2 = 3, which moves the
    // crossings in to 12.5 and 13.5.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PeakRecord peak;
        peak.leftIndex = c.l;
        peak.peakIndex = c.p;
        peak.rightIndex = c.r;
        fitLorentzPeak(x, c.y, peak);
        EXPECT_DOUBLE_EQ(peak.crossingWidth, c.crossing);
        EXPECT_DOUBLE_EQ(peak.indexWidth, c.indexWidth);
        if (!c.fitted) {
            EXPECT_DOUBLE_EQ(peak.fwhm, peak.crossingWidth);
        }
        if (c.area >= 0) {
            EXPECT_DOUBLE_EQ(peak.area, c.area);
        }
    }
    // wavenumberWidth from the two crossings.
    PeakRecord peak;
    peak.leftIndex = 0;
    peak.peakIndex = 3;
    peak.rightIndex = 6;
    fitLorentzPeak(x, tri, peak);
    // A wavelength in nm becomes a wavenumber in cm-1 as 1e7 / nm, so the crossings at 12 and 14
    // are about 119048 cm-1 apart.
    EXPECT_DOUBLE_EQ(peak.wavenumberWidth, std::fabs(1e7 / 12 - 1e7 / 14));

    // Indices outside the arrays measure nothing.
    PeakRecord outside;
    // Index 99 lies past the seven samples; the record comes back with its width still 0.
    outside.rightIndex = 99;
    fitLorentzPeak(x, tri, outside);
    EXPECT_EQ(outside.crossingWidth, 0.0);
}

TEST(PeakMeasurementTest, resamplingDependsOnTheSpacing)
{
    QVector<double> x01, x004, y20, y40;
    for (int i = 0; i < 20; ++i) {
        x01.append(100 + 0.1 * i);
        y20.append(100.0 / (1 + std::pow((i - 9.5) / 3, 2)));
    }
    for (int i = 0; i < 40; ++i) {
        x004.append(100 + 0.04 * i);
        y40.append(100.0 / (1 + std::pow((i - 19.5) / 6, 2)));
    }
    QVector<double> X, Y;
    // Twenty samples 0.1 apart are resampled to 400 points, while the forty samples 0.04 apart
    // below pass through unchanged.
    lorentzFitPoints(x01, y20, X, Y);
    EXPECT_EQ(X.size(), 400);
    // X and Y still hold the 400 points of the first call; the equality below also shows that they
    // are replaced, not appended to.
    lorentzFitPoints(x004, y40, X, Y);
    EXPECT_EQ(X, x004);
    EXPECT_EQ(Y, y40);
}

TEST(PeakMeasurementTest, saturatedAmplitudeNeverChangesTheWidth)
{
    // A Gaussian (sigma 2, crossing width about 4.7) of amplitude 1e6: a Lorentz profile fitted to
    // it is narrower but its amplitude is beyond 300000.
    QVector<double> x, y;
    for (int i = 0; i < 41; ++i) {
        x.append(i);
        y.append(1e6 * std::exp(-0.5 * std::pow((i - 20.0) / 2, 2)));
    }
    PeakRecord peak;
    peak.leftIndex = 0;
    peak.peakIndex = 20;
    peak.rightIndex = 40;
    fitLorentzPeak(x, y, peak);
    // The fitted width would be the smaller one here, but with an amplitude beyond 300000 the fit
    // is passed over and the crossing width stands.
    EXPECT_DOUBLE_EQ(peak.fwhm, peak.crossingWidth);

    // The same shape below 300000 takes the fit's width when it is narrower.
    for (double &v : y)
        v /= 10;
    // A new record, so that no result of the first fit carries over into the second.
    PeakRecord small;
    small.leftIndex = 0;
    small.peakIndex = 20;
    small.rightIndex = 40;
    fitLorentzPeak(x, y, small);
    EXPECT_NEAR(small.crossingWidth, 2 * std::sqrt(2 * std::log(2.0)) * 2, 0.1);
    EXPECT_LT(small.fwhm, small.crossingWidth);
    // The lower bound keeps a fit that collapsed to a tiny width from passing as merely narrower.
    EXPECT_GT(small.fwhm, 3.0);
}

namespace {
// Needs the page fixture only for the host's spectrum plotter, which holds the marked arrays.
class PeakCentreTest : public RecordPageFixture
{
};
} // namespace

TEST_F(PeakCentreTest, centroidSkipsTheLowestTenthOfEachFlank)
{
    // Left flank 0 .. 0.45 resampled to 5 points, right flank 0.45 .. 2.9 to 25 points.
    SpectrumPlotter &store = host->spectrumPlotter();
    store.markedX = {0.0, 0.45, 2.9};
    store.markedY = {1.0, 5.0, 2.0};
    PeakRecord peak;
    peak.leftIndex = 0;
    peak.peakIndex = 1;
    peak.rightIndex = 2;
    // These two intensities set the half level, (1 + 5) / 2 = 3; the right end's 2.0 plays no part
    // in it.
    peak.leftIntensity = 1.0;
    peak.peakIntensity = 5.0;
    store.computePeakCentres(peak);

    // The two flanks as straight lines: from 1 up to 5 over 0.45, then from 5 down to 2 over 2.45.
    const auto left = [](double X) { return 1.0 + 4.0 * X / 0.45; };
    const auto right = [](double X) { return 5.0 - 3.0 * (X - 0.45) / 2.45; };
    double weighted = 0, sum = 0;
    for (int j = 0; j < 5; ++j) {
        weighted += left(0.1 * j) * 0.1 * j;
        sum += left(0.1 * j);
    }
    // The centroid is the mean position weighted by intensity. A tenth of the right flank's 25
    // points, rounded down, is 2, so its sum starts at k = 2, X = 0.65; a tenth of the left
    // flank's 5 points is 0, so all of them count.
    for (int k = 2; k < 25; ++k) {
        const double X = 0.45 + 0.1 * k;
        weighted += right(X) * X;
        sum += right(X);
    }
    EXPECT_NEAR(peak.centroid, weighted / sum, 1e-9);
    // Half level 3: the left flank reaches it nearest at 0.2 (3.0 - 2.78 vs 3.67), the right at
    // X = 0.45 + 1.6 (3.04) and 1.7 (2.92): the first nearest.
    EXPECT_NEAR(peak.centre, (0.2 + 0.45 + 1.6) / 2, 1e-9);
}

TEST_F(PeakCentreTest, decreasingAxisMirrorsCentreAndCentroid)
{
    SpectrumPlotter &store = host->spectrumPlotter();
    const QVector<double> x{500, 501.3, 502.1, 503.7, 505};
    const QVector<double> y{10, 40, 90, 35, 5};
    PeakRecord increasing;
    increasing.leftIndex = 0;
    increasing.peakIndex = 2;
    increasing.rightIndex = 4;
    increasing.leftIntensity = 10;
    increasing.peakIntensity = 90;
    // Copied before anything is computed, so both records start from the same indices and
    // intensities.
    PeakRecord decreasing = increasing;
    store.markedX = x;
    store.markedY = y;
    store.computePeakCentres(increasing);
    for (double &v : store.markedX)
        v = -v;
    // Only the sign of the axis has changed; the values and the indices are those of the first
    // call.
    store.computePeakCentres(decreasing);
    EXPECT_NEAR(decreasing.centre, -increasing.centre, 1e-9);
    EXPECT_NEAR(decreasing.centroid, -increasing.centroid, 1e-9);
    // Two results left at 0 would also pass as mirror images of each other; this rules that out.
    EXPECT_GT(increasing.centroid, 500);
}

TEST_F(PeakCentreTest, fwhmOfAGaussianAndItsPulseLength)
{
    FakeControls controls;
    host->controls = &controls;
    QVector<double> x, y;
    for (int i = 0; i <= 10000; ++i) {
        const double nm = 750 + 0.01 * i;
        x.append(nm);
        // A Gaussian of height 1 centred on 800 nm, written so that its full width at half height
        // is 10 nm: 5 nm from the centre the exponent is -ln 2.
        y.append(std::exp(-4 * std::log(2.0) * std::pow((nm - 800) / 10, 2)));
    }
    host->spectrumPlotter().computeFwhm(x, y);
    ASSERT_EQ(controls.dynamicCalls, 1);
    const double centroid = controls.shown[0];
    EXPECT_NEAR(centroid, 800, 1e-6);
    EXPECT_NEAR(controls.shown[1], 800, 1e-9);
    EXPECT_NEAR(controls.shown[2], 1.0, 1e-12);
    EXPECT_NEAR(controls.shown[3], 10, 0.02);
    // The full width at a tenth of the height, 10 * sqrt(ln 10 / ln 2), about 18.23 nm.
    EXPECT_NEAR(controls.shown[4], 10 * std::sqrt(std::log(10.0) / std::log(2.0)), 0.02);
    // The pulse length in femtoseconds from the time-bandwidth product of a Gaussian pulse, 0.441
    // * wavelength^2 / (width * c). The factor 1e-6 brings nm and m/s to fs: 282240 / 2997.92 =
    // 94.15.
    EXPECT_NEAR(controls.shown[5], 0.441 * 800 * 800 / (10 * 1e-6 * 299792458), 0.2);
    EXPECT_NEAR(controls.shown[5], 94.15, 0.2);

    // An empty or short y, or the box off, leaves the box alone.
    host->spectrumPlotter().computeFwhm(x, {});
    host->spectrumPlotter().computeFwhm(x, y.mid(0, 10));
    controls.dynamic = false;
    host->spectrumPlotter().computeFwhm(x, y);
    EXPECT_EQ(controls.dynamicCalls, 1);
    // The controls are local to this test, so the host must not keep pointing at them after it
    // ends.
    host->controls = nullptr;
}

// A peak at 800 nm under a 785 nm laser, marked once on each axis: the marking sets only the
// field of that axis, and the position on that axis is that field (1e7/785 - 1e7/800 cm-1 of
// Raman shift, 1e7/800 cm-1 of wavenumber, sample 1024 of the pixel axis).
TEST(PeakMeasurementTest, PositionOnTheAxisItWasMarkedOn)
{
    const struct { int unit; double position; } cases[] = {
        {XAXIS_PIXEL, 1024.0},
        {XAXIS_WAVELENGTH, 800.0},
        {XAXIS_RAMAN_SHIFT, 238.8535031847132},
        {XAXIS_WAVENUMBER, 12500.0},
    };
    // Each axis is marked once and then read on all four: only the matching one returns the
    // position, the other three return the 0 of a field never set.
    for (const auto &marked : cases) {
        PeakRecord peak;
        switch (marked.unit) {
        case XAXIS_PIXEL: peak.peakIndex = qint32(marked.position); break;
        case XAXIS_WAVELENGTH: peak.peakWavelength = marked.position; break;
        case XAXIS_RAMAN_SHIFT: peak.peakRamanShift = marked.position; break;
        default: peak.peakWavenumber = marked.position; break;
        }
        for (const auto &shown : cases)
            EXPECT_DOUBLE_EQ(peak.positionOn(shown.unit), shown.unit == marked.unit ? marked.position : 0.0)
                << "marked on " << marked.unit << ", shown on " << shown.unit;
    }
}
