#pragma once

#include "acquisition/JointControlRequest.h"
#include "acquisition/LaserDrivers.h"
#include "accessories/PinControl.h"
#include "acquisition/PriorityControl.h"
#include "app/WorkbenchCodes.h"

#include <QString>
#include <QStringList>
#include <QThread>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class AcquisitionHost;
class AcquisitionSink;
class AcquisitionView;
class LightSource;
class LightSourceSession;
class LoopTiming;
class LightSourceContext;
class SerialSpectrometer;

// The one worker that performs every acquisition of the workbench. The device
// panel sets the parameters, stores a task and starts the thread; run() executes
// that one task and returns. Spectra leave only through emitSpectrum, queued to
// the GUI thread as copies.
//
// Scalars shared with the GUI thread are atomics; the vectors sit behind one
// mutex and are reached through copy accessors.
class CollectThread : public QThread
{
    Q_OBJECT
public:
    enum ETaskType {
        TaskScan = CollectTaskScan,
        TaskSingle = CollectTaskSingle,
        TaskContinuous = CollectTaskContinuous,
        TaskDark = CollectTaskDark,
        TaskDarkNextFrame = CollectTaskDarkNextFrame,
        TaskSuperSpeed = CollectTaskSuperSpeed,
        TaskRamanTriggerSequence = CollectTaskRamanTriggerSequence,
    };
    enum ESourceKind {
        SourceSdk = 1,        // SDK spectrometers through SpectrometerManager
        SourceSerial = 2,     // the serial spectrometer
        SourceSimulated = 3,  // the simulated spectrometer
    };
    enum ELaserMode {
        LaserAuto = 1,  // switched on for each acquisition and off after it
        LaserHeld = 2,  // left as the operator set it
    };

    // The laser drivers of interfaces 1, 2 and 3; nullptr: no driver, no laser.
    using LaserDrivers = ::LaserDrivers;
    // The program's drivers: the USB laser library; the serial lasers have none yet.
    static LaserDrivers programLaserDrivers();

    // Reads the view and sends every effect of a run to the sink (neither owned;
    // both outlive the thread).
    CollectThread(const AcquisitionView *view, AcquisitionSink *sink, const LaserDrivers &drivers,
                  QObject *parent = nullptr);
    // With an owner that is view and sink at once.
    CollectThread(AcquisitionHost *host, const LaserDrivers &drivers, QObject *parent = nullptr);
    CollectThread(AcquisitionHost *host, QObject *parent = nullptr);
    // Stops a running task and waits for it (bounded), closes the devices and
    // switches off the light of the configured interface (a light the
    // spectrometer carries while it is still open).
    ~CollectThread() override;

    // ---- state written by the device panel and the main window, read by the run ------
    int getTaskType() const { return taskType.load(); }
    void setMultiSpectrumCount(int count) { multiSpectrumCount.store(count); }
    int getMultiSpectrumCount() const { return multiSpectrumCount.load(); }
    void setDisplayEveryNFrames(uint16_t n) { displayEveryNFrames.store(n); }
    bool isSuperSpeedFinished() const { return superSpeedFinished.load(); }
    // The frame numbers of the last spectrum of a device that appends them (first and second).
    uint16_t getFrameNumber(int which) const { return frameNumbers[which].load(); }
    int getDeviceIndex() const { return deviceIndex.load(); }
    void setLinearityCorrectionEnabled(bool on) { linearityCorrectionEnabled.store(on); }
    void setDeviceCount(int count) { deviceCount.store(count); }
    int getDeviceCount() const { return deviceCount.load(); }
    int getSoftAverageCount() const { return softAverageCount.load(); }
    // The delays of the three trigger stages, as setTriggerDelay took them.
    int getTriggerDelay(int stage) const { return triggerDelay[stage].load(); }
    int getCCDDelay() const { return ccdDelay.load(); }
    // Duration of the last successful read, in ms.
    double getLastReadTimeMs() const { return lastReadTimeMs.load(); }
    void setSourceKind(int kind) { sourceKind.store(kind); }
    int getSourceKind() const { return sourceKind.load(); }
    int getShutterInterface() const { return shutterInterface.load(); }
    void setLaserMode(int mode) { laserMode.store(mode); }
    int getLaserMode() const { return laserMode.load(); }
    int getLaserPower() const { return laserPower.load(); }
    double getLaserWavelength() const { return laserWavelength.load(); }
    void setAppendsFrameNumbers(bool on) { appendsFrameNumbers.store(on); }
    // Minimum pause between two frames of a continuous loop, in ms.
    void setFrameIntervalMs(unsigned int ms) { frameIntervalMs.store(ms); }
    // SyncMode: how several devices are read.
    void setSyncMode(int mode) { syncMode.store(mode); }
    int getSyncMode() const { return syncMode.load(); }
    void setJointControlEnabled(bool on) { jointControlEnabled.store(on); }
    // The automatic integration time and the peak intensity it aims at.
    void setAutoIntegration(bool on, unsigned int target)
    {
        autoIntegrationEnabled.store(on);
        autoIntegrationTarget.store(target);
    }

