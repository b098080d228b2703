#pragma once

#include "ui/devicepanel/DevicePanelHosts.h"

#include <QPointer>

class PeriodCollectWidget;
class WorkbenchState;

// The period page and the workbench's periodic file path, as the device panel reaches them.
// Without the page its fields keep the defaults.
class WindowDevicePeriodHost : public DevicePeriodHost
{
public:
    WindowDevicePeriodHost(WorkbenchState &state, PeriodCollectWidget &page);
    QString savePath() const override;
    QString counterText() const override;
    int ultraFastState() const override;
    void setFrameNumbers(bool on) override;

private:
    WorkbenchState &state;
    QPointer<PeriodCollectWidget> page;
};
