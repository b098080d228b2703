/*
 * Checks the step from a measured spectrum to tristimulus values and to the solar and
 * near-infrared reflectances. The observer table, the illuminant table and the white are global
 * state that a test may replace, so the fixture loads the defaults before each test. Many tests
 * build a synthetic spectrum with smoothSpectrum and compare the result with zero, with a scaled
 * run or with numbers from a Python script. Qt warnings are gathered in one list so that a refusal
 * can be matched by its text.
 */
#include "colour/ColorResult.h"
#include "colour/ColourMatchingTables.h"
#include "ColourOracle.h"
#include "colour/ColourSpaces.h"
#include "colour/ColourTables.h"
#include "FakeColourPanel.h"
#include "colour/ReflectanceWeighting.h"

#include <gtest/gtest.h>

#include <QtGlobal>

using namespace ColourOracle;

namespace {

// Global because qInstallMessageHandler takes a plain function, which cannot carry a pointer to
// the fixture. SetUp empties the list, and a test that checks several cases must empty it before
// each one.
QStringList warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // Messages of other types are dropped, not passed on to the previous handler.
    if (type == QtWarningMsg)
        warnings << text;
}

class ColourComputeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Needed before each test because the loaded tables outlive it: the numpy comparison ends
        // with the 10° observer and illuminant A in place.
        loadObserverTable(defaultObserverFile);
        loadIlluminantTable(defaultIlluminantFile);
        setWhitePoint(0.95047, 1.0, 1.08883);
        warnings.clear();
        // Installed after the tables are loaded, so a warning from the loaders goes to the earlier
        // handler and cannot be mistaken for one from compute.
        previous = qInstallMessageHandler(collectWarnings);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previous);
    }

    // An empty w becomes a weight of 1 at each wavelength, and a null on selects the fixture's own
    // panel. Tests that need wrong weights or one result object used twice call compute directly.
    ColorResult run(const std::vector<double> &wl, const std::vector<double> &v, std::vector<double> w = {},
                    const ColourResultPanel *on = nullptr)
    {
        if (w.empty())
            w.assign(wl.size(), 1.0);
        ColorResult r;
        r.compute(on ? *on : panel, wl, v, w);
        return r;
    }

    FakeColourPanel panel;
    QtMessageHandler previous = nullptr;
};

// A smooth reflectance between about 20 and 80 % over [first, last] nm.
void smoothSpectrum(double first, double last, double step, std::vector<double> &wl, std::vector<double> &v,
                    double factor = 1.0, unsigned seed = 1)
{
    // The seed sets only the two phases, so equal arguments give the same spectrum again.
    Sequence seq(seed);
    const double a = seq.next() * 6.0, b = seq.next() * 6.0;
    wl.clear();
    v.clear();
    // The slack of 1e-9 keeps the last point when repeated additions of a step such as 1.2 land
    // just above it.
    for (double l = first; l <= last + 1e-9; l += step) {
        wl.push_back(l);
        v.push_back(factor * (50.0 + 25.0 * std::sin(l / 60.0 + a) + 5.0 * std::cos(l / 23.0 + b)));
    }
}

// Compares exactly, because a refused spectrum must leave the fields at zero and not merely close
// to it.
bool isZero(const ColorResult &r)
{
    return r.X == 0 && r.Y == 0 && r.Z == 0 && r.solar == 0 && r.nir == 0;
}

} // namespace

TEST_F(ColourComputeTest, RefusalsLeaveTheResultZeroWithTheirWarning)
{
    std::vector<double> wl, v;
    smoothSpectrum(380, 780, 1, wl, v);
    const QString lengths = "The length of time series is not consistent.";
    const QString range = "The reflectance data is not in the range of 0~100.";
    std::vector<double> constant(wl.size(), 100.0);
    std::vector<double> outliers(wl.size(), 40.0);
    // The other values are all 40, so dropping three at each end leaves a constant, which is
    // refused just as perfect white is.
    outliers[0] = outliers[5] = outliers[9] = -500;   // three low outliers
    outliers[20] = outliers[30] = outliers[40] = 900; // three high ones
    // Six values are refused because dropping three at each end leaves none to judge. An empty w
    // is replaced by ones below, so only the case about weights of another length spells them out.
    const struct { const char *what; std::vector<double> wl, v, w; QString warning; } cases[] = {
        {"length mismatch before anything else", wl, {1, 2, 3}, {}, lengths},
        {"weights of another length", wl, v, {1, 1}, lengths},
        {"empty", {}, {}, {}, range},
        {"six values", {400, 410, 420, 430, 440, 450}, {10, 20, 30, 40, 50, 60}, {}, range},
        {"perfect white is constant", wl, constant, {}, range},
        {"constant apart from three outliers at each end", wl, outliers, {}, range},
        {"far above 150", wl, std::vector<double>(wl.size(), 400.0), {}, range},
    };
    for (const auto &c : cases) {
        warnings.clear();
        std::vector<double> w = c.w;
        if (w.empty())
            w.assign(c.wl.size(), 1.0);
        ColorResult r;
        r.compute(panel, c.wl, c.v, w);
        EXPECT_TRUE(isZero(r)) << c.what;
        // Comparing the whole list also fails when a refusal warns twice or goes on to a second
        // check.
        EXPECT_EQ(warnings, QStringList{c.warning}) << c.what;
    }
}