    // ---- guarded members, reached by copy ----------------------------------------------
    QString getDeviceKey() const;
    void setDeviceKey(const QString &key);
    QVector<double> getDarkSpectrum() const;
    void setDarkSpectrum(const QVector<double> &dark);
    // One row of 8 coefficients per pixel, highest power first.
    QVector<QVector<double>> getLinearityCoefficients() const;
    void setLinearityCoefficients(const QVector<QVector<double>> &rows);
    QVector<double> getLastSpectrum() const;
    QVector<double> getLastWavelengths() const;
    void setLastSpectrum(const QVector<double> &wavelengths, const QVector<double> &spectrum);
    QVector<JointControlRequest> getJointControlRequests() const;

    // ---- commands ----------------------------------------------------------------------------
    // The next task; while a continuous loop runs, any code but 2 and 7 stops it.
    void setTask(int code);
    // Starts the task stored last; a stop requested before it is forgotten. A thread whose task
    // has ended but that has not finished yet is waited for (it only leaves its run); false, and
    // nothing started, while a task still runs or the thread does not finish.
    bool startTask(QThread::Priority priority = QThread::InheritPriority);
    // The operator's stop, from the GUI thread: the task becomes 0 and, while a task runs, the
    // read in flight is ended in the device (the source's own abort; the serial spectrometer's
    // read ends with its time-out) and no read follows it. A read the stop ended is no failure:
    // nothing is reported. A one-shot task then ends without a spectrum; a continuous loop ends
    // with its last whole frame. A task that ends this way without a spectrum after the stop
    // emits stoppedWithoutSpectrum.
    void requestStop();
    bool stopWasRequested() const { return stopRequested.load(); }
    bool isCollecting() const { return collecting.load(); }
    // The task under way is the device scan: from the start that asked for it to the thread's end,
    // the moments around the scan itself included.
    bool isScanning() const { return scanning.load() || (isRunning() && startedTask.load() == TaskScan); }
    // The program's shutdown: from now on no scan opens a device or starts the correction
    // reader. A scan under way skips its remaining steps and is waited for (its steps end by
    // themselves), so on return no scan runs; any other task is left to the caller.
    void endScans();
    bool scansHaveEnded() const { return scansEnded.load(); }

    // ---- setters (GUI thread) ------------------------------------------------------------
    void setDeviceIndex(int index);
    // Microseconds in the device layer's width: a time never reaches a device truncated. The
    // device's answer: 0 taken, SpectrometerReturnCodes::NoDevice without a device to take it,
    // else the device's error code (the segmented mode is then not sent). The answer to the
    // segmented mode and slice goes to segmentedAnswer (0 when taken or not sent).
    int setIntegrationTime(uint32_t us, short segmentalMode, int sliceUs, int *segmentedAnswer = nullptr);
    // The segmented-integration mode and slice (microseconds) alone, answered as the time is; the
    // sources other than the SDK's have none and answer 0.
    int setSegmentedIntegration(short segmentalMode, int sliceUs);
    // The serial spectrometer did not take the time (its module answers no code of its own).
    static constexpr int SerialTimeRefused = -1;
    void setAverage(int n);
    void setSoftAverage(int n);
    void setBoxcar(int width);
    void setLaserWavelength(double nm);
    void setLaserPower(int power);
    void setShutterInterface(int interface);
    void setTriggerMode(int mode);
    void setTriggerDelay(int a, int b, int c);
    void setCCDDelay(int delay);

