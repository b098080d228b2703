#pragma once

#include "app/CommandReport.h"
#include "ui/mainwindow/wiring/SpectrumDisplayCommands.h"
#include "ui/mainwindow/WindowRecordLinks.h"
#include "ui/mainwindow/wiring/RemoteWindowActions.h"
#include "library/RunningModeLibrary.h"
#include "app/TipSink.h"
#include "ui/mainwindow/wiring/SequenceWindowActions.h"
#include "ui/mainwindow/wiring/PeriodCollectActions.h"
#include "ui/mainwindow/wiring/DeviceModePages.h"
#include "ui/mainwindow/wiring/DetectionCommand.h"
#include "ui/mainwindow/wiring/LibraryWindowCommands.h"
#include "ui/mainwindow/wiring/CalibrationCommand.h"
#include "ui/widgets/AcquisitionCommands.h"
#include "ui/widgets/CollectControlsHost.h"
#include "ui/mainwindow/WindowCommandIds.h"
#include "ui/mainwindow/WindowCommandHost.h"
#include "ui/mainwindow/WindowPageLinks.h"
#include "ui/mainwindow/WindowParts.h"
#include "ui/mainwindow/WindowStatusLine.h"
#include "app/WorkbenchCodes.h"

#include <QMainWindow>
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>

class MeasurementStack;
class LibraryNetworkViews;
class WindowImages;
class MovingPlatform;
class RemoteManager;
class ToupCameraThread;
class QToolBar;
class WorkbenchState;
class DbManager;
class QMenu;

