/*
 * Takes the main window through its whole life: construction, the start-up timer, everyday slots
 * and signals, and the two ways out, against a settings store, a prompter and a spectrometer
 * registry that the tests can read back. A test that depends on stored settings writes them before
 * open(), because the window reads them while it is built. Later steps change state through
 * MainWindowProbe or a signal, then read the widgets, the store or the recorded prompts. The
 * shutdown tests call watchShutdown() just before the step under test, so that start-up traffic
 * stays out of the calls expectShutdown() compares. close() asks the user and leaves the end to an
 * exit timer, while quit() asks nothing. Table tests that need a new window per row call
 * resetInstance() at the end of the row.
 */
#include "PinControlWidgetProbe.h"
#include "ChildWidget.h"
#include "DevicePanelProbe.h"
#include "DeviceSessionProbe.h"
#include "MainWindowFixture.h"

#include "app/AppPaths.h"
#include "ui/imaging/BigCameraWidget.h"
#include "ui/imaging/CameraStandardization.h"
#include "ui/processing/CollectSettingWidget.h"
#include "acquisition/CollectThread.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "library/DbManager.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "records/SpectrumRecord.h"
#include "ui/accessories/PinControlWidget.h"
#include "acquisition/JointControlRequest.h"
#include "ui/imaging/MicroscopeWidget.h"
#include "ui/imaging/PanoramaCamera.h"
#include "app/WorkbenchState.h"
#include "identification/PythonProcess.h"

#include <QApplication>
#include <QComboBox>

#include <QTreeWidget>
#include <QFileInfo>
#include <QTcpServer>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include "MainWindowProbe.h"

namespace {
// Runs the application's event loop until something ends it; returns its exit
// code (-1 after the limit). The application's own loop, because an ended
// application refuses to run nested loops until it runs its own again.
int runEventLoop(int limitMs = 10000)
{
    // The timer is local, so it dies when the loop returns and a leftover timeout cannot end a
    // later loop. A caller that expects 0 therefore fails with -1 when nothing ended the loop in
    // time.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    limit.start(limitMs);
    return QCoreApplication::exec();
}

// The registry's part of a shutdown, whether or not an acquisition was stopped.
const QStringList RegistryShutdown = {
    "SpectrometerManager::setTriggerMode(,0)",
    "SpectrometerManager::closeSpectrometers(1)",
    "SpectrometerManager::closeSpectrometers(2)",
};
}

TEST_F(MainWindowTest, ConstructionBuildsInOrderAndPublishesItselfFirst)
{
    // Written before open() because the window copies these settings into its writer settings
    // during construction. The start and end values all differ, so a swapped pair or a mix-up
    // between the X clip and the radiation range shows in the checks below.
    store->setXAxisClip(true, 200, 3100);
    store->setYAxisRounding(true, 1);
    store->setXRadiationDataRange(380, 780);
    MainWindow *w = open();
    // The start-up timer runs until the first event processing lets it fire.
    EXPECT_NE(MainWindowProbe(w).startupTimerId(), 0);
    EXPECT_EQ(MainWindow::getInstance(), w);
    EXPECT_EQ(QDir::currentPath(), QDir(AppPaths::applicationDir()).absolutePath());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isMaximized());
    EXPECT_TRUE(w->acceptDrops());
    EXPECT_EQ(w->contextMenuPolicy(), Qt::NoContextMenu);

    // The panorama window is built as a window of its own, hidden, after the stage panel it
    // reports its progress to; the analysis service is handed its path and started.
    ASSERT_NE(panelsOf(w).panoramaCamera, nullptr);
    EXPECT_EQ(panelsOf(w).panoramaCamera->parent(), nullptr);
    EXPECT_TRUE(panelsOf(w).panoramaCamera->isWindow());
    EXPECT_FALSE(panelsOf(w).panoramaCamera->isVisible());
    // A parentless widget is not found by searching the main window's children, so the top-level
    // list is counted instead. A second panorama window built by accident would give 2 here.
    int panoramaWindows = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        panoramaWindows += qobject_cast<PanoramaCamera *>(top) ? 1 : 0;
    EXPECT_EQ(panoramaWindows, 1);
    // Reported to the panorama window and read back from the microscope widget, which proves that
    // the two are connected. This is why the stage panel has to exist before the panorama window.
    panelsOf(w).panoramaCamera->updataCollectProgressBar(40);
    EXPECT_EQ(panelsOf(w).microscopeWidget->progress(), 40);
    // The service is shipped beside the executable; the application folder holds no copy here.
    const QString servicePath = QDir(QCoreApplication::applicationDirPath()).filePath("PyService/socketService");
    EXPECT_EQ(PythonProcess::getInstance()->pyExePath(), servicePath);
    // The watchdog thread runs until the window stops the service.
    EXPECT_TRUE(waitFor([] { return PythonProcess::getInstance()->isRunning(); }));

    // Settings cached for the writers.
    const WriterSettings writers = MainWindowProbe(w).workbenchState().writerSettings();
    EXPECT_TRUE(writers.exportXClipEnabled);
    EXPECT_EQ(writers.exportXClipStart, 200);
    EXPECT_EQ(writers.exportXClipEnd, 3100);
    EXPECT_TRUE(writers.exportYRoundingEnabled);
    EXPECT_EQ(writers.exportYRoundingMode, 1);
    EXPECT_EQ(writers.radiationRangeStart, 380);
    EXPECT_EQ(writers.radiationRangeEnd, 780);

    // The idle state.
    EXPECT_EQ(MainWindowProbe(w).workbenchState().collectState(), COLLECT_IDLE);
    // These are the values a fresh window starts from. Axis rescaling is already pending, so a
    // test that wants to see it being requested has to clear the flag first.
    EXPECT_EQ(MainWindowProbe(w).workbenchState().triggerMode(), 0);
    EXPECT_EQ(MainWindowProbe(w).workbenchState().plotScaleMode(), 1);
    EXPECT_TRUE(MainWindowProbe(w).workbenchState().axisRescalePending());
    EXPECT_EQ(MainWindowProbe(w).workbenchState().ramanCalibrationStandard(), 0);
    EXPECT_EQ(MainWindowProbe(w).workbenchState().laserUseSeconds(), 0);
}

