#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/WindowCalibrationFiles.h"
#include "ui/mainwindow/WindowInstrumentCommands.h"
#include "ui/mainwindow/WindowPlotOptions.h"
#include "app/FirstPaintMark.h"
#include "app/StartupMarks.h"
#include "app/Translation.h"

#include "acquisition/LightsOut.h"
#include "measurement/RadiometryResultHook.h"
#include "ui/mainwindow/WindowAcquisitionSink.h"
#include "ui/mainwindow/WindowImages.h"
#include "ui/mainwindow/wiring/WindowDeviceHosts.h"
#include "ui/mainwindow/wiring/WindowDevicePeriodHost.h"
#include "ui/mainwindow/wiring/WindowMeasurementHost.h"
#include "ui/mainwindow/wiring/WindowPeriodHost.h"
#include "ui/mainwindow/wiring/WindowRemoteHosts.h"
#include "ui/mainwindow/wiring/WindowSearchHost.h"
#include "ui/mainwindow/wiring/WindowAddToLibraryHost.h"
#include "ui/mainwindow/wiring/WindowSemiQuantitativeHost.h"
#include "ui/mainwindow/wiring/WindowCameraHost.h"
#include "ui/mainwindow/wiring/WindowAreaScanHost.h"
#include "ui/mainwindow/wiring/WindowSlopeHost.h"

#include "devices/spectrometer/NetworkDeviceIndexCache.h"

#include "ui/app/AboutDialog.h"
#include "ui/library/AddToBaseDialog.h"
#include "app/AppPaths.h"
#include "ui/imaging/BigCameraWidget.h"
#include "ui/imaging/CameraGroup.h"
#include "ui/imaging/CameraPreview.h"
#include "ui/imaging/CameraSettingsWidget.h"
#include "ui/imaging/CameraStandardization.h"
#include "ui/processing/CollectSettingWidget.h"
#include "ui/colour/colorWidget.h"
#include "acquisition/CollectThread.h"
#include "measurement/MeasurementStack.h"
#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "library/DbManager.h"
#include "ui/library/ViewDatabaseWidget.h"
#include "ui/library/DatabasePanel.h"
#include "ui/mainwindow/wiring/WindowLibraryBrowserHost.h"
#include "records/SpectrumArraySet.h"
#include "records/SpectrumRecord.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/records/ExportDataFotmatDlg.h"
#include "ui/records/FileReaderImport.h"
#include "ui/records/RecordImportHosts.h"
#include "ui/fileformats/FileReaderManager.h"
#include "app/FixedWaits.h"
#include "ui/identification/TrainWidget.h"
#include "library/LibraryNetworkViews.h"
#include "ui/library/LoginDialog.h"
#include "imaging/stage/MovingPlatform.h"
#include "ui/imaging/MotorComWidget.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "ui/imaging/PanoramaCamera.h"
#include "ui/tables/PeakTableWidget.h"
#include "ui/accessories/PinControlWidget.h"
#include "ui/widgets/Prompter.h"
#include "identification/PythonProcess.h"
#include "ui/calibration/RadiationDataRangeDialog.h"
#include "ui/mainwindow/wiring/WindowRadiometryHost.h"
#include "remote/RemoteManager.h"
#include "ui/identification/SearchResultWidget.h"
#include "ui/timeseries/SequencePlot.h"
#include "ui/mainwindow/SpectrometerControl.h"
#include "ui/filters/FilterDialog.h"
#include "ui/plots/PlotSettingWidget.h"
#include "ui/tables/PointTableWidget.h"
#include "ui/colour/RadiationCoef.h"
#include "ui/calibration/NonlinearCalibrationDataManager.h"
#include "ui/imaging/MicroscopeWidget.h"
#include "ui/plots/VisualizePanel.h"
#include "ui/widgets/Toast.h"
#include "imaging/camera/ToupCameraThread.h"
#include "ui/app/WelcomeDialog.h"
#include "ui/devices/updateInterface.h"
#include "ui/mainwindow/wiring/WindowSequenceHost.h"
#include "ui/mainwindow/wiring/WindowNonlinearCalibrationHost.h"
#include "ui/mainwindow/wiring/WindowHyperspectralMapHost.h"
#include "ui/mainwindow/wiring/WindowMicroscopeHost.h"
#include "app/WorkbenchState.h"

#include <QAction>
#include <QCloseEvent>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTimerEvent>

#include <QToolBar>
#include <memory>

