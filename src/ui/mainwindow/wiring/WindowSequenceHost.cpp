/*
 * Routes the time-sequence dialogs' and time-series page's calls to whichever neighbour holds the
 * data or carries out the command. It keeps no run data itself: the run state lives in the device
 * panel, and the save path and live record id in the workbench state. The device panel, record
 * page, window and state must outlive this host, whereas the period page may come late or go
 * early.
 */
#include "ui/mainwindow/wiring/WindowSequenceHost.h"

#include "app/WorkbenchState.h"
#include "ui/acquisition/PeriodCollectWidget.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/records/RecordPageHost.h"
#include "ui/mainwindow/wiring/SequenceWindowActions.h"

void WindowSequenceHost::setPeriodPage(PeriodCollectWidget &page)
{
    // The QPointer turns null when the page is destroyed, so no matching reset call is needed.
    periodPage = &page;
}

int WindowSequenceHost::sequenceState() const
{
    // Read from the device panel at each call, so a state set by one dialog is seen by the others.
    return device.files().sequenceRunState();
}

void WindowSequenceHost::setSequenceState(int state)
{
    device.files().setSequenceRunState(state);
}

int WindowSequenceHost::deviceCount() const
{
    return device.listedDeviceCount();
}

int WindowSequenceHost::laserCount() const
{
    return device.lightControls().listedLaserCount();
}

bool WindowSequenceHost::periodCollect(const QString &path, int mode)
{
    return window.periodCollect(path, mode);
}

void WindowSequenceHost::collectFinished()
{
    window.collectFinished();
}

void WindowSequenceHost::setPeriodSavePath(const QString &path)
{
    state.setPeriodSavePath(path);
}

void WindowSequenceHost::setCollectActionsEnabled(bool on)
{
    window.setSequenceCollectActionsEnabled(on);
}

void WindowSequenceHost::setTimeSeriesTabVisible(bool show)
{
    window.setTimeSeriesTabVisible(show);
}

void WindowSequenceHost::resetPlotItems()
{
    records.resetCurrentPlotItems();
}

DataSource *WindowSequenceHost::recordStore()
{
    return records.recordStore();
}

QUuid WindowSequenceHost::liveRecordId() const
{
    return state.lastAcquisitionId();
}

void WindowSequenceHost::showRunStart(const QString &clockText)
{
    PeriodCollectWidget *page = periodPage;
    if (!page)
        return;
    page->showRunStarted(clockText);
}

void WindowSequenceHost::showSample(int count, const QString &timeText)
{
    PeriodCollectWidget *page = periodPage;
    // The count and time are dropped without a page, not stored for one that appears later.
    if (!page)
        return;
    page->showSave(count, timeText);
}

void WindowSequenceHost::setRunControlsEnabled(bool on)
{
    PeriodCollectWidget *page = periodPage;
    if (!page)
        return;
    page->setRunControlsEnabled(on);
}
