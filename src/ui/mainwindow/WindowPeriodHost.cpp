/*
 * Answers the period page from three places. The workbench state holds the collect state, the
 * selected device and the periodic-run flag; the window runs the collects and shows the messages;
 * the device panel supplies the device, timing and session details. Nothing is cached, so each
 * answer is the value at the time of the call. The methods that go through panel() use the pointer
 * untested and need the window's device panel to exist.
 */
#include "ui/mainwindow/WindowPeriodHost.h"

#include "acquisition/CollectThread.h"
#include "ui/devicepanel/DevicePanel.h"
#include "processing/KarlmanFilter.h"
#include "ui/mainwindow/MainWindow.h"
#include "app/WorkbenchState.h"

#include <QAction>
#include <QStatusBar>

DevicePanel *WindowPeriodHost::panel() const
{
    return window->devicePanel;
}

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
    window->workbenchState().setPeriodSavePath(path);
}

bool WindowPeriodHost::periodCollect(const QString &path, int mode)
{
    return window->periodCollect(path, mode);
}

void WindowPeriodHost::continueCollect()
{
    window->continueCollect();
}

void WindowPeriodHost::collectFinished()
{
    window->collectFinished();
}

void WindowPeriodHost::setCollectActionsEnabled(bool on)
{
    // The two directions are not mirror images. Switching on leaves it to the window to decide
    // which controls come back, while switching off first disables four actions here and then the
    // window's remaining controls.
    if (on) {
        window->enableCollectControls();
        return;
    }
    // The actions are used untested, so they must have been created before the page can switch
    // them off.
    for (QAction *a : {window->action(WindowAction::continueCollectAct), window->action(WindowAction::darkCollectAct),
                       window->action(WindowAction::signalDarkCollectAct), window->action(WindowAction::lightCollectAct)})
        a->setEnabled(false);
    window->disableCollectControls();
}

void WindowPeriodHost::showTip(const QString &text, int ms)
{
    window->showTip(text, ms);
}

void WindowPeriodHost::showStatus(const QString &text, int ms)
{
    // With QStatusBar a time of 0 keeps the message until it is cleared or replaced.
    if (window->statusBar())
        window->statusBar()->showMessage(text, ms);
}

QString WindowPeriodHost::laserWavelengthText() const
{
    return panel()->laserWavelengthText();
}

int WindowPeriodHost::deviceCount() const
{
    return panel()->listedDeviceCount();
}

int WindowPeriodHost::acquisitionMode() const
{
    return panel()->chosenAcquisitionMode();
}

int WindowPeriodHost::sourceKind() const
{
    return panel()->deviceSourceKind();
}

QString WindowPeriodHost::selectedDeviceKey() const
{
    // Read from the workbench state and not through panel(), so this answer does not need the
    // device panel.
    return state.selectedSpectrometer();
}

// This is the flag set by setPeriodCollecting(), separate from acquisitionActive(), which asks the
// session whether an acquisition is running. The two can differ, so one cannot stand in for the
// other.
bool WindowPeriodHost::periodCollecting() const
{
    return state.periodicRunActive();
}

void WindowPeriodHost::setPeriodCollecting(bool on)
{
    state.setPeriodicRunActive(on);
}

void WindowPeriodHost::setPeriodLayout(bool singleFile, int skip)
{
    panel()->setPeriodLayout(singleFile, skip);
}

int WindowPeriodHost::periodSkipCount() const
{
    return panel()->periodSamplesToSkip();
}

void WindowPeriodHost::setIntegrationControlsEnabled(bool on)
{
    panel()->setIntegrationControlsEnabled(on);
}

bool WindowPeriodHost::acquisitionActive() const
{
    return panel()->session().acquisitionRunning();
}

void WindowPeriodHost::resetLiveFilter()
{
    panel()->liveFilter().reset();
}