namespace {

// Tells the lights' last way out which spectrometer the panel's light hangs on.
void publishLightSpectrometer(const DevicePanel &panel)
{
    const FixedLightSourceContext spectrometer = panel.lightSpectrometer();
    LightsOut::setSpectrometer(spectrometer.deviceKey(), spectrometer.serialSpectrometerConnected());
}

// Closes the 3-D windows that are still open.
void close3DWindows(QList<QPointer<QWidget>> &windows)
{
    // Each stops its own worker as it closes; the list holds only those still open.
    const QList<QPointer<QWidget>> open = windows;
    windows.clear();
    for (const QPointer<QWidget> &view : open) {
        if (view)
            view->close();
    }
}

// The processed plot's y-axis title.
void setProcessedAxisUnit(VisualizePanel &processed, const QString &unit)
{
    processed.setYAxisLabel(unit);
    processed.replot();
}

// Adds the seconds of laser use to the current device's stored laser time.
void storeLaserTime(WorkbenchState &workbench)
{
    ConfigManager *store = ConfigManager::getInstance();
    const qint64 used = workbench.laserUseSeconds() > 0 ? workbench.laserUseSeconds() : 0;
    store->setLaserTime(store->getLaserTime(QString()) + quint64(used), QString());
    workbench.setLaserUseSeconds(0);
}

// A current record whose x values are not empty.
bool currentRecordHasX(const DataSourcePanel *records, const DataSource *store)
{
    if (!records || !store)
        return false;
    const int index = records->getCurrentIndex();
    const QList<QVector<double>> xs = store->getXAxisList(-1);
    return index >= 0 && index < xs.size() && !xs.at(index).isEmpty();
}

// A workbench-sized normal geometry in the middle of the primary screen.
void centreOnDesktop(QWidget &window)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect desktop = screen->geometry();
    // A workbench-sized normal geometry, for desktops that do not maximize.
    window.resize(desktop.width() * 3 / 4, desktop.height() * 3 / 4);
    window.move((desktop.width() - window.width()) / 2, (desktop.height() - window.height()) / 2);
}
MainWindow *theWindow = nullptr;

// How long a confirmed close waits for the acquisition thread before it
// closes the devices anyway.
constexpr int CollectStopWaitMs = 5000;
// How long the close waits for a running training to end.
constexpr int TrainingStopWaitMs = 5000;

// The file services convert axes with the excitation wavelength the device panel shows.
class WindowFileReaderHost : public FileReaderHost
{
public:
    // devicePanel: the window's, as it is at each call (made after the file services).
    explicit WindowFileReaderHost(DevicePanel *const &devicePanel) : devicePanel(devicePanel) {}
    double laserWavelength() const override
    {
        if (!devicePanel)
            return 0.0;
        bool ok = false;
        const double nm = devicePanel->laserWavelengthText().toDouble(&ok);
        return ok ? nm : 0.0;
    }

private:
    DevicePanel *const &devicePanel;
};
}

MainWindow *MainWindow::getInstance()
{
    if (!theWindow)
        new MainWindow(); // the constructor publishes itself before it builds the panels
    return theWindow;
}

int MainWindow::getNetworkDeviceIndex(const QString &model, const QString &ip, int port)
{
    return NetworkDeviceIndexCache::instance().indexOf(model, ip, port);
}

