// SPC texts, axis labels, log block, hostile headers and the public sample files.
#include "SpcSupport.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// A fresh 'K' float file of n points (X array), open for reading and writing.
std::string newFile(const char *hint, unsigned n = 4)
{
    // Tests that edit the file in place each start from their own copy, with X = 1, 2, 3, ... and
    // Y = 0, 10, 20, ...
    const std::string path = pathOf(TestSupport::makeTempDir(hint) + "/f.spc");
    Gramsspc spc;
    std::vector<float> x(n), y(n);
    for (unsigned i = 0; i < n; ++i) {
        x[i] = float(i + 1);
        y[i] = float(10 * i);
    }
    // ASSERT macros need a void function, so a failure here is recorded but the path is still
    // returned.
    EXPECT_TRUE(spc.open(path, std::ios::out));
    EXPECT_TRUE(spc.putXYValues(n, x.data(), y.data()));
    spc.close();
    return path;
}

QByteArray fileBytesOf(const std::string &path)
{
    return readBytes(QString::fromStdString(path));
}

std::uint32_t wordAt(const QByteArray &b, int at)
{
    // memcpy avoids an unaligned read. The bytes are taken in host order, so the expected values
    // fit a little-endian host, and at + 4 must not pass the end of b.
    std::uint32_t v;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}

QString sample(const char *name)
{
    return TestSupport::testDataDir() + "/samples/spc/" + name;
}

} // namespace

TEST(SpcLabels, LengthRules)
{
    const std::string path = newFile("spc-labels");
    Gramsspc spc;
    ASSERT_TRUE(spc.open(path, std::ios::in | std::ios::out));
    EXPECT_FALSE(spc.setXLabel("abc")) << "axis-label flag clear";
    // "(none)" is accepted even while the flag is clear, unlike the real label text refused just
    // above.
    EXPECT_TRUE(spc.setZLabel("(none)"));
    spc.setUseAxisLabels(true);
    EXPECT_TRUE(spc.usesAxisLabels());
    EXPECT_TRUE(spc.setXLabel(std::string(19, 'x')));
    EXPECT_FALSE(spc.setXLabel(std::string(20, 'x')));
    EXPECT_EQ(spc.lastDiagnostic(), "New X label cannot be written - its length exceeds 19.\nX Label: " +
                                        std::string(20, 'x'));

    // The accepted label of 19 x's has to be shortened first: 19 + 10 would already pass the
    // shared limit of 27. With 10 + 10 in place, a Z label of 8 makes 28 and is refused, while 7
    // makes exactly 27.
    ASSERT_TRUE(spc.setXLabel(std::string(10, 'a')));
    ASSERT_TRUE(spc.setYLabel(std::string(10, 'b')));
    EXPECT_FALSE(spc.setZLabel(std::string(8, 'c')));
    EXPECT_EQ(spc.lastDiagnostic(),
              "New Z label cannot be written - sum of label lengths exceeds 27.\nTry deleting all axis labels by "
              "setting them to a zero-length string,\nthen adding the labels one at a time.\nX Label: aaaaaaaaaa\nY "
              "Label: bbbbbbbbbb\nZ Label: cccccccc");
    ASSERT_TRUE(spc.setZLabel(std::string(7, 'c')));
    // The explicit length keeps the embedded terminators. 27 characters plus three NULs fill the
    // 30 bytes of fcatxt exactly, which is where the sum limit comes from.
    const std::string area(spc.header.fcatxt, 30);
    EXPECT_EQ(area, std::string(10, 'a') + '\0' + std::string(10, 'b') + '\0' + std::string(7, 'c') + '\0');

    // Clearing the flag must also wipe the label bytes, not just hide them.
    spc.setUseAxisLabels(false);
    EXPECT_EQ(std::string(spc.header.fcatxt, 30), std::string(30, '\0'));
    EXPECT_FALSE(spc.usesAxisLabels());
}

