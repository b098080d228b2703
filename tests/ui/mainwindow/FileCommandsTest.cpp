/*
 * Checks the window's file commands, from the rules that decide an import's x axis to the files,
 * clipboard text and pages that come out. The rules are tested first as plain functions on tables
 * of input; after that real windows are opened and driven through the same calls that the menus
 * and drops use. A scripted prompter stands in for the operator: a test queues paths, filters and
 * button answers, runs a command and then reads back which prompts came, in which order. What the
 * window should start with is put into the store before it is opened, and a test that needs a
 * fresh start drops the window in between. Written files are judged by reading them back, partly
 * with outside tools.
 */
#include "MainWindowFixture.h"

#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/mainwindow/OperatePanel.h"
#include "ui/mainwindow/SpectrumImportRules.h"
#include "ui/plots/SpectrumPlotter.h"
#include "records/SpectrumRecord.h"
#include "ui/plots/VisualizePanel.h"
#include "WriterTargetChecks.h"
#include "PlotOf.h"

#include <QClipboard>
#include <QDir>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QPushButton>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>
#include "ui/plots/QcpInclude.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include "MainWindowProbe.h"

namespace {

using SpectrumImportRules::Source;

const QString WavelengthQuestion =
    QString::fromUtf8("当前X轴处于波长模式，请确认导入文件中包含【波长】信息，确认继续导入吗？");
// Pixels are the one axis whose question depends on the way in: the dialog asks about Raman
// shifts, a drop about pixels. With either text the numbers are then taken as Raman shifts.
const QString PixelDialogQuestion =
    QString::fromUtf8("当前X轴处于像素模式，请确认导入文件中包含【拉曼位移】信息，确认继续导入吗？");
const QString PixelDropQuestion =
    QString::fromUtf8("当前X轴处于像素模式，请确认导入文件中包含【像素】信息，确认继续导入吗？");
const QString RamanQuestion =
    QString::fromUtf8("当前X轴处于拉曼位移模式，请确认导入文件中包含【拉曼位移】信息，确认继续导入吗？");
const QString WavenumberQuestion =
    QString::fromUtf8("当前X轴处于波数模式，请确认导入文件中包含【波数】信息，确认继续导入吗？");
const QString WrongType = QString::fromUtf8("当前导入文件类型错误！仅支持JCAMP、CSV、TXT、SPC、MIC类型的文件");
// Every entry imports: no empty last one.
const QString ImportFilter =
    "CSV File(*.csv);; JCAMP - DX(*.dx *.jdx);; TXT File(*.txt);; MIC File(*.mic);; SPC File(*.spc)";

// Runs a tool to its end and returns what it wrote to standard output. The result in ok is true
// only if the tool ended within 60 seconds, did not crash and returned 0. Without ok a failed run
// shows up only as text that is missing from the output.
QString runTool(const QString &program, const QStringList &args, bool *ok = nullptr)
{
    QProcess p;
    p.start(program, args);
    const bool done = p.waitForFinished(60000);
    if (ok)
        *ok = done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A fatal assertion can stand only in a function that returns void, and it leaves just this
// helper, not the calling test. The bytes are written as given, so line ends and encoding are the
// caller's choice, and the file is closed on return.
void writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A file that cannot be opened reads as empty, so a check on its first bytes fails for a missing
// file too.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first bytes of a file as hex, read by Python.
QString magicOf(const QString &path)
{
    // Four bytes give eight hex digits, and trimmed() takes off the line break that print adds.
    return TestSupport::runPython("import sys; print(open(sys.argv[1],'rb').read(4).hex())", {path}).trimmed();
}

// Makes n points whose columns can be told apart. Raw counts are 100 + 10 i and the dark is 100,
// so point 3 has 130 raw and 30 after subtraction: an output that took the wrong column shows
// other numbers.
SpectrumArraySet arraysOf(int n)
{
    SpectrumArraySet a;
    for (int i = 0; i < n; ++i) {
        const double x = 500.0 + i;
        a.wavelengths << x;
        a.processedWavelengths << x;
        a.ramanShifts << x;
        a.processedRamanShifts << x;
        // 1e7 / x turns nanometres into wavenumbers: 500 gives 20000. These values fall while x
        // rises.
        a.wavenumbers << 1e7 / x;
        a.processedWavenumbers << 1e7 / x;
        a.rawSpectra << 100.0 + 10 * i;
        a.darkSpectra << 100.0;
        a.darkSubtractedSpectra << 10.0 * i;
        a.resampledSpectra << 10.0 * i;
        a.resampledDarkSpectra << 100.0;
        a.processedSpectra << 10.0 * i;
    }
    return a;
}

} // namespace

// ---- decision tables ------------------------------------------------------------------------------

TEST(SpectrumImportRulesTest, HeaderWordsPickTheUnitByGroupOrder)
{
    struct Case
    {
        const char *line;
        Source source;
        int unit;
    };
    // Wavelength words are looked for before pixel words, so "Pixel,Wavelength" is a wavelength
    // file although the pixel column stands first. The dialog knows fixed spellings only, so
    // "WaveLength" and "RaMaN" give -1, which means that no unit was found.
    const Case cases[] = {
        {"Wavelength,Intensity", Source::Dialog, XAXIS_WAVELENGTH},
        {"Wavelength,Intensity", Source::Drop, XAXIS_WAVELENGTH},
        {"WaveLength,Count", Source::Dialog, -1},
        {"wavelength,count", Source::Drop, XAXIS_WAVELENGTH}, // a drop compares the lowered line
        {"Pixel,Wavelength", Source::Dialog, XAXIS_WAVELENGTH},
        {"pixel,wavelength", Source::Drop, XAXIS_WAVELENGTH},
        {"PIXEL,Count", Source::Dialog, XAXIS_PIXEL},
        {"RAMAN shift", Source::Dialog, XAXIS_RAMAN_SHIFT},
        {"RaMaN", Source::Dialog, -1},
        {"Wavenumber", Source::Dialog, XAXIS_WAVENUMBER},
        {"x,y", Source::Drop, -1},
        {"", Source::Dialog, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SpectrumImportRules::headerAxisType(QString::fromUtf8(c.line), c.source), c.unit) << c.line;
    // Chinese words have no upper or lower case, so the dialog and the drop must agree on them.
    const QString chinese[] = {QString::fromUtf8("波长,强度"), QString::fromUtf8("像素,强度"),
                               QString::fromUtf8("拉曼位移,强度"), QString::fromUtf8("波数,强度")};
    // Runs in step with the headers above: entry i is the axis expected for header i.
    const int units[] = {XAXIS_WAVELENGTH, XAXIS_PIXEL, XAXIS_RAMAN_SHIFT, XAXIS_WAVENUMBER};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(SpectrumImportRules::headerAxisType(chinese[i], Source::Dialog), units[i]);
        EXPECT_EQ(SpectrumImportRules::headerAxisType(chinese[i], Source::Drop), units[i]);
    }
}

// The unit text decides the axis, and the data type matters where 1/CM has two meanings. An
// unknown or empty unit gives -1, so that no axis is claimed for it.
TEST(SpectrumImportRulesTest, JcampUnitsDecideTheAxis)
{
    struct Case { QString units; QString dataType; int axis; };
    // Case and outer blanks do not count, as " NM " shows. The unit must match as a whole: "nmol"
    // begins with "nm" and still gives -1.
    const QList<Case> cases = {
        {"NANOMETERS", "", XAXIS_WAVELENGTH}, {"nm", "", XAXIS_WAVELENGTH}, {" NM ", "", XAXIS_WAVELENGTH},
        {"Nanometers", "", XAXIS_WAVELENGTH}, {"nanometre", "", XAXIS_WAVELENGTH},
        {"MICROMETERS", "", XAXIS_WAVELENGTH},
        // 1/CM is a wavenumber, unless the file holds a Raman spectrum.
        {"1/CM", "INFRARED SPECTRUM", XAXIS_WAVENUMBER}, {"1/CM", "", XAXIS_WAVENUMBER},
        {"1/CM", "RAMAN SPECTRUM", XAXIS_RAMAN_SHIFT}, {"Raman Shift(cm-1)", "", XAXIS_RAMAN_SHIFT},
        {"m/z", "", -1}, {"", "", -1}, {"nmol", "", -1}, {"SECONDS", "", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SpectrumImportRules::jcampUnitAxisType(c.units, c.dataType), c.axis) << c.units.toStdString();
}

// What the file declares decides the axis; nothing declared leaves the question to the operator.
TEST(SpectrumImportRulesTest, FilesDeclareTheirAxis)
{
    const QString samples = TestSupport::testDataDir() + "/samples";
    const QString dir = TestSupport::makeTempDir("declared");
    // Called while the table below is being built, so each file exists before the loop reads it.
    // The file is closed, and with that flushed, when the lambda returns its path.
    auto write = [&dir](const QString &name, const QByteArray &text) {
        QFile f(dir + "/" + name);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return dir + "/" + name;
    };
    struct Case { QString path; QString type; int axis; };
    // The type may be a whole dialog filter or the short text of a drop. In k.txt neither the word
    // "raman" in the name nor "Wavelength" in the axis line wins: the (cm-1) makes it a wavenumber
    // file. PIXEL counts as nothing declared here, and a missing file or a folder gives -1 as
    // well.
    const QList<Case> cases = {
        {samples + "/jcamp/fixinc2.jdx", "JCAMP - DX(*.dx *.jdx)", XAXIS_WAVENUMBER},
        {samples + "/jcamp/blckpac1.jdx", "JCAMP - DX(*.dx *.jdx)", XAXIS_WAVELENGTH},
        {samples + "/spc/RAMAN.SPC", "SPC File(*.spc)", XAXIS_RAMAN_SHIFT},
        {samples + "/spc/s_evenx.spc", ".SPC", XAXIS_WAVENUMBER},
        {samples + "/spc/m_evenz.spc", "SPC File(*.spc)", XAXIS_WAVELENGTH},
        {write("w.csv", "Wavelength,Count\n500,1\n"), "CSV File(*.csv)", XAXIS_WAVELENGTH},
        {write("r.csv", QString::fromUtf8("拉曼位移,Count\n500,1\n").toUtf8()), "CSV", XAXIS_RAMAN_SHIFT},
        {write("k.txt", "##NAME:raman sample\n##X_AXIS:Wavelength(cm-1)\n##Y_AXIS:ORIGINAL\n1,2\n"),
         "TXT File(*.txt)", XAXIS_WAVENUMBER},
        {write("n.txt", "##NAME:raman sample\n##X_AXIS:PIXEL\n1,2\n"), "TXT File(*.txt)", -1},
        {write("plain.csv", "500,1\n501,2\n"), "CSV File(*.csv)", -1},
        {dir + "/missing.jdx", "JCAMP - DX(*.dx *.jdx)", -1},
        {dir, "CSV File(*.csv)", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SpectrumImportRules::declaredAxisType(c.path, c.type), c.axis) << c.path.toStdString();
}

// Only the last ending counts, so "x.spc.bak" has no type. SPC and MIC come back with a leading
// dot, while .jdx, .dx and .jcamp all become "JCAMP"; callers that compare these texts depend on
// exactly this form.
TEST(SpectrumImportRulesTest, TypeTextComesFromTheFilesOwnEnding)
{
    // The file's own ending in any case, never a folder's name.
    const QPair<QString, QString> cases[] = {
        {"/d/jcamp/a.csv", "CSV"}, {"/d/a.csv", "CSV"},       {"/d/A.CSV", "CSV"},         {"/d/a.txt", "TXT"},
        {"/d/a.SPC", ".SPC"},      {"/d/a.spc", ".SPC"},      {"/d/a.mic", ".MIC"},        {"/d/spec.jdx", "JCAMP"},
        {"/d/csv/b.spc", ".SPC"},  {"/d/a.Spc", ".SPC"},      {"", ""},                    {"/d/s.DX", "JCAMP"},
        {"/d/s.jcamp", "JCAMP"},   {"/d/csvdata/x", ""},      {"/d/x.spc.bak", ""},        {"/d/MIC/a.Txt", "TXT"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SpectrumImportRules::dropTypeText(c.first), c.second) << c.first.toStdString();
    // In a list the first file with a known ending gives the type: "notes" has none and is passed
    // over, then b.jdx decides before c.csv is looked at.
    EXPECT_EQ(SpectrumImportRules::dropTypeText(QStringList{"/d/notes", "/d/b.jdx", "/d/c.csv"}), "JCAMP");
    EXPECT_EQ(SpectrumImportRules::dropTypeText(QStringList{"/csv/notes"}), "");
    // The header rule looks at the file's ending as well: a folder called CSV does not make x.txt
    // a CSV file.
    EXPECT_FALSE(SpectrumImportRules::headerApplies("/d/CSV/x.txt"));
    EXPECT_TRUE(SpectrumImportRules::headerApplies("/d/x.Csv"));
}

TEST(SpectrumImportRulesTest, QuestionAndKindFollowTheAxis)
{
    struct Case
    {
        int unit;
        Source source;
        QString question;
        int kind;
    };
    // The numbers are the stored axis codes: 0 pixel, 1 wavelength, 2 Raman shift, 3 wavenumber.
    // Both pixel rows end in the Raman shift kind, although their questions differ.
    const Case cases[] = {
        {1, Source::Dialog, WavelengthQuestion, ImportAxisWavelength},
        {1, Source::Drop, WavelengthQuestion, ImportAxisWavelength},
        {0, Source::Dialog, PixelDialogQuestion, ImportAxisRamanShift},
        {0, Source::Drop, PixelDropQuestion, ImportAxisRamanShift},
        {2, Source::Drop, RamanQuestion, ImportAxisRamanShift},
        {3, Source::Dialog, WavenumberQuestion, ImportAxisWavenumber},
    };
    for (const Case &c : cases) {
        // Both outputs start with values that no row expects, so a call that returned true without
        // filling them would fail the comparisons.
        QString question;
        int kind = 0;
        ASSERT_TRUE(SpectrumImportRules::confirmation(c.unit, c.source, &question, &kind));
        EXPECT_EQ(question, c.question);
        EXPECT_EQ(kind, c.kind);
    }
    // A code outside 0 to 3 has no question, and the call says so with false. Null outputs are
    // passed only with such codes.
    for (int unit : {-1, 4, 99})
        EXPECT_FALSE(SpectrumImportRules::confirmation(unit, Source::Drop, nullptr, nullptr));
}

// ---- import through the window ---------------------------------------------------------------------

namespace {

// One import from start to end: the axis before, the files, what the operator would answer, and
// what the axis, the prompts and the data source must show afterwards.
struct ImportCase
{
    const char *name;
    Source source;
    QStringList files;  // names inside the case folder; .csv/.txt get the first line below
    QByteArray header;  // first line of the text files
    int startUnit;      // "xaxis_type" before the import
    QString filter;     // the dialog's chosen name filter
    // Filled in for rows that expect no question too. A question that comes unexpectedly is then
    // answered and shows up in the list of prompts.
    QMessageBox::StandardButton answer;
    // Differs from startUnit only where a file names another unit. It equals startUnit where the
    // operator was asked about the axis already shown, and where nothing was imported.
    int endUnit;
    QString question;   // empty: nothing asked
    bool wrongType;
    int imported;       // records that arrive
    int kind;           // the x kind of the first arriving record (1 nm, 2 Raman shift, 3 wavenumber)
};

} // namespace

TEST_F(MainWindowTest, ImportTakesTheDeclaredUnitOrAsksByTheAxis)
{
    const QString jdx = TestSupport::testDataDir() + "/samples/jcamp/fixinc2.jdx";
    const QString spc = TestSupport::testDataDir() + "/samples/spc/s_xy.spc";
    const QString csvFilter = "CSV File(*.csv)";
    // Reading two rows: "drop wavelength" starts on Raman shift (2), its header names wavelengths,
    // so the axis moves to 1 without a question and the numbers arrive as nanometres. "pixel
    // header" moves from 1 to 0 but still asks, and its numbers are stored as Raman shifts.
    // "dialog mixed case" finds its unit although the dialog's plain word lookup does not know
    // that spelling. Axis 7 is no known code, so nothing is asked and nothing is imported.
    const ImportCase cases[] = {
        // A header that names the unit decides the axis, and nobody is asked.
        {"drop wavelength", Source::Drop, {"data.csv"}, "Wavelength,Intensity", 2, "", QMessageBox::Yes, 1, "", false,
         1, 1},
        {"dialog wavelength", Source::Dialog, {"data.csv"}, "Wavelength,Intensity", 2, csvFilter, QMessageBox::Yes, 1,
         "", false, 1, 1},
        {"drop mixed case", Source::Drop, {"data.csv"}, "WaveLength,Count", 3, "", QMessageBox::Yes, 1, "", false, 1,
         1},
        {"dialog mixed case", Source::Dialog, {"data.csv"}, "WaveLength,Count", 2, csvFilter, QMessageBox::Yes, 1, "",
         false, 1, 1},
        {"pixel and wavelength", Source::Drop, {"data.csv"}, "Pixel,Wavelength", 3, "", QMessageBox::Yes, 1, "",
         false, 1, 1},
        {"txt caption", Source::Drop, {"data.txt"}, "Wavelength,Intensity", 3, "", QMessageBox::Yes, 1, "", false, 1,
         1},
        // A dropped JCAMP-DX file reads as its ending says; its 1/CM puts it on the wavenumber axis.
        {"dropped jdx", Source::Drop, {"spec.jdx"}, "", 1, "", QMessageBox::Yes, 3, "", false, 1, 3},
        // An infrared file in 1/CM is shown on the wavenumber axis.
        {"dialog jdx", Source::Dialog, {"spec.jdx"}, "", 1, "JCAMP - DX(*.dx *.jdx)", QMessageBox::Yes, 3, "", false,
         1, 3},
        // Without a unit the operator confirms the axis shown.
        // Each dropped file goes to the reader of its own ending.
        {"csv first with spc", Source::Drop, {"a.csv", "b.spc"}, "x,y", 1, "", QMessageBox::Yes, 1,
         WavelengthQuestion, false, 2, 1},
        {"no unit in the txt", Source::Drop, {"data.txt"}, "x,y", 3, "", QMessageBox::Yes, 3, WavenumberQuestion, false,
         1, 3},
        {"drop pixel axis", Source::Drop, {"data.csv"}, "x,y", 0, "", QMessageBox::Yes, 0, PixelDropQuestion, false, 1,
         2},
        {"dialog pixel axis", Source::Dialog, {"data.csv"}, "x,y", 0, csvFilter, QMessageBox::Yes, 0,
         PixelDialogQuestion, false, 1, 2},
        {"pixel header", Source::Drop, {"data.csv"}, "Pixel,Count", 1, "", QMessageBox::Yes, 0, PixelDropQuestion,
         false, 1, 2},
        {"answered no", Source::Drop, {"data.csv"}, "x,y", 2, "", QMessageBox::No, 2, RamanQuestion, false, 0, 0},
        {"dialog answered no", Source::Dialog, {"data.csv"}, "x,y", 3, csvFilter, QMessageBox::No, 3,
         WavenumberQuestion, false, 0, 0},
        {"unknown axis", Source::Drop, {"data.csv"}, "x,y", 7, "", QMessageBox::Yes, 7, "", false, 0, 0},
        {"dialog unknown axis", Source::Dialog, {"data.csv"}, "x,y", 7, csvFilter, QMessageBox::Yes, 7, "", false, 0,
         0},
    };
    const QByteArray body = "500,10\n501,20\n502,30\n503,20\n";
    // The x column of the body above. It must arrive unchanged in the array that the row's kind
    // selects.
    const QVector<double> csvX{500, 501, 502, 503};
    for (const ImportCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = TestSupport::makeTempDir("import");
        QStringList paths;
        for (const QString &name : c.files) {
            const QString path = folder + "/" + name;
            if (name.endsWith(".jdx"))
                ASSERT_TRUE(QFile::copy(jdx, path));
            else if (name.endsWith(".spc"))
                ASSERT_TRUE(QFile::copy(spc, path));
            else
                writeText(path, c.header + "\n" + body);
            paths << path;
        }
        // Stored before the window is opened, so that the window starts on this axis.
        store->setXAxisType(c.startUnit);
        const QString previousImportFolder = TestSupport::makeTempDir("previous");
        // The stored path names a file, while the dialog must start in that file's folder.
        store->setLastImportPath(previousImportFolder + "/old.csv");
        MainWindow *w = open();
        panelsOf(w).plotTabWidget->setCurrentIndex(1);
        // The comma keeps both calls under the if: only a dialog case starts on the first plot tab
        // with display mode 1. A drop starts with the second tab in front.
        if (c.source == Source::Dialog)
            panelsOf(w).plotTabWidget->setCurrentIndex(0), MainWindowProbe(w).workbenchState().setDisplayMode(1);
        VisualizePanel *panel = w->visualizePanel();
        // Axis 7 cannot be shown, so the plot shows wavelengths for it while the store keeps the
        // 7. This comes before the spy is made, so that the change is not counted as one made by
        // the import.
        panel->showUnit(c.startUnit >= 0 && c.startUnit <= 3 ? c.startUnit : 1);
        QSignalSpy unitSpy(panel, &VisualizePanel::viewModeChange);
        const int before = panelsOf(w).dataSource->count();
        prompter.prompts.clear();
        prompter.buttonAnswers = {c.answer};

        if (c.source == Source::Drop) {
            w->openRawFile(paths);
        } else {
            // One answer stands for the whole selection, with the chosen files joined by line
            // breaks.
            prompter.pathAnswers = QStringList{paths.join('\n')};
            prompter.filterAnswers = QStringList{c.filter};
            w->openRawFile();
        }

        EXPECT_EQ(store->getXAxisType(), c.endUnit);
        const bool switched = c.endUnit != c.startUnit;
        // The signal comes once when the axis moves and not at all when it stays, even if records
        // were imported.
        ASSERT_EQ(unitSpy.count(), switched ? 1 : 0);
        if (switched) {
            EXPECT_EQ(unitSpy.at(0).at(0).toInt(), c.endUnit);
        }
        // The file dialog is recorded as a prompt too, so only questions and warnings are picked
        // out. Kind, title and text are joined, which lets one comparison check the content, the
        // number and the order.
        QStringList asked;
        for (const auto &p : prompter.prompts)
            if (p.kind == "question" || p.kind == "warning")
                asked << p.kind + ":" + p.title + ":" + p.text;
        QStringList expected;
        if (c.wrongType)
            expected << "warning:" + QString::fromUtf8("信息") + ":" + WrongType;
        if (!c.question.isEmpty())
            expected << "question:" + QString::fromUtf8("信息") + ":" + c.question;
        EXPECT_EQ(asked, expected);
        ASSERT_EQ(panelsOf(w).dataSource->count(), before + c.imported);
        if (c.imported > 0) {
            // New records go to the end of the data source, so the first one has the index that
            // was the count before.
            const int first = before;
            // The sample's x values are not listed here, so for a .jdx file the empty vector
            // limits the check to an axis that holds data.
            const QVector<double> x = c.files.first().endsWith(".jdx") ? QVector<double>() : csvX;
            const QVector<double> &axis = c.kind == 1   ? panelsOf(w).dataSource->arraysOf(first).wavelengths
                                          : c.kind == 2 ? panelsOf(w).dataSource->arraysOf(first).ramanShifts
                                                        : panelsOf(w).dataSource->arraysOf(first).wavenumbers;
            ASSERT_FALSE(axis.isEmpty());
            if (!x.isEmpty()) {
                EXPECT_EQ(axis, x);
            }
            // The second file, an SPC file, went through the SPC reader.
        }
        if (c.source == Source::Dialog) {
            ASSERT_FALSE(prompter.openFolders.isEmpty());
            // The dialog started in the folder of the path stored earlier, and after the choice
            // the store must name the case folder, even if the question was then answered with no.
            EXPECT_EQ(prompter.openFolders.first(), previousImportFolder);
            EXPECT_EQ(prompter.prompts.first().text, ImportFilter);
            EXPECT_EQ(QDir(store->getLastImportPath()).absolutePath(), QDir(folder).absolutePath());
            if (c.answer == QMessageBox::Yes) {
                EXPECT_EQ(panelsOf(w).plotTabWidget->currentIndex(), 0);
            }
        }
        prompter.openFolders.clear();
        // The next row stores another axis and needs a window that starts with it.
        MainWindow::resetInstance();
    }
}

TEST_F(MainWindowTest, ImportedWavelengthsAreShiftedWithTheDevicePanelsLaser)
{
    const QString path = TestSupport::makeTempDir("laser") + "/data.csv";
    writeText(path, "Wavelength,Intensity\n600,10\n601,20\n");
    store->setXAxisType(1);
    MainWindow *w = open();
    // Set before the import, because the Raman shifts are worked out from the laser line when the
    // file is taken in.
    childNamed<QLineEdit>(*panelsOf(w).devicePanel, "laserWavelengthEdit")->setText("532");
    prompter.buttonAnswers = {QMessageBox::Yes};
    const int before = panelsOf(w).dataSource->count();
    w->openRawFile({path});
    ASSERT_EQ(panelsOf(w).dataSource->count(), before + 1);
    // Raman shift 1e7/532 - 1e7/x, evaluated apart from the program.
    const QVector<double> &shift = panelsOf(w).dataSource->arraysOf(before).ramanShifts;
    ASSERT_EQ(shift.size(), 2);
    // 1e7 / 532 is 18796.99 and 1e7 / 600 is 16666.67, which leaves 2130.33. At 601 nm the second
    // term falls to 16638.94 and the shift rises to 2158.06.
    EXPECT_NEAR(shift[0], 2130.3258145363397, 1e-9);
    EXPECT_NEAR(shift[1], 2158.057373049931, 1e-9);
}

// After an import the status line tells that import's own outcome, whatever the command before
// it said there.
TEST_F(MainWindowTest, TheStatusLineTellsTheImportsOwnResult)
{
    const QString folder = TestSupport::makeTempDir("import-status");
    const QString good = folder + "/good.csv";
    const QString other = folder + "/other.csv";
    const QString bad = folder + "/bad.csv";
    writeText(good, "Wavelength,Intensity\n600,10\n601,20\n");
    writeText(other, "Wavelength,Intensity\n602,10\n603,20\n");
    // Semicolons in place of commas leave no columns the reader can use, so this file counts as
    // one that could not be imported.
    writeText(bad, "Wavelength;Intensity\n600;10\n");
    MainWindow *w = open();
    QLabel *status = MainWindowProbe(w).statusLine().statusTextLabel();
    struct Case
    {
        QStringList paths;
        const char *said;
    };
    // The four outcomes have texts of their own: all read, none read, some read, and more than one
    // read. In the mixed row the line gives both counts and does not say that the import was
    // completed.
    const Case cases[] = {
        {{good}, "导入光谱数据：完成，导入的谱图：1"},
        {{bad}, "导入光谱数据：未完成，无法导入的文件：1"},
        {{other, bad}, "导入光谱数据：导入的谱图：1，无法导入的文件：1"},
        {{good, other}, "导入光谱数据：完成，导入的谱图：2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.said);
        // The line starts each time with another command's success, so an import that wrote
        // nothing would be noticed.
        status->setText("导出光谱数据：完成");
        prompter.buttonAnswers = {QMessageBox::Yes, QMessageBox::Yes};
        w->openRawFile(c.paths);
        EXPECT_EQ(status->text(), QString::fromUtf8(c.said));
    }
    // So does one through the file dialog, cancelled there.
    status->setText("导出光谱数据：完成");
    // No path is queued, which the scripted file dialog takes as a cancel. The line must still
    // change to the import's own text.
    w->openRawFile();
    EXPECT_EQ(status->text(), QString::fromUtf8("导入光谱数据：未完成"));
}

// A UV-vis absorbance spectrum in nanometres, opened by a new user whose plot shows pixels: its
// XUNITS put the plot on wavelengths without a question; drawn against them and fitted, not a
// flat line at zero.
TEST_F(MainWindowTest, ImportedUvVisJcampIsShownInWavelengthsAndFitted)
{
    // 300..700 nm every 5 nm; one absorption band of 1.8 at 450 nm on a 0.05 floor.
    QVector<double> xs, ys;
    // The header must agree with the loop below: 300 to 700 in steps of 5 makes (700 - 300) / 5 +
    // 1 = 81 points.
    QByteArray text = "##TITLE=UV-vis sample\r\n##JCAMP-DX=4.24\r\n##DATA TYPE=UV/VIS SPECTRUM\r\n"
                      "##XUNITS=NANOMETERS\r\n##YUNITS=ABSORBANCE\r\n##XFACTOR=1\r\n##YFACTOR=1\r\n"
                      "##FIRSTX=300\r\n##LASTX=700\r\n##DELTAX=5\r\n##NPOINTS=81\r\n##XYDATA=(X++(Y..Y))\r\n";
    for (int i = 0; i <= 80; ++i) {
        const double x = 300.0 + 5.0 * i;
        // The curve is a Gaussian: 1.85 at 450 nm, about 0.71 at 490 nm, where the exponent is -1,
        // and practically the floor of 0.05 at 700 nm.
        const double y = 0.05 + 1.8 * std::exp(-std::pow((x - 450.0) / 40.0, 2));
        const QByteArray yText = QByteArray::number(y, 'f', 6);
        xs << x;
        // The expected value is read back from the six digits that go into the file, not taken
        // from y. The import sees only those digits, so the arrays can be compared for exact
        // equality.
        ys << yText.toDouble();
        text += QByteArray::number(x) + " " + yText + "\r\n";
    }
    text += "##END=\r\n";
    const double yLow = *std::min_element(ys.cbegin(), ys.cend());
    const double yHigh = *std::max_element(ys.cbegin(), ys.cend());

    for (const Source source : {Source::Dialog, Source::Drop}) {
        SCOPED_TRACE(source == Source::Dialog ? "dialog" : "drop");
        // A dropped file is read as JCAMP-DX when its path says so.
        const QString folder = TestSupport::makeTempDir("jcamp");
        const QString path = folder + "/uvvis.jdx";
        writeText(path, text);
        // 0 is the pixel axis, so the file has to move the plot to 1 by itself.
        store->setXAxisType(0);
        MainWindow *w = open();
        const int before = panelsOf(w).dataSource->count();
        prompter.prompts.clear();
        prompter.buttonAnswers = {QMessageBox::Yes};
        if (source == Source::Drop) {
            w->openRawFile({path});
        } else {
            prompter.pathAnswers = QStringList{path};
            prompter.filterAnswers = QStringList{"JCAMP - DX(*.dx *.jdx)"};
            w->openRawFile();
        }

        QStringList questions;
        for (const auto &p : prompter.prompts)
            if (p.kind == "question" || p.kind == "warning")
                questions << p.text;
        // XUNITS names the unit, so neither a question nor a warning may come, through the dialog
        // or by a drop.
        EXPECT_EQ(questions, QStringList{});
        EXPECT_EQ(store->getXAxisType(), 1);
        ASSERT_EQ(panelsOf(w).dataSource->count(), before + 1);
        EXPECT_EQ(panelsOf(w).dataSource->arraysOf(before).wavelengths, xs);
        EXPECT_EQ(panelsOf(w).dataSource->arraysOf(before).rawSpectra, ys);

        QCustomPlot *plot = plotOf(*w->visualizePanel());
        ASSERT_GE(plot->graphCount(), 1);
        // The drawn ranges must enclose all the data first; the size limits further down then make
        // sure that they are not far too wide.
        const QCPRange x = plot->xAxis->range();
        const QCPRange y = plot->yAxis->range();
        EXPECT_LE(x.lower, 300.0);
        EXPECT_GE(x.upper, 700.0);
        EXPECT_LE(y.lower, yLow);
        EXPECT_GE(y.upper, yHigh);
        // Fitted, not the count scale: the band fills at least half of the height.
        EXPECT_LT(y.size(), 2 * (yHigh - yLow));
        // The same limit for the width: the data span 400 nm, so the axis must span less than 800.
        EXPECT_LT(x.size(), 2 * 400.0);
        MainWindow::resetInstance();
    }
}

TEST_F(MainWindowTest, CancelledImportDialogShowsTheFirstPlot)
{
    const QString folder = TestSupport::makeTempDir("keep");
    store->setLastImportPath(folder + "/x.csv");
    MainWindow *w = open();
    // The second tab is put in front, so that the change to the first one can be seen although the
    // dialog is cancelled.
    panelsOf(w).plotTabWidget->setCurrentIndex(1);
    const int before = panelsOf(w).dataSource->count();
    w->openRawFile();
    EXPECT_EQ(panelsOf(w).plotTabWidget->currentIndex(), 0);
    EXPECT_EQ(panelsOf(w).dataSource->count(), before);
    // The path was stored with a file name and reads back as its folder, and a cancel leaves that
    // folder as it was.
    EXPECT_EQ(QDir(store->getLastImportPath()).absolutePath(), QDir(folder).absolutePath());
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "open");
}

TEST_F(MainWindowTest, DropsOfUriListsImportAndOthersDoNothing)
{
    const QString folder = TestSupport::makeTempDir("drop");
    const QString path = folder + "/data.csv";
    writeText(path, "Wavelength,Intensity\n500,1\n501,2\n");
    store->setXAxisType(1);
    MainWindow *w = open();
    const int before = panelsOf(w).dataSource->count();

    // Drag events hold only a pointer to their data, so each QMimeData here must live at least as
    // long as the events made from it.
    QMimeData plain;
    plain.setText("hello");
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &refused);
    EXPECT_FALSE(refused.isAccepted());

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent accepted(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &accepted);
    EXPECT_TRUE(accepted.isAccepted());

    // A list without URLs is the edge case between plain text and files. Whatever the window
    // answers to the drag, the drop must bring neither a prompt nor a record.
    QMimeData none;
    none.setUrls({});
    QDragEnterEvent emptyEnter(QPoint(10, 10), Qt::CopyAction, &none, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &emptyEnter);
    QDropEvent empty(QPointF(10, 10), Qt::CopyAction, &none, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &empty);
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_EQ(panelsOf(w).dataSource->count(), before);

    prompter.buttonAnswers = {QMessageBox::Yes};
    // A drop goes to the window that accepted the drag.
    QDragEnterEvent again(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &again);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &drop);
    // The header names the unit: nothing is asked.
    EXPECT_TRUE(prompter.prompts.isEmpty());
    ASSERT_EQ(panelsOf(w).dataSource->count(), before + 1);
    EXPECT_EQ(panelsOf(w).dataSource->arraysOf(panelsOf(w).dataSource->count() - 1).wavelengths, QVector<double>({500, 501}));
}

// Files that will all be refused (a pipe, a folder, one over the size bound, one of no known
// ending among dropped files) are named with their causes, and nobody is asked about the x axis.
TEST_F(MainWindowTest, TheAxisQuestionIsAskedOnlyForFilesThatWillBeRead)
{
    const QString folder = TestSupport::makeTempDir("refused");
    const QString fifo = folder + "/pipe.csv";
    // Opening a pipe for reading blocks until somebody writes to it, so the window has to look at
    // the kind of file before it opens it. Otherwise this test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString dir = folder + "/folder.csv";
    // A folder with a file's ending, so the name alone would let it through.
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString big = folder + "/big.csv";
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 2 shifted by 30 is 2147483648 bytes, one more than an int can hold, hence the cast
        // before the shift. resize() writes no data, so on common Linux file systems the file
        // takes almost no disk space.
        ASSERT_TRUE(file.resize(qint64(2) << 30));
    }
    const QString good = folder + "/good.csv";
    // No header line, so this file names no unit and needs the operator's answer.
    writeText(good, "500,1\n501,2\n");
    store->setXAxisType(2);
    MainWindow *w = open();
    const int before = panelsOf(w).dataSource->count();
    struct Case
    {
        const char *name;
        bool dialog;
        QStringList paths;
        int refused;
    };
    for (const Case &c : {Case{"dropped pipe", false, {fifo}, 1}, Case{"dialog pipe", true, {fifo}, 1},
                          Case{"dropped folder and big file", false, {dir, big}, 2},
                          Case{"dialog big file", true, {big}, 1}}) {
        SCOPED_TRACE(c.name);
        prompter.prompts.clear();
        prompter.buttonAnswers = {QMessageBox::Yes};
        if (c.dialog) {
            prompter.pathAnswers = QStringList{c.paths.join('\n')};
            w->openRawFile();
        } else {
            w->openRawFile(c.paths);
        }
        QStringList kinds;
        for (const auto &p : prompter.prompts)
            kinds << p.kind;
        EXPECT_EQ(kinds.filter("question"), QStringList());
        ASSERT_FALSE(prompter.prompts.isEmpty());
        const auto &refusal = prompter.prompts.last();
        EXPECT_EQ(refusal.kind, "warning");
        // The warning has one opening line and then one line for each refused file, so two refused
        // files make three lines.
        EXPECT_EQ(refusal.text.split('\n').size(), c.refused + 1) << refusal.text.toStdString();
        for (const QString &path : c.paths)
            EXPECT_TRUE(refusal.text.contains(path + QString::fromUtf8("："))) << refusal.text.toStdString();
        EXPECT_EQ(panelsOf(w).dataSource->count(), before);
    }
    // With one file that reads, the question is asked once and the refused file still named.
    prompter.prompts.clear();
    prompter.buttonAnswers = {QMessageBox::Yes};
    // The pipe stands first in the list, yet the question comes first: refusals are gathered and
    // told in one warning at the end.
    w->openRawFile(QStringList{fifo, good});
    ASSERT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts[0].kind, "question");
    EXPECT_EQ(prompter.prompts[1].kind, "warning");
    EXPECT_EQ(panelsOf(w).dataSource->count(), before + 1);
}

