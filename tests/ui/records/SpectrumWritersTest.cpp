/*
 * Saves spectra and grid groups through the record panel's save methods and checks the files that
 * land on disk. A test sets the axis, language, display mode and running mode on the shared
 * settings and the host, gives a record with or without a target path, saves, and compares the
 * returned path, the recorded prompts and the bytes. Number columns are checked by Python scripts
 * that parse the file themselves, so a mistake shared by the program's writer and reader cannot
 * hide. Round-trip tests also feed the written file to FileReaderManager and compare what arrives
 * in host->store. The import manager is a shared instance bound to one test's host, so each test
 * that imports resets it before and after use.
 */
#include "app/SaveFileEnding.h"
#include "RecordTestHost.h"

#include "ui/records/FileReaderImport.h"
#include "ui/records/RecordImportHosts.h"
#include "ui/fileformats/FileReaderManager.h"
#include "fileformats/Gramsspc.h"
#include "fileformats/SpectrumFiles.h"
#include "../../fileformats/TestFiles.h"
#include "app/Translation.h"
#include "app/WorkbenchCodes.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTranslator>
#include <QTreeWidget>

#include <cmath>

namespace {

// The import's settings source: automatic processing off.
QByteArray writtenBytes(const QString &path)
{
    // A file that cannot be opened gives empty bytes, so a missing file shows up as a failed
    // comparison in the caller and not as an error here.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Independent readers: each prints "OK" or what differs. argv: written file, expected x, expected y.
const char *csvOracle = R"PY(
import sys, numpy as np
path, xs, ys, header = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
ex = [float(v) for v in open(xs).read().split()]
ey = [float(v) for v in open(ys).read().split()]
raw = open(path, 'rb').read()
assert not raw.startswith(b'\xef\xbb\xbf'), 'byte-order mark'
assert b'\r' not in raw and raw.endswith(b'\n'), 'line ends'
lines = raw.decode('utf-8').split('\n')[:-1]
body = lines[header:]
want = ['%s,%s' % ('%.6g' % a, '%.6g' % b) for a, b in zip(ex, ey)]
assert body == want, (body[:3], want[:3])
if ex:
    d = np.loadtxt(path, skiprows=header, delimiter=',', ndmin=2)
    assert np.array_equal(d[:, 0], [float('%.6g' % v) for v in ex])
    assert np.array_equal(d[:, 1], [float('%.6g' % v) for v in ey])
print('OK')
)PY";

const char *txtOracle = R"PY(
import sys, numpy as np
path, xs, ys = sys.argv[1], sys.argv[2], sys.argv[3]
ex = [float(v) for v in open(xs).read().split()]
ey = [float(v) for v in open(ys).read().split()]
raw = open(path, 'rb').read()
assert not raw.startswith(b'\xef\xbb\xbf') and b'\r' not in raw and raw.endswith(b'\n')
lines = raw.decode('utf-8').split('\n')[:-1]
assert lines[8].startswith('##YUNITS:'), lines[8]
assert lines[9] == '##>>>>>Begin Processed Spectral Data<<<<<' and lines[-1] == '##>>>>>End Processed Spectral Data<<<<<'
assert lines[10:-1] == ['%s,%s' % ('%.6g' % a, '%.6g' % b) for a, b in zip(ex, ey)]
d = np.loadtxt(path, comments='##', delimiter=',', ndmin=2)
assert np.array_equal(d[:, 0], [float('%.6g' % v) for v in ex]) and np.array_equal(d[:, 1], [float('%.6g' % v) for v in ey])
print('OK')
)PY";

// A short AFFN reader: labels "##NAME = value", then one point a line after XYDATA: "x, y"
// pairs for an uneven axis, "x y" behind the X check for an even one.
const char *jcampOracle = R"PY(
import sys, decimal
path, xs, ys = sys.argv[1], sys.argv[2], sys.argv[3]
ex = [float(v) for v in open(xs).read().split()]
ey = [float(v) for v in open(ys).read().split()]
ten = lambda v: '{:f}'.format(decimal.Context(prec=10).create_decimal(v).normalize())
labels, pts, data = {}, [], False
for line in open(path, encoding='utf-8').read().splitlines():
    if line.startswith('##'):
        k, _, v = line[2:].partition('=')
        labels[k.strip()] = v.strip()
        data = k.strip() == 'XYDATA'
    elif data and line.strip():
        a, b = line.replace(',', ' ').split()
        pts.append((float(a), float(b)))
xunits, yunits, datatype = sys.argv[4], sys.argv[5], sys.argv[6]
step = (ex[-1] - ex[0]) / (len(ex) - 1)
even = all(abs(v - (ex[0] + i * step)) <= 1e-9 * max(abs(ex[0]), abs(ex[-1])) for i, v in enumerate(ex))
want = {'TITLE': 'spec name', 'XUNITS': xunits, 'YUNITS': yunits, 'DATA TYPE': datatype, 'NPOINTS': str(len(ex)),
        'FIRSTX': ten(ex[0]), 'LASTX': ten(ex[-1]),
        'SPECTROMETER/DATA SYSTEM': 'TarvexPlus (785 nm excitation)',
        'LASERLENGTH': '785', 'LASERLEVEL': '300', 'INTGRTIME': '100', 'CATEID': '-1',
        'XYDATA': '(X++(Y..Y))' if even else '(XY..XY)'}
for k, v in want.items():
    assert labels.get(k) == v, (k, labels.get(k))
assert float(labels['XFACTOR']) == 1 and float(labels['YFACTOR']) == 1
assert abs(float(labels['DELTAX']) - step) <= 5e-10 * abs(step), (labels['DELTAX'], step)
assert pts == [(float(ten(a)), float(ten(b))) for a, b in zip(ex, ey)], pts[:3]
print('OK')
)PY";

// The SPC main header by struct: flags, version, exponent, count, first/last x, subfiles, types;
// then the x floats and, after the 32-byte subfile header, the y floats.
const char *spcOracle = R"PY(
import sys, struct, numpy as np
path, xs, ys = sys.argv[1], sys.argv[2], sys.argv[3]
ex = np.array([float(v) for v in open(xs).read().split()], dtype=np.float32)
ey = np.array([float(v) for v in open(ys).read().split()], dtype=np.float32)
b = open(path, 'rb').read()
flags, version, exper, fexp, n = struct.unpack_from('<BBBbI', b, 0)
first, last = struct.unpack_from('<dd', b, 8)
nsub, xtype, ytype = struct.unpack_from('<IBB', b, 24)
assert version == 0x4B and flags & 0x80 and n == len(ex) and nsub == 1, (flags, version, n, nsub)
assert xtype == int(sys.argv[4]) and ytype == int(sys.argv[5]) and fexp == -128, (xtype, ytype, fexp)
assert first == float(ex[0]) and last == float(ex[-1])
x = np.frombuffer(b, dtype='<f4', count=n, offset=512)
y = np.frombuffer(b, dtype='<f4', count=n, offset=512 + 4 * n + 32)
assert np.array_equal(x, ex) and np.array_equal(y, ey), (x[:3], y[:3])
print('OK')
)PY";

