/*
 * Checks the natural cubic spline, the tridiagonal solver and the 360 to 780 nm resampling, first
 * with small cases whose answers can be worked by hand, then against SciPy. The SciPy tests write
 * their inputs to files in a temporary directory, run a short script on them and compare its
 * printed numbers one by one. Each test builds its own data, so they can run in any order. The two
 * comparisons need a Python with NumPy and SciPy.
 */
#include "ColourOracle.h"
#include "colour/CubicSpline.h"
#include "colour/ResampledSpectrum.h"
#include "processing/TridiagonalSolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace ColourOracle;

TEST(CubicSpline, TwoKnotsAreAStraightLine)
{
    // The slope is (30 - 10) / (500 - 400) = 0.2, so 425 gives 10 + 25 * 0.2 = 15. Quadratic terms
    // are held per knot and cubic terms per segment, hence two zeros and one.
    const CubicSpline s({400, 500}, {10, 30});
    EXPECT_EQ(s.quadratic(), (std::vector<double>{0, 0}));
    EXPECT_EQ(s.cubic(), (std::vector<double>{0}));
    EXPECT_DOUBLE_EQ(s.evaluate(450), 20.0);
    EXPECT_DOUBLE_EQ(s.evaluate(425), 15.0);
}

TEST(CubicSpline, ThreeKnotWorkedExample)
{
    // Natural ends fix c[0] = c[2] = 0. The middle row is 4 * c[1] = 3 * (-1 - 1), so c[1] = -1.5;
    // then b[0] = 1 + 1.5 / 3 = 1.5 and d[0] = -1.5 / 3 = -0.5. At 0.5 the first segment gives
    // 0.75 - 0.0625 = 0.6875.
    const CubicSpline s({0, 1, 2}, {0, 1, 0});
    const std::vector<double> c = s.quadratic(), b = s.linear(), d = s.cubic();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_DOUBLE_EQ(c[0], 0.0);
    EXPECT_DOUBLE_EQ(c[1], -1.5);
    EXPECT_DOUBLE_EQ(c[2], 0.0);
    EXPECT_DOUBLE_EQ(b[0], 1.5);
    EXPECT_DOUBLE_EQ(b[1], 0.0);
    EXPECT_DOUBLE_EQ(d[0], -0.5);
    EXPECT_DOUBLE_EQ(d[1], 0.5);
    EXPECT_DOUBLE_EQ(s.evaluate(0.5), 0.6875);
    EXPECT_DOUBLE_EQ(s.evaluate(1.5), 0.6875);
    EXPECT_DOUBLE_EQ(s.evaluate(1.0), 1.0);
}

TEST(CubicSpline, EndsAndJustOutside)
{
    const CubicSpline s({400, 410, 425, 450}, {3, 7, 2, 9});
    EXPECT_EQ(s.evaluate(400), 3.0);
    EXPECT_NEAR(s.evaluate(450), 9.0, 1e-12);
    // One representable step outside the knots already gives 0: the spline neither extrapolates
    // nor holds its end value.
    for (double v : {std::nextafter(400.0, 0.0), std::nextafter(450.0, 1e9), 0.0, 1000.0, -5.0})
        EXPECT_EQ(s.evaluate(v), 0.0) << v;
}

