#pragma once

#include <QString>

// What the time-sequence dialogs use of the period page: its status fields (saved count, start
// time, last sample) and the controls a run takes away from it. The defaults do nothing.
class SequencePeriodPageHost
{
public:
    virtual ~SequencePeriodPageHost() = default;
    // A run starts at clockText ("hh:mm:ss"): no sample yet.
    virtual void showRunStart(const QString &clockText) { Q_UNUSED(clockText); }
    // Sample count of the run taken at timeText ("hh:mm:ss").
    virtual void showSample(int count, const QString &timeText)
    {
        Q_UNUSED(count);
        Q_UNUSED(timeText);
    }
    virtual void setRunControlsEnabled(bool on) { Q_UNUSED(on); }
    static SequencePeriodPageHost &none();
};
