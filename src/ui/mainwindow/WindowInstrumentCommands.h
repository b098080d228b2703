#pragma once

#include "ui/mainwindow/WindowCommandHost.h"

#include <QObject>

class MovingPlatform;
class ToupCameraThread;
class WorkbenchState;
struct WindowHosts;
class WindowPanels;

// The window's commands for the instruments around the spectrometers and for the spectrometers'
// own settings: the working modes of several spectrometers, the firmware and version commands,
// the laser's time and delay, the temperature, the power supply, the temperature stage, the
// trigger board, the LED, the camera and the stage kinds.
class WindowInstrumentCommands : public QObject
{
    Q_OBJECT
public:
    // Everything handed must outlive the commands (the window owns them all).
    WindowInstrumentCommands(QWidget &window, WindowPanels &pages, WindowHosts &hosts, const WindowActionRows &actions,
                             WorkbenchState &workbench, ToupCameraThread &camera, MovingPlatform &stage);

public Q_SLOTS:
    // The working mode of several spectrometers, stored for the next start.
    void parallelConnectionAllMasterFunc();
    void parallelConnectionFirstMasterFunc();
    void parallelConnectionAllSlaveFunc();
    void parallelConnectionSingleMasterFunc();
    void multiSpectrumFunc();
    // The firmware upgrade, refused while acquiring or during a periodic run.
    void onSpectrumFirmwareUpgradesTriggered(bool checked);
    // The selected device's STM and FPGA versions.
    void help();
    void getLaserUsedTime();
    void getTemperture();
    // The laser's switch-on delay from the keypad.
    void laserDelayOpenFunc();
    void onContorlPower();
    void onConstantTempStationClick();
    void onPulseBoardFunc();
    void openLEDFunc();
    void openCameraFunc();
    void openCameraSettings();
    void savePanoramaImg();
    void openSingleMotor();
    void openTwoMotor();
    void maxZPositionFunc();
    void relativeIrradianceFunc();
    void uniformityFunc();

private:
    QAction *action(WindowAction id) const { return actions[std::size_t(id)]; }
    // One stage kind (1 one-axis, 2 two-axis) chosen or dropped through its action.
    void chooseStageKind(int kind, QAction *own);

    QWidget &window;
    WindowPanels &pages;
    WindowHosts &hosts;
    const WindowActionRows &actions;
    WorkbenchState &workbench;
    ToupCameraThread &camera;
    MovingPlatform &stage;
};
