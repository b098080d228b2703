// SPC layout, opening, value decoding and writing, checked against files packed and
// unpacked by the Python struct oracle.
#include "SpcSupport.h"

#include <cstring>
#include <fstream>

namespace {

// Has the Python oracle write the sample files once for the whole suite and keeps its JSON with
// the values each should give. All tests of the suite share the folder and the JSON, so a test
// that changes a sample works on a copy from copyOf.
class SpcFiles : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The folder comes first because the oracle writes into it.
        folder = new QString(TestSupport::makeTempDir("spc-fixtures"));
        fixtures = new QJsonObject(runSpcOracle("make", *folder));
    }
    static void TearDownTestSuite()
    {
        // Frees the two objects; the folder on disk is not touched here.
        delete folder;
        delete fixtures;
    }
    static std::string fixture(const char *name) { return pathOf(*folder + "/" + name); }
    // The key is the sample's name without ".spc". An unknown name gives an empty object, not an
    // error.
    static QJsonObject expected(const char *name) { return fixtures->value(name).toObject(); }

    static QString *folder;
    static QJsonObject *fixtures;
};

QString *SpcFiles::folder = nullptr;
QJsonObject *SpcFiles::fixtures = nullptr;

// A copy of a fixture in a fresh folder, for tests that change it.
std::string copyOf(const std::string &source, const char *name)
{
    const QString path = TestSupport::makeTempDir("spc-copy") + "/" + name;
    EXPECT_TRUE(QFile::copy(QString::fromStdString(source), path));
    // QFile::copy carries the permissions over, so a read-only sample would give a copy that
    // cannot be opened for writing.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return pathOf(path);
}

QByteArray bytesOf(const std::string &path)
{
    return readBytes(QString::fromStdString(path));
}

} // namespace

TEST(SpcLayout, UnitNamesDatesAndKinds)
{
    // The two tables treat a code without a name differently: X gives "None", which itself counts
    // as an X unit name, while Y gives an empty string.
    EXPECT_EQ(SpcUnits::xUnitName(0), "Arbitrary");
    EXPECT_EQ(SpcUnits::xUnitName(13), "Raman Shift (cm-1)");
    EXPECT_EQ(SpcUnits::xUnitName(14), "None");
    EXPECT_EQ(SpcUnits::xUnitName(255), "None");
    EXPECT_EQ(SpcUnits::xUnitName(-1), "None");
    EXPECT_EQ(SpcUnits::yUnitName(11), "Percent");
    EXPECT_EQ(SpcUnits::yUnitName(128), "Transmission");
    EXPECT_EQ(SpcUnits::yUnitName(130), "Single Beam");
    EXPECT_EQ(SpcUnits::yUnitName(12), "");
    EXPECT_EQ(SpcUnits::yUnitName(131), "");
    EXPECT_TRUE(SpcUnits::isXUnitName("None"));
    EXPECT_FALSE(SpcUnits::isYUnitName("None"));

    // 2024-02-29 13:45: year 2024 << 20 | 2 << 16 | 29 << 11 | 13 << 6 | 45.
    const std::uint32_t d = spcPackDate(2024, 2, 29, 13, 45);
    EXPECT_EQ(d, (2024u << 20) | (2u << 16) | (29u << 11) | (13u << 6) | 45u);
    EXPECT_EQ(spcDateYear(d), 2024u);
    EXPECT_EQ(spcDateMonth(d), 2u);
    EXPECT_EQ(spcDateDay(d), 29u);
    EXPECT_EQ(spcDateHour(d), 13u);
    EXPECT_EQ(spcDateMinute(d), 45u);

    // 0x80 announces stored X values. 0x40 changes the type only together with it, giving X values
    // for each subfile; alone it leaves a Y-only file.
    EXPECT_EQ(spcFileTypeOfFlags(0x00), YVALS_ONLY);
    EXPECT_EQ(spcFileTypeOfFlags(0x40), YVALS_ONLY);
    EXPECT_EQ(spcFileTypeOfFlags(0x80), COMMON_XVALS);
    EXPECT_EQ(spcFileTypeOfFlags(0xC0), TXYXYS);
}

// ---- export ---------------------------------------------------------------------------------

