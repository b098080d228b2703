#pragma once

// What the window is made of, in three groups it owns: its pages and panels, its own run state
// and the adapters its panels reach their neighbours through.

#include "ui/records/RecordProcessingHost.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class AddToBaseDialog;
class BigCameraWidget;
class CameraSettingsWidget;
class CameraStandardization;
class CollectEfficiencyPanel;
class CollectSettingWidget;
class DatabasePanel;
class ExternalTriggerSettingsDialog;
class FilterDialog;
class MicroscopeWidget;
class NonlinearCalibrationDataManager;
class OperatePanel;
class PCAWidget;
class PeriodCollectWidget;
class PlotSettingWidget;
class PlsLearnDlg;
class PlsPred;
class PointTableWidget;
class QActionGroup;
class QSplitter;
class RadiationCoef;
class RadiometryResultHook;
class SequenceIntensityDialog;
class SequencePlot;
class SequenceXOffsetDialog;
class SerialPort;
class SlopeGraphWidget;
class TimeSeriesSettingPanel;
class TrainWidget;
class ViewDatabaseWidget;
class VisualizePanel;
class WidgetGray;
class WindowAcquisitionSink;
class WindowAddToLibraryHost;
class WindowMeasurementHost;
class WindowMicroscopeHost;
class WindowDeviceChromeHost;
class WindowHyperspectralMapHost;
class WindowDeviceModeHost;
class WindowDeviceRemoteHost;
class WindowDeviceRecordHost;
class WindowDeviceExportHost;
class WindowDevicePeriodHost;
class WindowPeriodHost;
class WindowRemoteHosts;
class WindowSearchHost;
class WindowLibraryBrowserHost;
class WindowSearchRequestSource;
class WindowVisualize3DHost;
class WindowAreaScanHost;
class WindowSlopeHost;
class WindowSequenceHost;
class WindowWavelengthCalibrationHost;
class WindowNonlinearCalibrationHost;
class WindowRadiometryHost;
class WavelengthCalibration;
class WidgetSemiQuantitative;
class WindowSemiQuantitativeHost;
class WindowCameraHost;
class CameraGroup;
class colorWidget;
class FileReaderHost;
class FileReaderManager;
class WelcomeDialog;
class ColourPanelHost;
class DataSource;
class DataSourcePanel;
class DevicePanel;
class LoginDialog;
class PanoramaCamera;
class PeakTableWidget;
class PinControlWidget;
class QAction;
class QTabWidget;
class QTreeWidgetItem;
class SearchResultWidget;

// The window's pages, panels, plots and dialogs, and the services made for them: made at start
// or on first use, owned by the window (most through its widget tree). Pointers stay null until made.
class WindowPanels
{
public:
    WindowPanels();
    ~WindowPanels();
    WindowPanels(const WindowPanels &) = delete;
    WindowPanels &operator=(const WindowPanels &) = delete;

private:
    // The window makes and reads its parts, and so do the groups of its own commands; a neighbour
    // gets what it uses handed in, never the parts.
    friend class MainWindow;
    friend class WindowCalibrationFiles;
    friend class WindowInstrumentCommands;
    friend struct WindowPanelsProbe;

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
    WavelengthCalibration *wavelengthPage = nullptr;
    LoginDialog *networkLogin = nullptr;
    QPointer<QWidget> triggerBoardPage;
    // The semi-quantitative panel, made at start and run modally by its command.
    WidgetSemiQuantitative *widgetSemiQuantitative = nullptr;
    // The power-supply page while "IT6322电源控制" is checked, and the serial line it talks over
    // (made on first use, kept so the quit can switch the outputs off).
    QPointer<QWidget> powerControlPage;
    QList<QPointer<QWidget>> visualize3DWindows;
};

// What the window keeps of its own runs: timers, clocks, the last announced processing.
struct WindowRunState
{
    WindowRunState();
    ~WindowRunState();
    WindowRunState(const WindowRunState &) = delete;
    WindowRunState &operator=(const WindowRunState &) = delete;

    // Whether the test-function menus are on the menu bar.
    bool testFunctionsShown = false;
    // Whether the running-mode chooser's first paint is being marked for the start-up profile.
    bool chooserMarked = false;
    // Why the frame now ending means nothing (the device panel's word), for its report.
    QString frameRefusal;
    // The operator stopped the acquisition now ending: its end says so instead of the countdown.
    bool stopAsked = false;
    // Start of the last local continuous run on the acquisition clock.
    qint64 continuousStartMs = 0;
    // A monotonic clock in milliseconds for the laser-use time.
    std::function<qint64()> acquisitionClockMs;
    QTreeWidgetItem *multiSpectrumGroupItem = nullptr;
    int startupTimer = 0;
    int exitTimer = 0;
    int fillPeakTimer = 0;
    bool shuttingDown = false;
};

