#pragma once

#include "measurement/FrameFollowUpRunner.h"
#include "measurement/FrameViewHost.h"

class DevicePanel;
class QGroupBox;
class QLabel;
class WaitingSpinner;

// The read-outs of the device panel a frame's arrival shows: the frame counter of the fast modes
// and the busy indicator (made after this view, so held where the panel keeps it).
struct FrameReadouts
{
    QGroupBox *const &frameInfo;   // "高速帧信息"
    QLabel *const &frameNumber;
    QLabel *const &frameInterval;
    WaitingSpinner *const &spinner;
};

// What a measured (or judged) result asks the operator to see, told over the panel: the clipping
// grade, a refused reference, a tip, the refused standard, the absorbance and the corrected
// smoothing window.
void showResultNotices(DevicePanel &panel, const MeasurementResult &result, const QVector<double> &wavelengths);
// The Raman recollection the signal check asked for, through the panel's commands: at the new
// integration time when it named one.
void recollectOnPanel(DevicePanel &panel, const MeasurementResult &result);

// The device panel as the frame conductor shows through it: the frame read-outs, the spinner,
// the notices and prompts, the Raman view and the dynamic peak; and as the follow-up runner
// shows through it: what the runner ran after a stored frame, shown (or started) on the
// window's pages through the panel's measurement hosts.
class PanelFrameView : public FrameViewHost, public FollowUpView
{
public:
    // panel: its public commands, stack and hosts.
    PanelFrameView(DevicePanel &panel, const FrameReadouts &readouts);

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
    const FrameReadouts ui;
};
