// The spectrum import into the real record store and record tree (offscreen), with
// a scripted prompter.
#include "RecordTestHost.h"

#include "ui/records/FileReaderImport.h"
#include "ui/records/RecordImportHosts.h"
#include "ui/fileformats/FileReaderManager.h"
#include "fileformats/Gramsspc.h"
#include "fileformats/ImportFileRead.h"
#include "../../fileformats/TestFiles.h"
#include "app/Translation.h"
#include "app/WorkbenchCodes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>
#include "ui/plots/QcpInclude.h"

#include <algorithm>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace {

// The device panel's laser field, at 785 nm.
struct LaserAt785 : FileReaderHost
{
    double laserWavelength() const override { return 785.0; }
};

// Fixture that joins a real FileReaderManager to the page's store, tree and plot. A test writes
// files into its own temporary folder, hands their paths to importSpectrumFiles() and then reads
// the outcome in three places: the records in the store, the items in the tree and the texts the
// scripted prompter collected.
class SpectrumImport : public RecordPageFixture
{
protected:
    void SetUp() override
    {
        // The base comes first: it provides the host that the import is bound to below.
        RecordPageFixture::SetUp();
        owned = std::make_unique<FileReaderManager>(laser);
        reader = owned.get();
        reader->setSpectrumImport(FileReaderImport::into(RecordImportHosts::of(*host)));
        // This text and the laser field both say 785, so the expected axis values hold whichever
        // of the two a conversion uses.
        host->centreWavelength = "785";
        dir = TestSupport::makeTempDir("import");
    }
    void TearDown() override
    {
        // The reader goes before the base fixture's teardown, since its import was built on the
        // host.
        owned.reset();
        RecordPageFixture::TearDown();
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir + "/" + name;
        // EXPECT and not ASSERT in the helpers that return a value: a fatal assertion can be used
        // only in a function returning void.
        EXPECT_TRUE(writeBytes(path, bytes));
        return path;
    }

    // Writes a file of one spectrum with the program's own SPC writer. y must hold at least as
    // many values as x, since the count is taken from x alone. The values are single precision;
    // small whole numbers come back from it unchanged.
    QString writeSpc(const QString &name, const std::vector<float> &x, const std::vector<float> &y)
    {
        const QString path = dir + "/" + name;
        Gramsspc spc;
        EXPECT_TRUE(spc.open(path.toUtf8().toStdString(), std::ios::out));
        // The file's own x type: an import is expected to take the values as Raman shifts, even
        // when it was told another axis.
        spc.setXType(13);
        spc.setYType(2);
        EXPECT_TRUE(spc.putXYValues(unsigned(x.size()), x.data(), y.data()));
        return path;
    }

    // Counts by store position. This is not the tree position once a scan is imported, as its
    // points lie under one group item.
    const SpectrumRecord &record(int i) const { return host->store.recordAt(i); }
    QStringList topLevelTexts() const
    {
        QStringList texts;
        for (int i = 0; i < panel->findChild<QTreeWidget *>("treeWidget")->topLevelItemCount(); ++i)
            texts << panel->findChild<QTreeWidget *>("treeWidget")->topLevelItem(i)->text(0);
        return texts;
    }
    // Checks the state of a record that was imported without processing: each array of the set has
    // n values, the processed, resampled and dark-subtracted curves still equal the raw one, and
    // the dark curve is zero. It does not fit a record whose import was answered with Yes to
    // processing.
    void expectTwelve(int i, int n)
    {
        const SpectrumArraySet a = host->store.arraysAt(i);
        // Goes through the set's own list of members, so the length check does not have to name
        // each array.
        for (auto member : SpectrumArraySet::members())
            EXPECT_EQ((a.*member).size(), n) << "record " << i;
        EXPECT_EQ(a.rawSpectra, a.processedSpectra);
        EXPECT_EQ(a.rawSpectra, a.darkSubtractedSpectra);
        EXPECT_EQ(a.rawSpectra, a.resampledSpectra);
        EXPECT_EQ(a.wavelengths, a.processedWavelengths);
        EXPECT_EQ(a.ramanShifts, a.processedRamanShifts);
        EXPECT_EQ(a.wavenumbers, a.processedWavenumbers);
        for (double z : a.darkSpectra)
            EXPECT_EQ(z, 0.0);
        // Raw minus a dark curve of zeros is the raw curve again, held here in a field of the
        // record itself.
        EXPECT_EQ(record(i).value(RecordKey::OffDark).value<QVector<double>>(), a.rawSpectra);
    }

    // Declared before the reader, which is built on it, so it is destroyed after it.
    LaserAt785 laser;
    std::unique_ptr<FileReaderManager> owned;
    // Borrowed from owned; it dangles once TearDown() has reset that.
    FileReaderManager *reader = nullptr;
    QString dir;
};

// The middle value lies below the floor of -10000 and must come out raised; the last is larger
// than 16 bits can hold and must pass unchanged. Tests that import this text therefore also get a
// message about a changed value.
const QByteArray jcampS7 = "##TITLE=S7\r\n##JCAMP-DX=4.24\r\n##DATA TYPE=RAMAN SPECTRUM\r\n##DATE=2024-01-02\r\n"
                           "##TIME=10:11:12\r\n##XUNITS=1/CM\r\n##YUNITS=COUNTS\r\n##LASERLENGTH=785\r\n"
                           "##LASERLEVEL=300\r\n##INTGRTIME=100\r\n##FIRSTX=500\r\n##LASTX=502\r\n##NPOINTS=3\r\n"
                           "##XYDATA=(X++(Y..Y))\r\n500 10\r\n501 -20000\r\n502 70000\r\n##END=\r\n";

// Six scan points of three values each. ROW gives the points in one row and COLUMN the number of
// rows: point k, counted from 0, gets row k / 3 + 1 and column k % 3 + 1, so k = 4 (13,14,15) is
// row 2, column 2.
const QByteArray micGrid = "##LASERLENGTH:785\n##LASERLEVEL:300\n##INTGRTIME:100\n##ROW:3\n##COLUMN:2\n"
                           "##X_AXIS:WAVELENGTH\n##BEGIN\naxis,500,501,502\n"
                           "p,1,2,3\np,4,5,6\np,7,8,9\np,10,11,12\np,13,14,15\np,16,17,18\n";

} // namespace

TEST(SpectrumImportNames, Rules)
{
    struct Case
    {
        const char *path, *with, *without;
    };
    // The folder part ends at the last slash, and the ending starts at the last dot of what
    // follows: the dot in "/a.b/c" belongs to the folder, "y.tar.gz" loses just ".gz", and
    // ".hidden" is all ending, so nothing is left.
    for (const Case c : {Case{"/a/b.c.txt", "b.c.txt", "b.c"}, Case{"/a.b/c", "c", "c"}, Case{"c.txt", "c.txt", "c"},
                         Case{"c", "c", "c"}, Case{".hidden", ".hidden", ""}, Case{"/x/y.tar.gz", "y.tar.gz", "y.tar"}}) {
        EXPECT_EQ(FileReaderManager::fileNameWithExtension(c.path), c.with) << c.path;
        EXPECT_EQ(FileReaderManager::fileNameWithoutExtension(c.path), c.without) << c.path;
    }
}

