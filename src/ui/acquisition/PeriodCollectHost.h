#pragma once

#include "app/WorkbenchCodes.h"

#include <QString>

// What the period page needs of the main window: its collection state, the acquisitions it runs
// for the page, its collect actions and its messages. The defaults answer as an idle window that
// runs nothing; the window implements it, tests give their own.
class PeriodCollectHost
{
public:
    virtual ~PeriodCollectHost() = default;
    // What the workbench is collecting (CollectState); COLLECT_IDLE when nothing.
    virtual int collectState() const { return COLLECT_IDLE; }
    virtual void setCollectState(int state) { (void)state; }
    // Where the periodic samples go while a run is on (empty: the run ended).
    virtual void setPeriodSavePath(const QString &path) { (void)path; }
    // One acquisition of a periodic run; false when none was started.
    virtual bool periodCollect(const QString &path, int mode)
    {
        (void)path;
        (void)mode;
        return false;
    }
    // Starts the continuous acquisition an ultra-fast run fills its frames from.
    virtual void continueCollect() {}
    // The window's end of a run: idle state, collect controls restored.
    virtual void collectFinished() {}
    virtual void setCollectActionsEnabled(bool on) { (void)on; }
    virtual void showTip(const QString &text, int ms)
    {
        (void)text;
        (void)ms;
    }
    // A message in the status bar for ms milliseconds (0: until replaced).
    virtual void showStatus(const QString &text, int ms)
    {
        (void)text;
        (void)ms;
    }
};
