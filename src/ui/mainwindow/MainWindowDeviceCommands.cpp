// The window's commands for the spectrometers as a set: stored settings after a scan, network
// spectrometers, the chosen working mode of several spectrometers and the serial spectrometer (the
// instruments around them are WindowInstrumentCommands').
#include "app/StartupMarks.h"
#include "ui/mainwindow/MainWindow.h"

#include "acquisition/CollectThread.h"
#include "app/ConfigManager.h"
#include "ui/accessories/ConstantTempStationWidget.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/devices/DiscoverNetworkDeviceDialog.h"
#include "ui/devices/FirmwareUpgradesDialog.h"
#include "app/FixedWaits.h"
#include "ui/imaging/MicroscopeWidget.h"
#include "ui/accessories/PinControlWidget.h"
#include "ui/accessories/PowerControl.h"
#include "ui/widgets/Prompter.h"
#include "platform/serialport/SerialPort.h"
#include "ui/imaging/SlopeGraphWidget.h"
#include "devices/spectrometer/SPECTROMETER_DEVICE_INFO.h"
#include "ui/app/VirtualKeyboardDialog.h"
#include "app/WaitProcessingEvents.h"
#include "ui/imaging/WidgetGray.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "ui/accessories/trigger/TriggerWidgetMgr.h"
#include "ui/imaging/BigCameraWidget.h"
#include "ui/imaging/CameraSettingsWidget.h"
#include "ui/imaging/CameraStandardization.h"
#include "ui/imaging/PanoramaCamera.h"
#include "imaging/camera/ToupCameraThread.h"
#include "imaging/stage/MovingPlatform.h"
#include "ui/acquisition/PeriodCollectWidget.h"

#include <QAction>
#include <QActionGroup>
#include <QTabWidget>

namespace {
// The pause after each stored setting reaches a device (the device's pace, through FixedWaits).
constexpr int StoredSettingPauseMs = 200;
} // namespace

// ---- spectrometers as a set ---------------------------------------------------------------------

void MainWindow::applyStoredDeviceSettings()
{
    SessionSpectrometers &devices = ui.devicePanel->session().spectrometers();
    ConfigManager *store = ConfigManager::getInstance();
    const int pause = FixedWaits::pace(StoredSettingPauseMs);
    for (const QString &key : ui.devicePanel->listedDeviceKeys()) {
        // A listed key whose device has closed since is left alone.
        if (!devices.isOpen(key))
            continue;
        devices.writes().setIntegrationTime(key, uint32_t(store->getUsIntegration(key)));
        waitProcessingEvents(pause);
        devices.writes().setBoxcar(key, store->getBoxcar(key));
        waitProcessingEvents(pause);
        devices.writes().setHardAverage(key, store->getAvgCountHard(key));
        waitProcessingEvents(pause);
        devices.writes().setSoftAverage(key, store->getAvgCount(key));
    }
    StartupMarks::mark("stored device settings applied");
}

void MainWindow::onAddNetworkDeviceTriggered()
{
    SessionSpectrometers &devices = ui.devicePanel->session().spectrometers();
    devices.connections().closeAll(SpectrometerKindNetwork);
    {
        DiscoverNetworkDeviceDialog dialog(devices, this);
        dialog.setModal(true);
        Prompter::instance()->execDialog(&dialog);
    }
    QStringList keys = devices.keys();
    workbench->setDeviceCount(keys.size());
    if (!keys.isEmpty()) {
        enableCollectControls();
        for (QAction *action : {action(WindowAction::singleCollectAct), action(WindowAction::continueCollectAct),
                                action(WindowAction::darkCollectAct), action(WindowAction::lightCollectAct),
                                action(WindowAction::signalDarkCollectAct)})
            action->setEnabled(true);
        if (ui.periodCollectWidget)
            ui.periodCollectWidget->enablePeriodStart();
        if (keys.size() >= 2) {
            devices.connections().rebuildSynchronisedSet(ConfigManager::getInstance()->getSplicePoints(keys.size() - 1));
            if (devices.connections().hasSynchronisedSet())
                keys = devices.connections().synchronisedKeys();
        }
        devices.connections().readCorrectionData();
    }
    ui.devicePanel->session().threadSettings().setDeviceCount(workbench->deviceCount());
    // The panel lists the keys in this order and selects the first; its own scan path applies the
    // stored settings and tells the pin panel.
    if (!keys.isEmpty())
        ui.devicePanel->updateSpecDevice(keys);
    applyStoredDeviceSettings();
    ui.pinControlWidget->setSpectrometerList(keys);
}

void MainWindow::multiSpecModeTriggered(QAction *action)
{
    int mode = SyncFirstMaster;
    if (action == ui.libsTriggerOutAct)
        mode = SyncFirstMaster;
    else if (action == ui.libsTriggerInAct)
        mode = SyncAllSlaves;
    else if (action == ui.sequentialCollectAct)
        mode = SyncSequential;
    else if (action == ui.singleSpectrometerAct)
        mode = SyncIndependent;
    else if (action == ui.multiDeviceCollectAct)
        mode = SyncMultiDevice;
    // A mode the devices refused was told and is not kept.
    if (!ui.devicePanel->setSyncMode(mode))
        return;
    ConfigManager::getInstance()->setSpecParallelMode(mode);
    Prompter::instance()->information(this, tr("成功"), tr("请拔下光谱仪设备电源，重启光谱仪，同时重启软件后才能生效"));
}

void MainWindow::serialConnectMenuFunc()
{
    showCommandReport(commandReport.told(ui.devicePanel->serialConnectFunc()));
}
