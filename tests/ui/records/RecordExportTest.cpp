/*
 * Drives the export commands of DataSourcePanel through a test host and checks the written files,
 * the prompts shown and the records left in the store. Each test puts records in the store and
 * tree, queues answers in the prompter, calls a panel slot and then reads back the results.
 * Answers have to be queued before the call, because the slot has finished by the time it returns
 * and an empty queue acts as a cancelled dialog. Prompts pile up across calls, so tests clear them
 * before counting those of the next step. RecordExports covers single, group and batch exports,
 * and QuickSave adds a save folder and a committed live spectrum on top of it.
 */
#include "RecordTestHost.h"

#include "app/SafeNames.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTreeWidget>

namespace {

// A file that can't be opened reads as empty, so a missing export shows up as a failed comparison
// in the caller, not as an error here.
QByteArray exportedBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The data lines of a written table as numbers.
QList<QPair<double, double>> points(const QString &path)
{
    QList<QPair<double, double>> out;
    // A header such as "Wavelength,Count" has two fields but neither parses as a number, and the
    // empty text after the final newline splits into one field, so both drop out. A malformed data
    // line drops out just as quietly, which is why callers check the number of points as well as
    // their values.
    for (const QByteArray &line : exportedBytes(path).split('\n')) {
        const QList<QByteArray> f = line.split(',');
        bool okX = false;
        bool okY = false;
        if (f.size() == 2) {
            const double x = f[0].toDouble(&okX);
            const double y = f[1].toDouble(&okY);
            if (okX && okY)
                out.append({x, y});
        }
    }
    return out;
}

// Resamples onto the unit grid with numpy and compares the written table value by value
// as "%.6g" texts. argv: file, x, y.
const char *gridOracle = R"PY(
import sys, numpy as np
path, xs, ys = sys.argv[1:4]
x = np.array([float(v) for v in open(xs).read().split()])
y = np.array([float(v) for v in open(ys).read().split()])
first, last = int(x[0]), int(x[-1])
g = np.arange(first, last, 1.0)
want = ['%s,%s' % ('%.6g' % a, '%.6g' % b) for a, b in zip(g, np.interp(g, x, y))]
lines = open(path, encoding='utf-8').read().split('\n')[:-1]
assert lines[1:] == want, (lines[1:4], want[:3], len(lines), len(want))
print(len(want), want[0])
)PY";

// The settings come from a shared instance, so SetUp sets the axis and language again for each
// test instead of relying on what an earlier one left. Axis type 1 goes with the wavelength
// wording of the export question; exportSpectraAsksByAxisAndKeepsTheRecord switches to 2 for the
// Raman one.
class RecordExports : public RecordPageFixture
{
protected:
    void SetUp() override
    {
        RecordPageFixture::SetUp();
        dir = TestSupport::makeTempDir("exports");
        settings = ConfigManager::getInstance();
        settings->setXAxisType(1);
        settings->setLanguage(3);
    }

    // The tests call commitLive first, so the live record is item 0 and added records start at 1.
    // An index past the end gives null.
    QTreeWidgetItem *top(int i) const { return panel->findChild<QTreeWidget *>("treeWidget")->topLevelItem(i); }
    // Sorted by name, so results can be compared with a literal list. Folders and hidden files are
    // left out, and a missing folder gives an empty list.
    QStringList files(const QString &folder) const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    // A group item with its own record (no lists) and members with data.
    QTreeWidgetItem *addGroup(const QString &name, int members)
    {
        // The group's record goes into the store before its members, and each member points back
        // to it through GroupId. The store therefore grows by members + 1 records while the tree
        // gains one top-level item. Member 2, for example, holds counts 20, 21, 22, 23 at 500 to
        // 503 and sits at position (2, 0).
        SpectrumRecord group = makeRecord(name);
        group[RecordKey::LaserLength] = "532";
        host->store.append(SpectrumArraySet(), group);
        QTreeWidgetItem *item = panel->addSpectrumItem(group, true);
        for (int m = 0; m < members; ++m) {
            SpectrumRecord r = makeRecord("DATA");
            r[RecordKey::IndexX] = m;
            r[RecordKey::IndexY] = 0;
            r[RecordKey::GroupId] = group.value(RecordKey::Id);
            host->store.append(makeArrays(4, 500, 1, [m](int i) { return m * 10.0 + i; }), r);
            panel->addDataItem(item, r, Qt::Checked, "p", "q");
        }
        return item;
    }

