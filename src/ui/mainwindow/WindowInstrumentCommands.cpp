// The window's commands for the instruments around the spectrometers and the spectrometers' own
// settings (WindowInstrumentCommands.h).
#include "ui/mainwindow/WindowInstrumentCommands.h"

#include "app/StartupMarks.h"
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

#include <QCoreApplication>

namespace {
// The window's texts keep their translation context, whichever group of commands shows them.
QString instrumentText(const char *source) { return QCoreApplication::translate("MainWindow", source); }

// The rated life of a Raman laser, in hours.
constexpr int RatedLaserHours = 5000;
// The shortest switch-on delay of the laser, in milliseconds.
constexpr int ShortestLaserDelayMs = 50;

// Leaves only the chosen entry marked by comparing each one with it, whatever was marked before.
// Null entries are skipped, and a null `checked` clears every mark. setChecked() emits toggled()
// but not triggered(), so a slot connected to triggered() is not run again from here.
void markParallelMode(QAction *checked, std::initializer_list<QAction *> entries)
{
    for (QAction *action : entries)
        if (action)
            action->setChecked(action == checked);
}
} // namespace

WindowInstrumentCommands::WindowInstrumentCommands(QWidget &window, const InstrumentCommandPages &pages,
                                                   const WindowActionRows &actions, WorkbenchState &workbench,
                                                   ToupCameraThread &camera, MovingPlatform &stage)
    : window(window), pages(pages), actions(actions), workbench(workbench), camera(camera), stage(stage)
{
}

// Defined here, where SerialPort is a complete type, because destroying the owned serial port
// needs its full definition.
WindowInstrumentCommands::~WindowInstrumentCommands() = default;

void WindowInstrumentCommands::setParallelModeActions(QAction *sequential, QAction *triggerOut, QAction *triggerIn)
{
    parallelMarks = {sequential, triggerOut, triggerIn};
}

void WindowInstrumentCommands::setPanoramaCamera(PanoramaCamera *panoramaWindow)
{
    // With a null window here, savePanoramaImg() does nothing.
    panorama = panoramaWindow;
}

QWidget *WindowInstrumentCommands::triggerBoardPage() const
{
    // Null until onPulseBoardFunc() has made the window, and null again once that window is
    // deleted, since the guarded pointer follows its life.
    return triggerBoardWindow.data();
}

// Takes the power supply page out of the tabs and deletes it. Deleting clears the guarded pointer,
// so a second call returns at the first test. The serial port object is kept, and the next page
// opened by onContorlPower() works on the same one.
void WindowInstrumentCommands::closePowerSupplyPage()
{
    if (!powerControlPage)
        return;
    // removeTab() only takes the page out of the bar and does not delete it, hence the separate
    // delete below.
    const int index = pages.leftTabs.indexOf(powerControlPage);
    if (index >= 0)
        pages.leftTabs.removeTab(index);
    delete powerControlPage.data();
}

void WindowInstrumentCommands::parallelConnectionAllMasterFunc()
{
    markParallelMode(parallelMarks.sequential, {parallelMarks.sequential, parallelMarks.triggerOut, parallelMarks.triggerIn});
    // The mode is only stored here and nothing is sent to the running session; as the message
    // tells the operator, it takes effect after the spectrometer and the program are restarted.
    ConfigManager::getInstance()->setSpecParallelMode(SyncSequential);
    Prompter::instance()->information(&window, instrumentText("成功"), instrumentText("请拔下光谱仪设备电源，重启光谱仪，同时重启软件后才能生效"));
}

void WindowInstrumentCommands::parallelConnectionFirstMasterFunc()
{
    // Mark and stored code must name the same mode; these two are all that sets the three commands
    // apart.
    markParallelMode(parallelMarks.triggerOut, {parallelMarks.sequential, parallelMarks.triggerOut, parallelMarks.triggerIn});
    ConfigManager::getInstance()->setSpecParallelMode(SyncFirstMaster);
    Prompter::instance()->information(&window, instrumentText("成功"), instrumentText("请拔下光谱仪设备电源，重启光谱仪，同时重启软件后才能生效"));
}

void WindowInstrumentCommands::parallelConnectionAllSlaveFunc()
{
    markParallelMode(parallelMarks.triggerIn, {parallelMarks.sequential, parallelMarks.triggerOut, parallelMarks.triggerIn});
    ConfigManager::getInstance()->setSpecParallelMode(SyncAllSlaves);
    Prompter::instance()->information(&window, instrumentText("成功"), instrumentText("请拔下光谱仪设备电源，重启光谱仪，同时重启软件后才能生效"));
}