TEST(SpcExport, WritesTheDescribedFile)
{
    for (const unsigned n : {3u, 1000u}) {
        std::vector<float> x(n), y(n);
        for (unsigned i = 0; i < n; ++i) {
            x[i] = 200.0f + 0.5f * float(i);
            y[i] = 1000.0f * std::sin(float(i)) - 5.0f;
        }
        const QString path = TestSupport::makeTempDir("spc-export") + "/out.spc";
        {
            Gramsspc spc;
            ASSERT_TRUE(spc.open(pathOf(path), std::ios::out));
            spc.setXType(13);
            spc.setYType(2);
            ASSERT_TRUE(spc.putXYValues(n, x.data(), y.data()));
            spc.close();
        }
        // 512 bytes of header, 32 of subfile header, then 4 bytes for each X and each Y: 568 bytes
        // for 3 points and 8544 for 1000.
        EXPECT_EQ(QFile(path).size(), qint64(544 + 8 * n));
        const QJsonObject d = runSpcOracle("dump", path);
        EXPECT_EQ(d["size"].toInt(), int(544 + 8 * n));
        EXPECT_EQ(d["flags"].toInt(), 0x80);
        EXPECT_EQ(d["version"].toString(), "K");
        // 0x80 in the exponent marks values stored as floats rather than scaled integers. The
        // subfile header has to carry the same mark.
        EXPECT_EQ(d["exp"].toInt(), 0x80);
        EXPECT_EQ(d["npts"].toInt(), int(n));
        EXPECT_EQ(d["first"].toDouble(), double(x.front()));
        EXPECT_EQ(d["last"].toDouble(), double(x.back()));
        EXPECT_EQ(d["nsub"].toInt(), 1);
        EXPECT_EQ(d["xtype"].toInt(), 13);
        EXPECT_EQ(d["ytype"].toInt(), 2);
        EXPECT_TRUE(d["stray"].toArray().isEmpty()) << "non-zero header bytes outside the fields";
        EXPECT_EQ(d["subexp"].toInt(), 0x80);
        EXPECT_EQ(d["subindex"].toInt(), 1);
        EXPECT_EQ(d["subscan"].toInt(), 1);
        EXPECT_TRUE(d["substray"].toArray().isEmpty());
        const std::vector<double> xs = jsonNumbers(d["x"]), ys = jsonNumbers(d["y"]);
        ASSERT_EQ(xs.size(), n);
        ASSERT_EQ(ys.size(), n);
        for (unsigned i = 0; i < n; ++i) {
            // Every float converts to double without loss, so the comparison can be exact.
            EXPECT_EQ(xs[i], double(x[i]));
            EXPECT_EQ(ys[i], double(y[i]));
        }
    }
}

// ---- opening --------------------------------------------------------------------------------