    QString dir;
    ConfigManager *settings = nullptr;
};

TEST_F(RecordExports, noCurrentRecordOrAChildIsNothingToSave)
{
    commitLive(makeArrays(5, 500, 1, [](int i) { return i; }));
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(nullptr);
    panel->exportOrgSpectrum();
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(0)->child(0));
    panel->exportOrgReduceSpectrum();
    // Each of the two calls must add exactly one prompt: the first has no current item at all, the
    // second has a child of the live record as current.
    ASSERT_EQ(prompter.prompts.size(), 2);
    for (const auto &p : prompter.prompts) {
        EXPECT_EQ(p.title, QString::fromUtf8("保存失败"));
        EXPECT_EQ(p.text, QString::fromUtf8("当前没有选中的光谱数据或者当前视图没有任何数据"));
    }
}

TEST_F(RecordExports, currentRecordExportsTakeTheirLists)
{
    commitLive();
    addRecord(makeArrays(5, 500, 1, [](int i) { return i * 2.0; }), makeRecord("plain"));
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(1));
    // The slot to call and the first count it should write. The counts are y = 2i for i = 0 to 4,
    // so the last point lies 8 above the first in each kind: 100 to 108 for raw, 0 to 8 for the
    // other two.
    struct Case { void (DataSourcePanel::*slot)(); double first; };
    // raw = y + 100, dark-subtracted and processed = y.
    for (const Case &c : {Case{&DataSourcePanel::exportOrgSpectrum, 100}, Case{&DataSourcePanel::exportOrgReduceSpectrum, 0},
                          Case{&DataSourcePanel::exportCurSpectrum, 0}}) {
        const QString path = dir + QString("/c%1.csv").arg(c.first);
        prompter.pathAnswers << path;
        (panel->*c.slot)();
        const auto pts = points(path);
        ASSERT_EQ(pts.size(), 5);
        EXPECT_EQ(pts[0], qMakePair(500.0, c.first));
        EXPECT_EQ(pts[4], qMakePair(504.0, c.first + 8));
    }
}

TEST_F(RecordExports, groupGoesToItsGroupFileOnlyThroughTheProcessedExport)
{
    commitLive();
    QTreeWidgetItem *group = addGroup("grid", 3);
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(group);
    const QString mic = dir + "/g.mic";
    prompter.pathAnswers << mic;
    panel->exportCurSpectrum();
    const QList<QByteArray> lines = exportedBytes(mic).split('\n');
    // Stops the test before the indexed access below if the file is missing or short.
    ASSERT_GT(lines.size(), 9);
    EXPECT_EQ(lines[5], "##LASERLENGTH:532");
    // Counts whole lines equal to this text. Each of the three members has IndexY 0, so there is
    // one such line per member.
    EXPECT_EQ(lines.count("##POSITIONY:0"), 3);

    // The same group is still current. Its own record has no lists, so the original-data export
    // has nothing to write and must refuse.
    prompter.prompts.clear();
    panel->exportOrgSpectrum();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("错误"));
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("当前选中的光谱没有任何数据"));
}

TEST_F(RecordExports, unitGridMatchesNumpyInterp)
{
    commitLive();
    SpectrumArraySet a;
    const int n = 517;
    // 517 points from 200.7 to 1000.3 are about 1.55 apart, so unit grid points mostly fall
    // between samples and the values really have to be interpolated.
    for (int i = 0; i < n; ++i) {
        const double x = 200.7 + (1000.3 - 200.7) * i / (n - 1);
        a.processedWavelengths << x;
        a.processedSpectra << 1000.0 * std::sin(x / 37.0) + x;
    }
    addRecord(a, makeRecord("wide"));
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(1));
    const QString path = dir + "/grid.csv";
    prompter.pathAnswers << path;
    panel->export1nmAct();
    const auto pts = points(path);
    // Both ends are cut to whole numbers and the upper one is left out: 200.7 gives 200, 1000.3
    // gives 1000, so the grid is 200 to 999, which is 800 points.
    ASSERT_EQ(pts.size(), 800);
    EXPECT_EQ(pts.first().first, 200.0);
    EXPECT_EQ(pts.last().first, 999.0);
    // Grid point 200 lies below the first sample at 200.7 and takes that sample's value. The file
    // holds six significant digits, so the expected value is rounded the same way before
    // comparing.
    EXPECT_EQ(pts.first().second, QString::number(a.processedSpectra[0], 'g', 6).toDouble());
    const QString xs = TestSupport::writeNumbers(dir + "/x.txt", std::vector<double>(a.processedWavelengths.begin(),
                                                                                      a.processedWavelengths.end()));
    const QString ys = TestSupport::writeNumbers(dir + "/y.txt", std::vector<double>(a.processedSpectra.begin(),
                                                                                      a.processedSpectra.end()));
    // The script prints the count and first row only after its assert has passed, so this prefix
    // also proves that all the rows matched.
    EXPECT_TRUE(TestSupport::runPython(gridOracle, {path, xs, ys}).startsWith("800 200,"));
}