// Only running mode 1 leads to display mode 3; the other modes listed give 1. The mode is read at
// construction, so each row stores it, opens a new window and resets the instance before the next
// row.
TEST_F(MainWindowTest, DisplayModeFollowsTheStoredRunningMode)
{
    const struct { int mode; int display; } cases[] = {{1, 3}, {0, 1}, {11, 1}, {31, 1}};
    for (const auto &c : cases) {
        store->setRunningMode(c.mode);
        MainWindow *w = open();
        EXPECT_EQ(MainWindowProbe(w).workbenchState().runningMode(), c.mode);
        EXPECT_EQ(MainWindowProbe(w).workbenchState().displayMode(), c.display) << c.mode;
        MainWindow::resetInstance();
    }
}

// Start-up reads the stored mark and then sets it to 0 in every row, so a run that never reaches
// its regular end leaves 0 behind for the next start. A 0 found at start-up also switches
// automatic processing off, both in the box and in the store.
TEST_F(MainWindowTest, CleanExitMark)
{
    // Row one: mark 1 with the box on gives mark 0 and the box still on. Row three: mark 0 with
    // the box on gives mark 0 and the box off. The two rows with the box off show that neither
    // start turns it on.
    const struct { const char *name; int storedMark; bool boxBefore; int markAfter; bool boxAfter; } cases[] = {
        {"after a confirmed close", 1, true, 0, true},
        {"after a confirmed close, box off", 1, false, 0, false},
        {"after a crash", 0, true, 0, false},
        {"after a crash, box off", 0, false, 0, false},
    };
    for (const auto &c : cases) {
        store->setNormalExit(c.storedMark);
        store->setAutoPress(c.boxBefore);
        MainWindow *w = open();
        EXPECT_EQ(store->getNormalExit(), c.markAfter) << c.name;
        EXPECT_EQ(panelsOf(w).collectSettingWidget->findChild<QGroupBox *>("autoProcessBox")->isChecked(), c.boxAfter) << c.name;
        EXPECT_EQ(store->getAutoPress(), c.boxAfter) << c.name;
        MainWindow::resetInstance();
    }
}

// Laser seconds are booked at each close request, whatever the answer, while everything else waits
// for a Yes. The first half therefore checks that a No leaves the devices, the service, the camera
// and the running acquisition untouched.
TEST_F(MainWindowTest, CloseAnsweredNoThenYes)
{
    // The total may already hold seconds, so the checks compare against this starting value and
    // not against fixed numbers.
    const quint64 storedBefore = store->getLaserTime(QString());
    MainWindow *w = open();
    watchShutdown(w);
    // The answers are used in order: the first close() gets No, the second Yes.
    prompter.buttonAnswers = {QMessageBox::No, QMessageBox::Yes};

    MainWindowProbe(w).workbenchState().setLaserUseSeconds(30);
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_CONTINUOUS);
    EXPECT_FALSE(w->close());
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "question");
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("关闭?"));
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("关闭前先保存数据，是否现在关闭？"));
    EXPECT_EQ(store->getLaserTime(QString()), storedBefore + 30);
    // The counter goes back to 0 once its seconds are in the store. Without that, a refused close
    // followed by another request would book the same 30 seconds twice.
    EXPECT_EQ(MainWindowProbe(w).workbenchState().laserUseSeconds(), 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(spectrometers.calls.isEmpty()) << spectrometers.calls.join("\n").toStdString();
    EXPECT_FALSE(PythonProcess::getInstance()->isStopRequested());
    EXPECT_EQ(MainWindowProbe(w).workbenchState().collectState(), int(COLLECT_CONTINUOUS));
    EXPECT_EQ(DevicePanelProbe::laserSwitching(*panelsOf(w).devicePanel), int(CollectThread::LaserAuto));
    EXPECT_TRUE(MainWindowProbe(w).cameraThread().isCameraOpen());
    EXPECT_EQ(MainWindowProbe(w).exitTimerId(), 0);

    // The second request adds only the seconds used since the first.
    MainWindowProbe(w).workbenchState().setLaserUseSeconds(12);
    // close() returns false after a Yes too: the window does not accept the close event but starts
    // the exit timer, which ends the application later. A false result alone therefore doesn't
    // tell a refusal from a shutdown in progress.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(prompter.prompts.size(), 2);
    // 30 seconds from the refused request plus 12 from this one make 42.
    EXPECT_EQ(store->getLaserTime(QString()), storedBefore + 42);
    expectShutdown(RegistryShutdown);
    // The running acquisition was stopped.
    EXPECT_EQ(MainWindowProbe(w).workbenchState().collectState(), int(COLLECT_IDLE));
    EXPECT_NE(MainWindowProbe(w).exitTimerId(), 0);
    // The shutdown calls are done, but the mark stays 0 until the exit timer fires. If the program
    // dies in between, the next start still treats it as a crash.
    EXPECT_EQ(store->getNormalExit(), 0);

    // The exit timer writes the clean-exit mark and ends the event loop with 0.
    EXPECT_EQ(runEventLoop(), 0);
    EXPECT_EQ(store->getNormalExit(), 1);
    EXPECT_EQ(MainWindowProbe(w).exitTimerId(), 0);
}

