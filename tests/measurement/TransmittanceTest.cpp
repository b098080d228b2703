/*
 * Checks computeTransmittance, absorbanceOf and lookupStandard against hand-worked numbers and
 * against values that a short Python script prints. Most tests start from uniformInput, whose four
 * equal pixels give 25 % at equal integration times, and change one thing: the times, the code, a
 * reference or the standard. The standard test builds its own input and feeds the mapped factors
 * of one result into the next call, as a run of spectra would.
 */
#include "measurement/Transmittance.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
// Four pixels with sample - dark = 1000 and white - white dark = 4000.
TransmittanceInput uniformInput(double tS, double tR, bool absorbance)
{
    TransmittanceInput in;
    in.code = 11;
    in.absorbance = absorbance;
    in.wavelengths = {500, 501, 502, 503};
    in.sample = QVector<double>(4, 1100.0);
    in.sampleDark = QVector<double>(4, 100.0);
    in.white = QVector<double>(4, 4200.0);
    // Differs from the sample dark on purpose: taking 100 off the white as well would give 1000 /
    // 4100 instead of 1000 / 4000.
    in.whiteDark = QVector<double>(4, 200.0);
    in.sampleIntegrationUs = tS;
    in.referenceIntegrationUs = tR;
    return in;
}

// The worked values, computed independently with Python's math and struct (float32 rounding).
std::vector<double> oracle()
{
    // The print order fixes the indices: 0 and 1 are percentages, 2 and 3 their absorbances, 4 to
    // 6 the zero, negative and saturated cases. A new print belongs at the end, or every index
    // after it shifts.
    return TestSupport::pythonNumbers(R"(
import math, struct
f32 = lambda v: struct.unpack('f', struct.pack('f', v))[0]
t_equal = 1000 * 100 / 4000
t_times = (1000 / 100000 * 100) / (4000 / 200000)
print(repr(t_equal), repr(t_times))
print(repr(-math.log10(t_equal / 100)), repr(-math.log10(t_times / 100)))
print(repr(f32(-math.log10(f32(1 / 65535)))))
print(repr(-math.log10(abs(-50) / 100)))
print(repr(-math.log10(65535 / 100)))
)");
}

struct TimeCase
{
    double tS, tR;
    bool absorbance;
    int oracleIndex;
};

TEST(Transmittance, WorkedValuesMatchTheOracle)
{
    const std::vector<double> o = oracle();
    ASSERT_EQ(o.size(), 7u);
    // Literals pin the script's own output, so a mistake in its formulas cannot pass unseen.
    EXPECT_DOUBLE_EQ(o[0], 25.0);
    EXPECT_DOUBLE_EQ(o[1], 50.0);
    EXPECT_DOUBLE_EQ(o[2], 0.6020599913279624);
    EXPECT_DOUBLE_EQ(o[3], 0.3010299956639812);
    EXPECT_DOUBLE_EQ(o[4], 4.816473484039307);
    EXPECT_DOUBLE_EQ(o[6], -2.8164733037652496);

    const TimeCase cases[] = {
        {100000, 100000, false, 0}, // tR == tS: 25 %
        {100000, 200000, false, 1}, // time-normalised: 50 %
        {100000, 0, false, 0},      // tR 0: 25 %
        {100000, 100000, true, 2},
        {100000, 200000, true, 3},
    };
    for (const TimeCase &c : cases) {
        const TransmittanceResult r = computeTransmittance(uniformInput(c.tS, c.tR, c.absorbance));
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.values.size(), 4);
        for (double v : r.values)
            EXPECT_DOUBLE_EQ(v, o[c.oracleIndex]) << c.tS << " " << c.tR << " " << c.absorbance;
        EXPECT_FALSE(r.standardMapped);
    }
    // Exact on purpose: a zero percentage gives the absorbance of 1 / 65535 rounded to float32,
    // which a plain double result would miss.
    EXPECT_EQ(absorbanceOf(0.0), o[4]);
    // The sign is dropped before the logarithm, so -50 % reads as 50 %, about 0.301.
    EXPECT_DOUBLE_EQ(absorbanceOf(-50.0), o[5]);
}