TEST(CubicSpline, FailuresInTheirOrder)
{
    // The single point and the empty input have matching sizes, so they get past the size check
    // and reach the count check. The repeated 400 shows that equal neighbours count as not
    // ascending.
    const struct { std::vector<double> x, y; const char *message; } cases[] = {
        {{1, 2, 3}, {1, 2}, "x and y must have the same size."},
        {{3, 2, 1}, {1, 2}, "x and y must have the same size."},   // size checked first
        {{5}, {1}, "At least two data points are required."},
        {{}, {}, "At least two data points are required."},
        {{400, 400, 500}, {1, 2, 3}, "x values must be in strictly ascending order."},
        {{500, 450, 400}, {1, 2, 3}, "x values must be in strictly ascending order."},
    };
    for (const auto &c : cases) {
        try {
            CubicSpline s(c.x, c.y);
            // This failure does not stop the test, so the remaining cases still run.
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const std::invalid_argument &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(CubicSpline, MatchesScipyNaturalSplineOnRandomKnots)
{
    Sequence seq(31);
    std::vector<double> x, y;
    double at = 352.0;
    for (int i = 0; i < 120; ++i) {
        // The fixed 0.2 keeps neighbouring knots apart even when the draw is 0, as the spline
        // needs strictly ascending x.
        at += 0.2 + 9.0 * seq.next();
        x.push_back(at);
        y.push_back(50.0 + 40.0 * std::sin(at / 37.0) + 5.0 * seq.next());
    }
    std::vector<double> q;
    for (double v = 360.0; v <= 830.0; v += 1.0)
        q.push_back(v);
    const QString dir = TestSupport::makeTempDir("cspline");
    // The script prints 0.0 outside the knots because SciPy would extrapolate there while this
    // spline returns 0. repr writes enough digits to read the same double back. The files must be
    // passed in the order x, y, q.
    const std::vector<double> expected = python(R"(
import sys, numpy as np
from scipy.interpolate import CubicSpline
x, y, q = (np.loadtxt(p) for p in sys.argv[1:4])
s = CubicSpline(x, y, bc_type='natural')
for v in q:
    print(repr(float(s(v))) if x[0] <= v <= x[-1] else 0.0)
)", {writeValues(dir, "x", x), writeValues(dir, "y", y), writeValues(dir, "q", q)});
    ASSERT_EQ(expected.size(), q.size());
    const CubicSpline s(x, y);
    // The tolerance follows the data: a largest y of 90 allows an error of 9e-8.
    const double scale = *std::max_element(y.begin(), y.end());
    for (size_t i = 0; i < q.size(); ++i)
        EXPECT_NEAR(s.evaluate(q[i]), expected[i], 1e-9 * scale) << q[i];
}

TEST(CubicSpline, ThomasSolverMatchesSolveBanded)
{
    Sequence seq(8);
    const int n = 30;
    std::vector<double> sub(n), diag(n), super(n), rhs(n);
    for (int i = 0; i < n; ++i) {
        // Row 0 has no left neighbour and the last row no right one, so those two entries are
        // zero; the script drops them when it shifts the diagonals into banded form.
        sub[size_t(i)] = i ? seq.next() : 0.0;
        super[size_t(i)] = i < n - 1 ? seq.next() : 0.0;
        // With draws between 0 and 1 the diagonal outweighs its two neighbours together, so
        // elimination without pivoting stays stable.
        diag[size_t(i)] = 2.5 + seq.next();
        rhs[size_t(i)] = 10.0 * seq.next() - 5.0;
    }
    const QString dir = TestSupport::makeTempDir("banded");
    const std::vector<double> expected = python(R"(
import sys, numpy as np
from scipy.linalg import solve_banded
sub, diag, sup, rhs = (np.loadtxt(p) for p in sys.argv[1:5])
n = len(diag)
ab = np.zeros((3, n))
ab[0, 1:] = sup[:-1]
ab[1, :] = diag
ab[2, :-1] = sub[1:]
for v in solve_banded((1, 1), ab, rhs):
    print(repr(float(v)))
)", {writeValues(dir, "sub", sub), writeValues(dir, "diag", diag), writeValues(dir, "sup", super), writeValues(dir, "rhs", rhs)});
    ASSERT_EQ(expected.size(), size_t(n));
    const std::vector<double> z = solveTridiagonal(sub, diag, super, rhs);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(z[size_t(i)], expected[size_t(i)], 1e-12);
}

TEST(ResampledSpectrum, FourHundredTwentyOnePointsZeroWithoutData)
{
    // The ranges are wider than the output, inside it, and equal to it. All are whole multiples of
    // 2.5, which doubles hold exactly, so the last knot falls on c.last.
    const struct { double first, last; } cases[] = {{350, 1000}, {500, 700}, {360, 780}};
    for (const auto &c : cases) {
        std::vector<double> x, y;
        for (double v = c.first; v <= c.last; v += 2.5) {
            x.push_back(v);
            y.push_back(20.0 + v / 50.0);
        }
        const ResampledSpectrum r(x, y);
        ASSERT_EQ(r.wavelengths.size(), 421u);
        ASSERT_EQ(r.values.size(), 421u);
        EXPECT_EQ(r.wavelengths.front(), 360.0);
        EXPECT_EQ(r.wavelengths.back(), 780.0);
        for (size_t i = 0; i < 421; ++i) {
            const double l = r.wavelengths[i];
            // The limits themselves count as having data: for the 500 to 700 case, 500 must give
            // 20 + 500 / 50 = 30, while 499 gives 0.
            if (l < c.first || l > c.last) {
                EXPECT_EQ(r.values[i], 0.0) << l;
            } else {
                EXPECT_NEAR(r.values[i], 20.0 + l / 50.0, 1e-9) << l; // a straight line stays straight
            }
        }
    }
    // A spectrum starting exactly at 360 nm gives its first value there.
    EXPECT_EQ(ResampledSpectrum({360, 370, 380}, {5, 6, 9}).values.front(), 5.0);
    // Descending wavelengths are refused with the exception type CubicSpline uses, not sorted.
    EXPECT_THROW(ResampledSpectrum({400, 390, 380}, {1, 2, 3}), std::invalid_argument);
}
