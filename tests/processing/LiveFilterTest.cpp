/*
 * Tests two filters that keep state between calls: a process-wide Kalman filter, which remembers
 * its last estimate, and the Dforg convolution, which caches its kernel. Each fixture clears that
 * state first, so the tests can run in any order. The Kalman tests feed short frames and follow
 * the gain through the values that come back, since update changes the frame in place. The Dforg
 * tests compare the kernel with two independent inverse transforms and the filtered spectrum with
 * a NumPy convolution, then cover caching and rejected parameters.
 */
#include "processing/DforgFilter.h"
#include "processing/KarlmanFilter.h"
#include "processing/MyFFT.h"
#include "SmoothingOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace SmoothingOracle;

// The instance is reset on both sides of a test, because its estimate and the Q and R set here
// would otherwise reach whatever uses the filter next.
class KalmanTest : public ::testing::Test
{
protected:
    void SetUp() override { KarlmanFilter::resetInstance(); }
    void TearDown() override { KarlmanFilter::resetInstance(); }
};

TEST_F(KalmanTest, OneProcessWideInstanceStartingAtOneHundredth)
{
    KarlmanFilter *f = KarlmanFilter::instance();
    EXPECT_EQ(f, KarlmanFilter::instance());
    EXPECT_EQ(f->Q, 0.01);
    EXPECT_EQ(f->R, 0.01);
}

TEST_F(KalmanTest, FirstFramePassesAndTheSecondMovesHalfway)
{
    KarlmanFilter *f = KarlmanFilter::instance();
    QVector<double> first{10, 20, -4};
    EXPECT_EQ(f->update(first), QVector<double>({10, 20, -4}));
    EXPECT_EQ(first, QVector<double>({10, 20, -4}));
    QVector<double> second{20, 0, 4};
    const QVector<double> returned = f->update(second);
    // Each value moves half the way from the old estimate to the new measurement, a gain of 0.5:
    // 10 + 0.5·(20 − 10) = 15 and 20 + 0.5·(0 − 20) = 10.
    EXPECT_EQ(second, QVector<double>({15, 10, 0}));
    EXPECT_EQ(returned, second);
}

TEST_F(KalmanTest, GainSettlesAtTheGoldenRatioWhenQEqualsR)
{
    // The covariance evolves apart from the data; with the estimate held at 0, a
    // measurement of 1 moves it by exactly the gain.
    KarlmanFilter *f = KarlmanFilter::instance();
    f->Q = f->R = 0.5;
    QVector<double> z{0.0};
    f->update(z);
    // Near its limit the gain's error shrinks about sevenfold per frame, so 100 frames leave far
    // less than the 1e-9 allowed.
    for (int i = 0; i < 100; ++i) {
        QVector<double> same{0.0};
        f->update(same);
    }
    QVector<double> step{1.0};
    f->update(step);
    // With Q = R the gain settles where k = (k + 1)/(k + 2), that is k² + k = 1, whose positive
    // root is (√5 − 1)/2 ≈ 0.618.
    EXPECT_NEAR(step[0], (std::sqrt(5.0) - 1.0) / 2.0, 1e-9);
}

TEST_F(KalmanTest, NewLengthResetAndZeroNoises)
{
    KarlmanFilter *f = KarlmanFilter::instance();
    QVector<double> a{1, 1};
    f->update(a);
    QVector<double> longer{5, 6, 7};
    f->update(longer);
    EXPECT_EQ(longer, QVector<double>({5, 6, 7}));   // re-initialised, passes unchanged

    f->Q = 0.2;
    f->R = 0.7;
    // reset drops the estimate but keeps Q and R, unlike resetInstance, after which both noises
    // are back at 0.01.
    f->reset();
    EXPECT_EQ(f->Q, 0.2);
    EXPECT_EQ(f->R, 0.7);
    // The length equals that of the previous frame, so only the reset can explain why this frame
    // passes unchanged.
    QVector<double> again{9, 9, 9};
    f->update(again);
    EXPECT_EQ(again, QVector<double>({9, 9, 9}));

    // Q = R = 0 with a settled covariance: the new value is taken, never NaN.
    f->Q = 0.0;
    f->R = 0.0;
    f->reset();
    QVector<double> z1{1, 2};
    f->update(z1);
    // With no noise at all the usual gain is 0/0, so this second frame checks that case, which the
    // first frame after a reset cannot reach.
    QVector<double> z2{3, 5};
    f->update(z2);
    EXPECT_EQ(z2, QVector<double>({3, 5}));
}