TEST_F(SpcFiles, OpenTable)
{
    const QString dir = TestSupport::makeTempDir("spc-open");
    // One object goes through all the cases, so a refused open must leave it fit for the next one.
    Gramsspc spc;
    EXPECT_FALSE(spc.open(""));
    EXPECT_FALSE(spc.open(pathOf(dir + "/missing.spc")));

    // out alone on an existing file: emptied, a new file.
    const std::string existing = copyOf(fixture("k_float.spc"), "existing.spc");
    EXPECT_TRUE(spc.open(existing, std::ios::out));
    // An emptied file has no format or type until values are put into it.
    EXPECT_EQ(spc.getFormat(), SpcNoFormat);
    EXPECT_EQ(spc.getFileType(), SpcNoType);
    spc.close();
    EXPECT_EQ(QFile(QString::fromStdString(existing)).size(), 0);

    // 100 bytes whose byte 1 is 'K': header too short.
    QByteArray hundred(100, '\0');
    hundred[1] = 'K';
    ASSERT_TRUE(writeBytes(dir + "/short.spc", hundred));
    EXPECT_FALSE(spc.open(pathOf(dir + "/short.spc")));

    // Not an SPC file.
    QByteArray text = QByteArray("hello SPC ") + QByteArray(600, 'x');
    ASSERT_TRUE(writeBytes(dir + "/text.spc", text));
    EXPECT_FALSE(spc.open(pathOf(dir + "/text.spc")));
    // The version is byte 1, here the 'e' of "hello", shown in hexadecimal as 65. The text is 610
    // bytes long, so it is not turned away for being shorter than the 512-byte header.
    EXPECT_EQ(spc.lastDiagnostic(), "Bad fversn: 65\nFile exists but is not a valid SPC file: " +
                                        pathOf(dir + "/text.spc"));

    // Y-only with first X = last X: corrupt; with the X-array flag it opens, xorder 0, no values.
    QByteArray flat = bytesOf(fixture("k_float.spc"));
    const double seven = 7.0;
    // First and last X are doubles at bytes 8 and 16. A Y-only file derives its X step from them,
    // so equal ends leave no usable step.
    std::memcpy(flat.data() + 8, &seven, 8);
    std::memcpy(flat.data() + 16, &seven, 8);
    ASSERT_TRUE(writeBytes(dir + "/flat.spc", flat));
    EXPECT_FALSE(spc.open(pathOf(dir + "/flat.spc")));
    EXPECT_EQ(spc.lastDiagnostic(), "Corrupt SPC file: " + pathOf(dir + "/flat.spc"));
    // Byte 0 holds the flags; 0x80 says that X values are stored, so equal ends no longer make the
    // file corrupt.
    flat[0] = char(0x80);
    ASSERT_TRUE(writeBytes(dir + "/flatx.spc", flat));
    ASSERT_TRUE(spc.open(pathOf(dir + "/flatx.spc")));
    EXPECT_EQ(spc.getXOrder(), SpcXNone);
    EXPECT_EQ(spc.getFileType(), COMMON_XVALS);
    EXPECT_EQ(spc.getYValues(), nullptr);
    spc.close();

    // Old format with equal first and last X.
    QByteArray old = bytesOf(fixture("m_old.spc"));
    const float same = 5.0f;
    // The old header keeps first and last X as 4-byte floats at 8 and 12, not as doubles.
    std::memcpy(old.data() + 8, &same, 4);
    std::memcpy(old.data() + 12, &same, 4);
    ASSERT_TRUE(writeBytes(dir + "/mflat.spc", old));
    EXPECT_FALSE(spc.open(pathOf(dir + "/mflat.spc")));
    EXPECT_EQ(spc.lastDiagnostic(), "Corrupt SPC file in old format: " + pathOf(dir + "/mflat.spc"));

    // A folder or a device is not a spectrum file.
    EXPECT_FALSE(spc.open(pathOf(dir)));
    EXPECT_FALSE(spc.open("/dev/zero"));
    EXPECT_FALSE(spc.open("/dev/null", std::ios::out));
}

TEST_F(SpcFiles, OpenReadsKinds)
{
    Gramsspc spc;
    // The same object is opened on one file after another without a close between them, so each
    // open has to replace all that was known of the previous file.
    ASSERT_TRUE(spc.open(fixture("k_float.spc")));
    EXPECT_EQ(spc.getFormat(), SpcNewLsb);
    EXPECT_EQ(spc.getFileType(), YVALS_ONLY);
    EXPECT_EQ(spc.getXOrder(), SpcXIncreasing);
    EXPECT_EQ(spc.getNumPoints(), 5u);
    EXPECT_EQ(spc.getXType(), 13);
    EXPECT_EQ(spc.getYType(), 4);
    // Five points from 100 to 500 have four steps: 400 / 4 = 100.
    EXPECT_DOUBLE_EQ(spc.getXIncrement(), 100.0);
    ASSERT_TRUE(spc.open(fixture("k_int16.spc")));
    // The result for 16-bit values is 1, not the number 16.
    EXPECT_EQ(spc.getBitSize(), 1);
    ASSERT_TRUE(spc.open(fixture("l_twin.spc")));
    EXPECT_EQ(spc.getFormat(), SpcNewMsb);
    EXPECT_EQ(spc.getFileType(), COMMON_XVALS);
    EXPECT_EQ(spc.getNumPoints(), 4u);
    EXPECT_EQ(spc.getXType(), 1);
    EXPECT_DOUBLE_EQ(spc.getFirstX(), 400.5);
    ASSERT_TRUE(spc.open(fixture("m_old.spc")));
    EXPECT_EQ(spc.getFormat(), SpcOld);
    EXPECT_EQ(spc.getNumPoints(), 5u);
    // An old-format file reports 0 subfiles although it holds values, so a caller cannot take 0 to
    // mean empty.
    EXPECT_EQ(spc.getNumSubfiles(), 0u);
    EXPECT_EQ(spc.getXType(), 1);
    EXPECT_EQ(spc.getYType(), 2);
    // The JSON number is read as a double, which holds every 32-bit unsigned value exactly; toInt
    // would fail for dates from 2048 on, where the top bit is set.
    EXPECT_EQ(spc.getDate(), std::uint32_t(expected("m_old")["date"].toDouble()));
    EXPECT_EQ(spc.getComment(), "old comment");
    ASSERT_TRUE(spc.open(fixture("k_xy.spc")));
    EXPECT_EQ(spc.getFileType(), TXYXYS);
    // Here each subfile has its own X values and point count, so there is no common count, and the
    // calls that rely on one return nullptr.
    EXPECT_EQ(spc.getNumPoints(), 0u);
    EXPECT_EQ(spc.getXValues(), nullptr);
    EXPECT_EQ(spc.getYValues(), nullptr);
    EXPECT_EQ(spc.makeEvenX(0, 1), nullptr);

    Gramsspc fresh;
    // An object that has opened nothing raises instead of returning a value that could pass for a
    // real X.
    EXPECT_THROW(fresh.getFirstX(), SpcError);
    try {
        fresh.getLastX();
    } catch (const SpcError &e) {
        EXPECT_STREQ(e.what(), "Unexpected spc format: 0");
    }
}

