#include "RecordTestHost.h"

#include "FileReaderImport.h"
#include "FileReaderManager.h"
#include "SpectrumFileWriter.h"
#include "WorkbenchCodes.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>

#include <cmath>

namespace {

// The import's settings source: automatic processing off.
QByteArray writtenBytes(const QString &path)
{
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
assert lines[8] == '##>>>>>Begin Processed Spectral Data<<<<<' and lines[-1] == '##>>>>>End Processed Spectral Data<<<<<'
assert lines[9:-1] == ['%s,%s' % ('%.6g' % a, '%.6g' % b) for a, b in zip(ex, ey)]
d = np.loadtxt(path, comments='##', delimiter=',', ndmin=2)
assert np.array_equal(d[:, 0], [float('%.6g' % v) for v in ex]) and np.array_equal(d[:, 1], [float('%.6g' % v) for v in ey])
print('OK')
)PY";

// A short AFFN reader: labels "##NAME = value", then one "x y" pair a line after XYDATA.
const char *jcampOracle = R"PY(
import sys
path, xs, ys = sys.argv[1], sys.argv[2], sys.argv[3]
ex = [float(v) for v in open(xs).read().split()]
ey = [float(v) for v in open(ys).read().split()]
labels, pts, data = {}, [], False
for line in open(path, encoding='utf-8').read().splitlines():
    if line.startswith('##'):
        k, _, v = line[2:].partition('=')
        labels[k.strip()] = v.strip()
        data = k.strip() == 'XYDATA'
    elif data and line.strip():
        a, b = line.split()
        pts.append((float(a), float(b)))
want = {'TITLE': 'spec name', 'XUNITS': 'Raman Shift(cm-1)', 'YUNITS': 'Intensity', 'NPOINTS': str(len(ex)),
        'LASERLENGTH': '785', 'LASERLEVEL': '300', 'INTGRTIME': '100', 'CATEID': '-1', 'XYDATA': '(X++(Y..Y))'}
for k, v in want.items():
    assert labels.get(k) == v, (k, labels.get(k))
assert float(labels['XFACTOR']) == 1 and float(labels['YFACTOR']) == 1 and float(labels['DELTAX']) == 1
assert pts == [(float('%.6g' % a), float('%.6g' % b)) for a, b in zip(ex, ey)], pts[:3]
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
assert xtype == 13 and ytype == 2 and fexp == -128, (xtype, ytype, fexp)
assert first == float(ex[0]) and last == float(ex[-1])
x = np.frombuffer(b, dtype='<f4', count=n, offset=512)
y = np.frombuffer(b, dtype='<f4', count=n, offset=512 + 4 * n + 32)
assert np.array_equal(x, ex) and np.array_equal(y, ey), (x[:3], y[:3])
print('OK')
)PY";

class SpectrumWriters : public RecordPageFixture
{
protected:
    void SetUp() override
    {
        RecordPageFixture::SetUp();
        dir = TestSupport::makeTempDir("writers");
        oracleDir = TestSupport::makeTempDir("oracle");
        settings = ConfigManager::getInstance();
        settings->setXAxisType(1);
        settings->setLanguage(3);
        host->workbench.setDisplayMode(3);
    }

    SpectrumRecord record(const QString &target = QString()) const
    {
        SpectrumRecord r = makeRecord("spec name");
        r[RecordKey::LaserLength] = "785";
        if (!target.isEmpty())
            r[RecordKey::ExportFilePath] = target;
        return r;
    }

    QString oracle(const char *script, const QString &path, const QVector<double> &x, const QVector<double> &y,
                   const QStringList &extra = {})
    {
        const QString xs = TestSupport::writeNumbers(oracleDir + "/ex.txt", std::vector<double>(x.begin(), x.end()));
        const QString ys = TestSupport::writeNumbers(oracleDir + "/ey.txt", std::vector<double>(y.begin(), y.end()));
        return TestSupport::runPython(script, QStringList{path, xs, ys} + extra).trimmed();
    }

