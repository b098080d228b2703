#pragma once

#include "app/SpectrumAdvancedSetting.h"
#include "app/WorkbenchCodes.h"

#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QString>
#include <QUuid>

#include <atomic>

// The export and radiometric ranges the writers read, as the settings store held them when the
// window started or when the operator last changed them.
struct WriterSettings
{
    bool exportXClipEnabled = false;
    double exportXClipStart = 0.0;
    double exportXClipEnd = 4096.0;
    bool exportYRoundingEnabled = false;
    int exportYRoundingMode = 0;
    double radiationRangeStart = 0.0;
    double radiationRangeEnd = 0.0;
};

// What the whole workbench is doing, in one place: what it collects, the running mode (or a
// reference sub-code waiting for its spectrum), how spectra are shown, the trigger mode, the
// selected spectrometer, and whether a periodic or a remote run is under way. The window makes
// one and hands it to every panel and model that reads or changes any of it; each change is
// signalled once, so nobody keeps a copy of their own. Reads are safe from the acquisition
// thread; a change made there is signalled from there (queued to the widgets by Qt). The values
// after the signalled ones are read when they are needed, so their changes are not signalled.
class WorkbenchState : public QObject
{
    Q_OBJECT
public:
    explicit WorkbenchState(QObject *parent = nullptr);

    // CollectState.
    int collectState() const { return collect.load(); }
    void setCollectState(int state);
    bool isIdle() const { return collectState() == COLLECT_IDLE; }

    // The running mode as the window keeps it: a RUNNING_MODE, or a reference sub-code
    // (mode + 1 … + 3) while the next finished spectrum is to fill that slot.
    int runningMode() const { return running.load(); }
    void setRunningMode(int code);
    // The mode a code belongs to: the code itself for a mode, the mode for a reference sub-code.
    static int baseModeOf(int code);
    int baseRunningMode() const { return baseModeOf(runningMode()); }
    bool referencePending() const { return baseRunningMode() != runningMode(); }
    // The mode last chosen (a RUNNING_MODE, never a reference sub-code): what the settings keep as
    // "running_mode" and what a stored reference returns to. Choosing sets the running mode too and
    // is signalled every time, so that the settings store persists each choice.
    int chosenRunningMode() const { return chosen.load(); }
    void chooseRunningMode(int mode);

    // SpectrumDisplayMode.
    int displayMode() const { return display.load(); }
    void setDisplayMode(int mode);

    // The trigger mode the device panel runs the spectrometer in (TriggerMode).
    int triggerMode() const { return trigger.load(); }
    void setTriggerMode(int mode);

    // The key of the selected spectrometer; empty when none is listed.
    QString selectedSpectrometer() const;
    void setSelectedSpectrometer(const QString &key);

    bool periodicRunActive() const { return periodic.load(); }
    void setPeriodicRunActive(bool active);
    bool remoteRunActive() const { return remote.load(); }
    void setRemoteRunActive(bool active);

    // The number of listed spectrometers (set by the device scan and the acquisition thread).
    int deviceCount() const { return devices.load(); }
    void setDeviceCount(int count) { devices.store(count); }
    // The device temperature the acquisition thread reads last, and whether it reads one with the
    // spectra for the status line or for the time series.
    float deviceTemperature() const { return temperature.load(); }
    void setDeviceTemperature(float celsius) { temperature.store(celsius); }
    bool showDeviceTemperature() const { return showTemperature.load(); }
    void setShowDeviceTemperature(bool on) { showTemperature.store(on); }
    bool timeSeriesTemperatureEnabled() const { return seriesTemperature.load(); }
    void setTimeSeriesTemperatureEnabled(bool on) { seriesTemperature.store(on); }