// One file of each kind, imported by a call of its own, shows which keys a record gets from which
// reader. The readers differ: a key may be filled, present but empty, or absent, and the checks
// below hold these three apart.
TEST_F(SpectrumImport, FiveKindsRecordKeys)
{
    const QString jdx = write("s7.jdx", jcampS7);
    const QString csv = write("c.csv", "WAVELENGTH,INTENSITY\n500,1\n501,-20000\n502,3\n");
    const QString txt = write("t.txt", "##NAME:t\n##LASERLENGTH:785\n##>>>>>Begin Processed Spectral Data<<<<<\n"
                                       "500 1\n501 2\n502 3\n##>>>>>End Processed Spectral Data<<<<<\n");
    const QString spc = writeSpc("e.spc", {500, 501, 502, 503}, {1, 2, -30000, 70000});
    const QString mic = write("g.mic", micGrid);

    reader->importSpectrumFiles("JCAMP - DX(*.dx *.jdx)", {jdx}, ImportAxisWavelength);
    reader->importSpectrumFiles("CSV File(*.csv)", {csv}, ImportAxisWavelength);
    reader->importSpectrumFiles("TXT File(*.txt)", {txt}, ImportAxisWavelength);
    reader->importSpectrumFiles("SPC File(*.spc)", {spc}, ImportAxisWavelength);
    reader->importSpectrumFiles("MIC File(*.mic)", {mic}, ImportAxisWavelength);
    // A file whose ending names no reader, given with a type that names none, is refused.
    const QString png = write("c.png", "500,1\n");
    reader->importSpectrumFiles("PNG File(*.png)", {png}, ImportAxisWavelength);
    // The values the intensity floor raised are told once per file, the refused file named.
    const QString raised = QStringLiteral("以下文件导入时数值被改动：\n%1：1 个低于 -10000 的强度值已改为 -10000。");
    // One message for each of the three files with a value under the floor, and one for the
    // refused PNG. The TXT and MIC files have nothing to tell.
    ASSERT_EQ(prompter.prompts.size(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(prompter.prompts[i].kind, "information");
        EXPECT_EQ(prompter.prompts[i].title, "导入光谱数据");
    }
    EXPECT_EQ(prompter.prompts[0].text, raised.arg(jdx));
    EXPECT_EQ(prompter.prompts[1].text, raised.arg(csv));
    EXPECT_EQ(prompter.prompts[2].text, raised.arg(spc));
    EXPECT_EQ(prompter.prompts[3].kind, "warning");
    EXPECT_EQ(prompter.prompts[3].text,
              "以下文件无法导入：\n" + png + "：它的类型未知：仅支持JCAMP、CSV、TXT、SPC、MIC类型的文件。");
    // Four single spectra and the six points of the scan.
    ASSERT_EQ(host->store.count(), 4 + 6);

    const SpectrumRecord &j = record(0);
    EXPECT_EQ(j.value("filePath").toString(), jdx);
    // The JCAMP and SPC records keep the ending in their name; the CSV, TXT and MIC ones below
    // have names without it.
    EXPECT_EQ(j.value("name").toString(), "s7.jdx");
    EXPECT_EQ(j.value("title").toString(), "S7");
    EXPECT_EQ(j.value("XUNITS").toString(), "1/CM");
    EXPECT_EQ(j.value("laserlength").toString(), "785");
    EXPECT_EQ(j.value("laserlevel").toString(), "300");
    EXPECT_EQ(j.value("intgrtime").toString(), "100");
    // The file's date and time labels joined by a space, used for both dates.
    EXPECT_EQ(j.value("modifydate").toString(), "2024-01-02 10:11:12");
    EXPECT_EQ(j.value("createdate").toString(), "2024-01-02 10:11:12");
    EXPECT_EQ(j.value("version").toString(), "4.24");
    EXPECT_EQ(j.value("datalength").toString(), "3");
    EXPECT_EQ(j.value("averagenumber").toString(), "0");
    EXPECT_TRUE(j.value("plot_color").value<QColor>().isValid());
    EXPECT_FALSE(j.value("id").toUuid().isNull());
    expectTwelve(0, 3);
    EXPECT_EQ(host->store.arraysOf(0).rawSpectra, (QVector<double>{10, -10000, 70000}));

    const SpectrumRecord &c = record(1);
    EXPECT_EQ(c.value("name").toString(), "c");
    EXPECT_EQ(c.value("datalength").toString(), "3");
    for (const char *key : {"laserlength", "laserlevel", "intgrtime", "modifydate", "createdate", "version"}) {
        // Both checks are needed: value() of a missing key also reads as an empty string, so the
        // second alone would not tell an empty key from an absent one.
        EXPECT_TRUE(c.contains(key)) << key;
        EXPECT_EQ(c.value(key).toString(), "") << key;
    }
    EXPECT_FALSE(c.contains("title"));
    expectTwelve(1, 3);
    EXPECT_EQ(host->store.arraysOf(1).rawSpectra, (QVector<double>{1, -10000, 3}));

    EXPECT_EQ(record(2).value("name").toString(), "t");
    expectTwelve(2, 3);

    const SpectrumRecord &s = record(3);
    EXPECT_EQ(s.value("name").toString(), "e.spc");
    EXPECT_EQ(s.value("filePath").toString(), spc);
    EXPECT_EQ(s.value("datalength").toString(), "4");
    // Unlike the CSV record, the SPC record does not have these keys at all.
    EXPECT_FALSE(s.contains("laserlength"));
    EXPECT_FALSE(s.contains("modifydate"));
    expectTwelve(3, 4);
    // Its x type (13) says Raman shift, whatever the import was told.
    EXPECT_EQ(host->store.arraysOf(3).ramanShifts, (QVector<double>{500, 501, 502, 503}));
    EXPECT_EQ(host->store.arraysOf(3).rawSpectra, (QVector<double>{1, 2, -10000, 70000}));

    const SpectrumRecord &m = record(4);
    EXPECT_EQ(m.value("name").toString(), "g");
    EXPECT_EQ(m.value("laserlength").toByteArray(), QByteArray("785"));
    // The type is checked apart, since toByteArray() would also convert a QString and hide the
    // difference.
    EXPECT_EQ(m.value("laserlength").userType(), int(QMetaType::QByteArray));
    EXPECT_FALSE(m.contains("datalength"));
    expectTwelve(4, 3);

    // Ten records but five items: the scan's points lie under its group item "g".
    EXPECT_EQ(topLevelTexts(), (QStringList{"s7.jdx", "c", "t", "e.spc", "g"}));
}

TEST_F(SpectrumImport, CsvHeaderLines)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        // The x values the file must give; empty when the file must add no record.
        QVector<double> x;
    };
    // A caption adds no point; a line of numbers is data whatever letters its exponents hold.
    const Case cases[] = {
        {"empty-first", "\nPixel,Count\n1,2\n", {1}},
        {"chinese", "波长,强度\n500,7\n501,8\n", {500, 501}},
        {"exponents", "1.5e+06,2.0e+06\n3,4\n", {1.5e6, 3}},
        {"three-columns", "X,Y,Z\n1,2,3\n4,5,6\n", {}},
        {"blank-then-data", "   \nWAVE,INT\n7 8\n", {7}},
    };
    for (const Case &c : cases)
        reader->importSpectrumFiles("CSV", {write(QString(c.name) + ".csv", c.text)}, ImportAxisWavelength);
    // A file without a point adds no record.
    int i = 0;
    // i counts the records, not the cases: it stays put for "three-columns", so the case after
    // that one is compared with record 3.
    for (const Case &c : cases) {
        if (c.x.isEmpty())
            continue;
        // ASSERT keeps a missing record from turning into a read past the store's end below.
        ASSERT_LT(i, host->store.count()) << c.name;
        EXPECT_EQ(host->store.arraysOf(i).wavelengths, c.x) << c.name;
        EXPECT_EQ(record(i).value("datalength").toString(), QString::number(c.x.size())) << c.name;
        ++i;
    }
    EXPECT_EQ(host->store.count(), i);
    // Nor does a file that cannot be opened.
    reader->importSpectrumFiles("TXT", {dir + "/missing.txt"}, ImportAxisWavelength);
    EXPECT_EQ(host->store.count(), i);
}

TEST_F(SpectrumImport, AxisKinds)
{
    // The same file is imported four times, and each import adds a record of its own, in the order
    // Raman shift, wavenumber, wavelength and kind 0.
    const QString csv = write("k.csv", "1000,1\n1500,2\n");
    reader->importSpectrumFiles("CSV", {csv}, ImportAxisRamanShift);
    reader->importSpectrumFiles("CSV", {csv}, ImportAxisWavenumber);
    reader->importSpectrumFiles("CSV", {csv}, ImportAxisWavelength);
    reader->importSpectrumFiles("CSV", {csv}, 0);
    const double L = 785.0;
    for (int i = 0; i < 2; ++i) {
        const double x = i == 0 ? 1000 : 1500;
        // Raman shift x at 785 nm.
        const double wl = 1e7 / (1e7 / L - x);
        EXPECT_DOUBLE_EQ(host->store.arraysOf(0).ramanShifts[i], x);
        // For x = 1000 the laser line lies at 1e7 / 785 = 12738.85 cm-1; less 1000 this leaves
        // 11738.85 cm-1, which is 851.87 nm.
        EXPECT_NEAR(host->store.arraysOf(0).wavelengths[i], wl, 1e-9 * wl);
        EXPECT_NEAR(host->store.arraysOf(0).wavenumbers[i], 1e7 / wl, 1e-9 * 1e7 / wl);
        // Wavenumber x.
        EXPECT_DOUBLE_EQ(host->store.arraysOf(1).wavenumbers[i], x);
        EXPECT_DOUBLE_EQ(host->store.arraysOf(1).wavelengths[i], 1e7 / x);
        // A wavenumber of 1000 lies 12738.85 - 1000 = 11738.85 cm-1 below the laser line, and that
        // distance is its Raman shift.
        EXPECT_NEAR(host->store.arraysOf(1).ramanShifts[i], 1e7 / L - x, 1e-9 * 1e4);
        // Wavelength x (kinds 1 and any other).
        for (int r : {2, 3}) {
            EXPECT_DOUBLE_EQ(host->store.arraysOf(r).wavelengths[i], x);
            // The shift is a difference of two larger numbers, so the tolerance is an absolute one
            // of 1e-5. For 1000 nm it is 12738.85 - 10000 = 2738.85 cm-1.
            EXPECT_NEAR(host->store.arraysOf(r).ramanShifts[i], 1e7 / L - 1e7 / x, 1e-9 * 1e4);
            EXPECT_NEAR(host->store.arraysOf(r).wavenumbers[i], 1e7 / x, 1e-12 * 1e4);
        }
    }
    EXPECT_DOUBLE_EQ(host->store.arraysOf(1).wavelengths[0], 10000.0);
}

