#include "measurement/RatioGathering.h"

#include <gtest/gtest.h>

namespace {
RatioSpectra uniform(int n, double sampleMinusDark, double referenceMinusDark)
{
    RatioSpectra s;
    for (int i = 0; i < n; ++i)
        s.wavelengths.append(400 + i);
    s.sampleDark = QVector<double>(n, 100.0);
    s.sample = QVector<double>(n, 100.0 + sampleMinusDark);
    s.referenceDark = QVector<double>(n, 50.0);
    s.reference = QVector<double>(n, 50.0 + referenceMinusDark);
    return s;
}

TEST(RatioGathering, BothFormsTakeThePartsPerUnitOfTime)
{
    // One device at 100 ms, references saved at 50 ms: twice the counts for twice the time is
    // the same transmission, joined or not.
    const RatioSpectra s = uniform(3, 2000, 1000);
    const QList<QVector<double>> ranges{s.wavelengths};
    EXPECT_EQ(gatherRatioSpectrum(s, ranges, {100000}, {50000}), QVector<double>(3, 100.0));
    EXPECT_EQ(gatherAlignedRatioSpectrum(s, ranges, {100000}, {50000}), QVector<double>(3, 100.0));
    // A time that is not known leaves the plain ratio.
    EXPECT_EQ(gatherAlignedRatioSpectrum(s, ranges, {0}, {50000}), QVector<double>(3, 200.0));
    EXPECT_EQ(gatherAlignedRatioSpectrum(s, ranges, {100000}, {0}), QVector<double>(3, 200.0));
}

TEST(RatioGathering, MasksConsumeEntriesDeviceAfterDevice)
{
    // Device 1 marks 3 pixels, device 2 marks 4 (masks over their own pixels, with gaps).
    RatioSpectra s;
    for (int k = 0; k < 7; ++k) {
        s.wavelengths.append(400 + k);
        s.sample.append(10.0 * (k + 1));
        s.sampleDark.append(0.0);
        s.reference.append(100.0);
        s.referenceDark.append(0.0);
    }
    const QList<QVector<double>> ranges{{1, 0, 1, 1, 0}, {0, 1, 1, 1, 1}};
    // Entries 0-2 at sample time 2, entries 3-6 at sample time 4; references at time 1.
    const QVector<double> got = gatherRatioSpectrum(s, ranges, {2, 4}, {1, 1});
    QVector<double> expected;
    for (int k = 0; k < 7; ++k)
        expected.append((10.0 * (k + 1) / (k < 3 ? 2.0 : 4.0)) * 100.0 / 100.0);
    EXPECT_EQ(got, expected);

    // The aligned form: segments (10, 20, 30) and (40, 50, 60, 70) percent; the second is scaled
    // by tail mean 20 over head mean 55.
    const QVector<double> aligned = gatherAlignedRatioSpectrum(s, ranges, {1, 1}, {1, 1});
    ASSERT_EQ(aligned.size(), 7);
    for (int k = 0; k < 3; ++k)
        EXPECT_DOUBLE_EQ(aligned[k], 10.0 * (k + 1));
    for (int k = 3; k < 7; ++k)
        EXPECT_DOUBLE_EQ(aligned[k], 10.0 * (k + 1) * 20.0 / 55.0);
}

TEST(RatioGathering, RefusedCasesGiveZerosOfTheWavelengthLength)
{
    const RatioSpectra s = uniform(4, 2000, 1000);
    const QVector<double> zeros(4, 0.0);
    const QList<QVector<double>> one{s.wavelengths};
    // Masks and reference times of different counts.
    EXPECT_EQ(gatherRatioSpectrum(s, one, {1}, {1, 1}), zeros);
    EXPECT_EQ(gatherAlignedRatioSpectrum(s, one, {1, 1}, {1, 1}), zeros);
    // No masks and no reference times.
    EXPECT_EQ(gatherRatioSpectrum(s, {}, {}, {}), zeros);
    EXPECT_EQ(gatherAlignedRatioSpectrum(s, {}, {}, {}), zeros);
    // Masks marking more pixels than the spectra hold.
    const QList<QVector<double>> wide{{1, 1, 1, 1, 1}};
    EXPECT_EQ(gatherRatioSpectrum(s, wide, {1}, {1}), zeros);
    EXPECT_EQ(gatherAlignedRatioSpectrum(s, wide, {1}, {1}), zeros);
    // More marked pixels than wavelengths.
    RatioSpectra shortAxis = s;
    shortAxis.wavelengths.resize(2);
    EXPECT_EQ(gatherRatioSpectrum(shortAxis, one, {1}, {1}), QVector<double>(2, 0.0));
    EXPECT_EQ(gatherAlignedRatioSpectrum(shortAxis, one, {1}, {1}), QVector<double>(2, 0.0));
}

TEST(RatioGathering, ReferencesOfAnotherLengthAndNonFiniteRatios)
{
    RatioSpectra s = uniform(3, 2000, 1000);
    const QList<QVector<double>> one{s.wavelengths};
    // A reference of another length becomes zeros: R - Dr = -50, ratio 2000 * 100 / -50.
    RatioSpectra shortRef = s;
    shortRef.reference = {1, 2};
    EXPECT_EQ(gatherAlignedRatioSpectrum(shortRef, one, {1}, {1}), QVector<double>(3, -4000.0));
    // A reference dark of another length is the sample's dark: R - Dr = 0 - 100.
    shortRef.referenceDark = {1, 2};
    EXPECT_EQ(gatherAlignedRatioSpectrum(shortRef, one, {1}, {1}), QVector<double>(3, -2000.0));
    // A zero reference part gives no finite ratio: 0.
    RatioSpectra flat = s;
    flat.reference = flat.referenceDark;
    EXPECT_EQ(gatherAlignedRatioSpectrum(flat, one, {1}, {1}), QVector<double>(3, 0.0));
    EXPECT_EQ(gatherRatioSpectrum(flat, one, {1}, {1}), QVector<double>(3, 0.0));
    // An empty reference dark is the sample's dark: R - Ds = 1050 - 100 = 950.
    RatioSpectra noRefDark = s;
    noRefDark.referenceDark.clear();
    EXPECT_EQ(gatherAlignedRatioSpectrum(noRefDark, one, {1}, {1}), QVector<double>(3, 2000.0 * 100.0 / 950.0));
    // A zero integration time gives no finite ratio: 0.
    EXPECT_EQ(gatherRatioSpectrum(s, one, {0}, {1}), QVector<double>(3, 0.0));
}
}
