#pragma once

#include "measurement/AcquisitionFollowUp.h"

#include <QVector>

struct MeasurementResult;

// What the frame conductor shows of a finished spectrum: its arrival, its end, the notices the
// measurement gives, the recollection the signal check asks for, the Raman view and the dynamic
// peak: what to show, never what to read. The operator's choices reach the conductor as a value
// set when they change, and the live curve is drawn from the record store's signals. Every
// member has a default that stands
// for "nothing shown"; without a view nothing is shown at all.
class FrameViewHost
{
public:
    virtual ~FrameViewHost();

    // A frame arrived: its numbers and read time shown, the waiting spinner stopped and, for a
    // single acquisition (code), the progress timer ended.
    virtual void frameArrived(int code) { (void)code; }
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
    // A Raman frame was stored: the first of the mode opens the view on the Stokes side of its
    // shifts.
    virtual void openRamanView(const QVector<double> &ramanShifts) { (void)ramanShifts; }
    // A frame outside Raman mode was stored: the full width at half maximum of the store's
    // newest record, while dynamic peak marking is on.
    virtual void showDynamicPeak() {}
};

// What the acquisition starts after a stored frame, decided by the conductor and started by the
// side that drives the acquisition, in two steps per frame: once the frame is the live record
// (Stored: a time-series sample, the automatic file), and once its follow-up is decided
// (FollowedUp: the period shot, sequence sample, scan point, peaks, kept record or progress with
// what was decided, then a pending Raman X-axis calibration).
struct FrameFollowUps
{
    enum Stage { Stored, FollowedUp };
    Stage stage = Stored;
    int code = 0;         // the acquisition task (CollectTask)
    bool raman = false;   // measured as Raman
    int collectState = 0; // the window's acquisition state when decided (COLLECT_*)
    // Stored: a running time series takes a sample of this frame; the automatic file of the live
    // record may be written (when automatic saving is on).
    bool timeSeriesSample = false;
    bool autoSave = false;
    // Stored: the frame is one of a continuous run's, the one read as Stop ended it included
    // (the acquisition state is idle by then): its file goes to the run's folder.
    bool ofContinuousRun = false;
    // FollowedUp: what the run's follow-up decided.
    FrameFollowUp followUp = FrameFollowUp::None;
    FollowUpDetail detail;
};
