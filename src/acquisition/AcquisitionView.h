#pragma once

// What the acquisition thread reads of its neighbours: the main window, the
// device panel, the period panel's frame store and the fast-save worker. The
// values are kept by their owners as atomics, so the worker may read them at any
// time; nothing here hands out a pointer into an owner's memory, and nothing
// the thread does goes back through this view (that is AcquisitionSink).
class AcquisitionView
{
public:
    virtual ~AcquisitionView() = default;

    // ---- main window -----------------------------------------------------------------
    // The trigger mode last given to the devices (TriggerMode).
    virtual int triggerMode() const = 0;
    // What the workbench is collecting (CollectState).
    virtual int collectState() const = 0;
    // SpectrumDisplayMode.
    virtual int displayMode() const = 0;
    // The running mode chosen in the workbench (RUNNING_MODE, never a reference sub-code).
    virtual int chosenRunningMode() const = 0;
    // The live temperature switch of the drift dialog and the time-series curve switch.
    virtual bool showDeviceTemperature() const = 0;
    virtual bool timeSeriesTemperatureEnabled() const = 0;

    // ---- device panel ------------------------------------------------------------------
    // True while the panel processes the last spectrum it received.
    virtual bool spectrumInProcessing() const = 0;
    // While true, light and shutter go to the serial spectrometer.
    virtual bool serialSpectrometerConnected() const = 0;
    // The xenon-flash box: the light source fires through the trigger mode.
    virtual bool xenonFlashBoxChecked() const = 0;

    // ---- period panel: the frame store of ultra-fast collection ------------------------
    // BatchState.
    virtual int batchState() const = 0;
    virtual int batchFrameCount() const = 0;
    // The next free slot.
    virtual int batchFrameIndex() const = 0;
    // Values per slot.
    virtual int batchPixelCount() const = 0;
    // Current index of the efficiency combo (× 500 frames between plot updates).
    virtual int efficiencyUpdateIndex() const = 0;

    // ---- fast-save worker -------------------------------------------------------------------
    virtual bool fastSaveRunning() const = 0;
};
