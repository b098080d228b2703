#pragma once

#include <QString>

// What the window itself does for the time sequences: its periodic command, its end of an
// acquisition, its collect actions and the time-series tab.
class SequenceWindowActions
{
public:
    virtual ~SequenceWindowActions() = default;
    virtual bool periodCollect(QString path, int mode) = 0;
    virtual void collectFinished() = 0;
    // The single, continuous and dark collect actions; switched on, the light and signal-dark
    // ones and the collect controls come back too.
    virtual void setSequenceCollectActionsEnabled(bool on) = 0;
    virtual void setTimeSeriesTabVisible(bool show) = 0;
};