TEST_F(ColourComputeTest, PlausibilityBand)
{
    std::vector<double> v;
    for (int i = 0; i < 40; ++i)
        v.push_back(i * 2.5);
    v[3] = v[17] = v[29] = 1000.0;
    EXPECT_TRUE(isPlausibleReflectance(v));     // three outliers are trimmed away
    // Four values are now 1000, and dropping the three highest leaves one of them far above the
    // band.
    v[31] = 1000.0;
    EXPECT_FALSE(isPlausibleReflectance(v));    // a fourth is not
    // Dropping -60, -55, -52 and 151, 152, 153 leaves -50, 30 and 150, so both limits are met
    // exactly. The next two lines move one limit value out by 0.5.
    EXPECT_TRUE(isPlausibleReflectance({-60, -55, -52, -50, 30, 150, 151, 152, 153}));  // -50 and 150 still inside
    EXPECT_FALSE(isPlausibleReflectance({-60, -55, -52, -50.5, 30, 150, 151, 152, 153}));
    EXPECT_FALSE(isPlausibleReflectance({-60, -55, -52, -50, 30, 150.5, 151, 152, 153}));
    // A NaN compares false with every number, so it has no place in a sorted order and cannot
    // count as an outlier to trim.
    EXPECT_FALSE(isPlausibleReflectance({1, 2, 3, 4, 5, 6, NAN, 8}));
}

TEST_F(ColourComputeTest, NotAscendingAxisStaysZeroWithoutThrowing)
{
    std::vector<double> wl, v;
    smoothSpectrum(380, 780, 1, wl, v);
    // The axis now reads 389, 391, 390, 392 nm.
    std::swap(wl[10], wl[11]);
    ColorResult r;
    EXPECT_NO_THROW(r.compute(panel, wl, v, std::vector<double>(wl.size(), 1.0)));
    EXPECT_TRUE(isZero(r));
    // With 389, 391, 391, 392 nm the axis no longer descends but repeats a value, so this checks
    // that the ascent has to be strict.
    wl[11] = wl[10];
    EXPECT_NO_THROW(r.compute(panel, wl, v, std::vector<double>(wl.size(), 1.0)));
    EXPECT_TRUE(isZero(r));
}

TEST_F(ColourComputeTest, NoPanelOrUntickedDoesNothing)
{
    std::vector<double> wl, v;
    smoothSpectrum(380, 780, 1, wl, v);
    panel.compute = false;
    EXPECT_TRUE(isZero(run(wl, v)));
    panel.compute = true;
    EXPECT_TRUE(isZero(run(wl, v, {}, &ColourResultPanel::none())));
    ColorResult r;
    r.X = 1;
    r.show(ColourResultPanel::none());   // no panel: nothing to show to, no crash
}

TEST_F(ColourComputeTest, NearlyPerfectWhiteGivesTheD65White)
{
    std::vector<double> wl, v;
    for (double l = 350; l <= 800; l += 1) {
        wl.push_back(l);
        // The values run from 99.99 at 350 nm to 100.01 at 800 nm, since a constant 100 would be
        // refused. That is close enough to 100 for the result to be the white.
        v.push_back(99.99 + 0.02 * (l - 350) / 450);  // a tiny ramp passes the plausibility test
    }
    const ColorResult r = run(wl, v);
    EXPECT_NEAR(r.Y, 100.0, 0.01);
    // The sums end at 780 nm; the 780-830 nm tail is worth less than 0.01 in X and Z.
    EXPECT_NEAR(r.X, 95.047, 0.02);
    EXPECT_NEAR(r.Z, 108.883, 0.02);
}