// Fixture for the file tests. It gives each test one folder for saved files and one for the
// scripts' expected numbers, fixed starting settings, and a set of points on which the number
// formats differ visibly.
class SpectrumWriters : public RecordPageFixture
{
protected:
    // The base set-up must run first because the last line uses its host. The settings object is
    // shared by the tests, so axis, language and display mode are set again here; otherwise a
    // value left by an earlier test would change the headers this one expects. The starting state
    // writes "Wavelength,Count" in a CSV file.
    void SetUp() override
    {
        RecordPageFixture::SetUp();
        // Two separate folders, because some tests count the files in dir and the scripts' number
        // files would upset that count.
        dir = TestSupport::makeTempDir("writers");
        oracleDir = TestSupport::makeTempDir("oracle");
        settings = ConfigManager::getInstance();
        settings->setXAxisType(1);
        settings->setLanguage(3);
        host->workbench.setDisplayMode(3);
    }

    // With a target the record carries ExportFilePath, and saving goes straight to that file.
    // Without one the key is left out and the save asks through a dialog.
    SpectrumRecord record(const QString &target = QString()) const
    {
        SpectrumRecord r = makeRecord("spec name");
        // The scripts and header tests expect this 785 again, as the LASERLENGTH value and inside
        // the "(785 nm excitation)" text of the JCAMP-DX file.
        r[RecordKey::LaserLength] = "785";
        if (!target.isEmpty())
            r[RecordKey::ExportFilePath] = target;
        return r;
    }

    // Writes the expected points to two text files, runs the script on them and the saved file,
    // and returns its trimmed output. A failed assert stops the script before its last line, so
    // any result other than "OK" is a failure, and the text printed by EXPECT_EQ helps to find the
    // reason. Values in extra arrive from sys.argv[4] on: the header line count for CSV, the units
    // for JCAMP-DX, the type codes for SPC.
    QString oracle(const char *script, const QString &path, const QVector<double> &x, const QVector<double> &y,
                   const QStringList &extra = {})
    {
        // The same two files are overwritten by each call, so a script's expected values are valid
        // for that one run only.
        const QString xs = TestSupport::writeNumbers(oracleDir + "/ex.txt", std::vector<double>(x.begin(), x.end()));
        const QString ys = TestSupport::writeNumbers(oracleDir + "/ey.txt", std::vector<double>(y.begin(), y.end()));
        return TestSupport::runPython(script, QStringList{path, xs, ys} + extra).trimmed();
    }

    QString dir;
    QString oracleDir;
    ConfigManager *settings = nullptr;
    // The points are uneven and not sorted, since 1234567 stands before 900; a writer that sorts
    // or assumes an even step would fail. 532.123456 and 1234567 have more than six significant
    // digits, so six-digit text, ten-digit text and single-precision floats can give different
    // values for them. Both lists must keep the same length, as unequal lists are refused.
    const QVector<double> x{500.0, 532.123456, 600.0, 650.25, 700.0, 1234567.0, 900.0};
    // Covers a negative value, one small enough to need an exponent, and whole numbers that must
    // come out without a decimal point.
    const QVector<double> y{12.0, -0.5, 0.000012345, 1024.0, 3.14159265, 7.0, 65535.0};
};

TEST_F(SpectrumWriters, numberTextFollowsPrintfG)
{
    struct Case { double v; const char *text; };
    // The rule is six significant digits, with an exponent when the power of ten is below -4 or at
    // least 6. So 100000 (power 5) stays plain, 1234567 (power 6) becomes 1.23457e+06, and
    // 0.000012345 (power -5) becomes 1.2345e-05. Trailing zeros are dropped and the exponent has
    // at least two digits.
    for (const Case &c : {Case{532.123456, "532.123"}, Case{1234567, "1.23457e+06"}, Case{0.000012345, "1.2345e-05"},
                          Case{12.0, "12"}, Case{-0.5, "-0.5"}, Case{100000, "100000"}, Case{1e-5, "1e-05"}})
        EXPECT_EQ(SpectrumFiles::number(c.v), QString(c.text)) << c.v;
}

TEST_F(SpectrumWriters, unequalListsAreRefusedWithoutDialog)
{
    // Three x values against two y values. The record has no target path, so a save dialog would
    // be recorded as a further prompt; exactly one prompt of kind "information" shows that the
    // lengths are checked before a path is asked for.
    EXPECT_TRUE(panel->saveSpectrumFile({1, 2, 3}, {1, 2}, record()).isEmpty());
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "information");
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("错误"));
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("此数据不存在"));
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());
}

TEST_F(SpectrumWriters, presetPathSkipsDialogAndKeepsLastExportPath)
{
    // A known last folder is set first so that a change can be seen. It is read back instead of
    // being compared with the literal, so the test does not depend on how the setting stores a
    // path.
    settings->setLastExportPath(dir + "/keep/");
    const QString before = settings->getLastExportPath();
    const QString path = dir + "/preset.csv";
    EXPECT_EQ(panel->saveSpectrumFile(x, y, record(path)), path);
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_EQ(settings->getLastExportPath(), before);
    // The "1" is the number of header lines the script skips before it compares the points.
    EXPECT_EQ(oracle(csvOracle, path, x, y, {"1"}), "OK");
    EXPECT_TRUE(writtenBytes(path).startsWith("Wavelength,Count\n"));
}

TEST_F(SpectrumWriters, pickedPathIsRememberedAndCancelWritesNothing)
{
    const QString path = dir + "/picked.txt";
    // One queued answer serves one dialog. The first save takes it; the second finds none left,
    // which counts as cancelling.
    prompter.pathAnswers << path;
    EXPECT_EQ(panel->saveSpectrumFile(x, y, record()), path);
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "save");
    EXPECT_TRUE(settings->getLastExportPath().startsWith(dir));
    EXPECT_EQ(oracle(txtOracle, path, x, y), "OK");

    // Earlier prompts are dropped and the remembered folder is moved elsewhere, so that the
    // cancelled save below would be caught if it changed the setting.
    prompter.prompts.clear();
    settings->setLastExportPath(dir + "/other/");
    const QString kept = settings->getLastExportPath();
    EXPECT_TRUE(panel->saveSpectrumFile(x, y, record()).isEmpty());
    EXPECT_EQ(settings->getLastExportPath(), kept);
    // The one file is picked.txt from the first save; the cancelled one left nothing behind, not
    // even an empty file.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 1);
}

// A name typed without an ending is saved with the chosen type's; one of another offered type
// keeps its own.
TEST_F(SpectrumWriters, theChosenTypeGivesANameWithoutAnEndingItsEnding)
{
    struct Case
    {
        const char *typed, *filter, *written;
    };
    // "spectrum" gets .dx because that ending comes first in its filter. "s 1.5 mW" contains a
    // dot, but what follows it is no offered ending, so .spc is still added and the name is not
    // cut. "kept.txt" keeps .txt under the CSV filter, since .txt is itself an offered type.
    for (const Case c : {Case{"plain", "CSV File(*.csv)", "plain.csv"}, Case{"notes", "TXT File(*.txt)", "notes.txt"},
                         Case{"spectrum", "JCAMP-DX(*.dx *.jdx)", "spectrum.dx"}, Case{"s 1.5 mW", "SPC(*.spc)", "s 1.5 mW.spc"},
                         Case{"kept.txt", "CSV File(*.csv)", "kept.txt"}}) {
        SCOPED_TRACE(c.typed);
        prompter.prompts.clear();
        prompter.pathAnswers << dir + "/" + c.typed;
        prompter.filterAnswers << c.filter;
        EXPECT_EQ(panel->saveSpectrumFile(x, y, record()), dir + "/" + c.written);
        // The save dialog is the single prompt: completing the name raises no further question or
        // warning.
        EXPECT_EQ(prompter.prompts.size(), 1);
        EXPECT_GT(QFileInfo(dir + "/" + c.written).size(), 0);
    }
    // The completed name must be used for writing as well as for the return value, so no file may
    // exist under the name as typed.
    EXPECT_FALSE(QFile::exists(dir + "/plain"));
}