void MainWindow::resetInstance()
{
    delete theWindow;
    theWindow = nullptr;
}

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), workbench(new WorkbenchState),
      measurement(new MeasurementStack(*workbench, CollectThread::programLaserDrivers())), libraryViews(std::make_unique<LibraryNetworkViews>()),
      remoteLink(std::make_unique<RemoteManager>()), microscopeCamera(std::make_unique<ToupCameraThread>()),
      sampleStage(std::make_unique<MovingPlatform>(microscopeCamera.get())),
      links(std::make_unique<WindowRecordLinks>(
          *workbench, *this, *this,
          WindowRecordPages{ui.dataSource, ui.dataSourcePanel, ui.peakTableWidget, ui.pointTableWidget, ui.operatePanel,
                            ui.collectSettingWidget, ui.devicePanel, ui.colorPanel, ui.widgetGray, ui.slopeGraphWidget})),
      pageLinks(std::make_unique<WindowPageLinks>(actionRows))
{
    // A panel that asks for the window while it is being built gets this one.
    if (!theWindow)
        theWindow = this;
    images = std::make_shared<WindowImages>();

    // Relative file names (the libraries, "newWave.txt", "darkspec.spc")
    // resolve against the application folder.
    QDir::setCurrent(AppPaths::applicationDir());

    openLibraries();
    createDataSource();

    setDockNestingEnabled(true);
    centreOnDesktop(*this);

    // A mode slot may be called queued, from another thread.
    qRegisterMetaType<RUNNING_MODE>("RUNNING_MODE");
    // The stored mode is read once; from here on the state owns it and the store keeps each choice.
    ConfigManager::getInstance()->keepRunningMode(*workbench);
    ConfigManager::getInstance()->keepXAxisType(*workbench);
    // The pages read the running mode's library while they are built (the library page its
    // categories); the other one is opened once the window is on the screen.
    loginLibrary(runningModeLibrary());

    initWidgets();
    StartupMarks::mark("pages built");
    connectLibraryPage();
    initActions();
    // The mode menu shows the state's running mode, whoever changes it (queued from another thread).
    connect(workbench, &WorkbenchState::runningModeChanged, this, &MainWindow::markRunningModeActions);
    // A signal's last way out cannot ask this window which spectrometer carries the light.
    connect(workbench, &WorkbenchState::selectedSpectrometerChanged, this, [this] { publishLightSpectrometer(*ui.devicePanel); });
    initAcquisitionCommands();
    initMenus();
    initCommandSwitches();
    initToolBars();
    keepToolButtonWidth(action(WindowAction::continueCollectAct), {tr("连续"), tr("停止")});
    initStatusBar();
    // A failure told in a box is told on the status line too, in place of the last success
    // there ("操作完成" after a search that failed), whichever page's code shows the box.
    Prompter::setFailureListener([this](QWidget *, const QString &, const QString &text) {
        // At once in the window's thread; from another, once the window's loop runs (and not
        // after the window has gone).
        const QString line = text.simplified();
        QMetaObject::invokeMethod(this, [this, line] { status.showStatus(line); }, Qt::AutoConnection);
    });
    initState();
    initLastAcquisition();
    StartupMarks::mark("window built");

    showMaximized();
    StartupMarks::mark("window maximised");
    for (DbManager *library : {ramanLibrary, nirLibrary})
        loginLibrary(library);

    applyRunningModeTabs();
    installDevicePanelControls();
    connectPinControl();

    // Without a parent: a window of its own, over the field of view, the camera and the stage panel.
    ui.panoramaCamera = new PanoramaCamera(hosts.cameraHost.get(), *sampleStage, *microscopeCamera, nullptr);
    commands.instrumentCommands->setPanoramaCamera(ui.panoramaCamera);

    cacheExportSettings();
    startAnalysisService();
    StartupMarks::mark("analysis service started");

    setAcceptDrops(true);
    setContextMenuPolicy(Qt::NoContextMenu);

    // A settings file that cannot be written is told to the operator.
    connect(ConfigManager::getInstance(), &ConfigManager::settingsNotSaved, this,
            [this](const QString &text) { showTip(text, 3000); });
}