    // Refreshes the device temperature and the main window's temperature text.
    void updateTemperatureText();

    // ---- the emission path ---------------------------------------------------------------
    // The one path by which spectra leave the thread: linearity correction, then
    // one emission, or one per part when the read holds multiSpectrumCount spectra.
    void emitSpectrum(QVector<double> x, QVector<double> dark, QVector<double> spectrum, int code);
    // Pixels with an 8-value row and a count strictly inside (5000, 54000) become the
    // row's polynomial of the count (highest power first), at most 60000.
    void correctNonlinearity(QVector<double> &spectrum) const;

    // ---- reading the current source ----------------------------------------------------
    // Empty after spectrometerNoFound() when the axis cannot be read.
    QVector<double> readWavelengths();
    // The current source's axis as readWavelengths() reads it, whichever source it is (SDK
    // devices alone or in step, the serial or the simulated spectrometer), but without the
    // report: for questions about the device rather than acquisitions. Empty when it has none.
    QVector<double> sourceWavelengths();
    // One spectrum; empty after spectrometerNoFound() when the read fails.
    QVector<double> readSpectrum();
    // Saturation level: 2^18 for wide-range devices, else 2^16.
    uint32_t getFullScaleCount() const;

    // ---- scan ----------------------------------------------------------------------------------
    // Probes the direct-link network, opens every SDK spectrometer and lists them
    // (or the simulated spectrometer and the serial ports); returns the entries listed.
    int scanSpectrometers();
    // Registers a network spectrometer answering at ip on TCP 8888 (pool threads).
    static void probeNetworkAddress(const QString &ip);
    // Lists the laser of the configured interface; 1 when one is listed for 0, 2, 4 or 3.
    int scanLasers();
    // Switches the serial-port laser off and closes its port (interface 2 only).
    void closeLaser();
    // A laser of the configured interface left emitting (by a run that was killed, a crash, a
    // power cut) is switched off as it is opened, unless the operator holds a light on; a laser
    // found emitting is told to the operator once.
    void switchOffFoundEmission(int laserInterface);
    void switchOffFoundEmission(LightSource &light);
    void closeAllDevices();

Q_SIGNALS:
    void singleSpecFinished(QVector<double> wavelengths, QVector<double> dark, QVector<double> spectrum, int code);
    void deviceSpecFound(QStringList keys);
    void deviceLaserFound(QStringList lasers);
    // The laser scan sent a laser emission off and the laser did not confirm it (no answer, a
    // failure, or a state still emitting): emitted before deviceLaserFound of the same scan.
    void laserOffNotConfirmed();
    // The off at the end of an acquisition was not confirmed by the laser.
    void acquisitionLaserOffNotConfirmed();
    void spectrometerNoFound();
    // The task ended by a stop request without a spectrum after it; noneInRun: nor any before it
    // (a read in an external trigger mode that no trigger ended, say).
    void stoppedWithoutSpectrum(bool noneInRun);
    // A single, dark or continuous acquisition ended without a spectrum, with no stop asked and
    // no lost device told (spectrometerNoFound): nobody may be told that it was done.
    void endedWithoutSpectrum();

public Q_SLOTS:
    // Records a pin change for joint control: the first request with the same key,
    // type and channel takes the new state; otherwise a request switched on is added.
    void onJointCtrlChanged(QString key, PinControl::EIOType type, uchar channel, bool on, float value);

protected:
    void run() override;