TEST(SaveFileEnding, EndingsOfTheChosenFilter)
{
    EXPECT_EQ(SaveFileEnding::endingsOf("JCAMP-DX(*.dx *.jdx)"), (QStringList{".dx", ".jdx"}));
    // A bare "*" names no ending, so there is nothing that could be added to a file name.
    EXPECT_EQ(SaveFileEnding::endingsOf("All(*)"), QStringList());
    // The empty part behind a trailing ";;" must not disturb the ending taken from the filter.
    EXPECT_EQ(SaveFileEnding::withEnding("/a/b", "PDF File(*.pdf);;"), "/a/b.pdf");
    // Only the file name counts: the ".pdf" in the folder name does not pass for an ending of "b".
    EXPECT_EQ(SaveFileEnding::withEnding("/a.pdf/b", "PDF File(*.pdf)"), "/a.pdf/b.pdf");
    // The ending is compared without regard to case, so ".PDF" is kept and no second ending is
    // added.
    EXPECT_EQ(SaveFileEnding::withEnding("/a/B.PDF", "PDF File(*.pdf)"), "/a/B.PDF");
    // A name made of the ending alone has no base name, so ".pdf" is treated as the name itself
    // and receives an ending.
    EXPECT_EQ(SaveFileEnding::withEnding("/a/.pdf", "PDF File(*.pdf)"), "/a/.pdf.pdf");
    // The third argument holds the whole list of offered filters. ".jpg" does not fit the chosen
    // PNG filter but belongs to another offered one, so it stays.
    EXPECT_EQ(SaveFileEnding::withEnding("/a/b.jpg", "PNG File(*.png)", "PNG File(*.png);;JPG File(*.jpg)"), "/a/b.jpg");
    // An empty path must stay empty; with an ending added it would turn into a file called ".pdf"
    // and no longer look like "no path chosen".
    EXPECT_EQ(SaveFileEnding::withEnding("", "PDF File(*.pdf)"), "");
}

// The header texts by x-axis type, language and display mode.
TEST_F(SpectrumWriters, headersByAxisLanguageAndDisplayMode)
{
    struct Case
    {
        int axis;
        int language;
        int mode;
        QByteArray csvHead; // empty: no header line
        QByteArray txtAxis;
        QByteArray txtY;
    };
    // Each row gives an axis type, language and display mode with the CSV line and the two TXT
    // lines they must produce. The escaped captions are bytes, compared directly with the bytes of
    // the file. No interface language is set in this test, so the language setting decides the
    // caption. Axis 7 is not a known type: the CSV file then has no header line at all, while the
    // TXT file keeps its label with nothing behind it.
    const QList<Case> cases{
        {1, 3, 3, "Wavelength,Count\n", "##X_AXIS:WAVELENGTH\n", "##Y_AXIS:ORIGINAL_REDUCE_DARK\n"},
        {1, 0, 1, "\xe6\xb3\xa2\xe9\x95\xbf,Count\n", "##X_AXIS:WAVELENGTH\n", "##Y_AXIS:ORIGINAL\n"},
        {0, 3, 2, "Pixel,Count\n", "##X_AXIS:PIXEL\n", "##Y_AXIS:ORIGINAL_REDUCE_DARK\n"},
        {0, 1, 2, "\xe5\x83\x8f\xe7\xb4\xa0,Count\n", "##X_AXIS:PIXEL\n", "##Y_AXIS:ORIGINAL_REDUCE_DARK\n"},
        {2, 3, 3, "Raman Shift,Count\n", "##X_AXIS:Raman Shift(cm-1)\n", "##Y_AXIS:ORIGINAL_REDUCE_DARK\n"},
        {2, 2, 3, "\xe6\x8b\x89\xe6\x9b\xbc\xe4\xbd\x8d\xe7\xa7\xbb,Count\n", "##X_AXIS:Raman Shift(cm-1)\n",
         "##Y_AXIS:ORIGINAL_REDUCE_DARK\n"},
        {3, 3, 3, "Wavenumber,Count\n", "##X_AXIS:Wavelength(cm-1)\n", "##Y_AXIS:ORIGINAL_REDUCE_DARK\n"},
        {3, 0, 3, "\xe6\xb3\xa2\xe6\x95\xb0,Count\n", "##X_AXIS:Wavelength(cm-1)\n", "##Y_AXIS:ORIGINAL_REDUCE_DARK\n"},
        {7, 3, 3, "", "##X_AXIS:\n", "##Y_AXIS:ORIGINAL_REDUCE_DARK\n"},
    };
    int n = 0;
    for (const Case &c : cases) {
        settings->setXAxisType(c.axis);
        settings->setLanguage(c.language);
        host->workbench.setDisplayMode(c.mode);
        const QString csv = dir + QString("/h%1.csv").arg(n);
        // The counter moves on here, after the CSV name has used it, so the two files of a case
        // share a number: h0.csv and h0.txt.
        const QString txt = dir + QString("/h%1.txt").arg(n++);
        ASSERT_EQ(panel->saveSpectrumFile(x, y, record(csv)), csv);
        ASSERT_EQ(panel->saveSpectrumFile(x, y, record(txt)), txt);
        const QByteArray csvBytes = writtenBytes(csv);
        // The first point, 500 and 12, must follow the header directly. With an empty header this
        // also proves that the file begins with the data.
        EXPECT_TRUE(csvBytes.startsWith(c.csvHead + "500,12\n")) << c.axis << " " << c.language;
        EXPECT_EQ(oracle(csvOracle, csv, x, y, {c.csvHead.isEmpty() ? "0" : "1"}), "OK") << c.axis;
        const QList<QByteArray> lines = writtenBytes(txt).split('\n');
        // An assertion, not an expectation: the lines below index up to 8, and a short file would
        // make them read past the end of the list.
        ASSERT_GT(lines.size(), 9);
        EXPECT_EQ(lines[0], "##NAME:spec name");
        EXPECT_EQ(lines[1] + "\n", c.txtAxis) << c.axis;
        EXPECT_EQ(lines[2] + "\n", c.txtY) << c.mode;
        // Both "##DATE:" and "##TIME:" are seven characters long, so mid(7) is the value. The
        // clock differs in each run, so the value is only parsed against its format, not compared.
        EXPECT_TRUE(QDate::fromString(QString(lines[3].mid(7)), "yyyy-MM-dd").isValid()) << lines[3].constData();
        EXPECT_TRUE(lines[3].startsWith("##DATE:"));
        EXPECT_TRUE(QTime::fromString(QString(lines[4].mid(7)), "HH:mm:ss").isValid()) << lines[4].constData();
        EXPECT_EQ(lines[5], "##LASERLENGTH:785");
        EXPECT_EQ(lines[6], "##LASERLEVEL:300");
        EXPECT_EQ(lines[7], "##INTGRTIME:100");
        // A measurement's processed display is an intensity, its raw and dark-subtracted ones counts.
        EXPECT_EQ(lines[8], c.mode == 3 ? "##YUNITS:Intensity" : "##YUNITS:COUNTS") << c.mode;
        EXPECT_EQ(oracle(txtOracle, txt, x, y), "OK");
    }
}