// States 1 and 2 count as collecting and end as COLLECT_IDLE; 0, 3 and 9 keep their value. The
// registry calls are the same in every row, so closing the spectrometers doesn't depend on whether
// an acquisition was running.
TEST_F(MainWindowTest, ShutdownStopsTheAcquisitionOnlyWhileCollecting)
{
    const struct { int state; bool stops; } cases[] = {{0, false}, {1, true}, {2, true}, {3, false}, {9, false}};
    for (const auto &c : cases) {
        MainWindow *w = open();
        watchShutdown(w);
        prompter.buttonAnswers = {QMessageBox::Yes};
        MainWindowProbe(w).workbenchState().setCollectState(c.state);
        w->close();
        expectShutdown(RegistryShutdown);
        // Only a stopped acquisition leaves the state idle.
        EXPECT_EQ(MainWindowProbe(w).workbenchState().collectState(), c.stops ? int(COLLECT_IDLE) : c.state) << c.state;
        // A second request while the exit timer runs asks nothing.
        w->close();
        // One answer was queued and the first close() used it. The prompt count of 1 shows that
        // the second close() did not ask again while the exit timer was pending.
        EXPECT_TRUE(prompter.buttonAnswers.isEmpty());
        EXPECT_EQ(prompter.prompts.size(), 1);
        prompter.prompts.clear();
        MainWindow::resetInstance();
    }
}

// quit() books the laser seconds, shuts the devices down, writes the clean-exit mark and ends the
// loop with 0, as a confirmed close does, but shows no question.
TEST_F(MainWindowTest, QuitGoesThroughTheSameShutdown)
{
    MainWindow *w = open();
    // The start-up steps have run, and so has the device panel's start-up scan,
    // with everything it sent delivered, so only the shutdown is traced. Without
    // SDK devices the scan lists the simulated spectrometer, and the shutdown
    // addresses it.
    ASSERT_TRUE(waitFor([w] { return MainWindowProbe(w).startupTimerId() == 0; }));
    DevicePanel *panel = panelsOf(w).devicePanel;
    // All three conditions are needed: no start-up scan waiting, no acquisition thread still busy
    // with it, and at least one device in the combo. An earlier stop would let scan calls slip
    // into the shutdown trace or leave the device name empty.
    ASSERT_TRUE(waitFor([panel] {
        return !DevicePanelProbe::startupScanPending(*panel) && !panel->session().status().acquisitionRunning() && childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() > 0;
    }));
    // Delivers what is still queued for the GUI thread now, before watching starts, so that it
    // does not arrive in the middle of the shutdown.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(childNamed<NoWheelComboBox>(*panel, "deviceCombo")->currentText(), QString("Simulated Spectrometer"));
    watchShutdown(w);
    MainWindowProbe(w).workbenchState().setLaserUseSeconds(7);
    const quint64 before = store->getLaserTime(QString());
    // Posted with a zero delay so that quit() runs inside the loop started on the next line.
    // Called directly, it would run with no loop to end, which is the case the next test covers.
    QTimer::singleShot(0, w, &MainWindow::quit);
    EXPECT_EQ(runEventLoop(), 0);
    EXPECT_TRUE(prompter.prompts.isEmpty());
    QStringList expected = RegistryShutdown;
    // The shared list has an empty device name in its setTriggerMode entry. Here a device is
    // listed, so that entry becomes "SpectrometerManager::setTriggerMode(Simulated
    // Spectrometer,0)" while the two close calls stay as they are.
    expected.replaceInStrings("setTriggerMode(,0)", "setTriggerMode(Simulated Spectrometer,0)");
    expectShutdown(expected);
    EXPECT_EQ(store->getNormalExit(), 1);
    EXPECT_EQ(store->getLaserTime(QString()), before + 7);
}

