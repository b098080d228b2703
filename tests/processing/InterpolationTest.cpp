/*
 * Checks cubic spline and linear interpolation, the axis conversion kernels and the matrix
 * inverse. Larger cases take their expected values from SciPy or NumPy scripts, which read the
 * inputs from files and print one value per line with repr, so that each double survives the trip
 * through text. Small cases are worked by hand, and a plain table scan written here serves as a
 * bit-exact standard for linear interpolation. Pseudo-random tables come from fixed seeds, so
 * every run sees the same data. The two methods differ beyond the knots: the spline extrapolates,
 * while linear interpolation holds the end values.
 */
#include "processing/AxisKernels.h"
#include "processing/LinearInterpolation.h"
#include "processing/MatrixInverse.h"
#include "SmoothingOracle.h"
#include "processing/SplineInterpolation.h"

#include <gtest/gtest.h>

#include <stdexcept>

using Eigen::VectorXd;
using namespace SmoothingOracle;

namespace {

// Non-uniform ascending knots and queries inside and beyond them.
void splineCase(VectorXd &x, VectorXd &y, VectorXd &q)
{
    const int n = 40;
    x.resize(n);
    double at = 350.0;
    unsigned state = 99u;
    for (int i = 0; i < n; ++i) {
        // A linear congruential step; unsigned arithmetic wraps modulo 2^32 by definition, so the
        // sequence is the same on each run.
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^24 give a fraction in [0, 1), so each gap lies between
        // 0.3 and 4.3 and the knots are strictly ascending.
        at += 0.3 + 4.0 * double(state >> 8) / double(1u << 24);
        x[i] = at;
    }
    y = testSignal(n, 5);
    // The queries reach 15 units past both end knots, so extrapolation is tested together with the
    // interior.
    q = linspaceFillKernel(x[0] - 15.0, x[n - 1] + 15.0, 301, false);
}
} // namespace

TEST(SplineInterpolation, MatchesScipyNaturalSplineInsideAndOutside)
{
    VectorXd x, y, q;
    splineCase(x, y, q);
    const QString dir = TestSupport::makeTempDir("spline");
    const std::vector<double> expected = python(R"(
import sys, numpy as np
from scipy.interpolate import CubicSpline
x, y, q = (np.loadtxt(p) for p in sys.argv[1:4])
for v in CubicSpline(x, y, bc_type='natural', extrapolate=True)(q):
    print(repr(float(v)))
)", {writeValues(dir, "x", x), writeValues(dir, "y", y), writeValues(dir, "q", q)});
    // Stops here if the script gave too few values, since the loops below index expected by query
    // position.
    ASSERT_EQ(expected.size(), size_t(q.size()));
    const VectorXd ascending = cubicSplineInterpolate(x, y, q, true);
    // Reversing x and y together describes the same curve on a descending axis, so the values must
    // match those of the ascending call.
    const VectorXd descending = cubicSplineInterpolate(x.reverse(), y.reverse(), q, true);
    for (Eigen::Index i = 0; i < q.size(); ++i) {
        EXPECT_NEAR(ascending[i], expected[size_t(i)], 1e-10 * maxAbs(y)) << "at " << q[i];
        EXPECT_NEAR(descending[i], expected[size_t(i)], 1e-10 * maxAbs(y)) << "reversed, at " << q[i];
    }
    // Queries in no order (jumping back and forth) find the same intervals as a sorted grid.
    const Eigen::Index count = q.size();
    // Stepping by 97 modulo 301 visits each query once, because the two numbers share no factor.
    // The order starts 0, 97, 194, 291, 87, so the search must also move backwards.
    VectorXd jumbled(count);
    for (Eigen::Index i = 0; i < count; ++i)
        jumbled[i] = q[(i * 97) % count];
    const VectorXd unordered = cubicSplineInterpolate(x, y, jumbled, true);
    for (Eigen::Index i = 0; i < count; ++i)
        EXPECT_NEAR(unordered[i], expected[size_t((i * 97) % count)], 1e-10 * maxAbs(y)) << "unordered, at " << jumbled[i];
}

TEST(SplineInterpolation, WorkedCases)
{
    // Two knots are a straight line, extended beyond the last knot.
    EXPECT_DOUBLE_EQ(cubicSplineInterpolate(vec({0, 1}), vec({0, 1}), vec({2}), true)[0], 2.0);
    EXPECT_DOUBLE_EQ(cubicSplineInterpolate(vec({0, 1}), vec({0, 1}), vec({-1}), true)[0], -1.0);
    // Three knots reproduce their values exactly; (0,0),(1,1),(2,0) has M_1 = -3.
    const VectorXd knots = cubicSplineInterpolate(vec({0, 1, 2}), vec({0, 1, 0}), vec({0, 1, 2, 0.5, 1.5}), true);
    EXPECT_EQ(knots[0], 0.0);
    EXPECT_EQ(knots[1], 1.0);
    EXPECT_EQ(knots[2], 0.0);
    // With M_0 = M_2 = 0 and unit spacing, the value midway is the chord minus (M_0 + M_1)/16,
    // which is 0.5 + 3/16 = 0.6875. Symmetry gives the same at 1.5.
    EXPECT_DOUBLE_EQ(knots[3], 0.6875);
    EXPECT_DOUBLE_EQ(knots[4], 0.6875);
}

