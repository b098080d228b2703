#pragma once

class DevicePanel;

// The device panel's acquisition and trigger modes: the mode row "采集模式:", the external-trigger
// delay and plotting interval, and the xenon flash per acquisition. Its handlers run on the
// panel's widgets and hand what they chose to the device session.
class DevicePanelTriggerModes
{
public:
    explicit DevicePanelTriggerModes(DevicePanel &panel) : panel(panel) {}

    // Connects the mode group's widgets to the handlers below (once, when the panel is built).
    void connectModeControls();
    // Hands the thread the trigger mode chosen and makes it the workbench's.
    void handOnTriggerMode(int mode);
    // The xenon-flash box: the thread reads its state through the host.
    void TriggerModeXENON(bool on);
    void TriggerModeNormal(bool on);
    // The xenon timing from the flash count, the two delays and the integration time, to the
    // devices (with the xenon box checked and a thread).
    void delayTimeChange();
    // The external-trigger delay spin box changed: its value (in 10 ns) goes to the devices.
    void CCDdelayTimeChange();
    // Values put into the boxes as an operator would: their own slots apply them.
    void showXenonFlashCount(int count);
    void setXenonFlashBoxChecked(bool on);
    // The flash count box and the xenon box as they stand (0 and false before they are built).
    int xenonFlashCount() const;
    bool xenonFlashBoxChecked() const;
    // The acquisition mode chosen (TriggerMode), as the period page checks it before a run.
    int chosenAcquisitionMode() const;

private:
    DevicePanel &panel;
};
