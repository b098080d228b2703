#pragma once

#include "acquisition/AcquisitionSink.h"
#include "acquisition/AcquisitionView.h"
#include "acquisition/Fastsave.h"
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

// What the device panel and the main window keep for the acquisition thread. Every value the
// thread reads is an atomic kept here (the panel's) or in the workbench state, so the worker may
// read it at any time. The pointers are installed before the thread first starts, and what they
// point to outlives the thread; a null one answers as an idle window would.
struct AcquisitionThreadValues
{
    // Device panel.
    std::atomic<bool> processingSpectrum { false };
    std::atomic<bool> serialConnected { false };
    std::atomic<bool> xenonBoxChecked { false };
    // Written by the thread also when no state is installed.
    std::atomic<int> listedDeviceCount { 0 };
    std::atomic<float> lastTemperature { 0.0f };
    // The panel's fast-save writer; none: nothing is queued.
    Fastsave *fastSave = nullptr;

    // The period page's frame store and the page (told of a run's start and end in its own
    // thread); none: no store, the thread stores nothing.
    SuperSpeedStore *batchStore = nullptr;
    SuperSpeedReceiverRef periodPage;

    // The window's sink of texts and read times, and the workbench state.
    WindowAcquisitionValues window;
    WorkbenchState *state = nullptr;
    // The session's host (the device panel), where tips go; none: tips go nowhere.
    DeviceSessionHost *tips = nullptr;
};

// What the thread reads: the values above and the workbench state, as they stand.
class AcquisitionThreadView : public AcquisitionView
{
public:
    explicit AcquisitionThreadView(const AcquisitionThreadValues &values) : values(values) {}

    int triggerMode() const override { return state() ? state()->triggerMode() : int(TriggerNormal); }
    int collectState() const override { return state() ? state()->collectState() : int(COLLECT_IDLE); }
    int displayMode() const override { return state() ? state()->displayMode() : int(DISPLAY_RAW); }
    int chosenRunningMode() const override
    {
        return state() ? state()->chosenRunningMode() : int(RUNNING_MODE_SPECTROMETER);
    }
    bool showDeviceTemperature() const override { return state() && state()->showDeviceTemperature(); }
    bool timeSeriesTemperatureEnabled() const override { return state() && state()->timeSeriesTemperatureEnabled(); }
    // The workbench's device temperature (the last one read without a state).
    float deviceTemperature() const { return state() ? state()->deviceTemperature() : values.lastTemperature.load(); }
    bool spectrumInProcessing() const override { return values.processingSpectrum.load(); }
    bool serialSpectrometerConnected() const override { return values.serialConnected.load(); }
    bool xenonFlashBoxChecked() const override { return values.xenonBoxChecked.load(); }
    int batchState() const override { return store() ? store()->state.load() : 0; }
    int batchFrameCount() const override { return store() ? store()->frameCount.load() : 0; }
    int batchFrameIndex() const override { return store() ? store()->frameIndex.load() : 0; }
    int batchPixelCount() const override { return store() ? store()->pixelCount.load() : 0; }
    int efficiencyUpdateIndex() const override { return store() ? store()->efficiencyUpdate.load() : 0; }
    bool fastSaveRunning() const override { return values.fastSave && values.fastSave->isRunning(); }

private:
    WorkbenchState *state() const { return values.state; }
    SuperSpeedStore *store() const { return values.batchStore; }

    const AcquisitionThreadValues &values;
};

// Where the thread's effects go: the workbench state, the frame store and its page, the
// fast-save writer, the window's sink and the session's host. A change the thread makes to the
// state is signalled from the thread, so widgets following it are reached queued.
class AcquisitionThreadSink : public AcquisitionSink
{
public:
    explicit AcquisitionThreadSink(AcquisitionThreadValues &values) : values(values) {}

    void setTriggerMode(int mode) override
    {
        if (values.state)
            values.state->setTriggerMode(mode);
    }
    void setCollectState(int collect) override
    {
        if (values.state)
            values.state->setCollectState(collect);
    }
    void setDeviceCount(int count) override
    {
        values.listedDeviceCount.store(count);
        if (values.state)
            values.state->setDeviceCount(count);
    }
    void setDeviceTemperature(float celsius) override
    {
        values.lastTemperature.store(celsius);
        if (values.state)
            values.state->setDeviceTemperature(celsius);
    }
    // GUI thread: the temperature text goes to the window's sink (none: dropped).
    void setTemperatureText(const QString &text) override
    {
        if (values.window.sink)
            values.window.sink->setTemperatureText(text);
    }
    // GUI thread: to the session's host (none: dropped).
    void showTip(const QString &text, int ms) override;
    void markSpectrumInProcessing() override { values.processingSpectrum.store(true); }
    void setBatchFrameIndex(int index) override
    {
        if (values.batchStore)
            values.batchStore->frameIndex.store(index);
    }
    void storeBatchFrame(int slot, QVector<double> frame) override
    {
        if (values.batchStore)
            values.batchStore->storeFrame(slot, frame.constData(), frame.size());
    }
    void setBatchFrameNumbers(int slot, uint16_t first, uint16_t second) override
    {
        if (values.batchStore)
            values.batchStore->setFrameNumbers(slot, first, second);
    }
    void superSpeedStart() override { values.periodPage.superSpeedStart(); }
    void superSpeedFinish(qint64 endMs) override { values.periodPage.superSpeedFinish(endMs); }
    // GUI thread: a super-speed run's blocks of read times go to the window's sink (none: dropped).
    void addReadTimes(QVector<double> ms) override
    {
        if (values.window.sink)
            values.window.sink->addReadTimes(ms);
    }
    void queueFastSave(qint64 stamp, QVector<double> spectrum) override
    {
        if (values.fastSave)
            values.fastSave->enqueue(stamp, std::move(spectrum));
    }

private:
    AcquisitionThreadValues &values;
};

// The acquisition thread's neighbours as the session keeps them: the values, the view the thread
// reads them through and the sink it reports to, both over these values. Not copied: the view and
// the sink refer to the values beside them.
class AcquisitionThreadHost
{
public:
    // Tips go nowhere.
    AcquisitionThreadHost() = default;
    // Tips go to the session's host (the device panel), which outlives this object.
    explicit AcquisitionThreadHost(DeviceSessionHost &tipHost) { values.tips = &tipHost; }
    AcquisitionThreadHost(const AcquisitionThreadHost &) = delete;
    AcquisitionThreadHost &operator=(const AcquisitionThreadHost &) = delete;

    AcquisitionThreadValues values;
    AcquisitionThreadView view { values };
    AcquisitionThreadSink sink { values };
};
