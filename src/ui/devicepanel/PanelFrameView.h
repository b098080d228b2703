#pragma once

#include "measurement/FrameFollowUpRunner.h"
#include "measurement/FrameViewHost.h"

class DevicePanel;

// The device panel as the frame conductor shows through it: the frame read-outs, the spinner,
// the notices and prompts, the Raman view and the dynamic peak; and as the follow-up runner
// shows through it: what the runner ran after a stored frame, shown (or started) on the
// window's pages through the panel's measurement hosts.
class PanelFrameView : public FrameViewHost, public FollowUpView
{
public:
    explicit PanelFrameView(DevicePanel &panel);

    void frameArrived(int code) override;
    void frameFinished() override;
    void showNotices(const MeasurementResult &result, const QVector<double> &wavelengths) override;
    void recollect(const MeasurementResult &result) override;
    void openRamanView(const QVector<double> &ramanShifts) override;
    void showDynamicPeak() override;

    // ---- the follow-ups, as the runner tells them ----
    void singleShotEnded() override;
    void takeTimeSeriesSample() override;
    void restartPeriodTimer(bool immediate) override;
    void keepSequenceSpectrum(int state, const QVector<double> &spectrum) override;
    void scheduleNextSequenceSample(int state) override;
    void scanPointCollected() override;
    void markPeaks(const QVector<double> &x, const QVector<double> &y, bool calibration) override;
    void showKeptRecord(const SpectrumRecord &item) override;
    void restartProgress() override;
    void runRamanCalibration() override;

    // The choices of the pages the runner cannot be told of by a signal (the time-series page's
    // recording, the peak table's marking), handed to it as values with every measured frame's
    // notices, before the frame is stored.
    void handPageChoices();
    // The window's plotter draws the live record whenever the store commits one, in the display
    // mode of the window (a Raman frame only while acquiring).
    void followLiveRecord();

private:
    DevicePanel &panel;
};
