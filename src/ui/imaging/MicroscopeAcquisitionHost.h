#pragma once

#include "records/SpectrumRecord.h"

#include <QString>

// What the stage panel needs of the acquisition and the records around it: the settings a scan
// is made with, its points' acquisition and where its records go. Every member has a default that
// stands for "not present": nothing is collected and nothing forwarded.
class MicroscopeAcquisitionHost
{
public:
    virtual ~MicroscopeAcquisitionHost();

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
};