// The JCAMP-DX and SPC files say what they hold: the x unit of the axis shown, the y unit of
// the display (counts; the processed display's ratio of a measurement), the points' own step.
TEST_F(SpectrumWriters, jcampAndSpcSayTheirAxisAndIntensityUnits)
{
    struct Case
    {
        int axis;
        int displayMode;
        int runningMode;
        bool absorbance;
        const char *xUnits;
        const char *yUnits;
        const char *dataType;
        int spcX;
        int spcY;
    };
    // In these rows the data type follows the axis, not the running mode. Raw and dark-subtracted
    // displays give counts; on the processed display the running mode names the quantity. The
    // absorbance flag splits the transmission mode: with it the unit is ABSORBANCE and the SPC
    // code 2, without it TRANSMITTANCE and 128.
    const Case cases[] = {
        {2, DISPLAY_RAW, RUNNING_MODE_RAMAN, false, "Raman Shift(cm-1)", "COUNTS", "RAMAN SPECTRUM", 13, 4},
        {2, DISPLAY_PROCESSED, RUNNING_MODE_RAMAN, false, "Raman Shift(cm-1)", "Intensity", "RAMAN SPECTRUM", 13, 0},
        {1, DISPLAY_DARK_SUBTRACTED, RUNNING_MODE_SPECTROMETER, false, "NANOMETERS", "COUNTS", "UV/VIS SPECTRUM", 3, 4},
        {1, DISPLAY_PROCESSED, RUNNING_MODE_TRANSMISSION, true, "NANOMETERS", "ABSORBANCE", "UV/VIS SPECTRUM", 3, 2},
        {1, DISPLAY_PROCESSED, RUNNING_MODE_TRANSMISSION, false, "NANOMETERS", "TRANSMITTANCE", "UV/VIS SPECTRUM", 3,
         128},
        {1, DISPLAY_PROCESSED, RUNNING_MODE_REFLECTION, false, "NANOMETERS", "REFLECTANCE", "UV/VIS SPECTRUM", 3, 129},
        {3, DISPLAY_RAW, RUNNING_MODE_SPECTROMETER, false, "1/CM", "COUNTS", "INFRARED SPECTRUM", 1, 4},
        {0, DISPLAY_RAW, RUNNING_MODE_SPECTROMETER, false, "PIXELS", "COUNTS", "RAMAN SPECTRUM", 0, 4},
    };
    int n = 0;
    for (const Case &c : cases) {
        settings->setXAxisType(c.axis);
        host->workbench.setDisplayMode(c.displayMode);
        host->runningMode = c.runningMode;
        host->absorbance = c.absorbance;
        const QString jdx = dir + QString("/s%1.jdx").arg(n);
        const QString dx = dir + QString("/s%1.dx").arg(n);
        // The counter is raised on the last of the three names, so case 0 writes s0.jdx, s0.dx and
        // s0.spc.
        const QString spc = dir + QString("/s%1.spc").arg(n++);
        EXPECT_EQ(panel->saveSpectrumFile(x, y, record(jdx)), jdx);
        EXPECT_EQ(panel->saveSpectrumFile(x, y, record(dx)), dx);
        EXPECT_EQ(panel->saveSpectrumFile(x, y, record(spc)), spc);
        EXPECT_TRUE(prompter.prompts.isEmpty());
        // The order matters: the script takes these as arguments 4, 5 and 6, namely x unit, y unit
        // and data type.
        const QStringList units{c.xUnits, c.yUnits, c.dataType};
        // The script works out the mean step as (900 - 500) / 6, about 66.67. An even axis would
        // have its second point near 566.67, but it is 532.12, so the script expects the (XY..XY)
        // form with an x in each line. DELTAX must still hold the mean step.
        EXPECT_EQ(oracle(jcampOracle, jdx, x, y, units), "OK") << c.xUnits << " " << c.yUnits;
        EXPECT_EQ(oracle(jcampOracle, dx, x, y, units), "OK") << c.xUnits << " " << c.yUnits;
        // For these seven points the script reads the x floats at byte 512 and the y floats at 512
        // + 4 * 7 + 32 = 572.
        EXPECT_EQ(oracle(spcOracle, spc, x, y, {QString::number(c.spcX), QString::number(c.spcY)}), "OK")
            << c.spcX << " " << c.spcY;
        const QByteArray text = writtenBytes(jdx);
        EXPECT_FALSE(text.contains("Renishaw"));
        EXPECT_FALSE(text.contains("514.5"));
    }
}

// A measured spectrum names its spectrometer in the JCAMP-DX file, beside the program and the
// excitation; an imported one (no device) names the program alone.
TEST_F(SpectrumWriters, aMeasurementNamesItsSpectrometer)
{
    const QString jdx = dir + "/measured.jdx";
    SpectrumRecord measured = record(jdx);
    // The device is put in front of the program's name with a comma. The JCAMP-DX script cannot be
    // used for this file, because it demands the label without a device; the bytes are searched
    // instead.
    measured[RecordKey::Device] = QStringLiteral("SIM2048-SIM0001");
    EXPECT_EQ(panel->saveSpectrumFile(x, y, measured), jdx);
    EXPECT_TRUE(writtenBytes(jdx).contains("##SPECTROMETER/DATA SYSTEM = SIM2048-SIM0001, TarvexPlus (785 nm excitation)"))
        << writtenBytes(jdx).left(600).constData();
}

TEST_F(SpectrumWriters, endingsAreCaseSensitive)
{
    const QString path = dir + "/upper.CSV";
    // The writer is chosen by the exact lower-case ending. A preset path is taken as it stands, so
    // "upper.CSV" matches none of them; the save returns an empty path and warns once.
    EXPECT_TRUE(panel->saveSpectrumFile(x, y, record(path)).isEmpty());
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "warning");
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("警告"));
    // The box says why nothing was written.
    EXPECT_EQ(prompter.prompts[0].text,
              QString::fromUtf8("未知的文件类型\n“upper.CSV”的结尾不是 .csv、.txt、.dx、.jdx 或 .spc，文件未保存。"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(SpectrumWriters, clipKeepsTheWindowAndAnEmptyWindowIsNotAJcampFile)
{
    QVector<double> xs;
    QVector<double> ys;
    // Builds 17 points, from 500 to 900 in steps of 25, with each y twice its x, so a y that is
    // clipped out of step with its x is noticed at once.
    for (int v = 500; v <= 900; v += 25) {
        xs << v;
        ys << v * 2.0;
    }
    host->clipEnabled = true;
    host->clipStart = 600;
    host->clipEnd = 700;
    const QString csv = dir + "/clip.csv";
    ASSERT_EQ(panel->saveSpectrumFile(xs, ys, record(csv)), csv);
    // Both ends of the window belong to it: 600 and 700 are kept with the three points between
    // them, and their y values run from 1200 to 1400.
    EXPECT_EQ(oracle(csvOracle, csv, {600, 625, 650, 675, 700}, {1200, 1250, 1300, 1350, 1400}, {"1"}), "OK");

    // The window now lies beyond the last point at 900, so no point is left. For CSV that is a
    // valid result, a file with its header alone and no prompt.
    host->clipStart = 1000;
    host->clipEnd = 1200;
    const QString empty = dir + "/empty.csv";
    ASSERT_EQ(panel->saveSpectrumFile(xs, ys, record(empty)), empty);
    EXPECT_EQ(writtenBytes(empty), QByteArray("Wavelength,Count\n"));
    EXPECT_TRUE(prompter.prompts.isEmpty());

    const QString jdx = dir + "/empty.jdx";
    // A JCAMP-DX file states its first and last x, which an empty list does not have. The save is
    // refused, the box names the file, and nothing is left on disk.
    EXPECT_TRUE(panel->saveSpectrumFile(xs, ys, record(jdx)).isEmpty());
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("保存失败"));
    EXPECT_TRUE(prompter.prompts[0].text.contains("empty.jdx"));
    EXPECT_FALSE(QFileInfo::exists(jdx));
}

TEST_F(SpectrumWriters, unwritableTargetIsReportedNotReturned)
{
    for (const QString ending : {".csv", ".txt", ".jdx", ".spc"}) {
        prompter.prompts.clear();
        const QString path = dir + "/folder" + ending;
        // A folder that already bears the target's name makes opening the file fail for each
        // format. Unlike removed write permission, this also works when the tests run as an
        // administrator.
        ASSERT_TRUE(QDir().mkpath(path));
        EXPECT_TRUE(panel->saveSpectrumFile(x, y, record(path)).isEmpty()) << ending.toStdString();
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("保存失败"));
        // The failed save must leave what stood at the target: the folder is neither removed nor
        // replaced by a file.
        EXPECT_TRUE(QFileInfo(path).isDir());
    }
}

