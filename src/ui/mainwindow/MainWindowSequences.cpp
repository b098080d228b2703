// The time-sequence dialogs and the time-series page inside the window: what the device panel's
// processing asks of them after each sample (their neighbours are reached through
// WindowSequenceHost).
#include "ui/mainwindow/MainWindow.h"

#include "ui/timeseries/TimeSeriesSettingPanel.h"
#include "ui/timeseries/TimeSequenceDialog.h"

#include <QAction>
#include <QCheckBox>

TimeSequenceDialog *MainWindow::sequenceDialogOf(int collectState) const
{
    if (collectState == COLLECT_INTENSITY_SERIES)
        return ui.sequenceIntensityDialog;
    if (collectState == COLLECT_PEAK_SERIES)
        return ui.sequenceXOffsetDialog;
    return nullptr;
}

QList<PanelCsvText::TimedSeries> MainWindow::sequenceSeries(int collectState) const
{
    QList<PanelCsvText::TimedSeries> out;
    TimeSequenceDialog *dialog = sequenceDialogOf(collectState);
    if (!dialog)
        return out;
    for (int i = 0; i < dialog->series.values.size(); ++i)
        out.append({dialog->series.values[i], dialog->series.times.value(i)});
    return out;
}

bool MainWindow::timeSeriesRecording() const
{
    const TimeSeriesSettingPanel *page = ui.timeSeriesSettingPanel;
    return page && page->recordSwitch && page->recordSwitch->isChecked() && !page->sampler.channels.isEmpty();
}

void MainWindow::appendTimeSeriesSample()
{
    if (ui.timeSeriesSettingPanel)
        ui.timeSeriesSettingPanel->appendSample();
}

bool MainWindow::sequenceAccumulates(int collectState) const
{
    const TimeSequenceDialog *dialog = sequenceDialogOf(collectState);
    return dialog && dialog->ultraFast();
}

bool MainWindow::sequenceFirstSample(int collectState) const
{
    const TimeSequenceDialog *dialog = sequenceDialogOf(collectState);
    return dialog && !dialog->series.values.isEmpty() && dialog->series.values.first().size() == 1;
}

void MainWindow::scheduleNextSequenceSample(int collectState)
{
    if (TimeSequenceDialog *dialog = sequenceDialogOf(collectState))
        dialog->scheduleNextSample();
}

void MainWindow::sampleSequenceSpectrum(int collectState)
{
    if (TimeSequenceDialog *dialog = sequenceDialogOf(collectState))
        dialog->sampleSpectrum();
}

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
