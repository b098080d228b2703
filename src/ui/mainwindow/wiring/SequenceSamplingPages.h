#pragma once

// The time-series page and the time-sequence dialogs as the measurement follows a stored
// spectrum up with them. The window, which holds them, implements it; each answer is "page not
// present" while the page is not made.
class SequenceSamplingPages
{
public:
    virtual ~SequenceSamplingPages() = default;

    // The time-series page records and has at least one channel; the sample from the live record.
    virtual bool timeSeriesRecording() const = 0;
    virtual void appendTimeSeriesSample() = 0;
    // The dialog of the acquisition state (10 intensity, 11 peak position): whether it keeps the
    // spectra in memory, whether its first series holds exactly one sample, its next sample, and
    // its sample taken from the stored record.
    virtual bool sequenceAccumulates(int collectState) const = 0;
    virtual bool sequenceFirstSample(int collectState) const = 0;
    virtual void scheduleNextSequenceSample(int collectState) = 0;
    virtual void sampleSequenceSpectrum(int collectState) = 0;
};