MainWindow::~MainWindow()
{
    Prompter::setFailureListener({});
    // The panel outlives this body; its processing must not reach the window any more.
    if (ui.devicePanel) {
        ui.devicePanel->setMeasurementHosts(MeasurementHosts());
        ui.devicePanel->setChromeHost(nullptr);
        ui.devicePanel->setModeHost(nullptr);
        ui.devicePanel->setRemoteHost(nullptr);
        ui.devicePanel->setRecordHost(nullptr);
        ui.devicePanel->setExportHost(nullptr);
        ui.devicePanel->setPeriodHost(nullptr);
    }
    if (run.startupTimer)
        killTimer(run.startupTimer);
    // The 3-D windows read the window's host: those still open go with the window.
    for (const QPointer<QWidget> &view : ui.visualize3DWindows)
        delete view.data();
    ui.visualize3DWindows.clear();
    // The libraries are the window's; the record model lives until the process ends, without a
    // window to draw into. The search panels lose their way to the plotter first, so none makes
    // it again.
    if (hosts.searchHost)
        hosts.searchHost->detach();
    // The library page goes first, ending a synchronisation still running within its bound, and
    // the network client no longer hands it lists nor asks the window for a measurement.
    libraryViews->setLibraryBrowser(nullptr);
    libraryViews->setSearchRequestSource(nullptr);
    delete ui.viewDatabaseWidget;
    ui.viewDatabaseWidget = nullptr;
    delete ui.databasePanel;
    ui.databasePanel = nullptr;
    if (ui.libraryBrowserHost)
        ui.libraryBrowserHost->detach();
    if (hosts.searchRequestSource)
        hosts.searchRequestSource->detach();
    // A controller's requests find no window from here on.
    if (hosts.remoteHosts) {
        remoteLink->setHosts(RemoteHosts());
        hosts.remoteHosts->detach();
    }
    links->releaseSpectrumPlotter();
    // It reads its host to the end, and the host goes before the window's children.
    delete ui.libraryEntry;
    ui.libraryEntry = nullptr;
    delete ui.networkLogin;
    ui.networkLogin = nullptr;
    delete ui.chooser;
    ui.chooser = nullptr;
    // The wavelength calibration tool is made without a parent; once shown, its tab owns it.
    if (commands.calibrationFiles)
        commands.calibrationFiles->deleteLoosePages();
    delete ui.searchResultWidget;
    ui.searchResultWidget = nullptr;
    // The colour panel goes before the host it reads; the parentless pages and dialogs are the window's.
    delete ui.colorPanel;
    ui.colorPanel = nullptr;
    // The camera settings dialog is the window's; it stops being the camera's settings host.
    delete ui.cameraSettingsWidget;
    ui.cameraSettingsWidget = nullptr;
    // The snapshot finds no previews from here on; the camera windows go before the host they use.
    microscopeCamera->setSnapshotHost(nullptr);
    // The camera ends before the windows, hosts and stage it reads: a start the stage's thread
    // has yet to make is made first, a start still pausing opens nothing, the stream stops.
    if (ui.microscopeHost)
        ui.microscopeHost->endCameraStart();
    microscopeCamera->endStart();
    microscopeCamera->stopCamera();
    microscopeCamera->closeCamera();
    microscopeCamera->setStage(nullptr);
    delete ui.bigCameraWidget;
    ui.bigCameraWidget = nullptr;
    delete ui.cameraStandardization;
    ui.cameraStandardization = nullptr;
    // A panorama still running takes no further tile, goes back to its start and is waited for:
    // its thread walks the stage, which goes after it.
    delete ui.panoramaCamera;
    ui.panoramaCamera = nullptr;
    for (QWidget *loose : std::initializer_list<QWidget *>{ui.sequencePlot, ui.nonlinearPage, ui.filterDialog,
                                                           ui.plotSettingWidget, ui.radiationCoef}) {
        if (loose && !loose->parent())
            delete loose;
    }
    delete ramanLibrary;
    delete nirLibrary;
    if (theWindow == this)
        theWindow = nullptr;
    // The last children go last: every panel reaches the measurement stack until it goes, and
    // the stack, like the acquisition thread the device panel ends in its destructor, reads and
    // writes the state until then.
    measurement->setParent(this);
    workbench->setParent(this);
}

// ---- construction steps -----------------------------------------------------------

void MainWindow::openLibraries()
{
    // Local mode; logging in opens the SQLite file in the application folder,
    // creating it with its tables on the first start.
    ramanLibrary = new DbManager("speclib.db", libraryViews.get());
    ramanLibrary->open(1);
    nirLibrary = new DbManager("speclibNIR.db", libraryViews.get());
    nirLibrary->open(1);
}

void MainWindow::loginLibrary(DbManager *library)
{
    if (!library || loggedInLibraries.contains(library))
        return;
    loggedInLibraries.append(library);
    library->login(QString(), QString(), QString());
}

void MainWindow::createDataSource()
{
    // Lives until the process ends; reads the display mode of this window's workbench.
    ui.dataSource = new DataSource(*workbench, nullptr);
    // The plotter draws the records and takes the store's drawing calls from here on.
    links->spectrumPlotter();
    // The window's file services: imported spectra become records of this window's record page.
    ui.fileReaderHost = std::make_unique<WindowFileReaderHost>(ui.devicePanel);
    ui.fileReader = std::make_unique<FileReaderManager>(*ui.fileReaderHost);
    ui.fileReader->setSpectrumImport(FileReaderImport::into(RecordImportHosts::of(*links)));
    ui.fileReader->setTipSink(this);
}


void MainWindow::initState()
{
    if (workbench->runningMode() == RUNNING_MODE_RAMAN) {
        workbench->setDisplayMode(DISPLAY_PROCESSED);
        if (ui.plotTabWidget->count() > 2) {
            const bool blocked = ui.plotTabWidget->blockSignals(true);
            ui.plotTabWidget->setCurrentIndex(2);
            ui.plotTabWidget->blockSignals(blocked);
        }
    } else {
        workbench->setDisplayMode(DISPLAY_RAW);
    }
    markDisplayIcons();
    run.startupTimer = startTimer(100, Qt::CoarseTimer);
    workbench->setTriggerMode(TriggerNormal);
    workbench->setCollectState(COLLECT_IDLE);
    workbench->setPlotScaleMode(1);
    workbench->setAxisRescalePending(true);
    workbench->setRamanCalibrationStandard(0);
    applyActionStartStates();
}

