#pragma once

#include <QString>

class DataSource;

// What the time-sequence dialogs use of the window: one acquisition of the run (its periodic
// command with collect mode 10 or 11) and the end of one, the collection path the device panel
// appends each sample's line to, "单次", "连续" and "保存背景" (and, enabled, what the run's
// acquisitions took away), the plot page "时序图", the marker items of the current spectrum plot
// and the records (record 0 the newest acquisition). The defaults do nothing.
class SequenceWindowHost
{
public:
    virtual ~SequenceWindowHost() = default;
    virtual bool periodCollect(const QString &path, int mode)
    {
        Q_UNUSED(path);
        Q_UNUSED(mode);
        return false;
    }
    virtual void collectFinished() {}
    virtual void setPeriodSavePath(const QString &path) { Q_UNUSED(path); }
    virtual void setCollectActionsEnabled(bool on) { Q_UNUSED(on); }
    virtual void setTimeSeriesTabVisible(bool show) { Q_UNUSED(show); }
    virtual void resetPlotItems() {}
    virtual DataSource *recordStore() { return nullptr; }
    static SequenceWindowHost &none();
};
