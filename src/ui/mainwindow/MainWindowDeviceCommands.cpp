// The window's commands for the spectrometers as a set and for the instruments around them: stored
// settings after a scan, network spectrometers, the working modes of several spectrometers, the
// firmware and version commands, the laser's time and delay, the temperature, the power supply,
// the temperature stage, the trigger board, the LED, the camera and the stage kinds, and the
// stage panel's scan point as the measurement stores it.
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
#include "devices/spectrometer/DataSyncManager.h"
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
// The rated life of a Raman laser, in hours.
constexpr int RatedLaserHours = 5000;
// The shortest switch-on delay of the laser, in milliseconds.
constexpr int ShortestLaserDelayMs = 50;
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
        devices.setIntegrationTime(key, uint32_t(store->getUsIntegration(key)));
        waitProcessingEvents(pause);
        devices.setBoxcar(key, store->getBoxcar(key));
        waitProcessingEvents(pause);
        devices.setHardAverage(key, store->getAvgCountHard(key));
        waitProcessingEvents(pause);
        devices.setSoftAverage(key, store->getAvgCount(key));
    }
    StartupMarks::mark("stored device settings applied");
}

void MainWindow::onAddNetworkDeviceTriggered()
{
    SessionSpectrometers &devices = ui.devicePanel->session().spectrometers();
    devices.closeAll(SpectrometerKindNetwork);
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
            devices.rebuildSynchronisedSet(ConfigManager::getInstance()->getSplicePoints(keys.size() - 1));
            if (const std::shared_ptr<DataSyncManager> sync = devices.synchronisedSet())
                keys = sync->getDeviceKeys();
        }
        devices.readCorrectionData();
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

namespace {
void markParallelMode(QAction *checked, std::initializer_list<QAction *> entries)
{
    for (QAction *action : entries)
        action->setChecked(action == checked);
}
} // namespace

void MainWindow::parallelConnectionAllMasterFunc()
{
    markParallelMode(ui.sequentialCollectAct, {ui.sequentialCollectAct, ui.libsTriggerOutAct, ui.libsTriggerInAct});
    ConfigManager::getInstance()->setSpecParallelMode(SyncSequential);
    Prompter::instance()->information(this, tr("成功"), tr("请拔下光谱仪设备电源，重启光谱仪，同时重启软件后才能生效"));
}

void MainWindow::parallelConnectionFirstMasterFunc()
{
    markParallelMode(ui.libsTriggerOutAct, {ui.sequentialCollectAct, ui.libsTriggerOutAct, ui.libsTriggerInAct});
    ConfigManager::getInstance()->setSpecParallelMode(SyncFirstMaster);
    Prompter::instance()->information(this, tr("成功"), tr("请拔下光谱仪设备电源，重启光谱仪，同时重启软件后才能生效"));
}

void MainWindow::parallelConnectionAllSlaveFunc()
{
    markParallelMode(ui.libsTriggerInAct, {ui.sequentialCollectAct, ui.libsTriggerOutAct, ui.libsTriggerInAct});
    ConfigManager::getInstance()->setSpecParallelMode(SyncAllSlaves);
    Prompter::instance()->information(this, tr("成功"), tr("请拔下光谱仪设备电源，重启光谱仪，同时重启软件后才能生效"));
}

void MainWindow::parallelConnectionSingleMasterFunc() {}

void MainWindow::multiSpectrumFunc()
{
    ConfigManager *store = ConfigManager::getInstance();
    const bool on = store->getMultiSpectrum() <= 0;
    store->setMultiSpectrum(on ? 2 : 0);
    action(WindowAction::multiSpectrumAct)->setChecked(on);
    ui.devicePanel->session().threadSettings().setMultiSpectrumCount(on ? 2 : 0);
}

void MainWindow::onSpectrumFirmwareUpgradesTriggered(bool)
{
    Prompter *prompter = Prompter::instance();
    if (ui.devicePanel->session().acquisitionRunning()) {
        prompter->question(this, tr("问题"), tr("正在采集光谱，请先停止采集后再进行操作"));
        return;
    }
    if (ui.periodCollectWidget && ui.periodCollectWidget->collectMode != 0) {
        prompter->question(this, tr("问题"), tr("正在周期性采集，请先停止采集后再进行操作"));
        return;
    }
    FirmwareUpgradesDialog dialog(ui.devicePanel->selectedDeviceKey(), this);
    dialog.setModal(true);
    prompter->execDialog(&dialog);
}

