#pragma once

#include <QString>

class DevicePanel;

// The device panel's files as the window's pages set and read them: the layout of the periodic
// files, the microscope scan's summary file, the time-sequence run, the continuous run's output
// folder, the files that could not be written and the start of the fast-save writer.
class DevicePanelFiles
{
public:
    explicit DevicePanelFiles(DevicePanel &panel) : panel(panel) {}

    // Set by the period panel: periodic samples go to one file (else one file per sample); the
    // samples still to be skipped.
    void setPeriodLayout(bool singleFile, int skip);
    int periodSamplesToSkip() const;
    // The file that collects every point of a microscope scan (empty: none).
    void setScanSummaryFile(const QString &path);
    // Files of the automatic, periodic and colour saving that could not be written this session.
    int failedFiles() const;
    // The folder of the automatic files of the continuous run.
    QString continuousOutputFolder() const;
    // The time-sequence run shared by both sequence dialogs (SequenceRunState); the panel only
    // keeps it for the window's sequence host.
    int sequenceRunState() const;
    void setSequenceRunState(int state);
    // Names the fast-save file and starts the writer of an external-trigger run.
    void startFastSaveThread();
    // Hands the last acquisition's axes to the writer (at its start and after every commit).
    void handFastSaveAxes();

private:
    DevicePanel &panel;
};
