#pragma once

#include "measurement/RamanDeviceChoice.h"
#include "measurement/CollectConfiguration.h"
#include "ui/devicepanel/DeviceControlTables.h"
#include "ui/devicepanel/DevicePanelHosts.h"
#include "ui/devicepanel/DevicePanelCollect.h"
#include "ui/devicepanel/DevicePanelFiles.h"
#include "ui/devicepanel/DevicePanelIntegration.h"
#include "ui/devicepanel/DevicePanelLightControls.h"
#include "ui/devicepanel/DevicePanelModes.h"
#include "ui/devicepanel/DevicePanelRaman.h"
#include "ui/devicepanel/DevicePanelReferences.h"
#include "ui/devicepanel/DevicePanelRemoteControls.h"
#include "ui/devicepanel/DevicePanelTriggerModes.h"
#include "measurement/DeviceSession.h"
#include "measurement/DeviceSessionHost.h"
#include "acquisition/LaserDrivers.h"
#include "processing/LiveFilterSwitches.h"
#include "ui/devicepanel/MeasurementHosts.h"
#include "measurement/ModeGathering.h"
#include "measurement/FollowUpFileText.h"
#include "measurement/ReferenceSpectra.h"
#include "records/SpectrumArraySet.h"
#include "records/SpectrumRecord.h"
#include "acquisition/SuperSpeedReceiver.h"
#include "app/WorkbenchCodes.h"

#include <QDateTime>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>

class CollectThread;
class Fastsave;
class DataSourcePanel;
class KarlmanFilter;
class MeasurementPipeline;
struct MeasurementFrame;
struct MeasurementResult;
struct ProcessingChainSettings;
class MeasurementHub;
class MeasurementStack;
class FrameConductor;
struct FrameFollowUps;
struct FrameSettings;
class PanelFrameView;
class AcquisitionThreadHost;
class PanelFollowUpHost;
class NoWheelComboBox;
class NoWheelSpinBox;
class QCheckBox;
class QWindow;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimerEvent;
class ScatterCorrectionRing;
class SignalQualityGate;
class WaitingSpinner;
class WorkbenchState;

