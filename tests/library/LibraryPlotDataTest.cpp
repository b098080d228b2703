// The numbers behind the library page's plots and its copy of a library spectrum into the records,
// checked against Python's float64 arithmetic.
#include "library/browser/LibraryPlotData.h"
#include "LibraryTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QUuid>

#include <cmath>

namespace {

using LibraryTestSupport::doubles;

// Python's float64 values of each expression, one per line.
std::vector<double> python(const QString &expressions)
{
    // The script splits its one argument at ";" and evaluates each part, so an expression must not
    // contain a semicolon itself. repr prints enough digits to read back the same double, which
    // lets the tests compare with EXPECT_EQ.
    return TestSupport::pythonNumbers("import sys\nfor e in sys.argv[1].split(';'):\n    print(repr(float(eval(e))))\n",
                                      {expressions});
}

// Builds a record with host-order arrays. The count comes from preX alone, so a shorter preY gives
// a record whose intensities run out early; the measured arrays get no count, only their bytes.
QVariantMap libraryRecord(const QVector<double> &preX, const QVector<double> &preY, const QVector<double> &orgX,
                          const QVector<double> &orgY)
{
    QVariantMap r;
    r["name"] = "quartz";
    r["prelength"] = preX.size();
    r["prewavelength"] = doubles(preX);
    r["preintensity"] = doubles(preY);
    r["orgwavelength"] = doubles(orgX);
    r["orgintensity"] = doubles(orgY);
    return r;
}

TEST(LibraryPlotDataTest, CurvesByAxisSettingAndArrays)
{
    // The arrays start at shift 0 and at 785 nm, which are the same point for an excitation of 785
    // nm. The record names no excitation, and the expected values all use 785.
    const QVariantMap r = libraryRecord({0.0, 500.0, 1000.0}, {1, 2, 3}, {785.0, 800.0, 850.0}, {4, 5, 6});
    // For example 1e7/785 - 1e7/800 is about 12738.85 - 12500 = 238.85, and a shift of 500 lies at
    // 1e7/12238.85, about 817.07 nm.
    const std::vector<double> shiftsOfWavelengths = python("1e7/785 - 1e7/785;1e7/785 - 1e7/800;1e7/785 - 1e7/850");
    const std::vector<double> wavelengthsOfShifts =
        python("1e7/(1e7/785 - 0.0);1e7/(1e7/785 - 500.0);1e7/(1e7/785 - 1000.0)");
    // A Python run that failed would give fewer numbers, so the sizes are checked before the
    // elements are used.
    ASSERT_EQ(shiftsOfWavelengths.size(), 3u);
    ASSERT_EQ(wavelengthsOfShifts.size(), 3u);
    const QVector<double> shifts(shiftsOfWavelengths.begin(), shiftsOfWavelengths.end());
    const QVector<double> wavelengths(wavelengthsOfShifts.begin(), wavelengthsOfShifts.end());
    struct Case
    {
        int axis;
        bool processed;
        QVector<double> x;
        QVector<double> y;
    };
    // Axis 2 asks for shifts and 1 for wavelengths. Axis 3 depends on the array: wavelengths for
    // processed data, the index for measured data. Numbers outside 1 to 3 fall back to the index.
    const Case cases[] = {
        {2, true, {0.0, 500.0, 1000.0}, {1, 2, 3}}, // the stored shifts as they are
        {2, false, shifts, {4, 5, 6}},              // 785 nm measured → shift 0
        {1, true, wavelengths, {1, 2, 3}},          // shift 0 → 785 nm
        {1, false, {785.0, 800.0, 850.0}, {4, 5, 6}},
        {3, true, wavelengths, {1, 2, 3}},          // as 1 for processed arrays
        {3, false, {0, 1, 2}, {4, 5, 6}},           // the index for measured ones
        {0, true, {0, 1, 2}, {1, 2, 3}},
        {7, false, {0, 1, 2}, {4, 5, 6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << (c.processed ? " processed" : " measured"));
        QVector<double> x, y;
        ASSERT_TRUE(LibraryPlotData::recordCurve(r, c.axis, c.processed, &x, &y));
        // An exact comparison: the conversion must do the same operations in the same order as the
        // Python expressions, since an algebraically equal formula may differ in the last bit.
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    // Pins the fixed point in both directions: 785 nm gives exactly 0, and shift 0 gives exactly
    // 785 without a rounding rest.
    EXPECT_EQ(shifts[0], 0.0);
    EXPECT_EQ(wavelengths[0], 785.0);
}

TEST(LibraryPlotDataTest, ArraysOfUnequalLengthAndNoArrays)
{
    // The same two vectors are used for all calls, so each success must replace the earlier
    // contents and not append to them.
    QVector<double> x, y;
    // Stored x: both cut to the shorter; index x: the intensities decide.
    const QVariantMap r = libraryRecord({100, 200, 300}, {1, 2}, {}, {7, 8, 9});
    ASSERT_TRUE(LibraryPlotData::recordCurve(r, 2, true, &x, &y));
    EXPECT_EQ(x, (QVector<double>{100, 200}));
    EXPECT_EQ(y, (QVector<double>{1, 2}));
    // There are three measured intensities but no wavelengths, so axis 1 has nothing to draw,
    // while the index axis in the next call needs the intensities only.
    EXPECT_FALSE(LibraryPlotData::recordCurve(r, 1, false, &x, &y));
    ASSERT_TRUE(LibraryPlotData::recordCurve(r, 0, false, &x, &y));
    EXPECT_EQ(x, (QVector<double>{0, 1, 2}));
    // A detection record has no arrays: nothing to draw.
    QVariantMap detection;
    detection["id"] = 3;
    detection["name"] = "record";
    // Every axis must refuse, the index axis too, because without intensities there is nothing to
    // count.
    for (int axis : {0, 1, 2, 3})
        for (bool processed : {true, false})
            EXPECT_FALSE(LibraryPlotData::recordCurve(detection, axis, processed, &x, &y));
}

TEST(LibraryPlotDataTest, RangeIsTenBeyondTheEnds)
{
    double lower = 0, upper = 0;
    // 200 - 10 = 190 and 3200 + 10 = 3210; the point in the middle plays no part.
    LibraryPlotData::xRange({200.0, 1700.0, 3200.0}, &lower, &upper);
    EXPECT_EQ(lower, 190.0);
    EXPECT_EQ(upper, 3210.0);
}

TEST(LibraryPlotDataTest, CountsArePaddedAndNeverReadPastTheBytes)
{
    // "prelength" 4 over 2 stored values: padded with 0; 2 048 over 16 bytes reads 2 values.
    QVariantMap r = libraryRecord({1.5, 2.5}, {10, 20}, {}, {});
    r["prelength"] = 4;
    QVector<double> x, y;
    LibraryPlotData::processedCurve(r, &x, &y);
    EXPECT_EQ(x, (QVector<double>{1.5, 2.5, 0, 0}));
    EXPECT_EQ(y, (QVector<double>{10, 20, 0, 0}));
    // A trailing part of a double is not a value.
    QByteArray bytes = doubles({7.0, 8.0});
    // Now 19 bytes: two whole doubles and 3 bytes left over. Asking for 3 values must give a zero
    // for the third and not a number made from the rest.
    bytes.append("xyz");
    EXPECT_EQ(LibraryPlotData::doubles(bytes), (QVector<double>{7.0, 8.0}));
    EXPECT_EQ(LibraryPlotData::doubles(bytes, 3), (QVector<double>{7.0, 8.0, 0.0}));
    // A missing count means 0, even though the arrays still hold bytes, and the vectors filled
    // above must come back empty.
    r.remove("prelength");
    LibraryPlotData::processedCurve(r, &x, &y);
    EXPECT_TRUE(x.isEmpty());
    EXPECT_TRUE(y.isEmpty());

    // Network records use other keys and a count for each pair of arrays. With ramanlength 3 the
    // two shifts are padded to three and the four intensities cut to three; with pixelnumber 2 the
    // single intensity gets a zero.
    QVariantMap network;
    network["ramanlength"] = 3;
    network["ramanshift"] = doubles({100, 200});
    network["ramanspec"] = doubles({5, 6, 7, 8});
    network["pixelnumber"] = 2;
    network["wavelength"] = doubles({780, 781});
    network["intensity"] = doubles({9});
    LibraryPlotData::networkCurve(network, 2, &x, &y);
    EXPECT_EQ(x, (QVector<double>{100, 200, 0}));
    EXPECT_EQ(y, (QVector<double>{5, 6, 7}));
    for (int axis : {1, 3}) {
        LibraryPlotData::networkCurve(network, axis, &x, &y);
        EXPECT_EQ(x, (QVector<double>{780, 781}));
        EXPECT_EQ(y, (QVector<double>{9, 0}));
    }
    // The index axis takes its length from pixelnumber, here 2, and not from ramanlength.
    LibraryPlotData::networkCurve(network, 0, &x, &y);
    EXPECT_EQ(x, (QVector<double>{0, 1}));
}

TEST(LibraryPlotDataTest, TransferBuildsTheTwelveArraysOfARamanShiftImport)
{
    // Three shifts but two intensities: the count of 3 pads the intensities, hence {7, 8, 0} in
    // the expected arrays.
    QVariantMap r = libraryRecord({100.0, 200.0, 300.0}, {7, 8}, {}, {});
    // The workbench's conversion with an excitation of 532 nm, as the device panel would give it.
    const auto convert = [](const QVector<double> &x, int type) {
        QVector<double> out;
        // Type 3 turns a wavelength into a wavenumber; any other type turns a shift into a
        // wavelength. Shift 100 gives 1e7/(18796.99 - 100), about 534.85 nm, and type 3 leads from
        // there back to about 18696.99.
        for (double v : x)
            out << (type == 3 ? 1e7 / v : 1e7 / (1e7 / 532.0 - v));
        return out;
    };
    const LibraryPlotData::Transfer t = LibraryPlotData::transfer(r, convert, QColor(Qt::red));
    const std::vector<double> lambda = python("1e7/(1e7/532.0 - 100.0);1e7/(1e7/532.0 - 200.0);1e7/(1e7/532.0 - 300.0)");
    ASSERT_EQ(lambda.size(), 3u);
    const QVector<double> w(lambda.begin(), lambda.end());
    // 17 significant digits carry a double through text unchanged, so Python divides by the very
    // wavelengths found above.
    const std::vector<double> nu = python(QString("1e7/%1;1e7/%2;1e7/%3")
                                              .arg(lambda[0], 0, 'g', 17)
                                              .arg(lambda[1], 0, 'g', 17)
                                              .arg(lambda[2], 0, 'g', 17));
    ASSERT_EQ(nu.size(), 3u);
    const QVector<double> n(nu.begin(), nu.end());
    const QVector<double> x{100, 200, 300}, y{7, 8, 0}, z{0, 0, 0};
    const SpectrumArraySet &a = t.arrays;
    // Matched by position with SpectrumArraySet::members(), so the order matters: n wavenumbers, w
    // wavelengths, x shifts, z zeros, y intensities. A change to the order of the members has to
    // be made here too.
    const QVector<double> expected[] = {n, n, w, x, z, y, y, w, x, z, y, y};
    int k = 0;
    for (auto member : SpectrumArraySet::members()) {
        SCOPED_TRACE(k + 1);
        const QVector<double> &got = a.*member;
        ASSERT_EQ(got.size(), 3);
        // The tolerance is relative, with a tiny absolute part so that the arrays of zeros do not
        // get a tolerance of 0.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], expected[k][i], 1e-9 * std::abs(expected[k][i]) + 1e-12);
        ++k;
    }
    EXPECT_EQ(t.record.value("name").toString(), "quartz");
    EXPECT_EQ(t.record.value("plot_color").value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(t.record.contains("color"));
    EXPECT_FALSE(t.record.value("id").toUuid().isNull());
    // The same record transferred twice must get two different ids, otherwise the copies would
    // clash among the records.
    EXPECT_NE(LibraryPlotData::transfer(r, convert, QColor()).record.value("id").toUuid(), t.record.value("id").toUuid());
    EXPECT_EQ(t.record.value("averagenumber").toString(), "0");
    for (const char *key : {"filePath", "laserlength", "laserlevel", "intgrtime", "modifydate", "createdate", "version"}) {
        // Presence is checked separately, because value() of a missing key would give an empty
        // text as well.
        EXPECT_TRUE(t.record.contains(key)) << key;
        EXPECT_EQ(t.record.value(key).toString(), QString()) << key;
    }
    EXPECT_EQ(t.record.value("off_dark").value<QVector<double>>(), y);

    // No "prelength": every array empty.
    r.remove("prelength");
    // Without a count all twelve arrays are empty, including those that would otherwise be filled
    // with zeros.
    const LibraryPlotData::Transfer empty = LibraryPlotData::transfer(r, convert, QColor());
    for (auto member : SpectrumArraySet::members())
        EXPECT_TRUE((empty.arrays.*member).isEmpty());
}

} // namespace
