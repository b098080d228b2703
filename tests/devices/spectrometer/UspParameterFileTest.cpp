// The ".usp" parameter file: the page bytes its lines give (checked against bytes
// packed by Python's struct from the values each fixture states), the files it
// refuses, that importing leaves the file as it was, and the write of the seven
// pages to a simulated spectrometer.
#include "SimulatedSdkFixture.h"
#include "TestSupport.h"
#include "devices/spectrometer/UspParameterFile.h"
#include "platform/zelsdk/ZelSimDeviceScript.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A parameter file: lines 1-5 the texts, 18 the flags, 22 the numbers; the others filler.
QByteArray uspContent(const QStringList &texts, const QString &flags, const QString &numbers,
                      const QByteArray &eol = "\n", int lines = 24)
{
    // Lines count from 1. A text missing from the list becomes an empty value, and a count below
    // 22 leaves out the numbers line, which gives the files that are too short.
    QStringList all;
    for (int n = 1; n <= lines; ++n) {
        if (n <= 5)
            all << QString("Text%1=%2").arg(n).arg(texts.value(n - 1));
        else if (n == 18)
            all << "Flags=" + flags;
        else if (n == 22)
            all << "Pixels=" + numbers;
        else
            all << QString("Other%1=%2").arg(n).arg(n * 3);
    }
    // The last line gets a line end too, so a caller wanting a file without one has to chop it
    // off.
    return all.join(QString::fromLatin1(eol)).toUtf8() + eol;
}

QString writeUspFile(const QString &path, const QByteArray &content)
{
    // Opened without the Text flag, so "\r\n" reaches the disk unchanged on any platform. The file
    // closes when this local goes out of scope, before the caller uses the path.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

// One input file together with the values its pages must hold. The expected numbers are stated by
// hand, so they don't depend on the parser under test.
struct PageCase
{
    const char *name;
    QStringList texts;
    QString flags;
    QString numbers;
    // What the pages must hold, as Python packs them: the two flags, the two
    // numbers of page 17, and the seven numbers of page 80 (-1: 0xFFFF).
    int flag1, flag2, number1, number2;
    QVector<int> pairs;
};

const QList<PageCase> &pageCases()
{
    // Numbers keep their low 16 bits: 70000 becomes 4464 and -1 becomes 65535. Text that is no
    // number gives 0, spaces around a number are ignored, but a flag must be exactly "Enabled" to
    // count as 1.
    static const QList<PageCase> cases = {
        {"seven numbers and a final comma", {"SN0001", "Model X", QString::fromUtf8("光谱仪"), "", "ABCDEFGHIJKLMNO"},
         "Enabled,Disabled,300,70000", "1,2,3,4,5,6,7,", 1, 0, 300, 70000 - 65536, {1, 2, 3, 4, 5, 6, 7}},
        {"seven numbers without the final comma", {"a", "b", "c", "d", "e"}, "Disabled,Enabled,0,65535",
         "1,2,3,4,5,6,7", 0, 1, 0, 65535, {1, 2, 3, 4, 5, 6, -1}},
        {"a single number", {"a", "b", "c", "d", "e"}, "Enabled,Enabled,1,2", "5", 1, 1, 1, 2,
         {-1, -1, -1, -1, -1, -1, -1}},
        {"flags in other case or with a space, numbers with spaces and letters", {"", "", "", "", ""},
         "enabled,Enabled , 300 ,x", " 12 , x ,", 0, 0, 300, 0, {12, 0, -1, -1, -1, -1, -1}},
        {"values end at the next equals sign", {"abc=def", "=", "x", "y", "z"}, "Enabled,Disabled,-1,65536=9",
         "8,9,=1,2,3", 1, 0, 65535, 0, {8, 9, -1, -1, -1, -1, -1}},
    };
    return cases;
}

// Python packs each case's pages from the values stated in the table.
QStringList expectedPagesHex()
{
    QJsonArray cases;
    for (const PageCase &c : pageCases()) {
        QJsonObject o;
        // A value ends at the next equals sign, so the expected text is cut there as well:
        // "abc=def" gives "abc" and "=" gives an empty text.
        QJsonArray texts;
        for (const QString &t : c.texts)
            texts.append(t.section('=', 0, 0));
        o["texts"] = texts;
        o["flags"] = QJsonArray{c.flag1, c.flag2, c.number1, c.number2};
        QJsonArray pairs;
        for (int p : c.pairs)
            pairs.append(p);
        o["pairs"] = pairs;
        cases.append(o);
    }
    bool ok = false;
    // Both struct formats are little-endian and come to 15 bytes like the texts: 1 + 1 + 2 + 2 + 9
    // padding, and 7 * 2 + 1 padding. Masking with 0xFFFF turns the -1 of an unused place into ff
    // ff.
    const QString out = TestSupport::runPython(R"(
import json, struct, sys
for case in json.loads(sys.argv[1]):
    pages = [t.encode("utf-8").ljust(15, b"\0") for t in case["texts"]]
    f1, f2, n1, n2 = case["flags"]
    pages.append(struct.pack("<BBHH9x", f1, f2, n1 & 0xFFFF, n2 & 0xFFFF))
    pages.append(struct.pack("<7Hx", *[p & 0xFFFF for p in case["pairs"]]))
    print(" ".join(p.hex() for p in pages))
)",
                                               {QString::fromUtf8(QJsonDocument(cases).toJson(QJsonDocument::Compact))},
                                               &ok);
    EXPECT_TRUE(ok) << out.toStdString();
    // Python prints one line per case; trimming first keeps the final line end from adding an
    // empty entry.
    return out.trimmed().split('\n');
}

