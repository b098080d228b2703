#pragma once

#include "processing/ProcessingSettings.h"
#include "records/SpectrumRecord.h"

#include <QDateTime>
#include <QString>
#include <QVector>

class DataSource;
struct FollowUpRequest;
struct FollowUpDetail;
struct MeasurementFrame;
struct MeasurementResult;


// What the frame conductor needs of the device panel and the window around it while a finished
// spectrum goes to the record store and the hub: the controls read into the frame and its
// settings, the read-outs, spinner, notices and prompts shown, and what the running acquisition
// starts next. The device panel implements it; tests give their own. Every member has a default
// that stands for "nothing shown, nothing started".
class FrameViewHost
{
public:
    virtual ~FrameViewHost();

    // ---- reading the controls ----
    // The settings of the next frame: the pending ones with what the window's hooks give (the
    // live filters, the export rounding).
    virtual ProcessingSettings frameSettings(const ProcessingSettings &pending) const { return pending; }
    // The frame as the controls and the window show it when it arrives; raman adds the fields the
    // Raman measurement reads (the signal check, the excitation, the calibrations, the scan point).
    virtual MeasurementFrame describeFrame(const QVector<double> &wavelengths, const QVector<double> &dark,
                                           const QVector<double> &spectrum, int code, bool raman) const;
    // What the window is doing (COLLECT_*) and the trigger mode of the acquisition (TriggerMode).
    virtual int collectState() const { return 0; }
    virtual int triggerMode() const { return 0; }
    // The record store the frames go to (none: nothing stored, nothing followed up from it).
    virtual DataSource *recordStore() const { return nullptr; }

    // ---- showing a frame ----
    // A frame arrived: its numbers and read time shown, the waiting spinner stopped and, for a
    // single acquisition (code), the progress timer ended.
    virtual void frameArrived(int code) { (void)code; }
    // The panel is busy with a frame (the acquisition thread drops frames meanwhile), or free.
    virtual void setProcessing(bool busy) { (void)busy; }
    // The frame's processing ended: the window's part of a finished acquisition.
    virtual void frameFinished() {}
    // What the measurement asks the operator to see: a tip, the refused standard, the corrected
    // smoothing window and the absorbance (of the frame's wavelengths).
    virtual void showNotices(const MeasurementResult &result, const QVector<double> &wavelengths)
    {
        (void)result;
        (void)wavelengths;
    }
    // The signal check asked for another frame (with a new integration time when it gives one).
    virtual void recollect(const MeasurementResult &result) { (void)result; }
    // The store's live record drawn on the plot of the display mode, its clipped pixels marked.
    virtual void showAcquisition() {}
    // The first Raman frame of the mode opens the view on the Stokes side of its shifts.
    virtual void openRamanView(const QVector<double> &ramanShifts) { (void)ramanShifts; }
    // The newest record's full width at half maximum, while dynamic peak marking is on.
    virtual bool dynamicPeakMarking() const { return false; }
    virtual void showDynamicPeak(const QVector<double> &x, const QVector<double> &y)
    {
        (void)x;
        (void)y;
    }

    // ---- what the acquisition starts next ----
    // The time-series dialog records a sample of every stored frame while it runs.
    virtual bool timeSeriesRecording() const { return false; }
    virtual void appendTimeSeriesSample() {}
    // The record panel's automatic saving is on; the automatic file of the live record written.
    virtual bool autoSaving() const { return false; }
    virtual void saveAcquisitionAutomatically() {}
    // The follow-up request of the frame with the run's period and scan files; the run's period
    // counters taken back from what the follow-up decided.
    virtual void fillFollowUpRequest(FollowUpRequest &request) const { (void)request; }
    virtual void takeFollowUpDetail(const FollowUpDetail &detail) { (void)detail; }
    // The six follow-ups the acquisition starts.
    virtual void restartPeriodTimer(bool immediate) { (void)immediate; }
    virtual void appendSequenceSpectrum(int state, const QVector<double> &spectrum)
    {
        (void)state;
        (void)spectrum;
    }
    virtual void scheduleNextSequenceSample(int state) { (void)state; }
    virtual void nextScanPoint() {}
    // A single shot's peaks marked, while the peak table asks for it (raman: a calibration
    // measurement is shown alone first).
    virtual bool peakMarking() const { return false; }
    virtual void markPeaks(const QVector<double> &x, const QVector<double> &y, bool raman)
    {
        (void)x;
        (void)y;
        (void)raman;
    }
    // A spectrum kept as a record of its own gets its tree item ("图谱N" and its colour).
    virtual void showKeptRecord(const SpectrumRecord &item) { (void)item; }
    virtual void restartProgress() {}
    // A Raman X-axis calibration waits for this frame (its standard chosen), and runs on it.
    virtual bool ramanCalibrationPending() const { return false; }
    virtual void runRamanCalibration() {}
};