TEST(SpcLabels, UnitNameStoredEmptyAndReadBack)
{
    const std::string path = newFile("spc-unitlabel");
    {
        // The inner scope destroys this object before the file is copied, so the copy is taken
        // after the writer has finished with it.
        Gramsspc spc;
        ASSERT_TRUE(spc.open(path, std::ios::in | std::ios::out));
        spc.setUseAxisLabels(true);
        // The type is set before the label because the label is compared with the unit name of the
        // current X type. A label equal to that name is stored as an empty string, and the getter
        // later supplies the name from the type.
        spc.setXType(13);
        ASSERT_TRUE(spc.setXLabel("Raman Shift (cm-1)"));
        EXPECT_EQ(spc.header.fcatxt[0], '\0');
        ASSERT_TRUE(spc.setYLabel("Rmn Intensity"));
        const float x[4] = {1, 2, 3, 4}, y[4] = {0, 10, 20, 30};
        ASSERT_TRUE(spc.putXYValues(4, x, y));
    }
    const QString copy = TestSupport::makeTempDir("spc-unitlabel-copy") + "/copy.spc";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(path), copy));
    Gramsspc again;
    ASSERT_TRUE(again.open(pathOf(copy)));
    EXPECT_EQ(again.getXLabel(), "Raman Shift (cm-1)");
    EXPECT_EQ(again.getYLabel(), "Rmn Intensity");
    // Z was never set, yet it reads back as "(none)" rather than as an empty string.
    EXPECT_EQ(again.getZLabel(), "(none)");
    // The oracle reports the stored bytes without the unit name lookup, so X is empty here
    // although getXLabel returned the full name.
    const QJsonObject t = runSpcOracle("text", copy);
    EXPECT_EQ(t["xlabel"].toString(), "");
    EXPECT_EQ(t["ylabel"].toString(), "Rmn Intensity");
}

TEST(SpcTexts, FieldsWrittenAtOnce)
{
    const std::string path = newFile("spc-texts");
    Gramsspc spc;
    ASSERT_TRUE(spc.open(path, std::ios::in | std::ios::out));
    // Overlong texts are cut rather than refused: the 130-byte comment field keeps 129 characters
    // and its terminator, and the 9-byte source and resolution fields keep 8.
    spc.setcommenttext(std::string(200, 'c'));
    spc.setsourcetext("instrument-x");
    spc.setmethodtext("method");
    spc.setresolutiontext("4 cm-1 and more");
    spc.setdate(spcPackDate(2024, 1, 2, 10, 11));
    EXPECT_EQ(spc.getComment(), std::string(129, 'c'));
    EXPECT_EQ(spc.getSourceText(), "instrume");
    EXPECT_EQ(spc.getResolutionText(), "4 cm-1 a");

    // The getter only makes the field's last byte its terminator.
    SpcHeader before = spc.header;
    std::memset(spc.header.fmethod, 'm', sizeof spc.header.fmethod);
    // Taken again after the memset, so that the comparison below sees only what the getter
    // changes. The field starts at 264 and is 48 bytes long, so its last byte is 264 + 47 = 311.
    before = spc.header;
    EXPECT_EQ(spc.getMethodText(), std::string(47, 'm'));
    const auto *a = reinterpret_cast<const unsigned char *>(&before);
    const auto *b = reinterpret_cast<const unsigned char *>(&spc.header);
    for (int i = 0; i < 512; ++i) {
        if (a[i] != b[i]) {
            EXPECT_EQ(i, 311);
        }
    }
    spc.close();

    // The method is still "method" on disk although the header in memory was filled with m's. The
    // setter had already written it, and neither the getter nor close may write the altered header
    // back.
    const QByteArray bytes = fileBytesOf(path);
    EXPECT_EQ(bytes.mid(88, 130), QByteArray(129, 'c') + '\0');
    EXPECT_EQ(bytes.mid(45, 9), QByteArray("instrume") + '\0');
    EXPECT_EQ(bytes.mid(264, 7), QByteArray("method") + '\0');
    EXPECT_EQ(wordAt(bytes, 32), spcPackDate(2024, 1, 2, 10, 11));
}