// Joins the pages as lower-case hex with single spaces, the same layout the Python script prints,
// so the two strings compare directly.
QString pagesHex(const UspParameterFile &file)
{
    QStringList hex;
    for (const UspParameterFile::Page &page : file.pages())
        hex << QString::fromLatin1(page.bytes.toHex());
    return hex.join(' ');
}

TEST(UspParameterFileTest, PageBytesFollowTheLinesOfTheFile)
{
    const QStringList expected = expectedPagesHex();
    // Stops the test here on a count mismatch, because the loop below indexes expected by case
    // number.
    ASSERT_EQ(expected.size(), pageCases().size());
    for (int i = 0; i < pageCases().size(); ++i) {
        const PageCase &c = pageCases()[i];
        SCOPED_TRACE(c.name);
        // Both line ends must give identical pages; a carriage return left on a text would show up
        // as an extra 0d byte.
        for (const QByteArray &eol : {QByteArray("\n"), QByteArray("\r\n")}) {
            UspParameterFile file;
            ASSERT_EQ(file.parse(uspContent(c.texts, c.flags, c.numbers, eol)), UspParameterFile::Error::None);
            EXPECT_EQ(pagesHex(file), expected[i]);
        }
    }
}

TEST(UspParameterFileTest, PagesAreWrittenInTheirOrderToTheirSlots)
{
    UspParameterFile file;
    ASSERT_EQ(file.parse(uspContent({"a", "b", "c", "d", "e"}, "Enabled,Enabled,1,2", "3,")),
              UspParameterFile::Error::None);
    QVector<int> slotNumbers;
    for (const UspParameterFile::Page &page : file.pages()) {
        slotNumbers << page.slot;
        EXPECT_EQ(page.bytes.size(), 15);
    }
    // Five texts, then the flags, then the numbers. The write tests below rely on this order when
    // they make the sixth or seventh page fail.
    EXPECT_EQ(slotNumbers, (QVector<int>{0, 1, 2, 3, 4, 17, 80}));
}