TEST(SplineInterpolation, RefusesTooFewKnotsOrMismatchedSizes)
{
    const struct { VectorXd x, y; } cases[] = {
        {vec({1}), vec({1})},
        {VectorXd(), VectorXd()},
        {vec({1, 2, 3}), vec({1, 2})},
    };
    for (const auto &c : cases) {
        // A try block is used so that the message can be checked as well as the exception type. If
        // the call returns, ADD_FAILURE records it and the remaining cases still run.
        try {
            cubicSplineInterpolate(c.x, c.y, vec({1.5}), true);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument &e) {
            EXPECT_STREQ(e.what(), "Input size mismatch or too few data points.");
        }
    }
}

TEST(LinearInterpolation, WorkedCasesHoldTheEnds)
{
    const VectorXd r = interpolateLinear(vec({1, 2, 3}), vec({10, 20, 40}), vec({0.5, 1, 1.5, 3, 7}));
    EXPECT_EQ(r, vec({10, 10, 15, 40, 40}));
    // The spline flag off takes the same linear path, also for a descending axis.
    EXPECT_EQ(cubicSplineInterpolate(vec({3, 2, 1}), vec({40, 20, 10}), vec({0.5, 1.5, 2.5, 7}), false),
              vec({10, 15, 30, 40}));
    // Linear interpolation reports an empty table or unequal sizes with an empty result, where the
    // spline throws. A single knot is valid and gives its value everywhere.
    EXPECT_EQ(interpolateLinear(VectorXd(), VectorXd(), vec({1})).size(), 0);
    EXPECT_EQ(interpolateLinear(vec({1, 2}), vec({1}), vec({1})).size(), 0);
    EXPECT_EQ(interpolateLinear(vec({5}), vec({7}), vec({1, 5, 9})), vec({7, 7, 7}));
    EXPECT_EQ(interpolateLinear(std::vector<double>{1, 2}, std::vector<double>{3}, std::vector<double>{1}).size(), 0u);
}

TEST(LinearInterpolation, EqualsNumpyInterpForAscendingAndUnorderedQueries)
{
    const QString dir = TestSupport::makeTempDir("interp");
    VectorXd xp, fp, ignored;
    splineCase(xp, fp, ignored);
    // Ascending queries, queries exactly on the knots and outside, then a shuffled copy.
    VectorXd ascending(xp.size() + 201);
    // 201 evenly spaced queries plus the 40 knots themselves, sorted into one ascending list of
    // 241.
    ascending.head(201) = linspaceFillKernel(xp[0] - 10.0, xp[xp.size() - 1] + 10.0, 201, false);
    ascending.tail(xp.size()) = xp;
    std::sort(ascending.data(), ascending.data() + ascending.size());
    VectorXd unordered = ascending;
    unsigned state = 7u;
    // A Fisher-Yates shuffle: each position, from the last down, swaps with one at or below it, so
    // no query is lost or repeated.
    for (Eigen::Index i = unordered.size() - 1; i > 0; --i) {
        state = state * 1664525u + 1013904223u;
        std::swap(unordered[i], unordered[Eigen::Index(state % unsigned(i + 1))]);
    }
    const std::vector<double> expected = python(R"(
import sys, numpy as np
xp, fp, a, u = (np.loadtxt(p) for p in sys.argv[1:5])
for v in np.concatenate([np.interp(a, xp, fp), np.interp(u, xp, fp)]):
    print(repr(float(v)))
)", {writeValues(dir, "xp", xp), writeValues(dir, "fp", fp), writeValues(dir, "a", ascending),
     writeValues(dir, "u", unordered)});
    // The script prints the results for the ascending list first and then those for the shuffled
    // one, hence the offset of a.size() below.
    ASSERT_EQ(expected.size(), size_t(2 * ascending.size()));
    const VectorXd a = interpolateLinear(xp, fp, ascending);
    const VectorXd u = interpolateLinear(xp, fp, unordered);
    for (Eigen::Index i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i], expected[size_t(i)], 1e-12 * maxAbs(fp));
        EXPECT_NEAR(u[i], expected[size_t(a.size() + i)], 1e-12 * maxAbs(fp));
    }
    // The moving index and the binary search find the same interval as a plain scan.
    for (Eigen::Index i = 0; i < unordered.size(); ++i) {
        const VectorXd one = interpolateLinear(xp, fp, vec({unordered[i]}));
        // A query asked alone has no earlier position to start from; exact equality shows that a
        // query's neighbours do not affect its result.
        EXPECT_EQ(one[0], u[i]);
    }
}