// Files the import then refuses once it has read them (a compressed JCAMP-DX file that declares
// 1/CM, an SPC file of X-Y pairs, SPC files whose headers are impossible) bring no question about
// the x axis: the question comes only once a file was read and accepted, and only for one that
// names no unit of its own; answered no, that file adds nothing.
TEST_F(MainWindowTest, TheAxisQuestionComesOnlyAfterAFileWasReadAndAccepted)
{
    const QString folder = TestSupport::makeTempDir("read-first");
    const QString compressed = folder + "/compressed.jdx";
    ASSERT_TRUE(QFile::copy(TestSupport::testDataDir() + "/samples/jcamp/sqzdupd1.jdx", compressed));
    // SPC header bytes as the SPC format lays them out: flags, version 'K', exponent, point
    // count, first and last x, subfile count, x and y type.
    auto spcHeader = [](quint8 flags, quint32 points, quint32 subfiles) {
        // A header of 512 bytes, all zero but for the fields set here. Flags, point count and
        // subfile count are left to the caller, because the cases differ in just these.
        QByteArray h(512, '\0');
        h[0] = char(flags);
        h[1] = 'K';
        h[3] = char(0x80);
        // memcpy writes each number at its byte offset without asking for any alignment of the
        // buffer.
        memcpy(h.data() + 4, &points, 4);
        const double first = 100, last = 200;
        memcpy(h.data() + 8, &first, 8);
        memcpy(h.data() + 16, &last, 8);
        memcpy(h.data() + 24, &subfiles, 4);
        return h;
    };
    // The flags mark a file that stores its own x values. The header's point count is 0, and the
    // count of 4 stands in the 32-byte subheader at offset 16 instead.
    QByteArray pairs = spcHeader(0x80 | 0x40 | 0x04, 0, 1);
    {
        QByteArray sub(32, '\0');
        sub[1] = char(0x80);
        const quint32 n = 4;
        memcpy(sub.data() + 16, &n, 4);
        pairs += sub;
        for (int axis = 0; axis < 2; ++axis)
            for (int i = 0; i < 4; ++i) {
                // The outer loop writes all four x values first, 400 to 403, and then the four y
                // values, 10 to 13.
                const float v = axis == 0 ? 400.0f + i : 10.0f + i;
                pairs += QByteArray(reinterpret_cast<const char *>(&v), 4);
            }
    }
    const QString xyPairs = folder + "/pairs.spc";
    writeText(xyPairs, pairs);
    // Two billion points in a file of 600 bytes; two billion subfiles in one of 520.
    const QString tooManyPoints = folder + "/points.spc";
    // The header claims 2147483647 points, but only 88 bytes follow it. The count has to be held
    // against the file's size before memory is taken for it.
    writeText(tooManyPoints, spcHeader(0, 0x7fffffff, 1) + QByteArray(88, '\0'));
    const QString tooManySubfiles = folder + "/subfiles.spc";
    writeText(tooManySubfiles, spcHeader(0x04, 4, 0x7fffffff) + QByteArray(8, '\0'));
    const QString good = folder + "/good.csv";
    // Its header names no unit, which makes it the one file here that leads to a question.
    // declared.csv differs from it only in naming its unit.
    writeText(good, "x,y\n500,1\n501,2\n");
    const QString declared = folder + "/declared.csv";
    writeText(declared, "Raman Shift,Count\n500,1\n501,2\n");

    store->setXAxisType(2);
    MainWindow *w = open();
    const int before = panelsOf(w).dataSource->count();
    struct Case
    {
        const char *name;
        bool dialog;
        QStringList paths;
        QMessageBox::StandardButton answer;
        bool asked;
        int refused;
        int imported;
    };
    // Each row has at least one file that is refused, so a warning always ends the list of
    // prompts. Whether a question comes before it depends only on a file that reads and names no
    // unit.
    const Case cases[] = {
        {"dropped compressed 1/CM", false, {compressed}, QMessageBox::Yes, false, 1, 0},
        {"dialog compressed 1/CM", true, {compressed}, QMessageBox::Yes, false, 1, 0},
        {"dropped X-Y pairs", false, {xyPairs}, QMessageBox::Yes, false, 1, 0},
        {"dialog X-Y pairs", true, {xyPairs}, QMessageBox::Yes, false, 1, 0},
        {"impossible point count", false, {tooManyPoints}, QMessageBox::Yes, false, 1, 0},
        {"impossible subfile count", true, {tooManySubfiles}, QMessageBox::Yes, false, 1, 0},
        {"all four refused", false, {compressed, xyPairs, tooManyPoints, tooManySubfiles}, QMessageBox::Yes, false, 4, 0},
        // A file that reads and names nothing: asked once, after the refused ones were read.
        {"refused, then one that reads", false, {compressed, xyPairs, good}, QMessageBox::Yes, true, 2, 1},
        {"refused, then one answered no", true, {tooManyPoints, good}, QMessageBox::No, true, 1, 0},
        // One that names its unit is never asked about.
        {"refused, then one that names its unit", false, {xyPairs, declared}, QMessageBox::Yes, false, 1, 1},
    };
    // The same window serves all the rows, so the expected total is carried along: it grows by one
    // with good.csv, stays when the answer is no, and grows by one again with declared.csv.
    int records = before;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Put back for each row, so that the expected question is the one for Raman shift whatever
        // an earlier import did to the stored axis.
        store->setXAxisType(2);
        prompter.prompts.clear();
        prompter.buttonAnswers = {c.answer};
        if (c.dialog) {
            prompter.pathAnswers = QStringList{c.paths.join('\n')};
            // The chosen filter says CSV even where the files are .jdx or .spc, and the outcome
            // expected is the same as for a drop of those files.
            prompter.filterAnswers = QStringList{"CSV File(*.csv)"};
            w->openRawFile();
        } else {
            w->openRawFile(c.paths);
        }
        QStringList kinds;
        for (const auto &p : prompter.prompts)
            if (p.kind == "question" || p.kind == "warning")
                kinds << p.kind;
        // The order is part of the check: the question belongs to the reading of the files, the
        // warning to the end of the whole import.
        QStringList expected;
        if (c.asked)
            expected << "question";
        expected << "warning";
        EXPECT_EQ(kinds, expected);
        for (const auto &p : prompter.prompts) {
            if (p.kind == "question") {
                EXPECT_EQ(p.text, RamanQuestion);
            }
            if (p.kind == "warning") {
                EXPECT_EQ(p.text.split('\n').size(), c.refused + 1) << p.text.toStdString();
            }
        }
        records += c.imported;
        EXPECT_EQ(panelsOf(w).dataSource->count(), records);
    }
}

