#pragma once

#include "measurement/CollectConfiguration.h"

#include <QList>

class DevicePanel;
class QWidget;

// The device panel's collect controls: what the next acquisition is configured with as the
// controls show it, its start through the device session, the controls an acquisition locks
// while it runs, the end of a stopped acquisition that brought no spectrum and the one plain
// acquisition of a Raman X-axis calibration.
class DevicePanelCollect
{
public:
    explicit DevicePanelCollect(DevicePanel &panel) : panel(panel) {}

    // What the next acquisition is configured with, as the controls show it (rawPower: the power
    // box's value rather than the level of the interface in use).
    CollectControls readControls(bool rawPower) const;
    // Hands the thread the configuration of a task as the controls show it and starts it; false,
    // told to the operator, when the thread could not take it.
    bool configureAndStart(int task, bool rawPower = false);
    // The controls an acquisition locks while it runs, locked and given back (the window's
    // actions and the operation widgets of the modes follow).
    void disableCollectControls();
    void enableCollectControls();
    // The stopped acquisition ended with no spectrum to end its command: it ends here.
    void onStoppedWithoutSpectrum();
    // The one acquisition of a Raman X-axis calibration: the panel's integration time without
    // segments, laser power as set, no averaging and no boxcar; false when one already runs.
    bool startCalibrationAcquisition();

private:
    // The controls an acquisition locks.
    QList<QWidget *> collectControls() const;

    DevicePanel &panel;
};
