#pragma once

#include "ui/timeseries/TimeSequenceDialog.h"
#include "ui/timeseries/TimeSeriesSettingPanel.h"

#include <QPointer>

class DevicePanel;
class PeriodCollectWidget;
class RecordPageHost;
class SequenceWindowActions;
class WorkbenchState;

// The time-sequence dialogs' and the time-series page's view of their neighbours: the device
// panel's shared run state and device lists, the window's periodic command, collect actions,
// plot page and records, and the period page's status fields and run controls.
class WindowSequenceHost : public SequenceDeviceHost,
                           public SequenceWindowHost,
                           public SequencePeriodPageHost,
                           public TimeSeriesWindowHost
{
public:
    WindowSequenceHost(WorkbenchState &state, DevicePanel &device, RecordPageHost &records,
                       SequenceWindowActions &window)
        : state(state), device(device), records(records), window(window)
    {
    }
    // The period page is made after the dialogs; until then its fields are left alone.
    void setPeriodPage(PeriodCollectWidget &page);

    // The device panel.
    int sequenceState() const override;
    void setSequenceState(int state) override;
    int deviceCount() const override;
    int laserCount() const override;

    // The window.
    bool periodCollect(const QString &path, int mode) override;
    void collectFinished() override;
    void setPeriodSavePath(const QString &path) override;
    void setCollectActionsEnabled(bool on) override;
    void setTimeSeriesTabVisible(bool show) override;
    void resetPlotItems() override;
    DataSource *recordStore() override;
    QUuid liveRecordId() const override;

    // The period page.
    void showRunStart(const QString &clockText) override;
    void showSample(int count, const QString &timeText) override;
    void setRunControlsEnabled(bool on) override;

private:
    WorkbenchState &state;
    DevicePanel &device;
    RecordPageHost &records;
    SequenceWindowActions &window;
    QPointer<PeriodCollectWidget> periodPage;
};