void WindowInstrumentCommands::parallelConnectionSingleMasterFunc() {}

void WindowInstrumentCommands::multiSpectrumFunc()
{
    ConfigManager *store = ConfigManager::getInstance();
    // The stored count decides the direction, not the mark of the action. A stored 0 means the
    // click asks for the mode, which is refused below; a stored 2 means it asks to switch off, and
    // 0 is then written to the store and to the session.
    const bool on = store->getMultiSpectrum() <= 0;
    // The spectrometers read one spectrum at a time: the mode would make every acquisition end
    // without a frame. It is refused, and stays off; a mode stored on by an earlier version can
    // still be switched off here.
    if (on) {
        // A click has already flipped the mark of a checkable action by the time its slot runs, so
        // the refusal has to clear it again.
        action(WindowAction::multiSpectrumAct)->setChecked(false);
        Prompter::instance()->information(
            &window, instrumentText("一机多光谱模式"),
            instrumentText("一机多光谱模式不可用：光谱仪每次读取只给出一条光谱，无法分成多条。"));
        return;
    }
    store->setMultiSpectrum(on ? 2 : 0);
    action(WindowAction::multiSpectrumAct)->setChecked(on);
    // The session's thread settings hold a count of their own, so they must be given the same
    // value as the store.
    pages.devicePanel.session().threadSettings().setMultiSpectrumCount(on ? 2 : 0);
}

void WindowInstrumentCommands::onSpectrumFirmwareUpgradesTriggered(bool)
{
    Prompter *prompter = Prompter::instance();
    if (pages.devicePanel.session().status().acquisitionRunning()) {
        prompter->warning(&window, instrumentText("光谱仪固件升级"), instrumentText("正在采集光谱，请先停止采集后再进行操作"));
        return;
    }
    // Checked apart from the running acquisition: a collectMode other than 0 refuses the upgrade
    // even when no acquisition is running at that moment.
    if (pages.periodPage.collectMode != 0) {
        prompter->warning(&window, instrumentText("光谱仪固件升级"), instrumentText("正在周期性采集，请先停止采集后再进行操作"));
        return;
    }
    // The device key is read only after both refusals and handed over once, so the dialog is made
    // for the spectrometer selected at this moment.
    FirmwareUpgradesDialog dialog(pages.devicePanel.selectedDeviceKey(), &window);
    dialog.setModal(true);
    prompter->execDialog(&dialog);
}

void WindowInstrumentCommands::help()
{
    const QString key = pages.devicePanel.selectedDeviceKey();
    const SessionSpectrometers &devices = pages.devicePanel.session().spectrometers();
    // The buffers start zeroed and the results of the two reads are not looked at, so a version
    // that was not filled in appears as empty text in the message.
    char stm[20] = {};
    char fpga[20] = {};
    devices.stm32Version(key, stm, sizeof stm);
    devices.fpgaVersion(key, fpga, sizeof fpga);
    // A reply that fills the buffer has no terminator of its own.
    const QString stmText = QString::fromLatin1(stm, int(qstrnlen(stm, sizeof stm)));
    const QString fpgaText = QString::fromLatin1(fpga, int(qstrnlen(fpga, sizeof fpga)));
    Prompter::instance()->information(
        &window, instrumentText("设备版本号"),
        QStringLiteral("STM %1: %2\n\nFPGA %3: %4").arg(instrumentText("版本号"), stmText, instrumentText("版本号"), fpgaText));
}

void WindowInstrumentCommands::getLaserUsedTime()
{
    const qint64 stored = qint64(ConfigManager::getInstance()->getLaserTime());
    // A negative session count is taken as 0, so it cannot reduce the stored total.
    const qint64 used = workbench.laserUseSeconds() > 0 ? workbench.laserUseSeconds() : 0;
    // Both times are in seconds and are added before the division, so that part hours count
    // together. With 5400 s stored and 1800 s used now, the sum of 7200 s gives 2 hours in total,
    // 4998 remaining and 30 minutes for this session; dividing each time first would give 1 hour.
    const qint64 totalHours = (stored + used) / 3600;
    const qint64 remainingHours = RatedLaserHours - totalHours;
    const QString text = instrumentText("本次使用时间:   ") + QString::number(used / 60) + instrumentText("   分钟\n\n\n") +
                         instrumentText("激光器总共使用时间:   ") + QString::number(totalHours) + instrumentText("   小时\n\n\n") +
                         instrumentText("激光器剩余使用时间:   ") + QString::number(remainingHours) + instrumentText("   小时");
    Prompter::instance()->information(&window, instrumentText("激光器使用时间"), text);
}

