// The time-sequence dialogs inside the window: what the device panel's processing asks of them
// after each sample (their neighbours are reached through WindowSequenceHost).
#include "MainWindow.h"

#include "DevicePanel.h"
#include "TimeSequenceDialog.h"

void MainWindow::installSequenceDialogs()
{
    DevicePanel *panel = devicePanel;
    // The line the device panel appends for each sample comes from the series of the running dialog.
    panel->timeSeriesSource = [this](int state) {
        QList<PanelCsvText::TimedSeries> out;
        TimeSequenceDialog *dialog = sequenceDialogOf(state);
        if (!dialog)
            return out;
        for (int i = 0; i < dialog->series.values.size(); ++i)
            out.append({dialog->series.values[i], dialog->series.times.value(i)});
        return out;
    };
}

TimeSequenceDialog *MainWindow::sequenceDialogOf(int collectState) const
{
    if (collectState == COLLECT_INTENSITY_SERIES)
        return sequenceIntensityDialog;
    if (collectState == COLLECT_PEAK_SERIES)
        return sequenceXOffsetDialog;
    return nullptr;
}