TEST_F(SpectrumImport, JcampLabelsAndCompressedFiles)
{
    const QString none = write("none.jdx", "##TITLE=plain\r\n##JCAMP-DX=4.24\r\n##FIRSTX=1\r\n##LASTX=2\r\n"
                                           "##NPOINTS=2\r\n##XYDATA=(X++(Y..Y))\r\n1 5 6\r\n##END=\r\n");
    const QString compressed = TestSupport::testDataDir() + "/samples/jcamp/sqzdupd1.jdx";
    reader->importSpectrumFiles("JCAMP", {none, compressed, dir + "/missing.jdx"}, ImportAxisWavelength);
    ASSERT_EQ(host->store.count(), 1);
    // The stored date is the date, a space and the time; with neither label in the file the space
    // alone remains.
    EXPECT_EQ(record(0).value("modifydate").toString(), " ");
    EXPECT_EQ(record(0).value("createdate").toString(), " ");
    EXPECT_EQ(record(0).value("laserlength").toString(), "");
    // A data line starts with its x value: in "1 5 6" the 1 is x, and 5 and 6 are the two y
    // values.
    EXPECT_EQ(host->store.arraysOf(0).rawSpectra, (QVector<double>{5, 6}));
    // The reader does not decode SQZ/DUP data: the file, like the missing one, adds nothing and
    // is named with its cause in the one warning.
    ASSERT_EQ(prompter.prompts.size(), 1);
    const QStringList lines = prompter.prompts[0].text.split("\n");
    // A heading and one line for each file that failed; the good file is not mentioned.
    ASSERT_EQ(lines.size(), 3) << prompter.prompts[0].text.toStdString();
    // The line number in between is left open; the start and the end of the sentence are fixed.
    EXPECT_TRUE(lines[1].startsWith(compressed + "：第 ") && lines[1].endsWith("行是压缩的 JCAMP-DX 数据（SQZ、DIF、DUP、PAC），不支持读取。"))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(dir + "/missing.jdx：")) << lines[2].toStdString();
}

TEST_F(SpectrumImport, MicGrid)
{
    const QString mic = write("grid.mic", micGrid);
    // The kind given here contradicts the file's own label, so the wavelength check in the loop
    // shows which of them wins.
    reader->importSpectrumFiles(".MIC", {mic}, ImportAxisRamanShift);
    ASSERT_EQ(host->store.count(), 6);
    const QStringList expectedPositions{"1,1", "1,2", "1,3", "2,1", "2,2", "2,3"};
    QUuid group;
    for (int i = 0; i < 6; ++i) {
        const SpectrumRecord &r = record(i);
        EXPECT_EQ(r.value("row").toString() + "," + r.value("column").toString(), expectedPositions[i]);
        // The group id is made at import, so the first point supplies the value that the others
        // are compared with.
        if (i == 0)
            group = r.value("groupid").toUuid();
        EXPECT_EQ(r.value("groupid").toUuid(), group);
        EXPECT_NE(r.value("id").toUuid(), group);
        // Point 4, for example, must hold 13, 14, 15. Lines taken in another order or a slip by
        // one would show here.
        EXPECT_EQ(host->store.arraysOf(i).rawSpectra, (QVector<double>{3.0 * i + 1, 3.0 * i + 2, 3.0 * i + 3}));
        EXPECT_EQ(host->store.arraysOf(i).wavelengths, (QVector<double>{500, 501, 502})) << "WAVELENGTH label, not axisKind";
        expectTwelve(i, 3);
    }
    // The axes and the zero array are one shared copy for the whole group.
    EXPECT_TRUE(host->store.arraysOf(0).wavelengths.constData() == host->store.arraysOf(5).wavelengths.constData());
    // Compares addresses: QVector copies share one buffer until one of them is written to.
    // constData() does not detach, where data() on a non-const vector would.
    EXPECT_TRUE(host->store.arraysOf(0).darkSpectra.constData() == host->store.arraysOf(5).darkSpectra.constData());
    ASSERT_EQ(panel->findChild<QTreeWidget *>("treeWidget")->topLevelItemCount(), 1);
    QTreeWidgetItem *item = panel->findChild<QTreeWidget *>("treeWidget")->topLevelItem(0);
    EXPECT_EQ(item->text(0), "grid");
    // The item stands for the scan and not for one of its points, so it carries the group id.
    EXPECT_EQ(item->data(0, RecordItemRole::Id).toUuid(), group);
    ASSERT_GE(item->childCount(), 1);
    EXPECT_EQ(item->child(item->childCount() - 1)->data(0, RecordItemRole::PointText1).toString(), "0");
}

TEST_F(SpectrumImport, MicRefusalsAndDroppedLines)
{
    const QString noColumn = write("nocol.mic", "##ROW:2\n##X_AXIS:RAMAN\n##BEGIN\na,1,2\np,1,2\n");
    const QString later = write("later.mic", micGrid);
    // A missing mark ends the whole call with a box of its own. This differs from the other
    // refusals, which are gathered into one warning while the next files are still read.
    reader->importSpectrumFiles(".mic", {noColumn, later}, ImportAxisWavelength);
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "information");
    EXPECT_EQ(prompter.prompts[0].title, "问题");
    EXPECT_EQ(prompter.prompts[0].text, "缺少 ##COLUMN: 大写标记");
    EXPECT_EQ(host->store.count(), 0) << "the files after it are not read";

    prompter.prompts.clear();
    // Each text lacks one mark alone, so the message can be matched to its cause.
    reader->importSpectrumFiles(".mic", {write("noaxis.mic", "##ROW:2\n##COLUMN:1\n##BEGIN\na,1,2\n")}, ImportAxisWavelength);
    reader->importSpectrumFiles(".mic", {write("norow.mic", "##COLUMN:1\n##X_AXIS:RAMAN\n##BEGIN\na,1,2\n")}, ImportAxisWavelength);
    EXPECT_EQ(prompter.texts(), (QStringList{"缺少 ##X_AXIS:WAVELENGTH 大写标记", "缺少 ##ROW: 大写标记"}));

    // A short point line is dropped; the others count on.
    prompter.prompts.clear();
    const QString shortLine = write("short.mic", "##ROW:2\n##COLUMN:1\n##X_AXIS:RAMAN\n##BEGIN\na,1,2,3\n"
                                                 "p,1,2,3\np,1,2\np,4,5,6\n");
    reader->importSpectrumFiles(".MIC", {shortLine}, ImportAxisWavelength);
    ASSERT_EQ(host->store.count(), 2);
    // The dropped line takes no position: "4,5,6" is the second accepted line and gets column 2,
    // not 3.
    EXPECT_EQ(record(1).value("column").toString(), "2");
    EXPECT_EQ(host->store.arraysOf(0).ramanShifts, (QVector<double>{1, 2, 3})) << "RAMAN label";

    // The single-spectrum layout has no "##BEGIN": nothing, and nothing said.
    const QString single = write("single.mic", "##NAME:x\n##X_AXIS:RAMAN\n##Y_AXIS:COUNT\n##DATE:\n##TIME:\n"
                                               "##>>>>>Begin Processed Spectral Data<<<<<\n100,5\n200,6\n"
                                               "##POSITIONX:0\n##POSITIONY:0\n##>>>>>End Processed Spectral Data<<<<<\n");
    reader->importSpectrumFiles(".MIC", {single}, ImportAxisWavelength);
    EXPECT_EQ(host->store.count(), 2);
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

TEST_F(SpectrumImport, QuestionColoursAndPreprocessing)
{
    const QString a = write("a.csv", "500,1\n501,4\n502,9\n503,16\n504,25\n");
    const QString b = write("b.txt", "500 1\n501 4\n502 9\n503 16\n504 25\n");
    const QString s = writeSpc("s.spc", {500, 501, 502, 503, 504}, {1, 4, 9, 16, 25});

    // Box not checked: no question.
    reader->importSpectrumFiles("CSV", {a, b}, ImportAxisWavelength);
    EXPECT_TRUE(prompter.prompts.isEmpty());
    const QList<QColor> palette = ConfigManager::getInstance()->getRainbowColors();
    // The first colour may stand anywhere in the palette, as long as it is in it; the next record
    // takes the colour after it, going back to the start at the end.
    const int first = palette.indexOf(record(0).value("plot_color").value<QColor>());
    ASSERT_GE(first, 0);
    EXPECT_EQ(record(1).value("plot_color").value<QColor>(), palette[(first + 1) % palette.size()]);
    EXPECT_NE(record(0).value("id").toUuid(), record(1).value("id").toUuid());

    // Box checked, answer Yes: the CSV/TXT records are processed, the SPC record is not.
    host->processing.chain.autoProcess = true;
    // On the squares 1, 4, 9, 16, 25 a derivative does not give the values back, so processed and
    // raw must differ once the chain has run.
    host->processing.chain.derivative = true;
    // One answer for each call: the question is asked for the SPC import too, though its record
    // then stays unprocessed.
    prompter.buttonAnswers = {QMessageBox::Yes, QMessageBox::Yes};
    reader->importSpectrumFiles("CSV", {a}, ImportAxisWavelength);
    reader->importSpectrumFiles(".spc", {s}, ImportAxisWavelength);
    ASSERT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts[0].kind, "question");
    EXPECT_EQ(prompter.prompts[0].title, "信息");
    EXPECT_EQ(prompter.prompts[0].text, "需要对导入的谱图进行‘数据处理’吗？");
    ASSERT_EQ(host->store.count(), 4);
    EXPECT_NE(host->store.arraysOf(2).processedSpectra, host->store.arraysOf(2).rawSpectra) << "CSV processed";
    EXPECT_EQ(host->store.arraysOf(3).processedSpectra, host->store.arraysOf(3).rawSpectra) << "SPC not processed";

    // Answer No: nothing processed.
    prompter.buttonAnswers = {QMessageBox::No};
    reader->importSpectrumFiles("TXT", {b}, ImportAxisWavelength);
    EXPECT_EQ(host->store.arraysOf(4).processedSpectra, host->store.arraysOf(4).rawSpectra);
}