// ---- outputs of the selected record ---------------------------------------------------------------

namespace {

// A record with data, current and checked in the record tree.
QUuid addCurrentRecord(MainWindow *w, SpectrumRecord record, int points = 4)
{
    // A new id and a fixed colour replace whatever the caller put there, while a name given by the
    // caller is kept.
    const QUuid id = QUuid::createUuid();
    record[RecordKey::Id] = id;
    if (!record.contains(RecordKey::Name))
        record[RecordKey::Name] = "sample";
    record[RecordKey::PlotColor] = QColor(Qt::blue);
    // Only this record is checked.
    QTreeWidget *tree = panelsOf(w).dataSourcePanel->findChild<QTreeWidget *>("treeWidget");
    // The live record and earlier ones lose their check marks, because the PDF report goes by the
    // first checked record and not by the current one.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tree->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    // The arrays go into the data source before the tree gets its item, so that the record already
    // has data when it is made current.
    panelsOf(w).dataSource->append(arraysOf(points), record);
    QTreeWidgetItem *item = panelsOf(w).dataSourcePanel->addSpectrumItem(record, true);
    panelsOf(w).dataSourcePanel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(item);
    MainWindowProbe(w).workbenchState().setDisplayMode(1);
    // Draws just this record on the plot at once, so that image, report and print have a curve to
    // show.
    MainWindowProbe(w).recordLinks().spectrumPlotter().plotSpectra(plotOf(*w->visualizePanel()), {id}, true);
    return id;
}

} // namespace

