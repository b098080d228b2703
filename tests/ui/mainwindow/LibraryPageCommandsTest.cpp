// The library page in the real window: "查看数据库", the copy of a library spectrum into the record
// store and tree, the names and icon of the library type, and what the cloud search reads of the
// measurement through the window's adapter.
#include "MainWindowFixture.h"

#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "library/DbManager.h"
#include "library/DbNetworkHelper.h"
#include "library/LibraryNetworkViews.h"
#include "ui/devicepanel/DevicePanel.h"
#include "LibraryTestSupport.h"
#include "ui/identification/SearchResultWidget.h"
#include "ui/library/ViewDatabaseWidget.h"
#include "ui/mainwindow/wiring/WindowLibraryBrowserHost.h"
#include "app/WorkbenchState.h"

#include <QAction>
#include <QLineEdit>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include "MainWindowProbe.h"
#include "ViewDatabaseWidgetProbe.h"

namespace {

class LibraryPageCommandsTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        previousAppDir = qgetenv("TARVEX_APP_DIR");
        qputenv("TARVEX_APP_DIR", TestSupport::makeTempDir("app").toLocal8Bit());
        MainWindowTest::SetUp();
        store->setRunningMode(1);
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        qputenv("TARVEX_APP_DIR", previousAppDir);
    }
    QByteArray previousAppDir;
};

TEST_F(LibraryPageCommandsTest, ViewDatabaseBringsThePageUpSearched)
{
    MainWindow *w = open();
    ASSERT_EQ(MainWindowProbe(w).workbenchState().runningMode(), 1);
    ASSERT_TRUE(w->dbManager(2)->insertSpectrum(LibraryTestSupport::storedSpectrum("quartz", 0)));
    panelsOf(w).rightTabWidget->setCurrentIndex(0);
    w->action("viewDatabaseAct")->trigger();
    EXPECT_EQ(panelsOf(w).rightTabWidget->currentWidget(), panelsOf(w).viewDatabaseWidget);
    EXPECT_EQ(panelsOf(w).rightTabWidget->currentIndex(), 2);
    ASSERT_EQ(browserWidgets(panelsOf(w).viewDatabaseWidget).table->rowCount(), 1);
    EXPECT_EQ(browserWidgets(panelsOf(w).viewDatabaseWidget).table->item(0, 0)->text(), "quartz");
    // The status line does not report the command as missing any more.
    EXPECT_TRUE(prompter.prompts.isEmpty());
    // Nothing to show from a local library: importNetDB leaves the page as it was.
    w->importNetDB();
    EXPECT_EQ(browserWidgets(panelsOf(w).viewDatabaseWidget).table->rowCount(), 1);
}

// Both local libraries are open (made, on a first start, with their categories) once the window
// is built, whichever the running mode reads: the page reads the mode's one while it is built,
// the other is opened once the window is shown.
TEST_F(LibraryPageCommandsTest, BothLibrariesAreOpenOnceTheWindowIsBuiltInEveryMode)
{
    for (int mode : {int(RUNNING_MODE_RAMAN), int(RUNNING_MODE_REFLECTION)}) {
        store->setRunningMode(mode);
        MainWindow *w = open();
        ASSERT_EQ(MainWindowProbe(w).workbenchState().runningMode(), mode);
        for (int kind : {0, 1}) {
            const QStringList names = w->dbManager(kind)->getCategoryNames();
            EXPECT_EQ(names.size(), 8) << mode << " " << kind;
            EXPECT_TRUE(names.contains(QString("未知")) || names.contains(QString("Unknown"))) << names.join(",").toStdString();
        }
        MainWindow::resetInstance();
        window = nullptr;
    }
}

TEST_F(LibraryPageCommandsTest, TheFirstSearchAtStartListsTheLibrary)
{
    MainWindow *w = open();
    ASSERT_NE(MainWindowProbe(w).startupTimerId(), 0);
    ASSERT_TRUE(w->dbManager(2)->insertSpectrum(LibraryTestSupport::storedSpectrum("quartz", 0)));
    // The page was built over the empty library and has not searched since.
    EXPECT_EQ(browserWidgets(panelsOf(w).viewDatabaseWidget).table->rowCount(), 0);
    ASSERT_TRUE(waitFor([w] { return MainWindowProbe(w).startupTimerId() == 0; }));
    ASSERT_EQ(browserWidgets(panelsOf(w).viewDatabaseWidget).table->rowCount(), 1);
    EXPECT_EQ(browserWidgets(panelsOf(w).viewDatabaseWidget).table->item(0, 0)->text(), "quartz");
}

TEST_F(LibraryPageCommandsTest, AddingTheCurrentRowMakesATickedRecord)
{
    MainWindow *w = open();
    ASSERT_TRUE(w->dbManager(2)->insertSpectrum(LibraryTestSupport::storedSpectrum("quartz", 0)));
    w->viewDatabase();
    ViewDatabaseWidget *page = panelsOf(w).viewDatabaseWidget;
    browserWidgets(page).table->setCurrentCell(0, 0);
    const int before = panelsOf(w).dataSource->count();
    const int items = panelsOf(w).dataSourcePanel->findChild<QTreeWidget *>()->topLevelItemCount();
    browserWidgets(page).addAction->trigger();
    ASSERT_EQ(panelsOf(w).dataSource->count(), before + 1);
    const SpectrumRecord record = panelsOf(w).dataSource->recordAt(panelsOf(w).dataSource->count() - 1);
    EXPECT_EQ(record.value("name").toString(), "quartz");
    EXPECT_TRUE(record.value("plot_color").value<QColor>().isValid());
    EXPECT_EQ(panelsOf(w).dataSource->arraysOf(panelsOf(w).dataSource->count() - 1).processedRamanShifts, (QVector<double>{100, 101, 102, 103}));
    EXPECT_EQ(panelsOf(w).dataSource->arraysOf(panelsOf(w).dataSource->count() - 1).processedSpectra, (QVector<double>{0.5, 10.5, 20.5, 30.5}));
    QTreeWidget *tree = panelsOf(w).dataSourcePanel->findChild<QTreeWidget *>();
    ASSERT_EQ(tree->topLevelItemCount(), items + 1);
    EXPECT_EQ(tree->topLevelItem(items)->checkState(0), Qt::Checked);
}