// Every format written is imported back with the same points on the same axis: the file's own
// unit decides it, whatever the import was told; the JCAMP-DX and SPC files read the same
// through an independent reader.
TEST_F(SpectrumWriters, writtenFilesImportBackWithTheSamePointsAndAxis)
{
    // The manager is shared between tests, and its import points at one test's host. It is reset
    // here as well as at the end because a failed ASSERT leaves the test early and skips the last
    // line.
    FileReaderManager::resetInstance();
    FileReaderManager *reader = FileReaderManager::getInstance();
    // Connects the import to this host, so an imported spectrum becomes a new entry in
    // host->store, where the test can read it.
    reader->setSpectrumImport(FileReaderImport::into(RecordImportHosts::of(*host)));
    // The flag single marks the format that stores single-precision floats; the others store
    // decimal text.
    struct Format { QString ending; QString type; bool single; };
    const QList<Format> formats{{".csv", "CSV File(*.csv)", false},
                                {".txt", "TXT File(*.txt)", false},
                                {".jdx", "JCAMP - DX(*.dx *.jdx)", false},
                                {".spc", "SPC File(*.spc)", true}};
    struct Axis { int xAxisType; int told; };
    // The import is told another kind each time: the file's declaration must win.
    const QList<Axis> axes{{XAXIS_WAVELENGTH, ImportAxisRamanShift},
                           {XAXIS_RAMAN_SHIFT, ImportAxisWavenumber},
                           {XAXIS_WAVENUMBER, ImportAxisWavelength}};
    // The independent reader is a script kept in the source tree. Its text is loaded once and run
    // below with the written file as its argument.
    QFile readerFile(TestSupport::sourceDir() + "/tests/fileformats/spectrum_reader.py");
    ASSERT_TRUE(readerFile.open(QIODevice::ReadOnly));
    const QString independent = QString::fromUtf8(readerFile.readAll());
    int n = 0;
    for (const Axis &axis : axes) {
        settings->setXAxisType(axis.xAxisType);
        for (const Format &c : formats) {
            const std::string what = c.ending.toStdString() + " axis " + std::to_string(axis.xAxisType);
            const QString path = dir + QString("/back%1").arg(n++) + c.ending;
            ASSERT_EQ(panel->saveSpectrumFile(x, y, record(path)), path);
            // Taken after the save and before the import, so the check below proves that the file
            // brought in exactly one record. That record is then the last one, at count() - 1.
            const int before = host->store.count();
            reader->importSpectrumFiles(c.type, {path}, axis.told);
            ASSERT_EQ(host->store.count(), before + 1) << what;
            // The import fills the list that belongs to the axis. Reading it by the axis that was
            // written, not the one the import was told, is what shows whether the file's own unit
            // won.
            const QVector<double> &gotX = axis.xAxisType == XAXIS_WAVELENGTH ? host->store.arraysOf(host->store.count() - 1).wavelengths
                                          : axis.xAxisType == XAXIS_RAMAN_SHIFT ? host->store.arraysOf(host->store.count() - 1).ramanShifts
                                                                                : host->store.arraysOf(host->store.count() - 1).wavenumbers;
            const QVector<double> &gotY = host->store.arraysOf(host->store.count() - 1).rawSpectra;
            ASSERT_EQ(gotX.size(), x.size()) << what;
            for (int i = 0; i < x.size(); ++i) {
                // CSV and TXT files hold six significant digits, JCAMP-DX files ten, SPC single-precision floats.
                const int digits = c.ending == ".jdx" ? 10 : 6;
                // The expected value goes through the same rounding as the file, so an exact
                // comparison is possible. The x value 1234567 becomes 1234570 with six digits,
                // stays 1234567 with ten, and is converted to the nearest float for SPC.
                const double ex = c.single ? double(float(x[i])) : QString::number(x[i], 'g', digits).toDouble();
                const double ey = c.single ? double(float(y[i])) : QString::number(y[i], 'g', digits).toDouble();
                EXPECT_EQ(gotX[i], ex) << what << " " << i;
                EXPECT_EQ(gotY[i], ey) << what << " " << i;
            }
            // CSV and TXT files were already covered by the scripts in other tests; here the two
            // formats with their own structure are read by the second reader.
            if (c.ending == ".jdx" || c.ending == ".spc") {
                bool ok = false;
                const QString out = TestSupport::runPython(independent, {path}, &ok);
                ASSERT_TRUE(ok) << out.toStdString();
                const QJsonArray spectra = QJsonDocument::fromJson(out.toUtf8()).array();
                ASSERT_EQ(spectra.size(), 1) << what;
                const QJsonArray rx = spectra[0].toObject().value("x").toArray();
                const QJsonArray ry = spectra[0].toObject().value("y").toArray();
                ASSERT_EQ(rx.size(), x.size()) << what;
                for (int i = 0; i < x.size(); ++i) {
                    // Compared with the imported values, not the originals: both readers must get
                    // the same number from the same file.
                    EXPECT_EQ(rx[i].toDouble(), gotX[i]) << what << " " << i;
                    EXPECT_EQ(ry[i].toDouble(), gotY[i]) << what << " " << i;
                }
            }
        }
    }
    // The formats end with .jdx and .spc, so the last but one record is the JCAMP-DX file of the
    // last axis. A change in the order of that list would make this index point at another format.
    const int jcamp = host->store.count() - 2;
    EXPECT_EQ(host->store.recordAt(jcamp).value(RecordKey::LaserLength).toString(), "785");
    EXPECT_EQ(host->store.recordAt(jcamp).value(RecordKey::IntgrTime).toString(), "100");
    FileReaderManager::resetInstance();
}