// ---- decoding -------------------------------------------------------------------------------

TEST_F(SpcFiles, DecodingTable)
{
    struct Case
    {
        const char *file;
        const char *xKey; // nullptr: X not checked
    };
    for (const Case c : {Case{"k_float.spc", "x"}, Case{"k_int32.spc", "x"}, Case{"k_int16.spc", "x"},
                         Case{"l_twin.spc", "x"}, Case{"m_old.spc", "x"}}) {
        SCOPED_TRACE(c.file);
        const QString key = QString(c.file).section('.', 0, 0);
        const QJsonObject want = expected(key.toUtf8().constData());
        Gramsspc spc;
        ASSERT_TRUE(spc.open(fixture(c.file)));
        const std::vector<double> ys = jsonNumbers(want["y"]);
        // The returned array carries no length; getLastCount tells how many values the read gave.
        const std::unique_ptr<float[]> y = spc.getYValues();
        expectValues(y.get(), ys, "y");
        EXPECT_EQ(spc.getLastCount(), int(ys.size()));
        const std::vector<double> xs = jsonNumbers(want[c.xKey]);
        const std::unique_ptr<float[]> x = spc.getXValues();
        expectValues(x.get(), xs, "x");
    }

    // The 'L' twin reads as its 'K' original.
    Gramsspc k, l;
    ASSERT_TRUE(k.open(fixture("k_twin.spc")));
    ASSERT_TRUE(l.open(fixture("l_twin.spc")));
    const auto ky = k.getYValues(), ly = l.getYValues();
    const auto kx = k.getXValues(), lx = l.getXValues();
    for (int i = 0; i < 4; ++i) {
        // Both files hold the same values in opposite byte orders, so the results must be equal to
        // the last bit.
        EXPECT_EQ(ky[i], ly[i]);
        EXPECT_EQ(kx[i], lx[i]);
    }

    // Two subfiles with their own exponents.
    Gramsspc two;
    ASSERT_TRUE(two.open(fixture("k_two.spc")));
    EXPECT_EQ(two.getNumSubfiles(), 2u);
    // Subfiles are numbered from 1. Each has its own exponent, and scaling the second with the
    // exponent of the first would put its values off by a factor of 65536.
    EXPECT_EQ(two.getFexp(1), 4);
    EXPECT_EQ(two.getFexp(2), 20);
    expectValues(two.getYValues(1u).get(), jsonNumbers(expected("k_two")["y1"]), "subfile 1");
    expectValues(two.getYValues(2u).get(), jsonNumbers(expected("k_two")["y2"]), "subfile 2");
    EXPECT_EQ(two.getYValues(3u), nullptr);
    EXPECT_EQ(two.getFexp(3), 0) << "beyond the file";
}

