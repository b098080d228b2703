#pragma once

#include "ui/acquisition/PeriodCollectHost.h"
#include "ui/acquisition/PeriodDeviceHost.h"

class AcquisitionCommands;
class DevicePanel;
class PeriodCollectActions;
class StatusLineMessages;
class TipSink;
class WorkbenchState;

// The period page's view of the window (the workbench's collection state and periodic run, the
// periodic command, collect actions and messages) and of the device panel (its checks, periodic
// layout and acquisition thread).
class WindowPeriodHost : public PeriodCollectHost, public PeriodDeviceHost
{
public:
    WindowPeriodHost(WorkbenchState &state, DevicePanel &device, AcquisitionCommands &commands,
                     PeriodCollectActions &actions, TipSink &tips, StatusLineMessages &status)
        : state(state), device(device), commands(commands), actions(actions), tips(tips), status(status)
    {
    }

    // The window.
    int collectState() const override;
    void setCollectState(int state) override;
    void setPeriodSavePath(const QString &path) override;
    bool periodCollect(const QString &path, int mode) override;
    void continueCollect() override;
    void collectFinished() override;
    void setCollectActionsEnabled(bool on) override;
    void showTip(const QString &text, int ms) override;
    void showStatus(const QString &text, int ms) override;

    // The device panel.
    QString laserWavelengthText() const override;
    int deviceCount() const override;
    int acquisitionMode() const override;
    int sourceKind() const override;
    QString selectedDeviceKey() const override;
    bool periodCollecting() const override;
    void setPeriodCollecting(bool on) override;
    void setPeriodLayout(bool singleFile, int skip) override;
    int periodSkipCount() const override;
    void setIntegrationControlsEnabled(bool on) override;
    bool acquisitionActive() const override;
    void resetLiveFilter() override;

private:
    WorkbenchState &state;
    DevicePanel &device;
    AcquisitionCommands &commands;
    PeriodCollectActions &actions;
    TipSink &tips;
    StatusLineMessages &status;
};