TEST_F(MainWindowTest, OutputCommandsStopWithoutASelectedRecordWithData)
{
    const QString folder = TestSupport::makeTempDir("guard");
    MainWindow *w = open();
    QTreeWidget *tree = panelsOf(w).dataSourcePanel->findChild<QTreeWidget *>("treeWidget");
    using Command = void (MainWindow::*)();
    // These five commands share the same two checks, so each is run once with nothing selected and
    // once with a record that has no data.
    const Command commands[] = {&MainWindow::saveCurrentSpec, &MainWindow::copyDataClipboard, &MainWindow::saveImage,
                                &MainWindow::savePDF, &MainWindow::printFile};
    QGuiApplication::clipboard()->setText("untouched");
    for (Command command : commands) {
        prompter.prompts.clear();
        // Paths are queued although no command may ask for one. If a check were passed by mistake,
        // the file would land in this folder and be found at the end.
        prompter.pathAnswers = QStringList{folder + "/out.pdf", folder + "/out.pdf"};
        tree->setCurrentItem(nullptr);
        (w->*command)();
        tree->setCurrentItem(tree->topLevelItem(0)); // the live record, without data yet
        (w->*command)();
        ASSERT_EQ(prompter.prompts.size(), 2);
        EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("失败"));
        EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("未选中任何光谱数据"));
        EXPECT_EQ(prompter.prompts[1].title, QString::fromUtf8("失败"));
        EXPECT_EQ(prompter.prompts[1].text, QString::fromUtf8("当前选中的光谱没有数据"));
    }
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "untouched");
}