TEST_F(SpcFiles, RangesReversalAndRefusals)
{
    Gramsspc spc;
    ASSERT_TRUE(spc.open(fixture("k_float.spc"))); // x 100, 200, 300, 400, 500
    // Reversed range: values last first, lastcount their number.
    auto y = spc.getYValues(500.0, 100.0);
    // A range that selects nothing gives nullptr, so the pointer is asserted before it is indexed.
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(spc.getLastCount(), 5);
    EXPECT_FLOAT_EQ(y[0], 100000.0f);
    EXPECT_FLOAT_EQ(y[4], 1.5f);
    // Clipped ranges: 150..350 → points 0 (truncated) .. 2.
    y = spc.getYValues(150.0, 350.0);
    ASSERT_NE(y, nullptr);
    // 150 lies 0.5 steps from the first X and 350 lies 2.5 steps; cut to 0 and 2, they select
    // three points. The point at 100 is included although it lies below the range.
    EXPECT_EQ(spc.getLastCount(), 3);
    EXPECT_FLOAT_EQ(y[0], 1.5f);
    EXPECT_FLOAT_EQ(y[2], 3.0f);
    // The lower bound is clipped to point 0 and 250 is cut from 1.5 to 1, which leaves two points.
    // The next request runs from point 2 to the last, point 4.
    y = spc.getYValues(-1000.0, 250.0);
    EXPECT_EQ(spc.getLastCount(), 2);
    y = spc.getYValues(300.0, 9000.0);
    EXPECT_EQ(spc.getLastCount(), 3);
    EXPECT_FLOAT_EQ(y[2], 100000.0f);
    // A range outside the file selects nothing.
    EXPECT_EQ(spc.getYValues(900.0, 1000.0), nullptr);
    EXPECT_EQ(spc.lastDiagnostic(), "blkindex == -1 in file: " + fixture("k_float.spc"));
    // A read that selects nothing also resets the count, so the 3 of the read before does not
    // linger.
    EXPECT_EQ(spc.getLastCount(), 0);
    // Subfile 2 of a one-subfile file.
    EXPECT_EQ(spc.getYValues(2u), nullptr);
    EXPECT_EQ(spc.lastDiagnostic(), "Invalid filenum: 2\nFilename: " + fixture("k_float.spc"));
    // makeEvenX.
    auto even = spc.makeEvenX(0.0f, 8.0f);
    ASSERT_NE(even, nullptr);
    // The new axis spreads the file's five points evenly over the given ends, whatever its own X
    // values are: 0, 2, 4, 6, 8.
    EXPECT_FLOAT_EQ(even[4], 8.0f);

    // Decreasing file: whole range in file order, increasing request reversed.
    ASSERT_TRUE(spc.open(fixture("k_desc.spc")));
    EXPECT_EQ(spc.getXOrder(), SpcXDecreasing);
    y = spc.getYValues();
    EXPECT_FLOAT_EQ(y[0], 5.0f);
    y = spc.getYValues(100.0, 600.0);
    EXPECT_EQ(spc.getLastCount(), 6);
    // This is the value at X 100, stored last in the file. The order of the two bounds decides the
    // order of the result, not the order on disk.
    EXPECT_FLOAT_EQ(y[0], 0.5f);

    // One point with an X array: no X step.
    ASSERT_TRUE(spc.open(fixture("k_one.spc")));
    EXPECT_EQ(spc.getXValues() == nullptr, false) << "an X array is read as stored";
    Gramsspc made;
    const QString one = TestSupport::makeTempDir("spc-one") + "/one.spc";
    ASSERT_TRUE(made.open(pathOf(one), std::ios::out));
    const float v = 2.0f;
    ASSERT_TRUE(made.putYValues(1, &v));
    made.close();
    ASSERT_TRUE(made.open(pathOf(one)));
    // A step needs two points: with one, the division would be by zero, so there are no X values
    // to return.
    EXPECT_EQ(made.getXValues(), nullptr);
    // Its one Y value is read, as is that of a file of one point with its X array.
    const auto onlyY = made.getYValues();
    ASSERT_NE(onlyY, nullptr);
    EXPECT_EQ(made.getLastCount(), 1);
    EXPECT_EQ(onlyY[0], 2.0f);
    made.close();
    Gramsspc pair;
    ASSERT_TRUE(pair.open(pathOf(one + "x"), std::ios::out));
    const float px = 532.5f, py = 7.0f;
    ASSERT_TRUE(pair.putXYValues(1, &px, &py));
    pair.close();
    ASSERT_TRUE(pair.open(pathOf(one + "x")));
    const auto pairX = pair.getXValues();
    const auto pairY = pair.getYValues();
    ASSERT_NE(pairX, nullptr);
    ASSERT_NE(pairY, nullptr);
    EXPECT_EQ(pairX[0], px);
    EXPECT_EQ(pairY[0], py);
    // With one point there is no step to find positions with, yet a range that misses 532.5 still
    // has to select nothing.
    EXPECT_EQ(pair.getYValues(600.0, 700.0), nullptr);

    // Y-only X from the single-precision step.
    ASSERT_TRUE(spc.open(fixture("k_int32.spc")));
    const auto x = spc.getXValues();
    // The order of the arithmetic matters for exact equality: the step is divided in single
    // precision, multiplied in double, and the sum is rounded to float.
    const float step = (60.0f - 10.0f) / 5.0f;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(x[i], float(double(10.0f) + double(i) * double(step)));
}

