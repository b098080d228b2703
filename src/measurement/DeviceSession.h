#pragma once

#include "app/WorkbenchCodes.h"
#include "measurement/DeviceAnswer.h"
#include "measurement/SessionSpectrometers.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <array>
#include <functional>
#include <memory>

class CollectThread;
struct CollectStep;
class DeviceSessionHost;
class Fastsave;
class PanelAcquisitionHost;
class QObject;
class SessionDevice;
class SuperSpeedReceiverRef;
struct LaserDrivers;
class SuperSpeedStore;
struct WindowAcquisitionValues;
class WorkbenchState;

// The automatic file of the next spectrum of a run.
struct FastSaveFile
{
    QString path;
    int mode = 0;        // 0 separate file, 1 appended
    bool header = false; // the file does not exist yet
};

// The spectrometer and its light as the operator drives them: the acquisition thread, the values
// it reads of panel and window (its view and sink), the writer of fast-saved frames, the light
// switched on and held, and the writes the operator makes to them. Each write goes to the device
// first and is answered with what the device said; nothing is stored or kept as set before the
// device took it: a refusal is reported to the operator, the value in force stays, and the caller
// shows it.
class DeviceSession
{
public:
    // The program's session: its own acquisition thread over the laser drivers, writing the
    // integration time through that thread and switching the lights as held light sources.
    DeviceSession(DeviceSessionHost &host, const LaserDrivers &drivers);
    // Writes go to the given device; no thread of its own.
    DeviceSession(SessionDevice &device, DeviceSessionHost &host);
    // The thread stops and is waited for; a light still held is switched off while the devices
    // are open (its holder tries once more as it ends); then the thread goes, closing the devices
    // and switching the configured light off on its way out. The writer of fast-saved frames,
    // which the thread feeds, goes last.
    ~DeviceSession();
    DeviceSession(const DeviceSession &) = delete;
    DeviceSession &operator=(const DeviceSession &) = delete;

    // The time goes to the device first; a time it took (or one kept for a device not open yet)
    // is stored and becomes the time in force. The segmented mode and slice go with a time the
    // device took and are answered on their own (see setSegmentedIntegration).
    DeviceAnswer setIntegrationTime(quint64 us, short segmentalMode, int sliceUs);
    // The last integration time the device took (0: none yet).
    quint64 integrationTimeUs() const { return integrationUs; }
    // The segmented-integration mode and slice (microseconds) alone. A mode or slice the device
    // refused is reported as such, apart from the time, and the setting in force stays: the
    // answer's segmented part tells the caller to show it again.
    DeviceAnswer setSegmentedIntegration(short segmentalMode, int sliceUs);
    // The segmented-integration mode and slice the device last took (mode 0 and slice 0: none
    // yet).
    short segmentalMode() const { return segmental; }
    int sliceUs() const { return slice; }

    // The light of a laser interface switched on and held, or off. A light the device refused to
    // switch on is not held; one it refused to switch off still is, so every way out tries again.
    DeviceAnswer switchLightOn(int laserInterface, int level);
    DeviceAnswer switchLightOff(int laserInterface, double usbPower);
    // A new level for the light of the interface; true when the change stopped the light and it
    // is to be switched on again at the new level (through switchLightOn).
    bool changeLightPower(int laserInterface, int level);
    bool lightHeldOn() const { return heldOn; }

    // The spectrometers themselves, as widgets and adapters read and write them: the one way to a
    // device besides the writes above.
    SessionSpectrometers &spectrometers() { return spectrometerSet; }
    const SessionSpectrometers &spectrometers() const { return spectrometerSet; }

    // ---- the fast-save files of a run -------------------------------------------------------
    // The automatic file of the next spectrum: layout 1 one file a row per spectrum, else a
    // numbered file per spectrum, named after the run's base path (made from the fast-save folder
    // and the time at the run's first file). An empty path when the folder is not set (told once
    // per run when tellEmpty).
    FastSaveFile nextFastSaveFile(int layout, bool tellEmpty = true);
    // The run's base path, made from the fast-save folder and the time now when there is none yet;
    // empty while the folder is not set.
    QString fastSaveRunBase();
    // Names the file of an external-trigger run and starts the writer on it (its tips go out as
    // the writer's tipRequested); other trigger modes write no frames through it.
    void startFastSave(int layout);
    // The trigger modes whose runs the writer stores frame by frame (the external ones).
    static bool isFastSaveTrigger(int mode);
    // Hands the last acquisition's axes to the writer (at its start and after every commit).
    void handFastSaveAxes();
    // A new run: its files get a new base path, and an empty fast-save folder is told again.
    void beginFastSaveRun();
    // The empty fast-save folder is told again at the next file of the run.
    void tellEmptyFastSaveFolderAgain();
    // The running number of the run's next separate file.
    int fastSaveCounter() const { return fastSaveNumber; }

