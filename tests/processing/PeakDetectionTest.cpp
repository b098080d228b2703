// The wide wavelet peak search and its export text.
#include "processing/PeakDetection.h"
#include "TestSupport.h"
#include "SyntheticPeaks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using TestSupport::threeGaussians;

} // namespace

TEST(WidePeakSearch, FindsWellSeparatedPeaks)
{
    const QVector<double> y = threeGaussians(1000);
    const QVector<int> found = detectWidePeaks(y, 250.0);
    ASSERT_EQ(found.size(), 3);
    const int centres[] = {200, 450, 750};
    for (int p = 0; p < 3; ++p)
        EXPECT_LE(std::abs(found.at(p) - centres[p]), 1) << p;

    // scipy's own wavelet peak finder over the same widths, as a loose cross-check.
    const QString path = TestSupport::writeNumbers(TestSupport::makeTempDir("wide") + "/y.txt",
                                                   std::vector<double>(y.begin(), y.end()));
    const std::vector<double> scipy = TestSupport::pythonNumbers(
        "import sys, numpy as np\nfrom scipy import signal\n"
        "y = np.loadtxt(sys.argv[1])\n"
        "print(' '.join(str(int(p)) for p in signal.find_peaks_cwt(y, np.arange(1, 100))))",
        {path});
    // scipy's own search keeps weaker ridges too (its threshold is a noise ratio); each peak found
    // here must be among its peaks.
    ASSERT_FALSE(scipy.empty());
    for (int p = 0; p < 3; ++p) {
        double nearest = 1e9;
        for (double s : scipy)
            nearest = std::min(nearest, std::abs(found.at(p) - s));
        EXPECT_LE(nearest, 3) << p;
    }
}

TEST(WidePeakSearch, AHighThresholdKeepsNothingAndShortInputIsSafe)
{
    EXPECT_TRUE(detectWidePeaks(threeGaussians(1000), 1e12).isEmpty());
    EXPECT_TRUE(detectWidePeaks({}, 250).isEmpty());
    for (int n : {1, 2, 5, 12}) {
        QVector<double> y(n, 3.0);
        EXPECT_NO_FATAL_FAILURE(detectWidePeaks(y, 0.0)) << n;
    }
}

TEST(WidePeakSearch, ExportText)
{
    const QVector<double> x = {100.5, 101.25, 1234567.0};
    const QVector<double> y = {7, 8.125, 0.000012345678};
    EXPECT_EQ(widePeakExportText({}, x, y), "Pixel, Raman Shift, Intensity\n");
    EXPECT_EQ(widePeakExportText({1, 2, 9, -1}, x, y),
              "Pixel, Raman Shift, Intensity\n1,101.25,8.125\n2,1.23457e+06,1.23457e-05\n");
}