TEST_F(RecordExports, emptyGridEndsInNoData)
{
    commitLive();
    // The x values run 25000, 21000, down to 9000. The grid would start above its end, so it has
    // no points.
    addRecord(makeArrays(5, 25000, -4000, [](int i) { return i; }), makeRecord("descending"));
    // The x values run from 500.2 to 500.9. Both ends cut to 500, and a grid from 500 up to but
    // not including 500 is empty.
    addRecord(makeArrays(8, 500.2, 0.1, [](int i) { return i; }), makeRecord("narrow"));
    for (int t : {1, 2}) {
        prompter.prompts.clear();
        panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(t));
        panel->export1nmAct();
        ASSERT_EQ(prompter.prompts.size(), 1) << t;
        EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("此数据不存在"));
    }
    EXPECT_TRUE(files(dir).isEmpty());
}

TEST_F(RecordExports, batchWritesTickedRecordsAndCountsThem)
{
    commitLive();
    // Batch export goes by tick marks, not by the current item, so the live record is unticked to
    // keep it out of the files and the count.
    top(0)->setCheckState(0, Qt::Unchecked);
    addRecord(makeArrays(4, 500, 1, [](int i) { return i + 0.5; }), makeRecord("first"), true);
    // Ticked but without data: it must give no file and must not be counted.
    addRecord(SpectrumArraySet(), makeRecord("empty"), true);
    addGroup("grid", 2);
    addRecord(makeArrays(4, 500, 1, [](int i) { return i; }), makeRecord("unticked"), false);
    const QString folder = dir + "/release.2";
    ASSERT_TRUE(QDir().mkpath(folder));
    prompter.pathAnswers << folder;
    QAction csv("CSV");
    // The slot takes no arguments and learns the file type from the text of the action that
    // triggered it, so it has to be run through a connected QAction and not called directly.
    QObject::connect(&csv, &QAction::triggered, panel, &DataSourcePanel::exportBatchOffDarkSpectrum);
    csv.trigger();
    // The group is written as .mic even though CSV was chosen; the type applies to single spectra.
    EXPECT_EQ(files(folder), (QStringList{"first_OffDark.csv", "grid_OffDark.mic"}));
    // 0.5 is the dark-subtracted count. The raw one would be 100.5, so this also shows that the
    // right list was exported.
    EXPECT_EQ(points(folder + "/first_OffDark.csv").first(), qMakePair(500.0, 0.5));
    ASSERT_FALSE(prompter.prompts.isEmpty());
    EXPECT_EQ(prompter.prompts.first().kind, "dir");
    EXPECT_EQ(prompter.prompts.last().title, QString::fromUtf8("通知"));
    EXPECT_EQ(prompter.prompts.last().text, QString::fromUtf8("导出完成,共2个文件"));
    // The setting keeps the folder's parent: a path with a "." is cut at its last "/".
    EXPECT_EQ(settings->getLastExportPath(), dir);
}

TEST_F(RecordExports, batchByEveryTypeAndKind)
{
    commitLive();
    top(0)->setCheckState(0, Qt::Unchecked);
    addRecord(makeArrays(4, 500, 1, [](int i) { return i; }), makeRecord("r"), true);
    // The slot decides the name's suffix and the action text decides the extension; each case
    // pairs a different slot with a different type.
    struct Case { const char *type; void (DataSourcePanel::*slot)(); const char *name; };
    for (const Case &c : {Case{"TXT", &DataSourcePanel::exportBatchOriginalSpectrum, "r_org.txt"},
                          Case{"JCAMP-DX", &DataSourcePanel::exportBatchProcessedSpectrum, "r_processed.jdx"},
                          Case{"SPC", &DataSourcePanel::exportBatchOffDarkSpectrum, "r_OffDark.spc"}}) {
        // A new folder for each case, so the listing below holds that case's file alone.
        const QString folder = TestSupport::makeTempDir("batch");
        prompter.pathAnswers << folder;
        QAction action(c.type);
        QObject::connect(&action, &QAction::triggered, panel, c.slot);
        action.trigger();
        EXPECT_EQ(files(folder), QStringList{c.name}) << c.type;
    }
}

