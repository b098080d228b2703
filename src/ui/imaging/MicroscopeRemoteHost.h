#pragma once

#include <QtGlobal>

// What the stage panel needs of the remote link. Every member has a default that stands for "not
// present": no peer is connected, and a remote operation answers false (not available).
class MicroscopeRemoteHost
{
public:
    virtual ~MicroscopeRemoteHost();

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
};