TEST(UspParameterFileTest, MalformedFilesAreRefusedAndLeaveTheValuesAsTheyWere)
{
    const QStringList texts = {"a", "b", "c", "d", "e"};
    QByteArray missingEquals = uspContent(texts, "Enabled,Enabled,1,2", "1,");
    missingEquals.replace("Text3=c", "Text3 c");
    QByteArray numbersWithoutEquals = uspContent(texts, "Enabled,Enabled,1,2", "1,");
    numbersWithoutEquals.replace("Pixels=1,", "Pixels 1,");
    struct Row
    {
        const char *name;
        QByteArray content;
        UspParameterFile::Error error;
        // The 1-based number of the offending line, or, for a file that is too short, the number
        // of lines found.
        int line;
    };
    // A final line end doesn't count as a further line, so both 21-line files report 21. The text
    // limit is 15 bytes, not characters: the six Chinese characters take three bytes each in UTF-8
    // and come to 18.
    const QList<Row> rows = {
        {"21 lines", uspContent(texts, "Enabled,Enabled,1,2", "1,", "\n", 21).chopped(1),
         UspParameterFile::Error::TooFewLines, 21},
        {"empty file", QByteArray(), UspParameterFile::Error::TooFewLines, 0},
        {"21 lines and a final line end", uspContent(texts, "Enabled,Enabled,1,2", "1,", "\n", 21),
         UspParameterFile::Error::TooFewLines, 21},
        {"text line without =", missingEquals, UspParameterFile::Error::MissingEquals, 3},
        {"numbers line without =", numbersWithoutEquals, UspParameterFile::Error::MissingEquals, 22},
        {"three flag elements", uspContent(texts, "Enabled,Enabled,1", "1,"), UspParameterFile::Error::FlagsLineElements, 18},
        {"five flag elements", uspContent(texts, "Enabled,Enabled,1,2,3", "1,"), UspParameterFile::Error::FlagsLineElements, 18},
        {"a text of 16 bytes", uspContent({"a", "0123456789ABCDEF", "c", "d", "e"}, "Enabled,Enabled,1,2", "1,"),
         UspParameterFile::Error::TextTooLong, 2},
        {"a text of 18 UTF-8 bytes", uspContent({"a", "b", "c", "d", QString::fromUtf8("光谱仪光谱仪")}, "Enabled,Enabled,1,2", "1,"),
         UspParameterFile::Error::TextTooLong, 5},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        UspParameterFile file;
        // A good file is parsed first so that there are values to lose; a refused file must not
        // replace even the lines that were read before the error.
        ASSERT_EQ(file.parse(uspContent({"keep", "b", "c", "d", "e"}, "Enabled,Disabled,9,8", "7,")),
                  UspParameterFile::Error::None);
        const QString before = pagesHex(file);
        // Starts at a value no row expects, so a parse that fails without reporting a line is
        // noticed.
        int line = -1;
        EXPECT_EQ(file.parse(row.content, &line), row.error);
        EXPECT_EQ(line, row.line);
        EXPECT_EQ(pagesHex(file), before);
        EXPECT_EQ(file.texts.value(0), QString("keep"));
    }
}

TEST(UspParameterFileTest, ReadingAFileLeavesItByteForByte)
{
    const QString folder = TestSupport::makeTempDir("usp");
    // Written with "\r\n", so a rewrite that normalised the line ends would change the hash.
    const QString path = writeUspFile(folder + "/params.usp",
                                   uspContent({"SN", "M", "x", "y", "z"}, "Enabled,Enabled,300,2", "1,2,", "\r\n"));
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray hashBefore = QCryptographicHash::hash(before.readAll(), QCryptographicHash::Sha256);
    before.close();

    UspParameterFile file;
    EXPECT_EQ(file.read(path), UspParameterFile::Error::None);
    EXPECT_EQ(file.texts.value(0), QString("SN"));
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(QCryptographicHash::hash(after.readAll(), QCryptographicHash::Sha256), hashBefore);

    // A file that can't be opened must leave the values of the previous read in place.
    EXPECT_EQ(file.read(folder + "/missing.usp"), UspParameterFile::Error::CannotOpen);
    EXPECT_EQ(file.texts.value(0), QString("SN"));
}

class UspPageWriteTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        // Has to come first: the base fixture provides the fresh SDK and manager that openUsb
        // works with.
        SimulatedSdkFixture::SetUp();
        ZelSimDeviceScript script;
        script.channels = {ZelSimDeviceScript::Channel{"SIM512", "SIB~E001"}};
        script.pixelCount = 512;
        key = openUsb(0, script);
        ASSERT_EQ(file.parse(uspContent({"S1", "S2", "S3", "S4", "S5"}, "Enabled,Disabled,300,70000", "1,2,")),
                  UspParameterFile::Error::None);
    }
    QString key;
    UspParameterFile file;
};

TEST_F(UspPageWriteTest, SevenPagesWithAPauseAfterEach)
{
    QVector<int> pauses;
    // A result of -1 means that no page failed; otherwise it is the slot of the failing page. The
    // callback stands in for the wait, so the test takes no real time.
    EXPECT_EQ(UspParameterFile::writePages(*manager, key, file.pages(), [&](int ms) { pauses << ms; }), -1);
    // Seven pauses of 300 ms: the last page is followed by one too.
    EXPECT_EQ(pauses, QVector<int>(7, 300));
    EXPECT_EQ(sdk->callCount("writeEEPROMSlot", 0), 7);
    for (const UspParameterFile::Page &page : file.pages())
        EXPECT_EQ(sdk->eepromSlot(0, page.slot), page.bytes) << page.slot;
    // 01 00 are the flags, 2c01 is 300 and 7011 is 4464 (70000 - 65536), low byte first. The
    // literal has 32 digits and is cut to the 30 of a 15-byte page.
    EXPECT_EQ(sdk->eepromSlot(0, 17).toHex(), QByteArray("01002c01701100000000000000000000").left(30));
}

TEST_F(UspPageWriteTest, TheFirstPageNotWrittenWhollyStopsTheWrite)
{
    struct Row
    {
        const char *name;
        // Equals the number of pages written before the failure, as each success is followed by
        // one pause; five texts therefore come before page 17.
        int failAfterPauses;
        int bytesReported;
        int failedSlot;
    };
    for (const Row &row : {Row{"error at page 17", 5, 0, 17}, Row{"short write at page 0", 0, 10, 0},
                           Row{"error at page 80", 6, 0, 80}}) {
        SCOPED_TRACE(row.name);
        // The rows share one SDK, so without clearing the log the call counts would add up across
        // them.
        sdk->clearCallLog();
        int pauses = 0;
        // Arms a failure for the next transfer only, at the moment when the wanted number of pages
        // has gone through.
        const auto failNextWhenDue = [&] {
            if (pauses == row.failAfterPauses)
                sdk->failNextTransfer(0, "writeEEPROMSlot", 9, row.bytesReported);
        };
        // Needed for the row that fails at the first page, since no pause callback runs before
        // that write.
        failNextWhenDue();
        const int failed = UspParameterFile::writePages(*manager, key, file.pages(), [&](int) {
            ++pauses;
            failNextWhenDue();
        });
        EXPECT_EQ(failed, row.failedSlot);
        EXPECT_EQ(pauses, row.failAfterPauses);
        // The failing attempt is counted as a call but gets no pause, and nothing is tried after
        // it: an error at page 80 means seven calls and six pauses.
        EXPECT_EQ(sdk->callCount("writeEEPROMSlot", 0), row.failAfterPauses + 1);
    }
}

TEST_F(UspPageWriteTest, AnUnknownDeviceWritesNothing)
{
    int pauses = 0;
    // With no such device the first page already fails, so the result is its slot, 0, and not -1.
    EXPECT_EQ(UspParameterFile::writePages(*manager, "NO-SUCH-KEY", file.pages(), [&](int) { ++pauses; }), 0);
    EXPECT_EQ(pauses, 0);
}

} // namespace