    // The collection procedures run() dispatches to.
    virtual void collectSingle();
    virtual void collectSingleWithJointControl();
    virtual void collectSingleWithLaser(int laserInterface);
    virtual void collectSingleTriggerSync();
    virtual void collectDark();
    virtual void collectContinuous();
    virtual void collectContinuousWithJointControl();
    virtual void collectContinuousTriggerSync();
    virtual void collectContinuousWithLaser(bool ledLight);
    virtual void collectContinuousWithLaserPort();
    virtual void collectContinuousWithUsbLaser();
    virtual void collectContinuousWithSerialLaser();
    virtual void collectContinuousHighSpeed();
    virtual void collectSuperSpeedNetwork();
    virtual void collectSuperSpeedUsb();
    virtual void collectRamanTriggerSequence();

    // Hands an operator tip to the sink in the GUI thread.
    void showTip(const QString &text, int ms = 1000);

    // The light source of a laser interface, over this thread's drivers and device.
    std::unique_ptr<LightSource> createLight(int laserInterface) const;
    // The operator is told (a tip, and the window's laser status) when the light's off at the
    // acquisition's end is not confirmed.
    void tellUnconfirmedEnd(LightSourceSession &light);
    // False, after a tip that names the laser and spectrometerNoFound() (the end
    // of a failed read), when the light is a laser with no driver in this program.
    bool lightSourcePresent(const LightSource &light);

    const AcquisitionView *const view;
    AcquisitionSink *const sink;
    SerialSpectrometer *const serialSpectrometer;
    UsbLaserDriver *const usbLaser;
    LaserSerialPortDriver *const laserSerialPort;
    SerialLaserDriver *const serialLaser;
    // This thread's device and the view's switches, as the lights the spectrometer carries ask
    // for them at each switch.
    class SpectrometerLights;
    const std::unique_ptr<const LightSourceContext> spectrometerLights;

    // ==== continuous collection ==========================================================
public:
    // The clock and waits of the continuous loops; nullptr: the program's (LoopTiming::system).
    void setLoopTiming(LoopTiming *timing);
    // Raises the thread during timed collection; nullptr: the program's (PriorityControl::system).
    void setPriorityControl(PriorityControl *control);

protected:
    // The state of one run of the plain loop (with or without joint control).
    struct ContinuousRun
    {
        bool jointControl = false;
        QVector<double> x;     // wavelength axis, read once
        QVector<double> frame; // the latest frame
        QVector<double> dark;  // travels with every emission
        qint64 shownNs = 0;    // clock at the last external-trigger emission
        int queuedSinceShown = 0;
        bool darkPending = false;       // the shutter is closed for a dark frame
        bool slotSizeReported = false;  // a frame that did not fit a store slot was logged
        // High-speed blocks: every frame was queued for fast saving and counted as it came.
        bool framesQueuedByBlock = false;
        // Called when the frame store ends the run, before its final emission.
        std::function<void()> onStoreExit;
    };
    enum class FrameStep { Next, Ended };

    // How a loop that averages its frames drives its light source: switched off
    // for the dark, on for the frames, off and closed at the end.
    struct LightPlan
    {
        int laserInterface = LaserInterfaceManual;
        int offWaitMs = 0;
        bool darkOfPixelCount = false;  // the stored dark fits with P values, else with the axis
        int onWaitMs = 0;
        bool batchExit = false;         // a running frame store ends the run after one frame
        bool offAtEnd = true;           // false: the light fires only with a read; it stays armed
        bool finalCodeIsTask = false;   // the last emission carries the task code (the panel's stop: 0)
    };

    // True while the task asks a loop to go on (continuous or next frame as dark).
    bool continuing() const;
    // The plain loop; with jointControl the pin-control requests follow the light phases.
    void collectPlainContinuous(bool jointControl);
    // Everything after the read of one frame: dark frame, frame store, fast-save
    // queue and display rules. Ended: the frame store ended the run.
    // The start every continuous loop shares: the axis read once, the frame sized to it, and the
    // stored dark when it fits the axis (empty otherwise). False without an axis.
    bool startContinuousRun(ContinuousRun &run, QVector<double> &storedDark);
    FrameStep handleContinuousFrame(ContinuousRun &run, PriorityControl::Elevation &elevation);
    // The loop of averaged frames behind the light-switching and trigger-fired loops.
    void collectAveragedContinuous(const LightPlan &plan);
    LoopTiming *loopTiming() const;
    PriorityControl *priorityControl() const;