TEST(SpcLog, TextBlockSizesAndReadBack)
{
    const std::string path = newFile("spc-log");
    // Size before any log exists; the new block is expected to start exactly there.
    const qint64 end = QFile(QString::fromStdString(path)).size();
    {
        Gramsspc spc;
        ASSERT_TRUE(spc.open(path, std::ios::in | std::ios::out));
        spc.addlogtext("a\r\nb");
        EXPECT_EQ(spc.readlogtext(), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(spc.header.flogoff, std::uint32_t(end));
        // 64 bytes of log header, 6 bytes for "a\r\nb\r\n" and one terminator make 71. With no
        // binary part, the text starts right behind the header at 64.
        EXPECT_EQ(spc.logHeader().logsizd, 71u);
        EXPECT_EQ(spc.logHeader().logsizm, 4096u);
        EXPECT_EQ(spc.logHeader().logtxto, 64u);
        EXPECT_EQ(spc.getbinarylogsize(), 0u);
        spc.removelogline(2); // at the count: nothing
        EXPECT_EQ(spc.readlogtext().size(), 2u);
    }
    const QByteArray bytes = fileBytesOf(path);
    EXPECT_EQ(wordAt(bytes, 248), std::uint32_t(end));
    EXPECT_EQ(wordAt(bytes, int(end)), 71u);
    EXPECT_EQ(wordAt(bytes, int(end) + 4), 4096u);
    EXPECT_EQ(wordAt(bytes, int(end) + 8), 64u);
    // No length is given to mid, so this also proves that nothing follows the terminator in the
    // file.
    EXPECT_EQ(bytes.mid(int(end) + 64), QByteArray("a\r\nb\r\n", 6) + '\0');
    EXPECT_EQ(runSpcOracle("text", QString::fromStdString(path))["log"].toArray(), QJsonArray({"a", "b"}));

    // Reopened: the lines come back; a shorter text leaves no stale line behind.
    Gramsspc spc;
    ASSERT_TRUE(spc.open(path, std::ios::in | std::ios::out));
    // Lines are stored with \r\n but come back joined by \n, with one after the last line too.
    EXPECT_EQ(spc.getlogtext(), "a\nb\n");
    spc.removelogline(0);
    spc.close();
    ASSERT_TRUE(spc.open(path, std::ios::in | std::ios::out));
    EXPECT_EQ(spc.readlogtext(), (std::vector<std::string>{"b"}));
    // Without a binary part nothing is left to keep, so the offset goes to 0 in memory and, as
    // checked after close, in the file.
    spc.clearlogtext();
    EXPECT_EQ(spc.header.flogoff, 0u);
    spc.close();
    EXPECT_EQ(wordAt(fileBytesOf(path), 248), 0u);
}

TEST(SpcLog, BinaryPart)
{
    const std::string path = newFile("spc-binlog");
    Gramsspc spc;
    ASSERT_TRUE(spc.open(path, std::ios::in | std::ios::out));
    const char data[5] = {1, 2, 3, 4, 5};
    // The binary data is set before the text and must survive the text being added after it.
    spc.setbinarylog(data, 5);
    spc.addlogtext("note");
    spc.close();
    ASSERT_TRUE(spc.open(path, std::ios::in | std::ios::out));
    EXPECT_EQ(spc.getbinarylogsize(), 5u);
    const auto back = spc.getbinarylog();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::memcmp(back.get(), data, 5), 0);
    EXPECT_EQ(spc.getlogtext(), "note\n");
    // The text follows the binary part: 64 header bytes + 5 data bytes = 69.
    EXPECT_EQ(spc.logHeader().logtxto, 69u);
    spc.clearlogtext();
    EXPECT_NE(spc.header.flogoff, 0u) << "the binary part keeps the block";
}

TEST(SpcLog, AddSubfileMovesTheLogBlock)
{
    const std::string path = pathOf(TestSupport::makeTempDir("spc-addsub") + "/y.spc");
    const float a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
    Gramsspc spc;
    ASSERT_TRUE(spc.open(path, std::ios::in | std::ios::out | std::ios::trunc));
    ASSERT_TRUE(spc.putYValues(3, a));
    spc.addlogtext("line one\nline two");
    const std::uint32_t oldOffset = spc.header.flogoff;
    // Read while spc is still open, so this relies on addlogtext having put its bytes in the file
    // already.
    const QByteArray before = fileBytesOf(path);
    const QByteArray block = before.mid(int(oldOffset));
    // The second subfile needs the space behind the first, where the log block lies, so the block
    // has to move before the values are written.
    ASSERT_TRUE(spc.putYValues(3, b, 2));
    spc.close();

    const QByteArray after = fileBytesOf(path);
    const std::uint32_t newOffset = wordAt(after, 248);
    // The 512-byte header and two subfiles, each a 32-byte subheader plus 3 floats (12 bytes), end
    // at 600. The block may start later but must not overlap them.
    EXPECT_GE(newOffset, 512u + 2 * (32 + 12));
    // The moved block must match byte for byte, log header included.
    EXPECT_EQ(after.mid(int(newOffset), block.size()), block);
    ASSERT_TRUE(spc.open(path));
    EXPECT_EQ(spc.getlogtext(), "line one\nline two\n");
    auto y2 = spc.getYValues(2u);
    ASSERT_NE(y2, nullptr);
    EXPECT_FLOAT_EQ(y2[2], 6.0f);
    auto y1 = spc.getYValues(1u);
    EXPECT_FLOAT_EQ(y1[0], 1.0f);
}