void MainWindow::help()
{
    const QString key = ui.devicePanel->selectedDeviceKey();
    const SessionSpectrometers &devices = ui.devicePanel->session().spectrometers();
    char stm[20] = {};
    char fpga[20] = {};
    devices.stm32Version(key, stm, sizeof stm);
    devices.fpgaVersion(key, fpga, sizeof fpga);
    // A reply that fills the buffer has no terminator of its own.
    const QString stmText = QString::fromLatin1(stm, int(qstrnlen(stm, sizeof stm)));
    const QString fpgaText = QString::fromLatin1(fpga, int(qstrnlen(fpga, sizeof fpga)));
    Prompter::instance()->information(
        this, tr("设备版本号"),
        QStringLiteral("STM %1: %2\n\nFPGA %3: %4").arg(tr("版本号"), stmText, tr("版本号"), fpgaText));
}

void MainWindow::serialConnectMenuFunc()
{
    showCommandReport(commandReport.told(ui.devicePanel->serialConnectFunc()));
}

// ---- laser, temperature and delay ---------------------------------------------------------------

void MainWindow::getLaserUsedTime()
{
    const qint64 stored = qint64(ConfigManager::getInstance()->getLaserTime());
    const qint64 used = workbench->laserUseSeconds() > 0 ? workbench->laserUseSeconds() : 0;
    const qint64 totalHours = (stored + used) / 3600;
    const qint64 remainingHours = RatedLaserHours - totalHours;
    const QString text = tr("本次使用时间:   ") + QString::number(used / 60) + tr("   分钟\n\n\n") +
                         tr("激光器总共使用时间:   ") + QString::number(totalHours) + tr("   小时\n\n\n") +
                         tr("激光器剩余使用时间:   ") + QString::number(remainingHours) + tr("   小时");
    Prompter::instance()->information(this, tr("激光器使用时间"), text);
}

void MainWindow::getTemperture()
{
    float value = 0.0f;
    const int result = ui.devicePanel->session().spectrometers().temperature(ui.devicePanel->selectedDeviceKey(), &value);
    // A failed read is told as such rather than shown as a reading of 0 ℃.
    if (result != 0) {
        Prompter::instance()->warning(this, tr("当前环境温度"), tr("获取温度失败！"));
        return;
    }
    Prompter::instance()->information(this, tr("当前环境温度"),
                                      tr("当前环境温度: ") + QString::number(double(value), 'g', 6) + QStringLiteral("℃"));
}

void MainWindow::laserDelayOpenFunc()
{
    ConfigManager *store = ConfigManager::getInstance();
    VirtualKeyboardDialog keypad(1, tr("延时设置"), store->getLaserDelayOpen(), this);
    keypad.setModal(true);
    Prompter::instance()->execDialog(&keypad);
    if (!keypad.accepted)
        return;
    bool ok = false;
    int delay = keypad.result.toInt(&ok, 10);
    if (!ok)
        delay = 0;
    store->setLaserDelayOpen(qMax(delay, ShortestLaserDelayMs));
}

// ---- instruments --------------------------------------------------------------------------------

void MainWindow::onContorlPower()
{
    if (action(WindowAction::powerControlAct)->isChecked()) {
        if (!hosts.powerSupplyPort)
            hosts.powerSupplyPort = std::make_unique<SerialPort>();
        auto *panel = new PowerControl(*hosts.powerSupplyPort);
        Prompter::instance()->information(this, tr("注意"), tr("本功能仅适用于 IT6322A 可编程电源设备！！！"));
        ui.leftTabWidget->addTab(panel, tr("IT6322控制"));
        ui.powerControlPage = panel;
        return;
    }
    if (ui.powerControlPage) {
        const int index = ui.leftTabWidget->indexOf(ui.powerControlPage);
        if (index >= 0)
            ui.leftTabWidget->removeTab(index);
        delete ui.powerControlPage.data();
    }
}

void MainWindow::onConstantTempStationClick()
{
    auto *station = new ConstantTempStationWidget(nullptr);
    station->setAttribute(Qt::WA_DeleteOnClose);
    station->show();
}

void MainWindow::onPulseBoardFunc()
{
    if (!ui.triggerBoardPage)
        ui.triggerBoardPage = new TriggerWidgetMgr(ui.devicePanel->session().accessories().triggerBoards(), nullptr);
    ui.triggerBoardPage->showNormal();
}