    // ---- what the window asks of the acquisition -------------------------------------------
    // The acquisition thread is running (a task under way, or one ending).
    bool acquisitionRunning() const;
    // A task is acquiring frames now.
    bool acquiring() const;
    // The task under way is the device scan.
    bool scanRunning() const;
    // The dark the thread takes off every frame, and a new one.
    QVector<double> darkSpectrum() const;
    void setDarkSpectrum(const QVector<double> &dark);
    // A frame becomes the background: the dark the thread takes off, and the background the
    // writer of fast-saved frames subtracts.
    void takeBackground(const QVector<double> &frame);
    // The last frame the thread read and its wavelengths; the frame alone can be forgotten.
    QVector<double> lastSpectrum() const;
    QVector<double> lastWavelengths() const;
    void forgetLastSpectrum();
    // The task the thread runs next (a task code of the acquisition thread).
    void setNextTask(int task);
    // The operator's stop: the next task is 0 and a task under way ends now, its read in flight
    // too (within one read time-out), without reporting the ended read as a failure.
    void stopAcquisition();
    // The thread drives the joint-control pins around its reads.
    void setJointControl(bool on);
    // A pin of a spectrometer under joint control (kind: the pin's input/output type), as the
    // pin panel changes it.
    void setJointPin(const QString &key, int kind, uchar channel, bool on, float value);
    // The number of spectrometers opened together, and of the spectra spliced in a multi-spectrum
    // acquisition (0: none).
    void setDeviceCount(int count);
    void setMultiSpectrumCount(int count);
    // The automatic ceiling of the integration time toward a target count.
    void setAutoIntegration(bool on, unsigned target);
    // Every scan's spectrometer keys, to the receiver as long as context lives.
    QMetaObject::Connection forwardScannedDevices(QObject *context, std::function<void(const QStringList &)> receiver);
    // The window's values the thread reads and writes, and the page behind a super-speed run.
    void setWindowValues(const WindowAcquisitionValues &values);
    void setSuperSpeedPage(SuperSpeedStore *store, const SuperSpeedReceiverRef &page);

