// Which lists a plot of one quantity draws, and in what values.
#include "records/ShownQuantity.h"

#include "app/WorkbenchCodes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
using YUnit = SpectrumFileHeader::YUnit;

// Shortens the tables below. Units that need no word leave it at its default.
ListQuantity of(YUnit unit, const QString &word = QString())
{
    ListQuantity q;
    q.unit = unit;
    q.word = word;
    return q;
}

// The word sets this apart from plain Arbitrary, which shares the intensity axis in the cases
// below while this one does not.
const ListQuantity irradiance = of(YUnit::Arbitrary, QStringLiteral("IRRADIANCE"));

TEST(ShownQuantity, EachViewShowsWhatItsModeComputes)
{
    // The raw and dark-subtracted rows expect counts even where the mode and flag would suggest
    // otherwise: a raw view in transmission mode with absorbance asked for still gives Counts. For
    // processed views, the flag decides between transmittance and absorbance in the transmission
    // and absorbance modes.
    const struct
    {
        int kind, mode;
        bool absorbance;
        ListQuantity shown;
    } cases[] = {
        {DISPLAY_RAW, RUNNING_MODE_TRANSMISSION, true, of(YUnit::Counts)},
        {DISPLAY_DARK_SUBTRACTED, RUNNING_MODE_RADIOMETRY, false, of(YUnit::Counts)},
        {DISPLAY_PROCESSED, RUNNING_MODE_SPECTROMETER, true, of(YUnit::Intensity)},
        {DISPLAY_PROCESSED, RUNNING_MODE_RAMAN, false, of(YUnit::Intensity)},
        {DISPLAY_PROCESSED, RUNNING_MODE_TRANSMISSION, false, of(YUnit::Transmittance)},
        {DISPLAY_PROCESSED, RUNNING_MODE_TRANSMISSION, true, of(YUnit::Absorbance)},
        // The absorbance mode computes transmittance unless absorbance is asked for.
        {DISPLAY_PROCESSED, RUNNING_MODE_ABSORBANCE, false, of(YUnit::Transmittance)},
        {DISPLAY_PROCESSED, RUNNING_MODE_ABSORBANCE, true, of(YUnit::Absorbance)},
        {DISPLAY_PROCESSED, RUNNING_MODE_CONCENTRATION, false, of(YUnit::Absorbance)},
        {DISPLAY_PROCESSED, RUNNING_MODE_REFLECTION, true, of(YUnit::Reflectance)},
        {DISPLAY_PROCESSED, RUNNING_MODE_RADIOMETRY, false, irradiance},
    };
    for (const auto &c : cases) {
        // All rows share one expectation line, so the trace is what names the failing row.
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.mode << " " << c.absorbance);
        EXPECT_TRUE(ShownQuantity::ofView(c.kind, c.mode, c.absorbance) == c.shown);
    }
}

TEST(ShownQuantity, ListsLieOnTheAxisOfTheirQuantityOnly)
{
    const QVector<double> values{1.0, 2.0, 3.0};
    // A list and an axis are not interchangeable arguments, so some pairs appear both ways round.
    // Words match without regard to case: IRRADIANCE is drawn on an axis named irradiance.
    const struct
    {
        ListQuantity list, axis;
        bool drawn;
    } cases[] = {
        // Counts, the spectrometer's intensities and unnamed values share the intensity axis.
        {of(YUnit::Counts), of(YUnit::Intensity), true},
        {of(YUnit::Arbitrary), of(YUnit::Counts), true},
        {of(YUnit::Intensity), of(YUnit::Arbitrary), true},
        {of(YUnit::Counts), of(YUnit::Transmittance), false},
        {of(YUnit::Transmittance), of(YUnit::Counts), false},
        {of(YUnit::Reflectance), of(YUnit::Transmittance), false},
        {of(YUnit::Absorbance), of(YUnit::Reflectance), false},
        {irradiance, of(YUnit::Intensity), false},
        {of(YUnit::Intensity), irradiance, false},
        {irradiance, of(YUnit::Arbitrary, QStringLiteral("irradiance")), true},
        // A word of the file's own is a quantity of its own.
        {of(YUnit::Arbitrary, QStringLiteral("KUBELKA-MUNK")), of(YUnit::Intensity), false},
        {of(YUnit::Arbitrary, QStringLiteral("KUBELKA-MUNK")), irradiance, false},
        {of(YUnit::Reflectance), of(YUnit::Reflectance), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.list.unit) << c.list.word.toStdString() << " on "
                                        << int(c.axis.unit) << c.axis.word.toStdString());
        // drawnOn takes the values by reference and may convert them in place, so each row starts
        // from a fresh copy.
        QVector<double> y = values;
        EXPECT_EQ(ShownQuantity::drawnOn(c.list, c.axis, y), c.drawn);
        // Quantities that share an axis keep their numbers unchanged. After a refusal the content
        // of y is not checked.
        if (c.drawn)
            EXPECT_EQ(y, values);
        EXPECT_EQ(ShownQuantity::sameAxis(c.list, c.axis), c.drawn);
    }
}

// Against numpy: -log10(T / 100) and 100 * 10^-A.
TEST(ShownQuantity, TransmittanceAndAbsorbanceAreDrawnInEachOthersForm)
{
    // Transmittance is in percent, not a fraction: 40 becomes -log10(0.4) = 0.39794. The last two
    // values have no logarithm to draw.
    QVector<double> t{100.0, 40.0, 10.0, 1.0, 0.5, 0.0, -3.0};
    ASSERT_TRUE(ShownQuantity::drawnOn(of(YUnit::Transmittance), of(YUnit::Absorbance), t));
    const double a[] = {0.0, 0.39794001, 1.0, 2.0, 2.30103};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(t[i], a[i], 1e-8) << i;
    // No absorbance of a zero or negative transmittance: a gap in the curve.
    EXPECT_TRUE(std::isnan(t[5]));
    // NaN compares unequal to everything, itself included, so only isnan can test for it.
    EXPECT_TRUE(std::isnan(t[6]));

    // The way back: an absorbance of 0.4 gives 100 * 10^-0.4 = 39.81 percent.
    QVector<double> b{0.0, 0.4, 1.0, 2.0, 3.0};
    ASSERT_TRUE(ShownQuantity::drawnOn(of(YUnit::Absorbance), of(YUnit::Transmittance), b));
    const double tt[] = {100.0, 39.81071706, 10.0, 1.0, 0.1};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(b[i], tt[i], 1e-7) << i;
}

TEST(ShownQuantity, ARecordMeasuredWithoutExcitationHasNoRamanShifts)
{
    SpectrumRecord measured;
    // A dash is a stored value that says there was no excitation. It must give a different answer
    // from a record that lacks the key, which the last check covers.
    measured[RecordKey::LaserLength] = QStringLiteral("-");
    EXPECT_FALSE(ShownQuantity::hasRamanShifts(measured));
    SpectrumRecord raman;
    raman[RecordKey::LaserLength] = QStringLiteral("785");
    EXPECT_TRUE(ShownQuantity::hasRamanShifts(raman));
    // An imported file that names no excitation keeps the axes it was read with.
    EXPECT_TRUE(ShownQuantity::hasRamanShifts(SpectrumRecord()));
}

} // namespace