TEST_F(MainWindowTest, CopyTakesSingleFramesOnly)
{
    store->setXAxisType(1);
    MainWindow *w = open();
    addCurrentRecord(w, SpectrumRecord());
    QTreeWidgetItem *item = panelsOf(w).dataSourcePanel->findChild<QTreeWidget *>("treeWidget")->currentItem();
    // A record's item has two children from the start. The copy command must not take these for
    // frames, so one more child is what makes a record of several frames below.
    ASSERT_EQ(item->childCount(), 2);
    QGuiApplication::clipboard()->setText("before");
    w->copyDataClipboard();
    const QString copied = QGuiApplication::clipboard()->text();
    // Dropping empty parts means that a line break after the last point does not count as a fifth
    // line.
    const QStringList lines = copied.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    // 100 and 130 are the raw counts; the values with the dark taken off would be 0 and 30.
    EXPECT_EQ(lines[0].split('\t'), QStringList({"500", "100"}));
    EXPECT_EQ(lines[3].split('\t'), QStringList({"503", "130"}));
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("成功"));
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("数据已经复制到剪贴板中"));

    // The parent item owns the new child, so nothing has to delete it.
    new QTreeWidgetItem(item, QStringList("frame"));
    QGuiApplication::clipboard()->setText("before");
    prompter.prompts.clear();
    w->copyDataClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("问题"));
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("包含多帧数据，请使用右键导出"));
}