// The adapters through which the panels reach their neighbours, owned by the window and made
// where the panels they serve are made; in the order they are deleted in reverse.
struct WindowHosts
{
    WindowHosts();
    ~WindowHosts();
    WindowHosts(const WindowHosts &) = delete;
    WindowHosts &operator=(const WindowHosts &) = delete;

    // What the field-of-view window and the snapshot use of the previews and of each other.
    std::unique_ptr<WindowCameraHost> cameraHost;
    // What the non-linearity calibration page uses of the window.
    std::unique_ptr<WindowNonlinearCalibrationHost> nonlinearCalibrationHost;
    // What the concentration tab reads and drives of the window, the device panel and the stage.
    std::unique_ptr<WindowSlopeHost> slopeHost;
    // What the colour panel reads of the window.
    std::unique_ptr<ColourPanelHost> colourHost;
    // What the wavelength calibration page uses of the window.
    std::unique_ptr<WindowWavelengthCalibrationHost> wavelengthCalibrationHost;
    // What the period page uses of the window and the device panel.
    std::unique_ptr<WindowPeriodHost> periodHost;
    // What the hyperspectral map page uses of the window.
    std::unique_ptr<WindowHyperspectralMapHost> hyperspectralMapHost;
    std::unique_ptr<SerialPort> powerSupplyPort;
    // What the device panel's measurement processing reaches of the window.
    std::unique_ptr<WindowMeasurementHost> measurementHost;
    // What the 3-D windows reach of the window, and the ones still open (closed before the devices go).
    std::unique_ptr<WindowVisualize3DHost> visualize3DHost;
    // What the area-scan windows read of the device panel and lock of the window.
    std::unique_ptr<WindowAreaScanHost> areaScanHost;
    // Where the acquisition thread's temperature text and read times reach the window.
    std::unique_ptr<WindowAcquisitionSink> acquisitionSink;
    // The window's side of the device panel's other neighbours.
    std::unique_ptr<WindowDeviceChromeHost> deviceChromeHost;
    std::unique_ptr<WindowDeviceRemoteHost> deviceRemoteHost;
    std::unique_ptr<WindowDeviceRecordHost> deviceRecordHost;
    std::unique_ptr<WindowDeviceExportHost> deviceExportHost;
    std::unique_ptr<WindowDevicePeriodHost> devicePeriodHost;
    // What the search and training panels reach of the window.
    std::unique_ptr<WindowSearchHost> searchHost;
    // What the add-to-library dialog reaches of the window.
    std::unique_ptr<WindowAddToLibraryHost> addToLibraryHost;
    // What the cloud search reads of the measurement.
    std::unique_ptr<WindowSearchRequestSource> searchRequestSource;
    // What a remote controller's requests reach of the window and its pages.
    std::unique_ptr<WindowRemoteHosts> remoteHosts;
    // What the time-sequence dialogs and the time-series page reach of the window, the device panel
    // and the period page.
    std::unique_ptr<WindowSequenceHost> sequenceHost;
    // What the semi-quantitative panel reaches of the window.
    std::unique_ptr<WindowSemiQuantitativeHost> semiQuantitativeHost;
    // The flux panel and the result server behind the device panel's radiometry results.
    std::unique_ptr<RadiometryResultHook> radiometryResultHook;
};

class QObject;
class WindowCalibrationFiles;
class WindowInstrumentCommands;
enum class WindowCommandGroup;
class WindowPlotOptions;

// The groups of the window's commands that live apart from the window, each the receiver of the
// actions the command table gives it; made with the actions, deleted before the pages they reach.
struct WindowCommandGroups
{
    WindowCommandGroups();
    ~WindowCommandGroups();
    WindowCommandGroups(const WindowCommandGroups &) = delete;
    WindowCommandGroups &operator=(const WindowCommandGroups &) = delete;

    // The object whose slots the actions of a group drive: the window's own group is the window.
    QObject *receiverOf(WindowCommandGroup group, QObject *window) const;

    std::unique_ptr<WindowPlotOptions> plotOptions;
    std::unique_ptr<WindowCalibrationFiles> calibrationFiles;
    std::unique_ptr<WindowInstrumentCommands> instrumentCommands;
};
