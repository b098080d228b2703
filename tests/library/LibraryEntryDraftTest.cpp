// The preparation of a new library entry without a window: laser snapping, the remarks text, the
// peak table's texts and position completion, the rows a "keep" removes, and the record's keys.
#include "library/LibraryEntryDraft.h"
#include "LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>

namespace {

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Values strictly between 780 and 790 become 785, and values strictly between 525 and 535 become
// 532. The ends themselves stay: 780.0 is kept while 784.2 and 789.99 are moved. Anything outside
// the two ranges, such as 0 or 1064, passes unchanged.
TEST(LibraryEntryDraftTest, TheUsualExcitationLinesAreSnapped)
{
    const struct
    {
        double given, stored;
    } cases[] = {{784.2, 785.0}, {780.0, 780.0}, {789.99, 785.0}, {790.0, 790.0}, {531.0, 532.0},
                 {535.0, 535.0}, {525.0, 525.0}, {525.5, 532.0}, {0.0, 0.0},     {1064.0, 1064.0}};
    for (const auto &c : cases)
        EXPECT_EQ(LibraryEntryDraft::snapLaserWavelength(c.given), c.stored) << c.given;
}

// The remarks are one text with four fixed labels in a fixed order; an empty field keeps its label
// with nothing after it. The form is used again from step to step, so the test condition set in
// the second step is still there in the third.
TEST(LibraryEntryDraftTest, TheRemarksNameTheBoxesAndTheTexts)
{
    LibraryEntryForm form;
    EXPECT_EQ(LibraryEntryDraft::remarks(form), utf8("可燃烧:否,光漂白:否,测试条件:,拉曼特性:"));
    form.flammable = true;
    form.testCondition = utf8("室温 785nm");
    EXPECT_EQ(LibraryEntryDraft::remarks(form), utf8("可燃烧:是,光漂白:否,测试条件:室温 785nm,拉曼特性:"));
    form.flammable = false;
    form.photobleaching = true;
    form.ramanProperty = utf8("荧光强");
    EXPECT_EQ(LibraryEntryDraft::remarks(form), utf8("可燃烧:否,光漂白:是,测试条件:室温 785nm,拉曼特性:荧光强"));
}

// Positions have three fixed decimals, intensities six significant digits without trailing zeros.
// 12345.678 shows as 12345.678 and as 12345.7, and 0.00001 shows as 0.000 and as 1e-05.
TEST(LibraryEntryDraftTest, TableTextsHaveThreeDecimalsAndSixDigits)
{
    // The values printf writes with "%.3f" and "%g".
    const struct
    {
        double value;
        const char *position, *intensity;
    } cases[] = {{1234.5, "1234.500", "1234.5"},  {238.85350318, "238.854", "238.854"},
                 {0.0, "0.000", "0"},             {12345.678, "12345.678", "12345.7"},
                 {1e-5, "0.000", "1e-05"},        {1234567.0, "1234567.000", "1.23457e+06"},
                 {-3.0006, "-3.001", "-3.0006"}};
    for (const auto &c : cases) {
        EXPECT_EQ(LibraryEntryDraft::positionText(c.value), c.position) << c.value;
        EXPECT_EQ(LibraryEntryDraft::intensityText(c.value), c.intensity) << c.value;
    }
}

TEST(LibraryEntryDraftTest, PositionsAreCompletedByTheSharedConversion)
{
    // A conversion that names what it was asked: shifts come back as 1000 + wavelength,
    // wavelengths as 2000 + shift.
    QStringList asked;
    // Type 2 takes wavelengths and gives shifts, type 1 the other way round. The different offsets
    // make each result show which conversion it came from, and the recorded calls show how the
    // values were grouped and in which order.
    const auto convert = [&](const QVector<double> &values, int type) {
        QStringList texts;
        QVector<double> out;
        for (double v : values) {
            texts << QString::number(v);
            out << (type == 2 ? 1000.0 + v : 2000.0 + v);
        }
        asked << QString("%1:%2").arg(type).arg(texts.join(","));
        return out;
    };
    // Each peak is given as shift, wavelength, intensity and index; a position of 0 means that it
    // is missing.
    const QVector<LibraryEntryPeak> given{
        {0.0, 800.0, 5.0, 3},    // wavelength only: gets its shift
        {1000.0, 0.0, 6.0, 9},   // shift only: gets its wavelength
        {0.0, 0.0, 7.0, 11},     // neither: stays
        {300.0, 820.0, 8.0, 15}, // both: the wavelength of the shift replaces it
        {0.0, 810.0, 9.0, 20},
    };
    const QVector<LibraryEntryPeak> done = LibraryEntryDraft::completePositions(given, convert);
    // One call for each direction, with the values collected in row order. The second call holds
    // the shifts that were given, 1000 and 300; the shifts just computed, 1800 and 1810, are not
    // converted back.
    EXPECT_EQ(asked, (QStringList{"2:800,810", "1:1000,300"}));
    ASSERT_EQ(done.size(), 5);
    // The fourth row keeps its shift of 300 and gets 2000 + 300 = 2300 in place of its wavelength
    // of 820.
    const double expected[][2] = {{1800.0, 800.0}, {1000.0, 3000.0}, {0.0, 0.0}, {300.0, 2300.0}, {1810.0, 810.0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(done[i].ramanShift, expected[i][0]) << i;
        EXPECT_EQ(done[i].wavelength, expected[i][1]) << i;
        EXPECT_EQ(done[i].intensity, given[i].intensity);
        EXPECT_EQ(done[i].index, given[i].index);
    }
    // Nothing to complete: the conversion (which warns when it lacks a laser) is not asked.
    asked.clear();
    LibraryEntryDraft::completePositions({{0.0, 0.0, 1.0, 1}}, convert);
    LibraryEntryDraft::completePositions({}, convert);
    EXPECT_TRUE(asked.isEmpty());
}

// The removals are meant to be carried out one after the other, and each moves the rows below it
// up by one. A row's position is therefore its old number less the rows removed before it. With
// four rows and 0 and 3 kept, row 1 goes at 1 and row 2 then also stands at 1.
TEST(LibraryEntryDraftTest, KeepingRemovesEveryOtherRowAtItsMovedPosition)
{
    const struct
    {
        int rows;
        QSet<int> selected;
        QVector<int> removals;
    } cases[] = {
        {5, {1, 3}, {0, 1, 2}},       // rows 0, 2, 4 at 0, then 1, then 2
        {5, {}, {0, 0, 0, 0, 0}},     // nothing selected: every row goes
        {5, {0, 1, 2, 3, 4}, {}},     // everything selected: nothing goes
        {4, {0, 3}, {1, 1}},
        {0, {}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LibraryEntryDraft::removalsKeeping(c.rows, c.selected), c.removals) << c.rows;
}

TEST(LibraryEntryDraftTest, TheRecordCarriesEveryKeyOfTheEntry)
{
    LibraryEntryForm form;
    form.name = "n";
    // The three texts are not numbers. Weight and integration time are stored as numbers and
    // become 0, while the laser level is kept as the text it is.
    form.weight = "oops";
    form.integrationTime = "1.2.3";
    form.laserLevel = "abc";
    LibraryEntrySpectrum spectrum;
    // The raw spectrum has two points and the processed one three, so lengths or arrays taken from
    // the wrong one would show.
    spectrum.wavelengths = {800.0, 801.0};
    spectrum.rawSpectrum = {1.0, 2.0};
    spectrum.processedRamanShifts = {200.0, 201.0, 202.0};
    spectrum.processedSpectrum = {5.0, 6.0, 7.0};
    const QDateTime modified(QDate(2026, 3, 4), QTime(5, 6, 7));
    // One second later than the modification time, so that the two dates cannot be exchanged
    // unnoticed.
    const QDateTime created(QDate(2026, 3, 4), QTime(5, 6, 8));
    const QVariantMap r = LibraryEntryDraft::buildRecord(form, spectrum, LibraryEntryPeaks(), -1, QString(), 4.0,
                                                         784.2, modified, created);
    QStringList keys = r.keys();
    QStringList expected{"name", "iupacname", "cateid", "casno", "inchikey", "formula", "weight", "average",
                         "laserlength", "laserlevel", "intgrtime", "provider", "catename", "reserve1", "orglength",
                         "orgwavelength", "orgintensity", "prelength", "prewavelength", "preintensity", "peaklength",
                         "peakrshitidx", "peakintensity", "peakshift", "wavelength", "intensity", "ramanshift",
                         "ramanspec", "peakindex", "peak_intensity", "peak_shift", "comment", "modifydate",
                         "createdate"};
    // Sorting makes the comparison one of content: a missing key fails, and so does an additional
    // one.
    keys.sort();
    expected.sort();
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(r["weight"].toDouble(), 0.0);
    EXPECT_EQ(r["intgrtime"].toDouble(), 0.0);
    EXPECT_EQ(r["laserlevel"].toString(), "abc");
    // The 784.2 passed in has gone through the laser snapping.
    EXPECT_EQ(r["laserlength"].toDouble(), 785.0);
    EXPECT_EQ(r["average"].toDouble(), 4.0);
    EXPECT_EQ(r["orglength"].toInt(), 2);
    EXPECT_EQ(r["prelength"].toInt(), 3);
    // Without peaks the count is 0, the byte arrays are empty, and the text forms are empty
    // strings and not "[]".
    EXPECT_EQ(r["peaklength"].toInt(), 0);
    for (const char *key : {"peakrshitidx", "peakintensity", "peakshift"})
        EXPECT_TRUE(r[key].toByteArray().isEmpty()) << key;
    for (const char *key : {"peakindex", "peak_intensity", "peak_shift", "inchikey", "provider", "comment"})
        EXPECT_TRUE(r[key].toString().isEmpty()) << key;
    // The text forms are JSON arrays; wavelength comes from the raw spectrum and ramanspec from
    // the processed one.
    EXPECT_EQ(r["wavelength"].toString(), "[800,801]");
    EXPECT_EQ(r["ramanspec"].toString(), "[5,6,7]");
    EXPECT_EQ(r["modifydate"].toString(), "2026-03-04 05:06:07");
    EXPECT_EQ(r["createdate"].toString(), "2026-03-04 05:06:08");
    // Stored big-endian: the first byte of 800.0 (0x4089000000000000) comes first.
    EXPECT_EQ(r["orgwavelength"].toByteArray().toHex().left(16), "4089000000000000");
}