    // ---- what the device panel hands the acquisition ----------------------------------------
    // The session drives an acquisition thread (every call below goes nowhere without one).
    bool hasThread() const { return collectThread != nullptr; }
    // Hands the thread the configuration of a task (the task last) and starts it; false without
    // a thread.
    bool startConfigured(const QVector<CollectStep> &steps);
    // Starts a scan of the spectrometers and lasers; false without a thread.
    bool startScan();
    // No scan starts any more: the devices are being closed.
    void endScans();
    // Waits for the thread to finish (true: finished, or no thread).
    bool waitForAcquisitionEnd(int timeoutMs);
    // The spectrometer the thread reads (its index among those opened together, and its key), and
    // where its frames come from (an acquisition source kind).
    // The session asks the selected device its least integration time (1 us when it cannot say).
    void selectDevice(int index, const QString &key);
    int minimumIntegrationUs() const { return minIntegrationUs; }
    void setSourceKind(int kind);
    int sourceKind() const;
    // The wavelengths of the source the thread reads, as it reads them.
    QVector<double> sourceWavelengths();
    // The synchronisation of spectrometers opened together (a synchronisation mode): the trigger
    // modes go to the devices first; a mode they took is the one in force that steers the thread,
    // a refused one is reported and the mode in force stays.
    DeviceAnswer setSyncMode(int mode);
    // Fewer than two spectrometers: each is read on its own, with nothing to write to them.
    void readIndependently();
    // The synchronisation mode in force.
    int syncMode() const { return sync; }
    // The averaging of the thread's reads: in the program, on the device, and the boxcar width.
    void setSoftAverage(int count);
    void setHardAverage(int count);
    void setBoxcar(int width);
    void setAveraging(int softCount, int hardCount, int boxcarWidth);
    // The pause between continuous frames.
    void setFrameInterval(unsigned ms);
    // Every frame carries the device's frame numbers.
    void setAppendsFrameNumbers(bool on);
    // The device's frame number and frame interval of the last frame.
    std::array<quint16, 2> frameNumbers() const;
    // How long the last read took.
    double lastReadTimeMs() const;
    // The ultra-fast run has ended.
    bool superSpeedFinished() const;
    // The highest count the spectrometer read delivers.
    quint32 fullScaleCount() const;
    // The intensity correction rows the thread applies to every frame, and whether it applies
    // them; the rows alone.
    void setLinearityCorrection(const QVector<QVector<double>> &rows, bool on);
    void setLinearityCoefficients(const QVector<QVector<double>> &rows);
    // The laser as the thread switches it during an acquisition.
    void setLaserPower(int level);
    void setLaserWavelength(double nm);
    // The shutter's interface (a shutter code).
    void setShutterInterface(int interface);
    // The trigger mode, its delays and the detector's delay.
    void setTriggerMode(int mode);
    void setTriggerDelay(int delay, int hold, int flashes);
    void setCcdDelay(int delay);
    // Only every nth frame is shown (0: every frame).
    void setDisplayEveryNFrames(quint16 n);
    // What the thread reads of the panel: the workbench's state, the xenon box, the serial
    // spectrometer being open, and a frame in processing.
    void setWorkbenchState(WorkbenchState *state);
    void setXenonBoxChecked(bool on);
    void setSerialConnected(bool on);
    void setProcessingSpectrum(bool on);
    // The trigger mode in force, as the thread reads it.
    int triggerMode() const;
    // The device temperature as the saved files show it, and whether they show it.
    bool showsDeviceTemperature() const;
    float deviceTemperature() const;
    // Every finished spectrum (wavelengths, dark, spectrum, code) to the receiver as long as
    // context lives; a forwarding made to the same context before ends, so each spectrum reaches
    // it once however often this is called.
    void forwardFinishedSpectra(QObject *context,
                                std::function<void(QVector<double>, QVector<double>, QVector<double>, int)> receiver);
    // Every scan's laser list, and the thread finding no spectrometer, to the receiver.
    void forwardScannedLasers(QObject *context, std::function<void(const QStringList &)> receiver);
    // The laser scan's off that the laser did not confirm, told before the scan's laser list.
    void forwardLaserOffNotConfirmed(QObject *context, std::function<void()> receiver);
    // The acquisition's own off at its end that the laser did not confirm.
    void forwardAcquisitionLaserOffNotConfirmed(QObject *context, std::function<void()> receiver);
    void forwardNoSpectrometer(QObject *context, std::function<void()> receiver);
    // A task the stop ended with no spectrum after it, to the receiver.
    void forwardStoppedWithoutSpectrum(QObject *context, std::function<void()> receiver);

    // ---- the writer of fast-saved frames, as the window drives it ---------------------------
    // COLLECT_CONTINUOUS while a continuous run goes on, COLLECT_IDLE after it.
    void setFastSaveState(int collectState);
    void clearFastSaveQueue();
    bool fastSaveRunning() const;
    // Frames still queued for the writer.
    int fastSaveQueued() const;
    // The background the writer subtracts when told to (subtract: 1, or 0 to keep the raw frames).
    void setFastSaveBackground(const QVector<double> &background);
    void setFastSaveSubtractBackground(int subtract);
    // The writer's tips (text, milliseconds), queued to the receiver as long as context lives.
    QMetaObject::Connection forwardFastSaveTips(QObject *context, std::function<void(const QString &, int)> receiver);

private:
    // Tests reach the thread, the writer and the view through their probe (tests/common).
    friend class DeviceSessionProbe;

    // Declared in the order of their lives: the writer outlives the view, the view the held light
    // and the thread, which the others serve.
    // The writer of continuous frames the thread feeds while it runs.
    std::unique_ptr<Fastsave> fastSave;
    // The values the thread reads of panel and window, and its sink.
    std::unique_ptr<PanelAcquisitionHost> view;
    DeviceSessionHost &host;
    SessionSpectrometers spectrometerSet;
    std::unique_ptr<SessionDevice> ownDevice;
    SessionDevice &device;
    std::unique_ptr<CollectThread> ownedThread;
    // The thread the session drives: its own; tests may put another in its place.
    CollectThread *collectThread = nullptr;

    // The run's base path (empty: none yet), the running number of its separate files, and
    // whether the empty fast-save folder was told this run.
    QString fastSaveBasePath;
    int fastSaveNumber = 0;
    bool fastSavePathToldEmpty = false;

    void takeSegmented(DeviceAnswer::Kind kind, int code, short segmentalMode, int sliceUs);

    quint64 integrationUs = 0;
    int minIntegrationUs = 1;
    short segmental = 0;
    int sync = SyncIndependent;
    int slice = 0;
    bool heldOn = false;
    int heldInterface = -1;
};