void MainWindow::initLastAcquisition()
{
    // The live record: committed through the record page, it becomes record 0
    // and the pinned first item of the tree.
    const QUuid liveId = QUuid::createUuid();
    workbench->setLastAcquisitionId(liveId);
    SpectrumRecord record;
    record.insert(RecordKey::Name, tr("采集图谱"));
    record.insert(RecordKey::PlotColor, QColor(Qt::blue));
    record.insert(RecordKey::Id, liveId);
    ui.dataSource->setLastAcquisition(SpectrumArraySet(), record);
    ui.dataSourcePanel->commitLastAcquisition();
}

void MainWindow::connectPinControl()
{
    // The acquisition keeps one request per device key, kind and channel and drives
    // the pins under joint control around its reads.
    if (ui.devicePanel) {
        DeviceSession &session = ui.devicePanel->session();
        connect(ui.pinControlWidget, &PinControlWidget::jointCtrlChanged, ui.devicePanel,
                [&session](QString key, PinControl::EIOType kind, uchar channel, bool on, float value) {
                    session.accessories().setJointPin(key, kind, channel, on, value);
                });
        // The pin panel offers the spectrometers of every scan, also an empty one.
        PinControlWidget *pins = ui.pinControlWidget;
        session.events().forwardScannedDevices(pins, [pins](const QStringList &keys) { pins->setSpectrometerList(keys); });
        // A scan that ended before this connection is not missed.
        const QStringList scanned = ui.devicePanel->scannedDeviceKeys();
        if (!scanned.isEmpty())
            ui.pinControlWidget->setSpectrometerList(scanned);
    }
    // The joint-control action may be switched on only while a pin is under joint control.
    connect(ui.pinControlWidget, &PinControlWidget::jointCtrlChanged, this,
            [this](const QString &, PinControl::EIOType, uchar, bool on, float) {
                const quint16 pins = workbench->jointControlPinCount();
                if (on)
                    workbench->setJointControlPinCount(quint16(pins + 1));
                else if (pins > 0)
                    workbench->setJointControlPinCount(quint16(pins - 1));
            });
}

void MainWindow::cacheExportSettings()
{
    ConfigManager *store = ConfigManager::getInstance();
    WriterSettings writers;
    writers.exportXClipEnabled = store->getXAxisClip(&writers.exportXClipStart, &writers.exportXClipEnd);
    writers.exportYRoundingEnabled = store->getYAxisRounding(&writers.exportYRoundingMode);
    store->getXRadiationDataRange(&writers.radiationRangeStart, &writers.radiationRangeEnd);
    workbench->setWriterSettings(writers);
}

void MainWindow::startAnalysisService()
{
    const QString path = AppPaths::shippedFile(QStringLiteral("PyService/socketService"));
    PythonProcess *service = PythonProcess::getInstance();
    // Another program on the service's machine-wide port is told at once, not only at a search.
    connect(service, &PythonProcess::portHeld, this, [this](const QString &reason) { status.showStatus(reason); });
    // The service restarts by itself after it ended: the operator is told that it did and why it
    // had ended, since a search running meanwhile was lost with it.
    struct ServiceRun
    {
        bool listened = false;
        QString endedBecause;
    };
    auto serviceRun = std::make_shared<ServiceRun>();
    connect(service, &PythonProcess::serviceFailed, this, [serviceRun](const QString &reason) {
        if (serviceRun->listened)
            serviceRun->endedBecause = reason;
    });
    connect(service, &PythonProcess::serviceListening, this, [this, serviceRun] {
        serviceRun->listened = true;
        if (serviceRun->endedBecause.isEmpty())
            return;
        status.showStatus(tr("分析服务已重新启动（%1）").arg(serviceRun->endedBecause));
        serviceRun->endedBecause.clear();
    });
    service->setPyExePath(path);
    service->start(QThread::InheritPriority);
}

WindowSearchHost &MainWindow::searchPanelHost()
{
    // The library curves go on the current spectrum plot as overlays of the window's plotter.
    if (!hosts.searchHost)
        hosts.searchHost = std::make_unique<WindowSearchHost>(*this, *links, *this, *this, *remoteLink, *this);
    return *hosts.searchHost;
}

// ---- window-level commands ----------------------------------------------------------

DbManager *MainWindow::dbManager(int kind) const
{
    if (kind == 0)
        return ramanLibrary;
    if (kind == 2)
        return workbench->runningMode() == RUNNING_MODE_RAMAN ? ramanLibrary : nirLibrary;
    return nirLibrary;
}

DbManager *MainWindow::runningModeLibrary() const
{
    return dbManager(2);
}

