/*
 * Compares the conversions from XYZ to Lab, Luv, LCh and sRGB, the colour temperature and the
 * dominant wavelength with worked cases and with independent calculations in Python. The white
 * point and the observer table are global, so the fixture sets both before each test.
 * Pseudo-random inputs come from Sequence with fixed seeds, which makes a failure repeatable. The
 * last test passes results to a fake panel and checks what is pushed and in which order.
 */
#include "colour/ColorResult.h"
#include "colour/ColourMatchingTables.h"
#include "ColourOracle.h"
#include "colour/ColourSpaces.h"
#include "colour/ColourTables.h"
#include "FakeColourPanel.h"

#include <gtest/gtest.h>

using namespace ColourOracle;

namespace {
class ColourSpacesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loadObserverTable(defaultObserverFile);
        // The white is given with Y = 1, while whitePoint holds it on the scale of 100 that the
        // conversions take.
        setWhitePoint(0.95047, 1.0, 1.08883);
    }
};
} // namespace

TEST_F(ColourSpacesTest, TheWhiteItself)
{
    EXPECT_EQ(whitePoint, (ColourTriple{95.047, 100.0, 108.883}));
    const ColourTriple lab = xyzToLab(95.047, 100.0, 108.883);
    EXPECT_NEAR(lab[0], 100.0, 1e-9);
    EXPECT_NEAR(lab[1], 0.0, 1e-9);
    EXPECT_NEAR(lab[2], 0.0, 1e-9);
    const ColourTriple luv = xyzToLuv(95.047, 100.0, 108.883);
    EXPECT_NEAR(luv[0], 100.0, 1e-9);
    EXPECT_NEAR(luv[1], 0.0, 1e-9);
    EXPECT_NEAR(luv[2], 0.0, 1e-9);
    const ColourTriple rgb = xyzToSrgb(95.047, 100.0, 108.883);
    for (double c : rgb)
        EXPECT_NEAR(c, 255.0, 0.1);
    EXPECT_EQ(xyzToSrgb(0, 0, 0), (ColourTriple{0, 0, 0}));
}

TEST_F(ColourSpacesTest, LchWorkedCases)
{
    // Hue is expected from 0 up to 360 degrees, so (0, -10) gives 270 where atan2 gives -90. The
    // components 3 and 4 give a chroma of 5 and a hue of atan(4/3) = 53.13 degrees. With both
    // components zero there is no direction, and the hue is 0.
    const struct { ColourTriple in; double C, h; } cases[] = {
        {{50, 0, -10}, 10, 270}, {{50, -10, 0}, 10, 180}, {{50, 3, 4}, 5, 53.13010235415598}, {{50, 0, 0}, 0, 0},
    };
    for (const auto &c : cases) {
        const ColourTriple ab = labToLch(c.in[0], c.in[1], c.in[2]);
        const ColourTriple uv = luvToLch(c.in[0], c.in[1], c.in[2]);
        EXPECT_EQ(ab[0], 50.0);
        EXPECT_NEAR(ab[1], c.C, 1e-12);
        EXPECT_NEAR(ab[2], c.h, 1e-9);
        EXPECT_NEAR(uv[1], c.C, 1e-12);
        EXPECT_NEAR(uv[2], c.h, 1e-9);
    }
}

