#pragma once

#include "measurement/AcquisitionStatus.h"
#include "measurement/AcquisitionThreadInputs.h"
#include "measurement/AcquisitionThreadSettings.h"
#include "measurement/DeviceAnswer.h"
#include "measurement/FastSaveFiles.h"
#include "measurement/IntegrationTimeWrites.h"
#include "measurement/SessionAccessories.h"
#include "measurement/SessionEvents.h"
#include "measurement/SessionLights.h"
#include "measurement/SessionSource.h"
#include "measurement/SessionSpectrometers.h"
#include "measurement/ThreadSpectra.h"

#include <QVector>

#include <memory>

class CollectThread;
struct CollectStep;
class DeviceSessionHost;
class AcquisitionThreadHost;
class DeviceWrites;
struct LaserDrivers;

// The spectrometer and its light as the operator drives them: the acquisition thread, the values
// it reads of panel and window (its view and sink), and the parts named by what each does: the
// integration-time writes, the lights held, the thread's settings and what it reads of panel and
// window, the accessories' reach, the fast-save files with their writer, the thread's events and
// status, the spectra it keeps and the source it reads. Each write goes to the device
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

    // What the thread tells, forwarded to a receiver as long as its context lives.
    SessionEvents &events() { return threadEvents; }
    // What the window asks of the acquisition as it runs.
    const AcquisitionStatus &status() const { return acquisitionStatus; }
    // What the thread reads of the panel and the window between frames.
    AcquisitionThreadInputs &threadInputs() { return inputs; }
    // The dark and the last frame the thread keeps.
    ThreadSpectra &spectra() { return keptSpectra; }
    // The spectrometer the thread reads, its kind of source and the synchronisation in force.
    SessionSource &source() { return readSource; }
    const SessionSource &source() const { return readSource; }

    // ---- the tasks the device panel hands the acquisition ------------------------------------
    // The session drives an acquisition thread (every call below goes nowhere without one).
    bool hasThread() const { return collectThread != nullptr; }
    // The task the thread runs next (a task code of the acquisition thread).
    void setNextTask(int task);
    // Hands the thread the configuration of a task (the task last) and starts it; false without
    // a thread or while its task still runs (nothing started).
    bool startConfigured(const QVector<CollectStep> &steps);
    // Starts a scan of the spectrometers and lasers; false without a thread.
    bool startScan();
    // No scan starts any more: the devices are being closed.
    void endScans();
    // The operator's stop: the next task is 0 and a task under way ends now, its read in flight
    // too (within one read time-out), without reporting the ended read as a failure.
    void stopAcquisition();
    // Waits for the thread to finish (true: finished, or no thread).
    bool waitForAcquisitionEnd(int timeoutMs);

private:
    // Tests reach the thread, the writer and the view through their probe (tests/common).
    friend class DeviceSessionProbe;

    // Declared in the order of their lives: the writer outlives the view, the view the held light
    // and the thread, which the others serve.
    // The run's files and the writer of continuous frames the thread feeds while it runs.
    FastSaveFiles fastSaveFiles;
    // The values the thread reads of panel and window, its view of them and its sink.
    std::unique_ptr<AcquisitionThreadHost> threadHost;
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
    SessionEvents threadEvents;
    AcquisitionStatus acquisitionStatus;
    AcquisitionThreadInputs inputs;
    ThreadSpectra keptSpectra;
    SessionSource readSource;
};