TEST_F(MainWindowTest, SaveImageWritesPngOrJpegAtThePlotSize)
{
    const QString folder = TestSupport::makeTempDir("image");
    MainWindow *w = open();
    addCurrentRecord(w, SpectrumRecord());
    QCustomPlot *plot = plotOf(*w->visualizePanel());
    // A size of its own, so that the check on the saved image proves it was drawn at the plot's
    // present size.
    plot->resize(640, 420);
    struct Case
    {
        const char *name;
        const char *magic;
        const char *format;
    };
    // The suffix decides, in any case; a "png" elsewhere in the name does not.
    const Case cases[] = {{"plot.png", "89504e47", "png"},
                          {"PLOT.PNG", "89504e47", "png"},
                          {"plot.jpg", "ffd8ffe0", "jpeg"},
                          {"png-plot.png.jpg", "ffd8ffe0", "jpeg"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + "/" + c.name;
        prompter.prompts.clear();
        prompter.pathAnswers = QStringList{path};
        w->saveImage();
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].kind, "save");
        EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("保存文件"));
        // Six hex digits are three bytes. The fourth byte of a JPEG file tells which kind of
        // segment follows and may differ between writers, so it is left out.
        EXPECT_TRUE(magicOf(path).startsWith(QString(c.magic).left(6))) << magicOf(path).toStdString();
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), QByteArray(c.format));
        EXPECT_EQ(reader.size(), QSize(640, 420));
    }

    // A name without an ending gets the chosen type's.
    for (const QPair<QString, QString> &c : {qMakePair(QString("PNG File(*.png)"), QString("89504e")),
                                             qMakePair(QString("JPG File(*.jpg)"), QString("ffd8ff"))}) {
        // The first three letters of the filter make the two names differ, "bare-PNG" and
        // "bare-JPG", and neither contains a dot that could pass for an ending.
        const QString bare = folder + "/bare-" + c.first.left(3);
        prompter.pathAnswers = QStringList{bare};
        prompter.filterAnswers = QStringList{c.first};
        w->saveImage();
        const QString written = bare + (c.first.startsWith("PNG") ? ".png" : ".jpg");
        EXPECT_TRUE(magicOf(written).startsWith(c.second)) << written.toStdString();
        EXPECT_FALSE(QFile::exists(bare));
    }

    // Cancelled: nothing new.
    const int files = QDir(folder).entryList(QDir::Files).size();
    prompter.prompts.clear();
    w->saveImage();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), files);
    EXPECT_EQ(prompter.prompts.size(), 1);

    // A folder that does not exist cannot take the file.
    prompter.prompts.clear();
    const QString missing = folder + "/missing/plot.png";
    prompter.pathAnswers = QStringList{missing};
    w->saveImage();
    // The first prompt is the save dialog and the second the failure, which has to name the path
    // that could not be written.
    ASSERT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts[1].title, QString::fromUtf8("保存失败"));
    EXPECT_TRUE(prompter.prompts[1].text.contains(missing));
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(MainWindowTest, SavePdfWritesTheReportOfTheFirstCheckedRecord)
{
    // pdfinfo and pdfimages, which are used further down, come in the same package as pdftotext,
    // so one lookup stands for all three.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    const QString folder = TestSupport::makeTempDir("report");
    MainWindow *w = open();
    SpectrumRecord record;
    // The record holds these values as plain text without units; the report has to add ms, mW and
    // nm.
    record[RecordKey::IntgrTime] = "1500";
    record[RecordKey::LaserLevel] = "320";
    record[RecordKey::LaserLength] = "785";
    addCurrentRecord(w, record);
    const QString pdf = folder + "/report.pdf";
    prompter.pathAnswers = QStringList{pdf};
    w->savePDF();
    EXPECT_TRUE(prompter.texts().filter(QString::fromUtf8("保存失败")).isEmpty());
    const QByteArray bytes = readBytes(pdf);
    ASSERT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_GT(bytes.size(), 5000);
    bool ok = false;
    const QString info = runTool("pdfinfo", {pdf}, &ok);
    // Stops here if pdfinfo could not read the file, since its text is what the next checks look
    // at.
    ASSERT_TRUE(ok);
    EXPECT_TRUE(QRegularExpression("Pages:\\s+1\\n").match(info).hasMatch()) << info.toStdString();
    EXPECT_TRUE(info.contains("(A4)")) << info.toStdString();
    const QString text = runTool("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    // Every value with its unit, the plot's intensity as counted.
    for (const char *expected : {"积分时间：1500 ms", "激光功率：320 mW", "中心波长：785 nm", "图谱图像：", "纵轴：Intensity (计数)"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    const QStringList images = runTool("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(images.size(), 3); // two header lines and one image

    // Without an integration time the report says 0.
    panelsOf(w).dataSource->clear();
    // The old pointer is no longer valid after this, so w is set again from the new window before
    // it is used.
    MainWindow::resetInstance();
    w = open();
    addCurrentRecord(w, SpectrumRecord());
    const QString zero = folder + "/zero.pdf";
    prompter.pathAnswers = QStringList{zero};
    w->savePDF();
    EXPECT_TRUE(runTool("pdftotext", {"-enc", "UTF-8", zero, "-"}).contains(QString::fromUtf8("积分时间：0")));

    // An ending in capitals is kept; a name without one gets ".pdf"; both are written.
    for (const QPair<QString, QString> &c : {qMakePair(QString("report.PDF"), QString("report.PDF")),
                                             qMakePair(QString("bare"), QString("bare.pdf"))}) {
        // Both spellings go through the same steps: the file must exist under the expected name,
        // and the save dialog must be the only prompt, so no failure was told.
        prompter.prompts.clear();
        prompter.pathAnswers = QStringList{folder + "/" + c.first};
        w->savePDF();
        EXPECT_TRUE(readBytes(folder + "/" + c.second).startsWith("%PDF")) << c.first.toStdString();
        EXPECT_EQ(prompter.prompts.size(), 1);
    }
    EXPECT_FALSE(QFile::exists(folder + "/bare"));
    // Then no checked record: no file, and the cause said.
    panelsOf(w).dataSourcePanel->findChild<QTreeWidget *>("treeWidget")->currentItem()->setCheckState(0, Qt::Unchecked);
    // The live record may be checked as well, so all top-level items are cleared and not just the
    // current one. The record stays selected, so what stops the report is the missing check mark.
    for (int i = 0; i < panelsOf(w).dataSourcePanel->findChild<QTreeWidget *>("treeWidget")->topLevelItemCount(); ++i)
        panelsOf(w).dataSourcePanel->findChild<QTreeWidget *>("treeWidget")->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    ASSERT_TRUE(panelsOf(w).dataSourcePanel->getCheckedSpectrumIds().isEmpty());
    prompter.prompts.clear();
    prompter.pathAnswers = QStringList{folder + "/unchecked.pdf"};
    w->savePDF();
    EXPECT_FALSE(QFile::exists(folder + "/unchecked.pdf"));
    // The path is asked for first and the missing check mark is told afterwards, hence two prompts
    // and still no file.
    ASSERT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts[1].title, QString::fromUtf8("失败"));
    EXPECT_EQ(prompter.prompts[1].text, QString::fromUtf8("请勾选需要保存的数据。"));
}

namespace {

// Plays the preview: asks it for its pages on a PDF printer instead of showing it.
class PrintingPrompter : public ScriptedPrompter
{
public:
    QString pdfPath;
    QString previewTitle;
    bool closedByButton = false;
    // Plays the operator for the preview dialog and leaves any other dialog to the base class. The
    // pages go to pdfPath, so that must be set before the command runs.
    int execDialog(QDialog *dialog) override
    {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(dialog);
        if (!preview)
            return ScriptedPrompter::execDialog(dialog);
        previewTitle = preview->windowTitle();
        // Its Close button takes the operator back without printing.
        for (auto *box : preview->findChildren<QDialogButtonBox *>())
            if (QPushButton *close = box->button(QDialogButtonBox::Close)) {
                // A fresh dialog's result is already Rejected. Setting Accepted first means that
                // Rejected after the click can only come from the button.
                preview->setResult(QDialog::Accepted);
                close->click();
                closedByButton = preview->result() == QDialog::Rejected;
            }
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
        // The dialog is never shown, so the signal is sent by hand. The window's painting runs
        // inside this call, on a printer that lives only until the return.
        Q_EMIT preview->paintRequested(&printer);
        return QDialog::Rejected;
    }
};

} // namespace

TEST_F(MainWindowTest, PrintPreviewPaintsTheCurrentPlot)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    // Takes the place of the fixture's prompter, which has to be put back before this local object
    // goes out of scope.
    PrintingPrompter printing;
    printing.pdfPath = TestSupport::makeTempDir("print") + "/page.pdf";
    Prompter::setInstance(&printing);
    store->setXAxisType(1);
    MainWindow *w = open();
    addCurrentRecord(w, SpectrumRecord());
    QCustomPlot *plot = plotOf(*w->visualizePanel());
    // The labels are looked for in the page's text. pdftotext finds only real characters, so they
    // must be printed as text and not as part of a picture.
    plot->xAxis->setLabel("Wavelength(nm)");
    plot->yAxis->setLabel("Intensity");
    w->printFile();
    Prompter::setInstance(&prompter);
    // The title begins with a blank, which is part of the comparison.
    EXPECT_EQ(printing.previewTitle, QString::fromUtf8(" 打印预览"));
    EXPECT_TRUE(printing.closedByButton);
    bool ok = false;
    const QString info = runTool("pdfinfo", {printing.pdfPath}, &ok);
    ASSERT_TRUE(ok) << info.toStdString();
    EXPECT_TRUE(QRegularExpression("Pages:\\s+1\\n").match(info).hasMatch()) << info.toStdString();
    const QString text = runTool("pdftotext", {"-enc", "UTF-8", printing.pdfPath, "-"});
    EXPECT_TRUE(text.contains("Wavelength(nm)")) << text.toStdString();
    EXPECT_TRUE(text.contains("Intensity")) << text.toStdString();
}

TEST_F(MainWindowTest, WhiteboardSwitchIsStoredAndPassedOn)
{
    store->setSpecParallelMode(3);
    // Off in the store before the window opens, so the action must start unchecked and the first
    // trigger switches it on.
    store->setWhiteboardSaveLocal(false);
    MainWindow *w = open();
    EXPECT_FALSE(w->action("whiteboardSaveLocalAct")->isChecked());
    w->action("whiteboardSaveLocalAct")->trigger();
    EXPECT_TRUE(store->getWhiteboardSaveLocal());
    // One click has to reach two places, the store for the next start and the device panel for the
    // running session.
    EXPECT_TRUE(panelsOf(w).devicePanel->referenceSpectra().whiteboardSaveEnabled);
    w->action("whiteboardSaveLocalAct")->trigger();
    EXPECT_FALSE(store->getWhiteboardSaveLocal());
    EXPECT_FALSE(panelsOf(w).devicePanel->referenceSpectra().whiteboardSaveEnabled);
    MainWindow::resetInstance();
    // Stored while no window exists, so the checked action of the next window can only come from
    // the store.
    store->setWhiteboardSaveLocal(true);
    EXPECT_TRUE(open()->action("whiteboardSaveLocalAct")->isChecked());
}

TEST_F(MainWindowTest, FileActionsReachTheirCommands)
{
    MainWindow *w = open();
    // The import action asks for files with the spectrum file filter.
    w->action("openRawFileAct")->setEnabled(true);
    w->action("openRawFileAct")->trigger();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "open");
    EXPECT_EQ(prompter.prompts[0].text, ImportFilter);
    // The output actions start with the selection check.
    panelsOf(w).dataSourcePanel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(nullptr);
    for (QAction *action :
         {w->action("copyDataClipboardAct"), w->action("saveImageAct"), w->action("savePDFAct"), w->action("saveCurrentSpecAct"), w->action("printFileAct")}) {
        // Each of these must stop at the missing selection with a single message. A second prompt
        // would mean that the command went on to ask for a file.
        SCOPED_TRACE(action->text().toStdString());
        prompter.prompts.clear();
        action->setEnabled(true);
        action->trigger();
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("未选中任何光谱数据"));
    }
}

