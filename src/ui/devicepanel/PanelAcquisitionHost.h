#pragma once

#include "IdleAcquisitionHost.h"

#include <atomic>
#include <functional>

// The acquisition thread's view of the device panel and, until the window
// hands over its own values, the window side. Every value the thread reads is an
// atomic kept here or in the window, so the worker may read it at any time.
class PanelAcquisitionHost : public IdleAcquisitionHost
{
public:
    // Device panel.
    std::atomic<bool> processingSpectrum { false };
    std::atomic<bool> serialConnected { false };
    std::atomic<bool> xenonBoxChecked { false };
    // Window side written by the thread.
    std::atomic<int> listedDeviceCount { 0 };
    std::atomic<float> lastTemperature { 0.0f };
    // The window's acquisition state; nullptr: idle.
    std::atomic<const std::atomic<int> *> windowCollectState { nullptr };
    // GUI thread: where tips go (nullptr: dropped).
    std::function<void(const QString &, int)> tip;

    bool spectrumInProcessing() const override { return processingSpectrum.load(); }
    bool serialSpectrometerConnected() const override { return serialConnected.load(); }
    bool xenonFlashBoxChecked() const override { return xenonBoxChecked.load(); }
    int collectState() const override
    {
        const std::atomic<int> *state = windowCollectState.load();
        return state ? state->load() : 0;
    }
    void setDeviceCount(int count) override { listedDeviceCount.store(count); }
    void setDeviceTemperature(float celsius) override { lastTemperature.store(celsius); }
    void showTip(const QString &text, int ms) override
    {
        if (tip)
            tip(text, ms);
    }
};
