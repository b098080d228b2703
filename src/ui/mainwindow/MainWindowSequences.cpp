// The time-sequence dialogs inside the window: what the device panel's processing asks of them
// after each sample (their neighbours are reached through WindowSequenceHost).
#include "ui/mainwindow/MainWindow.h"

#include "ui/timeseries/TimeSequenceDialog.h"

TimeSequenceDialog *MainWindow::sequenceDialogOf(int collectState) const
{
    if (collectState == COLLECT_INTENSITY_SERIES)
        return sequenceIntensityDialog;
    if (collectState == COLLECT_PEAK_SERIES)
        return sequenceXOffsetDialog;
    return nullptr;
}
