// The simulated spectrometer averages as many exposures as its "Average" setting says: on the
// shipped scene the noise of a frame of 4 exposures is half that of a single one, its signal the
// same, and the frame takes the 4 integrations it averages.
#include "platform/zelsdk/ZelSDKWrapper.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

constexpr int Device = 0;
constexpr uint32_t IntegrationUs = 10000;
constexpr int Frames = 6;

class ZelAveragingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sdk = ZelSDKWrapper::getInstance();
        sdk->resetSimulation();
        QString error;
        ASSERT_TRUE(sdk->loadScenarioFile(scenePath(), &error)) << error.toStdString();
        int err = 0;
        sdk->openSpectrometer(Device, &err);
        ASSERT_EQ(err, 0);
        pixels = sdk->getFormattedSpectrumLength(Device, &err);
        ASSERT_GT(pixels, 100);
        sdk->setIntegrationTimeMicrosec(Device, &err, IntegrationUs);
        ASSERT_EQ(err, 0);
    }
    void TearDown() override { sdk->resetSimulation(); }

    static QString scenePath() { return TestSupport::sourceDir() + "/resources/sim/default.json"; }

    // Frames frames at this averaging count, frame after frame.
    std::vector<std::vector<double>> frames(int averages)
    {
        int err = 0;
        sdk->setAverage(Device, &err, uint16_t(averages));
        EXPECT_EQ(err, 0);
        EXPECT_EQ(sdk->getAverage(Device, &err), averages);
        std::vector<std::vector<double>> out;
        for (int k = 0; k < Frames; ++k) {
            std::vector<double> f(size_t(pixels), 0.0);
            EXPECT_EQ(sdk->getFormattedSpectrum(Device, &err, f.data(), pixels), pixels);
            EXPECT_EQ(err, 0);
            out.push_back(f);
        }
        return out;
    }

    ZelSDKWrapper *sdk = nullptr;
    int pixels = 0;
};

// Per pixel, the frames' mean and their scatter about it; the noise is the same at every pixel,
// so the scatter pools over the pixels: Frames - 1 degrees of freedom each.
struct PixelStatistics
{
    std::vector<double> mean;
    double variance = 0.0;
    double degrees = 0.0;
};

PixelStatistics statisticsOf(const std::vector<std::vector<double>> &frames, const std::vector<bool> &used)
{
    PixelStatistics s;
    const size_t n = frames.front().size();
    s.mean.assign(n, 0.0);
    double squares = 0.0;
    for (size_t i = 0; i < n; ++i) {
        for (const auto &f : frames)
            s.mean[i] += f[i] / double(frames.size());
        if (!used[i])
            continue;
        for (const auto &f : frames)
            squares += (f[i] - s.mean[i]) * (f[i] - s.mean[i]);
        s.degrees += double(frames.size() - 1);
    }
    s.variance = squares / s.degrees;
    return s;
}

TEST_F(ZelAveragingTest, FourAveragedExposuresHalveTheNoiseOfTheShippedScene)
{
    const std::vector<std::vector<double>> single = frames(1);
    const std::vector<std::vector<double>> four = frames(4);

    // Pixels read inside the range in every frame: a clipped reading has no noise to measure.
    std::vector<bool> used(size_t(pixels), true);
    int usedCount = 0;
    for (int i = 0; i < pixels; ++i) {
        for (const auto *set : {&single, &four})
            for (const auto &f : *set)
                if (f[size_t(i)] <= 0.0 || f[size_t(i)] >= 65535.0)
                    used[size_t(i)] = false;
        usedCount += used[size_t(i)] ? 1 : 0;
    }
    ASSERT_GT(usedCount, pixels / 2);

    const PixelStatistics one = statisticsOf(single, used);
    const PixelStatistics avg = statisticsOf(four, used);

    // The scene's noise sigma, and what the device's whole-count readings add to it: rounding
    // to the nearest count is a uniform error of variance 1/12 (Sheppard). The mean of n
    // exposures has the variance sigma^2 / n.
    QFile file(scenePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject device = QJsonDocument::fromJson(file.readAll()).object().value("devices").toArray().at(Device).toObject();
    const double sigma = device.value("noise").toDouble();
    ASSERT_GT(sigma, 1.0);
    const double expectedOne = sigma * sigma + 1.0 / 12.0;
    const double expectedFour = sigma * sigma / 4.0 + 1.0 / 12.0;

    // Each pooled variance over its expectation is chi-square over its degrees of freedom, their
    // quotient F-distributed: the bounds are the F distribution's quantiles at 1e-6 either side
    // (scipy), for these sample sizes.
    const std::vector<double> bounds = TestSupport::pythonNumbers(R"(
import sys
from scipy.stats import chi2, f
a, b = float(sys.argv[1]), float(sys.argv[2])
print(chi2.ppf(1e-6, a) / a, chi2.ppf(1 - 1e-6, a) / a)
print(chi2.ppf(1e-6, b) / b, chi2.ppf(1 - 1e-6, b) / b)
print(f.ppf(1e-6, a, b), f.ppf(1 - 1e-6, a, b))
)",
                                                                  {QString::number(one.degrees), QString::number(avg.degrees)});
    ASSERT_EQ(bounds.size(), size_t(6));

    EXPECT_GT(one.variance / expectedOne, bounds[0]) << one.variance;
    EXPECT_LT(one.variance / expectedOne, bounds[1]) << one.variance;
    EXPECT_GT(avg.variance / expectedFour, bounds[2]) << avg.variance;
    EXPECT_LT(avg.variance / expectedFour, bounds[3]) << avg.variance;
    // The ratio of the two sigmas: 2 but for the rounding, within the F bounds of its square.
    const double ratio = std::sqrt(one.variance / avg.variance);
    const double expectedRatio = std::sqrt(expectedOne / expectedFour);
    EXPECT_GT(ratio, expectedRatio * std::sqrt(bounds[4])) << ratio;
    EXPECT_LT(ratio, expectedRatio * std::sqrt(bounds[5])) << ratio;
    EXPECT_NEAR(expectedRatio, 2.0, 0.02);

    // Averaging takes the noise away, not the light: over the pixels the two means differ by
    // their noise alone (a 1e-6 two-sided normal bound on the mean difference).
    double difference = 0.0;
    for (int i = 0; i < pixels; ++i)
        if (used[size_t(i)])
            difference += (avg.mean[size_t(i)] - one.mean[size_t(i)]) / usedCount;
    const double spread = std::sqrt((expectedOne + expectedFour) / Frames / usedCount);
    EXPECT_LT(std::abs(difference), 4.9 * spread) << difference;
}

// A frame of n exposures integrates n times before the device answers (only the least time is
// checked: a busy machine may take longer, never shorter).
TEST_F(ZelAveragingTest, AFrameOfFourExposuresTakesFourIntegrations)
{
    int err = 0;
    sdk->setAverage(Device, &err, 4);
    ASSERT_EQ(err, 0);
    std::vector<double> f(size_t(pixels), 0.0);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(sdk->getFormattedSpectrum(Device, &err, f.data(), pixels), pixels);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::microseconds(4 * IntegrationUs));
}

} // namespace
