#pragma once

#include <QString>

// The window's acquisition commands, as its buttons and menus start them: the pages and links
// that start an acquisition for the operator (a remote request, a stage run, a concentration
// step) go through these, so they run exactly what the button runs.
class AcquisitionCommands
{
public:
    virtual ~AcquisitionCommands() = default;
    virtual void singleCollect() = 0;
    virtual void continueCollect() = 0;
    virtual void darkCollect() = 0;
    virtual void signalDarkCollect() = 0;
    virtual void lightCollect() = 0;
    // The periodic command: true when the run started.
    virtual bool periodCollect(QString path, int mode) = 0;
    // The end of an acquisition: the controls restored by state, the progress and the spinner.
    virtual void collectFinished() = 0;
};
