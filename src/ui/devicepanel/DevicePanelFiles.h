#pragma once

#include "app/WorkbenchCodes.h"

#include <QDateTime>
#include <QString>

#include <functional>

class DevicePanel;

// The device panel's files as the window's pages set and read them: the layout of the periodic
// files, the microscope scan's summary file, the time-sequence run, the continuous run's output
// folder, the files that could not be written and the start of the fast-save writer. It keeps
// what the files of a run share: the continuous run's folder and its count, the failures and
// what of them was told this run.
class DevicePanelFiles
{
public:
    // panel: its public measurement stack, session and chrome (the tips go there).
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

    // ---- the files of a run, as the acquisition commands and the follow-ups reach them ----
    // A new acquisition run: its first failed file and its first values written unmeasured are
    // told again.
    void beginRun();
    // A continuous run starts: its separate files go to a new folder.
    void beginContinuousFolders();
    // At most 100 files each: the folder of the next separate file of a continuous run at path
    // (empty when it could not be made).
    QString nextContinuousFolder(const QString &path);
    // A spectrum file could not be written: counted, the first of a run told on the chrome.
    void fileFailed(const QString &why);
    // A colour file could not be written: counted (its page tells the operator).
    void colourFileFailed();
    // Values that are no measurements were written as "NaN": told once per run.
    void unmeasuredWritten(int values);
    // Writes the live record (or the time-series row) as mode 0 separate file or mode 1 row;
    // true when a file was written.
    bool writeSpectrumCsv(int mode, const QString &path, bool header);

private:
    friend struct DevicePanelProbe;

    DevicePanel &panel;
    struct State
    {
        // The folder of the automatic files of a continuous run.
        QString outputFolder;
        int outputFolderFileCount = 0;
        int sequenceState = SEQUENCE_STOPPED;
        QDateTime lastRowTime;
        std::function<QDateTime()> fileClock = [] { return QDateTime::currentDateTime(); };
        // Set once the first failed file of a run has been told.
        bool fileFailureTold = false;
        // Set once values that are no measurements have been told written as "NaN" this run.
        bool unmeasuredTold = false;
        int failedFileCount = 0;
    };
    State state;
};