TEST_F(LibraryPageCommandsTest, LibraryTypeNamesTheActionsAndMarksTheTab)
{
    MainWindow *w = open();
    ASSERT_NE(panelsOf(w).libraryBrowserHost, nullptr);
    WindowLibraryBrowserHost &host = *panelsOf(w).libraryBrowserHost;
    host.showLibraryType("云端检测", "加入云数据库", ":/kelvora/image/yun.png");
    EXPECT_EQ(w->action("detectionAct")->text(), "云端检测");
    EXPECT_EQ(w->action("addToDatabaseAct")->text(), "加入云数据库");
    const int tab = panelsOf(w).rightTabWidget->indexOf(panelsOf(w).viewDatabaseWidget);
    ASSERT_GE(tab, 0);
    EXPECT_FALSE(panelsOf(w).rightTabWidget->tabIcon(tab).isNull());
    host.showLibraryType("识别检测", "加入数据库", QString());
    EXPECT_EQ(w->action("detectionAct")->text(), "识别检测");
    EXPECT_TRUE(panelsOf(w).rightTabWidget->tabIcon(tab).isNull());
    // The synchronisation bar starts again from 0 and hides at the end.
    w->setUploadvalue(70);
    host.showSyncProgress(true);
    EXPECT_EQ(MainWindowProbe(w).statusLine().syncProgressBar()->value(), 0);
    EXPECT_FALSE(MainWindowProbe(w).statusLine().syncProgressBar()->isHidden());
    EXPECT_FALSE(MainWindowProbe(w).statusLine().syncProgressLabel()->isHidden());
    host.showSyncProgress(false);
    EXPECT_TRUE(MainWindowProbe(w).statusLine().syncProgressBar()->isHidden());
}

// The library page reports its synchronisation's progress to the host the window gave it: the
// window's bar only grows, and 99 ends the synchronisation, whose end the page takes.
TEST_F(LibraryPageCommandsTest, TheSynchronisationProgressReachesTheWindowsBar)
{
    MainWindow *w = open();
    ASSERT_NE(panelsOf(w).libraryBrowserHost, nullptr);
    LibraryWindowHost &pageHost = *panelsOf(w).libraryBrowserHost;
    pageHost.showSyncProgress(true);
    QSignalSpy ended(w, &MainWindow::synEnd);
    const struct
    {
        int reported;
        int shown;
        int ends;
    } steps[] = {{30, 30, 0}, {20, 30, 0}, {98, 98, 0}, {99, 99, 1}};
    for (const auto &step : steps) {
        pageHost.setSyncProgress(step.reported);
        EXPECT_EQ(MainWindowProbe(w).statusLine().syncProgressBar()->value(), step.shown) << step.reported;
        EXPECT_EQ(ended.size(), step.ends) << step.reported;
    }
    pageHost.showSyncProgress(false);
    EXPECT_TRUE(MainWindowProbe(w).statusLine().syncProgressBar()->isHidden());
}

TEST_F(LibraryPageCommandsTest, TheCloudSearchReadsTheMeasurementThroughTheWindow)
{
    MainWindow *w = open();
    panelsOf(w).searchResultWidget->findChild<QLineEdit *>("thresholdEdit")->setText("65");
    {
        SpectrumArraySet a = panelsOf(w).dataSource->lastAcquisitionArrays();
        a.wavelengths = {780.0, 781.0, 782.0};
        a.rawSpectra = {5.0, 6.0, 7.0};
        a.processedRamanShifts = {100.0, 200.0};
        a.processedSpectra = {1.5, 2.5};
        panelsOf(w).dataSource->setLastAcquisition(a, panelsOf(w).dataSource->lastAcquisitionRecord());
    }
    // The network client reads the window's adapter, which the window installed.
    DbNetworkHelper client(&MainWindowProbe(w).libraryNetworkViews());
    const QVariantMap request = client.buildSearchRequest();
    EXPECT_EQ(request.value("hqilevel").toString(), "65");
    EXPECT_EQ(request.value("wavelength").toString(), "[780,781,782]");
    EXPECT_EQ(request.value("intensity").toString(), "[5,6,7]");
    EXPECT_EQ(request.value("ramanshift").toString(), "[100,200]");
    EXPECT_EQ(request.value("ramanspec").toString(), "[1.5,2.5]");
    EXPECT_EQ(request.value("orglength").toInt(), 3);
    EXPECT_EQ(request.value("prelength").toInt(), 2);
    EXPECT_EQ(request.value("laserlevel").toInt(), panelsOf(w).devicePanel->lightControls().laserPowerSetting());
    EXPECT_DOUBLE_EQ(request.value("laserlength").toDouble(), panelsOf(w).devicePanel->laserWavelengthText().toDouble());
}

} // namespace
