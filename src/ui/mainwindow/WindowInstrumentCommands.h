#pragma once

#include "ui/mainwindow/WindowCommandHost.h"

#include <QObject>
#include <QPointer>

#include <memory>

class CameraSettingsWidget;
class DevicePanel;
class MicroscopeWidget;
class MovingPlatform;
class PanoramaCamera;
class PeriodCollectWidget;
class QTabWidget;
class SerialPort;
class SlopeGraphWidget;
class ToupCameraThread;
class WidgetGray;
class WorkbenchState;

// The window's pages the instrument commands work on, all made before the commands and outliving
// them.
struct InstrumentCommandPages
{
    // The selected device, its session and its light controls.
    DevicePanel &devicePanel;
    // The period page, whose run refuses a firmware upgrade.
    PeriodCollectWidget &periodPage;
    // The side tabs the power supply and the stage pages come and go in.
    QTabWidget &leftTabs;
    QTabWidget &rightTabs;
    // The camera settings dialog.
    CameraSettingsWidget &cameraSettings;
    // The stage panel and the two pages a stage kind brings.
    MicroscopeWidget &stagePanel;
    SlopeGraphWidget &concentrationPage;
    WidgetGray &hyperspectralPage;
};

// The window's commands for the instruments around the spectrometers and for the spectrometers'
// own settings: the working modes of several spectrometers, the firmware and version commands,
// the laser's time and delay, the temperature, the power supply, the temperature stage, the
// trigger board, the LED, the camera and the stage kinds.
class WindowInstrumentCommands : public QObject
{
    Q_OBJECT
public:
    // Everything handed must outlive the commands (the window owns them all).
    WindowInstrumentCommands(QWidget &window, const InstrumentCommandPages &pages, const WindowActionRows &actions,
                             WorkbenchState &workbench, ToupCameraThread &camera, MovingPlatform &stage);
    ~WindowInstrumentCommands() override;

    // What is made after the commands: the marks of the working modes of several spectrometers
    // these commands set ("地物模式 顺序依次采集", "LIBS模式 对外发出触发信号", "LIBS模式 接受外部触发信号")
    // and the panorama window.
    void setParallelModeActions(QAction *sequential, QAction *triggerOut, QAction *triggerIn);
    void setPanoramaCamera(PanoramaCamera *panoramaWindow);
    // The trigger board window once made (null before its first command).
    QWidget *triggerBoardPage() const;
    // The power supply's page goes, and its outputs off with it (at the quit).
    void closePowerSupplyPage();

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
    const InstrumentCommandPages pages;
    const WindowActionRows &actions;
    WorkbenchState &workbench;
    ToupCameraThread &camera;
    MovingPlatform &stage;
    struct ParallelModeActions
    {
        QAction *sequential = nullptr;
        QAction *triggerOut = nullptr;
        QAction *triggerIn = nullptr;
    };
    ParallelModeActions parallelMarks;
    QPointer<PanoramaCamera> panorama;
    // The power-supply page while "IT6322电源控制" is checked, and the serial line it talks over
    // (made on first use, kept so the quit can switch the outputs off).
    std::unique_ptr<SerialPort> powerSupplyPort;
    QPointer<QWidget> powerControlPage;
    // The trigger board window, made on its first command.
    QPointer<QWidget> triggerBoardWindow;
};