void MainWindow::openLEDFunc()
{
    ui.devicePanel->switchToLedMode();
}

// ---- camera -------------------------------------------------------------------------------------

void MainWindow::openCameraFunc()
{
    ToupCameraThread *camera = microscopeCamera.get();
    if (camera->isCameraOpen()) {
        Prompter::instance()->critical(this, tr("错误"), tr("摄像头已经打开，请在二轴电机，或者三轴电机页面中查看"));
        return;
    }
    camera->stopCamera();
    camera->openCamera(0);
}

void MainWindow::openCameraSettings()
{
    if (ui.cameraSettingsWidget) {
        ui.cameraSettingsWidget->setModal(true);
        Prompter::instance()->execDialog(ui.cameraSettingsWidget);
    }
}

void MainWindow::savePanoramaImg()
{
    if (ui.panoramaCamera && microscopeCamera->isCameraOpen())
        ui.panoramaCamera->show();
}

// ---- stage kinds --------------------------------------------------------------------------------

void MainWindow::chooseStageKind(int kind, QAction *own)
{
    ConfigManager *store = ConfigManager::getInstance();
    if (own->isChecked()) {
        store->setMotorAxisType(kind);
    } else {
        store->setMotorAxisType(0);
        action(WindowAction::singleMotorAct)->setChecked(false);
        if (kind == 2)
            action(WindowAction::twoMotorAct)->setChecked(false);
    }
    for (QAction *other : {action(WindowAction::singleMotorAct), action(WindowAction::twoMotorAct),
                           action(WindowAction::microscopeRunningModeAct)})
        if (other != own)
            other->setChecked(false);
    own->setCheckable(true);
    auto removePage = [](QTabWidget *tabs, QWidget *page) {
        const int index = page ? tabs->indexOf(page) : -1;
        if (index >= 0)
            tabs->removeTab(index);
    };
    if (store->getMotorAxisType() == kind) {
        own->setChecked(true);
        ui.leftTabWidget->addTab(ui.microscopeWidget, tr("显微镜"));
        if (kind == 1) {
            ui.rightTabWidget->addTab(ui.slopeGraphWidget, tr("浓度"));
            removePage(ui.rightTabWidget, ui.widgetGray);
        } else {
            ui.rightTabWidget->addTab(ui.widgetGray, tr("高光谱"));
            removePage(ui.rightTabWidget, ui.slopeGraphWidget);
        }
        // The pages the stage brings come into view: at the end of the tab bars they would stand
        // out of sight.
        ui.leftTabWidget->setCurrentWidget(ui.microscopeWidget);
        ui.rightTabWidget->setCurrentWidget(kind == 1 ? static_cast<QWidget *>(ui.slopeGraphWidget)
                                                      : static_cast<QWidget *>(ui.widgetGray));
        // The stage open so far was for the kind chosen before: this one is opened anew.
        ui.microscopeWidget->startPlatformInit();
        return;
    }
    own->setChecked(false);
    removePage(ui.leftTabWidget, ui.microscopeWidget);
    removePage(ui.rightTabWidget, ui.slopeGraphWidget);
    removePage(ui.rightTabWidget, ui.widgetGray);
}

void MainWindow::openSingleMotor()
{
    chooseStageKind(1, action(WindowAction::singleMotorAct));
}

void MainWindow::openTwoMotor()
{
    chooseStageKind(2, action(WindowAction::twoMotorAct));
}

void MainWindow::maxZPositionFunc()
{
    Prompter *prompter = Prompter::instance();
    if (prompter->question(this, tr("确定"),
                           tr("请把Z轴调节到物镜和被测物最近的距离，然后点击确定按钮，把当前位置保存为最近位置，或者取消本次操作"),
                           QMessageBox::Yes | QMessageBox::No) == QMessageBox::No)
        return;
    MovingPlatform *stage = sampleStage.get();
    // Without the stage there is no position to keep; storing one would mislead the focus guard.
    if (!stage->isConnected()) {
        prompter->warning(this, tr("警告"), tr("平台未连接，未保存Z轴位置"));
        return;
    }
    ConfigManager::getInstance()->setMaxZPosition(double(stage->getPosition(2)));
    prompter->question(this, tr("确定"), tr("已经把当前Z轴位置保存为最近的距离。"), QMessageBox::Yes | QMessageBox::No);
}

void MainWindow::relativeIrradianceFunc() {}

void MainWindow::uniformityFunc() {}


