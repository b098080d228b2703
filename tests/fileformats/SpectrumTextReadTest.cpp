// The reading of CSV and TXT spectrum files written by other tools (numpy, Python's csv module,
// a spreadsheet) and by the program itself, and the causes of the files it refuses.
#include "fileformats/SpectrumTextRead.h"
#include "TestFiles.h"
#include "TestSupport.h"
#include "app/Translation.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTranslator>

#include <limits>
#include <vector>

namespace {

// Writes every file into the folder given and prints, for each, its name and the points it was
// meant to hold (17 digits: the values of the writer's own format read back by Python).
const char *const generator = R"py(
import csv, io, json, sys
import numpy as np
d = sys.argv[1]
x = np.array([500.0, 500.5, 501.25, 502.0, 503.0])
y = np.array([1.5e-3, -225.0, 3.0e5, 7.0, 1.0e-300])
xy = np.column_stack([x, y])
out = []
def add(name, ex, ey):
    out.append({'name': name, 'x': [repr(float(v)) for v in ex], 'y': [repr(float(v)) for v in ey]})
def written(fmt, values):
    return [float(fmt % v) for v in values]
np.savetxt(d + '/numpy-default.txt', xy)
add('numpy-default.txt', x, y)
np.savetxt(d + '/numpy-default-comma.csv', xy, delimiter=',')
add('numpy-default-comma.csv', x, y)
np.savetxt(d + '/numpy-g.csv', xy, fmt='%g', delimiter=',')
add('numpy-g.csv', written('%g', x), written('%g', y))
np.savetxt(d + '/numpy-g-blank.txt', xy, fmt='%g')
add('numpy-g-blank.txt', written('%g', x), written('%g', y))
np.savetxt(d + '/numpy-header.csv', xy, fmt='%.6e', delimiter=',', header='wavelength (nm),intensity')
add('numpy-header.csv', written('%.6e', x), written('%.6e', y))
np.savetxt(d + '/numpy-tab.txt', xy, fmt='%+.4E', delimiter='\t')
add('numpy-tab.txt', written('%+.4E', x), written('%+.4E', y))
np.savetxt(d + '/numpy-crlf.csv', xy, fmt='%.9g', delimiter=', ', newline='\r\n')
add('numpy-crlf.csv', written('%.9g', x), written('%.9g', y))
def python_csv(name, quoting, encoding='utf-8'):
    text = io.StringIO(newline='')
    w = csv.writer(text, quoting=quoting)
    w.writerow(['Wavelength (nm)', 'Intensity'])
    for a, b in zip(x, y):
        w.writerow([float(a), float(b)])
    with open(d + '/' + name, 'wb') as f:
        f.write(text.getvalue().encode(encoding))
    add(name, x, y)
python_csv('python-csv.csv', csv.QUOTE_MINIMAL)
python_csv('python-csv-quoted.csv', csv.QUOTE_ALL)
python_csv('python-csv-nonnumeric.csv', csv.QUOTE_NONNUMERIC)
python_csv('python-csv-utf16.csv', csv.QUOTE_MINIMAL, 'utf-16')
python_csv('python-csv-utf16le.csv', csv.QUOTE_MINIMAL, 'utf-16-le')
python_csv('python-csv-utf16be.csv', csv.QUOTE_MINIMAL, 'utf-16-be')
python_csv('python-csv-bom.csv', csv.QUOTE_MINIMAL, 'utf-8-sig')
print(json.dumps(out))
)py";

// Python sends each value as its repr text, which reads back to exactly the same double. Parsing
// that text here, and not a JSON number, lets the test compare whole vectors with == and no
// tolerance.
QVector<double> numbers(const QJsonArray &texts)
{
    QVector<double> v;
    for (const QJsonValue &t : texts)
        v << t.toString().toDouble();
    return v;
}

} // namespace