TEST_F(RecordExports, batchRefusalsAndCancel)
{
    // Type names are case-sensitive: "csv" is refused where "CSV" is accepted. There are no
    // records yet either, so this also shows that the type is checked before the ticks.
    QAction lower("csv");
    QObject::connect(&lower, &QAction::triggered, panel, &DataSourcePanel::exportBatchOriginalSpectrum);
    lower.trigger();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "warning");
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("未知的文件类型"));

    QAction csv("CSV");
    QObject::connect(&csv, &QAction::triggered, panel, &DataSourcePanel::exportBatchOriginalSpectrum);
    prompter.prompts.clear();
    csv.trigger(); // no records at all
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("请勾选需要保存的数据。"));

    commitLive();
    addRecord(makeArrays(4, 500, 1, [](int i) { return i; }), makeRecord("r"), true);
    prompter.prompts.clear();
    csv.trigger(); // the folder dialog cancelled
    // No folder was queued, so the dialog counts as cancelled. The two prompts are the folder
    // dialog itself and the notice that follows it.
    ASSERT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts[1].title, QString::fromUtf8("通知"));
    EXPECT_EQ(prompter.prompts[1].text, QString::fromUtf8("取消保存"));
}

TEST_F(RecordExports, outsideNamesStayInsideTheFolderAndFailuresAreNotCounted)
{
    commitLive();
    top(0)->setCheckState(0, Qt::Unchecked);
    // Names with separators, a drive-like colon and a bare parent reference. Used unchanged,
    // "../escape" would put its file in dir, one level above the chosen folder.
    for (const char *name : {"../escape", "a/b", "c:d", ".."})
        addRecord(makeArrays(4, 500, 1, [](int i) { return i; }), makeRecord(name), true);
    const QString folder = dir + "/out";
    ASSERT_TRUE(QDir().mkpath(folder));
    // A folder where one file would go: that file cannot be written.
    ASSERT_TRUE(QDir().mkpath(folder + "/" + sanitizeFileName("c:d") + "_org.csv"));
    prompter.pathAnswers << folder;
    QAction csv("CSV");
    QObject::connect(&csv, &QAction::triggered, panel, &DataSourcePanel::exportBatchOriginalSpectrum);
    csv.trigger();
    // dir should hold only the "out" folder; a plain file here would mean that a record name had
    // led out of the chosen folder.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 0);
    // Names starting with a dot count as hidden on Unix, so without the Hidden flag
    // ".._escape_org.csv" would be missing from the list there.
    const QStringList written = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // Separators become "_" and ".." becomes "__", which with the "_org.csv" suffix gives
    // "___org.csv". The record "c:d" is absent because a folder occupies its file name.
    EXPECT_EQ(written, (QStringList{".._escape_org.csv", "___org.csv", "a_b_org.csv"}));
    // Four records are ticked: one fails with its own prompt, the batch carries on, and the
    // closing notice counts the three that were written.
    EXPECT_EQ(prompter.titles().count(QString::fromUtf8("保存失败")), 1);
    EXPECT_EQ(prompter.texts().last(), QString::fromUtf8("导出完成,共3个文件"));
}

class QuickSave : public RecordExports
{
protected:
    void SetUp() override
    {
        // Must come first, because it sets dir and settings, which the lines below use.
        RecordExports::SetUp();
        folder = dir + "/fast";
        ASSERT_TRUE(QDir().mkpath(folder));
        settings->setFastSavePath(folder);
        // Six points at 600, 620, up to 700 with counts 0, 3, up to 15. Committing them makes
        // record 0 and the last acquisition that quick save writes out.
        live = makeArrays(6, 600, 20, [](int i) { return i * 3.0; });
        commitLive(live);
    }
    static QString stamp() { return QDateTime::currentDateTime().toString("yyMMdd-hhmm-"); }