// The first quit() does the whole shutdown and writes the mark at once, without an exit timer.
// Whatever follows, whether another quit() or a close(), must find the work done and leave the
// recorded calls as they are.
TEST_F(MainWindowTest, OneShutdownWhateverComesAfterTheFirstQuit)
{
    MainWindow *w = open();
    ASSERT_TRUE(waitFor([w] { return MainWindowProbe(w).startupTimerId() == 0; }));
    DevicePanel *panel = panelsOf(w).devicePanel;
    ASSERT_TRUE(waitFor([panel] {
        return !DevicePanelProbe::startupScanPending(*panel) && !panel->session().status().acquisitionRunning() && panel->listedDeviceCount() > 0;
    }));
    QCoreApplication::sendPostedEvents();
    watchShutdown(w);
    // Outside an event loop the quit only shuts down (there is no loop to end).
    w->quit();
    QStringList expected = RegistryShutdown;
    expected.replaceInStrings("setTriggerMode(,0)", "setTriggerMode(Simulated Spectrometer,0)");
    expectShutdown(expected);
    // A repeated signal or the window's close after it: no second shutdown, no question.
    w->quit();
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(prompter.prompts.isEmpty());
    // The full list is compared again after the repeated requests, so a single extra registry call
    // would fail here.
    EXPECT_EQ(spectrometers.calls, expected);
    EXPECT_EQ(MainWindowProbe(w).exitTimerId(), 0);
    EXPECT_EQ(store->getNormalExit(), 1);
    // The exit asked for outside a loop leaves the application ended, and an ended application
    // refuses every nested loop (a dialog's, a wait's) of the tests after this one in the same
    // process: running its own loop once takes that back.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    EXPECT_EQ(runEventLoop(), 0);
}

// Kind 0 gives the Raman library in both modes tried with it and kind 1 the other one. Kind 2
// follows the running mode: Raman mode picks the Raman library, the other modes the second. A kind
// outside 0 to 2 falls back to the second library, even in Raman mode.
TEST_F(MainWindowTest, DbManagerKinds)
{
    MainWindow *w = open();
    ASSERT_NE(w->dbManager(0), nullptr);
    ASSERT_NE(w->dbManager(1), nullptr);
    ASSERT_NE(w->dbManager(0), w->dbManager(1));
    // Each library is known by its file: the Raman one "speclib.db", the other "speclibNIR.db".
    const char *raman = "speclib.db", *nir = "speclibNIR.db";
    // The rows with kinds 0 and 1 use a running mode that would pick the opposite library under
    // kind 2 where it matters: transmission with kind 0 still gives "speclib.db", and Raman with
    // kind 1 still gives "speclibNIR.db".
    const struct { RUNNING_MODE mode; int kind; const char *expected; } cases[] = {
        {RUNNING_MODE_RAMAN, 0, raman},         {RUNNING_MODE_TRANSMISSION, 0, raman},
        {RUNNING_MODE_RAMAN, 2, raman},         {RUNNING_MODE_SPECTROMETER, 2, nir},
        {RUNNING_MODE_TRANSMISSION, 2, nir},    {RUNNING_MODE_REFLECTION, 2, nir},
        {RUNNING_MODE_RADIOMETRY, 2, nir},      {RUNNING_MODE_RAMAN, 1, nir},
        {RUNNING_MODE_RAMAN, 5, nir},           {RUNNING_MODE_SPECTROMETER, -1, nir},
    };
    for (const auto &c : cases) {
        // The mode is changed on the same open window, so dbManager() has to look at it on every
        // call and cannot settle on a library at construction.
        MainWindowProbe(w).workbenchState().setRunningMode(c.mode);
        ASSERT_NE(w->dbManager(c.kind), nullptr);
        EXPECT_EQ(w->dbManager(c.kind)->databaseName(), QString(c.expected)) << "mode " << int(c.mode) << " kind " << c.kind;
    }
}

TEST_F(MainWindowTest, TheTwoLibrariesAreOpenedLocallyInTheApplicationFolder)
{
    MainWindow *w = open();
    const QDir app(AppPaths::applicationDir());
    EXPECT_EQ(w->dbManager(0)->databaseName(), "speclib.db");
    EXPECT_EQ(w->dbManager(1)->databaseName(), "speclibNIR.db");
    EXPECT_EQ(w->dbManager(0)->mode(), 1);
    EXPECT_EQ(w->dbManager(1)->mode(), 1);
    EXPECT_TRUE(app.exists("speclib.db"));
    EXPECT_TRUE(app.exists("speclibNIR.db"));
    // Their tables exist, so the files are libraries and not empty files.
    for (const char *file : {"speclib.db", "speclibNIR.db"}) {
        bool ok = false;
        // Python's own sqlite3 module opens the file, independent of the application's database
        // code. The names are sorted and reduced to the three of interest, so neither creation
        // order nor additional tables change the printed line.
        const QString tables = TestSupport::runPython(
            "import sqlite3, sys\n"
            "names = sorted(r[0] for r in sqlite3.connect(sys.argv[1]).execute(\"select name from sqlite_master where type='table'\"))\n"
            "print(' '.join(n for n in names if n in ('spectra', 'category', 'survey')))\n",
            {app.filePath(file)}, &ok).trimmed();
        ASSERT_TRUE(ok);
        EXPECT_EQ(tables, "category spectra survey") << file;
    }
}