TEST_F(ColourComputeTest, CoverageAndScaling)
{
    std::vector<double> wl, v, wlShort, vShort;
    smoothSpectrum(350, 1000, 1, wl, v, 1.0, 5);
    for (size_t i = 0; i < wl.size(); ++i)
        if (wl[i] >= 400 && wl[i] <= 700) {
            wlShort.push_back(wl[i]);
            vShort.push_back(v[i]);
        }
    const ColorResult full = run(wl, v);
    const ColorResult part = run(wlShort, vShort);
    // The normalising sum still spans the full range, so the missing ends below 400 and above 700
    // nm lower each value instead of being scaled away.
    EXPECT_LT(part.X, full.X);
    EXPECT_LT(part.Y, full.Y);
    EXPECT_LT(part.Z, full.Z);
    EXPECT_GT(part.Y, 0.0);

    // smoothSpectrum reaches 80 at most, which becomes 120 here; a factor of 2 could give 160 and
    // be refused.
    std::vector<double> doubled = v;
    for (double &d : doubled)
        d *= 1.5; // stays below 150 and keeps both reflectances below 100
    const ColorResult twice = run(wl, doubled);
    // The results are linear in the reflectance as long as nothing is limited to 100, so only
    // rounding separates the two runs.
    EXPECT_NEAR(twice.X, 1.5 * full.X, 1e-9 * full.X);
    EXPECT_NEAR(twice.Y, 1.5 * full.Y, 1e-9 * full.Y);
    EXPECT_NEAR(twice.Z, 1.5 * full.Z, 1e-9 * full.Z);
    EXPECT_NEAR(twice.solar, 1.5 * full.solar, 1e-9 * full.solar);
    EXPECT_NEAR(twice.nir, 1.5 * full.nir, 1e-9 * full.nir);
    EXPECT_GT(full.solar, 0.0);
    EXPECT_GT(full.nir, 0.0);
}

TEST_F(ColourComputeTest, SumsEqualANumpyReimplementation)
{
    const QString dir = TestSupport::makeTempDir("tristimulus");
    const QString tables = TestSupport::sourceDir() + "/resources/ColorCompute/colorParameter";
    for (unsigned seed : {1u, 2u, 3u}) {
        for (const auto &obs : {std::make_pair("ciexyz_1931_2.dat", "CIE_D65.csv"), std::make_pair("ciexyz_1964_10.dat", "CIE_A.csv")}) {
            loadObserverTable(obs.first);
            loadIlluminantTable(obs.second);
            std::vector<double> wl, v;
            // Seed 1 runs from 347 to 779 nm in steps of 1.2 and seed 3 from 361 to 757 nm in
            // steps of 2.6. The samples mostly miss whole nanometres and stop short of 780 nm,
            // which tests both the interpolation and the zero outside the measured range.
            smoothSpectrum(340 + 7 * seed, 790 - 11 * seed, 0.5 + 0.7 * seed, wl, v, 1.0, seed);
            // The reference puts a natural cubic spline on the 421 whole nanometres from 360 to
            // 780 and divides by the sum of ȳ times power. It reads the tables from the source
            // tree, not through the loaders. Cutting the illuminant to 360-830 nm makes its rows
            // line up with those of the observer.
            const std::vector<double> expected = python(R"(
import sys, numpy as np
from scipy.interpolate import CubicSpline
wl, v = np.loadtxt(sys.argv[1]), np.loadtxt(sys.argv[2])
cmf = np.loadtxt(sys.argv[3], delimiter=',')
ill = np.loadtxt(sys.argv[4], delimiter=',')
ill = ill[(ill[:, 0] >= 360) & (ill[:, 0] <= 830)]
grid = np.arange(360, 781, dtype=float)
s = CubicSpline(wl, v, bc_type='natural')
R = np.where((grid >= wl[0]) & (grid <= wl[-1]), s(grid), 0.0)
S = ill[:421, 1]
N = np.sum(cmf[:421, 2] * S)
for k in (1, 2, 3):
    print(repr(float(np.sum(S * R * cmf[:421, k]) / N)))
)", {writeValues(dir, "wl", wl), writeValues(dir, "v", v), tables + "/ObserverData/" + obs.first,
      tables + "/sdtLightPower/" + obs.second});
            ASSERT_EQ(expected.size(), 3u);
            const ColorResult r = run(wl, v);
            EXPECT_NEAR(r.X, expected[0], 1e-9 * expected[0]) << seed << obs.first;
            EXPECT_NEAR(r.Y, expected[1], 1e-9 * expected[1]) << seed << obs.first;
            EXPECT_NEAR(r.Z, expected[2], 1e-9 * expected[2]) << seed << obs.first;
        }
    }
}

