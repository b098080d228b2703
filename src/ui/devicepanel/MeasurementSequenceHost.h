#pragma once

#include <QString>
#include <QVector>

// The pages that follow acquisitions over time, as the device panel's measurement processing
// feeds them: the time-series page, the period panel and the time-sequence dialogs. Every member
// has a default that stands for "page not present": nothing recorded, no follow-up.
class MeasurementSequenceHost
{
public:
    virtual ~MeasurementSequenceHost();

    // The file of the period and time-sequence measurements.
    virtual QString periodSavePath() const { return QString(); }
    // The time-series page records and has at least one channel; the sample from the live record.
    virtual bool timeSeriesRecording() const { return false; }
    virtual void appendTimeSeriesSample() {}
    // The period panel: its run counter and the next tick (immediate when frames are skipped).
    virtual int periodRunCounter() const { return 0; }
    virtual void restartPeriodTimer(bool immediate) { Q_UNUSED(immediate); }
    // A time-sequence dialog (state 10 intensity, 11 peak position): whether it keeps the
    // spectra in memory, takes one, whether its first series holds exactly one sample, and its
    // next sample.
    virtual bool sequenceAccumulates(int state) const
    {
        Q_UNUSED(state);
        return false;
    }
    virtual void appendSequenceSpectrum(int state, const QVector<double> &spectrum)
    {
        Q_UNUSED(state);
        Q_UNUSED(spectrum);
    }
    virtual bool sequenceFirstSample(int state) const
    {
        Q_UNUSED(state);
        return false;
    }
    virtual void scheduleNextSequenceSample(int state) { Q_UNUSED(state); }
    // The dialog of that state takes its sample (one value per entry) from the stored record,
    // before the device panel appends the sample's line to the run file.
    virtual void sampleSequenceSpectrum(int state) { Q_UNUSED(state); }

    // The hook used while none is installed.
    static MeasurementSequenceHost *none();
};
