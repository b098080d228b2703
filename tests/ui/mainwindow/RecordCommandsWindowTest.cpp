#include "DataSourcePanelProbe.h"
#include "ui/library/AddToBaseDialog.h"
#include "AddToBaseDialogProbe.h"
#include "DevicePanelProbe.h"
#include "MainWindowFixture.h"

#include "ui/processing/CollectSettingWidget.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/mainwindow/OperatePanel.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/plots/VisualizePanel.h"
#include "PlotOf.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include "ui/plots/QcpInclude.h"
#include "MainWindowProbe.h"

namespace {

SpectrumArraySet arraysOf(int n)
{
    SpectrumArraySet a;
    for (int i = 0; i < n; ++i) {
        const double x = 500.0 + i;
        a.wavelengths << x;
        a.processedWavelengths << x;
        a.ramanShifts << x;
        a.processedRamanShifts << x;
        a.wavenumbers << 1e7 / x;
        a.processedWavenumbers << 1e7 / x;
        a.rawSpectra << 100.0 + i;
        a.darkSpectra << 100.0;
        a.darkSubtractedSpectra << double(i);
        a.resampledSpectra << double(i);
        a.resampledDarkSpectra << 100.0;
        a.processedSpectra << double(i);
    }
    return a;
}

} // namespace

TEST_F(MainWindowTest, SaveCommandsNeedASelectedRecordWithData)
{
    const QString fastFolder = TestSupport::makeTempDir("fast");
    store->setFastSavePath(fastFolder);
    store->setXAxisType(1);
    MainWindow *w = open();
    DataSourcePanel *panel = panelsOf(w).dataSourcePanel;
    QTreeWidget *tree = panel->findChild<QTreeWidget *>("treeWidget");

    // Nothing selected, then the live record without data.
    tree->setCurrentItem(nullptr);
    w->fastSaveSpec();
    tree->setCurrentItem(tree->topLevelItem(0));
    w->saveCurrentSpec();
    ASSERT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("失败"));
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("未选中任何光谱数据"));
    EXPECT_EQ(prompter.prompts[1].title, QString::fromUtf8("失败"));
    EXPECT_EQ(prompter.prompts[1].text, QString::fromUtf8("当前选中的光谱没有数据"));
    EXPECT_FALSE(w->hasSelectedSpectrum(false));
    EXPECT_EQ(prompter.prompts.size(), 2);
    // The refused export says so on the status line.
    EXPECT_EQ(MainWindowProbe(w).statusLine().statusTextLabel()->text(), QString::fromUtf8("导出光谱数据：未完成"));

    // An acquisition arrives: the quick save writes it into the fast-save folder as a new record.
    panelsOf(w).dataSource->setLastAcquisition(arraysOf(4), panelsOf(w).dataSource->lastAcquisitionRecord());
    panel->commitLastAcquisition();
    ASSERT_TRUE(w->hasSelectedSpectrum(false));
    // The raw spectra are shown: the quick save writes them.
    MainWindowProbe(w).workbenchState().setDisplayMode(1);
    w->fastSaveSpec();
    const QStringList saved = QDir(fastFolder).entryList(QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(saved[0].startsWith("fast-"));
    QFile file(fastFolder + "/" + saved[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("500,100")) << text.constData();
    EXPECT_TRUE(text.contains("503,103")) << text.constData();
    EXPECT_EQ(panelsOf(w).dataSource->count(), 2);

    // The export of the current record asks how to export it.
    prompter.prompts.clear();
    prompter.choiceAnswers = {2};
    MainWindowProbe(w).statusLine().statusTextLabel()->setText(QString::fromUtf8("操作完成"));
    w->saveCurrentSpec();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "choice");
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("选择"));
    // Cancelled: nothing written, and no earlier report stands in for it.
    EXPECT_EQ(MainWindowProbe(w).statusLine().statusTextLabel()->text(), QString::fromUtf8("导出光谱数据：未完成"));

    // Written: the export reports its own completion.
    const QString csv = TestSupport::makeTempDir("export") + "/current.csv";
    prompter.choiceAnswers = {0};
    prompter.pathAnswers << csv;
    w->saveCurrentSpec();
    EXPECT_TRUE(QFileInfo(csv).size() > 0);
    EXPECT_EQ(MainWindowProbe(w).statusLine().statusTextLabel()->text(), QString::fromUtf8("导出光谱数据：完成"));
}

