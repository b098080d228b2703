// The time-sequence dialogs and the time-series page inside the window: what the device panel's
// processing asks of them after each sample (their neighbours are reached through
// WindowSequenceHost).
#include "ui/mainwindow/MainWindow.h"

#include "ui/timeseries/TimeSeriesSettingPanel.h"
#include "ui/timeseries/TimeSequenceDialog.h"

#include <QAction>
#include <QCheckBox>









void MainWindow::setSequenceCollectActionsEnabled(bool on)
{
    for (QAction *a : {action(WindowAction::singleCollectAct), action(WindowAction::continueCollectAct),
                       action(WindowAction::darkCollectAct)})
        if (a)
            a->setEnabled(on);
    if (!on)
        return;
    // Each sample's acquisition took the other collect commands away; the run's end gives them back.
    for (QAction *a : {action(WindowAction::lightCollectAct), action(WindowAction::signalDarkCollectAct)})
        if (a)
            a->setEnabled(true);
    enableCollectControls();
}

void MainWindow::setPeriodCollectActionsEnabled(bool on)
{
    if (on) {
        enableCollectControls();
        return;
    }
    for (QAction *a : {action(WindowAction::continueCollectAct), action(WindowAction::darkCollectAct),
                       action(WindowAction::signalDarkCollectAct), action(WindowAction::lightCollectAct)})
        a->setEnabled(false);
    disableCollectControls();
}
