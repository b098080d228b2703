/*
 * Answers the period page by passing each call on to one of the six objects handed to the
 * constructor. The workbench state holds the collect state, the save path and the periodic-run
 * flag; the device panel answers for its checks, file layout, integration controls, acquisition
 * status and live filter. The host keeps only references and no copies, so an answer is as current
 * as its owner, and the owners must outlive it.
 */
#include "ui/mainwindow/wiring/WindowPeriodHost.h"

#include "acquisition/CollectThread.h"
#include "app/TipSink.h"
#include "app/WorkbenchState.h"
#include "processing/KarlmanFilter.h"
#include "ui/mainwindow/wiring/PeriodCollectActions.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/widgets/AcquisitionCommands.h"
#include "ui/widgets/StatusLineMessages.h"

int WindowPeriodHost::collectState() const
{
    return state.collectState();
}

void WindowPeriodHost::setCollectState(int collect)
{
    state.setCollectState(collect);
}

void WindowPeriodHost::setPeriodSavePath(const QString &path)
{
    // The state has one save path for both kinds of run: starting a stage scan writes the scan's
    // folder into it, so the last writer wins.
    state.setPeriodSavePath(path);
}

bool WindowPeriodHost::periodCollect(const QString &path, int mode)
{
    // The same command also collects the points of a stage scan; the mode tells the two uses
    // apart, and the command's own answer goes back to the page.
    return commands.periodCollect(path, mode);
}

void WindowPeriodHost::continueCollect()
{
    commands.continueCollect();
}

void WindowPeriodHost::collectFinished()
{
    commands.collectFinished();
}

void WindowPeriodHost::setCollectActionsEnabled(bool on)
{
    actions.setPeriodCollectActionsEnabled(on);
}

void WindowPeriodHost::showTip(const QString &text, int ms)
{
    tips.showTip(text, ms);
}

void WindowPeriodHost::showStatus(const QString &text, int ms)
{
    status.showStatusMessage(text, ms);
}

QString WindowPeriodHost::laserWavelengthText() const
{
    return device.laserWavelengthText();
}

int WindowPeriodHost::deviceCount() const
{
    return device.listedDeviceCount();
}

int WindowPeriodHost::acquisitionMode() const
{
    return device.triggerModes().chosenAcquisitionMode();
}

int WindowPeriodHost::sourceKind() const
{
    return device.deviceSourceKind();
}

QString WindowPeriodHost::selectedDeviceKey() const
{
    // Read from the state, which follows the panel's spectrometer list, rather than from the panel
    // itself.
    return state.selectedSpectrometer();
}

bool WindowPeriodHost::periodCollecting() const
{
    // A flag of its own, set apart from the collect state: changing one through this host does not
    // change the other.
    return state.periodicRunActive();
}

void WindowPeriodHost::setPeriodCollecting(bool on)
{
    state.setPeriodicRunActive(on);
}

void WindowPeriodHost::setPeriodLayout(bool singleFile, int skip)
{
    device.files().setPeriodLayout(singleFile, skip);
}

int WindowPeriodHost::periodSkipCount() const
{
    return device.files().periodSamplesToSkip();
}

void WindowPeriodHost::setIntegrationControlsEnabled(bool on)
{
    device.integration().setIntegrationControlsEnabled(on);
}

bool WindowPeriodHost::acquisitionActive() const
{
    return device.session().status().acquisitionRunning();
}

void WindowPeriodHost::resetLiveFilter()
{
    device.liveFilter().reset();
}