namespace {
// Save image as a writer of the target checks: the failure warning's second line is the cause.
WriterTargetChecks::WriteFn saveImageTo(MainWindow *w, ScriptedPrompter &prompter)
{
    // Returns true if no failure was told, and false with the cause if one was. The cause is
    // written only on failure. Window and prompter are captured without being owned, so the
    // returned function must not outlive the test that made them.
    return [w, &prompter](const QString &path, QString *cause) {
        prompter.prompts.clear();
        prompter.pathAnswers = QStringList{path};
        w->saveImage();
        if (prompter.prompts.isEmpty() || prompter.prompts.last().title != QString::fromUtf8("保存失败"))
            return true;
        // The first line names the file and everything after the first line break is the cause,
        // which the target checks then look at.
        const QString text = prompter.prompts.last().text;
        EXPECT_TRUE(text.startsWith(QString::fromUtf8("文件未能保存：") + path + "\n")) << text.toStdString();
        *cause = text.section('\n', 1);
        return false;
    };
}
} // namespace

TEST_F(MainWindowTest, SaveImageRefusesADeviceOrPipeWithItsCause)
{
    MainWindow *w = open();
    // Without a current record with data the command would stop at its first check and never reach
    // the device or pipe.
    addCurrentRecord(w, SpectrumRecord());
    WriterTargetChecks::expectDeviceNodesRefused(saveImageTo(w, prompter));
}