TEST(AxisKernels, RamanShiftAndWavenumberAt785nm)
{
    const VectorXd x = vec({800.0});
    // 1e7 converts nanometres to cm⁻¹: 1e7/785 − 1e7/800 = 12738.85 − 12500 = 238.85.
    EXPECT_NEAR(ramanShiftKernel(x, 1e7 / 785.0, 1e7)[0], 238.85, 0.005);
    EXPECT_NEAR(ramanShiftKernel(vec({785.0}), 1e7 / 785.0, 1e7)[0], 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(reciprocalScaleKernel(x, 1e7)[0], 12500.0);
}

TEST(AxisKernels, LinspaceEndsAreExact)
{
    const struct { double low, high; int n; bool flip; } cases[] = {
        {0.1, 0.7, 7, false}, {0.1, 0.7, 7, true}, {-2, 2, 5, false}, {-3.3, 9.1, 13, true},
    };
    for (const auto &c : cases) {
        const VectorXd v = linspaceFillKernel(c.low, c.high, c.n, c.flip);
        ASSERT_EQ(v.size(), c.n);
        const double step = (c.high - c.low) / (c.n - 1);
        if (!c.flip) {
            EXPECT_EQ(v[c.n - 1], c.high);
            EXPECT_EQ(v[1], c.low + step);
        } else {
            // A flipped fill still runs from low to high but counts its steps down from the high
            // end: for 0.1 to 0.7 with 7 points, v[1] is 0.7 − 5·0.1. The two directions can
            // differ in the last bits, so the exact checks differ too.
            EXPECT_EQ(v[0], c.low);
            EXPECT_EQ(v[1], c.high - (c.n - 2) * step);
        }
        EXPECT_NEAR(v[c.n / 2], c.low + (c.n / 2) * step, 1e-12);
    }
    EXPECT_EQ(linspaceFillKernel(-2, 2, 5, false), vec({-2, -1, 0, 1, 2}));
}

TEST(MatrixInverse, MatchesNumpy)
{
    Eigen::MatrixXd m(3, 3);
    m << 0, 2, 1, 3, -1, 4, 5, 6, -2; // needs a row exchange
    const std::vector<double> expected = python(R"(
import numpy as np
for v in np.linalg.inv(np.array([[0,2,1],[3,-1,4],[5,6,-2]], dtype=float)).ravel():
    print(repr(float(v)))
)");
    ASSERT_EQ(expected.size(), 9u);
    const Eigen::MatrixXd inv = invertMatrix(m);
    // ravel lists the NumPy matrix row by row, so element (r, c) is found at 3·r + c, whatever
    // Eigen's storage order.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(inv(r, c), expected[size_t(3 * r + c)], 1e-14);
}

TEST(LinearInterpolation, MovingIndexEqualsThePlainScanBitForBit)
{
    // The rule written out as a plain scan over the table for every query.
    auto plainScan = [](const std::vector<double> &xp, const std::vector<double> &fp, double q) {
        if (q < xp.front())
            return fp.front();
        if (q > xp.back())
            return fp.back();
        if (q == xp.front())
            return fp.front();
        // A query on an inner knot belongs to the interval that ends there. The interval and the
        // order of operations both matter, since the neighbouring interval or a rearranged formula
        // could round differently.
        for (size_t k = 1; k < xp.size(); ++k)
            if (q <= xp[k])
                return fp[k - 1] + (q - xp[k - 1]) / (xp[k] - xp[k - 1]) * (fp[k] - fp[k - 1]);
        return fp.back();
    };
    const int n = 4096;
    std::vector<double> xp(n), fp(n), ascending(n), unordered(n);
    unsigned state = 3u;
    double at = 200.0;
    for (int i = 0; i < n; ++i) {
        state = state * 1664525u + 1013904223u;
        at += 0.05 + 0.3 * double(state >> 8) / double(1u << 24);
        xp[size_t(i)] = at;
        fp[size_t(i)] = std::sin(i * 0.013) * 1000.0;
    }
    for (int i = 0; i < n; ++i) {
        // Every seventh query sits on a knot and the others follow a ramp from about 190 to 10
        // past the last knot. The list therefore steps back at times: its first query is above 200
        // and its second near 190.
        ascending[size_t(i)] = i % 7 == 0 ? xp[size_t(i)] : 190.0 + (at - 180.0) * i / n;
        // Filled from the back with alternating shifts of 3, so the list mostly descends and
        // neighbouring queries jump to and fro.
        unordered[size_t(n - 1 - i)] = ascending[size_t(i)] + (i % 2 ? 3.0 : -3.0);
    }
    for (const auto *queries : {&ascending, &unordered}) {
        const std::vector<double> r = interpolateLinear(xp, fp, *queries);
        ASSERT_EQ(r.size(), queries->size());
        // The assertion ends the test at the first difference and prints its index, instead of
        // reporting thousands of failures.
        for (size_t i = 0; i < r.size(); ++i)
            ASSERT_EQ(r[i], plainScan(xp, fp, (*queries)[i])) << i;
    }
}