TEST_F(ColourSpacesTest, RobertsonTemperaturesOfTheCieIlluminants)
{
    // These are the whites of D65, D50, A and C, in that order.
    const struct { ColourTriple xyz; double kelvin; } cases[] = {
        {{95.047, 100, 108.883}, 6502}, {{96.422, 100, 82.521}, 5002}, {{109.85, 100, 35.585}, 2856}, {{98.074, 100, 118.232}, 6774},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(computeCctRobertson(c.xyz[0], c.xyz[1], c.xyz[2]), c.kelvin, 1.0);
    // A result of 0 means that no temperature applies. Black has no chromaticity, because the
    // denominator X + 15Y + 3Z is 0.
    EXPECT_EQ(computeCctRobertson(0, 0, 0), 0.0);
    EXPECT_EQ(computeCctRobertson(10, 100, 200), 0.0); // bluer than any line: hotter than the table
    EXPECT_EQ(computeCctRobertson(100, 30, 0), 0.0);   // redder than 1667 K: colder than the table
}

TEST_F(ColourSpacesTest, RobertsonAgreesWithAPlanckianLocusSearch)
{
    // The script searches a 1 K grid from 1500 to 11999 K. That is wider than the tested 2000 to
    // 10000 K, so the nearest point does not fall on an end of the grid.
    const QString cmf = TestSupport::sourceDir() + "/resources/ColorCompute/colorParameter/ObserverData/ciexyz_1931_2.dat";
    // For each blackbody: its XYZ and the temperature whose locus point lies nearest in CIE 1960 uv.
    const std::vector<double> out = python(R"(
import sys, numpy as np
t = np.loadtxt(sys.argv[1], delimiter=',')
l = t[:, 0] * 1e-9
def xyz(T):
    S = 1.0 / (l**5 * (np.exp(1.4388e-2 / (l * T)) - 1.0))
    return np.array([np.sum(S * t[:, k]) for k in (1, 2, 3)])
def uv(X):
    d = X[0] + 15 * X[1] + 3 * X[2]
    return 4 * X[0] / d, 6 * X[1] / d
grid = np.arange(1500.0, 12000.0, 1.0)
loc = np.array([uv(xyz(T)) for T in grid])
for T in range(2000, 10001, 500):
    X = xyz(T); X = 100 * X / X[1]
    u, v = uv(X)
    best = grid[np.argmin((loc[:, 0] - u)**2 + (loc[:, 1] - v)**2)]
    print(repr(float(X[0])), repr(float(X[1])), repr(float(X[2])), repr(float(best)))
)", {cmf});
    // 2000 to 10000 K in steps of 500 makes 17 blackbodies, each printed as X, Y, Z and the
    // temperature found.
    ASSERT_EQ(out.size(), 17u * 4u);
    for (size_t i = 0; i < out.size(); i += 4)
        EXPECT_NEAR(computeCctRobertson(out[i], out[i + 1], out[i + 2]), out[i + 3], 5.0) << out[i + 3];
}

TEST_F(ColourSpacesTest, LabAndSrgbAgreeWithColorspacious)
{
    Sequence seq(4);
    std::vector<double> xyz;
    for (int i = 0; i < 40; ++i) {
        // Colours inside the sRGB gamut (linear components 0.1 … 0.95), so every
        // ratio to the white stays well above the f(t) threshold.
        const double r = 0.1 + 0.85 * seq.next(), g = 0.1 + 0.85 * seq.next(), b = 0.1 + 0.85 * seq.next();
        // Linear sRGB to XYZ on the scale of 100. The coefficients of the three rows add up to
        // 0.95047, 1 and 1.08883, so equal components give a grey with the chromaticity of the
        // white.
        xyz.push_back(100 * (0.4124564 * r + 0.3575761 * g + 0.1804375 * b));
        xyz.push_back(100 * (0.2126729 * r + 0.7151522 * g + 0.0721750 * b));
        xyz.push_back(100 * (0.0193339 * r + 0.1191920 * g + 0.9503041 * b));
    }
    const QString dir = TestSupport::makeTempDir("spaces");
    const std::vector<double> out = python(R"(
import sys, numpy as np
from colorspacious import cspace_convert
X = np.loadtxt(sys.argv[1]).reshape(-1, 3)
white = [95.047, 100.0, 108.883]
lab = cspace_convert(X, 'XYZ100', {'name': 'CIELab', 'XYZ100_w': white})
rgb = cspace_convert(X, 'XYZ100', 'sRGB255')
for a, b in zip(lab, rgb):
    print(*[repr(float(v)) for v in list(a) + list(b)])
)", {writeValues(dir, "xyz", xyz)});
    ASSERT_EQ(out.size(), 40u * 6u);
    // Each colour has six numbers in out, first L*, a*, b* and then R, G, B. For colour 2 the Lab
    // values start at index 12 and the RGB values at 15.
    for (size_t i = 0; i < 40; ++i) {
        const ColourTriple lab = xyzToLab(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
        const ColourTriple rgb = xyzToSrgb(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(lab[k], out[6 * i + k], 1e-3) << i;
            EXPECT_NEAR(rgb[k], out[6 * i + 3 + k], 0.1) << i;
        }
    }
}

TEST_F(ColourSpacesTest, LuvFollowsTheCieFormulas)
{
    Sequence seq(12);
    std::vector<double> xyz;
    // The first three colours stay below 0.3, so Y/Yn is under 0.003 and below the threshold
    // 216/24389, about 0.00886. There L* follows the straight line: Y = 0.2 gives 903.3 * 0.002 =
    // 1.81.
    for (int i = 0; i < 30; ++i)
        for (int k = 0; k < 3; ++k)
            xyz.push_back(i < 3 ? 0.3 * seq.next() : 100 * seq.next()); // a few below the L* threshold
    const QString dir = TestSupport::makeTempDir("luv");
    const std::vector<double> out = python(R"(
import sys, numpy as np
X = np.loadtxt(sys.argv[1]).reshape(-1, 3)
Xn, Yn, Zn = 95.047, 100.0, 108.883
eps, kappa = 216 / 24389, 24389 / 27
un = 4 * Xn / (Xn + 15 * Yn + 3 * Zn); vn = 9 * Yn / (Xn + 15 * Yn + 3 * Zn)
for x, y, z in X:
    t = y / Yn
    L = 116 * np.cbrt(t) - 16 if t > eps else kappa * t
    d = x + 15 * y + 3 * z
    u = 13 * L * (4 * x / d - un); v = 13 * L * (9 * y / d - vn)
    print(repr(float(L)), repr(float(u)), repr(float(v)))
)", {writeValues(dir, "xyz", xyz)});
    ASSERT_EQ(out.size(), xyz.size());
    for (size_t i = 0; i < xyz.size(); i += 3) {
        const ColourTriple luv = xyzToLuv(xyz[i], xyz[i + 1], xyz[i + 2]);
        // The tolerance grows with the value but stays at 1e-9 or above, because u* and v* may lie
        // close to zero, where a purely relative one would be too strict.
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(luv[k], out[i + k], 1e-9 * std::max(1.0, std::fabs(out[i + k]))) << i / 3;
    }
}

TEST_F(ColourSpacesTest, DominantWavelengthWorkedCases)
{
    const double xw = 95.047 / (95.047 + 100 + 108.883), yw = 100 / (95.047 + 100 + 108.883);
    // The table has one row per nanometre from 360 nm, so 580 nm is row 220.
    const size_t row = 580 - 360;
    const double s = observerXBar[row] + observerYBar[row] + observerZBar[row];
    const double x580 = observerXBar[row] / s, y580 = observerYBar[row] / s;
    // The midpoint between the white and the locus point lies on the ray through both, so the ray
    // must meet the locus at 580 nm again.
    EXPECT_NEAR(computeDominantWavelength((xw + x580) / 2, (yw + y580) / 2, 50), 580.0, 1e-6);
    // The ray from the white through this point meets the purple line, which has no wavelength.
    // The result is minus the wavelength on the opposite side.
    EXPECT_NEAR(computeDominantWavelength(0.35, 0.2, 20), -533.3, 0.1);
    // A point this close to the white has no usable direction and counts as the white itself,
    // which gives 0.
    EXPECT_EQ(computeDominantWavelength(xw + 5e-7, yw - 5e-7, 100), 0.0);
    EXPECT_EQ(computeDominantWavelength(0, 0, 0), 0.0);
}

TEST_F(ColourSpacesTest, DominantWavelengthAgreesWithASegmentIntersection)
{
    // Samples inside the locus: between the white and a 5 nm locus point or a point of the purple line.
    Sequence seq(21);
    const double xw = 95.047 / (95.047 + 100 + 108.883), yw = 100 / (95.047 + 100 + 108.883);
    // Gives the chromaticity x, y of a table row. It reads the global observer table at the time
    // of the call, so the 2° table must be loaded for the points to match the reference.
    auto locusPoint = [](size_t row) {
        const double s = observerXBar[row] + observerYBar[row] + observerZBar[row];
        return std::make_pair(observerXBar[row] / s, observerYBar[row] / s);
    };
    std::vector<double> xy;
    for (int i = 0; i < 60; ++i) {
        // Rays end inside a segment (never on a vertex) of the 380-680 nm arc or the middle of the purple line.
        std::pair<double, double> edge;
        // Ten of the 60 samples head for the purple line, to test the negative results, and the
        // other 50 head for the arc.
        if (i % 6 == 0) {
            const double a = 0.2 + 0.5 * seq.next();
            // Rows 0 and 470 are 360 and 830 nm, the two ends that the purple line joins.
            const auto p = locusPoint(0), q = locusPoint(470);
            edge = {a * p.first + (1 - a) * q.first, a * p.second + (1 - a) * q.second};
        } else {
            // k runs from 4 to 63, so the segments start between 380 and 675 nm and the last one
            // ends at 680 nm.
            const size_t k = 4 + size_t(seq.next() * 60);
            const double a = 0.1 + 0.8 * seq.next();
            const auto p = locusPoint(5 * k), q = locusPoint(5 * k + 5);
            edge = {p.first + a * (q.first - p.first), p.second + a * (q.second - p.second)};
        }
        // f stays between 0.05 and 0.9, which keeps the sample clear of the white, where the
        // direction is lost, and inside the locus.
        const double f = 0.05 + 0.85 * seq.next();
        xy.push_back(xw + f * (edge.first - xw));
        xy.push_back(yw + f * (edge.second - yw));
    }
    const QString dir = TestSupport::makeTempDir("dominant");
    // Independent: the ray from the white through the sample against the 5 nm locus
    // polygon taken from colord-data, nearest crossing on the sample's side; a crossing of
    // the purple line gives minus the wavelength on the opposite side.
    ASSERT_TRUE(QFile::exists("/usr/share/colord/cmf/CIE1931-2deg-XYZ.cmf"))
        << "colord-data is missing; scripts/install-deps.sh installs it";
    // For each segment the script solves white + s * d = p + t * (q - p). A crossing counts when t
    // lies in the segment and s is positive, and the smallest s is the nearest one ahead. The last
    // of the 95 segments joins 830 nm back to 360 nm, so a hit there turns the ray round and
    // changes the sign.
    const std::vector<double> out = python(R"(
import sys, re, numpy as np
text = open('/usr/share/colord/cmf/CIE1931-2deg-XYZ.cmf').read()
body = text[text.index('BEGIN_DATA\n') + 11:text.index('END_DATA\n', text.index('BEGIN_DATA\n'))]
X, Y, Z = (np.array([float(v) for v in line.split()]) for line in body.strip().splitlines())
S = X + Y + Z
pts = np.stack([X / S, Y / S], axis=1)
wl = np.arange(360.0, 831.0, 5.0)
W = np.array([95.047, 100.0, 108.883]); w = W[:2] / W.sum()
def hits(d):
    out = []
    n = len(pts)
    for k in range(n):
        p, q = pts[k], pts[(k + 1) % n]
        M = np.array([[d[0], -(q - p)[0]], [d[1], -(q - p)[1]]])
        if abs(np.linalg.det(M)) < 1e-15:
            continue
        s, t = np.linalg.solve(M, p - w)
        if 0 <= t < 1 and s > 0:
            lam = wl[k] + t * ((wl[(k + 1) % n] if k + 1 < n else 360.0) - wl[k])
            out.append((s, k == n - 1, lam))
    return min(out) if out else None
xy = np.loadtxt(sys.argv[1]).reshape(-1, 2)
for x, y in xy:
    d = np.array([x, y]) - w
    h = hits(d)
    if h[1]:
        r = -hits(-d)[2]
    else:
        r = h[2]
    print(repr(float(r)))
)", {writeValues(dir, "xy", xy)});
    ASSERT_EQ(out.size(), 60u);
    for (size_t i = 0; i < 60; ++i)
        EXPECT_NEAR(computeDominantWavelength(xy[2 * i], xy[2 * i + 1], 10), out[i], 1e-6) << xy[2 * i] << "," << xy[2 * i + 1];
}

TEST_F(ColourSpacesTest, ShowPushesEveryQuantityInOrder)
{
    FakeColourPanel panel;
    ColorResult r;
    r.X = 95.047;
    r.Y = 100.0;
    r.Z = 108.883;
    r.solar = 41.5;
    r.nir = 12.25;
    r.show(panel);
    // Comparing the whole list fixes the order and also shows that no quantity is pushed twice.
    EXPECT_EQ(panel.calls, QStringList({"XYZ", "xyY", "Lab", "LCHab", "Luv", "LCHuv", "SRGB", "CCT", "Reflectance", "Name"}));
    EXPECT_EQ(panel.xyz, (std::array<double, 3>{95.047, 100.0, 108.883}));
    EXPECT_NEAR(panel.xyY[0], 0.3127, 1e-4);
    EXPECT_NEAR(panel.xyY[1], 0.3290, 1e-4);
    EXPECT_NEAR(panel.cct, 6502, 1.0);
    // The sample is the white itself, so it has no dominant wavelength.
    EXPECT_EQ(panel.dominant, 0.0);
    EXPECT_EQ(panel.solar, 41.5);
    EXPECT_EQ(panel.nir, 12.25);
    EXPECT_EQ(panel.name, "sample-1");

    // The all-zero result of a refused spectrum: nothing divides by zero.
    panel.calls.clear();
    ColorResult zero;
    zero.show(panel);
    // A zero result is still pushed in full, so it replaces the ten readings of the sample before
    // it.
    EXPECT_EQ(panel.calls.size(), 10);
    EXPECT_EQ(panel.xyY, (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(panel.cct, 0.0);
    EXPECT_EQ(panel.dominant, 0.0);
    EXPECT_EQ(panel.lab[0], 0.0);
    EXPECT_EQ(panel.luv, (std::array<double, 3>{0, 0, 0}));

    // An unticked panel receives nothing, not even zeros, although r still holds a valid result.
    panel.compute = false;
    panel.calls.clear();
    r.show(panel);
    EXPECT_TRUE(panel.calls.isEmpty());
}