namespace {

// The Dforg design in numpy: ifft of the response, offset, mirror, normalise.
const char *const dforgOracle = R"(
import sys, numpy as np
N = int(sys.argv[1]); Wg = float(sys.argv[2])
j = np.arange(5001)
G = np.exp(-j**2 / (2 * Wg**2)) / (np.sqrt(2 * np.pi) * Wg)
G = G / G.max()
H = np.concatenate([np.ones(N), G]).astype(complex)
h = np.fft.ifft(H).real
a = h[:2400] - h[1999:2350].mean()
K = np.concatenate([a[:0:-1], a])
K = K / K.sum()
if len(sys.argv) > 3:
    y = np.loadtxt(sys.argv[3])
    out = np.convolve(y, K, 'full')[2399:2399 + len(y)]
else:
    out = K
for v in out:
    print(repr(float(v)))
)";

// Clearing the cache before each test makes it build its own kernel instead of picking up one left
// by an earlier test.
class DforgTest : public ::testing::Test
{
protected:
    void SetUp() override { DforgFilter::resetCache(); }
};

} // namespace

TEST_F(DforgTest, KernelMatchesAnIndependentInverseFft)
{
    for (const auto &p : {std::make_pair(250, 200.0), std::make_pair(2, 37.5), std::make_pair(1, 1000.0)}) {
        // Seventeen significant digits carry the double to Python without loss, so both sides
        // design from the same width.
        const std::vector<double> expected = python(dforgOracle, {QString::number(p.first), QString::number(p.second, 'g', 17)});
        ASSERT_EQ(expected.size(), size_t(DforgFilter::kernelLength));
        ASSERT_EQ(DforgFilter::buildDforgKernel(p.first, p.second), 0);
        const std::vector<double> taps = DforgFilter::kernelTaps();
        ASSERT_EQ(taps.size(), expected.size());
        double sum = 0.0;
        for (size_t i = 0; i < taps.size(); ++i) {
            EXPECT_NEAR(taps[i], expected[i], 1e-12) << "N " << p.first << " tap " << i;
            // The mirrored halves must agree bit for bit, while agreement with NumPy is only asked
            // to 1e-12.
            EXPECT_EQ(taps[i], taps[taps.size() - 1 - i]);
            sum += taps[i];
        }
        EXPECT_NEAR(sum, 1.0, 1e-12);
    }
}

TEST_F(DforgTest, ClosedFormDesignEqualsTheDirectInverseTransform)
{
    const int N = 3;
    const double Wg = 150.0;
    // N ones followed by the Gaussian samples 0 to 5000, the same length as in the script.
    const int L = N + 5001;
    std::vector<std::complex<double>> H(size_t(L), 0.0);
    for (int k = 0; k < L; ++k)
        H[size_t(k)] = k < N ? 1.0 : std::exp(-double(k - N) * (k - N) / (2 * Wg * Wg));
    std::vector<double> h;
    MyFFT::inverseDftRealPart(H, h);
    double offset = 0.0;
    // The inclusive bounds cover 351 samples, matching the script's half-open slice 1999:2350 and
    // the divisor below.
    for (int t = 1999; t <= 2349; ++t)
        offset += h[size_t(t)];
    offset /= 351.0;
    double sum = 0.0;
    // The sum runs over the mirrored kernel, so the centre sample counts once and every other
    // sample twice.
    for (int i = -2399; i <= 2399; ++i)
        sum += h[size_t(std::abs(i))] - offset;
    ASSERT_EQ(DforgFilter::buildDforgKernel(N, Wg), 0);
    const std::vector<double> taps = DforgFilter::kernelTaps();
    // The centre tap is at index 2399. Only the right half is compared, as the test above covers
    // the symmetry.
    for (int i = 0; i <= 2399; ++i)
        EXPECT_NEAR(taps[size_t(2399 + i)], (h[size_t(i)] - offset) / sum, 1e-12);
}

