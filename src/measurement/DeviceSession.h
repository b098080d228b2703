#pragma once

#include "app/WorkbenchCodes.h"
#include "measurement/AcquisitionThreadSettings.h"
#include "measurement/DeviceAnswer.h"
#include "measurement/FastSaveFiles.h"
#include "measurement/IntegrationTimeWrites.h"
#include "measurement/SessionAccessories.h"
#include "measurement/SessionLights.h"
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
class AcquisitionThreadHost;
class QObject;
class DeviceWrites;
class SuperSpeedReceiverRef;
struct LaserDrivers;
class SuperSpeedStore;
struct WindowAcquisitionValues;
class WorkbenchState;

// The spectrometer and its light as the operator drives them: the acquisition thread, the values
// it reads of panel and window (its view and sink), and the parts named by what each does: the
// integration-time writes, the lights held, the thread's settings, the accessories' reach and the
// fast-save files with their writer. Each write goes to the device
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
    DeviceSession(DeviceWrites &device, DeviceSessionHost &host);
    // The thread stops and is waited for; a light still held is switched off while the devices
    // are open (its holder tries once more as it ends); then the thread goes, closing the devices
    // and switching the configured light off on its way out. The writer of fast-saved frames,
    // which the thread feeds, goes last.
    ~DeviceSession();
    DeviceSession(const DeviceSession &) = delete;
    DeviceSession &operator=(const DeviceSession &) = delete;

    // The integration time and the segmented integration, each written to the device first.
    IntegrationTimeWrites &integration() { return integrationWrites; }
    // The light of a laser interface switched on and held, or off.
    SessionLights &lights() { return heldLights; }
    // What the panel and the window set on the acquisition thread for its next frames.
    AcquisitionThreadSettings &threadSettings() { return settings; }
    // The trigger boards and the pins under joint control.
    SessionAccessories &accessories() { return accessoryReach; }
    // The fast-save files of a run and the writer of fast-saved frames.
    FastSaveFiles &fastSave() { return fastSaveFiles; }

    // The spectrometers themselves, as widgets and adapters read and write them: the one way to a
    // device besides the writes above.
    SessionSpectrometers &spectrometers() { return spectrometerSet; }
    const SessionSpectrometers &spectrometers() const { return spectrometerSet; }

    // ---- what the window asks of the acquisition -------------------------------------------
    // The acquisition thread is running (a task under way, or one ending).
    bool acquisitionRunning() const;
    // A task is acquiring frames now.
    bool acquiring() const;
    // A light shines on the frames read now: one held on, or the configured laser (or LED)
    // switched on by the thread for each acquisition. A manual laser is the operator's to know.
    bool lightsOnForFrames() const;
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
    // Every scan's spectrometer keys, to the receiver as long as context lives.
    QMetaObject::Connection forwardScannedDevices(QObject *context, std::function<void(const QStringList &)> receiver);
    // The window's values the thread reads and writes, and the page behind a super-speed run.
    void setWindowValues(const WindowAcquisitionValues &values);
    void setSuperSpeedPage(SuperSpeedStore *store, const SuperSpeedReceiverRef &page);

    // ---- what the device panel hands the acquisition ----------------------------------------
    // The session drives an acquisition thread (every call below goes nowhere without one).
    bool hasThread() const { return collectThread != nullptr; }
    // Hands the thread the configuration of a task (the task last) and starts it; false without
    // a thread or while its task still runs (nothing started).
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
    // The device's frame number and frame interval of the last frame.
    std::array<quint16, 2> frameNumbers() const;
    // How long the last read took.
    double lastReadTimeMs() const;
    // The ultra-fast run has ended.
    bool superSpeedFinished() const;
    // The highest count the spectrometer read delivers.
    quint32 fullScaleCount() const;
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
    // A task the stop ended with no spectrum after it, to the receiver: true when the whole run
    // gave none.
    void forwardStoppedWithoutSpectrum(QObject *context, std::function<void(bool)> receiver);
    // A single, dark or continuous acquisition that ended without a spectrum, neither stopped
    // nor lost.
    void forwardEndedWithoutSpectrum(QObject *context, std::function<void()> receiver);
    // The thread has left its run (any task, a stopped one too), after everything it emitted.
    void forwardThreadFinished(QObject *context, std::function<void()> receiver);

private:
    // Tests reach the thread, the writer and the view through their probe (tests/common).
    friend class DeviceSessionProbe;

    // Declared in the order of their lives: the writer outlives the view, the view the held light
    // and the thread, which the others serve.
    // The run's files and the writer of continuous frames the thread feeds while it runs.
    FastSaveFiles fastSaveFiles;
    // The values the thread reads of panel and window, and its sink.
    std::unique_ptr<AcquisitionThreadHost> view;
    DeviceSessionHost &host;
    SessionSpectrometers spectrometerSet;
    std::unique_ptr<DeviceWrites> ownDevice;
    DeviceWrites &device;
    std::unique_ptr<CollectThread> ownedThread;
    // The thread the session drives: its own; tests may put another in its place.
    CollectThread *collectThread = nullptr;

    // The parts that write to the device and the thread, each reaching the thread as it stands.
    IntegrationTimeWrites integrationWrites;
    SessionLights heldLights;
    AcquisitionThreadSettings settings;
    SessionAccessories accessoryReach;

    int minIntegrationUs = 1;
    int sync = SyncIndependent;
};