    QString dir;
    QString oracleDir;
    ConfigManager *settings = nullptr;
    const QVector<double> x{500.0, 532.123456, 600.0, 650.25, 700.0, 1234567.0, 900.0};
    const QVector<double> y{12.0, -0.5, 0.000012345, 1024.0, 3.14159265, 7.0, 65535.0};
};

TEST_F(SpectrumWriters, numberTextFollowsPrintfG)
{
    struct Case { double v; const char *text; };
    for (const Case &c : {Case{532.123456, "532.123"}, Case{1234567, "1.23457e+06"}, Case{0.000012345, "1.2345e-05"},
                          Case{12.0, "12"}, Case{-0.5, "-0.5"}, Case{100000, "100000"}, Case{1e-5, "1e-05"}})
        EXPECT_EQ(SpectrumFiles::number(c.v), QString(c.text)) << c.v;
}

TEST_F(SpectrumWriters, unequalListsAreRefusedWithoutDialog)
{
    EXPECT_TRUE(panel->saveSpectrumFile({1, 2, 3}, {1, 2}, record()).isEmpty());
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "information");
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("错误"));
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("此数据不存在"));
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());
}

TEST_F(SpectrumWriters, presetPathSkipsDialogAndKeepsLastExportPath)
{
    settings->setLastExportPath(dir + "/keep/");
    const QString before = settings->getLastExportPath();
    const QString path = dir + "/preset.csv";
    EXPECT_EQ(panel->saveSpectrumFile(x, y, record(path)), path);
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_EQ(settings->getLastExportPath(), before);
    EXPECT_EQ(oracle(csvOracle, path, x, y, {"1"}), "OK");
    EXPECT_TRUE(writtenBytes(path).startsWith("Wavelength,Count\n"));
}

TEST_F(SpectrumWriters, pickedPathIsRememberedAndCancelWritesNothing)
{
    const QString path = dir + "/picked.txt";
    prompter.pathAnswers << path;
    EXPECT_EQ(panel->saveSpectrumFile(x, y, record()), path);
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "save");
    EXPECT_TRUE(settings->getLastExportPath().startsWith(dir));
    EXPECT_EQ(oracle(txtOracle, path, x, y), "OK");

    prompter.prompts.clear();
    settings->setLastExportPath(dir + "/other/");
    const QString kept = settings->getLastExportPath();
    EXPECT_TRUE(panel->saveSpectrumFile(x, y, record()).isEmpty());
    EXPECT_EQ(settings->getLastExportPath(), kept);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 1);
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
        const QString txt = dir + QString("/h%1.txt").arg(n++);
        ASSERT_EQ(panel->saveSpectrumFile(x, y, record(csv)), csv);
        ASSERT_EQ(panel->saveSpectrumFile(x, y, record(txt)), txt);
        const QByteArray csvBytes = writtenBytes(csv);
        EXPECT_TRUE(csvBytes.startsWith(c.csvHead + "500,12\n")) << c.axis << " " << c.language;
        EXPECT_EQ(oracle(csvOracle, csv, x, y, {c.csvHead.isEmpty() ? "0" : "1"}), "OK") << c.axis;
        const QList<QByteArray> lines = writtenBytes(txt).split('\n');
        ASSERT_GT(lines.size(), 9);
        EXPECT_EQ(lines[0], "##NAME:spec name");
        EXPECT_EQ(lines[1] + "\n", c.txtAxis) << c.axis;
        EXPECT_EQ(lines[2] + "\n", c.txtY) << c.mode;
        EXPECT_TRUE(QDate::fromString(QString(lines[3].mid(7)), "yyyy-MM-dd").isValid()) << lines[3].constData();
        EXPECT_TRUE(lines[3].startsWith("##DATE:"));
        EXPECT_TRUE(QTime::fromString(QString(lines[4].mid(7)), "HH:mm:ss").isValid()) << lines[4].constData();
        EXPECT_EQ(lines[5], "##LASERLENGTH:785");
        EXPECT_EQ(lines[6], "##LASERLEVEL:300");
        EXPECT_EQ(lines[7], "##INTGRTIME:100");
        EXPECT_EQ(oracle(txtOracle, txt, x, y), "OK");
    }
}

