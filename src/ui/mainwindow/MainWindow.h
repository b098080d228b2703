#pragma once

#include "RecordPageHost.h"
#include "WorkbenchCodes.h"

#include <QMainWindow>
#include <QString>
#include <QUuid>

#include <atomic>

class BigCameraWidget;
class CameraStandardization;
class CollectSettingWidget;
class DataSource;
class DataSourcePanel;
class DbManager;
class DevicePanel;
class LoginDialog;
class PanoramaCamera;
class PeakTableWidget;
class PinControlWidget;
class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QTabWidget;
class SearchResultWidget;

// The workbench window: one per process. It owns the two spectral libraries,
// the record model and every panel, and holds the state they share (running
// mode, acquisition state, display mode). Other code reaches it through
// getInstance(); other threads only through queued signals and invocation by
// name ("showTip").
class MainWindow : public QMainWindow, public RecordPageHost
{
    Q_OBJECT
public:
    // The window, created with no parent on the first call (GUI thread).
    static MainWindow *getInstance();
    // Deletes the window so the next getInstance builds a new one (tests).
    static void resetInstance();

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // kind 0: the Raman library; kind 2: the Raman library in running mode 1,
    // else the NIR library; every other kind: the NIR library.
    DbManager *dbManager(int kind);

    Q_INVOKABLE void showTip(QString text, int ms);
    Q_INVOKABLE void showTip(QString text);

    // ---- libraries and records ------------------------------------------------
    DbManager *ramanLibrary = nullptr; // "speclib.db"
    DbManager *nirLibrary = nullptr;   // "speclibNIR.db"
    DataSource *dataSource = nullptr;
    // The record page "记录".
    DataSourcePanel *dataSourcePanel = nullptr;
    // The peak table page "峰位".
    PeakTableWidget *peakTableWidget = nullptr;

    // ---- panels and windows ---------------------------------------------------
    DevicePanel *devicePanel = nullptr;
    CollectSettingWidget *collectSettingWidget = nullptr;
    PinControlWidget *pinControlWidget = nullptr;
    CameraStandardization *cameraStandardization = nullptr;
    PanoramaCamera *panoramaCamera = nullptr;
    BigCameraWidget *bigCameraWidget = nullptr;
    QTabWidget *plotTabWidget = nullptr;
    // The identification panel every library search runs on (page "检测").
    SearchResultWidget *searchResultWidget = nullptr;
    // The network-library login, made on first use and kept (no parent).
    LoginDialog *loginDialog = nullptr;

    // ---- menus, bars and status -------------------------------------------------
    QMenu *remoteMenu = nullptr;            // "远程控制"
    QMenu *multiSpectrometerMenu = nullptr; // "多台光谱仪"
    QMenu *settingMenu = nullptr;           // "设置"
    QMenu *toolsMenu = nullptr;             // "工具"
    QMenu *helpMenu = nullptr;              // "帮助"
    QAction *testFunctionAct = nullptr;     // "测试功能"
    QProgressBar *progressBar = nullptr;
    QLabel *statusTextLabel = nullptr;
    QLabel *temperatureLabel = nullptr;

    // ---- shared state -------------------------------------------------------------
    RUNNING_MODE runningMode = RUNNING_MODE_SPECTROMETER;
    std::atomic<int> collectState{COLLECT_IDLE};
    int triggerMode = 0;
    // The number of listed spectrometers (set by the device scan).
    int deviceCount = 0;
    int displayMode = 1;  // 1 raw, 2 dark-subtracted, 3 processed
    int plotScaleMode = 1; // 1 maximum, 2 fit, 3 custom
    bool axisRescalePending = true;
    int ramanCalibrationStandard = 0;
    // Seconds of laser use since the start (or since the last close request).
    int laserUseSeconds = 0;
    quint16 jointControlPinCount = 0;
    QUuid lastAcquisitionId;
    // The file the device panel saves acquisitions into (chosen on the record page).
    QString saveFileName;
    bool showDeviceTemperature = false;
    bool timeSeriesTemperatureEnabled = false;
    float deviceTemperature = 0.0f;
    bool testFunctionsShown = false;

    // ---- timers (0 when not running) -----------------------------------------------
    int startupTimerId = 0;
    int exitTimerId = 0;
    int fillPeakTimerId = 0;

    // ---- settings cached at construction for the writers ---------------------------
    bool exportXClipEnabled = false;
    double exportXClipStart = 0.0;
    double exportXClipEnd = 4096.0;
    bool exportYRoundingEnabled = false;
    int exportYRoundingMode = 0;
    double radiationRangeStart = 0.0;
    double radiationRangeEnd = 0.0;

public Q_SLOTS:
    // "登录云端数据库": shows the login dialog modally; returns its result code.
    int loginNetworkDB();
    // Shuts the devices down like a confirmed close, writes the clean-exit mark
    // and ends the event loop with 0.
    void quit();
    void about();
    void viewSimplifiedChinese();
    void viewTraditionalChinese();
    void viewEnglish();
    // Sets the tool-bar progress bar; at its maximum the status text says "操作完成".
    void updateProgress(int value);
    // Renames the radiometric unit (soft.ini [Radio] radia_unit).
    void editRadiaUnit();
    // Shows or hides the test-function menus (the tools menu among them).
    void toggleTestFunctions(QMenu *tools);
    // Asks for one rainbow-fill redraw a moment later (one timer per burst).
    void startFillPeakTimer() override;
    // Runs the export-format dialog modally, then reloads the window's copy of its settings.
    void onExportDataFotmatActTriggered();

public:
    // ---- what the record page reads of the window -------------------------------------
    DataSource *recordStore() override;
    DataSourcePanel *recordPanel() override;
    PeakMarkingControls *peakControls() override;
    ProcessingChainPanel *processingPanel() override;
    QString centreWavelengthText() const override;
    bool exportRounding(int *mode) const override;
    bool exportClip(double *start, double *end) const override;
    QCustomPlot *currentPlot() override;
    void resetCurrentPlotItems() override;
    int currentDisplayMode() const override;
    int currentPlotScaleMode() const override;
    QUuid liveRecordId() const override;
    int currentRunningMode() const override;
    bool wideRangeDevice() const override;
    void setSaveFileName(const QString &fileName) override;
    void showNotice(const QString &text, int ms) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openLibraries();
    void createDataSource();
    void centreOnDesktop();
    void initWidgets();
    void initActions();
    void initMenus();
    void initToolBars();
    void initStatusBar();
    void initState();
    void initLastAcquisition();
    void applyRunningModeTabs();
    void connectPinControl();
    void cacheExportSettings();
    void startAnalysisService();
    void installSearchPanelHost();

    // Adds the seconds of laser use to the current device's stored laser time.
    void storeLaserTime();
    // Ends the analysis service, the acquisition, the light source, the
    // spectrometers and the camera, in this order.
    void shutdownDevices();
    void setLanguage(int language);
    void showChooserWhileNoticed();
    void runStartupLibrarySearch();
    void redrawSelectedWithRescaledAxes();
    void resetPointAndPlotSelection();
    void runParameterFileDialog();
    void setProcessedAxisUnit(const QString &unit);
};