// A window that has acquired nothing already has one live record. The record model, the tree's
// first item and the workbench state must agree on its id, otherwise the first acquisition would
// be filed under an id that one of them does not know.
TEST_F(MainWindowTest, TheRecordModelFollowsTheWindowsDisplayMode)
{
    MainWindow *w = open();
    ASSERT_NE(panelsOf(w).dataSource, nullptr);
    // The live record is committed through the record page: record 0 and the pinned first item.
    ASSERT_EQ(panelsOf(w).dataSource->count(), 1);
    EXPECT_EQ(panelsOf(w).dataSource->recordAt(0).value(RecordKey::Id).toUuid(), MainWindowProbe(w).workbenchState().lastAcquisitionId());
    ASSERT_NE(panelsOf(w).dataSourcePanel, nullptr);
    ASSERT_EQ(panelsOf(w).dataSourcePanel->findChild<QTreeWidget *>("treeWidget")->topLevelItemCount(), 1);
    EXPECT_EQ(panelsOf(w).dataSourcePanel->getCurrentId(), MainWindowProbe(w).workbenchState().lastAcquisitionId());
    EXPECT_EQ(panelsOf(w).dataSourcePanel->findChild<QTreeWidget *>("treeWidget")->topLevelItem(0)->childCount(), 2);
    // The live record is ready for the first acquisition.
    EXPECT_FALSE(MainWindowProbe(w).workbenchState().lastAcquisitionId().isNull());
    EXPECT_EQ(panelsOf(w).dataSource->lastAcquisitionRecord().value(RecordKey::Id).toUuid(), MainWindowProbe(w).workbenchState().lastAcquisitionId());
    EXPECT_EQ(panelsOf(w).dataSource->lastAcquisitionRecord().value(RecordKey::Name).toString(), QString::fromUtf8("采集图谱"));
    EXPECT_EQ(panelsOf(w).dataSource->lastAcquisitionRecord().value(RecordKey::PlotColor).value<QColor>(), QColor(Qt::blue));
    EXPECT_TRUE(panelsOf(w).dataSource->lastAcquisitionArrays().rawSpectra.isEmpty());
    // The live record holds no x values yet, whatever the display mode.
    MainWindowProbe(w).workbenchState().setDisplayMode(3);
    // One entry is expected, and it is empty: the record is present but has no values. The size is
    // asserted first because at(0) on an empty outer list would abort the test program.
    ASSERT_EQ(panelsOf(w).dataSource->getXAxisList(-1).size(), 1);
    EXPECT_TRUE(panelsOf(w).dataSource->getXAxisList(-1).at(0).isEmpty());
}

TEST_F(MainWindowTest, LanguageSlotsStoreTheChoiceAndChangeNothingLive)
{
    MainWindow *w = open();
    // A title that the test sets itself serves as a marker: a slot that rebuilt the window's texts
    // at once would overwrite it.
    w->setWindowTitle("TarvexPLUS");
    // The notice speaks the language chosen: its reader may not read the one running.
    const struct { void (MainWindow::*slot)(); int stored; const char *title; const char *notice; } cases[] = {
        {&MainWindow::viewTraditionalChinese, 2, "更換語言", "介面語言將在軟體重啟後生效"},
        {&MainWindow::viewEnglish, 3, "Change language", "The interface language takes effect after the software restarts"},
        {&MainWindow::viewSimplifiedChinese, 1, "更换语言", "界面语言将在软件重启后生效"},
    };
    for (const auto &c : cases) {
        prompter.prompts.clear();
        (w->*c.slot)();
        EXPECT_EQ(store->getLanguage(), c.stored);
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].kind, "information");
        EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8(c.title));
        EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8(c.notice));
        // Nothing is re-translated while running.
        EXPECT_EQ(QCoreApplication::translate("MainWindow", "关闭?"), QString::fromUtf8("关闭?"));
        EXPECT_EQ(w->windowTitle(), "TarvexPLUS");
        EXPECT_EQ(w->menu("helpMenu")->title(), QString::fromUtf8("帮助"));
    }
}

