#include "measurement/SignalQualityGate.h"
#include "processing/SpectrumQualityGrade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {
// Baseline 1000 with a Gaussian peak of top g (a stiff airPLS baseline leaves the peak).
QVector<double> peak(double g)
{
    QVector<double> y(400);
    for (int i = 0; i < y.size(); ++i)
        y[i] = 1000.0 + (g - 1000.0) * std::exp(-0.5 * std::pow((i - 200) / 6.0, 2));
    return y;
}

TEST(SignalQualityGate, SaturatedSpectrumHalvesTheCountedTime)
{
    SignalQualityGate gate;
    QVector<double> y = peak(65535);
    const QVector<double> before = y;
    const auto out = gate.check(y, QVector<double>(400, 0.0), 400000);
    EXPECT_EQ(out.verdict, SignalQualityGate::TooStrong);
    EXPECT_FALSE(out.proceed());
    EXPECT_EQ(out.newIntegrationUs, 200000u);
    EXPECT_EQ(y, before);
}

TEST(SignalQualityGate, KeepsTheGradeOfTheSpectrumItJudged)
{
    // Grades by the maximum, so each case's grade is known beforehand.
    const struct { double top; double grade; SignalQualityGate::Verdict verdict; } cases[] = {
        {65535, 0.0, SignalQualityGate::TooStrong},
        {1000, 3.0, SignalQualityGate::TooWeak},
        {40000, 9.0, SignalQualityGate::SumAccepted},
    };
    for (const auto &c : cases) {
        SignalQualityGate gate;
        gate.grade = [](const QVector<double> &y) {
            const double g = *std::max_element(y.begin(), y.end());
            return g >= 65535 ? 0.0 : g >= 32767 ? 9.0 : 3.0;
        };
        EXPECT_TRUE(std::isnan(gate.lastGrade));
        QVector<double> y = peak(c.top);
        EXPECT_EQ(gate.check(y, QVector<double>(400, 0.0), 1000).verdict, c.verdict) << c.top;
        EXPECT_EQ(gate.lastGrade, c.grade) << c.top;
    }
}

TEST(SignalQualityGate, StrongSpectrumPassesAtOnceAndWeakOneStartsASum)
{
    SignalQualityGate gate;
    QVector<double> strong = peak(40000);
    const QVector<double> strongCopy = strong;
    auto out = gate.check(strong, QVector<double>(400, 0.0), 1000);
    EXPECT_EQ(out.verdict, SignalQualityGate::SumAccepted);
    EXPECT_TRUE(out.proceed());
    EXPECT_EQ(strong, strongCopy); // the sum of one frame is the frame
    EXPECT_EQ(gate.accumulator, QVector<double>(400, 0.0));

    // A maximum of 10000 grades h + 6 > 6: the frame is added, one dark taken off.
    QVector<double> weak = peak(10000);
    const QVector<double> dark(400, 100.0);
    out = gate.check(weak, dark, 1000);
    EXPECT_EQ(out.verdict, SignalQualityGate::Summing);
    for (int i = 0; i < 400; ++i)
        ASSERT_DOUBLE_EQ(gate.accumulator[i], peak(10000)[i] - 100.0);
    EXPECT_EQ(gate.timeCounterUs, 1000);
}

TEST(SignalQualityGate, SumReachingGradeEightReplacesTheSpectrum)
{
    SignalQualityGate gate;
    // A fixed grade by the sum's maximum keeps the bookkeeping in view: frames of 12000 with a
    // dark of 2000 reach 42000 (= 4 * 12000 - 3 * 2000) at the fourth frame.
    gate.grade = [](const QVector<double> &y) {
        const double g = *std::max_element(y.begin(), y.end());
        return g >= 65535 ? 0.0 : g >= 32767 ? 8.5 : g >= 16383 ? 7.5 : 6.5;
    };
    const QVector<double> dark(3, 2000.0);
    const SignalQualityGate::Verdict expected[] = {SignalQualityGate::Summing, SignalQualityGate::Summing,
                                                   SignalQualityGate::Summing, SignalQualityGate::SumAccepted};
    QVector<double> y;
    for (SignalQualityGate::Verdict v : expected) {
        y = QVector<double>(3, 12000.0);
        EXPECT_EQ(gate.check(y, dark, 1000).verdict, v);
    }
    EXPECT_EQ(y, QVector<double>(3, 42000.0));
    // The next weak frame starts from zero.
    y = QVector<double>(3, 12000.0);
    EXPECT_EQ(gate.check(y, dark, 1000).verdict, SignalQualityGate::Summing);
    EXPECT_EQ(gate.accumulator, QVector<double>(3, 10000.0));
}

TEST(SignalQualityGate, GivesUpAfterFiveSecondsOfCountedTime)
{
    SignalQualityGate gate;
    gate.grade = [](const QVector<double> &) { return 3.0; };
    QVector<double> y(3, 1.0);
    auto out = gate.check(y, {}, 2000000);
    EXPECT_EQ(out.verdict, SignalQualityGate::TooWeak);
    EXPECT_EQ(out.newIntegrationUs, 2300000u);
    out = gate.check(y, {}, 2000000);
    EXPECT_EQ(out.newIntegrationUs, 4300000u);
    out = gate.check(y, {}, 2000000); // 6 s > 5 s
    EXPECT_EQ(out.verdict, SignalQualityGate::GiveUp);
    EXPECT_TRUE(out.proceed());
    EXPECT_EQ(gate.timeCounterUs, 0);

    // Summing counts microseconds too: past 5 s the current spectrum goes through as it is.
    SignalQualityGate summing;
    summing.grade = [](const QVector<double> &) { return 7.0; };
    EXPECT_EQ(summing.check(y, {}, 3000000).verdict, SignalQualityGate::Summing);
    EXPECT_EQ(summing.check(y, {}, 3000000).verdict, SignalQualityGate::Pass);
    EXPECT_EQ(summing.timeCounterUs, 0);
}

TEST(SignalQualityGate, AnotherPixelCountRestartsTheSum)
{
    SignalQualityGate gate;
    gate.grade = [](const QVector<double> &) { return 7.0; };
    QVector<double> y(3, 5.0);
    gate.check(y, {}, 100);
    QVector<double> longer(5, 1.0);
    gate.check(longer, {}, 100);
    EXPECT_EQ(gate.accumulator, QVector<double>(5, 1.0));
    EXPECT_EQ(gate.timeCounterUs, 100);
}
}