// ---- writing --------------------------------------------------------------------------------

TEST(SpcWrite, PutYValuesAndSubfiles)
{
    const QString dir = TestSupport::makeTempDir("spc-write");
    const std::string path = pathOf(dir + "/y.spc");
    const float a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8}, c[4] = {9, 9, 9, 9};
    Gramsspc spc;
    ASSERT_TRUE(spc.open(path, std::ios::in | std::ios::out | std::ios::trunc));
    ASSERT_TRUE(spc.putYValues(4, a));
    EXPECT_EQ(spc.header.ffirst, 0.0);
    EXPECT_EQ(spc.header.flast, 4.0) << "the point count, not the count minus one";
    EXPECT_EQ(spc.getFileType(), YVALS_ONLY);
    // One subfile exists, so the next that can be added is 2; asking for 3 would leave a gap and
    // is refused.
    EXPECT_FALSE(spc.putYValues(4, c, 3));
    EXPECT_EQ(spc.lastDiagnostic(), "Writing beyond end of file: " + path + "\n  Subfiles: 1\n  Requested subfile: 3");
    ASSERT_TRUE(spc.putYValues(4, b, 2));
    EXPECT_EQ(spc.header.ftflgs & SpcFlag::MultiFile, SpcFlag::MultiFile);
    // The first write fixes both the point count and the kind of file for all that follow.
    EXPECT_FALSE(spc.putYValues(3, a)) << "another point count";
    EXPECT_FALSE(spc.putXYValues(4, a, b)) << "a Y-only file";
    spc.close();

    ASSERT_TRUE(spc.open(path));
    EXPECT_EQ(spc.getNumSubfiles(), 2u);
    auto y2 = spc.getYValues(2u);
    ASSERT_NE(y2, nullptr);
    EXPECT_FLOAT_EQ(y2[0], 5.0f);
    EXPECT_FLOAT_EQ(y2[3], 8.0f);
    // Two subfiles of 32 header bytes and four floats each: 512 + 96 = 608. The refused writes
    // added nothing.
    EXPECT_EQ(QFile(QString::fromStdString(path)).size(), 512 + 2 * (32 + 16));
}

