#pragma once

#include "ui/quantitative/SemiQuantitativeHost.h"

class MainWindow;

// The window as the semi-quantitative panel reaches it: its collection controls, its progress
// bar and the peak table's marking settings.
class WindowSemiQuantitativeHost : public SemiQuantitativeHost
{
public:
    explicit WindowSemiQuantitativeHost(MainWindow *window);

    void disableCollectControls() override;
    void enableCollectControls() override;
    void updateProgress(int value) override;
    SamplePeakSettings peakSettings() const override;

private:
    MainWindow *window;
};
