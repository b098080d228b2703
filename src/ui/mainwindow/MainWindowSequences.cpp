// The time-sequence dialogs inside the window: what they reach of the device panel, the period
// page and the plots, and what the device panel's processing asks of them after each sample.
#include "MainWindow.h"

#include "DevicePanel.h"
#include "NoWheelComboBox.h"
#include "PeriodCollectWidget.h"
#include "SequencePlot.h"
#include "TimeSequenceDialog.h"
#include "VisualizePanel.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

void MainWindow::installSequenceDialogs()
{
    DevicePanel *panel = devicePanel;
    TimeSequenceHost host;
    host.sequenceState = [panel] { return panel->sequenceState; };
    host.setSequenceState = [panel](int state) { panel->sequenceState = state; };
    host.deviceCount = [panel] { return panel->listedDeviceCount(); };
    host.laserCount = [panel] { return panel->listedLaserCount(); };
    host.periodCollect = [this](const QString &path, int mode) { return periodCollect(path, mode); };
    host.collectFinished = [this] { collectFinished(); };
    host.setCollectState = [this](int state) { collectState.store(state); };
    host.setPeriodSavePath = [this](const QString &path) { periodSavePath = path; };
    host.setPeriodCollecting = [panel](bool on) { panel->periodCollecting = on; };
    host.setCollectActionsEnabled = [this](bool on) {
        for (QAction *a : {singleCollectAct, continueCollectAct, darkCollectAct})
            if (a)
                a->setEnabled(on);
        if (!on)
            return;
        // Each sample's acquisition took the other collect commands away; the run's end gives
        // them back.
        for (QAction *a : {lightCollectAct, signalDarkCollectAct})
            if (a)
                a->setEnabled(true);
        enableCollectControls();
    };
    host.setTimeSeriesTabVisible = [this](bool on) { setTimeSeriesTabVisible(on); };
    host.resetPlotItems = [this] {
        if (VisualizePanel *p = visualizePanel())
            p->resetItems();
    };
    host.recordStore = [this] { return dataSource; };
    if (PeriodCollectWidget *page = periodCollectWidget) {
        host.periodCountField = page->savedFramesEdit;
        host.periodStartField = page->startTimeEdit;
        host.periodLastField = page->lastSaveEdit;
        host.periodControls = {page->intervalEdit, page->countEdit, page->periodButton};
    }
    host.plot = sequencePlot;
    sequenceIntensityDialog->setHost(host);
    sequenceXOffsetDialog->setHost(host);
    // The line the device panel appends for each sample comes from the series of the running
    // dialog (through the export host).
}

TimeSequenceDialog *MainWindow::sequenceDialogOf(int collectState) const
{
    if (collectState == COLLECT_INTENSITY_SERIES)
        return sequenceIntensityDialog;
    if (collectState == COLLECT_PEAK_SERIES)
        return sequenceXOffsetDialog;
    return nullptr;
}
