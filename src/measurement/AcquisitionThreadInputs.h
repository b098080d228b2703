#pragma once

class AcquisitionThreadHost;
class SuperSpeedReceiverRef;
class SuperSpeedStore;
class WorkbenchState;
struct WindowAcquisitionValues;

// What the acquisition thread reads of the panel and the window between frames (its view), set
// here and read back as the thread reads it: the workbench's state, the window's values, the
// super-speed page, the xenon box, the serial spectrometer being open and a frame in processing.
class AcquisitionThreadInputs
{
public:
    explicit AcquisitionThreadInputs(AcquisitionThreadHost &host) : host(host) {}
    AcquisitionThreadInputs(const AcquisitionThreadInputs &) = delete;
    AcquisitionThreadInputs &operator=(const AcquisitionThreadInputs &) = delete;

    // The workbench's state the thread reads and sets (from its own thread; not owned).
    void setWorkbenchState(WorkbenchState *state);
    // The window's values the thread reads and writes, and the page behind a super-speed run.
    void setWindowValues(const WindowAcquisitionValues &values);
    void setSuperSpeedPage(SuperSpeedStore *store, const SuperSpeedReceiverRef &page);
    void setXenonBoxChecked(bool on);
    void setSerialConnected(bool on);
    void setProcessingSpectrum(bool on);
    // The trigger mode in force, as the thread reads it.
    int triggerMode() const;
    // The device temperature as the saved files show it, and whether they show it.
    bool showsDeviceTemperature() const;
    float deviceTemperature() const;

private:
    AcquisitionThreadHost &host;
};
