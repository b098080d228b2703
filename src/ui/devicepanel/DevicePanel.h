#pragma once

#include "LaserDrivers.h"

#include <QWidget>

class CollectThread;
class NoWheelComboBox;

// The device tab: spectrometer and light-source controls and the collect
// commands. This form holds the spectrometer selector and answers the calls the
// main window makes at shutdown: stopping and waiting for the acquisition
// thread, and switching the configured light source off.
class DevicePanel : public QWidget
{
    Q_OBJECT
public:
    explicit DevicePanel(QWidget *parent = nullptr);

    // The spectrometer selector; its current text is the selected device key.
    NoWheelComboBox *deviceCombo = nullptr;
    // The acquisition thread the panel drives; nullptr while it has none.
    CollectThread *collectThread = nullptr;
    // The back ends of the external lasers (the program's drivers).
    LaserDrivers laserDrivers;

    // Asks the running acquisition to end.
    void stopCollect();
    // Waits until the acquisition thread has ended; false when it was still
    // running after timeoutMs. True at once without a thread.
    bool waitForCollectStop(int timeoutMs);
    // With off: switches the light source of the "laser" setting off and
    // releases its device. Nothing while an acquisition runs: it switches its
    // light itself and off on its way out.
    void setLaserOff(bool off);
};