TEST_F(MainWindowTest, RecordCommandsReachTheWindowsPanels)
{
    MainWindow *w = open();
    DataSourcePanel *panel = panelsOf(w).dataSourcePanel;
    SpectrumRecord record;
    const QUuid id = QUuid::createUuid();
    record[RecordKey::Id] = id;
    record[RecordKey::Name] = "r";
    record[RecordKey::PlotColor] = QColor(Qt::red);
    record[RecordKey::OffDark] = QVariant::fromValue(QVector<double>{4, 5, 6});
    panelsOf(w).dataSource->append(arraysOf(3), record);
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(panel->addSpectrumItem(record, true));

    // The curve on the plot of the shown display mode takes the new colour.
    QCustomPlot *plot = plotOf(*w->visualizePanel());
    MainWindowProbe(w).recordLinks().spectrumPlotter().plotSpectra(plot, {id}, false);
    ASSERT_EQ(plot->graphCount(), 1);
    prompter.colorAnswers = {QColor(0, 128, 255)};
    panel->modifycolor();
    EXPECT_EQ(plot->graph(0)->pen().color(), QColor(0, 128, 255));

    // The ambient background lives in the device panel.
    ASSERT_NE(panelsOf(w).devicePanel, nullptr);
    EXPECT_EQ(MainWindowProbe(w).recordLinks().ambientBackground(), panelsOf(w).devicePanel->ambientBackgroundStore());
    panel->saveSpecToAmbientBackground();
    EXPECT_EQ(DevicePanelProbe::ambientBackgroundSpectrum(*panelsOf(w).devicePanel), QVector<double>({4, 5, 6}));
    DataSourcePanelProbe::clearAmbientBackgroundAct(*panel)->trigger();
    EXPECT_TRUE(DevicePanelProbe::ambientBackgroundSpectrum(*panelsOf(w).devicePanel).isEmpty());

    // The absorbance display is the operations page's "吸光度".
    panelsOf(w).operatePanel->findChild<QRadioButton *>("absorbanceRadio")->setChecked(false);
    EXPECT_FALSE(MainWindowProbe(w).recordLinks().absorbanceDisplayed());
    panelsOf(w).operatePanel->findChild<QRadioButton *>("absorbanceRadio")->setChecked(true);
    EXPECT_TRUE(MainWindowProbe(w).recordLinks().absorbanceDisplayed());

    // The record goes to the library dialog in the modes that have a library (silently nowhere in
    // the others), and the window's command never answers "not available".
    prompter.prompts.clear();
    panel->addToDatabase();
    const int mode = MainWindowProbe(w).workbenchState().runningMode();
    const bool libraryMode = mode == RUNNING_MODE_RAMAN || mode == RUNNING_MODE_REFLECTION;
    // The dialog is made on its first opening: none in a mode without a library.
    EXPECT_EQ(w->addToBaseDialog() && w->addToBaseDialog()->isVisible(), libraryMode);
    if (libraryMode) {
        ASSERT_NE(w->addToBaseDialog(), nullptr);
        EXPECT_EQ(AddToBaseDialogProbe::nameEdit(*(w->addToBaseDialog()))->text(), "r");
        w->addToBaseDialog()->hide();
    }
    for (const ScriptedPrompter::Prompt &prompt : prompter.prompts)
        EXPECT_FALSE(prompt.text.contains(QString::fromUtf8("本版本暂不可用")));
}

TEST_F(MainWindowTest, TheRecordPageRunsWithTheSettingsThePanelLastAnnounced)
{
    MainWindow *w = open();
    CollectSettingWidget *settings = panelsOf(w).collectSettingWidget;
    ASSERT_NE(settings, nullptr);
    RecordPageHost *host = &MainWindowProbe(w).recordLinks();
    // At start the value the panel loaded.
    EXPECT_EQ(host->processingSettings().chain, settings->processingSettings());

    // Every change of a control reaches the value the record page reads.
    settings->setAutoProcessingChecked(!settings->isAutoProcessingChecked());
    settings->findChild<QLineEdit *>("smoothLambdaEdit")->setText("33");
    EXPECT_EQ(host->processingSettings().chain, settings->processingSettings());
    EXPECT_EQ(host->processingSettings().chain.smoothLambda, 33.0);

    // A window corrected by the preprocessing shows in the field and in the value.
    host->correctSmoothLambda("19");
    EXPECT_EQ(settings->smoothLambdaText(), QString("19"));
    EXPECT_EQ(host->processingSettings().chain.smoothLambda, 19.0);
}