// A spectrum of one point, and one whose values a single-precision SPC file cannot hold: every
// file written imports back with its points; the SPC file of the large value is not written and
// the box says why.
TEST_F(SpectrumWriters, onePointAndLargeValuesImportBackOrAreRefusedWithAWord)
{
    // Reset first, as the manager may still hold the import of a test that stopped early.
    FileReaderManager::resetInstance();
    FileReaderManager *reader = FileReaderManager::getInstance();
    reader->setSpectrumImport(FileReaderImport::into(RecordImportHosts::of(*host)));
    struct Case
    {
        QVector<double> x, y;
        int beyond; // the point (from 1) beyond the range of an SPC file; 0: none
    };
    // The largest single-precision value is about 3.4e38. So 1e39 is refused as y of point 1 and
    // 4e38 as x of point 2, while 3.0e38 still fits and must be written. The one-point case has no
    // step between points: a writer that divides by the point count minus one would divide by
    // zero.
    const Case cases[] = {{{532.5}, {1200}, 0}, {{500, 501}, {1e39, 2}, 1}, {{500, 4e38}, {1, 2}, 2},
                          {{500, 501}, {3.0e38, 2}, 0}};
    int n = 0;
    for (const Case &c : cases) {
        for (const QString ending : {".csv", ".txt", ".jdx", ".spc"}) {
            const std::string what = ending.toStdString() + " case " + std::to_string(n);
            // The counter numbers files, not cases. In a failure message "case 5" therefore means
            // the sixth file: 5 / 4 = 1 gives the second case and the remainder 1 gives .txt.
            const QString path = dir + QString("/large%1").arg(n++) + ending;
            prompter.prompts.clear();
            // Text formats can hold each of these values, so only the SPC file of a case with a
            // point out of range may be refused.
            const bool holds = ending != ".spc" || c.beyond == 0;
            const QString written = panel->saveSpectrumFile(c.x, c.y, record(path));
            if (!holds) {
                EXPECT_TRUE(written.isEmpty()) << what;
                EXPECT_FALSE(QFileInfo::exists(path)) << what;
                ASSERT_EQ(prompter.prompts.size(), 1) << what;
                EXPECT_TRUE(prompter.prompts[0].text.contains("3.4e38")) << prompter.prompts[0].text.toStdString();
                EXPECT_TRUE(prompter.prompts[0].text.contains(QString("第 %1 个点").arg(c.beyond)))
                    << prompter.prompts[0].text.toStdString();
                // Nothing was written, so there is nothing to import.
                continue;
            }
            ASSERT_EQ(written, path) << what;
            const int before = host->store.count();
            // Emptied again so that a prompt shown in the next failure message comes from the
            // import, not from the save.
            prompter.prompts.clear();
            // No filter text is passed, so the right reader must be found without it.
            reader->importSpectrumFiles(QString(), {path}, ImportAxisWavelength);
            ASSERT_EQ(host->store.count(), before + 1) << what << " " << (prompter.prompts.isEmpty() ? std::string() : prompter.prompts[0].text.toStdString());
            // Entries are counted from zero, so the old count is the index of the record just
            // added.
            const SpectrumArraySet a = host->store.arraysOf(before);
            ASSERT_EQ(a.wavelengths.size(), c.x.size()) << what;
            for (int i = 0; i < c.x.size(); ++i) {
                const int digits = ending == ".jdx" ? 10 : 6;
                const bool single = ending == ".spc";
                EXPECT_EQ(a.wavelengths[i], single ? double(float(c.x[i])) : QString::number(c.x[i], 'g', digits).toDouble()) << what;
                EXPECT_EQ(a.rawSpectra[i], single ? double(float(c.y[i])) : QString::number(c.y[i], 'g', digits).toDouble()) << what;
            }
        }
    }
    FileReaderManager::resetInstance();
}

// Adds groups to the fixture: a tree item whose members live in host->store. The tree holds the
// order and the store holds the points, and saveMicFile has to bring the two together through the
// members' ids.
class GroupFiles : public SpectrumWriters
{
protected:
    // A group item with its two information children and one member per entry.
    QTreeWidgetItem *addGroup(const QList<SpectrumRecord> &members, const QList<QVector<double>> &ys)
    {
        SpectrumRecord group = makeRecord("grid");
        group[RecordKey::LaserLength] = "532";
        group[RecordKey::IntgrTime] = "250";
        // The new item already has its two information children, so the members added below start
        // at child index 2.
        QTreeWidgetItem *item = panel->addSpectrumItem(group, false);
        for (int i = 0; i < members.size(); ++i) {
            // The three axes get the same numbers, so a change of the axis setting alters the
            // header and not the points, whichever list is taken.
            SpectrumArraySet a;
            a.processedWavelengths = {100, 101.5};
            a.processedRamanShifts = {100, 101.5};
            a.processedWavenumbers = {100, 101.5};
            a.processedSpectra = ys[i];
            // The same record goes to the store and to the tree, which gives both sides the same
            // id. Without that match the writer could not find the member's points.
            host->store.append(a, members[i]);
            panel->addDataItem(item, members[i], Qt::Checked, "p", "q");
        }
        return item;
    }
    // An invalid QVariant leaves its key out of the record, so a test can tell a missing index
    // from one that holds a number.
    static SpectrumRecord member(const QVariant &ix, const QVariant &iy)
    {
        SpectrumRecord r = makeRecord("DATA");
        if (ix.isValid())
            r[RecordKey::IndexX] = ix;
        if (iy.isValid())
            r[RecordKey::IndexY] = iy;
        return r;
    }
};

TEST_F(GroupFiles, fewerThanThreeChildrenWriteNothing)
{
    SpectrumRecord plain = makeRecord("plain");
    // A plain spectrum's item has the two information children and no member, so there is no data
    // to write. The save returns false without creating the file.
    QTreeWidgetItem *item = panel->addSpectrumItem(plain, false);
    ASSERT_EQ(item->childCount(), 2);
    const QString path = dir + "/two.mic";
    SpectrumRecord r = plain;
    r[RecordKey::ExportFilePath] = path;
    EXPECT_FALSE(panel->saveMicFile(r, item));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(GroupFiles, membersByIdVanishedSkippedMissingIndexEmpty)
{
    settings->setXAxisType(2);
    QTreeWidgetItem *item =
        addGroup({member(1, 2), member(QVariant(), 7), member(3, 4)}, {{5, 6}, {1234567, -0.5}, {8, 9}});
    // Children 0 and 1 are the information items and 2 to 4 the members, so child(4) below is the
    // third member.
    ASSERT_EQ(item->childCount(), 5);
    // The third member leaves the store; its item stays.
    host->store.removeAt(host->store.indexOfId(item->child(4)->data(0, RecordItemRole::Id).toUuid()));

    const QString path = dir + "/grid.mic";
    SpectrumRecord r;
    r[RecordKey::LaserLength] = "532";
    r[RecordKey::LaserLevel] = "10";
    r[RecordKey::IntgrTime] = "250";
    r[RecordKey::ExportFilePath] = path;
    ASSERT_TRUE(panel->saveMicFile(r, item));
    const QList<QByteArray> lines = writtenBytes(path).split('\n');
    // Nine header lines, then two members with two position lines and two points each, then the
    // end marker, then the empty piece behind the last newline: 19 in all. The third member, gone
    // from the store, adds nothing.
    ASSERT_EQ(lines.size(), 9 + 2 * 4 + 1 + 1);
    // The name line of a group file holds the full target path.
    EXPECT_EQ(lines[0], ("##NAME:" + path).toUtf8());
    EXPECT_EQ(lines[1], "##X_AXIS:RAMAN");
    EXPECT_EQ(lines[2], "##Y_AXIS:COUNT");
    EXPECT_TRUE(lines[3].startsWith("##DATE:"));
    EXPECT_TRUE(lines[4].startsWith("##TIME:"));
    EXPECT_EQ(lines[5], "##LASERLENGTH:532");
    EXPECT_EQ(lines[6], "##LASERLEVEL:10");
    EXPECT_EQ(lines[7], "##INTGRTIME:250");
    EXPECT_EQ(lines[8], "##>>>>>Begin Processed Spectral Data<<<<<");
    // The second member was made without an x index, and its "##POSITIONX:" line stays with an
    // empty value, so each member keeps the same number of lines. Its 1234567 shows that group
    // files use the six-digit number text too.
    const QList<QByteArray> body = lines.mid(9, 8);
    EXPECT_EQ(body, (QList<QByteArray>{"##POSITIONX:1", "##POSITIONY:2", "100,5", "101.5,6", "##POSITIONX:",
                                       "##POSITIONY:7", "100,1.23457e+06", "101.5,-0.5"}));
    EXPECT_EQ(lines[17], "##>>>>>End Processed Spectral Data<<<<<");
    EXPECT_EQ(lines[18], "");

    settings->setXAxisType(3);
    ASSERT_TRUE(panel->saveMicFile(r, item));
    EXPECT_EQ(writtenBytes(path).split('\n')[1], "##X_AXIS:WAVELENGTH");
}

// "##Y_AXIS:" names what the members' displayed lists are: their kept quantity on the processed
// display, counts on the raw one.
TEST_F(GroupFiles, theAxisLineNamesTheMembersQuantity)
{
    // The quantity is set on the member and not on the record passed to the save, which shows
    // where the axis line takes it from. The fixture starts on the processed display, so the first
    // save names it.
    SpectrumRecord m = member(1, 1);
    m[RecordKey::YUnit] = "TRANSMITTANCE";
    QTreeWidgetItem *item = addGroup({m}, {{40, 50}});
    const QString path = dir + "/t.mic";
    SpectrumRecord r = makeRecord("grid");
    r[RecordKey::ExportFilePath] = path;
    ASSERT_TRUE(panel->saveMicFile(r, item));
    EXPECT_EQ(writtenBytes(path).split('\n')[2], "##Y_AXIS:TRANSMITTANCE");
    // On the raw display the member's kept quantity no longer describes the values, so the line
    // falls back to counts.
    host->workbench.setDisplayMode(DISPLAY_RAW);
    ASSERT_TRUE(panel->saveMicFile(r, item));
    EXPECT_EQ(writtenBytes(path).split('\n')[2], "##Y_AXIS:COUNT");
}

TEST_F(GroupFiles, dialogFilterAndCancel)
{
    QTreeWidgetItem *item = addGroup({member(1, 1)}, {{1, 2}});
    // The calls below pass no item, so the group to save is the tree's current one.
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(item);
    // No answer is queued yet, so the dialog counts as cancelled and the save reports false. The
    // second call has an answer and writes the file.
    EXPECT_FALSE(panel->saveMicFile(makeRecord("g")));
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "save");
    const QString path = dir + "/picked.mic";
    prompter.pathAnswers << path;
    EXPECT_TRUE(panel->saveMicFile(makeRecord("g")));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(settings->getLastExportPath().startsWith(dir));
}

