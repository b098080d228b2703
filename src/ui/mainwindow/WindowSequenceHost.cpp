/*
 * Carries out on the window what a time sequence asks for: its periodic collection, its action
 * switches and the texts of its run. The run state lives in the device panel and the save path in
 * the workbench state, so this host keeps no copy that could go stale. The window pointer is used
 * unchecked and must be valid, while the panels and pages behind it may be absent.
 */
#include "ui/mainwindow/WindowSequenceHost.h"

#include "app/WorkbenchState.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/acquisition/PeriodCollectWidget.h"
#include "ui/plots/VisualizePanel.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

int WindowSequenceHost::sequenceState() const
{
    // No device panel reads as a stopped sequence; the cast gives both branches the type int.
    return window->devicePanel ? window->devicePanel->sequenceRunState() : int(SEQUENCE_STOPPED);
}

void WindowSequenceHost::setSequenceState(int state)
{
    // Without the panel the new state is dropped, and sequenceState() goes on answering stopped.
    if (window->devicePanel)
        window->devicePanel->setSequenceRunState(state);
}

int WindowSequenceHost::deviceCount() const
{
    return window->devicePanel ? window->devicePanel->listedDeviceCount() : 0;
}

int WindowSequenceHost::laserCount() const
{
    return window->devicePanel ? window->devicePanel->listedLaserCount() : 0;
}

bool WindowSequenceHost::periodCollect(const QString &path, int mode)
{
    return window->periodCollect(path, mode);
}

void WindowSequenceHost::collectFinished()
{
    window->collectFinished();
}

void WindowSequenceHost::setPeriodSavePath(const QString &path)
{
    window->workbenchState().setPeriodSavePath(path);
}

void WindowSequenceHost::setCollectActionsEnabled(bool on)
{
    for (QAction *a :
         {window->action(WindowAction::singleCollectAct), window->action(WindowAction::continueCollectAct), window->action(WindowAction::darkCollectAct)})
        if (a)
            a->setEnabled(on);
    // The two directions differ: off touches just the three actions above, on also restores the
    // two below and the collect controls.
    if (!on)
        return;
    // Each sample's acquisition took the other collect commands away; the run's end gives them back.
    for (QAction *a : {window->action(WindowAction::lightCollectAct), window->action(WindowAction::signalDarkCollectAct)})
        if (a)
            a->setEnabled(true);
    window->enableCollectControls();
}

void WindowSequenceHost::setTimeSeriesTabVisible(bool show)
{
    window->setTimeSeriesTabVisible(show);
}

void WindowSequenceHost::resetPlotItems()
{
    // A panel not made yet has no items to reset, so the call is dropped.
    if (VisualizePanel *p = window->visualizePanel())
        p->resetItems();
}

DataSource *WindowSequenceHost::recordStore()
{
    return window->dataSource;
}

QUuid WindowSequenceHost::liveRecordId() const
{
    return window->workbenchState().lastAcquisitionId();
}

void WindowSequenceHost::showRunStart(const QString &clockText)
{
    PeriodCollectWidget *page = window->periodCollectWidget;
    if (!page)
        return;
    // Puts the page back to a run without samples: count 0 and a placeholder for the last save,
    // until showSample() overwrites both. The start time is written here and left alone by
    // showSample().
    page->savedFramesEdit->setText(QStringLiteral("0"));
    page->startTimeEdit->setText(clockText);
    page->lastSaveEdit->setText(QStringLiteral("-:-:-"));
}

void WindowSequenceHost::showSample(int count, const QString &timeText)
{
    PeriodCollectWidget *page = window->periodCollectWidget;
    if (!page)
        return;
    page->savedFramesEdit->setText(QString::number(count));
    page->lastSaveEdit->setText(timeText);
}

void WindowSequenceHost::setRunControlsEnabled(bool on)
{
    PeriodCollectWidget *page = window->periodCollectWidget;
    if (!page)
        return;
    // The list type is spelled out because a plain braced list needs elements of one type, and
    // these may be pointers to different widget classes.
    for (QWidget *w : std::initializer_list<QWidget *>{page->intervalEdit, page->countEdit, page->periodButton})
        if (w)
            w->setEnabled(on);
}