void WindowInstrumentCommands::getTemperture()
{
    float value = 0.0f;
    const int result = pages.devicePanel.session().spectrometers().temperature(pages.devicePanel.selectedDeviceKey(), &value);
    // A failed read is told as such rather than shown as a reading of 0 ℃.
    if (result != 0) {
        Prompter::instance()->warning(&window, instrumentText("当前环境温度"), instrumentText("获取温度失败！"));
        return;
    }
    // The format keeps six significant digits and drops trailing zeros: 25.123456 is shown as
    // 25.1235 and 25.0 as 25.
    Prompter::instance()->information(&window, instrumentText("当前环境温度"),
                                      instrumentText("当前环境温度: ") + QString::number(double(value), 'g', 6) + QStringLiteral("℃"));
}

void WindowInstrumentCommands::laserDelayOpenFunc()
{
    ConfigManager *store = ConfigManager::getInstance();
    VirtualKeyboardDialog keypad(1, instrumentText("延时设置"), store->getLaserDelayOpen(), &window);
    keypad.setModal(true);
    Prompter::instance()->execDialog(&keypad);
    // A dismissed keypad leaves the stored delay as it was.
    if (!keypad.accepted)
        return;
    bool ok = false;
    int delay = keypad.result.toInt(&ok, 10);
    if (!ok)
        delay = 0;
    // The stored delay is at least 50 ms. An entry of 120 is kept, 20 is raised to 50, and text
    // that is no whole number counts as 0 and so also becomes 50.
    store->setLaserDelayOpen(qMax(delay, ShortestLaserDelayMs));
}

void WindowInstrumentCommands::onContorlPower()
{
    // The click has already changed the mark, so a checked action means open the page and an
    // unchecked one means close it.
    if (action(WindowAction::powerControlAct)->isChecked()) {
        // The port is made at the first opening and kept from then on. The panel is given this
        // object and not a copy of its own, so the port must not be replaced while a page is open.
        if (!powerSupplyPort)
            powerSupplyPort = std::make_unique<SerialPort>();
        auto *panel = new PowerControl(*powerSupplyPort);
        Prompter::instance()->information(&window, instrumentText("注意"), instrumentText("本功能仅适用于 IT6322A 可编程电源设备！！！"));
        // addTab() makes the page a child of the tab widget. The guarded pointer set next is how
        // closePowerSupplyPage() finds the page, or sees that it is already gone.
        pages.leftTabs.addTab(panel, instrumentText("IT6322控制"));
        powerControlPage = panel;
        return;
    }
    closePowerSupplyPage();
}

void WindowInstrumentCommands::onConstantTempStationClick()
{
    auto *station = new ConstantTempStationWidget(nullptr);
    // Each click makes a new window without a parent, so this attribute is what frees it when the
    // operator closes it.
    station->setAttribute(Qt::WA_DeleteOnClose);
    station->show();
}

void WindowInstrumentCommands::onPulseBoardFunc()
{
    // One window is kept and shown again at later clicks; a new one is made only if there is none
    // or the former one was deleted. showNormal() also brings it back from the minimised state.
    if (!triggerBoardWindow)
        triggerBoardWindow = new TriggerWidgetMgr(pages.devicePanel.session().accessories().triggerBoards(), nullptr);
    triggerBoardWindow->showNormal();
}

void WindowInstrumentCommands::openLEDFunc()
{
    pages.devicePanel.lightControls().switchToLedMode();
}

void WindowInstrumentCommands::openCameraFunc()
{
    // A camera that is already open is left running, and the operator is told on which pages to
    // find its picture.
    if (camera.isCameraOpen()) {
        Prompter::instance()->critical(&window, instrumentText("错误"), instrumentText("摄像头已经打开，请在二轴电机，或者三轴电机页面中查看"));
        return;
    }
    camera.stopCamera();
    camera.openCamera(0);
}

void WindowInstrumentCommands::openCameraSettings()
{
    // This dialog belongs to the window's pages and is reused, unlike the firmware dialog, which
    // is made anew for each run.
    pages.cameraSettings.setModal(true);
    Prompter::instance()->execDialog(&pages.cameraSettings);
}