    // ---- super speed ------------------------------------------------------------------------
    // True while the task asks a super-speed run to go on (super speed or next frame as dark).
    bool superSpeedContinuing() const;
    // The SDK index of the current device's record (-1 when the key is unknown).
    int recordSdkIndex() const;
    // Hands a block of read times (ms) to the efficiency plot in the GUI thread and
    // waits until it is taken, or until the task changes (a GUI thread that waits
    // for this worker is never blocked by it).
    void handOverReadTimes(const QVector<double> &times);
    // A frame for a store slot of the given width: the values that fit, zeros after them.
    static QVector<double> fitToSlot(QVector<double> frame, int width);

private:
    void storeBatchFrame(ContinuousRun &run, int slot);
    std::atomic<LoopTiming *> injectedTiming { nullptr };
    std::atomic<PriorityControl *> injectedPriority { nullptr };
    // ==== end of continuous collection ===================================================

private:
    // ---- the scan task's steps ------------------------------------------------------------------
    // The task's own order: the spectrometers opened, the lasers checked (one found emitting
    // switched off), the stored integration times sent, then both lists told.
    void scanSpectrometersAndLasers();
    // Probes, opens and counts the spectrometers; the list to tell (empty once a shutdown has
    // begun), and whether it holds SDK devices.
    QStringList openSpectrometers(bool *sdkDevices);
    // Sends each opened SDK spectrometer the integration time stored for it, taking the pause the
    // device needs after it here, before the list is told.
    void applyStoredIntegrationTimes(const QStringList &keys);
    // The laser scan without telling its list: the list to tell, and in listed what scanLasers
    // returns.
    QStringList checkLasers(int *listed);

    friend struct CollectThreadProbe;
    // ---- state shared with the GUI thread; tests reach it through CollectThreadProbe -------
    std::atomic<int> taskType { TaskScan };
    // The task the last start asked for (a stop resets taskType for the next start).
    std::atomic<int> startedTask { -1 };
    // Spectra delivered one after another by one read (0 = one spectrum).
    std::atomic<int> multiSpectrumCount { 0 };
    // N of the external-trigger display rule.
    std::atomic<uint16_t> displayEveryNFrames { 0 };
    std::atomic<bool> superSpeedFinished { false };
    // Frame numbers of the last spectrum of a device that appends them.
    std::atomic<uint16_t> frameNumbers[2] { { 0 }, { 0 } };
    std::atomic<int> deviceIndex { 0 };
    std::atomic<bool> linearityCorrectionEnabled { false };
    std::atomic<int> deviceCount { 0 };
    std::atomic<int> softAverageCount { 1 };
    std::atomic<int> triggerDelay[3] { { 0 }, { 0 }, { 0 } };
    std::atomic<int> ccdDelay { 0 };
    // Duration of the last successful read, in ms.
    std::atomic<double> lastReadTimeMs { 0.0 };
    std::atomic<int> sourceKind { SourceSdk };
    std::atomic<int> shutterInterface { 0 };
    std::atomic<int> laserMode { LaserHeld };
    std::atomic<int> laserPower { 320 };
    std::atomic<double> laserWavelength { 785.0 };
    std::atomic<bool> appendsFrameNumbers { false };
    // Minimum pause between two frames of a continuous loop, in ms.
    std::atomic<unsigned int> frameIntervalMs { 0 };
    // SyncMode: how several devices are read.
    std::atomic<int> syncMode { SyncIndependent };
    std::atomic<bool> jointControlEnabled { false };
    // The automatic integration time and the peak intensity it aims at.
    std::atomic<bool> autoIntegrationEnabled { false };
    std::atomic<unsigned int> autoIntegrationTarget { 0 };


