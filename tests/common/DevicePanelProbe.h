/*
 * Reads and forces the state of a given device panel through static functions that keep nothing
 * themselves. The calls go to three places: the panel's own state groups, its measurement stack
 * (drivers, corrections, the conductor's run) and its device session, whose inner values are
 * written through DeviceSessionProbe. A setter such as setLaserReady is a bare assignment that
 * presses no control, whereas startupScanTimerDue runs the panel's own handler.
 */
#pragma once

#include "ui/devicepanel/DevicePanel.h"
#include "ui/devicepanel/DevicePanelHosts.h"
#include "DeviceSessionProbe.h"
#include "measurement/DeviceCorrections.h"
#include "measurement/FrameConductor.h"
#include "measurement/MeasurementStack.h"

#include <QDateTime>
#include <QString>
#include <QTimerEvent>
#include <QVector>

#include <functional>

// What a test reads and sets inside a device panel that the program reaches only through the
// panel's own controls and runs: the state groups behind the controls (laser, timing, scan,
// corrections, files), the hosts in force and what the last start handed the thread.
struct DevicePanelProbe
{
    static void setLaserDrivers(DevicePanel &p, const LaserDrivers &drivers) { p.stack->laserDrivers() = drivers; }
    // The record store the panel's frames (and their files) go to, as the window's records give it.
    static void attachRecordStore(DevicePanel &p, DataSource *store) { p.stack->attachRecordStore(store); }
    // The host pointer is dereferenced here, so the panel needs its hosts before this call. The
    // reference is to the live host and is not const, even though the panel is.
    static DeviceModeHost & modeHost(const DevicePanel &p) { return *p.hosts.modes; }
    static DeviceLightHost & lightHost(const DevicePanel &p) { return *p.hosts.lights; }
    static bool isLaserReady(const DevicePanel &p) { return p.lightControls().laserState.laserReady; }
    static int segmentedIntegrationState(const DevicePanel &p) { return p.deviceSession->integration().segmentalMode(); }
    static int laserSwitching(const DevicePanel &p) { return p.lightControls().laserState.laserSwitchMode; }
    static int laserInterfaceInUse(const DevicePanel &p) { return p.lightControls().laserState.laserInterface; }
    static int spectrometerSyncMode(const DevicePanel &p) { return p.deviceSession->source().syncMode(); }
    static bool isSerialSpectrometerOpen(const DevicePanel &p) { return p.scanState.serialSpectrometerOpen; }
    static bool startupScanPending(const DevicePanel &p) { return p.scanState.scanPending; }
    static int startupScanTimer(const DevicePanel &p) { return p.scanState.scanTimerId; }
    // The start-up scan's timer as if it had come due now.
    static void startupScanTimerDue(DevicePanel &p)
    {
        // The event carries the id the panel holds at this moment, so a handler that compares ids
        // takes it for its own timer. The handler is called directly and has finished when this
        // returns, with no event loop and no waiting.
        QTimerEvent due(p.scanState.scanTimerId);
        p.timerEvent(&due);
    }
    static bool startupScanAwaitsFirstFrame(const DevicePanel &p) { return !p.scanState.awaitedFrameWindow.isNull(); }
    static bool integrationUnitAdjusts(const DevicePanel &p) { return p.integration().integrationUnitAutoAdjusts(); }
    static int progressElapsed(const DevicePanel &p) { return p.timingState.progressElapsedMs; }
    static QVector<CollectStep> lastCollectConfiguration(const DevicePanel &p) { return p.collect().lastConfiguration(); }
    static int continuousOutputFileCount(const DevicePanel &p) { return p.files().state.outputFolderFileCount; }
    // The offsets the selected spectrometer's frames are measured with, and the shared ones set.
    static QVector<double> wavelengthOffsetTable(const DevicePanel &p)
    {
        // The lookup goes by the key of the device selected now, so the same call can give another
        // table after the selection changes; setWavelengthOffsets passes no key.
        return p.stack->corrections().wavelengthOffsets(p.selectedDeviceKey());
    }
    static void setWavelengthOffsets(DevicePanel &p, const QVector<double> &offsets) { p.stack->corrections().setWavelengthOffsets(offsets); }
    static QVector<double> ambientBackgroundSpectrum(const DevicePanel &p) { return p.stack->corrections().ambientBackground(); }
    // Assigns through the pointer to the stored vector, which must not be null; the vector object
    // stays the same, so holders of that pointer see the new spectrum.
    static void setAmbientBackground(DevicePanel &p, const QVector<double> &spectrum) { *p.stack->corrections().ambientBackgroundStore() = spectrum; }
    static void setLaserReady(DevicePanel &p, bool ready) { p.lightControls().laserState.laserReady = ready; }
    static void setLaserListRebuilding(DevicePanel &p, bool on) { p.lightControls().laserState.updatingLaserList = on; }
    static bool laserListRebuilding(const DevicePanel &p) { return p.lightControls().laserState.updatingLaserList; }
    static void setLaserSwitching(DevicePanel &p, int mode) { p.lightControls().laserState.laserSwitchMode = mode; }
    static void setIntegrationTimeInForce(DevicePanel &p, quint64 us) { DeviceSessionProbe::integrationTimeInForce(*p.deviceSession) = us; }
    static void setMinimumIntegrationUs(DevicePanel &p, int us) { DeviceSessionProbe::minimumIntegrationUs(*p.deviceSession) = us; }
    static void setSegmentedIntegrationState(DevicePanel &p, int state) { DeviceSessionProbe::segmentalMode(*p.deviceSession) = short(state); }
    // Sets both values as a pair without starting a timer: with 7 and 1500, progressElapsed then
    // gives 1500 ms, and 7 is just a stored id.
    static void setProgressState(DevicePanel &p, int timerId, int elapsedMs) { p.timingState.progressTimerId = timerId; p.timingState.progressElapsedMs = elapsedMs; }
    // The count is stored as given, not taken from the folder: with 3, continuousOutputFileCount
    // returns 3 whatever is on disk.
    static void setContinuousOutputFolder(DevicePanel &p, const QString &folder, int fileCount) { p.files().state.outputFolder = folder; p.files().state.outputFolderFileCount = fileCount; }
    static int periodFileLayout(const DevicePanel &p) { return p.stack->conductor().run().periodSingleFile; }
    static void setPeriodStart(DevicePanel &p, const QDateTime &start) { p.stack->conductor().run().periodStartTime = start; }
    static QDateTime lastSpectrumRowTime(const DevicePanel &p) { return p.files().state.lastRowTime; }
    static QString scanSummaryPath(const DevicePanel &p) { return p.stack->conductor().run().scanSummaryFile; }
    // Anything the clock captures by reference must outlive the panel's use of it, since the
    // function is kept in the panel's file state.
    static void setFileClock(DevicePanel &p, std::function<QDateTime()> clock) { p.files().state.fileClock = std::move(clock); }
    static void setExcitationWavelength(DevicePanel &p, double nm) { p.lightControls().laserState.laserWavelength = nm; }
};