int MainWindow::loginNetworkDB()
{
    // One dialog for the window's life, made without a parent on first use.
    if (!ui.networkLogin)
        ui.networkLogin = new LoginDialog(*this, nullptr);
    ui.networkLogin->beforeShow();
    const int result = ui.networkLogin->exec();
    // A login from the library menu switches the library as well: the browser and the commands
    // say so at once.
    if (result == 1 && ui.viewDatabaseWidget)
        ui.viewDatabaseWidget->networkLibraryOpened();
    return result;
}

void MainWindow::showTip(const QString &text, int ms)
{
    Toast::showTip(text, ms, nullptr);
}

void MainWindow::showTip(QString text)
{
    Toast::showTip(text, 500, nullptr);
}

void MainWindow::quit()
{
    // One shutdown per window: a repeated request (a second termination signal, the quit
    // action during a close) arriving from an event loop the shutdown runs returns at once,
    // so the first request goes on to the laser-off step and the exit.
    if (run.shuttingDown)
        return;
    run.shuttingDown = true;
    Q_EMIT shutdownStarted();
    // The same shutdown as a confirmed close: the laser is never left on.
    storeLaserTime(*workbench);
    shutdownDevices();
    ConfigManager::getInstance()->setNormalExit(1);
    QCoreApplication::exit(0);
}