// ---- hostile headers ------------------------------------------------------------------------

TEST(SpcHostile, SizesBeyondTheFileAreRefused)
{
    const std::string good = newFile("spc-hostile", 8);
    const QByteArray original = fileBytesOf(good);
    const QString dir = TestSupport::makeTempDir("spc-hostile-cases");
    struct Case
    {
        const char *name;
        // Damages a private copy of the good file in one place, so each case tests a single fault.
        std::function<void(QByteArray &)> edit;
    };
    auto setWord = [](QByteArray &b, int at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    // Clearing byte 0 drops the flag for a stored X array, so X has to be computed from the
    // header. This takes the huge count and the NaN limit down a different path from the first
    // case.
    const Case cases[] = {
        {"points", [&](QByteArray &b) { setWord(b, 4, 0xFFFFFFFFu); }},
        {"points-y-only", [&](QByteArray &b) { b[0] = 0; setWord(b, 4, 0xFFFFFFFFu); }},
        {"subfiles", [&](QByteArray &b) { setWord(b, 24, 1000000000u); }},
        {"logoff", [&](QByteArray &b) { setWord(b, 248, 0x7FFFFFF0u); }},
        {"truncated", [&](QByteArray &b) { b.chop(5); }},
        {"nan-x", [&](QByteArray &b) { b[0] = 0; const double nan = std::numeric_limits<double>::quiet_NaN();
                                       std::memcpy(b.data() + 16, &nan, 8); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = original;
        c.edit(bytes);
        const QString path = dir + "/" + c.name + ".spc";
        ASSERT_TRUE(writeBytes(path, bytes));
        Gramsspc spc;
        // Refusing the file at open is a valid outcome. If it opens, the checks below apply to
        // what it hands out.
        if (!spc.open(pathOf(path)))
            continue;
        const auto x = spc.getXValues();
        const auto y = spc.getYValues();
        if (std::string(c.name) == "subfiles") {
            EXPECT_NE(y, nullptr) << "subfile 1 is still there";
            // This number is within the claimed count of 1000000000, so a check against the header
            // alone would let it through; the real file size has to rule it out.
            EXPECT_EQ(spc.getYValues(999999999u), nullptr);
        } else if (std::string(c.name) != "logoff") {
            EXPECT_TRUE(x == nullptr || y == nullptr);
        }
        EXPECT_EQ(spc.getlogtext(), "");
        EXPECT_EQ(spc.getbinarylogsize(), 0u);
        // The results are not compared; the calls only have to return on a damaged header.
        spc.getXLabel();
        spc.getComment();
    }

    // An old file whose float point count is huge or not a number.
    QByteArray old(256 + 16, '\0');
    old[1] = 'M';
    const float huge = 1e30f, one = 1.0f, two = 2.0f;
    std::memcpy(old.data() + 4, &huge, 4);
    std::memcpy(old.data() + 8, &one, 4);
    std::memcpy(old.data() + 12, &two, 4);
    ASSERT_TRUE(writeBytes(dir + "/old.spc", old));
    Gramsspc spc;
    ASSERT_TRUE(spc.open(pathOf(dir + "/old.spc")));
    EXPECT_EQ(spc.getXValues(), nullptr);
    EXPECT_EQ(spc.getYValues(), nullptr);
}

// ---- the public samples ----------------------------------------------------------------------

TEST(SpcSamples, ValuesOfTheIndependentReaders)
{
    // Subfiles are numbered from 1. firstX may be larger than lastX, as in RAMAN.SPC, whose X
    // values descend.
    struct Expect
    {
        const char *file;
        unsigned subfile;
        unsigned points;
        double firstX, lastX, firstY, lastY, minY, maxY;
    };
    // From tests/data/samples/README.md (two independent readers agreed on them).
    const Expect table[] = {
        {"s_evenx.spc", 1, 1844, 447.48407, 4002.28174, 0.00805061962, 0.00585465785, -0.00979753025, 0.464891672},
        {"s_xy.spc", 1, 512, 1.0866667, 6.01716661, 45333, 22761, 22761, 673534},
        {"m_evenz.spc", 1, 171, 200, 800, 0, 0, -0.000299948966, 0.129525423},
        {"m_evenz.spc", 32, 171, 200, 800, 0, 0, -0.00816001277, 1.30545175},
        {"m_ordz.spc", 1, 857, 698.229736, 4000.35474, 0.0221936703, 0.150000602, -1.29351818, 4.81608933},
        {"RAMAN.SPC", 1, 3632, 3996.82324, -3005.95605, 0.0171021223, 0.0320769548, 0.000476360321, 137.453384},
        {"resolutionPro.spc", 1, 1557, 499.562168, 3500.7928, 7, 9, 3, 205},
    };
    // Relative tolerance of 1e-6 with a floor: for an expected value of 0 it becomes 1e-6 * 1e-3 =
    // 1e-9 instead of demanding an exact match.
    auto near = [](double got, double want) { return std::fabs(got - want) <= 1e-6 * std::max(1e-3, std::fabs(want)); };
    for (const Expect &e : table) {
        SCOPED_TRACE(std::string(e.file) + " subfile " + std::to_string(e.subfile));
        Gramsspc spc;
        ASSERT_TRUE(spc.open(pathOf(sample(e.file)))) << spc.lastDiagnostic();
        EXPECT_EQ(spc.getNumPoints(), e.points);
        const auto x = spc.getXValues();
        const auto y = spc.getYValues(e.subfile);
        // Both pointers are asserted because the lines below index them up to points - 1.
        ASSERT_NE(x, nullptr);
        ASSERT_NE(y, nullptr) << spc.lastDiagnostic();
        EXPECT_EQ(spc.getLastCount(), int(e.points));
        EXPECT_TRUE(near(x[0], e.firstX)) << x[0];
        EXPECT_TRUE(near(x[e.points - 1], e.lastX)) << x[e.points - 1];
        EXPECT_TRUE(near(y[0], e.firstY)) << y[0];
        EXPECT_TRUE(near(y[e.points - 1], e.lastY)) << y[e.points - 1];
        const auto [lo, hi] = std::minmax_element(y.get(), y.get() + e.points);
        EXPECT_TRUE(near(*lo, e.minY)) << *lo;
        EXPECT_TRUE(near(*hi, e.maxY)) << *hi;
    }

    // All 32 subfiles of m_evenz: the overall range.
    Gramsspc spc;
    ASSERT_TRUE(spc.open(pathOf(sample("m_evenz.spc"))));
    EXPECT_EQ(spc.getNumSubfiles(), 32u);
    // Start values far outside the data, so the first point replaces both.
    float lo = 1e30f, hi = -1e30f;
    for (unsigned k = 1; k <= 32; ++k) {
        const auto y = spc.getYValues(k);
        ASSERT_NE(y, nullptr) << k;
        for (unsigned i = 0; i < 171; ++i) {
            lo = std::min(lo, y[i]);
            hi = std::max(hi, y[i]);
        }
    }
    EXPECT_NEAR(lo, -0.0628067181, 1e-6 * 0.0628067181);
    EXPECT_NEAR(hi, 10.0479183, 1e-6 * 10.0479183);
}

TEST(SpcSamples, LabelsAndLogsAsStructReadsThem)
{
    for (const char *file : {"RAMAN.SPC", "m_evenz.spc", "resolutionPro.spc"}) {
        SCOPED_TRACE(file);
        const QJsonObject want = runSpcOracle("text", sample(file));
        Gramsspc spc;
        ASSERT_TRUE(spc.open(pathOf(sample(file))));
        std::string expected;
        // Builds the same form as getlogtext, with a newline after each line including the last.
        for (const QJsonValue &line : want["log"].toArray())
            expected += line.toString().toStdString() + "\n";
        // Without this, a failed oracle run would give an empty text that could match an empty
        // log.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(spc.getlogtext(), expected);
    }
    Gramsspc raman;
    ASSERT_TRUE(raman.open(pathOf(sample("RAMAN.SPC"))));
    EXPECT_TRUE(raman.usesAxisLabels());
    EXPECT_EQ(raman.getYLabel(), "Rmn Intensity");
    EXPECT_EQ(runSpcOracle("text", sample("RAMAN.SPC"))["ylabel"].toString(), "Rmn Intensity");
    EXPECT_EQ(raman.getXLabel(), "Raman Shift (cm-1)") << "empty X label: the unit name of X type 13";
}
