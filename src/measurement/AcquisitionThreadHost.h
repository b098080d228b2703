#pragma once

#include "acquisition/Fastsave.h"
#include "acquisition/IdleAcquisitionHost.h"
#include "acquisition/SuperSpeedReceiver.h"
#include "acquisition/SuperSpeedStore.h"
#include "app/WorkbenchState.h"

#include <atomic>

class DeviceSessionHost;

// The window as the acquisition thread's texts and read times reach it, in the GUI thread.
// Nothing is shown by default.
class AcquisitionWindowSink
{
public:
    virtual ~AcquisitionWindowSink() = default;
    // The status bar's device temperature text.
    virtual void setTemperatureText(const QString &text) { Q_UNUSED(text); }
    // A super-speed run's block of bus read times in milliseconds; the thread waits until this
    // returns.
    virtual void addReadTimes(const QVector<double> &ms) { Q_UNUSED(ms); }
};

// What the acquisition thread reaches of the main window besides the workbench state: the sink
// of the texts and read times, owned by the window. Installed once, before the thread first starts.
struct WindowAcquisitionValues
{
    AcquisitionWindowSink *sink = nullptr;
};

// The acquisition thread's view of the device panel and the main window. Every value the thread
// reads is an atomic kept here (the panel's) or in the workbench state, so the worker may read it
// at any time; without a window or a state that side answers as an idle window would. A change the thread makes to the state is signalled from the thread, so widgets
// following it are reached queued.
class AcquisitionThreadHost : public IdleAcquisitionHost
{
public:
    // Tips go nowhere.
    AcquisitionThreadHost() = default;
    // Tips go to the session's host (the device panel), which outlives this view.
    explicit AcquisitionThreadHost(DeviceSessionHost &tips) : tips(&tips) {}

    // Device panel.
    std::atomic<bool> processingSpectrum { false };
    std::atomic<bool> serialConnected { false };
    std::atomic<bool> xenonBoxChecked { false };
    // Written by the thread also when no state is installed.
    std::atomic<int> listedDeviceCount { 0 };
    std::atomic<float> lastTemperature { 0.0f };
    // The panel's fast-save writer (outlives the thread); none: nothing is queued.
    Fastsave *fastSave = nullptr;

    // The period page's frame store and the page (told of a run's start and end in its own
    // thread); none: no store, the thread stores nothing.
    SuperSpeedStore *batchStore = nullptr;
    SuperSpeedReceiverRef periodPage;

    // Call before the thread first starts; the state outlives the thread.
    void setWindow(const WindowAcquisitionValues &values) { window = values; }
    void setState(WorkbenchState *workbenchState) { state = workbenchState; }

    int triggerMode() const override { return state ? state->triggerMode() : int(TriggerNormal); }
    void setTriggerMode(int mode) override
    {
        if (state)
            state->setTriggerMode(mode);
    }
    int collectState() const override { return state ? state->collectState() : int(COLLECT_IDLE); }
    void setCollectState(int collect) override
    {
        if (state)
            state->setCollectState(collect);
    }
    int displayMode() const override { return state ? state->displayMode() : int(DISPLAY_RAW); }
    int chosenRunningMode() const override { return state ? state->chosenRunningMode() : int(RUNNING_MODE_SPECTROMETER); }
    void setDeviceCount(int count) override
    {
        listedDeviceCount.store(count);
        if (state)
            state->setDeviceCount(count);
    }
    bool showDeviceTemperature() const override { return state && state->showDeviceTemperature(); }
    bool timeSeriesTemperatureEnabled() const override { return state && state->timeSeriesTemperatureEnabled(); }
    // The workbench's device temperature (the last one read without a state).
    float deviceTemperature() const { return state ? state->deviceTemperature() : lastTemperature.load(); }
    void setDeviceTemperature(float celsius) override
    {
        lastTemperature.store(celsius);
        if (state)
            state->setDeviceTemperature(celsius);
    }
    // GUI thread: the temperature text goes to the window's sink (none: dropped).
    void setTemperatureText(const QString &text) override
    {
        if (window.sink)
            window.sink->setTemperatureText(text);
    }
    // GUI thread: to the session's host (none: dropped).
    void showTip(const QString &text, int ms) override;
    bool spectrumInProcessing() const override { return processingSpectrum.load(); }
    void markSpectrumInProcessing() override { processingSpectrum.store(true); }
    bool serialSpectrometerConnected() const override { return serialConnected.load(); }
    bool xenonFlashBoxChecked() const override { return xenonBoxChecked.load(); }
    int batchState() const override { return batchStore ? batchStore->state.load() : 0; }
    int batchFrameCount() const override { return batchStore ? batchStore->frameCount.load() : 0; }
    int batchFrameIndex() const override { return batchStore ? batchStore->frameIndex.load() : 0; }
    void setBatchFrameIndex(int index) override
    {
        if (batchStore)
            batchStore->frameIndex.store(index);
    }
    int batchPixelCount() const override { return batchStore ? batchStore->pixelCount.load() : 0; }
    void storeBatchFrame(int slot, QVector<double> frame) override
    {
        if (batchStore)
            batchStore->storeFrame(slot, frame.constData(), frame.size());
    }
    void setBatchFrameNumbers(int slot, uint16_t first, uint16_t second) override
    {
        if (batchStore)
            batchStore->setFrameNumbers(slot, first, second);
    }
    int efficiencyUpdateIndex() const override { return batchStore ? batchStore->efficiencyUpdate.load() : 0; }
    void superSpeedStart() override { periodPage.superSpeedStart(); }
    void superSpeedFinish(qint64 endMs) override { periodPage.superSpeedFinish(endMs); }
    // GUI thread: a super-speed run's blocks of read times go to the window's sink (none: dropped).
    void addReadTimes(QVector<double> ms) override
    {
        if (window.sink)
            window.sink->addReadTimes(ms);
    }
    bool fastSaveRunning() const override { return fastSave && fastSave->isRunning(); }
    void queueFastSave(qint64 stamp, QVector<double> spectrum) override
    {
        if (fastSave)
            fastSave->enqueue(stamp, std::move(spectrum));
    }

private:
    DeviceSessionHost *tips = nullptr;
    WindowAcquisitionValues window;
    WorkbenchState *state = nullptr;
};