void MainWindow::openMotorComWidget()
{
    auto *dialog = new MotorComWidget(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The stage connects on the port just applied, as when its kind is chosen.
    connect(dialog, &MotorComWidget::applied, this, [this] {
        if (ui.microscopeWidget && ConfigManager::getInstance()->getMotorAxisType() != 0)
            ui.microscopeWidget->startPlatformInit();
    });
    dialog->show();
}

void MainWindow::makeBigCameraWidget()
{
    if (ui.bigCameraWidget)
        return;
    ui.bigCameraWidget = new BigCameraWidget(microscopeCamera.get(), nullptr);
    hosts.cameraHost->setBigPreview(ui.bigCameraWidget->preview());
    if (ui.microscopeHost)
        ui.microscopeHost->setBigCamera(ui.bigCameraWidget);
}

void MainWindow::openBigCameraFunc()
{
    if (!ui.bigCameraWidget) {
        makeBigCameraWidget();
        // The field of view the other preview has.
        ui.cameraStandardization->cameraPictureRuler();
        StartupMarks::mark("start-up timer");
    }
    ui.bigCameraWidget->show();
    ui.bigCameraWidget->raise();
}

void MainWindow::openCameraCrosshairFunc()
{
    const bool on = action(WindowAction::cameraCrosshairAct)->isChecked();
    if (ui.cameraGroup)
        ui.cameraGroup->preview()->setCrosshairVisible(on);
    if (ui.bigCameraWidget)
        ui.bigCameraWidget->preview()->setCrosshairVisible(on);
}

void MainWindow::openCameraStandardization()
{
    ui.cameraStandardization->show();
    ui.cameraStandardization->raise();
}

void MainWindow::saveCameraImg()
{
    if (!microscopeCamera->opened.load())
        return;
    if (microscopeCamera->saveCameraImage())
        Prompter::instance()->information(this, tr("成功"), tr("保存成功!"));
}

void MainWindow::about()
{
    auto *dialog = new AboutDialog(nullptr);
    dialog->setModal(true);
    dialog->exec();
}

void MainWindow::viewSimplifiedChinese()
{
    setLanguage(1);
}

void MainWindow::viewTraditionalChinese()
{
    setLanguage(2);
}

void MainWindow::viewEnglish()
{
    setLanguage(3);
}

void MainWindow::setLanguage(int language)
{
    ConfigManager::getInstance()->setLanguage(language);
    // The interface is built once with its texts, so the change shows at the next start; the notice
    // already speaks the language chosen, which the operator may not read the current one of.
    Prompter::instance()->information(this, Translation::translated(language, "MainWindow", QT_TR_NOOP("更换语言")),
                                      Translation::translated(language, "MainWindow", QT_TR_NOOP("界面语言将在软件重启后生效")),
                                      QMessageBox::Ok);
}

void MainWindow::updateProgress(int value)
{
    status.showProgress(value);
}

void MainWindow::editRadiaUnit()
{
    ConfigManager *store = ConfigManager::getInstance();
    bool ok = false;
    const QString unit = Prompter::instance()->getText(nullptr, tr("更改名称"), tr("输入新名称："), store->getRadiaUnit(), &ok);
    if (!ok)
        return;
    if (workbench->runningMode() == RUNNING_MODE_RADIOMETRY && workbench->displayMode() == DISPLAY_PROCESSED)
        setProcessedAxisUnit(*ui.processedPlotPanel, unit);
    store->setRadiaUnit(unit);
}

void MainWindow::toggleTestFunctions(QMenu *tools)
{
    run.testFunctionsShown = !run.testFunctionsShown;
    QMenu *menus[] = {menuOf(WindowMenu::remoteControlMenu), menuOf(WindowMenu::multiSpectrometerMenu),
                      menuOf(WindowMenu::settingsMenu), tools};
    if (run.testFunctionsShown) {
        for (QMenu *menu : menus) {
            if (menu)
                menuBar()->insertMenu(menuOf(WindowMenu::helpMenu)->menuAction(), menu);
        }
    } else {
        for (QMenu *menu : menus) {
            if (menu)
                menuBar()->removeAction(menu->menuAction());
        }
        for (int i = 0; i < ui.plotTabWidget->count(); ++i) {
            if (ui.plotTabWidget->tabText(i) == tr("时序图")) {
                ui.plotTabWidget->removeTab(i);
                break;
            }
        }
        ui.plotTabWidget->setCurrentIndex(0);
    }
    QAction *trigger = qobject_cast<QAction *>(sender());
    if (!trigger)
        trigger = action(WindowAction::testFunctionsAct);
    if (trigger)
        trigger->setChecked(run.testFunctionsShown);
}

void MainWindow::startFillPeakTimer()
{
    // Only while the fill is on, and one timer for a burst of requests.
    if (action(WindowAction::showFillPeakAct) && action(WindowAction::showFillPeakAct)->isChecked() && run.fillPeakTimer == 0)
        run.fillPeakTimer = startTimer(5, Qt::CoarseTimer);
}

// ---- life: close, timers, keys --------------------------------------------------------


void MainWindow::shutdownDevices()
{
    // A running training calls into its page from its thread: it ends before anything goes away.
    if (ui.trainWidget)
        ui.trainWidget->stopTraining(static_cast<unsigned long>(FixedWaits::ms(TrainingStopWaitMs)));
    // The 3-D windows stop taking acquisitions before the devices go.
    close3DWindows(ui.visualize3DWindows);
    PythonProcess::getInstance()->stopPyExe();

    // The acquisition thread ends before the light source and the devices are
    // touched, so nothing reads a device that is being closed; no scan opens them again.
    ui.devicePanel->endScans();
    const int state = workbench->collectState();
    if (state == COLLECT_SINGLE || state == COLLECT_CONTINUOUS)
        ui.devicePanel->stopCollect();
    ui.devicePanel->waitForCollectStop(FixedWaits::ms(CollectStopWaitMs));

    // The light source goes off while the spectrometer that may carry it is still open.
    ui.devicePanel->lightControls().setLaserOff(true);
    // The power supply's outputs go off with its page.
    if (commands.instrumentCommands)
        commands.instrumentCommands->closePowerSupplyPage();
    // Then everything the program may have lit, as a signal's last way out does it: an off to
    // what is off already does no harm.
    publishLightSpectrometer(*ui.devicePanel);
    LightsOut::switchEverythingOff();

    SpectrometerControl::shutDown(ui.devicePanel->session().spectrometers(), ui.devicePanel->selectedDeviceKey());

    // A camera start still pausing is ended first, so it cannot open the camera after the close;
    // one the stage's thread has yet to make is made before, so it cannot begin after the end.
    if (ui.microscopeHost)
        ui.microscopeHost->endCameraStart();
    microscopeCamera->endStart();
    microscopeCamera->closeCamera();
}



void MainWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    if (run.exitTimer || run.shuttingDown)
        return; // already closing
    storeLaserTime(*workbench);

    const QMessageBox::StandardButton answer = Prompter::instance()->question(
        this, tr("关闭?"), tr("关闭前先保存数据，是否现在关闭？"), QMessageBox::Yes | QMessageBox::No);
    // A quit that came while the question was open (a termination signal) has shut down already.
    if (answer != QMessageBox::Yes || run.shuttingDown)
        return;

    run.shuttingDown = true;
    Q_EMIT shutdownStarted();
    shutdownDevices();
    run.exitTimer = startTimer(500, Qt::CoarseTimer);
}