// Follows the second stage of the start, which runs from a timer once events are processed: the
// camera widget is there, the field of view is applied, the objective file is written and the
// chooser appears. A start-up timer id of 0 marks the end of that stage.
TEST_F(MainWindowTest, StartupTimerFinishesTheStartAndShowsTheChooserWhileNoticed)
{
    store->setShowNotice(1);
    const QString lensFile = AppPaths::applicationDir() + "/ObjectiveLensData.csv";
    // Removed first so that the content read later can only have been written by this start.
    QFile::remove(lensFile);
    MainWindow *w = open();
    ASSERT_TRUE(waitFor([w] { return MainWindowProbe(w).startupTimerId() == 0; }));
    EXPECT_NE(panelsOf(w).bigCameraWidget, nullptr);
    // The field of view was applied once: the objective file holds the six default rows.
    EXPECT_TRUE(panelsOf(w).cameraStandardization->rulerSet);
    QFile lenses(lensFile);
    ASSERT_TRUE(lenses.open(QIODevice::ReadOnly));
    EXPECT_EQ(lenses.readAll(), QByteArray("0,0,0\n1,0,0\n2,0,0\n3,0,0\n4,0,0\n5,0,0\n"));
    // The chooser comes up modal without blocking the start...
    WelcomeDialog *chooser = w->runningModeChooser();
    // Waited for separately, because the chooser need not be visible yet when the start-up timer
    // id has become 0.
    ASSERT_TRUE(waitFor([chooser] { return chooser->isVisible(); }));
    EXPECT_TRUE(chooser->isModal());

    // ... and, once put away, comes back with the next fill-peak redraw while show_notice is 1.
    chooser->hide();
    w->action("showFillPeakAct")->setChecked(true); // fill requests count only while the fill is on
    w->startFillPeakTimer();
    EXPECT_NE(MainWindowProbe(w).fillPeakTimerId(), 0);
    ASSERT_TRUE(waitFor([w] { return MainWindowProbe(w).fillPeakTimerId() == 0; }));
    EXPECT_TRUE(chooser->isVisible());
}

// The counterpart of the previous test: the notice setting is not switched on here. It waits
// through both moments at which the chooser could come up, the end of the start and a fill-peak
// redraw, before checking that it stayed hidden.
TEST_F(MainWindowTest, ChooserStaysAwayWhenNoticeIsOff)
{
    MainWindow *w = open();
    ASSERT_TRUE(waitFor([w] { return MainWindowProbe(w).startupTimerId() == 0; }));
    w->action("showFillPeakAct")->setChecked(true);
    w->startFillPeakTimer();
    ASSERT_TRUE(waitFor([w] { return MainWindowProbe(w).fillPeakTimerId() == 0; }));
    EXPECT_FALSE(w->runningModeChooser()->isVisible());
}

TEST_F(MainWindowTest, OneFillPeakTimerPerBurst)
{
    MainWindow *w = open();
    w->startFillPeakTimer();
    const int first = MainWindowProbe(w).fillPeakTimerId();
    w->startFillPeakTimer();
    w->startFillPeakTimer();
    EXPECT_EQ(MainWindowProbe(w).fillPeakTimerId(), first);
}

// A value below the maximum moves the bar and leaves the text empty; reaching the maximum also
// writes the completion text. The maximum is taken from the bar itself, so the test holds for any
// range.
TEST_F(MainWindowTest, ProgressReportsCompletionAtTheMaximum)
{
    MainWindow *w = open();
    w->updateProgress(40);
    EXPECT_EQ(MainWindowProbe(w).statusLine().progressBar()->value(), 40);
    EXPECT_EQ(MainWindowProbe(w).statusLine().statusTextLabel()->text(), "");
    w->updateProgress(MainWindowProbe(w).statusLine().progressBar()->maximum());
    EXPECT_EQ(MainWindowProbe(w).statusLine().statusTextLabel()->text(), QString::fromUtf8("操作完成"));
}

// The rows share one window and one store, so their order matters: the cancelled row comes first
// and expects the unit that the store started with. An accepted text is stored in whatever running
// mode is set.
TEST_F(MainWindowTest, EditRadiaUnit)
{
    MainWindow *w = open();
    const struct { const char *name; bool accept; QString answer; int mode; QString stored; } cases[] = {
        {"cancelled", false, "", 31, "W/cm2/nm"},
        {"accepted in radiometry", true, "mW/cm2/nm", 31, "mW/cm2/nm"},
        {"accepted in another mode", true, "uW/cm2/nm", 0, "uW/cm2/nm"},
        {"empty text stored as it is", true, "", 1, ""},
    };
    for (const auto &c : cases) {
        prompter.prompts.clear();
        prompter.textAnswers.clear();
        // With no text answer queued the prompter cancels the dialog. An accepted empty text is a
        // different case: it queues "" and must replace the stored unit, as the last row shows.
        if (c.accept)
            prompter.textAnswers << c.answer;
        MainWindowProbe(w).workbenchState().setRunningMode(RUNNING_MODE(c.mode));
        MainWindowProbe(w).workbenchState().setDisplayMode(3);
        w->editRadiaUnit();
        ASSERT_EQ(prompter.prompts.size(), 1) << c.name;
        EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("更改名称")) << c.name;
        EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("输入新名称：")) << c.name;
        EXPECT_EQ(store->getRadiaUnit(), c.stored) << c.name;
    }
}