    QString folder;
    SpectrumArraySet live;
};

TEST_F(QuickSave, namesCountAndAvoidClashes)
{
    // A file that already holds the third name, for this minute and the next.
    const QDateTime now = QDateTime::currentDateTime();
    // Names carry the time to the minute. If the clock passes into the next minute during the
    // test, the third name must still clash, so both minutes get a blocking file.
    for (const QDateTime &t : {now, now.addSecs(60)})
        QFile(folder + "/fast-" + t.toString("yyMMdd-hhmm-") + "003.csv").open(QIODevice::WriteOnly);
    for (int i = 0; i < 3; ++i)
        panel->quickSaveLastAcquisition();
    EXPECT_TRUE(prompter.prompts.isEmpty());
    // A bare 003 is deliberately not matched, so the two blocking files in the folder are left out
    // of the count.
    const QRegularExpression pattern("^fast-\\d{6}-\\d{4}-(001|002|003\\(1\\))\\.csv$");
    int matched = 0;
    for (const QString &f : files(folder))
        matched += pattern.match(f).hasMatch() ? 1 : 0;
    EXPECT_EQ(matched, 3) << files(folder).join(" ").toStdString();
    // The live record plus one new record for each save, so the third save is at index 3.
    ASSERT_EQ(host->store.count(), 4);
    const SpectrumRecord &third = host->store.recordAt(3);
    EXPECT_TRUE(third.value(RecordKey::Name).toString().endsWith("003(1)"));
    EXPECT_TRUE(third.value(RecordKey::SavedFileName).toString().endsWith("003(1).csv"));
    EXPECT_TRUE(QFileInfo::exists(third.value(RecordKey::SavedFileName).toString()));
    // A saved record needs an Id of its own, different from both the live one and the save before
    // it.
    EXPECT_NE(third.value(RecordKey::Id).toUuid(), host->liveId);
    EXPECT_NE(third.value(RecordKey::Id).toUuid(), host->store.recordAt(2).value(RecordKey::Id).toUuid());
    EXPECT_TRUE(third.value(RecordKey::PlotColor).value<QColor>().isValid());
    EXPECT_EQ(top(3)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(points(third.value(RecordKey::SavedFileName).toString()).size(), 6);
    // The counter goes from 1 to 4 in three saves: a name clash adds "(1)" to the name and doesn't
    // use up another number.
    EXPECT_EQ(panel->quickSaveCounter, 4);
}

TEST_F(QuickSave, thousandthIsSixDigits)
{
    panel->quickSaveCounter = 1000;
    panel->quickSaveLastAcquisition();
    ASSERT_EQ(host->store.count(), 2);
    // Numbers below 1000 are padded to three digits, as in 001, while 1000 is padded to six. The
    // leading hyphen makes sure that no further digits come before it.
    EXPECT_TRUE(host->store.recordAt(1).value(RecordKey::Name).toString().endsWith("-001000"));
}

TEST_F(QuickSave, clipLimitsTheFileNotTheRecord)
{
    host->clipEnabled = true;
    host->clipStart = 640;
    host->clipEnd = 680;
    panel->quickSaveLastAcquisition();
    ASSERT_EQ(host->store.count(), 2);
    const QString path = host->store.recordAt(1).value(RecordKey::SavedFileName).toString();
    // Both clip limits are inclusive: of 600 to 700 in steps of 20, the points 640, 660 and 680
    // remain, with counts 3i for i = 2, 3, 4.
    EXPECT_EQ(exportedBytes(path), QByteArray("Wavelength,Count\n640,6\n660,9\n680,12\n"));
    // The new record keeps all six points although its file holds three.
    EXPECT_EQ(host->store.arraysOf(1).processedSpectra, live.processedSpectra);
    EXPECT_EQ(host->store.arraysOf(1).wavelengths, live.wavelengths);
}

TEST_F(QuickSave, refusals)
{
    // An unwritable folder: a plain file stands where the folder should be.
    const QString notAFolder = dir + "/plain";
    QFile(notAFolder).open(QIODevice::WriteOnly);
    settings->setFastSavePath(notAFolder);
    panel->quickSaveLastAcquisition();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("错误"));
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("快速保存失败"));
    // Only the live record is there, so a failed write adds no record.
    EXPECT_EQ(host->store.count(), 1);

    // No folder and the choice cancelled.
    settings->setFastSavePath(dir + "/missing");
    prompter.prompts.clear();
    panel->quickSaveLastAcquisition();
    // A path that doesn't exist leads to a folder question, unlike the existing plain file above,
    // which fails on writing. With nothing queued the question ends in a cancel.
    ASSERT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts[0].kind, "dir");
    EXPECT_EQ(prompter.prompts[1].text, QString::fromUtf8("取消保存"));

    // No last acquisition.
    settings->setFastSavePath(folder);
    // The folder is valid again and the record stays as it was; only the data lists are emptied,
    // so the refusal can come from nothing else.
    host->store.setLastAcquisition(SpectrumArraySet(), host->store.lastAcquisitionRecord());
    prompter.prompts.clear();
    panel->quickSaveLastAcquisition();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("保存失败"));
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("末次采集，没有任何数据。"));
    EXPECT_EQ(host->store.count(), 1);
}