TEST_F(SpectrumWriters, jcampAndSpcKeepRamanLabelsWhateverTheAxis)
{
    settings->setXAxisType(3);
    const QString jdx = dir + "/s.jdx";
    const QString dx = dir + "/s.dx";
    const QString spc = dir + "/s.spc";
    EXPECT_EQ(panel->saveSpectrumFile(x, y, record(jdx)), jdx);
    EXPECT_EQ(panel->saveSpectrumFile(x, y, record(dx)), dx);
    EXPECT_EQ(panel->saveSpectrumFile(x, y, record(spc)), spc);
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_EQ(oracle(jcampOracle, jdx, x, y), "OK");
    EXPECT_EQ(oracle(jcampOracle, dx, x, y), "OK");
    EXPECT_EQ(oracle(spcOracle, spc, x, y), "OK");
}

TEST_F(SpectrumWriters, endingsAreCaseSensitive)
{
    const QString path = dir + "/upper.CSV";
    EXPECT_TRUE(panel->saveSpectrumFile(x, y, record(path)).isEmpty());
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "warning");
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("警告"));
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("未知的文件类型"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(SpectrumWriters, clipKeepsTheWindowAndAnEmptyWindowIsNotAJcampFile)
{
    QVector<double> xs;
    QVector<double> ys;
    for (int v = 500; v <= 900; v += 25) {
        xs << v;
        ys << v * 2.0;
    }
    host->clipEnabled = true;
    host->clipStart = 600;
    host->clipEnd = 700;
    const QString csv = dir + "/clip.csv";
    ASSERT_EQ(panel->saveSpectrumFile(xs, ys, record(csv)), csv);
    EXPECT_EQ(oracle(csvOracle, csv, {600, 625, 650, 675, 700}, {1200, 1250, 1300, 1350, 1400}, {"1"}), "OK");

    host->clipStart = 1000;
    host->clipEnd = 1200;
    const QString empty = dir + "/empty.csv";
    ASSERT_EQ(panel->saveSpectrumFile(xs, ys, record(empty)), empty);
    EXPECT_EQ(writtenBytes(empty), QByteArray("Wavelength,Count\n"));
    EXPECT_TRUE(prompter.prompts.isEmpty());

    const QString jdx = dir + "/empty.jdx";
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
        ASSERT_TRUE(QDir().mkpath(path));
        EXPECT_TRUE(panel->saveSpectrumFile(x, y, record(path)).isEmpty()) << ending.toStdString();
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("保存失败"));
        EXPECT_TRUE(QFileInfo(path).isDir());
    }
}

TEST_F(SpectrumWriters, writtenFilesImportBackWithTheSamePoints)
{
    FileReaderManager::resetInstance();
    FileReaderManager *reader = FileReaderManager::getInstance();
    reader->setSpectrumImport(FileReaderImport::into(host.get()));
    struct Case { QString ending; QString type; bool single; };
    const QList<Case> cases{{".csv", "CSV File(*.csv)", false},
                            {".txt", "TXT File(*.txt)", false},
                            {".jdx", "JCAMP - DX(*.dx *.jdx)", false},
                            {".spc", "SPC File(*.spc)", true}};
    for (const Case &c : cases) {
        const QString path = dir + "/back" + c.ending;
        ASSERT_EQ(panel->saveSpectrumFile(x, y, record(path)), path);
        const int before = host->store.count();
        reader->importSpectrumFiles(c.type, {path}, ImportAxisWavelength);
        ASSERT_EQ(host->store.count(), before + 1) << c.ending.toStdString();
        const QVector<double> &gotX = host->store.wavelengths.last();
        const QVector<double> &gotY = host->store.rawSpectra.last();
        ASSERT_EQ(gotX.size(), x.size()) << c.ending.toStdString();
        for (int i = 0; i < x.size(); ++i) {
            // Text files hold six significant digits, SPC single-precision floats.
            const double ex = c.single ? double(float(x[i])) : QString::number(x[i], 'g', 6).toDouble();
            const double ey = c.single ? double(float(y[i])) : QString::number(y[i], 'g', 6).toDouble();
            EXPECT_EQ(gotX[i], ex) << c.ending.toStdString() << " " << i;
            EXPECT_EQ(gotY[i], ey) << c.ending.toStdString() << " " << i;
        }
    }
    const int jcamp = host->store.count() - 2;
    EXPECT_EQ(host->store.records[jcamp].value(RecordKey::LaserLength).toString(), "785");
    EXPECT_EQ(host->store.records[jcamp].value(RecordKey::IntgrTime).toString(), "100");
    FileReaderManager::resetInstance();
}

