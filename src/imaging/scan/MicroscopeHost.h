#pragma once

#include "records/SpectrumRecord.h"

#include <QString>

// What the stage panel needs of the window, the device panel and the remote link. Every member
// has a default that stands for "not present": nothing is collected, nothing forwarded, and a
// remote operation answers false (not available).
class MicroscopeHost
{
public:
    virtual ~MicroscopeHost();

    // ---- remote link ------------------------------------------------------------------------
    // This instance controls another one over a live connection: the stage belongs to the peer.
    virtual bool remoteClientConnected() const { return false; }
    // This instance is controlled by a connected peer: scan refusals are shown, the peer is told.
    virtual bool remoteServerConnected() const { return false; }
    // The shared flag that the stage is ready (reported to, or by, the peer).
    virtual bool stageReady() const { return false; }
    virtual void setStageReady(bool ready) { Q_UNUSED(ready); }
    // A fixed jog of the peer's stage by micrometres on axis 0 X, 1 Y, 2 Z; false: not sent.
    virtual bool forwardJog(int axis, int micrometres)
    {
        Q_UNUSED(axis);
        Q_UNUSED(micrometres);
        return false;
    }
    // Asks the peer for its stage's state (the answer sets stageReady); false: not sent.
    virtual bool askRemoteStageStatus() { return false; }
    // The scan run on the peer, and its stop; false: not sent.
    virtual bool startRemoteScan(float areaX, float areaY, int countX, int countY)
    {
        Q_UNUSED(areaX);
        Q_UNUSED(areaY);
        Q_UNUSED(countX);
        Q_UNUSED(countY);
        return false;
    }
    virtual bool stopRemoteScan() { return false; }
    // A scan a peer asked for has ended: complete, or stopped.
    virtual void servedScanFinished() {}
    virtual void servedScanStopped() {}

    // ---- acquisition and records ------------------------------------------------------------
    // The folder of the program (a served scan writes below it).
    virtual QString applicationFolder() const { return QString(); }
    // The running mode chosen in the workbench (a concentration run prefills its slope scan).
    virtual int chosenRunningMode() const { return 0; }
    virtual int laserLevel() const { return 0; }
    virtual quint64 integrationUs() const { return 0; }
    // A scan starts: the collect state becomes the scan's, the group record goes into the record
    // tree and the scan file's path to the device panel. The folder is also the one the per-point
    // files go to.
    virtual void scanStarted(const SpectrumRecord &group, const QString &scanFile, const QString &folder)
    {
        Q_UNUSED(group);
        Q_UNUSED(scanFile);
        Q_UNUSED(folder);
    }
    // Takes the spectrum of one grid point; false when the acquisition refused to start.
    virtual bool collectScanPoint(const QString &folder)
    {
        Q_UNUSED(folder);
        return false;
    }
    // The scan has ended (complete or stopped): the collect state goes back to idle.
    virtual void scanEnded() {}
    // The period panel's "当前保存帧数".
    virtual void setSavedFrames(int frames) { Q_UNUSED(frames); }
    // The window's three plot display actions.
    virtual void setDisplayActionsEnabled(bool on) { Q_UNUSED(on); }
    // The plot ranges after a complete scan.
    virtual void showScanResult() {}
    // A scan has ended: completed (every point taken, the stage back) or not (stopped, an
    // acquisition refused, a move failed). The slope measurement goes on from here in its mode.
    virtual void hyperCollectFinished(bool completed) { Q_UNUSED(completed); }

    // ---- stage and camera -------------------------------------------------------------------
    // The stage has just connected (the slope panel's layout is switched off in its mode).
    virtual void stageConnected() {}
    // The camera is started and the crosshairs shown; false when there is no camera path.
    virtual bool startCamera() { return false; }
    // The Z autofocus over the stage and the camera: true when focused.
    virtual bool autoFocus() { return false; }

    // The host used while none is installed.
    static MicroscopeHost *none();
};