    void runTask(int task);
    void scanAll();
    // endScans' flag and the running scan's mark: each side sets its own before it reads the
    // other's, so either the scan sees the end or endScans sees the scan.
    std::atomic<bool> scansEnded { false };
    std::atomic<bool> scanning { false };
    void dispatchSingle();
    void dispatchContinuous();
    void dispatchSuperSpeed();
    // Kind of the current device's record (0 when the key is unknown).
    int currentRecordKind() const;
    // Several SDK devices read in step.
    bool readsInStep() const;
    // Rebuilds the synchronised set from the splice points; its device order
    // (ascending first wavelength), or the keys as they are without a set.
    QStringList orderBySynchronisedSet(const QVector<double> &splicePoints, const QStringList &keys);
    // Runs f in the thread that owns this object (queued from the worker).
    template <typename F>
    void inOwnerThread(F &&f);

    std::atomic<bool> collecting { false };
    // The task has ended and the thread is leaving its run.
    std::atomic<bool> leavingRun { false };
    // Set by requestStop while a task runs; cleared when a task is started or ends.
    std::atomic<bool> stopRequested { false };
    // Spectra emitted, and their number when the stop was requested.
    std::atomic<quint64> emissions { 0 };
    std::atomic<quint64> emissionsAtStop { 0 };
    // spectrometerNoFound told, counted: a task that told it has told why it has no spectrum.
    std::atomic<quint64> devicesLost { 0 };
    // Ends the current source's read in flight (GUI thread); again while the task still runs,
    // for a read that began just as the stop came.
    void abortSourceRead();

    mutable std::mutex dataLock;
    QString deviceKey;
    QVector<double> lastSpectrum;
    QVector<double> lastWavelengths;
    QVector<double> darkSpectrum;
    QVector<QVector<double>> linearityCoefficients;
    QVector<JointControlRequest> jointControlRequests;

    // ==== light, pins, shutter and waits of the one-shot acquisitions =====================
public:
    // Switches the light source of a laser interface (the "laser" setting) on or
    // off; the power sent is laserPower when on, 0 when off. Driver results are
    // not examined: the drivers clamp the power to their range. A closed serial
    // port or USB-to-serial slot is opened and left open.
    void setLaserEnabled(int laserInterface, bool on);
    // Applies the pin requests of the current device that are switched on: a DAC
    // channel gets its value (level 1) or 0, a GPIO pin the level. Failures are
    // shown to the operator and do not stop the acquisition.
    void applyJointControls(bool level);
    // Drives the shutter output chosen by shutterInterface to level (1 closes the
    // shutter for a dark read), then waits 200 ms while events keep flowing.
    void setShutter(bool level);

    // The one wait of the acquisition procedures: nominal milliseconds, while the
    // worker's events keep flowing. The default waits the nominal time shortened
    // by FixedWaits; a replacement (tests: set before start) gets the nominal
    // milliseconds instead and decides itself.
    using WaitFunction = std::function<void(int nominalMs)>;
    void setWaitFunction(WaitFunction wait);
    // Waits ms milliseconds on a monotonic clock while the calling thread keeps
    // processing its events; ms <= 0 returns at once. Sleeps between events.
    static void waitProcessingEvents(int ms);

protected:
    void waitWithEvents(int nominalMs);
    // The laser switch-on delay: the current device's "laserdelayopen" when it
    // lies in 51 .. 599999 ms, else 50 ms.
    static int laserSwitchOnDelayMs();
    // False after spectrometerNoFound() when no spectrometer is present.
    bool requireSpectrometer();
    // The mean of count reads (at least one) of n values each. False when a read
    // fails or has another length (a device that changed its length).
    bool readMean(int count, int n, QVector<double> &mean);
    // Keeps the result of a single acquisition in the running modes that use it.
    void keepLastSpectrum(const QVector<double> &wavelengths, const QVector<double> &spectrum);

private:
    WaitFunction waitFunction;
    // ==== end of the one-shot acquisitions' block ==========================================
};