TEST_F(MainWindowTest, SaveImageOnAFullDiskKeepsTheOldFile)
{
    MainWindow *w = open();
    addCurrentRecord(w, SpectrumRecord());
    // The size is fixed so that the picture cannot fit into the small limit set below, and the
    // write has to fail partway.
    plotOf(*w->visualizePanel())->resize(640, 420);
    // Any encoded plot of that size is far above 512 bytes.
    WriterTargetChecks::expectFullDiskKeepsOldFile(saveImageTo(w, prompter), 512, "plot.png");
}

TEST_F(MainWindowTest, SaveImageIntoAReadOnlyFolderKeepsTheOldFile)
{
    // A user who may write anywhere is not held back by a read-only folder, so in that case the
    // test runs itself again without those rights and its result counts.
    if (TestSupport::overridesFilePermissions()) {
        EXPECT_TRUE(TestSupport::rerunCurrentTestWithoutPrivileges());
        return;
    }
    MainWindow *w = open();
    addCurrentRecord(w, SpectrumRecord());
    WriterTargetChecks::expectReadOnlyFolderRefused(saveImageTo(w, prompter), "plot.png");
}

// The dialogs that name no folder of their own start where the last file of their kind was
// chosen, at first in the documents folder; each kind remembers its own.
TEST_F(MainWindowTest, FileDialogsStartInTheFolderLastUsedForTheirKind)
{
    // The expected start folder for a kind that has not been used yet.
    const QString documents = QDir::homePath() + "/Documents";
    MainWindow *w = open();
    addCurrentRecord(w, SpectrumRecord());

    // Reports: the PDF report.
    const QString reports = TestSupport::makeTempDir("reports");
    prompter.startFolders.clear();
    prompter.pathAnswers = QStringList{reports + "/report.pdf"};
    w->savePDF();
    // An empty path cancels the dialog. The second run is there only to show where the dialog
    // starts after the first one chose a file.
    prompter.pathAnswers = QStringList{QString()};
    w->savePDF();
    EXPECT_EQ(prompter.startFolders, (QStringList{documents, reports}));

    // Standard files: a kind of their own, not moved by the report.
    const QString standards = TestSupport::makeTempDir("standards");
    prompter.startFolders.clear();
    prompter.pathAnswers = QStringList{standards + "/standard.txt", QString()};
    // The first call chooses a file and the second is cancelled. That the second starts in the new
    // folder shows that both commands share one kind.
    panelsOf(w).operatePanel->transFileFunc();
    panelsOf(w).operatePanel->reflexFileFunc();
    EXPECT_EQ(prompter.startFolders, (QStringList{documents, standards}));
    prompter.startFolders.clear();
    prompter.pathAnswers = QStringList{QString()};
    w->savePDF();
    // The standard file chosen in between must not have moved the folder of the reports.
    EXPECT_EQ(prompter.startFolders, QStringList{reports});

    // Spectrum files read as wavelengths share the import dialog's folder.
    const QString spectra = TestSupport::makeTempDir("spectra");
    writeText(spectra + "/offset.csv", "500,1\n501,2\n");
    // Read before the commands run, since the offset file chosen next changes this same stored
    // folder.
    const QString importStart = store->getLastImportPath();
    prompter.startFolders.clear();
    prompter.pathAnswers = QStringList{spectra + "/offset.csv", QString()};
    // Chooses the offset file, which moves the shared folder to spectra. The import that follows
    // is cancelled and only shows where it starts.
    MainWindowProbe(w).calibrationFiles().standardOffsetFunc();
    w->openRawFile();
    EXPECT_EQ(prompter.startFolders, (QStringList{importStart, spectra}));
}
