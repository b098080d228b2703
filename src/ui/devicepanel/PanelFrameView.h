#pragma once

#include "measurement/FrameViewHost.h"

class DevicePanel;

// The device panel as the frame conductor shows through it: the frame read-outs, the spinner,
// the notices and prompts, the Raman view and the dynamic peak; and the panel's follow-up side,
// which starts what the conductor decided after a stored frame on the window's pages (through
// the panel's measurement hosts).
class PanelFrameView : public FrameViewHost
{
public:
    explicit PanelFrameView(DevicePanel &panel);

    void frameArrived(int code) override;
    void frameFinished() override;
    void showNotices(const MeasurementResult &result, const QVector<double> &wavelengths) override;
    void recollect(const MeasurementResult &result) override;
    void openRamanView(const QVector<double> &ramanShifts) override;
    void showDynamicPeak() override;

    // What the acquisition starts after a stored frame, as the conductor decided it.
    void startFollowUps(const FrameFollowUps &next);
    // The window's plotter draws the live record whenever the store commits one, in the display
    // mode of the window (a Raman frame only while acquiring).
    void followLiveRecord();

private:
    DevicePanel &panel;
};