TEST_F(SpectrumWriters, suffixByActionText)
{
    struct Case { const char *text; const char *suffix; };
    // The text must match in full and in case: "csv" and "JCAMP" give no ending, just like an
    // empty text.
    for (const Case &c : {Case{"CSV", ".csv"}, Case{"TXT", ".txt"}, Case{"JCAMP-DX", ".jdx"}, Case{"SPC", ".spc"},
                          Case{"csv", ""}, Case{"JCAMP", ""}, Case{"", ""}}) {
        QAction action(c.text);
        EXPECT_EQ(panel->fileSuffixForType(&action), QString(c.suffix)) << c.text;
    }
    // The argument may be any QObject. One that is not an action, or a null pointer, must give an
    // empty text instead of being read as an action.
    QObject notAnAction;
    EXPECT_TRUE(panel->fileSuffixForType(&notAnAction).isEmpty());
    EXPECT_TRUE(panel->fileSuffixForType(nullptr).isEmpty());
}

} // namespace

// The quantity of an imported file's values stays with its record and every export says it again,
// whatever the display and running mode would say of a measurement (here a processed Raman display,
// "Intensity"): import → export → import, from and to each format, for each held unit.
TEST_F(SpectrumWriters, theFileQuantityTravelsThroughImportAndExport)
{
    FileReaderManager::resetInstance();
    FileReaderManager *reader = FileReaderManager::getInstance();
    reader->setSpectrumImport(FileReaderImport::into(RecordImportHosts::of(*host)));
    settings->setXAxisType(XAXIS_WAVELENGTH);
    host->workbench.setDisplayMode(DISPLAY_PROCESSED);
    host->runningMode = RUNNING_MODE_RAMAN;
    struct Unit { const char *jcamp; const char *csv; int spc; };
    // Each row names one quantity in the three ways the files do: the text of JCAMP-DX and TXT
    // files, the CSV caption, and the SPC type code.
    const Unit units[] = {{"ABSORBANCE", "Absorbance", 2},
                          {"TRANSMITTANCE", "Transmittance", 128},
                          {"ARBITRARY UNITS", "Arbitrary Units", 0},
                          {"COUNTS", "Count", 4}};
    struct Format { QString ending; QString type; };
    const Format formats[] = {{".jdx", "JCAMP - DX(*.dx *.jdx)"}, {".spc", "SPC File(*.spc)"},
                              {".csv", "CSV File(*.csv)"}, {".txt", "TXT File(*.txt)"}};
    // Halves, quarters and eighths are exact both as single-precision floats and in six digits. So
    // the y values can be compared exactly after each conversion, and a difference is never mere
    // rounding.
    const float xs[] = {500, 501, 502};
    const float ys[] = {0.5f, 0.25f, 0.125f};
    // Numbers sources and exports together, so the 16 sources and their 64 exports do not
    // overwrite one another.
    int n = 0;
    for (const Unit &u : units) {
        for (const Format &from : formats) {
            const QString source = dir + QString("/source%1").arg(n++) + from.ending;
            const QByteArray points = "500,0.5\n501,0.25\n502,0.125\n";
            if (from.ending == ".jdx") {
                // The data line gives one x followed by three y values. The reader must work out
                // the others from the header: (502 - 500) / (3 - 1) = 1, hence 500, 501 and 502.
                ASSERT_TRUE(writeBytes(source, QByteArray("##TITLE=src\r\n##JCAMP-DX=4.24\r\n##DATA TYPE=UV/VIS SPECTRUM\r\n"
                                                          "##XUNITS=NANOMETERS\r\n##YUNITS=") +
                                                   u.jcamp +
                                                   "\r\n##FIRSTX=500\r\n##LASTX=502\r\n##NPOINTS=3\r\n"
                                                   "##XYDATA=(X++(Y..Y))\r\n500 0.5 0.25 0.125\r\n##END=\r\n"));
            } else if (from.ending == ".spc") {
                Gramsspc spc;
                ASSERT_TRUE(spc.open(QFile::encodeName(source).toStdString(), std::ios::out));
                spc.setXType(3);
                spc.setYType(u.spc);
                ASSERT_TRUE(spc.putXYValues(3, const_cast<float *>(xs), const_cast<float *>(ys)));
                // The file is closed before the import opens it, so that what was written has
                // reached the disk.
                spc.close();
            } else if (from.ending == ".csv") {
                ASSERT_TRUE(writeBytes(source, QByteArray("Wavelength,") + u.csv + "\n" + points));
            } else {
                // This source states its quantity in the "##YUNITS:" line, as the TXT files
                // written by the program do.
                ASSERT_TRUE(writeBytes(source, QByteArray("##NAME:src\n##X_AXIS:WAVELENGTH\n##YUNITS:") + u.jcamp +
                                                   "\n##>>>>>Begin Processed Spectral Data<<<<<\n" + points +
                                                   "##>>>>>End Processed Spectral Data<<<<<\n"));
            }
            const std::string what = std::string(u.jcamp) + " from " + from.ending.toStdString();
            reader->importSpectrumFiles(from.type, {source}, ImportAxisWavelength);
            // Checked before the next line, which would otherwise ask an empty store for index -1.
            ASSERT_FALSE(host->store.isEmpty()) << what;
            SpectrumRecord imported = host->store.recordAt(host->store.count() - 1);
            EXPECT_EQ(imported.value(RecordKey::YUnit).toString(), u.jcamp) << what;
            const QVector<double> x = host->store.arraysOf(host->store.count() - 1).wavelengths;
            const QVector<double> y = host->store.arraysOf(host->store.count() - 1).rawSpectra;
            for (const Format &to : formats) {
                const std::string how = what + " to " + to.ending.toStdString();
                const QString target = dir + QString("/export%1").arg(n++) + to.ending;
                // Each export works on its own copy, so the target path of one format does not
                // carry over to the next, while the kept YUnit goes along.
                SpectrumRecord copy = imported;
                copy[RecordKey::ExportFilePath] = target;
                ASSERT_EQ(panel->saveSpectrumFile(x, y, copy), target) << how;
                const QByteArray bytes = writtenBytes(target);
                // For SPC the y type is byte 29: the header has a four-byte count at 24, the x
                // type at 28 and the y type behind it. The cast to quint8 is needed because 128,
                // transmittance, would be negative as a signed char.
                if (to.ending == ".jdx")
                    EXPECT_TRUE(bytes.contains(QByteArray("\r\n##YUNITS = ") + u.jcamp + "\r\n")) << how;
                else if (to.ending == ".spc")
                    EXPECT_EQ(int(quint8(bytes.at(29))), u.spc) << how;
                else if (to.ending == ".csv")
                    EXPECT_TRUE(bytes.startsWith(QByteArray("Wavelength,") + u.csv + "\n")) << how;
                else
                    EXPECT_TRUE(bytes.contains(QByteArray("\n##YUNITS:") + u.jcamp + "\n")) << how;
                // The export is read back in turn, so the quantity must survive a second import
                // and not merely appear in the file.
                reader->importSpectrumFiles(to.type, {target}, ImportAxisWavelength);
                EXPECT_EQ(host->store.recordAt(host->store.count() - 1).value(RecordKey::YUnit).toString(), u.jcamp) << how;
                EXPECT_EQ(host->store.arraysOf(host->store.count() - 1).rawSpectra, y) << how;
            }
        }
    }
    // No step of the whole chain may ask or warn: each source and each export must name its axis
    // and quantity clearly enough.
    EXPECT_TRUE(prompter.prompts.isEmpty());
    FileReaderManager::resetInstance();
}