TEST(SpcWrite, ExponentsAndScaling)
{
    const QString dir = TestSupport::makeTempDir("spc-exp");
    struct Case
    {
        float max;
        bool ok;
        int exponent;
    };
    // Values are stored as integers worth 2^(exponent - 32) each, so the largest must stay below
    // 2^(exponent - 1) to fit a signed 32-bit integer. 1000 is below 2^10 and gets 11; 1024 is not
    // and gets 12. For 1e-40 the exponent stops at -127, since -128 is the byte 0x80 that marks
    // floats. 3e38 would need 129, which a signed byte cannot hold, so the write fails.
    for (const Case c : {Case{1000.0f, true, 11}, Case{1024.0f, true, 12}, Case{0.0f, true, 0},
                         Case{1e-40f, true, -127}, Case{3e38f, false, 0}}) {
        SCOPED_TRACE(c.max);
        const std::string path = pathOf(dir + "/e.spc");
        QFile::remove(dir + "/e.spc");
        Gramsspc spc;
        ASSERT_TRUE(spc.open(path, std::ios::in | std::ios::out | std::ios::trunc));
        spc.header.fexp = 0; // scaled integers instead of floats
        spc.header.fnpts = 3;
        spc.header.fnsub = 1;
        const float x[3] = {1, 2, 3};
        // The peak comes first, so the first stored integer is the one that shows the scaling.
        const float y[3] = {c.max, -c.max / 2, 0.0f};
        EXPECT_EQ(spc.putXYValues(3, x, y), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(spc.header.fexp, c.exponent);
        spc.close();
        const QByteArray bytes = readBytes(dir + "/e.spc");
        std::int32_t stored;
        // The first Y value follows the header, three X floats and the subfile header: byte 556.
        std::memcpy(&stored, bytes.constData() + 512 + 12 + 32, 4);
        if (c.max == 1000.0f) {
            // 1000 * 2^32 / 2^11 = 1000 * 2097152, just under the limit of 2147483647.
            EXPECT_EQ(stored, 2097152000);
        }
        if (c.max == 1024.0f) {
            // With exponent 11 this would be 2^31, one more than a signed 32-bit integer holds;
            // with 12 it is half of that.
            EXPECT_EQ(stored, 1024 * 1048576);
        }
        if (c.max == 0.0f) {
            EXPECT_EQ(stored, 0);
        }
        if (c.exponent == -127)
            continue; // the read-back factor 2^-159 is below the smallest float
        ASSERT_TRUE(spc.open(path));
        auto back = spc.getYValues();
        ASSERT_NE(back, nullptr);
        // The tolerance is relative to the peak; for a peak of 0 it is 0, so the value must come
        // back exactly.
        EXPECT_NEAR(back[0], c.max, std::fabs(c.max) * 1e-6);
    }
}

TEST(SpcWrite, SameCountRewritesOtherCountRefused)
{
    const std::string path = pathOf(TestSupport::makeTempDir("spc-rw") + "/xy.spc");
    Gramsspc spc;
    ASSERT_TRUE(spc.open(path, std::ios::out));
    const float x[3] = {1, 2, 3}, y[3] = {4, 5, 6}, y2[3] = {7, 8, 9}, x4[4] = {1, 2, 3, 4};
    ASSERT_TRUE(spc.putXYValues(3, x, y));
    // A second write with the same count replaces the values in place. The size at the end, 544 +
    // 24, shows that no second subfile was added.
    ASSERT_TRUE(spc.putXYValues(3, x, y2));
    EXPECT_FALSE(spc.putXYValues(4, x4, x4));
    EXPECT_EQ(spc.lastDiagnostic(),
              "Attempting to put a different number of Y values into a YVALS_ONLY file.\n  Filename: " + path);
    EXPECT_FALSE(spc.putXYValues(0, x, y));
    EXPECT_FALSE(spc.putYValues(3, y)) << "not a Y-only file";
    spc.close();
    ASSERT_TRUE(spc.open(path));
    auto back = spc.getYValues();
    EXPECT_FLOAT_EQ(back[2], 9.0f);
    EXPECT_EQ(QFile(QString::fromStdString(path)).size(), 544 + 24);
}

TEST_F(SpcFiles, TypeSettersAndOldFileWrites)
{
    Gramsspc spc;
    ASSERT_TRUE(spc.open(pathOf(TestSupport::makeTempDir("spc-types") + "/t.spc"), std::ios::out));
    spc.setXType(22);
    EXPECT_EQ(spc.header.fxtype, 22);
    spc.setXType(255);
    EXPECT_EQ(spc.header.fxtype, 255);
    spc.setXType(-1);
    // -1 does not raise, and the field holds 255 after it.
    EXPECT_EQ(spc.header.fxtype, 255);
    try {
        spc.setXType(23);
        // Reached when nothing was thrown. The try block is used instead of EXPECT_THROW because
        // the text of the error is checked too.
        ADD_FAILURE() << "23 accepted";
    } catch (const SpcError &e) {
        EXPECT_STREQ(e.what(), "XTYPE out of range: 23");
    }
    spc.setYType(130);
    EXPECT_EQ(spc.header.fytype, 130);
    // 12 and 131 are the codes that have no Y unit name, so the setter and the name table agree on
    // them.
    EXPECT_THROW(spc.setYType(12), SpcError);
    EXPECT_THROW(spc.setYType(131), SpcError);
    EXPECT_EQ(spc.setZType(3), 3);
    EXPECT_THROW(spc.setZType(100), SpcError);

    // Every write on an old file raises; nothing changes on disk.
    const std::string old = copyOf(fixture("m_old.spc"), "m.spc");
    const QByteArray before = bytesOf(old);
    ASSERT_TRUE(spc.open(old, std::ios::in | std::ios::out));
    const float v[5] = {1, 2, 3, 4, 5};
    try {
        spc.putYValues(5, v);
        ADD_FAILURE();
    } catch (const SpcError &e) {
        EXPECT_STREQ(e.what(), "Write operations are not allowed on the old SPC format.");
    }
    EXPECT_THROW(spc.putXYValues(5, v, v), SpcError);
    try {
        spc.setXType(1);
        ADD_FAILURE();
    } catch (const SpcError &e) {
        EXPECT_STREQ(e.what(), "Attempting to alter an old format file");
    }
    EXPECT_THROW(spc.setYType(1), SpcError);
    EXPECT_THROW(spc.setZType(1), SpcError);
    EXPECT_THROW(spc.setcommenttext("x"), SpcError);
    EXPECT_THROW(spc.setresolutiontext("x"), SpcError);
    EXPECT_THROW(spc.setdate(1), SpcError);
    EXPECT_THROW(spc.setbinarylog("x", 1), SpcError);
    // The calls from here on do not raise, unlike those above: they leave a diagnostic or return
    // false. A caller that waits for an exception would miss the refusal.
    spc.setsourcetext("ignored");
    // rfind with position 0 tests for a prefix, as the message goes on after this text.
    EXPECT_EQ(spc.lastDiagnostic().rfind("WARNING: Attempting to set the instrument source text", 0), 0u);
    spc.setFirstX(3);
    EXPECT_EQ(spc.lastDiagnostic(), "Attempt to set first X value on an old format file: " + old);
    EXPECT_FALSE(spc.setXLabel("a"));
    spc.close();
    // Compared after the close, so anything still held back in a buffer would have reached the
    // disk.
    EXPECT_EQ(bytesOf(old), before);
}

TEST_F(SpcFiles, LittleAndBigEndianWritesMatch)
{
    // Rewriting the values of the 'L' twin keeps it big-endian throughout: it stays
    // the byte-for-byte mirror of the 'K' twin rewritten alike.
    const std::string k = copyOf(fixture("k_twin.spc"), "k.spc");
    const std::string l = copyOf(fixture("l_twin.spc"), "l.spc");
    const float x[4] = {1.5f, 2.5f, 3.5f, 4.5f};
    const float y[4] = {10.0f, -20.0f, 30.0f, 0.25f};
    for (const std::string &path : {k, l}) {
        Gramsspc spc;
        ASSERT_TRUE(spc.open(path, std::ios::in | std::ios::out));
        ASSERT_TRUE(spc.putXYValues(4, x, y));
        // Turning the bytes around for the big-endian file must happen on a copy, not in the
        // caller's array.
        EXPECT_FLOAT_EQ(y[1], -20.0f) << "the caller's values stay as they were";
        spc.close();
        ASSERT_TRUE(spc.open(path));
        auto back = spc.getYValues();
        // The error allowed is measured against the largest value, 30, because scaled integers
        // share one exponent: 0.25 may be off by as much as 30 may.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(back[i], y[i], 1e-6 * 30) << path;
    }
    const QByteArray kb = bytesOf(k), lb = bytesOf(l);
    ASSERT_EQ(kb.size(), lb.size());
    // Takes the same range from both files and turns the big-endian one around. It suits a single
    // number of the given width; a range over several numbers would also swap their order.
    auto reversedAt = [&](int at, int width) {
        QByteArray r = lb.mid(at, width);
        std::reverse(r.begin(), r.end());
        return r == kb.mid(at, width);
    };
    EXPECT_TRUE(reversedAt(4, 4));   // point count
    EXPECT_TRUE(reversedAt(8, 8));   // first X
    EXPECT_TRUE(reversedAt(512, 4)); // X array
    // Behind the 512-byte header come four X floats, 16 bytes, and the 32-byte subfile header.
    EXPECT_TRUE(reversedAt(512 + 16 + 32, 4)); // first value
    // The version byte must still say big-endian, or the next open would read every number with
    // its bytes the wrong way round.
    EXPECT_EQ(lb[1], 'L');
}