void WindowInstrumentCommands::savePanoramaImg()
{
    // Only shows the panorama window; without that window or an open camera the click has no
    // effect.
    if (panorama && camera.isCameraOpen())
        panorama->show();
}

// Switches a stage kind on or off, according to the mark the click has left on `own`. Kind 1
// brings the stage panel and the concentration page, kind 2 the stage panel and the hyperspectral
// page. Switching off stores 0 and takes all three pages out. The callers must pass the action
// that belongs to the kind, because its mark is both read and set here.
void WindowInstrumentCommands::chooseStageKind(int kind, QAction *own)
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
    // The three commands exclude each other, so choosing one clears the other two. Their slots are
    // not run by this if they are connected to triggered(), so the pages of the former kind must
    // be removed below.
    for (QAction *other : {action(WindowAction::singleMotorAct), action(WindowAction::twoMotorAct),
                           action(WindowAction::microscopeRunningModeAct)})
        if (other != own)
            other->setChecked(false);
    own->setCheckable(true);
    // indexOf() gives -1 for a page that is not in the bar, so a page may be removed whether or
    // not it is shown. The page object itself stays and can be added again later.
    auto removePage = [](QTabWidget &tabs, QWidget *page) {
        const int index = tabs.indexOf(page);
        if (index >= 0)
            tabs.removeTab(index);
    };
    // The stored kind decides the pages. With kind 2 just checked, the store holds 2 and the pages
    // are added; with it unchecked, the store holds 0, the test fails and the removals at the end
    // run.
    if (store->getMotorAxisType() == kind) {
        own->setChecked(true);
        pages.leftTabs.addTab(&pages.stagePanel, instrumentText("显微镜"));
        if (kind == 1) {
            pages.rightTabs.addTab(&pages.concentrationPage, instrumentText("浓度"));
            removePage(pages.rightTabs, &pages.hyperspectralPage);
        } else {
            pages.rightTabs.addTab(&pages.hyperspectralPage, instrumentText("高光谱"));
            removePage(pages.rightTabs, &pages.concentrationPage);
        }
        // The pages the stage brings come into view: at the end of the tab bars they would stand
        // out of sight.
        pages.leftTabs.setCurrentWidget(&pages.stagePanel);
        pages.rightTabs.setCurrentWidget(kind == 1 ? static_cast<QWidget *>(&pages.concentrationPage)
                                                   : static_cast<QWidget *>(&pages.hyperspectralPage));
        // The stage open so far was for the kind chosen before: &window one is opened anew.
        pages.stagePanel.startPlatformInit();
        return;
    }
    own->setChecked(false);
    removePage(pages.leftTabs, &pages.stagePanel);
    removePage(pages.rightTabs, &pages.concentrationPage);
    removePage(pages.rightTabs, &pages.hyperspectralPage);
}

void WindowInstrumentCommands::openSingleMotor()
{
    chooseStageKind(1, action(WindowAction::singleMotorAct));
}

void WindowInstrumentCommands::openTwoMotor()
{
    chooseStageKind(2, action(WindowAction::twoMotorAct));
}

void WindowInstrumentCommands::maxZPositionFunc()
{
    Prompter *prompter = Prompter::instance();
    if (prompter->question(&window, instrumentText("Z轴最大位置设置"),
                           instrumentText("请把Z轴调节到物镜和被测物最近的距离，然后点击确定按钮，把当前位置保存为最近位置，或者取消本次操作"),
                           QMessageBox::Yes | QMessageBox::No) == QMessageBox::No)
        return;
    // Without the stage there is no position to keep; storing one would mislead the focus guard.
    if (!stage.isConnected()) {
        prompter->warning(&window, instrumentText("Z轴最大位置设置"), instrumentText("平台未连接，未保存Z轴位置"));
        return;
    }
    // The position is read after the operator has confirmed, so it is where the stage stands then,
    // not where it stood when the question appeared. Index 2 is the Z axis.
    ConfigManager::getInstance()->setMaxZPosition(double(stage.getPosition(2)));
    // Told, not asked: the position is kept whatever the answer.
    prompter->information(&window, instrumentText("Z轴最大位置设置"), instrumentText("已经把当前Z轴位置保存为最近的距离。"));
}

void WindowInstrumentCommands::relativeIrradianceFunc() {}

void WindowInstrumentCommands::uniformityFunc() {}