// Runs the generator in a fresh folder, then reads each file it wrote and compares the points with
// those the generator printed. The expected values are what the written text holds: where a number
// format could round, the generator formats the value and parses it back before reporting it.
TEST(SpectrumTextRead, FilesOfOtherToolsReadWithEveryPoint)
{
    const QString dir = TestSupport::makeTempDir("textread");
    bool ok = false;
    const QString printed = TestSupport::runPython(generator, {dir}, &ok);
    ASSERT_TRUE(ok) << printed.toStdString();
    const QJsonArray files = QJsonDocument::fromJson(printed.toUtf8()).array();
    // Seven numpy files and seven from Python's csv module. Unreadable output gives an empty
    // array, over which the loop below would pass without checking anything, so the count must be
    // asserted first and changed along with the generator.
    ASSERT_EQ(files.size(), 14);
    for (const QJsonValue &file : files) {
        const QString name = file.toObject().value("name").toString();
        SCOPED_TRACE(name.toStdString());
        SpectrumTextRead::Points points;
        // The return value is the cause of a refusal, so an empty string means the file was read.
        EXPECT_EQ(SpectrumTextRead::read(readBytes(dir + "/" + name), points), QString());
        EXPECT_EQ(points.x, numbers(file.toObject().value("x").toArray()));
        EXPECT_EQ(points.y, numbers(file.toObject().value("y").toArray()));
    }
}

// Byte forms written out here: the spreadsheet's exports (LibreOffice Calc's "Text CSV", UTF-8,
// comma, text in quotes where needed, cell contents as shown; LF on Linux, CR LF and a byte order
// mark on Windows), the program's own writers, and lines of the forms other instruments write.
TEST(SpectrumTextRead, ByteFormsReadWithEveryPoint)
{
    // One file as bytes with the points expected from it. The lines after the data need no field:
    // the "##>>>>>End" line of "own-txt" and the lone comma of "libreoffice-windows" must add
    // neither a point nor a caption.
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QVector<double> x, y;
        // The text lines before the first point, quotes and trailing commas kept, but without byte
        // order mark, line ends or blank lines.
        QStringList captions;
    };
    // The edges of what counts as a number or field: 1e-400 is too small for a double and reads as
    // 0, a trailing comma as in "1,10," adds no third column, and fields may be parted by blanks
    // alone. In "long-digits" 5000 sevens make about 7.78e4999, which e-4990 brings back to
    // 7.78e9, so the digits must not overflow before the exponent is applied.
    const Case cases[] = {
        {"libreoffice", "\"Wavelength, nm\",Intensity\n500,0.0015\n500.5,-225\n501.25,300000\n502,1.00E-300\n",
         {500, 500.5, 501.25, 502}, {0.0015, -225, 300000, 1e-300}, {"\"Wavelength, nm\",Intensity"}},
        {"libreoffice-windows", "\xEF\xBB\xBFWavelength,Intensity\r\n500,1.5E-03\r\n501,2.5E+02\r\n,\r\n",
         {500, 501}, {1.5e-3, 250}, {"Wavelength,Intensity"}},
        // The first two points with two exponent letters each: no caption.
        {"exponents", "5.0e2,1.5e-3\n5.1E2,2.5E-3\n520,3\n530,4\n540,5\n", {500, 510, 520, 530, 540},
         {1.5e-3, 2.5e-3, 3, 4, 5}, {}},
        {"signs-and-spellings", "+500,+1\n-501,-0\n.5,5.\n1e-400,2\n", {500, -501, 0.5, 0}, {1, -0.0, 5, 2}, {}},
        {"fields-with-blanks", " 500 ,  1.5 \n\t501\t,\t2\t\n  502   3  \n", {500, 501, 502}, {1.5, 2, 3}, {}},
        {"own-csv", "Raman Shift,Count\n100,5\n200,6\n", {100, 200}, {5, 6}, {"Raman Shift,Count"}},
        {"own-chinese-csv", "波长,强度\n500,7\n", {500}, {7}, {"波长,强度"}},
        {"own-table", "WAVELENGTH,a,\n1,10,\n2,20,\n", {1, 2}, {10, 20}, {"WAVELENGTH,a,"}},
        {"own-txt", "##NAME:S1\n##X_AXIS:WAVELENGTH\n##>>>>>Begin Processed Spectral Data<<<<<\n500,1\n501,2\n"
                    "##>>>>>End Processed Spectral Data<<<<<\n",
         {500, 501}, {1, 2}, {"##NAME:S1", "##X_AXIS:WAVELENGTH", "##>>>>>Begin Processed Spectral Data<<<<<"}},
        {"one-point", "Wavelength,Count\n500,1\n", {500}, {1}, {"Wavelength,Count"}},
        {"blank-lines", "\n\nPixel,Count\n\n1,2\n\n3,4\n\n", {1, 3}, {2, 4}, {"Pixel,Count"}},
        {"cr-alone", "X,Y\r1,2\r3,4\r", {1, 3}, {2, 4}, {"X,Y"}},
        {"long-digits", "1," + QByteArray(5000, '7') + "e-4990\n", {1}, {7.7777777777777778e9}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SpectrumTextRead::Points points;
        EXPECT_EQ(SpectrumTextRead::read(c.bytes, points), QString());
        EXPECT_EQ(points.x, c.x);
        // Must stop the test on a mismatch, since the loop below indexes points.y by the expected
        // size.
        ASSERT_EQ(points.y.size(), c.y.size());
        for (int i = 0; i < c.y.size(); ++i)
            EXPECT_DOUBLE_EQ(points.y[i], c.y[i]) << i;
        EXPECT_EQ(points.captions, c.captions);
    }
}