TEST_F(MainWindowTest, TestFunctionMenusComeAndGo)
{
    MainWindow *w = open();
    // Reads the bar anew at each call, so the same helper shows its titles before, during and
    // after the switch.
    auto barTitles = [w] {
        QStringList titles;
        for (QAction *a : w->menuBar()->actions())
            titles << a->text();
        return titles;
    };
    // Started in Raman mode (the default), the bar holds the eight everyday menus.
    const QStringList hidden =
        QString::fromUtf8("文件 模式 光谱仪设置 光谱仪校准 数据库 显微镜 显示设置 时序测量 系统语言 帮助").split(' ');
    EXPECT_EQ(barTitles(), hidden);

    w->action("testFunctionsAct")->trigger();
    EXPECT_TRUE(w->action("testFunctionsAct")->isChecked());
    EXPECT_EQ(barTitles(),
              QString::fromUtf8("文件 模式 光谱仪设置 光谱仪校准 数据库 显微镜 显示设置 时序测量 系统语言 远程控制 多台光谱仪 设置 工具 帮助")
                  .split(' '));

    // The time-series tab is added while the test functions are on. Switching them off must take
    // that tab away as well and leave the first tab current, or the user would keep a page whose
    // menus are gone.
    const int plots = panelsOf(w).plotTabWidget->count();
    w->setTimeSeriesTabVisible(true);
    EXPECT_EQ(panelsOf(w).plotTabWidget->count(), plots + 1);
    w->action("testFunctionsAct")->trigger();
    EXPECT_FALSE(w->action("testFunctionsAct")->isChecked());
    EXPECT_EQ(barTitles(), hidden);
    EXPECT_EQ(panelsOf(w).plotTabWidget->count(), plots);
    EXPECT_EQ(panelsOf(w).plotTabWidget->currentIndex(), 0);
}

// Every "on" signal adds one and every "off" takes one away, even for the same pin, with 0 as the
// floor. The last two steps prove the floor: off at 0 stays 0, so the next on gives 1. A count
// that had dropped to -1 would give 0 there.
TEST_F(MainWindowTest, JointControlPinCountNeverGoesBelowZero)
{
    MainWindow *w = open();
    PinControlWidget *pins = w->findChild<PinControlWidget *>();
    ASSERT_NE(pins, nullptr);
    const struct { bool on; int count; } steps[] = {{true, 1}, {true, 2}, {false, 1}, {false, 0}, {false, 0}, {true, 1}};
    for (const auto &s : steps) {
        Q_EMIT pins->jointCtrlChanged("DEV-1", PinControl::GPIO, 1, s.on, 1.0f);
        EXPECT_EQ(int(MainWindowProbe(w).workbenchState().jointControlPinCount()), s.count);
    }
}

// A request is identified by device, type and channel. The third signal matches the first in all
// three, so it overwrites that entry in place: two requests remain, and entry 0 now holds off and
// 1.5 where it held on and 3.3.
TEST_F(MainWindowTest, PinPanelSignalsReachTheAcquisitionRequests)
{
    MainWindow *w = open();
    PinControlWidget *pins = w->findChild<PinControlWidget *>();
    ASSERT_NE(pins, nullptr);
    const int tab = panelsOf(w).rightTabWidget->indexOf(pins);
    ASSERT_GE(tab, 0);
    EXPECT_EQ(panelsOf(w).rightTabWidget->tabText(tab), QString::fromUtf8("控制面板"));
    CollectThread *thread = DeviceSessionProbe::thread(panelsOf(w).devicePanel->session());
    ASSERT_NE(thread, nullptr);
    Q_EMIT pins->jointCtrlChanged("DEV-1", PinControl::DAC, 2, true, 3.3f);
    Q_EMIT pins->jointCtrlChanged("DEV-1", PinControl::GPIO, 4, true, 0.0f);
    Q_EMIT pins->jointCtrlChanged("DEV-1", PinControl::DAC, 2, false, 1.5f);
    // Read straight after the signals without running an event loop, so the requests have to reach
    // the thread object during the emit. A queued connection would leave the list empty here.
    const QVector<JointControlRequest> requests = thread->getJointControlRequests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].deviceKey, "DEV-1");
    EXPECT_EQ(requests[0].type, PinControl::DAC);
    EXPECT_EQ(requests[0].channel, 2);
    EXPECT_FALSE(requests[0].on);
    EXPECT_FLOAT_EQ(requests[0].value, 1.5f);
    EXPECT_EQ(requests[1].type, PinControl::GPIO);
    EXPECT_TRUE(requests[1].on);
    // Two signals switch on and one switches off: 1 + 1 - 1 = 1.
    EXPECT_EQ(int(MainWindowProbe(w).workbenchState().jointControlPinCount()), 1);
}