TEST_F(SpectrumImport, BadSpcFilesSkippedAndNamed)
{
    const QString good = writeSpc("good.spc", {1, 2, 3}, {4, 5, 6});
    // Longer than the 512-byte header, so the file fails by its version byte and not by its
    // length.
    const QString badVersion = write("bad.spc", QByteArray(600, 'z'));
    QByteArray cut = readBytes(good);
    // Takes off one and a half of the 4-byte values, so the header promises more than the file
    // holds.
    cut.chop(6);
    const QString truncated = write("cut.spc", cut);
    const QString old = dir + "/old.spc";
    ASSERT_TRUE(QFile::copy(TestSupport::testDataDir() + "/samples/spc/m_ordz.spc", old));
    const QString onePoint = dir + "/one.spc";
    {
        // The inner block ends the writer's life before the import opens the file.
        Gramsspc spc;
        ASSERT_TRUE(spc.open(onePoint.toStdString(), std::ios::out));
        const float v = 3.0f;
        ASSERT_TRUE(spc.putYValues(1, &v));
    }
    // Good and bad files are mixed in one call: the records come in the order of the readable
    // files, good, old, one, and a refusal does not stop the files behind it.
    reader->importSpectrumFiles(".SPC", {badVersion, good, truncated, old, onePoint, dir + "/missing.spc"}, ImportAxisWavelength);
    // The old-format file carries no unit types to set: its values are read as they are.
    // A file of one point is a spectrum of one point, as a CSV file of one is.
    ASSERT_EQ(host->store.count(), 3);
    EXPECT_EQ(record(2).value("name").toString(), "one.spc");
    EXPECT_EQ(host->store.arraysOf(2).rawSpectra, (QVector<double>{3}));
    EXPECT_EQ(host->store.arraysOf(2).wavelengths.size(), 1);
    EXPECT_EQ(record(0).value("name").toString(), "good.spc");
    EXPECT_EQ(host->store.arraysOf(0).rawSpectra, (QVector<double>{4, 5, 6}));
    EXPECT_EQ(record(1).value("name").toString(), "old.spc");
    // Its first subfile as the samples' README gives it (two independent readers agreed), on
    // the wavenumber axis its x type (1) names.
    ASSERT_EQ(host->store.arraysOf(1).rawSpectra.size(), 857);
    EXPECT_NEAR(host->store.arraysOf(1).wavenumbers.first(), 698.229736, 1e-4);
    EXPECT_NEAR(host->store.arraysOf(1).wavenumbers.last(), 4000.35474, 1e-3);
    EXPECT_NEAR(host->store.arraysOf(1).rawSpectra.first(), 0.0221936703, 1e-8);
    EXPECT_NEAR(host->store.arraysOf(1).rawSpectra.last(), 0.150000602, 1e-8);
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "warning");
    EXPECT_EQ(prompter.prompts[0].title, "导入光谱数据");
    // Every refused file on a line of its own, with the reason behind its name.
    // The old-format file is named too: it holds several spectra and gives no count of them.
    const QStringList named{badVersion, truncated, old, dir + "/missing.spc"};
    const QStringList lines = prompter.prompts[0].text.split("\n");
    ASSERT_EQ(lines.size(), named.size() + 1) << prompter.prompts[0].text.toStdString();
    EXPECT_EQ(lines[0], "以下文件无法导入：");
    for (int i = 0; i < named.size(); ++i) {
        EXPECT_TRUE(lines[i + 1].startsWith(named[i] + "：")) << lines[i + 1].toStdString();
        // The separator and at least three characters of cause must follow the name.
        EXPECT_GT(lines[i + 1].size(), named[i].size() + 3) << lines[i + 1].toStdString();
    }
    // The reader's own diagnostics go to the log; the operator reads a sentence.
    EXPECT_EQ(lines[1], badVersion + "：它不是 SPC 文件（版本字节未知）。");
    EXPECT_EQ(lines[2], truncated + "：它比文件头给出的点数短。");
    EXPECT_EQ(lines[3], old + "：1 spectrum read: an old-format file with several spectra gives no count of them");
}

TEST_F(SpectrumImport, JcampFilesThatDoNotReadAreNamedWithTheirCause)
{
    const QString nan = write("nan.jdx", "##TITLE=t\r\n##XYDATA=(X++(Y..Y))\r\n1 5 nan\r\n##END=\r\n");
    const QString good = write("good.jdx", "##TITLE=t\r\n##XYDATA=(X++(Y..Y))\r\n1 5 6\r\n##END=\r\n");
    reader->importSpectrumFiles("JCAMP", {nan, good}, ImportAxisWavelength);
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, "导入光谱数据");
    EXPECT_EQ(prompter.prompts[0].text,
              "以下文件无法导入：\n" + nan + "：第 3 行的“nan”不是有限数（NaN 或无穷大），文件未导入。");
}

TEST_F(SpectrumImport, PublicSpcSamplesImport)
{
    const QString samples = TestSupport::testDataDir() + "/samples/spc/";
    reader->importSpectrumFiles(".spc", {samples + "RAMAN.SPC", samples + "s_xy.spc"}, ImportAxisRamanShift);
    ASSERT_EQ(host->store.count(), 2);
    EXPECT_EQ(record(0).value("datalength").toString(), "3632");
    // The record keeps the file's own order, which runs downward, so the first value is the
    // largest.
    EXPECT_NEAR(host->store.arraysOf(0).ramanShifts.first(), 3996.82324, 1e-3);
    EXPECT_NEAR(host->store.arraysOf(0).rawSpectra.last(), 0.0320769548, 1e-8);
    EXPECT_NEAR(host->store.arraysOf(1).ramanShifts.last(), 6.01716661, 1e-6);
}

TEST_F(SpectrumImport, TextFilesThatDoNotReadAreNamedWithTheirCause)
{
    const QString good = write("good.csv", "500,1\n501,2\n");
    const QString captions = write("captions.csv", "X,Y,Z\n1,2,3\n");
    const QString missing = dir + "/missing.txt";
    const QString folder = dir + "/folder.txt";
    // A folder with a text ending goes to the text reader like a file, since the ending chooses
    // the reader.
    ASSERT_TRUE(QDir().mkpath(folder));
    reader->importSpectrumFiles("CSV", {good, captions, missing, folder}, ImportAxisWavelength);
    // Only the file that read adds a record.
    ASSERT_EQ(host->store.count(), 1);
    EXPECT_EQ(host->store.arraysOf(0).wavelengths, (QVector<double>{500, 501}));
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "warning");
    EXPECT_EQ(prompter.prompts[0].title, "导入光谱数据");
    const QStringList lines = prompter.prompts[0].text.split("\n");
    ASSERT_EQ(lines.size(), 4) << prompter.prompts[0].text.toStdString();
    EXPECT_EQ(lines[0], "以下文件无法导入：");
    EXPECT_EQ(lines[1], captions + "：第 2 行（“1,2,3”）有 3 列；光谱文件只读两列：x 和 y。");
    // For the missing file the cause is left open save for its length; the folder's is checked in
    // full below.
    for (int i : {2, 3}) {
        const QString named = i == 2 ? missing : folder;
        EXPECT_TRUE(lines[i].startsWith(named + "：")) << lines[i].toStdString();
        EXPECT_GT(lines[i].size(), named.size() + 3) << lines[i].toStdString();
    }
    EXPECT_EQ(lines[3], folder + "：是文件夹，不是文件");
}

// Every reader of the import refuses what is not a regular file before opening it (a
// pipe without a writer would hold the window for good), names the cause and adds nothing.
TEST_F(SpectrumImport, OnlyRegularFilesAreOpened)
{
    const QString fifo = dir + "/x.csv";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir + "/folder.jdx";
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Target
    {
        QString path;
        const char *cause;
    };
    const std::vector<Target> targets{{fifo, "是管道，不是普通文件"},
                                      {"/dev/null", "是设备，不是普通文件"},
                                      {"/dev/zero", "是设备，不是普通文件"},
                                      {folder, "是文件夹，不是文件"}};
    // The ending sends the pipe to the text reader and the folder to the JCAMP one, whatever type
    // is given. The two devices have no ending, so for them the type in this loop picks the
    // reader, and each reader gets its turn.
    for (const char *type : {"CSV", "TXT", "JCAMP", ".SPC", ".MIC"}) {
        for (const Target &t : targets) {
            SCOPED_TRACE(std::string(type) + " " + t.path.toStdString());
            // A system without one of these devices passes over it.
            if (!QFileInfo::exists(t.path))
                continue;
            prompter.prompts.clear();
            reader->importSpectrumFiles(type, {t.path}, ImportAxisWavelength);
            EXPECT_EQ(host->store.count(), 0);
            EXPECT_TRUE(topLevelTexts().isEmpty());
            ASSERT_EQ(prompter.prompts.size(), 1);
            EXPECT_EQ(prompter.prompts[0].kind, "warning");
            EXPECT_EQ(prompter.prompts[0].text, "以下文件无法导入：\n" + t.path + "：" + t.cause);
        }
    }
    // The pipe was never opened: it is still there, and a file after it imports.
    const QString good = write("good.csv", "500,1\n501,2\n");
    prompter.prompts.clear();
    // The pipe is refused again here and does not keep the file behind it from being read.
    reader->importSpectrumFiles("CSV", {fifo, good}, ImportAxisWavelength);
    ASSERT_EQ(host->store.count(), 1);
    EXPECT_EQ(host->store.arraysOf(0).wavelengths, (QVector<double>{500, 501}));
}

