#pragma once

#include <QString>
#include <QVector>

#include <cstdint>

// Everything the acquisition thread reads or changes of its neighbours: the main
// window, the device panel, the period panel's frame store and the fast-save
// queue. The values are kept by their owners (as atomics, so the worker thread
// may read them at any time); the worker never touches a widget. The methods
// marked "GUI thread" are only called there: the acquisition thread queues them.
class AcquisitionHost
{
public:
    virtual ~AcquisitionHost() = default;

    // ---- main window -------------------------------------------------------------
    // The trigger mode last given to the devices (0 normal, 4 high-speed continuous,
    // 2, 3, 6, 7 external trigger, 8 high-speed external trigger).
    virtual int triggerMode() const = 0;
    virtual void setTriggerMode(int mode) = 0;
    // What the workbench is collecting (CollectState).
    virtual int collectState() const = 0;
    virtual void setCollectState(int state) = 0;
    // SpectrumDisplayMode; 1 = spectra shown as read.
    virtual int displayMode() const = 0;
    virtual void setDeviceCount(int count) = 0;
    // The live temperature switch of the drift dialog and the time-series curve switch.
    virtual bool showDeviceTemperature() const = 0;
    virtual bool timeSeriesTemperatureEnabled() const = 0;
    // Last temperature read, in degrees Celsius.
    virtual void setDeviceTemperature(float celsius) = 0;
    // GUI thread: the text of the temperature label.
    virtual void setTemperatureText(const QString &text) = 0;
    // GUI thread: an operator tip shown for ms milliseconds.
    virtual void showTip(const QString &text, int ms) = 0;

    // ---- device panel ----------------------------------------------------------------
    // True while the panel processes the last spectrum it received.
    virtual bool spectrumInProcessing() const = 0;
    // While true, light and shutter go to the serial spectrometer.
    virtual bool serialSpectrometerConnected() const = 0;
    // The xenon-flash box: the light source fires through the trigger mode.
    virtual bool xenonFlashBoxChecked() const = 0;

    // ---- period panel: the frame store of ultra-fast collection ----------------------
    // 0 idle, 1 running, 2 ended.
    virtual int batchState() const = 0;
    virtual int batchFrameCount() const = 0;
    virtual int batchFrameIndex() const = 0;
    virtual void setBatchFrameIndex(int index) = 0;
    virtual int batchPixelCount() const = 0;
    // The slot's batchPixelCount() doubles; nullptr for a slot outside the store.
    virtual double *batchFrame(int slot) = 0;
    virtual void setBatchFrameNumbers(int slot, uint16_t first, uint16_t second) = 0;
    // Current index of the efficiency combo (× 500 frames between plot updates).
    virtual int efficiencyUpdateIndex() const = 0;
    // GUI thread: start and end (ms since the epoch) of a super-speed run.
    virtual void superSpeedStart() = 0;
    virtual void superSpeedFinish(qint64 endMs) = 0;

    // ---- fast-save queue ------------------------------------------------------------------
    virtual bool fastSaveRunning() const = 0;
    // Appends the stamp and the spectrum together under the queue's mutex.
    virtual void queueFastSave(qint64 stamp, const QVector<double> &spectrum) = 0;
};