// The scan's signal is emitted by hand, so no device is needed. A list of two fills the combo and
// makes its first entry the current key; an empty list must clear both, or the panel would keep
// addressing a device that is gone.
TEST_F(MainWindowTest, PinPanelFollowsTheScannedSpectrometers)
{
    MainWindow *w = open();
    PinControlWidget *pins = w->findChild<PinControlWidget *>();
    ASSERT_NE(pins, nullptr);
    CollectThread *thread = DeviceSessionProbe::thread(panelsOf(w).devicePanel->session());
    ASSERT_NE(thread, nullptr);
    Q_EMIT thread->deviceSpecFound(QStringList({"SIM2048-SIM0001", "Simulated Spectrometer"}));
    EXPECT_EQ(PinControlWidgetProbe::deviceCombo(*pins)->count(), 2);
    EXPECT_EQ(pins->currentKey, "SIM2048-SIM0001");
    Q_EMIT thread->deviceSpecFound(QStringList());
    EXPECT_EQ(PinControlWidgetProbe::deviceCombo(*pins)->count(), 0);
    EXPECT_TRUE(pins->currentKey.isEmpty());
}

TEST_F(MainWindowTest, EscapeAndF1AreHandledByTheWindow)
{
    MainWindow *w = open();
    // A fresh window already has the flag set, so it is cleared first; otherwise the check after
    // Escape would pass without the key being handled.
    MainWindowProbe(w).workbenchState().setAxisRescalePending(false);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &escape);
    EXPECT_TRUE(MainWindowProbe(w).workbenchState().axisRescalePending());
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(w, &f1);
    // F1 runs the parameter-file dialog.
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, QString("dialog"));
}

namespace {
// Asks for the window whenever the window under construction gains a child,
// as a panel built during construction would.
class AskDuringConstruction : public QObject
{
public:
    // Filled in step with the answers: entry i is the window that gained a child, and answer i is
    // what getInstance() returned at that moment.
    QList<QObject *> constructing;
    QList<MainWindow *> answers;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // While the base class constructors run, the object does not yet identify itself as a
        // MainWindow and the cast gives null. Recording therefore starts with children added by
        // the window's own constructor.
        if (event->type() == QEvent::ChildAdded && qobject_cast<MainWindow *>(watched)) {
            constructing.append(watched);
            answers.append(MainWindow::getInstance());
        }
        // Returning false lets the event go on to its receiver, so watching does not alter the
        // construction.
        return false;
    }
};
}

TEST_F(MainWindowTest, APanelAskingForTheWindowDuringConstructionGetsThisOne)
{
    AskDuringConstruction probe;
    qApp->installEventFilter(&probe);
    MainWindow *w = open();
    // Removed right after construction, so children that the window gains later are not recorded.
    qApp->removeEventFilter(&probe);
    // Without a recorded child the loop below would check nothing and the test would pass for the
    // wrong reason.
    ASSERT_FALSE(probe.answers.isEmpty());
    for (int i = 0; i < probe.answers.size(); ++i) {
        EXPECT_EQ(probe.constructing[i], w);
        EXPECT_EQ(probe.answers[i], w);
    }
    int windows = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        windows += qobject_cast<MainWindow *>(top) ? 1 : 0;
    EXPECT_EQ(windows, 1);
}

// Another program holds the analysis service's machine-wide port: the window says so at once,
// not only at a search.
TEST_F(MainWindowTest, APortHeldByAnotherProgramIsToldInTheStatusLine)
{
    // Port 0 lets the system choose a free port, so the test does not collide with a real service.
    // The holder keeps listening until the test ends, which keeps the port taken while the service
    // tries to start.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    // The environment belongs to the whole process and later tests share it, so the old value is
    // kept. The new one has to be set before open(), which starts the service.
    const QByteArray previous = qgetenv("TARVEX_ANALYSIS_PORT");
    qputenv("TARVEX_ANALYSIS_PORT", QByteArray::number(holder.serverPort()));
    // The build's service in this test's program folder.
    const QString built = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../../../PyService/socketService");
    if (!QFileInfo(built).isExecutable()) {
        qputenv("TARVEX_ANALYSIS_PORT", previous);
        GTEST_SKIP() << "the analysis service is not part of this build";
    }
    QDir().mkpath(AppPaths::applicationDir() + "/PyService");
    // A copy in the application folder is preferred to the one beside the executable, as the path
    // check after open() confirms. QFile::copy() does not overwrite, so the target must not exist
    // yet.
    ASSERT_TRUE(QFile::copy(built, AppPaths::applicationDir() + "/PyService/socketService"));
    MainWindow *w = open();
    ASSERT_EQ(PythonProcess::getInstance()->pyExePath(), AppPaths::applicationDir() + "/PyService/socketService");
    const QString told = QString::fromUtf8("端口 %1 已被其他程序占用，分析服务无法启动").arg(holder.serverPort());
    EXPECT_TRUE(waitFor([&] { return MainWindowProbe(w).statusLine().statusTextLabel()->text() == told; }))
        << MainWindowProbe(w).statusLine().statusTextLabel()->text().toStdString();
    PythonProcess::getInstance()->stopPyExe();
    // qgetenv() returns an empty array for an unset variable, so an empty value is restored by
    // removing the variable.
    if (previous.isEmpty())
        qunsetenv("TARVEX_ANALYSIS_PORT");
    else
        qputenv("TARVEX_ANALYSIS_PORT", previous);
}
