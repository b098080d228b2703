#include "processing/Baselines.h"
#include "processing/SpectrumQualityGrade.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Baseline 1000 with a Gaussian peak whose top is g: the landed airPLS removes the baseline, so
// the mean of what it returns is close to the peak's area over the pixel count.
QVector<double> peakOnBaseline(double g)
{
    QVector<double> y(400);
    for (int i = 0; i < y.size(); ++i)
        y[i] = 1000.0 + (g - 1000.0) * std::exp(-0.5 * std::pow((i - 200) / 6.0, 2));
    return y;
}

double meanAboveBaseline(const QVector<double> &y)
{
    const Eigen::VectorXd r = computeAirPlsBaseline(Eigen::Map<const Eigen::VectorXd>(y.constData(), y.size()),
                                                    1e6, 2, 0.1, 0.05);
    return r.mean();
}

struct GradeCase
{
    double g;
    int band; // 1 .. 5 in the order of the bands
};

TEST(SpectrumQualityGrade, BandEdgesOnAKnownBaseline)
{
    const GradeCase cases[] = {
        {8190, 1}, {8191, 2}, {16382, 2}, {16383, 3}, {32766, 3}, {32767, 5}, {65534, 5}, {65535, 4}, {70000, 4},
    };
    for (const GradeCase &c : cases) {
        const QVector<double> y = peakOnBaseline(c.g);
        const double m = meanAboveBaseline(y);
        // The peak's area over the pixels: (g - 1000) * 6 * sqrt(2 pi) / 400.
        const double area = (c.g - 1000.0) * 6.0 * std::sqrt(2.0 * M_PI) / 400.0;
        EXPECT_NEAR(m, area, 0.1 * area) << c.g;
        const double h = c.g / m / 65535.0;
        const double expected = c.band == 1 ? 6.0 * c.g / 8191.0 + h
                                : c.band == 2 ? h + 6.0
                                : c.band == 3 ? h + 7.0
                                : c.band == 4 ? 0.0
                                              : 2.0 * h + 8.0;
        EXPECT_NEAR(spectrumQualityGrade(y), expected, 1e-12) << c.g;
    }
}

TEST(SpectrumQualityGrade, NoSignalIsWeakNotSaturated)
{
    EXPECT_DOUBLE_EQ(spectrumQualityGrade(QVector<double>(10, 0.0)), 6.0 / 8191.0);
    EXPECT_DOUBLE_EQ(spectrumQualityGrade(QVector<double>(10, -5.0)), 6.0 / 8191.0);
    EXPECT_DOUBLE_EQ(spectrumQualityGrade({}), 6.0 / 8191.0);
    // A deep dip below a flat level: the grade stays finite and in its band.
    QVector<double> y(400, 9000.0);
    for (int i = 190; i < 210; ++i)
        y[i] = 1000.0;
    const double q = spectrumQualityGrade(y);
    EXPECT_TRUE(std::isfinite(q));
    EXPECT_GE(q, 6.0);
    EXPECT_LT(q, 7.0);
}
}
