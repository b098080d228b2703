// The library panel offscreen: its tabs and menu, the three views of a result list on a real
// QCustomPlot, and its PDF report read back with poppler's pdfinfo, pdftotext and pdfimages.
#include "app/ConfigManager.h"
#include "ui/library/DatabasePanel.h"
#include "LibraryTestSupport.h"
#include "LocalLibraryDialogTest.h"
#include "ui/identification/SearchResultWidget.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/library/LibraryBrowserHosts.h"
#include "ui/identification/SearchPanelHosts.h"
#include "TestSupport.h"
#include "ui/library/ViewDatabaseWidget.h"
#include "WriterTargetChecks.h"

#include <gtest/gtest.h>

#include "ui/plots/QcpInclude.h"

#include <QAction>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QTableWidget>

#include <memory>
#include "DatabasePanelProbe.h"

namespace {

struct PlotHost : LibraryViewHost
{
    QCustomPlot canvas;
    SpectrumPlotter spectrumPlotter{nullptr, nullptr};
    PlotHost() { spectrumPlotter.setPlot(&canvas); }
    SpectrumPlotter *plotter() const override { return const_cast<SpectrumPlotter *>(&spectrumPlotter); }
};

QVariantMap match(const QString &name, const QVector<double> &x, const QVector<double> &y, int prelength = -1)
{
    QVariantMap r;
    r["name"] = name;
    r["fcorr"] = 90.0;
    r["purity"] = 100;
    r["prelength"] = prelength < 0 ? x.size() : prelength;
    r["prewavelength"] = LibraryTestSupport::doubles(x);
    r["preintensity"] = LibraryTestSupport::doubles(y);
    return r;
}

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class DatabasePanelTest : public LocalLibraryDialogTest
{
protected:
    void SetUp() override
    {
        LocalLibraryDialogTest::SetUp();
        host.canvas.resize(600, 400);
        const LibraryBrowserHosts browserHosts{host, records, search, window};
        panel = std::make_unique<DatabasePanel>(browserHosts, searchHosts(), libraries, 1);
    }
    void TearDown() override
    {
        panel.reset();
        LocalLibraryDialogTest::TearDown();
    }
    void show(const QList<QVariantMap> &list, int current)
    {
        panel->resultsPage()->results = list;
        panel->resultsPage()->fillResultTable(list);
        if (current >= 0)
            panel->resultsPage()->resultTableWidget()->setCurrentCell(current, 0);
    }

    // The library page reaches the plot; its other neighbours are absent.
    PlotHost host;
    LibraryRecordsHost records;
    LibrarySearchHost search;
    LibraryWindowHost window;
    // The search panel's neighbours are all absent.
    LibraryRecordSource searchLibrary;
    SearchRecordsHost searchRecords;
    SearchProcessingHost searchProcessing;
    SearchDeviceHost searchDevice;
    SearchWindowHost searchWindow;
    SearchRemoteHost searchRemote;
    SearchPanelHosts searchHosts()
    {
        return {searchLibrary, searchRecords, searchProcessing, searchDevice, searchWindow, searchRemote};
    }
    std::unique_ptr<DatabasePanel> panel;
};

TEST_F(DatabasePanelTest, TabsActionsAndMenu)
{
    // The pages are made, both tabs at once, on the first use of either.
    EXPECT_EQ(panel->count(), 0);
    EXPECT_EQ(panel->browserPage()->windowTitle(), "样本数据库");
    EXPECT_EQ(panel->count(), 2);
    EXPECT_EQ(panel->tabText(0), "数据库");
    EXPECT_EQ(panel->tabText(1), "匹配结果");
    EXPECT_EQ(panel->resultsPage()->windowTitle(), "匹配结果");
    const DatabasePanelProbe::Widgets entries = DatabasePanelProbe::widgets(*panel);
    for (QAction *a : {entries.viewCurrentAction, entries.viewAllAction, entries.compareAction, entries.exportAction})
        EXPECT_TRUE(a->icon().isNull());
    show({match("quartz", {1, 2}, {3, 4})}, -1);
    panel->show();
    QTableWidget *table = panel->resultsPage()->resultTableWidget();
    EXPECT_FALSE(panel->buildContextMenu(QPoint(3, table->viewport()->height() + 500)));
    ASSERT_TRUE(panel->buildContextMenu(table->visualItemRect(table->item(0, 0)).center()));
    QStringList texts;
    for (QAction *a : entries.menu->actions())
        texts << (a->isSeparator() ? QString("|") : a->text());
    EXPECT_EQ(texts, (QStringList{"查看谱图比较", "|", "查看当前谱图", "查看所有谱图", "导出检索结果"}));
    // No current row: the views and the export do nothing.
    host.canvas.addGraph();
    panel->viewCurSpectra();
    panel->viewComSpectra();
    panel->exportReport();
    EXPECT_EQ(host.canvas.graphCount(), 1);
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

TEST_F(DatabasePanelTest, TheThreeViews)
{
    ConfigManager *settings = ConfigManager::getInstance();
    settings->setDisplayNormalization(false);
    QList<QVariantMap> list;
    for (int i = 0; i < 25; ++i)
        list << match(QString("m%1").arg(i), {1, 2, 3}, {1.0 * i, 2, 3});
    // "prelength" 0: an empty graph; 2,048 over 16 bytes: the 2 values there are.
    list[1] = match("empty", {1, 2}, {3, 4}, 0);
    list[2] = match("short", {7, 8}, {9, 10}, 2048);
    show(list, 2);
    panel->viewAllSpectra();
    ASSERT_EQ(host.canvas.graphCount(), 25);
    const QList<QColor> palette = settings->getRainbowColors();
    ASSERT_EQ(palette.size(), 20);
    for (int i = 20; i < 25; ++i)
        EXPECT_EQ(host.canvas.graph(i)->pen().color(), host.canvas.graph(i - 20)->pen().color()) << i;
    EXPECT_EQ(host.canvas.graph(1)->dataCount(), 0);
    EXPECT_EQ(host.canvas.graph(2)->dataCount(), 2048);
    EXPECT_FALSE(host.canvas.legend->visible());

    panel->viewCurSpectra();
    ASSERT_EQ(host.canvas.graphCount(), 1);
    EXPECT_EQ(host.canvas.graph(0)->name(), "short");

    settings->setDisplayNormalization(true);
    panel->resultsPage()->sampleX = {1, 2, 3};
    panel->resultsPage()->sampleY = {5, 20, 10};
    panel->resultsPage()->resultTableWidget()->setCurrentCell(0, 0);
    panel->viewComSpectra();
    ASSERT_EQ(host.canvas.graphCount(), 2);
    EXPECT_TRUE(host.canvas.legend->visible());
    EXPECT_EQ(host.canvas.graph(0)->name(), "当前谱图");
    EXPECT_EQ(host.canvas.graph(0)->pen().color(), QColor(Qt::red));
    EXPECT_EQ((host.canvas.graph(0)->data()->constBegin() + 1)->value, 10000.0);
    EXPECT_EQ(host.canvas.graph(1)->name(), "数据库");
    EXPECT_EQ((host.canvas.graph(1)->data()->constBegin() + 1)->value, 2.0);
    settings->setDisplayNormalization(false);
}

TEST_F(DatabasePanelTest, TheReportPage)
{
    QVariantMap quartz = match("石英", {100, 200, 300}, {1, 5, 2});
    quartz["fcorr"] = 87.654321;
    QVariantMap unscored = match("calcite", {100, 200}, {1, 2});
    unscored.remove("fcorr");
    show({quartz, unscored}, 0);
    const QString dir = TestSupport::makeTempDir("report");
    // Cancelled: no file.
    panel->exportReport();
    EXPECT_EQ(prompter.prompts.last().kind, "save");
    EXPECT_EQ(prompter.prompts.last().title, "保存文件");
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());

    prompter.pathAnswers = QStringList{dir + "/quartz.pdf"};
    panel->exportReport();
    const QString info = run("pdfinfo", {dir + "/quartz.pdf"});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 842(\\.\\d+)? pts"))) << info.toStdString();
    // pdftotext gives a run of blanks as one: the line is compared with its blanks simplified.
    const QString text = run("pdftotext", {dir + "/quartz.pdf", "-"}).simplified();
    EXPECT_TRUE(text.contains("匹配结果： 石英, 相似度： 87.6543")) << text.toStdString();
    const QStringList images = run("pdfimages", {"-list", dir + "/quartz.pdf"}).trimmed().split('\n');
    EXPECT_EQ(images.size(), 3) << images.join("\n").toStdString(); // two heading lines, one image

    panel->resultsPage()->resultTableWidget()->setCurrentCell(1, 0);
    // A plot wider than the page is still drawn whole on it.
    host.canvas.resize(6000, 400);
    prompter.pathAnswers = QStringList{dir + "/calcite.pdf"};
    panel->exportReport();
    const QString second = run("pdftotext", {dir + "/calcite.pdf", "-"}).simplified();
    EXPECT_TRUE(second.contains("匹配结果： calcite, 相似度： 0")) << second.toStdString();
    const QString list = run("pdfimages", {"-list", dir + "/calcite.pdf"});
    EXPECT_EQ(list.trimmed().split('\n').size(), 3) << list.toStdString();

    // A path that cannot be written: the failure box.
    prompter.prompts.clear();
    prompter.pathAnswers = QStringList{dir + "/missing/folder/x.pdf"};
    panel->exportReport();
    ASSERT_FALSE(prompter.prompts.isEmpty());
    EXPECT_EQ(prompter.prompts.last().title, "导出报告");
    EXPECT_TRUE(prompter.prompts.last().text.startsWith("报告导出失败\n" + dir + "/missing/folder/x.pdf"))
        << prompter.prompts.last().text.toStdString();
}

namespace {
// The report as a writer of the writer table: the failure box's text is its cause.
WriterTargetChecks::WriteFn reportWriter(DatabasePanel &panel, ScriptedPrompter &prompter)
{
    return [&panel, &prompter](const QString &path, QString *cause) {
        prompter.prompts.clear();
        prompter.pathAnswers = QStringList{path};
        panel.exportReport();
        cause->clear();
        for (const auto &p : prompter.prompts) {
            if (p.kind == "critical")
                *cause = p.text;
        }
        EXPECT_TRUE(cause->isEmpty() || cause->startsWith("报告导出失败\n" + path)) << cause->toStdString();
        return cause->isEmpty();
    };
}
} // namespace

TEST_F(DatabasePanelTest, TheReportKeepsTheFileRules)
{
    show({match("石英", {100, 200, 300}, {1, 5, 2})}, 0);
    const auto write = reportWriter(*panel, prompter);
    const QString plain = TestSupport::makeTempDir("report-plain") + "/r.pdf";
    QString cause;
    ASSERT_TRUE(write(plain, &cause)) << cause.toStdString();
    // Larger than the size limit below, so the limit cuts it.
    EXPECT_GT(QFileInfo(plain).size(), 8192);
    WriterTargetChecks::expectDeviceNodesRefused(write);
    WriterTargetChecks::expectFullDiskKeepsOldFile(write, 8192, "kept.pdf");
}

TEST_F(DatabasePanelTest, TheReportInAReadOnlyFolderKeepsTheOldFile)
{
    if (TestSupport::overridesFilePermissions()) {
        EXPECT_TRUE(TestSupport::rerunCurrentTestWithoutPrivileges());
        return;
    }
    show({match("石英", {100, 200, 300}, {1, 5, 2})}, 0);
    WriterTargetChecks::expectReadOnlyFolderRefused(reportWriter(*panel, prompter), "kept.pdf");
}

} // namespace

// The search panel's "匹配结果" request makes the pages of a panel not used yet and brings the
// result view forward.
TEST_F(DatabasePanelTest, TheResultsRequestMakesThePagesAndShowsTheResultView)
{
    ASSERT_EQ(panel->count(), 0);
    panel->showResultsPage();
    ASSERT_EQ(panel->count(), 2);
    EXPECT_EQ(panel->currentIndex(), 1);
    EXPECT_EQ(panel->currentWidget(), panel->resultsPage());
    EXPECT_EQ(panel->widget(0), panel->browserPage());
}
