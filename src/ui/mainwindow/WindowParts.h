#pragma once

// What the window is made of, in the groups it owns: its own run state, the adapters its panels
// reach their neighbours through and its command groups (its pages and panels, MainWindow's own
// WindowPanels, are named by the window alone).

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
class WindowAreaScanHost;
class WindowSlopeHost;
class WindowSequenceHost;
class WindowNonlinearCalibrationHost;
class WindowRadiometryHost;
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
    // What the period page uses of the window and the device panel.
    std::unique_ptr<WindowPeriodHost> periodHost;
    // What the hyperspectral map page uses of the window.
    std::unique_ptr<WindowHyperspectralMapHost> hyperspectralMapHost;
    // What the device panel's measurement processing reaches of the window.
    std::unique_ptr<WindowMeasurementHost> measurementHost;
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