    // How the plots scale the spectra (1 maximum, 2 fit, 3 custom), and whether the next live
    // spectrum rescales the axes.
    int plotScaleMode() const { return scale.load(); }
    void setPlotScaleMode(int mode) { scale.store(mode); }
    bool axisRescalePending() const { return rescale.load(); }
    void setAxisRescalePending(bool pending) { rescale.store(pending); }
    // The unit of every spectrum plot's x axis (XAxisUnit), as the settings store holds it as
    // "xaxis_type": the window mirrors each change of the setting here, so that readers on the
    // frame path need not read the settings.
    int xAxisType() const { return xAxis.load(); }
    void setXAxisType(int unit) { xAxis.store(unit); }
    // The substance of a pending Raman X-axis calibration (1 silicon, 2 polystyrene, 3
    // acetonitrile, 4 ethanol; 0 none).
    int ramanCalibrationStandard() const { return ramanStandard.load(); }
    void setRamanCalibrationStandard(int standard);
    // Seconds of laser use since the start (or since the last time they were stored).
    int laserUseSeconds() const { return laserSeconds.load(); }
    void setLaserUseSeconds(int seconds) { laserSeconds.store(seconds); }
    void addLaserUseSeconds(int seconds) { laserSeconds.fetch_add(seconds); }
    // The pins of the pin panel under joint control; the joint control needs one.
    quint16 jointControlPinCount() const { return jointPins.load(); }
    void setJointControlPinCount(quint16 count) { jointPins.store(count); }

    // The id of the live record, the one every acquisition fills.
    QUuid lastAcquisitionId() const;
    void setLastAcquisitionId(const QUuid &id);
    // The file the device panel saves acquisitions into (chosen on the record page).
    QString saveFileName() const;
    void setSaveFileName(const QString &fileName);
    // Where periodic, time-series and scan files go.
    QString periodSavePath() const;
    void setPeriodSavePath(const QString &path);
    // The record the advanced-settings dialog last announced (its device modes differed from
    // the stored ones).
    SPECTRUM_ADVANCED_SETTING advancedSetting() const;
    void setAdvancedSetting(const SPECTRUM_ADVANCED_SETTING &setting);
    WriterSettings writerSettings() const;
    void setWriterSettings(const WriterSettings &settings);
    // Why the last acquisition command was refused (empty: it was not), as a controller is told.
    QString lastCommandRefusal() const;
    void setLastCommandRefusal(const QString &text);

signals:
    void collectStateChanged(int state);
    void runningModeChanged(int code);
    void runningModeChosen(int mode);
    void displayModeChanged(int mode);
    void triggerModeChanged(int mode);
    void selectedSpectrometerChanged(const QString &key);
    void periodicRunChanged(bool active);
    void remoteRunChanged(bool active);
    // A Raman X-axis calibration was started with a standard, or ended (0).
    void ramanCalibrationStandardChanged(int standard);
    // The live record took another id.
    void lastAcquisitionIdChanged(const QUuid &id);
    // The export and radiometric settings were set (sent on every set; they are read whole).
    void writerSettingsChanged();

private:
    std::atomic<int> collect{COLLECT_IDLE};
    std::atomic<int> running{RUNNING_MODE_SPECTROMETER};
    std::atomic<int> chosen{RUNNING_MODE_SPECTROMETER};
    std::atomic<int> display{DISPLAY_RAW};
    std::atomic<int> trigger{0};
    std::atomic<bool> periodic{false};
    std::atomic<bool> remote{false};
    std::atomic<int> devices{0};
    std::atomic<float> temperature{0.0f};
    std::atomic<bool> showTemperature{false};
    std::atomic<bool> seriesTemperature{false};
    std::atomic<int> scale{1};
    std::atomic<bool> rescale{true};
    std::atomic<int> xAxis{XAXIS_WAVELENGTH};
    std::atomic<int> ramanStandard{0};
    std::atomic<int> laserSeconds{0};
    std::atomic<quint16> jointPins{0};
    // A copy of a field the lock guards, taken or written under it.
    template <typename T>
    T underLock(const T &field) const
    {
        QMutexLocker lock(&keyLock);
        return field;
    }
    template <typename T>
    void setUnderLock(T &field, const T &value)
    {
        QMutexLocker lock(&keyLock);
        field = value;
    }

    // Guards the key, the live record's id, the paths, the settings and the refusal.
    mutable QMutex keyLock;
    QString spectrometerKey;
    QUuid liveRecord;
    QString acquisitionFile;
    QString periodPath;
    SPECTRUM_ADVANCED_SETTING advanced;
    WriterSettings writers;
    QString refusal;
};
