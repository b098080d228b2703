#pragma once

#include "records/SpectrumRecord.h"

#include <QDateTime>
#include <QVector>

class DataSource;
class DeviceSession;
class FrameConductor;
class SpectrumFileWriter;
class WorkbenchState;
struct FrameFollowUps;

// The operator's choices the follow-ups of a stored frame run with, as values: set by whoever
// shows the controls when one changes (never read from a control when a frame comes).
struct FollowUpChoices
{
    // The record page saves every acquired spectrum automatically ("自动保存"), a file each
    // (layout 0) or as rows of one file (layout 1).
    bool autoSaving = false;
    int saveFileLayout = 0;
    // The time-series page records (it has a channel): it takes a sample of every stored frame.
    bool timeSeriesRecording = false;
    // The peaks of a single shot are marked on the plot.
    bool markPeaks = false;
};

// What has been run, counted from the start (what a test or a status line reads).
struct FollowUpCounts
{
    int automaticFiles = 0;  // automatic files (or rows) written
    int automaticFailed = 0; // automatic files that could not be written
    int timeSeriesSamples = 0;
    int periodShots = 0;     // period shots that went on to the next one
    int sequenceSamples = 0; // time-sequence samples scheduled
    int scanPoints = 0;      // scan points collected
    int peakMarks = 0;       // single shots whose peaks were marked
    int keptRecords = 0;
    int progressRestarts = 0;
};

// What the follow-ups show or start on the window's pages, told with the values to show. Every
// member has a default that shows nothing; without a view nothing is shown.
class FollowUpView
{
public:
    virtual ~FollowUpView();
    // A single shot ended: the progress count stops.
    virtual void singleShotEnded() {}
    // The time-series page takes its sample of the live record.
    virtual void takeTimeSeriesSample() {}
    // The period timer goes on (at once while samples are skipped).
    virtual void restartPeriodTimer(bool immediate) { (void)immediate; }
    // A time-sequence dialog keeps this spectrum (state 10 intensity, 11 peak position), and
    // schedules its next sample.
    virtual void keepSequenceSpectrum(int state, const QVector<double> &spectrum)
    {
        (void)state;
        (void)spectrum;
    }
    virtual void scheduleNextSequenceSample(int state) { (void)state; }
    // The scan's point was collected: the scan moves on.
    virtual void scanPointCollected() {}
    // The peaks of this list are marked; a Raman calibration measurement is shown alone first.
    virtual void markPeaks(const QVector<double> &x, const QVector<double> &y, bool calibration)
    {
        (void)x;
        (void)y;
        (void)calibration;
    }
    // A spectrum kept as a record of its own: its item in the record tree.
    virtual void showKeptRecord(const SpectrumRecord &item) { (void)item; }
    // A continuous frame: the progress count starts again.
    virtual void restartProgress() {}
    // A Raman X-axis calibration waiting for this frame runs on it.
    virtual void runRamanCalibration() {}
};

// What follows a stored frame, run below the widgets from the record store and the operator's
// choices as values: the automatic file of the live record (its displayed list with its own
// quantity, through the fast-save names of the run), the time-series sample, the period and
// sequence samples, the scan point, the peak marks, the kept record and the progress; what is
// to be shown is told to the view. The conductor decides each frame's follow-up (FrameFollowUps)
// and hands it here.
class FrameFollowUpRunner
{
public:
    FrameFollowUpRunner(const WorkbenchState &state, FrameConductor &conductor, SpectrumFileWriter &files);
    FrameFollowUpRunner(const FrameFollowUpRunner &) = delete;
    FrameFollowUpRunner &operator=(const FrameFollowUpRunner &) = delete;

    // The session whose fast-save names the automatic files take (null: none written).
    void setSession(DeviceSession *session) { this->session = session; }
    // What is shown of the follow-ups (null: nothing).
    void setView(FollowUpView *view);

    FollowUpChoices &choices() { return chosen; }
    const FollowUpChoices &choices() const { return chosen; }
    const FollowUpCounts &counts() const { return done; }
    // Local time of the last row appended to an automatic file.
    QDateTime lastRowTime() const { return rowTime; }

    // Runs one step of a frame's follow-up, as the conductor decided it.
    void run(const FrameFollowUps &next);
    // The automatic file of the live record, in the layout chosen, unless an external-trigger
    // run's fast save writes every frame itself; true when one was written.
    bool writeAutomaticFile(bool ofContinuousRun);

private:
    void runStored(const FrameFollowUps &next);
    void runFollowedUp(const FrameFollowUps &next);

    const WorkbenchState &state;
    FrameConductor &conductor;
    SpectrumFileWriter &files;
    DeviceSession *session = nullptr;
    FollowUpView *view;
    FollowUpChoices chosen;
    FollowUpCounts done;
    QDateTime rowTime;
};