namespace {
// An X-Y pair SPC file as the published layout gives it: the 512-byte main header
// (ftflgs TXVALS | TXYXYS | TMULTI, fversn 'K', fexp 0x80 for floats, fnpts 0 since
// each subfile counts its own points, fnsub), then per subfile its 32-byte header
// (subexp 0x80, subnpts at byte 16), its X floats and its Y floats, little-endian.
QByteArray xyPairSpc(const QVector<int> &pointsPerSubfile)
{
    // Zeroed, so the header fields not set below read as 0, the point count among them.
    QByteArray bytes(512, '\0');
    bytes[0] = char(0x80 | 0x40 | 0x04);
    bytes[1] = 'K';
    bytes[3] = char(0x80);
    const quint32 subfiles = quint32(pointsPerSubfile.size());
    // Copied in the machine's byte order, which is the file's little-endian order on a
    // little-endian machine.
    memcpy(bytes.data() + 24, &subfiles, 4);
    for (int s = 0; s < pointsPerSubfile.size(); ++s) {
        QByteArray sub(32, '\0');
        sub[1] = char(0x80);
        const quint16 index = quint16(s);
        memcpy(sub.data() + 2, &index, 2);
        const quint32 n = quint32(pointsPerSubfile[s]);
        memcpy(sub.data() + 16, &n, 4);
        bytes += sub;
        // All x values of a subfile come first, then all its y values: x 400, 402.5, 405 and on, y
        // 100, 101, 102 and on. With 128 points the subfile takes 32 + 2 * 4 * 128 = 1056 bytes.
        for (int axis = 0; axis < 2; ++axis) {
            for (int i = 0; i < pointsPerSubfile[s]; ++i) {
                const float v = axis == 0 ? 400.0f + 2.5f * i : 100.0f + i;
                bytes += QByteArray(reinterpret_cast<const char *>(&v), 4);
            }
        }
    }
    return bytes;
}
} // namespace

TEST_F(SpectrumImport, XYPairSpcFilesAreNamedWithTheirLayout)
{
    const QString one = write("pairs.spc", xyPairSpc({128}));
    // Subfiles of unequal length: the message gives the count of 2 and the 64 points of the first.
    const QString two = write("two.spc", xyPairSpc({64, 32}));
    const QString good = writeSpc("good.spc", {1, 2, 3}, {4, 5, 6});
    reader->importSpectrumFiles(".SPC", {one, good, two}, ImportAxisWavelength);
    ASSERT_EQ(host->store.count(), 1);
    EXPECT_EQ(record(0).value("name").toString(), "good.spc");
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].text,
              "以下文件无法导入：\n" + one +
                  "：it holds X-Y pairs: 1 subfile(s), each with its own X values, 128 point(s) in the first; only "
                  "files with one X axis for all subfiles are read\n" +
                  two +
                  "：it holds X-Y pairs: 2 subfile(s), each with its own X values, 64 point(s) in the first; only "
                  "files with one X axis for all subfiles are read");
}

// A JCAMP-DX file of several data blocks gives a record per block, named by the file and the
// block's own TITLE, or else by the file and the block's number, on the axis its XUNITS name.
TEST_F(SpectrumImport, JcampBlocksBecomeRecordsOfTheirOwn)
{
    // The outer title "uv run" goes into no name. The second block has no title, so it is named by
    // its number. The x values are evenly spaced from FIRSTX to LASTX: (1100 - 190) / 2 = 455,
    // hence 190, 645, 1100.
    const QString link = write("link.jdx",
                               "##TITLE=uv run\r\n##JCAMP-DX=5.01\r\n##DATA TYPE=LINK\r\n##BLOCKS=2\r\n"
                               "##TITLE=absorbance\r\n##XUNITS=NANOMETERS\r\n##FIRSTX=190\r\n##LASTX=1100\r\n"
                               "##NPOINTS=3\r\n##XYDATA=(X++(Y..Y))\r\n190 1 2 3\r\n##END=\r\n"
                               "##BLOCK_ID=2\r\n##XUNITS=NANOMETERS\r\n##FIRSTX=190\r\n##LASTX=1100\r\n"
                               "##NPOINTS=3\r\n##XYDATA=(X++(Y..Y))\r\n190 0.1 0.2 0.3\r\n##END=\r\n##END=\r\n");
    const QString blocks = TestSupport::testDataDir() + "/samples/jcamp/blckpac1.jdx";
    // Has a block but no spectrum in it, just a peak table, so the file is refused as a whole.
    const QString empty = write("empty-link.jdx", "##TITLE=links only\r\n##DATA TYPE=LINK\r\n##BLOCKS=1\r\n"
                                                  "##TITLE=peaks\r\n##PEAK TABLE=(XY..XY)\r\n1,2\r\n##END=\r\n##END=\r\n");
    // Told Raman shift, yet the NANOMETERS of the blocks put the values on the wavelength axis.
    reader->importSpectrumFiles("JCAMP - DX(*.dx *.jdx)", {link, blocks, empty}, ImportAxisRamanShift);
    ASSERT_EQ(host->store.count(), 2 + 5);
    EXPECT_EQ(record(0).value("name").toString(), "link.jdx - absorbance");
    EXPECT_EQ(record(1).value("name").toString(), "link.jdx 2");
    EXPECT_EQ(host->store.arraysOf(0).wavelengths, (QVector<double>{190, 645, 1100}));
    EXPECT_EQ(host->store.arraysOf(1).wavelengths, (QVector<double>{190, 645, 1100}));
    EXPECT_EQ(host->store.arraysOf(0).rawSpectra, (QVector<double>{1, 2, 3}));
    EXPECT_EQ(host->store.arraysOf(1).rawSpectra, (QVector<double>{0.1, 0.2, 0.3}));
    // Five blocks of 700 → 350 nm in 2 nm steps, each its own record with its own title.
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(record(2 + k).value("name").toString(),
                  QString("blckpac1.jdx - Aquation of trans-[Co(en)2Cl2]+ (t%1)").arg(k + 1));
        // (700 - 350) / 2 + 1 = 176 points.
        ASSERT_EQ(host->store.arraysOf(2 + k).wavelengths.size(), 176);
        EXPECT_EQ(host->store.arraysOf(2 + k).wavelengths.first(), 700);
        EXPECT_EQ(host->store.arraysOf(2 + k).wavelengths.last(), 350);
    }
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].text, "以下文件无法导入：\n" + empty +
                                            "：它是复合（LINK）文件，其数据块中没有谱图：没有 XYDATA 或 XYPOINTS 数据。");
}