// A record whose file names no quantity (a headerless table) is written as the running mode's,
// as a measurement is: the processed display of a transmission measurement, transmittance.
TEST_F(SpectrumWriters, aRecordWithoutAFileQuantityWritesTheRunningModes)
{
    settings->setXAxisType(XAXIS_WAVELENGTH);
    host->workbench.setDisplayMode(DISPLAY_PROCESSED);
    host->runningMode = RUNNING_MODE_TRANSMISSION;
    host->absorbance = false;
    const QString path = dir + "/measured.csv";
    // record() sets no YUnit, so the quantity comes from the running mode set above.
    ASSERT_EQ(panel->saveSpectrumFile(x, y, record(path)), path);
    EXPECT_TRUE(writtenBytes(path).startsWith("Wavelength,Transmittance\n"));
    // The same record and path on the raw display give counts again, although the running mode is
    // still transmission.
    host->workbench.setDisplayMode(DISPLAY_RAW);
    ASSERT_EQ(panel->saveSpectrumFile(x, y, record(path)), path);
    EXPECT_TRUE(writtenBytes(path).startsWith("Wavelength,Count\n"));
}

// The CSV captions speak the language the interface was started in, not the setting (which may
// name the language chosen for the next start, or none on a first start): an English interface
// writes "Raman Shift,Count" whatever the setting says, a Traditional one its own script.
TEST_F(SpectrumWriters, csvCaptionsSpeakTheInterfacesLanguage)
{
    // The interface language is shared by the whole program. The destructor puts it back to -1
    // even when a failed ASSERT leaves the test early, which a line at the end could not do.
    struct Restore { ~Restore() { Translation::setInterfaceLanguage(-1); } } restore;
    // Set to differ from the interface language 3 chosen below, so that a caption taken from the
    // setting would be noticed.
    settings->setLanguage(0);
    host->workbench.setDisplayMode(DISPLAY_RAW);
    const QString path = dir + "/caption.csv";
    settings->setXAxisType(XAXIS_RAMAN_SHIFT);
    Translation::setInterfaceLanguage(3);
    ASSERT_EQ(panel->saveSpectrumFile(x, y, record(path)), path);
    EXPECT_TRUE(writtenBytes(path).startsWith("Raman Shift,Count\n"));

    QTranslator traditional;
    // Checked before it is installed: without the loaded texts the captions below would fail for a
    // reason that has nothing to do with the writer.
    ASSERT_TRUE(Translation::load(traditional, 2));
    // Installing does not hand over ownership, so this local object must live as long as the
    // captions are needed.
    QCoreApplication::installTranslator(&traditional);
    Translation::setInterfaceLanguage(2);
    settings->setLanguage(3); // chosen for the next start: this run still speaks Traditional Chinese
    const QList<QPair<int, QByteArray>> captions{{XAXIS_PIXEL, "像素"}, {XAXIS_WAVELENGTH, "波長"},
                                                 {XAXIS_RAMAN_SHIFT, "拉曼位移"}, {XAXIS_WAVENUMBER, "波數"}};
    FileReaderManager::resetInstance();
    FileReaderManager *reader = FileReaderManager::getInstance();
    reader->setSpectrumImport(FileReaderImport::into(RecordImportHosts::of(*host)));
    for (const auto &c : captions) {
        settings->setXAxisType(c.first);
        ASSERT_EQ(panel->saveSpectrumFile(x, y, record(path)), path);
        // Only the x caption is translated; "Count" stays the same in each language.
        EXPECT_TRUE(writtenBytes(path).startsWith(c.second + ",Count\n")) << writtenBytes(path).left(20).constData();
        // The pixel file is checked for its caption alone, because the lines below compare
        // wavelength, Raman shift and wavenumber lists.
        if (c.first == XAXIS_PIXEL)
            continue;
        // Read back, the caption names the axis: no question, the values on the axis written.
        const int before = host->store.count();
        // The import is told Raman shift each time. For the wavelength and wavenumber files that
        // is wrong, so only the caption can put the values on the right axis.
        reader->importSpectrumFiles("CSV File(*.csv)", {path}, ImportAxisRamanShift);
        ASSERT_EQ(host->store.count(), before + 1) << c.second.constData();
        const QVector<double> &back = c.first == XAXIS_WAVELENGTH ? host->store.arraysOf(host->store.count() - 1).wavelengths
                                      : c.first == XAXIS_RAMAN_SHIFT ? host->store.arraysOf(host->store.count() - 1).ramanShifts
                                                                     : host->store.arraysOf(host->store.count() - 1).wavenumbers;
        // The first x is 500, which six digits hold exactly, so no rounding is needed here.
        EXPECT_EQ(back.first(), x.first()) << c.second.constData();
    }
    EXPECT_TRUE(prompter.prompts.isEmpty());
    FileReaderManager::resetInstance();
    // Taken out again so that later tests do not get translated texts.
    QCoreApplication::removeTranslator(&traditional);
}
