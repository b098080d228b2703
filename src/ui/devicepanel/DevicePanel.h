#pragma once

#include <QWidget>

class NoWheelComboBox;

// The device tab: spectrometer and light-source controls and the collect
// commands. This form holds the spectrometer selector and answers the calls the
// main window makes at shutdown; the controls and the acquisition thread arrive
// with the device panel itself.
class DevicePanel : public QWidget
{
    Q_OBJECT
public:
    explicit DevicePanel(QWidget *parent = nullptr);

    // The spectrometer selector; its current text is the selected device key.
    NoWheelComboBox *deviceCombo = nullptr;

    // Asks the running acquisition to end.
    void stopCollect();
    // Waits until the acquisition thread has ended; false when it was still
    // running after timeoutMs.
    bool waitForCollectStop(int timeoutMs);
    // Switches the light source off.
    void setLaserOff(bool off);
};