// The workbench window: one per process. It owns the two spectral libraries,
// the record model, every panel and the WorkbenchState they share (running
// mode, acquisition state, display mode), which it hands to each by reference.
// main() creates it through getInstance(); other threads reach it only through
// queued signals (a worker's tips reach showTip through its own signal, connected here).
class MainWindow : public QMainWindow,
                   public RecordLinksWindow,
                   public RunningModeLibrary,
                   public TipSink,
                   public CollectControlsHost,
                   public SequenceWindowActions,
                   public AcquisitionCommands,
                   public RemoteWindowActions,
                   public SpectrumDisplayCommands,
                   public PeriodCollectActions,
                   public DeviceModePages,
                   public DetectionCommand,
                   public LibraryWindowCommands,
                   public CalibrationCommand,
                   public WindowCommandHost
{
    Q_OBJECT
public:
    // The window, created with no parent on the first call (GUI thread).
    static MainWindow *getInstance();
    // Deletes the window so the next getInstance builds a new one (tests).
    static void resetInstance();
    // The SDK index of the network spectrometer at ip::port, added to the SDK on
    // the first call; a failed lookup is not kept (NetworkDeviceIndexCache).
    static int getNetworkDeviceIndex(const QString &model, const QString &ip, int port);

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // kind 0: the Raman library; kind 2: the Raman library in running mode 1,
    // else the NIR library; every other kind: the NIR library.
    DbManager *dbManager(int kind) const;
    // The library of the running mode: dbManager(2).
    DbManager *runningModeLibrary() const override;

    // GUI thread only (TipSink).
    void showTip(const QString &text, int ms) override;
    void showTip(QString text);


    NonlinearCalibrationDataManager *nonlinearityPage() override;
    // The add-to-library dialog, made on its first opening and kept; the first answers nullptr
    // until then.
    AddToBaseDialog *addToBaseDialog() const { return ui.libraryEntry; }
    AddToBaseDialog *libraryEntryDialog();
    // The running-mode chooser, made on first use and kept (no parent); its choice switches modes.
    WelcomeDialog *runningModeChooser();

    // ---- menus, bars and status -------------------------------------------------
    // The actions, menus and tool bars are built from WindowCommandTable and found by the name
    // its rows give them (a tool bar by its title); nullptr for a name the table does not hold,
    // or before the window has built them.
    QAction *action(const char *name) const;
    // The same by the table's id, for the window's own code: a wrong name does not compile, and
    // no name is looked up.
    QAction *action(WindowAction id) const { return actionRows[std::size_t(id)]; }
    QMenu *menu(const char *name) const;
    QToolBar *toolBar(const char *title) const;

    // Ends an acquisition: restores the controls by state, the progress and the spinner.
    void collectFinished() override;
    void disableCollectControls() override;
    void enableCollectControls() override;
    // The display mode and scale commands the stage and concentration pages drive.
    void setScaleCommandsEnabled(bool on) override;
    // Cancels the external trigger of every spectrometer.
    void cancelAllExternalTriggers();
    // Empties the fast-save queue under its mutex.
    void clearFastSaveQueue();
    // What the device panel's files read of the window and the record panel.
    void installDevicePanelFiles();
    // The period page's neighbours and its frame store behind the acquisition thread.
    void installPeriodPage();
    // The time-sequence dialog of a collect state (10 intensity, 11 peak position); null otherwise.

    // ---- the device panel's light presets and controls -----------------------------------
    // Hands the device panel what its light, serial and trigger controls ask of the window
    // (installed once the window is built, so the presets leave the window alone before).
    void installDevicePanelControls();
    // The window's half of a light preset (LightPreset) and of a running-mode switch.
    void applyLightPresetToWindow(int preset) override;
    void applyModeToPages(int mode) override;
    // The operations page's side of a mode switch and a device selection (DeviceModePages).
    void setStandardFileImportEnabled(int mode, bool on) override;
    void reimportBlackbodyCalibration() override;
    void cancelExternalTriggers() override;
    // The window action the device panel names by its text (nullptr for others).

public Q_SLOTS:
    // ---- acquisition ----------------------------------------------------------------------
    void singleCollect() override;
    void continueCollect() override;
    void darkCollect() override;
    void signalDarkCollect() override;
    void lightCollect() override;
    bool periodCollect(QString path, int mode) override;
    void scanDevice();
    void onAutoIntegrationTriggered();
    // "自动曝光": the automatic-exposure dialog on the listed spectrometers, modal.
    void openAutoIntegrationDialog();
    void onJointControlToggled(bool on);
    void onExternalTriggerReset();
    void onRemoteContinueCollectStoped();
    void onRemoteDetectionSpecFinish(QList<QVariantMap> results);
    void BatchCollect200Func();
    void setUploadvalue(int value) override;

    // "登录云端数据库": shows the login dialog modally; returns its result code.
    int loginNetworkDB() override;
    void renameLibraryCommands(const QString &detectionText, const QString &addText) override;
    void showSyncProgress(bool shown) override;
    // Shuts the devices down like a confirmed close, writes the clean-exit mark
    // and ends the event loop with 0 (also on SIGINT, SIGTERM and SIGHUP). Once only.
    void quit();
    void about();
    void viewSimplifiedChinese();
    void viewTraditionalChinese();
    void viewEnglish();
    // Sets the tool-bar progress bar; at its maximum the status text says "操作完成".
    void updateProgress(int value) override;
    // Runs the semi-quantitative panel made at start, modally.
    void podPredFunc();
    // The stage entries: save the position, return to it (one, two or three axes), autofocus, reset.
    void openButton1Savefocus();
    void openButton1ComeBackSave();
    void openButton2Savefocus();
    void openButton2ComeBackSave();
    void openButton3Savefocus();
    void openButton3ComeBackSave();
    void openButtonAutofocus();
    void openButtonReset();
    // Renames the radiometric unit (soft.ini [Radio] radia_unit).
    void editRadiaUnit();
    // Shows or hides the test-function menus (the tools menu among them).
    void toggleTestFunctions(QMenu *tools);
    // Asks for one rainbow-fill redraw a moment later (one timer per burst).
    void startFillPeakTimer() override;

    // ---- running modes ------------------------------------------------------------------
    // The window's part of a mode switch: the remote instance told, the mode actions and the
    // mode's controls, then the state and the stored mode. Called by the mode actions (through
    // runningModeSlot, before the device panel's part) and by the start-up layout.
    void resetRunningModeMenu(RUNNING_MODE mode);
    // The whole switch, as the mode menu makes it (a controller's change is the menu's).
    void chooseRunningMode(RUNNING_MODE mode) override;
    void normalRunningModeFunc();
    void ramanRunningModeFunc();
    void transRunningModeFunc();
    void reflexRunningModeFunc();
    void radiaRunningModeFunc();
    void absorbRunningModeFunc();
    void concentrationRunningModeFunc();
    void lasergaugeRunningModeFunce();
    void microscopeRunningModeFunc();
    void showNoticeRunningModeFunc();

    // ---- display and scale modes ----------------------------------------------------------
    void originalMode() override;
    void originalReduceDarkMode();
    void currentReduceDarkMode() override;
    void onCurrentPlotChanged(int index);
    void maxDisplayMode();
    void fitDisplayMode() override;
    void xyDisplayMode(bool ask);
    void xyDisplayMode();
    // Adds the page "时序图" (once) and shows it, or removes it and shows the first plot.
    void setTimeSeriesTabVisible(bool show) override;
    void setSequenceCollectActionsEnabled(bool on) override;
    void setPeriodCollectActionsEnabled(bool on) override;
    // Runs the splice-point dialog modally, unless an acquisition runs or no spectrometer is
    // listed; applying there re-joins the radiometric calibration of the operations page.
    void onSplicePointsSettingTriggered();
    // Runs the export-format dialog modally, then reloads the window's copy of its settings.
    void onExportDataFotmatActTriggered();
    // Runs the radiometric data range dialog modally; on OK keeps and stores the range it shows.
    void onRadiationDataRangeActTriggered();
    // "电机通信端口设置": a new motor port dialog, not modal, deleted when closed.
    void openMotorComWidget();
    // "TCP 我控制其他设备" (client role) and "TCP 其他设备控制我" (server role): a new remote
    // set-up window of the role of the action that fired, parentless, not modal, deleted when
    // closed. Any other sender is only logged.
    void onTcpRemoteSetting();
    // "LIMS上传": a new result-upload dialog, parentless, not modal, deleted when closed.
    void httpControlFunc();
    // "打开摄像头大窗": shows the big camera window (made by the start-up timer, or here when it has not run).
    void openBigCameraFunc();
    // "打开十字准星": the crosshair of both camera previews follows the action's mark.
    void openCameraCrosshairFunc();
    // "标尺设置": shows the field-of-view window, not modal.
    void openCameraStandardization();
    // "保存摄像头图像": the camera snapshot, while the camera is open; "保存成功!" when it was written.
    void saveCameraImg();
    // The last acquisition quick-saved into the fast-save folder / the current record saved to a
    // picked file, each only while a record with data is selected.
    void fastSaveSpec();
    void saveCurrentSpec();

    // ---- spectrum files and outputs ---------------------------------------------------------
    // "导入光谱数据": files picked in a dialog, their x unit read from a CSV header, then imported
    // with the chosen name filter as their type once the operator confirms the x axis.
    void openRawFile();
    // Dropped or given files: the same with the header lowered and the type taken from the first path.
    void openRawFile(QStringList files);
    // The current record's spectrum as text on the clipboard (records of several frames refused).
    void copyDataClipboard();
    // The plot of the current display mode as PNG (a name holding "png") or JPG.
    void saveImage();
    // The report of the first checked record with the plot of the current display mode.
    void savePDF();
    // A print preview whose page shows the plot of the current display mode.
    void printFile();
    // "明、暗光谱自动保存到文件": stored and handed to the device panel.
    void onWhiteboardSaveLocalTriggered(bool on);

    // ---- menu commands ----------------------------------------------------------------------
    // The cooler windows, refused while acquiring.
    void tecSettingsFunc();
    void multiChannelTECSettingFunc();
    // The binning window, the drift dialog and the advanced settings are not in this build: each
    // tells the operator that it is not available instead of doing nothing.
    void onBinningmodeTriggered();
    void TemDriftSetting();
    void spectrumAdvancedSettingFunc();
    // The serial spectrometer opened or closed, network spectrometers connected (the stored
    // settings applied to them) and the external-trigger dialog.
    void serialConnectMenuFunc();
    void onAddNetworkDeviceTriggered();
    void externalTriggerAdvSettingsFunc();
    // The Raman X-axis calibration: the medium dialog (after the device check, with the automatic
    // processing and interpolation switched off), and the run on the newest record that the
    // Raman processing starts when a calibration is pending.
    void collectCalbrate();
    void calibration() override;
    // "查看数据库": the library page brought up and searched, the device panel's spinner meanwhile.
    void viewDatabase();
    // The network library's spectra list shown again in the library page (no action offers it).
    void importNetDB();
    void addCategory();
    void addToDatabase() override;
    void detection() override;

    // ---- spectrometers as a set ------------------------------------------------------------
    // After a scan or a network connection: each open listed device gets its stored time,
    // boxcar and averaging, with event-processing pauses between them.
    void applyStoredDeviceSettings();
    void multiSpecModeTriggered(QAction *action);

    // ---- library, identification and quantitative commands ----------------------------------
    // The local library search of the selected record (the local libraries ask for it); true when
    // it finished here.
    bool librarySearch() override;
    void plsLearnFunc();
    void plsPredFunc();
    void princomp();
    void exportDB();
    void importDB();
    void importStandardFunc();
    void mixtureAnaysis();
    void onColorDataTriggered();
    // The plot settings dialog made at start, modal; the selected records are redrawn afterwards
    // whatever it answered.
    void config();
    // The quantification dialogs by peak position and by peak area, a new one on every trigger,
    // deleted when closed.
    void openPeakQuantification();
    void openAreaQuantification();

public:
    // Gives every curve of the raw-spectrum plot the rainbow brush (when the fill is on) and replots it.
    void drawRainbowFill();
    // The spectrum plot of the current display mode.
    VisualizePanel *visualizePanel() const override;
    // The axis ranges of the scale mode for the live acquisition, on the current plot.
    void applyAxisRanges(QVector<double> wavelengths, QVector<double> ramanShifts, QVector<double> intensities);

    // ---- what the record links ask of the window -------------------------------------------
    void reapplyScaleMode() override;
    bool mapStageActionChecked() override;

    // ---- what a remote controller's requests ask of the window --------------------------
    void showRemoteState(const QString &text) override;
    bool lightReferenceOffered() const override;
    void enableRemoteCollectCommands() override;
    void showProcessedDisplay() override;
    // A current top-level record whose x values of the shown kind are not empty; with verbose
    // the refusal is told ("未选中任何光谱数据" / "当前选中的光谱没有数据").
    bool hasSelectedSpectrum(bool verbose);

protected:
    void closeEvent(QCloseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

Q_SIGNALS:
    // The library synchronisation reached 99.
    void synEnd();
    // The window's shutdown begins (a quit, a confirmed close): whoever bounds it starts its clock.
    void shutdownStarted();

private:
    // Tests read and set the window's parts through it (tests/common).
    friend struct MainWindowProbe;
    // The window's pages, panels, plots and dialogs, and the services made for them: made at start
    // or on first use, owned by the window (most through its widget tree), a type only the window
    // names; a group of its commands or a neighbour gets what it uses handed in, never the parts.
    // Pointers stay null until made.
    struct WindowPanels
    {
        WindowPanels();
        ~WindowPanels();
        WindowPanels(const WindowPanels &) = delete;
        WindowPanels &operator=(const WindowPanels &) = delete;

        // ---- records ----------------------------------------------------------------------
        DataSource *dataSource = nullptr;
        // The record page "记录".
        DataSourcePanel *dataSourcePanel = nullptr;
        // The peak table page "峰位".
        PeakTableWidget *peakTableWidget = nullptr;
        // ---- panels and windows ---------------------------------------------------
        DevicePanel *devicePanel = nullptr;
        CollectSettingWidget *collectSettingWidget = nullptr;
        CameraStandardization *cameraStandardization = nullptr;
        // The camera settings dialog, the camera's settings host.
        CameraSettingsWidget *cameraSettingsWidget = nullptr;
        PanoramaCamera *panoramaCamera = nullptr;
        BigCameraWidget *bigCameraWidget = nullptr;
        // The stage panel's camera group "摄像头": the small preview and its rulers.
        CameraGroup *cameraGroup = nullptr;
        QTabWidget *plotTabWidget = nullptr;
        QTabWidget *leftTabWidget = nullptr;
        QTabWidget *rightTabWidget = nullptr;
        // The spectrum plots of the three display modes.
        VisualizePanel *rawPlotPanel = nullptr;       // "原始谱图"
        VisualizePanel *darkPlotPanel = nullptr;      // "扣除背景"
        VisualizePanel *processedPlotPanel = nullptr; // "处理后谱图"
        CollectEfficiencyPanel *collectEfficiencyPanel = nullptr;
        SequencePlot *sequencePlot = nullptr;
        SlopeGraphWidget *slopeGraphWidget = nullptr;
        PointTableWidget *pointTableWidget = nullptr;
        colorWidget *colorPanel = nullptr;
        // The file services the window's imports and reports go through.
        std::unique_ptr<FileReaderHost> fileReaderHost;
        std::unique_ptr<FileReaderManager> fileReader;
        DatabasePanel *databasePanel = nullptr;
        ViewDatabaseWidget *viewDatabaseWidget = nullptr;
        OperatePanel *operatePanel = nullptr;
        // What the radiometric calibration widgets use of the window.
        std::unique_ptr<WindowRadiometryHost> radiometryHost;
        PCAWidget *pcaWidget = nullptr;
        SequenceIntensityDialog *sequenceIntensityDialog = nullptr;
        SequenceXOffsetDialog *sequenceXOffsetDialog = nullptr;
        TimeSeriesSettingPanel *timeSeriesSettingPanel = nullptr;
        PeriodCollectWidget *periodCollectWidget = nullptr;
        FilterDialog *filterDialog = nullptr;
        MicroscopeWidget *microscopeWidget = nullptr;
        // The hyperspectral map page "高光谱".
        WidgetGray *widgetGray = nullptr;
        PlotSettingWidget *plotSettingWidget = nullptr;
        RadiationCoef *radiationCoef = nullptr;
        // The identification panel every library search runs on (page "检测").
        SearchResultWidget *searchResultWidget = nullptr;
        // The window's side of the device panel's modes, the library page and the stage panel.
        std::unique_ptr<WindowDeviceModeHost> deviceModeHost;
        std::unique_ptr<WindowLibraryBrowserHost> libraryBrowserHost;
        std::unique_ptr<WindowMicroscopeHost> microscopeHost;
        WelcomeDialog *chooser = nullptr;
        // The working modes of several spectrometers, made apart from the table; each action is
        // found by its object name, its member's name.
        QActionGroup *multiSpecModeGroup = nullptr;
        QAction *libsTriggerInAct = nullptr;      // "LIBS模式 接受外部触发信号" 2
        QAction *libsTriggerOutAct = nullptr;     // "LIBS模式 对外发出触发信号" 1
        QAction *sequentialCollectAct = nullptr;  // "地物模式 顺序依次采集" 0
        QAction *singleSpectrometerAct = nullptr; // "单光谱仪工作" 3
        QAction *multiDeviceCollectAct = nullptr; // "多台设备采集" 4
        // ---- pages made at start or on first use ---------------------------------------------
        PinControlWidget *pinControlWidget = nullptr;
        QSplitter *mainSplitter = nullptr;
        TrainWidget *trainWidget = nullptr;
        ExternalTriggerSettingsDialog *externalTriggerSettingsDialog = nullptr;
        PlsLearnDlg *plsLearnDlg = nullptr;
        PlsPred *plsPred = nullptr;
        NonlinearCalibrationDataManager *nonlinearPage = nullptr;
        AddToBaseDialog *libraryEntry = nullptr;
        LoginDialog *networkLogin = nullptr;
        // The semi-quantitative panel, made at start and run modally by its command.
        WidgetSemiQuantitative *widgetSemiQuantitative = nullptr;
        QList<QPointer<QWidget>> visualize3DWindows;
    };
    WindowPanels ui;
    // Made before any panel and deleted after the last of them (the destructor makes it the
    // window's last child), since the panels and the acquisition thread hold it to the end.
    WorkbenchState *const workbench;
    // The instrument's measurement stack (session, pipeline, hub, conductor), made on the state
    // before any panel and deleted after the last of them, before the state (the destructor
    // makes it the window's second last child): the device panel shows and drives it.
    MeasurementStack *const measurement;
    // Made before the libraries, which hand it to their network clients, and deleted after them.
    const std::unique_ptr<LibraryNetworkViews> libraryViews;
    // The window's pictures, each decoded once.
    std::shared_ptr<WindowImages> images;
    // Made before the hosts that hold it and deleted after them.
    const std::unique_ptr<RemoteManager> remoteLink;
    // Made before the stage, whose thread starts it, and the panels and hosts that show or grab
    // it; stopped and joined in the destructor before the windows, hosts and stage it reads go.
    const std::unique_ptr<ToupCameraThread> microscopeCamera;
    // Made before the panels and hosts that move it; deleted after the hosts, the camera told first.
    const std::unique_ptr<MovingPlatform> sampleStage;
    // Made before any page or host it is handed, and deleted after the hosts that hold it; the
    // destructor ends its plotter before the pages go.
    const std::unique_ptr<WindowRecordLinks> links;
    // What the device panel asks of the pages and actions; reads them at each call.
    const std::unique_ptr<WindowPageLinks> pageLinks;
    WindowRunState run;
    // The two spectral libraries, reached through dbManager.
    DbManager *ramanLibrary = nullptr; // "speclib.db"
    DbManager *nirLibrary = nullptr;   // "speclibNIR.db"
    // The libraries logged in so far (each once: one before the pages are built, the other after).
    QList<DbManager *> loggedInLibraries;
    WindowHosts hosts;
    // The command groups the window's actions drive, besides the window's own slots.
    WindowCommandGroups commands;
    // The status line's account of the operator's commands.
    CommandReport commandReport;
    WindowStatusLine status;
    // What the window built from WindowCommandTable, row for row (WindowCommandIds.h).
    std::array<QAction *, std::size_t(WindowAction::Count)> actionRows{};
    std::array<QMenu *, std::size_t(WindowMenu::Count)> menuRows{};
    std::array<QToolBar *, std::size_t(WindowToolBar::Count)> toolBarRows{};
    QMenu *menuOf(WindowMenu id) const { return menuRows[std::size_t(id)]; }
    QToolBar *barOf(WindowToolBar id) const { return toolBarRows[std::size_t(id)]; }

    // Puts a command's report on the status line (the empty text leaves the line as it is).
    void showCommandReport(const QString &text);
    // The import command's name as its action shows it, the start of its status-line report.
    QString importCommandName() const;
    void initAcquisitionCommands();
    // Locks the acquisition actions for a reference or single start.
    void disableAcquisitionActions();
    // The window's own controls a running acquisition locks: the commands that read or change
    // the measurement, and the mode menu.
    void setCollectControlsEnabled(bool on);
    // After a local stop with saving on: waits until the fast-save queue is written.
    void waitForCachedSpectra();
    // "停止" during a single: the single ends (within one read) and "连续" comes back after it.
    void stopSingleCollect();
    // After a stop: with no acquisition thread left to end, its end is now.
    void finishIfNothingRuns();
    // The dark (kind 2) or bright (kind 3) reference command.
    void referenceCollect(int kind);
    // The status report of a reference command by what the device panel did with it.
    void reportReferenceOutcome();
    void multiSpectrumCollect();
    // Why "一机多光谱模式" acquires nothing here: what the status line and the box say.
    static QString multiSpectrumRefusal();
    void openLibraries();
    // Logs a local library in (opening its file, on a first start making it) once.
    void loginLibrary(DbManager *library);
    void createDataSource();
    void initWidgets();
    // The library page and what reaches it: the network client's list, the cloud search, the 99 %.
    void connectLibraryPage();
    void initActions();
    void initMenus();
    void initToolBars();
    void keepToolButtonWidth(QAction *action, const QStringList &texts);
    void initStatusBar();
    // The settings switches, the group of working modes and the libraries' search requests.
    void initCommandSwitches();
    void setIntegralTimeUnitText();
    // One stage kind (1 one-axis, 2 two-axis) chosen or dropped through its action.
    // The start states of the actions: what waits for a spectrometer, the hidden reset, the marked scale.
    void applyActionStartStates();
    // The end of a calibration-file removal: the boxes when verbose, the offsets after a deletion.
    void initState();
    void initLastAcquisition();
    void applyRunningModeTabs();
    void connectPinControl();
    void cacheExportSettings();
    void startAnalysisService();
    // The search and training panels' host, made on first use.
    WindowSearchHost &searchPanelHost();
    // The colour panel's record name, the flux panel and its result server on the device panel's
    // finished-spectrum path, and the server's acquisition requests: all in one place.
    void connectColourAndRadiometry();

    // Ends the analysis service, the acquisition, the light source, the
    // spectrometers and the camera, in this order.
    void shutdownDevices();
    void setLanguage(int language);
    void showChooserWhileNoticed();
    // The mode slot of a mode the chooser stored.
    void switchToChosenMode(RUNNING_MODE mode);
    void runStartupLibrarySearch();
    // The big camera window, once, and its preview given to the camera host.
    void makeBigCameraWidget();
    void redrawSelectedWithRescaledAxes();
    void resetPointAndPlotSelection();
    void runParameterFileDialog();

    // Display mode: the plot tab (signals blocked), the fast-save flag and the icons, then redraw.
    void switchDisplayMode(int mode);
    void markDisplayIcons();
    void markScaleIcons();
    // Redraws the live arrays of the display mode, or the checked records (rescaled on request).
    void redrawForScale(bool rescaleRecords);
    void runningModeSlot(RUNNING_MODE mode);
    // Checks the mode action of a running-mode code (a reference sub-code marks its mode; an
    // unknown code, none). Follows every change of the state's running mode.
    void markRunningModeActions(int code);
    void arrangeModeTabs(int mode);
    // The tabs of a running mode: the pages a mode moves, renames or takes out back as built, then
    // placed for the mode, then the stage's pages; a start and every mode switch lay them out so.
    void restoreModePages();
    void placeModePages(int mode);
    void placeStagePages(int mode);
    void arrangeRunningModePages(int mode);
    // The header test of an import: a CSV path whose first line names an x unit, or a file
    // (typeText names the reader) that declares its x unit, switches the plots to it. The unit
    // the file declares (XAxisType), -1 when it declares none.
    int applyImportHeader(const QString &firstPath, const QString &typeText, bool dropped);
    // The ImportAxisKind the files are read with: the declared unit's, else the current axis's,
    // which confirm then asks the operator to confirm (the import asks it once a file has read);
    // -1 for an axis without one.
    int importAxisKind(int declared, bool dropped, std::function<bool()> *confirm);
    // Fits the plot to the records an import added (the count of records before it), so they are seen.
    void showImportedRecords(int recordsBefore);
    void showFirstPlotWithCheckedRecords();
};

Q_DECLARE_METATYPE(RUNNING_MODE)