TEST_F(ColourComputeTest, SolarReflectanceWeighsTheTablePoints)
{
    const QString dir = TestSupport::makeTempDir("solar");
    QVector<double> tableWl = solarWavelengths, tableW = solarWeights;
    const std::vector<double> solarWl(tableWl.begin(), tableWl.end()), solarW(tableW.begin(), tableW.end());
    // The second span reaches past the table's end at 2500 nm. The last gives only two samples, at
    // 500 and 520 nm, which is why the negative point below depends on the size.
    const struct { double first, last, step; } cases[] = {{300, 2500, 1}, {250, 2600, 7}, {380, 1100, 2}, {500, 520, 20}};
    for (const auto &c : cases) {
        std::vector<double> wl, v, f;
        smoothSpectrum(c.first, c.last, c.step, wl, v, 1.0, 9);
        if (v.size() > 3)
            v[3] = -4.0; // a negative point near the start
        // The factors lie between 0.8 and 1.0 and enter only the numerator of the reference, so
        // ignoring them or dividing by them as well would show.
        for (size_t i = 0; i < wl.size(); ++i)
            f.push_back(0.9 + 0.1 * std::sin(wl[i] / 100.0));
        // ISO 9050: the spectrum sampled at the table wavelengths it covers.
        const std::vector<double> expected = python(R"(
import sys, numpy as np
wl, v, f, twl, tw = (np.loadtxt(p) for p in sys.argv[1:6])
inside = (twl >= wl.min()) & (twl <= wl.max())
R = np.interp(twl[inside], wl, v); F = np.interp(twl[inside], wl, f); W = tw[inside]
keep = R >= 0
print(repr(float(min(100.0, max(0.0, np.sum(F[keep] * R[keep] * W[keep]) / np.sum(W[keep]))))))
)", {writeValues(dir, "wl", wl), writeValues(dir, "v", v), writeValues(dir, "f", f), writeValues(dir, "twl", solarWl),
      writeValues(dir, "tw", solarW)});
        ASSERT_EQ(expected.size(), 1u);
        EXPECT_NEAR(computeSolarReflectance(wl, v, f), expected[0], 1e-10) << c.first << "-" << c.last;
    }
    EXPECT_EQ(computeSolarReflectance({400, 500}, {10, 20}, {1}), 0.0);
    EXPECT_EQ(computeSolarReflectance({}, {}, {}), 0.0);
    // A two-point spectrum is weighed like any other.
    EXPECT_NEAR(computeSolarReflectance({400, 500}, {40, 40}, {1, 1}), 40.0, 1e-12);
    // Between two table points only: no weight, 0.
    EXPECT_EQ(computeSolarReflectance({401, 402}, {40, 40}, {1, 1}), 0.0);
    // The weighted mean would be 300; the result is limited to 100.
    EXPECT_EQ(computeSolarReflectance({400, 500, 600}, {300, 300, 300}, {1, 1, 1}), 100.0);
}

TEST_F(ColourComputeTest, NearInfraredReflectance)
{
    // In the case with a negative value the mean is (10 + 30) / 2 = 20; counting -5 as zero would
    // give 13.3. The table weights give about 14.89 where a plain mean gives 15.
    const struct { const char *what; std::vector<double> wl, v, f; double expected; } cases[] = {
        {"ends below 700 nm", {500, 600, 690}, {10, 20, 30}, {1, 1, 1}, 0.0},
        {"700-780 nm is a plain mean", {700, 720, 740, 760, 780}, {10, 20, 30, 40, 50}, {1, 1, 1, 1, 1}, 30.0},
        {"points before 700 nm are left out", {650, 699, 700, 750}, {90, 90, 10, 30}, {1, 1, 1, 1}, 20.0},
        {"negative values skipped", {700, 720, 740}, {10, -5, 30}, {1, 1, 1}, 20.0},
        {"length mismatch", {700, 720}, {10}, {1, 1}, 0.0},
        {"limited to 100", {700, 800}, {140, 140}, {1, 1}, 100.0},
        // Weighted by the table: 780 nm 0.0519, 800 nm 0.04962.
        {"table weights", {780, 800}, {10, 20}, {1, 1}, (0.0519 * 10 + 0.04962 * 20) / (0.0519 + 0.04962)},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(computeNirReflectance(c.wl, c.v, c.f), c.expected, 1e-12) << c.what;
}