TEST_F(RecordExports, exportSpectraAsksByAxisAndKeepsTheRecord)
{
    commitLive();
    SpectrumArraySet a;
    // The same x values serve both axes, so the expected grid doesn't depend on which list is
    // read. The uneven spacing makes the interpolation visible.
    for (double x : {500.5, 501.5, 503.0, 504.9}) {
        a.processedWavelengths << x;
        a.processedRamanShifts << x;
        a.processedSpectra << x * 2;
    }
    addRecord(a, makeRecord("keep"));
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(top(1));

    // Answers are button positions in the order checked below: 0 exports the data as it is, 1 the
    // 1 nm grid, 2 cancels.
    prompter.choiceAnswers << 2;
    panel->exportSpectra();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "choice");
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("选择"));
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("当前坐标轴是【波长】，您将导出【波长】信息，确认继续导出？"));
    EXPECT_EQ(prompter.choiceButtons, (QStringList{QString::fromUtf8("导出 不插值数据"), QString::fromUtf8("导出 1nm插值后数据"),
                                                  QString::fromUtf8("取消")}));
    EXPECT_EQ(host->store.count(), 2);
    EXPECT_TRUE(files(dir).isEmpty());

    settings->setXAxisType(2);
    prompter.prompts.clear();
    prompter.choiceAnswers << 1;
    const QString path = dir + "/resampled.csv";
    prompter.pathAnswers << path;
    panel->exportSpectra();
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("当前坐标轴是【拉曼】，您将导出【拉曼】信息，确认继续导出？"));
    // Grid 500..503 on y = 2x: 500 lies below the first x and holds its value 1001.
    const auto pts = points(path);
    ASSERT_EQ(pts.size(), 4);
    EXPECT_EQ(pts[0], qMakePair(500.0, 1001.0));
    EXPECT_EQ(pts[1], qMakePair(501.0, 1002.0));
    // Between 501.5 with 1003 and 503 with 1006, a third of the way along: 1003 + 3 * 0.5 / 1.5 =
    // 1004.
    EXPECT_EQ(pts[2], qMakePair(502.0, 1004.0));
    EXPECT_EQ(pts[3], qMakePair(503.0, 1006.0));
    ASSERT_EQ(host->store.count(), 3);
    EXPECT_EQ(host->store.recordAt(2).value(RecordKey::Name).toString(), "resampled.csv");
    EXPECT_EQ(host->store.recordAt(2).value(RecordKey::SavedFileName).toString(), path);
    // The file was resampled, but the new record holds the original four points.
    EXPECT_EQ(host->store.arraysOf(2).processedSpectra, a.processedSpectra);
    EXPECT_EQ(top(2)->checkState(0), Qt::Unchecked);

    // A target that cannot be written adds no record.
    const QString blocked = dir + "/blocked.csv";
    // A folder stands at the target path, so the file can't be opened for writing.
    ASSERT_TRUE(QDir().mkpath(blocked));
    prompter.choiceAnswers << 0;
    prompter.pathAnswers << blocked;
    panel->exportSpectra();
    EXPECT_EQ(host->store.count(), 3);
    EXPECT_EQ(prompter.titles().last(), QString::fromUtf8("保存失败"));

    // Nothing current.
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(nullptr);
    prompter.prompts.clear();
    panel->exportSpectra();
    // With no current item the refusal comes first, and the export question isn't asked.
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("提示"));
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("请在记录栏选择要导出的数据"));
}

} // namespace