// The device tab: spectrometer and light-source controls and the collect
// commands. This form holds the spectrometer selector and answers the calls the
// main window makes at shutdown: stopping and waiting for the acquisition
// thread, and switching the configured light source off.
class DevicePanel : public QWidget,
                    public DeviceSessionHost
{
    Q_OBJECT
public:
    // The panel of a window: its commands read and change the workbench state the window made
    // (which outlives the panel).
    explicit DevicePanel(WorkbenchState &state, QWidget *parent = nullptr);
    // The panel of a window that made the measurement stack (on the same state, outliving the
    // panel): the panel attaches itself to it and detaches on its way out.
    DevicePanel(WorkbenchState &state, MeasurementStack &stack, QWidget *parent = nullptr);
    // A panel on its own keeps a state of its own, starting in the stored running mode.
    explicit DevicePanel(QWidget *parent = nullptr);
    // Ends the device session first: its thread stops, waits, closes the devices and switches the
    // light off on its way out, and a light still held goes off.
    ~DevicePanel() override;

    // ---- neighbours -------------------------------------------------------------------------
    // Installed once by the window when its pages exist (not owned); null puts back the host
    // that stands for an absent neighbour.
    void setChromeHost(DeviceChromeHost *host);
    void setModeHost(DeviceModeHost *host);
    void setRemoteHost(DeviceRemoteHost *host);
    void setRecordHost(DeviceRecordHost *host);
    void setExportHost(DeviceExportHost *host);
    void setPeriodHost(DevicePeriodHost *host);
    void setLightHost(DeviceLightHost *host);
    // The window and its pages as the measurement processing reaches them. Until attached (or
    // for a null one) the processing skips them.
    void setMeasurementHosts(const MeasurementHosts &hosts);
    // The follow-ups of every measured frame (the radiometric result hook and the period page
    // that writes an ultra-fast run's file are installed there).
    MeasurementHub &measurementHub() const;
    // The measurement stack the panel shows and drives: session, pipeline, hub and conductor.
    MeasurementStack &measurementStack() const { return *stack; }
    // The measurement neighbours in force (none null).
    const MeasurementHosts &measurementHosts() const { return measuring; }
    // The hosts in force, as the panel's own helpers reach them.
    DeviceChromeHost &chromeHost() const { return *hosts.chrome; }
    DeviceRemoteHost &remoteHost() const { return *hosts.remote; }
    DeviceRecordHost &recordHost() const { return *hosts.records; }
    DeviceExportHost &exportHost() const { return *hosts.exports; }
    DevicePeriodHost &periodHost() const { return *hosts.period; }

    // ---- the panel's parts, each working on the panel's widgets ----------------------------------
    // The collect controls: what an acquisition is configured with, the controls it locks, the
    // calibration acquisition.
    DevicePanelCollect &collect() const { return parts->collect; }
    // The period, sequence, scan and fast-save files as the window's pages set and read them.
    DevicePanelFiles &files() const { return parts->files; }
    // The integration time and the acquisition settings beside it (averaging, segments, corrections).
    DevicePanelIntegration &integration() const { return parts->integration; }
    // The light sources: lasers, lamps, LED, shutter and the light presets of the modes.
    DevicePanelLightControls &lightControls() const { return parts->lightControls; }
    // The measurement modes: the devices they gather, the pipeline's host, the quantities on demand.
    DevicePanelModes &modes() const { return parts->modes; }
    // The spectrometers the running modes measure with (Raman's chosen by range and excitation).
    DevicePanelRaman &raman() const { return parts->raman; }
    // The reference spectra stored and loaded: slots, white-board files, radiometric calibration.
    DevicePanelReferences &referenceStore() const { return parts->referenceStore; }
    // The controls as a remote controller sets and reads them.
    DevicePanelRemoteControls &remoteControls() const { return parts->remoteControls; }
    // The acquisition and trigger modes, with the xenon flash per acquisition.
    DevicePanelTriggerModes &triggerModes() const { return parts->triggerModes; }

    // ---- what others read of the controls and ask of them -------------------------------------
    // The spectrometer keys listed in the selector, in its order.
    QStringList listedDeviceKeys() const;
    // Selects a listed spectrometer by its key (its settings follow as for the operator's choice).
    void selectDevice(const QString &key);
    // The busy indicator over the window, shown while an acquisition runs.
    void setBusyIndicatorShown(bool on);
    // The spectrometer, its thread and writer (tests may put another thread in its place).
    DeviceSession &session() const { return *deviceSession; }
    // The reference slots, standards and radiometric calibration the mode processing reads from
    // (the operations page and the calibrations store theirs there), and the spectrometers
    // gathered for the modes with what the modes keep between frames.
    ReferenceSpectra &referenceSpectra() const;
    ModeGathering &modeGathering() const;

    // ---- what others read of the panel's state ------------------------------------------------
    // The keys the last scan listed (also when it listed none).
    QStringList scannedDeviceKeys() const { return scanState.deviceKeys; }
    // Where spectra come from (1 SDK, 2 serial, 3 simulated: the thread's source kinds).
    int deviceSourceKind() const { return deviceSession->source().sourceKind(); }
    // Drops the start-up scan of a panel whose spectrometers are listed otherwise; later scans
    // still run.
    void skipStartupScan();
    // The selected spectrometer's time in force (µs).
    quint64 integrationTimeInForceUs() const;
    // The progress timer of the running acquisition (0: none).
    int progressTimer() const { return timingState.progressTimerId; }
    // How the last background or bright-reference command ended.
    enum ReferenceOutcome { ReferenceRefused, ReferenceRefusedAndReplied, ReferenceStarted, ReferenceStored };
    ReferenceOutcome lastReferenceResult() const { return lastReferenceOutcome; }
    // Drops the X-axis offsets the mode processing adds (the first number of every line of
    // "std.txt" in the program folder, read at construction) when a new calibration makes them
    // stale.
    void forgetWavelengthOffsets();
    // The ambient background kept from a record's "off_dark" spectrum on the record page; the
    // Raman measurement subtracts it from every later spectrum of its length (empty: nothing).
    // The record page stores and clears it through the window.
    QVector<double> *ambientBackgroundStore();

    // The session's host: what a device took is stored, what it refused is shown.
    void storeIntegrationTime(quint64 us) override;
    void reportRefusal(const QString &text) override;
    void showTip(const QString &text, int ms) override;
    LaserDrivers lightDrivers() const override;
    FixedLightSourceContext lightSpectrometer() const override;
    void inform(const QString &text) override;
    bool acquisitionAxes(QVector<double> *wavelengths, QVector<double> *ramanShifts,
                         QVector<double> *wavenumbers) const override;

    // ---- device list ------------------------------------------------------------------------
    // Empties both lists and lets the thread scan again; true (nothing done) while it runs.
    bool scanDevices();
    // Applies the stored settings of the selected spectrometer to widgets, thread and device.
    void loadDeviceSettings();

    // ---- acquisition commands -------------------------------------------------------------

    // What the workbench is doing: the collect state and running mode the commands read and set,
    // the selected spectrometer this panel keeps there.
    WorkbenchState &workbenchState() const { return workbench; }

    // The laser level for the interface in use (wavelength field and power box).
    uint16_t getLaserPower() const;
    // Waits until the acquisition thread has ended; false when it was still
    // running after timeoutMs. True at once without a thread.
    bool waitForCollectStop(int timeoutMs);
    // The shutdown's first step: the pending start-up scan is dropped, no scan starts any more,
    // a scan under way ends before this returns, and a device list arriving late is ignored.
    void endScans();
    // The panel's part of a running-mode switch (the window's part runs first).
    void changeRunningMode(int mode);

    // ---- integration time -----------------------------------------------------------------
    // The spin value times the factor of the unit row, in 64 bits.
    quint64 getIntegrationTimeUs() const;
    // Hands a time to the acquisition thread and, once the device took it, stores it for the
    // current device and shows it in the largest whole unit; a refused time is reported and the
    // widgets keep the time in force. None of the panel's integration slots runs for it.
    Q_INVOKABLE void setIntegrationTimeUS(quint64 us);
    // Before an acquisition: refuses a serial spectrometer whose port is closed, else starts the
    // 200 ms progress timer.
    bool prepareCollect();
    // Ends the progress timer (the acquisition ended or the device was lost).
    void stopProgressTimer();
    // The running acquisition's progress counts again from its start (another shot of it began).
    void restartProgress();


    // ---- period and fast-save files ------------------------------------------------------------
    // Names the periodic colour file (set by the processing that names a periodic file).
    QDateTime periodStart() const;
    // What the period page checks before a run: the excitation wavelength as typed, the
    // spectrometers listed, the selected one, and the acquisition mode chosen (TriggerMode).
    QString laserWavelengthText() const;
    // The Kalman filter the live spectra go through (the measurement pipeline's).
    KarlmanFilter &liveFilter();
    int listedDeviceCount() const;
    QString selectedDeviceKey() const;


    // The automatic file of the next spectrum by the record panel's choice; an empty path when
    // the fast-save folder is not set (told once per run when tellEmpty). The session names it.
    using FastSaveFile = ::FastSaveFile;
    FastSaveFile nextFastSaveFile(bool tellEmpty = true);
    // Writes the live record (or the time-series row) as mode 0 separate file or mode 1 row;
    // true when a file was written.
    bool saveSpectrumCsv(int mode, QString path, bool header);

    // ---- finished spectra -----------------------------------------------------------------

    // The Raman gate: true when the processing goes on with the spectrum (possibly replaced by
    // a sum of weak frames); false when it was dropped and a new acquisition may have started.
    bool checkSignalQuality(QVector<double> &spectrum, QVector<double> &dark);
    // The quality grade of the last Raman spectrum the check judged, 0 while the newest frame
    // of any mode is clipped at full scale; NaN before any.
    double qualityGrade() const;
    // The first number of every line of a text file (empty when missing or not a table).
    static QVector<double> readNumberColumn(const QString &path);

    // ---- light sources ----------------------------------------------------------------------

    // ---- integration, corrections and modes ----------------------------------------------
    // The synchronisation of the listed spectrometers, through the device session; false when
    // the devices refused it (told, the mode in force stays).
    bool setSyncMode(int mode);
    // Each key's stored time, averaging and boxcar, from the last key to the first (which stays
    // current).
    void applyStoredDeviceSettings(QStringList keys);
    // Opens the selected serial spectrometer, or closes the open one; answers the outcome for the
    // status line (opened and on which port, closed, failed, or how many serial ports are listed
    // when the selected entry is not one).
    QString serialConnectFunc();
    // The name per-device settings are stored under: the combo's text, or the current device for a
    // serial spectrometer.
    QString deviceSettingsName(bool caseInsensitive = false) const;

public Q_SLOTS:
    // A code of -1 keeps the window's running mode.
    bool singleCollect(int code);
    bool singleCollect() { return singleCollect(-1); }
    bool continueCollect(int code);
    bool continueCollect() { return continueCollect(-1); }
    // The background: task 7 while collecting, the last raw spectrum without a shutter, else a
    // dark read with the shutter. True when a dark is still to come.
    bool darkCollect(int code);
    // The bright reference: 1 while collecting (the next frame), else 0.
    int signalLightCollect(int code);
    // One single acquisition per period tick (path and mode are the window's).
    bool periodCollect(QString path, int mode);
    // Ends the running acquisition and restores the controls. A single, averaged or continuous
    // acquisition ends within one read time-out, whatever its integration time.
    bool stopCollect();

    // The spectrometer list after a scan.
    void updateSpecDevice(QStringList keys);
    // The selected spectrometer does not answer.
    void onSpectrometerNoFound();
    // The spectrometer combo changed.
    void setDeviceSpec(int index);
    // A spectrum stored unprocessed as the last acquisition (no busy flag, no follow-up).
    void modbusSingleProccessSpecFinished(QVector<double> x, QVector<double> dark, QVector<double> spectrum, int code);
    // The automatic-processing panel's settings, taken by the pipeline for the next frame.
    void setChainSettings(const ProcessingChainSettings &settings);

Q_SIGNALS:
    // The pipeline met an even Savitzky-Golay window: the panel's λ field gets this text.
    void smoothLambdaCorrected(const QString &text);
    // The selected spectrometer changed.
    void specChanged(QString key);
    // A scan listed spectrometers: the acquisition commands may be enabled; serialKeys when a
    // serial spectrometer is among them.
    void spectrometersListed(QStringList keys, bool serialKeys);
    // A scan ended with this many spectrometers (0: none found). Listed in their place, and
    // counted as none: the simulated spectrometer (standIn) and serial lines that no spectrometer
    // has answered on yet (serialLines; one answers only once chosen and opened).
    void deviceScanEnded(int found, bool standIn, int serialLines);
    // The acquisition ended without its spectrum: the reason, for the window's status.
    void acquisitionFailed(QString why);
    // A frame was measured but its quantity means nothing (its reference gives no ratio): why,
    // for the window's status, with every such frame, before the acquisition's end is reported.
    void measurementRefused(QString why);
    // The quality check graded a Raman spectrum (0 to 10; 0 saturated), whether it was kept or dropped.
    void qualityGraded(double grade);
    // A Raman spectrum of the selected spectrometer passed the quality gate, as the Raman
    // processing received it (after the live filters), with its wavelength axis.
    void spectrumArrived(QVector<double> wavelengths, QVector<double> spectrum, QString key);
    // A white-board file could not be written (its slot was stored all the same).
    void referenceFileNotSaved(QString path);
    // Progress of the running acquisition: the bar's percentage and the seconds it has still to
    // run (its reads at the integration time, less the time elapsed).
    void collectProgress(int percent, int secondsLeft);
    // An absorbance spectrum was computed.
    void absorbanceSignal(QVector<double> &wavelengths, QVector<double> &absorbance);

protected:
    void timerEvent(QTimerEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend struct DevicePanelChecks;
    friend struct DevicePanelProbe;

    // ---- the panel's state (others read it through the accessors above) ------------------------
    // The back ends of the external lasers (the program's drivers; a light is switched over them).
    // Made before the device session, which takes a copy.

    // The progress of the running acquisition (the averaging is the integration part's).
    struct TimingState
    {
        int progressTimerId = 0;
        int progressElapsedMs = 0;
    };
    TimingState timingState;

    // The spectrometers the scans listed and how they are read.
    struct ScanState
    {
        // The keys of the last scan (the selected one is the workbench state's).
        QStringList deviceKeys;
        // The start-up scan runs once, 100 ms after construction, and not before the shown
        // window's first frame: the scan's device writes hold the GUI thread.
        bool scanPending = true;
        int scanTimerId = 0;
        // The shown window whose first frame the start-up scan waits for (null: none awaited).
        QPointer<QWindow> awaitedFrameWindow;
        bool scansEnded = false;
        bool serialSpectrometerOpen = false;
        // The name of the open serial spectrometer's port (empty: none open).
        QString serialSpectrometerPort;
    };
    ScanState scanState;
    // True when the start-up scan waits for the first frame of the window the panel is shown in.
    bool awaitFirstFrame();
    void runStartupScan();

    ReferenceOutcome lastReferenceOutcome = ReferenceRefused;


    // The window and its pages as the measurement processing needs them (each an absent host
    // that stands for absent pages until one is installed; not owned).
    MeasurementHosts measuring;
    // The measurement path below the panel (session, pipeline, hub, conductor): the window's, or
    // one of the panel's own; the panel attaches itself as its hosts and hands it the operator's
    // choices as values.
    std::unique_ptr<MeasurementStack> ownStack;
    MeasurementStack *stack = nullptr;
    // The pages and file hooks as the pipeline's follow-up and the hub reach them.
    std::unique_ptr<PanelFollowUpHost> followUpHost;
    // What the conductor shows of every frame, and the follow-ups the runner ran.
    std::unique_ptr<PanelFrameView> frameView;
    // The record page's saving choices reach the runner as values when they change.
    QMetaObject::Connection savingChoices;
    // The spectrometer and its light: the acquisition thread, its view of panel and window, the
    // fast-save writer and the held light; every write answered by the device (the stack's).
    DeviceSession *deviceSession = nullptr;

    // ---- widgets (tests and the walk reach them by their object names: these names) -----------
    // The laser group "激光器".
    struct LaserWidgets
    {
        NoWheelComboBox *laserDeviceCombo = nullptr;    // "激 光 器:"
        NoWheelComboBox *laserInterfaceCombo = nullptr; // "激光器类型:"
        QLineEdit *laserWavelengthEdit = nullptr;       // "中心波长(nm):"
        NoWheelSpinBox *laserPowerSpin = nullptr;       // "功率(mW):"
        QLabel *laserStatusLabel = nullptr;             // "状态:"
        QRadioButton *laserAutoRadio = nullptr;         // "激光自动"
        QRadioButton *laserOnRadio = nullptr;           // "激光常亮"
        QRadioButton *laserOffRadio = nullptr;          // "激光关闭"
    };
    // The spectrometer selector, the group "光谱仪", the integration time and the busy indicator.
    struct SpectrometerWidgets
    {
        // The spectrometer selector; its current text is the selected device key.
        NoWheelComboBox *deviceCombo = nullptr;
        // spectrometer group "光谱仪"
        NoWheelSpinBox *hardAverageSpin = nullptr;      // "平均次数:"
        NoWheelSpinBox *boxcarSpin = nullptr;           // "像素平滑:"
        QCheckBox *subsectionIntegralCheck = nullptr;   // "累计积分:" (the program sums the slices)
        QCheckBox *hardSubsectionCheck = nullptr;       // "硬件" (hidden)
        NoWheelSpinBox *exposureSpin = nullptr;         // "检测器曝光时间(ms):"
        NoWheelComboBox *shutterCombo = nullptr;        // "光闸采暗:"
        QLabel *autoDarkLabel = nullptr;
        QCheckBox *autoDarkCheck = nullptr;             // "暗光谱基线校准:"
        QLabel *linearityLabel = nullptr;
        QCheckBox *linearityCheck = nullptr;            // "非线性校准:"
        QLabel *ledLabel = nullptr;                     // "板载LED:"
        NoWheelComboBox *ledModeCombo = nullptr;        // "关闭", "常量", "自动"
        NoWheelSpinBox *ledBrightnessSpin = nullptr;
        QCheckBox *autoIntegrationCheck = nullptr;      // "自动积分时间"
        NoWheelSpinBox *expectedIntensitySpin = nullptr; // "期望最高强度" (hidden)
        QGroupBox *frameInfoGroup = nullptr;            // "高速帧信息" (hidden)
        QLabel *frameNumberLabel = nullptr;
        QLabel *frameIntervalLabel = nullptr;
        QPushButton *clearFrameCountButton = nullptr;   // "清除计数"
        // The busy indicator over the main window during an acquisition (a child of the window).
        WaitingSpinner *waitingSpinner = nullptr;
        NoWheelSpinBox *integrationSpin = nullptr;      // "积分时间:"
        NoWheelComboBox *integrationUnitCombo = nullptr; // "us", "ms", "s", "min.", "h"
        // Beside the unit row: shown when the time is in another unit than the operator chose.
        QLabel *integrationUnitNote = nullptr;
    };
    // The mode group "光谱仪模式选择".
    struct ModeWidgets
    {
        NoWheelComboBox *collectModeCombo = nullptr;    // "采集模式:" (data: the trigger mode)
        QLabel *drawIntervalLabel = nullptr;
        NoWheelComboBox *drawIntervalCombo = nullptr;   // "外触发绘图间隔:" (data: frames between plots)
        QLabel *triggerDelayLabel = nullptr;
        NoWheelSpinBox *triggerDelaySpin = nullptr;     // "外部触发延迟:"
        NoWheelComboBox *triggerDelayUnitCombo = nullptr;
        NoWheelSpinBox *continueIntervalSpin = nullptr; // "连续采集间隔(ms):"
        QCheckBox *xenonFlashCountBox = nullptr;        // "每次采集\n氙灯闪烁次数"
        NoWheelSpinBox *xenonCountSpin = nullptr;
    };
    // Kept for the slots but not shown.
    struct UnplacedWidgets
    {
        NoWheelComboBox *spectrometerInterfaceCombo = nullptr;
        NoWheelComboBox *averageModeCombo = nullptr;    // "软件 计算平均"
        NoWheelSpinBox *softAverageSpin = nullptr;
        NoWheelSpinBox *xenonDelaySpin1 = nullptr;
        NoWheelSpinBox *xenonDelaySpin2 = nullptr;
        QRadioButton *tungstenOnRadio = nullptr;        // "钨灯开启"
        QRadioButton *tungstenOffRadio = nullptr;       // "钨灯关闭"
        QGroupBox *tungstenLampGroup = nullptr;         // "钨灯开关"
        QRadioButton *onlineLampOnRadio = nullptr;      // "在线采样光源:" "开启"
        QRadioButton *onlineLampOffRadio = nullptr;
        QRadioButton *offlineLampOnRadio = nullptr;     // "离线采样光源:" "开启"
        QRadioButton *offlineLampOffRadio = nullptr;
    };
    // Every group, as the builder made them.
    struct WidgetGroups
    {
        LaserWidgets laser;
        SpectrometerWidgets spectrometer;
        ModeWidgets mode;
        UnplacedWidgets unplaced;
    };
    // Builds the groups once, at construction, and answers them (it keeps and connects nothing).
    class WidgetBuilder;
    LaserWidgets laserUi;
    SpectrometerWidgets spectrometerUi;
    ModeWidgets modeUi;
    UnplacedWidgets hiddenUi;

    // The neighbours in force (each stands for an absent one until installed).
    struct Neighbours
    {
        DeviceChromeHost *chrome = DeviceChromeHost::none();
        DeviceModeHost *modes = DeviceModeHost::none();
        DeviceRemoteHost *remote = DeviceRemoteHost::none();
        DeviceRecordHost *records = DeviceRecordHost::none();
        DeviceExportHost *exports = DeviceExportHost::none();
        DevicePeriodHost *period = DevicePeriodHost::none();
        DeviceLightHost *lights = DeviceLightHost::none();
    };
    Neighbours hosts;

    void connectThread();
    // Every constructor: a null state or stack makes the panel keep one of its own.
    DevicePanel(WorkbenchState *state, MeasurementStack *given, QWidget *parent);
    std::unique_ptr<WorkbenchState> ownState;
    WorkbenchState &workbench;
    // The panel's parts, made with the panel and ended before its widgets: each keeps the panel's
    // public side; the integration and light parts own their state and are handed their widgets
    // once built, the others still work on the panel's.
    struct Parts
    {
        explicit Parts(DevicePanel &panel);
        DevicePanelCollect collect;
        DevicePanelFiles files;
        DevicePanelIntegration integration;
        DevicePanelLightControls lightControls;
        DevicePanelModes modes;
        DevicePanelRaman raman;
        DevicePanelReferences referenceStore;
        DevicePanelRemoteControls remoteControls;
        DevicePanelTriggerModes triggerModes;
    };
    std::unique_ptr<Parts> parts = std::make_unique<Parts>(*this);
};