TEST(Transmittance, ConcentrationAlwaysGivesAbsorbance)
{
    TransmittanceInput in = uniformInput(100000, 100000, false);
    // With this code the result is absorbance although the flag is false; code 11 follows the
    // flag.
    in.code = 51;
    const TransmittanceResult r = computeTransmittance(in);
    ASSERT_TRUE(r.ok);
    EXPECT_DOUBLE_EQ(r.values[0], 0.6020599913279624);
}

TEST(Transmittance, ZeroReferenceDifferenceSaturatesAndRepeats)
{
    TransmittanceInput in = uniformInput(100000, 100000, false);
    // White equal to its dark would divide by zero; such a pixel gets 65535 while its neighbours
    // keep 25 %.
    in.white[0] = in.whiteDark[0];
    in.white[1] = in.whiteDark[1];
    TransmittanceResult r = computeTransmittance(in);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.values[0], 65535.0);
    EXPECT_EQ(r.values[1], 65535.0);
    EXPECT_EQ(r.values[2], 25.0);

    in.absorbance = true;
    r = computeTransmittance(in);
    // The saturated value is converted like any percentage: -log10(65535 / 100).
    EXPECT_DOUBLE_EQ(r.values[0], -2.8164733037652496);
    EXPECT_DOUBLE_EQ(r.values[1], -2.8164733037652496);
}

TEST(Transmittance, StandardIsLookedUpOntoThePixels)
{
    TransmittanceInput in;
    in.wavelengths = {399.7, 400.2, 450.9, 500.0, 550.5, 650.3};
    in.sample = QVector<double>(6, 1000.0);
    in.white = QVector<double>(6, 1000.0);
    in.standardX = {400, 500, 600};
    in.standardY = {0.9, 0.8, 0.7};
    // A step lookup without interpolation: 450.9 takes 0.9 from 400, and 500.0 still takes 0.9
    // because a point counts only beyond its own wavelength. Pixels outside the range take the
    // nearest end value.
    const QVector<double> factors{0.9, 0.9, 0.9, 0.9, 0.8, 0.7};
    EXPECT_EQ(lookupStandard(in.standardX, in.standardY, in.wavelengths), factors);

    const TransmittanceResult r = computeTransmittance(in);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(r.standardMapped);
    EXPECT_EQ(r.mappedStandardY, factors);
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(r.values[i], 100.0 * factors[i]);

    // The kept values have one per pixel: the next spectrum skips the lookup.
    in.standardY = r.mappedStandardY;
    const TransmittanceResult again = computeTransmittance(in);
    ASSERT_TRUE(again.ok);
    EXPECT_FALSE(again.standardMapped);
    EXPECT_EQ(again.values, r.values);
}

TEST(Transmittance, OnePointStandardFails)
{
    TransmittanceInput in = uniformInput(1, 1, false);
    in.standardX = {500};
    in.standardY = {0.5};
    const TransmittanceResult r = computeTransmittance(in);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.values.isEmpty());
    // One point yields no factors at all, which is what makes the whole computation fail with
    // empty values.
    EXPECT_TRUE(lookupStandard({500}, {0.5}, in.wavelengths).isEmpty());
}

TEST(Transmittance, ReferencesOfAnotherLengthAreZerosAndWhiteDarkFollowsTheDark)
{
    TransmittanceInput in = uniformInput(1, 1, false);
    in.white = {1, 2};       // other length: zeros, so every difference is 0 - white dark
    in.whiteDark = {7, 7};   // other length than the dark: the sample dark is taken
    const TransmittanceResult r = computeTransmittance(in);
    ASSERT_TRUE(r.ok);
    // (1100 - 100) * 100 / (0 - 100)
    for (double v : r.values)
        EXPECT_DOUBLE_EQ(v, -1000.0);
}
}