// Blocks of one title (a spectrum and its variance, say) are told apart by their own data type,
// then their y unit, then their number: no two records of a file share a name.
TEST_F(SpectrumImport, JcampBlocksOfOneTitleGetNamesOfTheirOwn)
{
    // Builds one data block; an empty type or unit leaves its label out, so that two blocks differ
    // in just the label a case is about.
    auto block = [](const char *title, const char *type, const char *yUnits) {
        QByteArray b = QByteArray("##TITLE=") + title + "\r\n";
        if (*type)
            b += QByteArray("##DATA TYPE=") + type + "\r\n";
        if (*yUnits)
            b += QByteArray("##YUNITS=") + yUnits + "\r\n";
        return b + "##XUNITS=NANOMETERS\r\n##FIRSTX=200\r\n##LASTX=202\r\n##NPOINTS=3\r\n"
                   "##XYDATA=(X++(Y..Y))\r\n200 1 2 3\r\n##END=\r\n";
    };
    const QByteArray head = "##TITLE=tree\r\n##JCAMP-DX=5.01\r\n##DATA TYPE=LINK\r\n##BLOCKS=2\r\n";
    // Title and unit are the same here, so the data type tells the blocks apart. The next file has
    // no types and differs in the unit; the third has nothing that differs and falls back on the
    // numbers.
    const QString byType = write("tree-uv.jdx", head + block("tree", "UV/VIS SPECTRUM", "ABSORBANCE") +
                                                    block("tree", "VARIANCE", "ABSORBANCE") + "##END=\r\n");
    const QString byUnit = write("two-units.jdx", head + block("tree", "", "ABSORBANCE") +
                                                      block("tree", "", "TRANSMITTANCE") + "##END=\r\n");
    const QString alike = write("alike.jdx", head + block("same", "", "") + block("same", "", "") + "##END=\r\n");
    reader->importSpectrumFiles("JCAMP - DX(*.dx *.jdx)", {byType, byUnit, alike}, ImportAxisWavelength);
    ASSERT_EQ(host->store.count(), 6);
    const QStringList want{"tree-uv.jdx - tree, UV/VIS SPECTRUM", "tree-uv.jdx - tree, VARIANCE",
                           "two-units.jdx - tree, ABSORBANCE",    "two-units.jdx - tree, TRANSMITTANCE",
                           "alike.jdx - same, 1",                 "alike.jdx - same, 2"};
    for (int i = 0; i < want.size(); ++i)
        EXPECT_EQ(record(i).value("name").toString(), want[i]) << i;
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

// Every subfile of a multi-spectrum SPC file is a record, named with its number; one that does
// not read is told with the count of those that did.
TEST_F(SpectrumImport, SpcSubfilesBecomeRecords)
{
    const QString multi = TestSupport::testDataDir() + "/samples/spc/m_evenz.spc";
    reader->importSpectrumFiles("SPC File(*.spc)", {multi}, ImportAxisRamanShift);
    ASSERT_EQ(host->store.count(), 32);
    EXPECT_TRUE(prompter.prompts.isEmpty());
    for (int k = 0; k < 32; ++k) {
        EXPECT_EQ(record(k).value("name").toString(), QString("m_evenz.spc (%1)").arg(k + 1));
        // x type 3: nanometres, 200 to 800.
        ASSERT_EQ(host->store.arraysOf(k).wavelengths.size(), 171);
        EXPECT_FLOAT_EQ(float(host->store.arraysOf(k).wavelengths.first()), 200.0f);
        EXPECT_FLOAT_EQ(float(host->store.arraysOf(k).wavelengths.last()), 800.0f);
    }
    // First and last differ, so it is not one subfile read 32 times.
    EXPECT_NE(host->store.arraysOf(0).rawSpectra, host->store.arraysOf(31).rawSpectra);

    // Cut in the middle of the third subfile: two are read, and the operator is told so.
    QByteArray bytes = readBytes(multi);
    const int subfile = 32 + 4 * 171;
    // 512 bytes of main header, two whole subfiles of 32 + 4 * 171 = 716 bytes, then 40 bytes of
    // the third: its own header and two of its values, 1984 bytes in all.
    bytes.truncate(512 + 2 * subfile + 40);
    const QString cut = write("cut.spc", bytes);
    prompter.prompts.clear();
    reader->importSpectrumFiles("SPC File(*.spc)", {cut}, ImportAxisRamanShift);
    ASSERT_EQ(host->store.count(), 34);
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_TRUE(prompter.prompts[0].text.contains(cut + "：2 of 32 spectra read; spectrum 3: "))
        << prompter.prompts[0].text.toStdString();
}

// The unit a text caption names decides the axis; without one the kind the import was told holds.
TEST_F(SpectrumImport, CaptionUnitsDecideTheAxis)
{
    const QString raman = write("r.csv", "Raman Shift,Count\n1000,1\n1500,2\n");
    // The word says wavelength and the unit says wavenumber: the unit wins, and "raman" in NAME is
    // not taken for an axis.
    const QString wn = write("k.txt", "##NAME:raman\n##X_AXIS:Wavelength(cm-1)\n##Y_AXIS:ORIGINAL\n"
                                      "##>>>>>Begin Processed Spectral Data<<<<<\n1000,1\n1500,2\n");
    const QString plain = write("p.csv", "1000,1\n1500,2\n");
    reader->importSpectrumFiles("CSV", {raman, plain}, ImportAxisWavelength);
    reader->importSpectrumFiles("TXT", {wn}, ImportAxisWavelength);
    // The records follow the calls: the Raman CSV, the CSV without a caption, then the TXT.
    ASSERT_EQ(host->store.count(), 3);
    EXPECT_EQ(host->store.arraysOf(0).ramanShifts, (QVector<double>{1000, 1500}));
    EXPECT_EQ(host->store.arraysOf(1).wavelengths, (QVector<double>{1000, 1500}));
    EXPECT_EQ(host->store.arraysOf(2).wavenumbers, (QVector<double>{1000, 1500}));
}

// A file whose x runs downward (this FT-Raman SPC file runs from 3997 to -3006 cm-1) is drawn as
// its points are: the plotted curve holds the file's points in order of x, as an independent
// reader reads them, not one vertical line.
TEST_F(SpectrumImport, DescendingFileIsDrawnPointForPoint)
{
    const QString path = TestSupport::testDataDir() + "/samples/spc/RAMAN.SPC";
    QFile script(TestSupport::sourceDir() + "/tests/fileformats/spectrum_reader.py");
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    bool ok = false;
    // The expected points come from a separate Python reader, so an error in the program's own SPC
    // reader cannot hide in both sides of the comparison.
    const QString out = TestSupport::runPython(QString::fromUtf8(script.readAll()), {path}, &ok);
    ASSERT_TRUE(ok) << out.toStdString();
    const QJsonObject file = QJsonDocument::fromJson(out.toUtf8()).array().at(0).toObject();
    std::vector<std::pair<double, double>> points;
    const QJsonArray xs = file.value("x").toArray();
    const QJsonArray ys = file.value("y").toArray();
    for (int i = 0; i < xs.size(); ++i)
        points.emplace_back(xs[i].toDouble(), ys[i].toDouble());
    ASSERT_EQ(points.size(), 3632u);
    // The test rests on this: a file that ran upward would pass without showing anything about
    // reordering.
    ASSERT_GT(points.front().first, points.back().first);
    // Pairs sort by x, and by y where x is equal, to match the plot's data container, which is
    // kept sorted by key.
    std::sort(points.begin(), points.end());

    ConfigManager::getInstance()->setXAxisType(XAXIS_RAMAN_SHIFT);
    // Workbench and plotter each have a display mode to set; both get the raw one, as the expected
    // points are the file's raw values.
    host->workbench.setDisplayMode(DISPLAY_RAW);
    host->spectrumPlotter().setDisplayMode(DISPLAY_RAW);
    reader->importSpectrumFiles("SPC File(*.spc)", {path}, ImportAxisWavelength);
    ASSERT_EQ(host->store.count(), 1);
    host->spectrumPlotter().plotSpectra(&host->plot, {record(0).value("id").toUuid()}, false);
    ASSERT_EQ(host->plot.graphCount(), 1);
    const QSharedPointer<QCPGraphDataContainer> data = host->plot.graph(0)->data();
    ASSERT_EQ(data->size(), int(points.size()));
    int i = 0;
    for (auto it = data->constBegin(); it != data->constEnd(); ++it, ++i) {
        // The file's x are evenly spaced single-precision values; y single-precision floats.
        EXPECT_NEAR(it->key, points[std::size_t(i)].first, 1e-3) << i;
        // A relative tolerance for values above 1 and an absolute one of 1e-6 below: a value of
        // 50000 may be off by 0.05.
        EXPECT_NEAR(it->value, points[std::size_t(i)].second, 1e-6 * std::max(1.0, std::fabs(it->value))) << i;
    }
    EXPECT_NEAR(data->constBegin()->key, -3005.956, 1e-2);
    EXPECT_NEAR((data->constEnd() - 1)->key, 3996.823, 1e-2);
}

namespace {
// A file of the given size that holds no data blocks (a sparse file): no disk is spent on it.
QString sparseFile(const QString &path, qint64 size)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // Extending the empty file makes all of its content read as zero bytes.
    EXPECT_TRUE(file.resize(size));
    return path;
}
} // namespace

TEST_F(SpectrumImport, FilesOverTheBoundAreRefusedBeforeTheyAreRead)
{
    const QString good = write("good.csv", "500,1\n501,2\n");
    reader->importSpectrumFiles("CSV", {good}, ImportAxisWavelength);
    ASSERT_EQ(host->store.count(), 1);
    // Kept to show at each refusal that the record already there is not touched.
    const QVector<double> kept = host->store.arraysOf(0).rawSpectra;
    // The good import may have left labels, and an empty list is the sign below that no read
    // began.
    prompter.progressLabels.clear();

    struct Case
    {
        const char *name, *type;
        qint64 size;
    };
    // Made 64 bits wide before it is multiplied: 2 GiB does not fit in a 32-bit int.
    const qint64 gib = qint64(1) << 30;
    for (const Case c : {Case{"big.csv", "CSV File(*.csv)", 2 * gib}, Case{"big.txt", "TXT File(*.txt)", 2 * gib + 1},
                         Case{"big.jdx", "JCAMP - DX(*.dx *.jdx)", 2 * gib}, Case{"big.spc", "SPC File(*.spc)", 2 * gib},
                         Case{"big.mic", "MIC File(*.mic)", 2 * gib}, Case{"huge.jdx", "JCAMP", 6 * gib},
                         Case{"edge.csv", "CSV", ImportFileRead::MaxBytes + 1}}) {
        SCOPED_TRACE(c.name);
        prompter.prompts.clear();
        const QString path = sparseFile(dir + "/" + c.name, c.size);
        reader->importSpectrumFiles(c.type, {path}, ImportAxisWavelength);
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].kind, "warning");
        // 2 GiB, for example, shows as 2147483648 / 1048576 = 2048.0 MB.
        EXPECT_EQ(prompter.prompts[0].text,
                  "以下文件无法导入：\n" + path
                      + QStringLiteral("：文件有 %1 MB，超过导入可读的 256.0 MB，未读取。")
                            .arg(QString::number(double(c.size) / (1 << 20), 'f', 1)));
        // The read never started, and the session keeps its records.
        EXPECT_TRUE(prompter.progressLabels.isEmpty());
        ASSERT_EQ(host->store.count(), 1);
        EXPECT_EQ(host->store.arraysOf(0).rawSpectra, kept);
        QFile::remove(path);
    }
}