TEST_F(DforgTest, FilteringMatchesNumpyConvolveCentredPart)
{
    const QString dir = TestSupport::makeTempDir("dforg");
    // Lengths 700 and 2048 are shorter than the 4799-tap kernel and 6000 is longer. The script
    // cuts the centre out of the full convolution because NumPy's 'same' mode would return the
    // kernel's length for the shorter spectra.
    for (int n : {700, 2048, 6000}) {
        const Eigen::VectorXd y = testSignal(n, unsigned(n));
        const std::vector<double> expected = python(dforgOracle, {"250", "200", writeValues(dir, QString("y%1").arg(n), y)});
        ASSERT_EQ(expected.size(), size_t(n));
        QVector<double> spectrum(n);
        for (int i = 0; i < n; ++i)
            spectrum[i] = y[i];
        EXPECT_EQ(DforgFilter::applyDforgFilter(spectrum, 250, 200.0), 0);
        ASSERT_EQ(spectrum.size(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(spectrum[i], expected[size_t(i)], 1e-10 * maxAbs(y)) << "n " << n << " at " << i;
    }
}

TEST_F(DforgTest, ConstantKeepsItsValueAwayFromTheEnds)
{
    const int n = 6000;
    QVector<double> flat(n, 1234.5);
    ASSERT_EQ(DforgFilter::applyDforgFilter(flat, 250, 200.0), 0);
    // From 2400 to 3599 all 2399 taps on either side fall inside the data, and since the taps sum
    // to 1 the constant is kept.
    for (int i = 2400; i < n - 2400; ++i)
        EXPECT_NEAR(flat[i], 1234.5, 1e-8) << i;
    EXPECT_LT(flat[0], 1234.5 * 0.9);   // nearer the ends the zeros beyond the spectrum pull it down
}

TEST_F(DforgTest, KernelIsCachedWithinTheTolerance)
{
    QVector<double> y(100, 1.0);
    // Only increases over this starting count are checked, so builds made by earlier tests do not
    // matter.
    const long start = DforgFilter::kernelBuildCount();
    DforgFilter::applyDforgFilter(y, 250, 200.0);
    EXPECT_EQ(DforgFilter::kernelBuildCount(), start + 1);
    // Doubles near 200 are about 3e-14 apart, so this width really differs from the cached one and
    // its reuse is due to the tolerance.
    DforgFilter::applyDforgFilter(y, 250, 200.0 + 1e-13);
    EXPECT_EQ(DforgFilter::kernelBuildCount(), start + 1);
    DforgFilter::applyDforgFilter(y, 250, 200.0 + 1e-11);
    EXPECT_EQ(DforgFilter::kernelBuildCount(), start + 2);
    DforgFilter::applyDforgFilter(y, 251, 200.0 + 1e-11);
    EXPECT_EQ(DforgFilter::kernelBuildCount(), start + 3);
}

TEST_F(DforgTest, RejectedParametersLeaveTheSpectrumUnchanged)
{
    const QVector<double> original{1, 2, 3, 4};
    // N = −3000 still leaves a positive total length of 2001 with the 5001 Gaussian samples, so a
    // check of the total alone would let it through.
    const struct { int N; double Wg; } cases[] = {
        {0, 200}, {-5, 200}, {-3000, 200}, {1000001, 200}, {250, 0}, {250, -1}, {250, NAN}, {250, INFINITY},
    };
    for (const auto &c : cases) {
        QVector<double> y = original;
        EXPECT_NE(DforgFilter::applyDforgFilter(y, c.N, c.Wg), 0) << c.N << " " << c.Wg;
        EXPECT_EQ(y, original);
    }
    EXPECT_EQ(DforgFilter::kernelBuildCount() >= 0, true);
    QVector<double> empty;
    // An empty spectrum counts as success rather than as a rejected parameter.
    EXPECT_EQ(DforgFilter::applyDforgFilter(empty, 250, 200.0), 0);
    EXPECT_TRUE(empty.isEmpty());
}