// The test for a data line is wider than what a read accepts. "1,2,3", "500;1", "7" and "1,,2"
// count as data here, although files with such lines are refused below; the refusal can then name
// the line, which would be lost if it passed for a caption.
TEST(SpectrumTextRead, DataLinesAreLinesOfNumbers)
{
    for (const char *data : {"5.0e2,1.5e-3", "1.5e+06,2.0e+06", "inf,1", "NaN 2", "1,2,3", "500;1", "500,5\t1,5", "7", "1,,2"})
        EXPECT_TRUE(SpectrumTextRead::isDataLine(data)) << data;
    // Near misses: letters that also occur in exponents ("e,E"), words that begin with a digit
    // ("1st,2nd"), hexadecimal ("0x10,1") and separators without any value (",,,") are not
    // numbers.
    for (const char *caption : {"", "   ", "Pixel,Count", "波长,强度", "##X_AXIS:WAVELENGTH", "# x y", "e,E", "1st,2nd",
                                "0x10,1", "Wavelength;Intensity", ",,,"})
        EXPECT_FALSE(SpectrumTextRead::isDataLine(caption)) << caption;
}

// Every refusal names what is wrong as the operator can mend it, with the line and its text,
// in each language of the interface.
TEST(SpectrumTextRead, RefusalsNameWhatIsWrongInEveryLanguage)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *line; // the line number the cause names; empty: none
        const char *text; // the text of the file it quotes; empty: none
        const char *words[3]; // what names the fault: English, simplified and traditional Chinese
    };
    const Case cases[] = {
        {"three-columns", "X,Y,Z\n1,2,3\n4,5,6\n", "2", "1,2,3", {"3 columns", "3 列", "3 欄"}},
        {"semicolons", "Wavelength;Intensity\n500;1.5\n", "2", "500;1.5", {"semicolons", "分号", "分號"}},
        {"semicolons-and-comma-decimals", "500,5;1,5\n", "1", "500,5;1,5", {"comma as decimal mark", "逗号作小数点", "逗號作小數點"}},
        {"comma-decimals", "X\tY\n500,5\t1,5\n", "2", "500,5\t1,5", {"comma as decimal mark", "逗号作小数点", "逗號作小數點"}},
        {"empty-field", "500,,1\n", "1", "500,,1", {"empty field", "空的数值栏", "空的數值欄"}},
        {"one-value", "Count\n500\n", "2", "500", {"one value", "一个数值", "一個數值"}},
        {"caption-among-data", "500,1\nabc\n501,2\n", "2", "abc", {"among the data", "数据之中", "資料之中"}},
        {"beyond-double", "500,1\n501,1e309\n", "2", "1e309", {"out of range", "超出数值范围", "超出數值範圍"}},
        {"long-number", "500," + QByteArray(5000, '9') + "\n", "1", "9999", {"out of range", "超出数值范围", "超出數值範圍"}},
        {"infinity", "500,1\n501,inf\n", "", "", {"point 2", "第 2 个点", "第 2 個點"}},
        {"zero-bytes", QByteArray("500,1\n\0\0\x01\x02", 10), "", "", {"zero bytes", "零字节", "零位元組"}},
        {"captions-only", "Pixel,Count\n", "", "", {"no line holds", "没有一行", "沒有一行"}},
    };
    // Looks for a character of the main block of Chinese ideographs. All the files in the table
    // are plain ASCII, so a hit can only come from the message itself and not from the quoted
    // text.
    const auto hasChinese = [](const QString &text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
    };
    // Language 3 is English, 1 and 2 simplified and traditional Chinese.
    for (const int language : {3, 1, 2}) {
        SCOPED_TRACE(language);
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, language));
        // Qt keeps only the pointer, so the translator must live as long as it is installed. It is
        // installed only after it has loaded, so a failed load leaves nothing behind.
        QCoreApplication::installTranslator(&translator);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            SpectrumTextRead::Points points;
            const QString cause = SpectrumTextRead::read(c.bytes, points);
            // English is language 3 but stands first in words, hence index 0; languages 1 and 2
            // are their own index.
            EXPECT_TRUE(cause.contains(QString::fromUtf8(c.words[language == 3 ? 0 : language])))
                << cause.toStdString();
            if (*c.line) {
                const QRegularExpression line(language == 3 ? QStringLiteral("\\bline %1\\b").arg(c.line)
                                                            : QStringLiteral("第 %1 行").arg(c.line));
                EXPECT_TRUE(cause.contains(line)) << cause.toStdString();
            }
            if (*c.text)
                EXPECT_TRUE(cause.contains(QString::fromUtf8(c.text))) << cause.toStdString();
            // Checked both ways: a Chinese message left untranslated fails, and so does an English
            // one with Chinese in it.
            EXPECT_EQ(language != 3, hasChinese(cause)) << cause.toStdString();
        }
        // Removed before the next language goes in, otherwise a text missing there could be
        // answered by this one. The checks above are EXPECTs, which do not leave the function, so
        // this line is reached even after a failure.
        QCoreApplication::removeTranslator(&translator);
    }
}

// A cancelled read returns no cause, just like a complete one, so a caller has to look at its own
// cancel flag to tell them apart.
TEST(SpectrumTextRead, ACancelledReadStops)
{
    QByteArray bytes;
    for (int i = 0; i < 20000; ++i)
        bytes += QByteArray::number(i) + ",1\n";
    std::atomic<bool> cancel{true};
    SpectrumTextRead::Points points;
    EXPECT_EQ(SpectrumTextRead::read(bytes, points, &cancel), QString());
    // Only that the read stopped early is promised, not how many points it leaves.
    EXPECT_LT(points.x.size(), 20000);
    cancel = false;
    // Below any valid progress, so a first report of 0 passes. Reports may repeat but not fall,
    // and a complete read ends at 1000.
    int last = -1;
    EXPECT_EQ(SpectrumTextRead::read(bytes, points, &cancel, [&last](int p) {
                  EXPECT_GE(p, last);
                  last = p;
              }),
              QString());
    // The same Points object was used for the cancelled read, so this also shows that a new read
    // does not add to points left from before.
    EXPECT_EQ(points.x.size(), 20000);
    EXPECT_EQ(last, 1000);
}