class GroupFiles : public SpectrumWriters
{
protected:
    // A group item with its two information children and one member per entry.
    QTreeWidgetItem *addGroup(const QList<SpectrumRecord> &members, const QList<QVector<double>> &ys)
    {
        SpectrumRecord group = makeRecord("grid");
        group[RecordKey::LaserLength] = "532";
        group[RecordKey::IntgrTime] = "250";
        QTreeWidgetItem *item = panel->addSpectrumItem(group, false);
        for (int i = 0; i < members.size(); ++i) {
            SpectrumArraySet a;
            a.processedWavelengths = {100, 101.5};
            a.processedRamanShifts = {100, 101.5};
            a.processedWavenumbers = {100, 101.5};
            a.processedSpectra = ys[i];
            host->store.append(a, members[i]);
            panel->addDataItem(item, members[i], Qt::Checked, "p", "q");
        }
        return item;
    }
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
    ASSERT_EQ(lines.size(), 9 + 2 * 4 + 1 + 1);
    EXPECT_EQ(lines[0], ("##NAME:" + path).toUtf8());
    EXPECT_EQ(lines[1], "##X_AXIS:RAMAN");
    EXPECT_EQ(lines[2], "##Y_AXIS:COUNT");
    EXPECT_TRUE(lines[3].startsWith("##DATE:"));
    EXPECT_TRUE(lines[4].startsWith("##TIME:"));
    EXPECT_EQ(lines[5], "##LASERLENGTH:532");
    EXPECT_EQ(lines[6], "##LASERLEVEL:10");
    EXPECT_EQ(lines[7], "##INTGRTIME:250");
    EXPECT_EQ(lines[8], "##>>>>>Begin Processed Spectral Data<<<<<");
    const QList<QByteArray> body = lines.mid(9, 8);
    EXPECT_EQ(body, (QList<QByteArray>{"##POSITIONX:1", "##POSITIONY:2", "100,5", "101.5,6", "##POSITIONX:",
                                       "##POSITIONY:7", "100,1.23457e+06", "101.5,-0.5"}));
    EXPECT_EQ(lines[17], "##>>>>>End Processed Spectral Data<<<<<");
    EXPECT_EQ(lines[18], "");

    settings->setXAxisType(3);
    ASSERT_TRUE(panel->saveMicFile(r, item));
    EXPECT_EQ(writtenBytes(path).split('\n')[1], "##X_AXIS:WAVELENGTH");
}

TEST_F(GroupFiles, dialogFilterAndCancel)
{
    QTreeWidgetItem *item = addGroup({member(1, 1)}, {{1, 2}});
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(item);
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
    for (const Case &c : {Case{"CSV", ".csv"}, Case{"TXT", ".txt"}, Case{"JCAMP-DX", ".jdx"}, Case{"SPC", ".spc"},
                          Case{"csv", ""}, Case{"JCAMP", ""}, Case{"", ""}}) {
        QAction action(c.text);
        EXPECT_EQ(panel->fileSuffixForType(&action), QString(c.suffix)) << c.text;
    }
    QObject notAnAction;
    EXPECT_TRUE(panel->fileSuffixForType(&notAnAction).isEmpty());
    EXPECT_TRUE(panel->fileSuffixForType(nullptr).isEmpty());
}

} // namespace