// The bound itself is still allowed: together with the test above, which refuses one byte more,
// this fixes where the limit lies.
TEST_F(SpectrumImport, FilesAtTheBoundAreReadOffTheWindowThread)
{
    // A file of zeros just at the bound is read whole, with a progress window, and holds no point.
    const QString path = sparseFile(dir + "/zeros.csv", ImportFileRead::MaxBytes);
    // The window's thread goes on handling its events while the file is read.
    bool returned = false;
    bool handledDuringTheRead = false;
    // The timer fires when the event loop next runs. If that happens during the import, returned
    // is still false and the flag is set; if the import blocked the thread, the timer would not
    // have fired by the time of the check and the flag would stay false.
    QTimer::singleShot(0, [&] { handledDuringTheRead = !returned; });
    reader->importSpectrumFiles("CSV", {path}, ImportAxisWavelength);
    returned = true;
    EXPECT_TRUE(handledDuringTheRead);
    EXPECT_EQ(prompter.progressLabels, QStringList{QStringLiteral("正在读取 zeros.csv …")});
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].text, "以下文件无法导入：\n" + path + "：文件含有零字节，不是文本文件（CSV、TXT）。");
    EXPECT_EQ(host->store.count(), 0);
}

TEST_F(SpectrumImport, CancelledReadsAddNothing)
{
    const QString a = write("a.csv", "500,1\n501,2\n");
    const QString b = write("b.jdx", jcampS7);
    // The prompter cancels one progress window, that of a.csv; the count is used up by the time
    // b.jdx is read.
    prompter.progressCancels = 1;
    reader->importSpectrumFiles("CSV", {a, b}, ImportAxisWavelength);
    // The cancelled file adds nothing; the next one still reads.
    ASSERT_EQ(host->store.count(), 1);
    EXPECT_EQ(record(0).value("name").toString(), "b.jdx");
    // At least one: b.jdx also has a value below the floor to tell of.
    ASSERT_GE(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "warning");
    EXPECT_EQ(prompter.prompts[0].text, "以下文件无法导入：\n" + a + "：导入已取消，文件未读取。");
}

TEST_F(SpectrumImport, NonFiniteValuesAreRefused)
{
    std::vector<float> x{500, 501, 502}, y{1, std::numeric_limits<float>::quiet_NaN(), 3};
    const QString spcY = writeSpc("nan-y.spc", x, y);
    const QString spcX = writeSpc("inf-x.spc", {500, std::numeric_limits<float>::infinity(), 502}, {1, 2, 3});
    const QString csv = write("nan.csv", "Wavelength,Intensity\n500,1\n501,nan\n502,3\n");
    const QString csvFirst = write("inf.csv", "inf,1\n501,2\n");
    const QString txt = write("inf.txt", "500 1\n501 -inf\n");
    const QString mic = write("nan.mic", "##ROW:1\n##COLUMN:1\n##X_AXIS:WAVELENGTH\n##BEGIN\naxis,500,501,502\np,1,nan,3\n");
    const QString good = write("good.csv", "500,1\n501,2\n");
    // Given as CSV, but each file is read by its own ending, the SPC and MIC ones included.
    reader->importSpectrumFiles("CSV", {spcY, spcX, csv, csvFirst, txt, mic, good}, ImportAxisWavelength);
    // A y of NaN in a text file is the automatic files' mark of a value not measured: that point
    // is left out and named; every other NaN or infinity refuses its file.
    ASSERT_EQ(host->store.count(), 2);
    EXPECT_EQ(record(0).value("name").toString(), "nan");
    // The point at 501 is left out, so two of the three values remain.
    EXPECT_EQ(host->store.arraysOf(0).rawSpectra, (QVector<double>{1, 3}));
    EXPECT_EQ(record(1).value("name").toString(), "good");
    ASSERT_EQ(prompter.prompts.size(), 2);
    // Points count from 1, so the NaN in {1, NaN, 3} is point 2.
    const auto line = [](const QString &path, int point) {
        return path + QStringLiteral("：第 %1 个点的值不是有限数（NaN 或无穷大），文件未导入。").arg(point);
    };
    // The first line of "inf.csv" is taken as point 1 and refused, not passed over as a caption
    // because of its letters.
    EXPECT_EQ(prompter.prompts[0].text,
              QStringList({"以下文件无法导入：", line(spcY, 2), line(spcX, 2), line(csvFirst, 1),
                           line(txt, 2),
                           mic + QStringLiteral("：第 1 行第 1 列的扫描点的第 2 个值不是有限数（NaN 或无穷大），文件未导入。")})
                  .join("\n"));
    EXPECT_EQ(prompter.prompts[1].text,
              QStringList({"以下文件导入时数值被改动：", csv + QStringLiteral("：1 个点的值为 NaN（未测得），未导入：第 3 行。")})
                  .join("\n"));
}

TEST_F(SpectrumImport, TheFileEndingChoosesTheReader)
{
    // The folder's name says nothing; the ending, in any case, says all; the chosen type only
    // decides for a file whose ending names no reader.
    ASSERT_TRUE(QDir().mkpath(dir + "/csvdata"));
    const QString spc = dir + "/csvdata/e.SPC";
    {
        Gramsspc file;
        ASSERT_TRUE(file.open(spc.toUtf8().toStdString(), std::ios::out));
        file.setXType(13);
        file.setYType(2);
        const float xs[] = {500, 501, 502}, ys[] = {4, 5, 6};
        ASSERT_TRUE(file.putXYValues(3, xs, ys));
    }
    const QString jdx = write("s.DX", jcampS7);
    const QString jcamp = write("s.jcamp", jcampS7);
    const QString csv = write("c.CSV", "500,1\n501,2\n");
    const QString bare = write("plain", "500,7\n501,8\n");
    reader->importSpectrumFiles("JCAMP", {spc, jdx, csv, jcamp, bare}, ImportAxisWavelength);
    // The file without an ending is given twice: refused under JCAMP, read under TXT. This makes
    // the fifth record.
    reader->importSpectrumFiles("TXT File(*.txt)", {bare}, ImportAxisWavelength);
    ASSERT_EQ(host->store.count(), 5);
    EXPECT_EQ(topLevelTexts(), (QStringList{"e.SPC", "s.DX", "c", "s.jcamp", "plain"}));
    EXPECT_EQ(host->store.arraysOf(0).rawSpectra, (QVector<double>{4, 5, 6}));
    EXPECT_EQ(host->store.arraysOf(4).rawSpectra, (QVector<double>{7, 8}));
    // Given as JCAMP-DX, the file without an ending did not read as one.
    ASSERT_GE(prompter.prompts.size(), 1);
    // The two JCAMP files bring a message about a raised value as well, so the refusal is looked
    // for in the last message or, failing that, in all of them.
    EXPECT_TRUE(prompter.prompts.last().text.startsWith("以下文件无法导入：\n" + bare + "：")
                || prompter.texts().join("\n").contains(bare + "："))
        << prompter.texts().join("|").toStdString();
}

TEST(ImportFileRead, FilesThatChangeWhileReadAreRefused)
{
    const QString dir = TestSupport::makeTempDir("import-change");
    const QString path = dir + "/grow.csv";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 12 MiB of zero bytes. readWhole() takes bytes of any kind; the refusal of zero bytes in
        // a text file belongs to a later step.
        ASSERT_TRUE(file.resize(qint64(12) << 20));
    }
    struct Case
    {
        const char *what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"grows", [&] {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("500,1\n");
         }},
        {"rewritten in place", [&] {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             // The size stays as it was, so the modification time, moved back an hour, is the one
             // sign of the change.
             ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                                          QFileDevice::FileModificationTime));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes;
        // Stays false, so that the changed file is the one reason the read can give for its
        // refusal.
        std::atomic<bool> cancel{false};
        bool changed = false;
        // The file is changed while its first blocks are read.
        const QString why = ImportFileRead::readWhole(path, bytes, cancel, [&](int) {
            // The callback may come many times; the file is changed at the first one alone.
            if (!changed) {
                changed = true;
                c.change();
            }
        });
        EXPECT_TRUE(changed);
        EXPECT_EQ(why, QStringLiteral("文件在读取时被改动（大小或修改时间不同），未导入。"));
        // A failed read leaves no bytes behind, so a caller cannot take part of a file for the
        // whole.
        EXPECT_TRUE(bytes.isEmpty());
    }
    // Left alone, it reads whole.
    QByteArray bytes;
    std::atomic<bool> cancel{false};
    EXPECT_EQ(ImportFileRead::readWhole(path, bytes, cancel, {}), QString());
    // Compared with the size on disk, since the first case has left the file 6 bytes longer:
    // 12582912 + 6.
    EXPECT_EQ(qint64(bytes.size()), QFileInfo(path).size());
}