void MainWindow::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id == run.startupTimer) {
        runStartupLibrarySearch();
        killTimer(run.startupTimer);
        run.startupTimer = 0;
        makeBigCameraWidget();
        ui.cameraStandardization->cameraPictureRuler();
        StartupMarks::mark("start-up timer");
    }
    if (id == run.exitTimer) {
        killTimer(run.exitTimer);
        run.exitTimer = 0;
        ConfigManager::getInstance()->setNormalExit(1);
        QCoreApplication::exit(0);
        return;
    }
    showChooserWhileNoticed();
    if (id == run.fillPeakTimer) {
        if (currentRecordHasX(ui.dataSourcePanel, ui.dataSource))
            drawRainbowFill();
        killTimer(run.fillPeakTimer);
        run.fillPeakTimer = 0;
    }
}

WelcomeDialog *MainWindow::runningModeChooser()
{
    // Made once without a parent and kept, so that it shows the last choice again.
    if (!ui.chooser) {
        ui.chooser = new WelcomeDialog(*workbench, nullptr);
        connect(ui.chooser, &WelcomeDialog::runningModeChosen, this, &MainWindow::switchToChosenMode);
    }
    return ui.chooser;
}

void MainWindow::switchToChosenMode(RUNNING_MODE mode)
{
    switch (mode) {
    case RUNNING_MODE_SPECTROMETER: normalRunningModeFunc(); break;
    case RUNNING_MODE_RAMAN: ramanRunningModeFunc(); break;
    case RUNNING_MODE_TRANSMISSION: transRunningModeFunc(); break;
    case RUNNING_MODE_REFLECTION: reflexRunningModeFunc(); break;
    case RUNNING_MODE_RADIOMETRY: radiaRunningModeFunc(); break;
    case RUNNING_MODE_LASER_GAUGE: lasergaugeRunningModeFunce(); break;
    default: break;
    }
}

void MainWindow::showChooserWhileNoticed()
{
    if (ConfigManager::getInstance()->getShowNotice() != 1)
        return;
    WelcomeDialog *dialog = runningModeChooser();
    if (dialog->isVisible())
        return;
    dialog->setModal(true);
    if (StartupMarks::enabled() && !run.chooserMarked) {
        run.chooserMarked = true;
        // The chooser answerable: shown and its first frame painted, the loop free again to take
        // the operator's click.
        new FirstPaintMark(*dialog, "running-mode chooser painted");
    }
    dialog->show();
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        redrawSelectedWithRescaledAxes();
        resetPointAndPlotSelection();
        break;
    case Qt::Key_F1:
        runParameterFileDialog();
        break;
    default:
        QMainWindow::keyPressEvent(event);
        break;
    }
}

// ---- steps that the panels of the window fill in ------------------------------------------

void MainWindow::runStartupLibrarySearch()
{
    // The library page lists the running mode's library from the start, without a search asked for.
    if (ui.viewDatabaseWidget)
        ui.viewDatabaseWidget->search();
}

void MainWindow::redrawSelectedWithRescaledAxes()
{
    workbench->setAxisRescalePending(true);
    ui.dataSourcePanel->viewSelSpectrumUpdateAxis();
}

void MainWindow::resetPointAndPlotSelection()
{
    ui.pointTableWidget->setCurrentPointIndex(-1);
    visualizePanel()->clearSelection();
}

void MainWindow::runParameterFileDialog()
{
    // A service dialog of its own, without a parent, over the spectrometers the device panel lists.
    updateInterface dialog(ui.devicePanel->session().spectrometers(), ui.devicePanel->listedDeviceKeys());
    dialog.setModal(true);
    Prompter::instance()->execDialog(&dialog);
}


// ---- what the record page reads of the window -----------------------------------------------


void MainWindow::onExportDataFotmatActTriggered()
{
    ExportDataFotmatDlg dialog(nullptr);
    Prompter::instance()->execDialog(&dialog);
    cacheExportSettings();
}

void MainWindow::onRadiationDataRangeActTriggered()
{
    RadiationDataRangeDialog dialog(nullptr);
    if (Prompter::instance()->execDialog(&dialog) != QDialog::Accepted)
        return;
    WriterSettings writers = workbench->writerSettings();
    dialog.getRange(writers.radiationRangeStart, writers.radiationRangeEnd);
    workbench->setWriterSettings(writers);
    ConfigManager::getInstance()->setXRadiationDataRange(writers.radiationRangeStart, writers.radiationRangeEnd);
}

MainWindow::WindowPanels::WindowPanels() = default;
MainWindow::WindowPanels::~WindowPanels() = default;
WindowRunState::WindowRunState() = default;
WindowRunState::~WindowRunState() = default;
WindowHosts::WindowHosts() = default;
WindowHosts::~WindowHosts() = default;
WindowCommandGroups::WindowCommandGroups() = default;
WindowCommandGroups::~WindowCommandGroups() = default;