TEST(ImportFileRead, KindsByEnding)
{
    using ImportFileRead::Kind;
    struct Case
    {
        const char *path;
        Kind kind;
    };
    // Case does not matter, folder names do not count and the last ending decides: "b.spc.bak"
    // ends in "bak" and is unknown, and so is "b" in a folder named "csv".
    for (const Case c : {Case{"/a/b.jdx", Kind::Jcamp}, Case{"/a/b.DX", Kind::Jcamp}, Case{"b.JCAMP", Kind::Jcamp},
                         Case{"/jcamp/b.csv", Kind::Text}, Case{"/x/b.TXT", Kind::Text}, Case{"/csvdata/b.spc", Kind::Spc},
                         Case{"b.Mic", Kind::Mic}, Case{"/csv/b", Kind::Unknown}, Case{"/a.spc/b.png", Kind::Unknown},
                         Case{"b.spc.bak", Kind::Unknown}})
        EXPECT_EQ(ImportFileRead::kindOfPath(c.path), c.kind) << c.path;
}

// Every refusal is a sentence of the interface's language: no English inside a Chinese box, no
// Chinese inside an English one.
TEST_F(SpectrumImport, RefusalsSpeakTheInterfacesLanguage)
{
    const QString big = sparseFile(dir + "/big.csv", qint64(2) << 30);
    const QString badVersion = write("bad.spc", QByteArray(600, 'z'));
    const QString nanSpc = writeSpc("nan.spc", {500, 501, 502}, {1, std::numeric_limits<float>::quiet_NaN(), 3});
    // A file whose header gives no point.
    QByteArray noPoints = readBytes(writeSpc("none.spc", {500}, {1}));
    // Bytes 4 to 7 of the header hold the point count; set to zero, they give a file without a
    // point, written over the first one under the same name.
    noPoints.replace(4, 4, QByteArray(4, '\0'));
    const QString onePoint = write("none.spc", noPoints);
    const QString captions = write("captions.csv", "X,Y,Z\n1,2,3\n");
    const QString unknown = write("notes.png", "1,2\n");
    const QString nanJcamp = write("nan.jdx", "##TITLE=t\r\n##XYDATA=(X++(Y..Y))\r\n1 5 nan\r\n##END=\r\n");
    const QString short_ = write("short.jdx", "##TITLE=t\r\n##NPOINTS=3\r\n##XYDATA=(X++(Y..Y))\r\n1 5 6\r\n##END=\r\n");
    const QString odd = write("odd.jdx", "##TITLE=t\r\n##XYDATA=(X++(Y..Y))\r\n1 5 6\r\n2 zz\r\n##END=\r\n");
    const QStringList paths{big, badVersion, nanSpc, onePoint, captions, unknown, nanJcamp, short_, odd, dir + "/gone.csv"};
    // Looks for ideographs from U+4E00 to U+9FFF. The full-width colon lies outside that range, so
    // the separator does not make a line Chinese.
    const auto hasChinese = [](const QString &text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
    };
    // Three letters in a row count as a word; shorter ones such as x and y are let through.
    const auto hasWord = [](const QString &text) { return text.contains(QRegularExpression("[A-Za-z]{3,}")); };
    // By the checks below, 3 must answer in English, while 1 and 2 must answer in Chinese.
    for (const int language : {1, 2, 3}) {
        SCOPED_TRACE(language);
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, language));
        QCoreApplication::installTranslator(&translator);
        prompter.prompts.clear();
        // As dropped: each file by its own ending, none by a chosen type.
        reader->importSpectrumFiles(QString(), paths, ImportAxisWavelength);
        // Taken out before the next assertion that can leave the test, so that a failure does not
        // carry the language on.
        QCoreApplication::removeTranslator(&translator);
        ASSERT_EQ(prompter.prompts.size(), 1);
        const QStringList lines = prompter.prompts[0].text.split('\n');
        // Ten refused files and the heading make eleven lines, so line i + 1 belongs to path i.
        ASSERT_EQ(lines.size(), paths.size() + 1) << prompter.prompts[0].text.toStdString();
        EXPECT_EQ(language == 3, !hasChinese(lines[0])) << lines[0].toStdString();
        for (int i = 0; i < paths.size(); ++i) {
            ASSERT_TRUE(lines[i + 1].startsWith(paths[i] + "：")) << lines[i + 1].toStdString();
            // Drops the path and the one separator character, which is the same in each language.
            QString cause = lines[i + 1].mid(paths[i].size() + 1);
            if (language == 3)
                EXPECT_FALSE(hasChinese(cause)) << cause.toStdString();
            else
                // Format names and a quote of the file's own text aside, no English word.
                EXPECT_TRUE(hasChinese(cause)
                            && !hasWord(QString(cause).remove(QRegularExpression("SPC|JCAMP|CSV|TXT|MIC|NaN|NPOINTS|XYDATA|XYPOINTS|“[^”]*”|「[^」]*」"))))
                    << cause.toStdString();
        }
    }
    EXPECT_EQ(host->store.count(), 0);
}

// An SPC file is read in place: one rewritten between its spectra (a new modification time,
// or bytes added) gives no spectrum at all, not a mix of old and new ones.
TEST_F(SpectrumImport, SpcFilesThatChangeWhileReadAreRefused)
{
    const QString sample = TestSupport::testDataDir() + "/samples/spc/m_evenz.spc";
    struct Case
    {
        const char *what;
        std::function<void(const QString &)> change;
    };
    const Case cases[] = {
        {"touched", [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-7200),
                                          QFileDevice::FileModificationTime));
         }},
        {"grown", [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write(QByteArray(64, '\0'));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir + "/" + c.what + ".spc";
        // QFile::copy() does not overwrite, so a file left at this path would make it fail.
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(sample, path));
        std::atomic<bool> cancel{false};
        int calls = 0;
        FileReaderImport::SpcRead read;
        // The file changes after the third of its 32 spectra.
        const QString why = FileReaderImport::readSpc(*reader, path, cancel, [&](int) {
            // readSpc() is called directly, so the callback can change the file at a known point:
            // it comes once for each spectrum, and the third call makes the change.
            if (++calls == 3)
                c.change(path);
        }, read);
        // All 32 spectra are still gone through after the change; the refusal comes in the
        // returned text.
        EXPECT_EQ(calls, 32);
        EXPECT_EQ(why, QStringLiteral("文件在读取时被改动（大小或修改时间不同），未导入。"));
        // The spectra read before the change are not handed out either.
        EXPECT_TRUE(read.ys.isEmpty());
    }
    // Left alone, it reads whole; a cancel stops it between spectra.
    FileReaderImport::SpcRead read;
    std::atomic<bool> cancel{false};
    EXPECT_EQ(FileReaderImport::readSpc(*reader, sample, cancel, {}, read), QString());
    EXPECT_EQ(read.ys.size(), 32);
    FileReaderImport::SpcRead stopped;
    // The flag is set from within the first progress call, so the read is stopped with part of the
    // file already done.
    EXPECT_EQ(FileReaderImport::readSpc(*reader, sample, cancel, [&](int) { cancel = true; }, stopped),
              QStringLiteral("导入已取消，文件未读取。"));
}

// A MIC file's missing mark is told in the interface's language, the mark itself as the file
// writes it.
TEST_F(SpectrumImport, MicRefusalsSpeakEveryInterfaceLanguage)
{
    // One row for each language, with the sentence expected for each missing mark. The mark itself
    // reads the same in all three rows, and the words round it change.
    const struct
    {
        int language;
        const char *axis;
        const char *column;
        const char *row;
    } cases[] = {
        {1, "缺少 ##X_AXIS:WAVELENGTH 大写标记", "缺少 ##COLUMN: 大写标记", "缺少 ##ROW: 大写标记"},
        {2, "缺少 ##X_AXIS:WAVELENGTH 大寫標記", "缺少 ##COLUMN: 大寫標記", "缺少 ##ROW: 大寫標記"},
        {3, "Missing the upper-case mark ##X_AXIS:WAVELENGTH", "Missing the upper-case mark ##COLUMN:",
         "Missing the upper-case mark ##ROW:"},
    };
    // Each file lacks one mark and has the other two, in the order of the table: axis, column,
    // row.
    const QString noAxis = write("noaxis.mic", "##ROW:2\n##COLUMN:1\n##BEGIN\na,1,2\n");
    const QString noColumn = write("nocol.mic", "##ROW:2\n##X_AXIS:RAMAN\n##BEGIN\na,1,2\n");
    const QString noRow = write("norow.mic", "##COLUMN:1\n##X_AXIS:RAMAN\n##BEGIN\na,1,2\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, c.language));
        QCoreApplication::installTranslator(&translator);
        prompter.prompts.clear();
        // One call for each file: a missing mark ends its call, so a single call with all three
        // would give the first message alone.
        for (const QString &path : {noAxis, noColumn, noRow})
            reader->importSpectrumFiles(".mic", {path}, ImportAxisWavelength);
        QCoreApplication::removeTranslator(&translator);
        EXPECT_EQ(prompter.texts(), (QStringList{QString::fromUtf8(c.axis), QString::fromUtf8(c.column), QString::fromUtf8(c.row)}));
    }
}
