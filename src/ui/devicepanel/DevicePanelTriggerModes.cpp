// The device panel's acquisition and trigger modes: the mode row, the external-trigger delay and
// plotting interval, and the xenon flash per acquisition.
#include "ui/devicepanel/DevicePanelTriggerModes.h"

#include "ui/devicepanel/DevicePanel.h"
#include "ui/devicepanel/DevicePanelHosts.h"
#include "measurement/DeviceSession.h"

#include "acquisition/CollectThread.h"
#include "app/ConfigManager.h"
#include "app/FixedWaits.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "ui/widgets/Prompter.h"
#include "app/WaitProcessingEvents.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>

namespace {
// The pauses around the xenon timing, while events keep flowing.
constexpr int XenonTimingPauseMs = 100;

// Asks the session afresh on each call. With nothing selected the key is empty and the answer is
// false, so the mode handler below treats an empty list like a device that is not on the network.
bool networkDeviceSelected(const DevicePanel &panel)
{
    const QString key = panel.selectedDeviceKey();
    return !key.isEmpty() && panel.session().spectrometers().isNetwork(key);
}

// The action is addressed by its displayed text, so callers pass the translated string, the same
// one they use to show or hide it.
void setActionEnabled(DevicePanel &panel, const QString &text, bool on)
{
    panel.chromeHost().setActionEnabled(text, on);
}
} // namespace

// The mode the devices run in is the workbench's from the moment the thread has it (the thread's
// own view stores it too; a stand-in thread may not). The CCD delay handed on just before is sent
// or kept by the mode in force until then.
void DevicePanelTriggerModes::handOnTriggerMode(int mode)
{
    ui.session->threadSettings().setTriggerMode(mode);
    ui.workbench.setTriggerMode(mode);
}

// Ticking the box stores the flash count and hands on the timing first, the trigger mode last, so
// the timing is on its way before the mode that flashes. Unticking sends just the row's plain
// mode.
void DevicePanelTriggerModes::TriggerModeXENON(bool on)
{
    ui.session->threadInputs().setXenonBoxChecked(on);
    for (QWidget *w : std::initializer_list<QWidget *>{ui.xenonDelay, ui.xenonHold, ui.xenonCount})
        w->setEnabled(on);
    if (on) {
        ConfigManager::getInstance()->setXNeonCount(ui.xenonCount->value(), panel.deviceSettingsName());
        delayTimeChange();
    }
    // Read after delayTimeChange, which lets events run during its pauses: if the operator changes
    // the row meanwhile, the new row counts. A row whose data is n gives n + 1 with the box ticked
    // and n without it.
    const int d = ui.collectMode->currentData().toInt();
    ui.session->threadSettings().setTriggerMode(on ? d + 1 : d);
}

void DevicePanelTriggerModes::delayTimeChange()
{
    // With the box unticked nothing is sent; ticking it calls this method again, so values set in
    // the meantime are picked up then.
    if (!ui.xenonFlashBox->isChecked() || !ui.session->hasThread())
        return;
    // The texts are taken before the pause. A delay or hold edited while events run starts a call
    // of its own and does not change the values of this one.
    const QString delayText = ui.xenonDelay->text();
    const QString holdText = ui.xenonHold->text();
    const QString countText = ui.xenonCount->text();
    waitProcessingEvents(FixedWaits::ms(XenonTimingPauseMs));
    if (delayText.isEmpty()) {
        Prompter::instance()->information(&panel, DevicePanel::tr("问题"), DevicePanel::tr("延迟时间不正确"), QMessageBox::Ok);
        return;
    }
    if (holdText.isEmpty()) {
        Prompter::instance()->information(&panel, DevicePanel::tr("问题"), DevicePanel::tr("保持时间不正确"), QMessageBox::Ok);
        return;
    }
    const int flashes = countText.toInt();
    const XenonTiming timing =
        xenonTiming(uint32_t(panel.getIntegrationTimeUs()), flashes, delayText.toUInt(), holdText.toUInt());
    ConfigManager::getInstance()->setXNeonCount(flashes, panel.deviceSettingsName());
    // The hold goes out in tenths of its computed value, rounded down: 250 becomes 25, and so does
    // 259. The delay is passed on undivided.
    ui.session->threadSettings().setTriggerDelay(int(timing.delay), int(timing.hold / 10), flashes);
    waitProcessingEvents(FixedWaits::ms(XenonTimingPauseMs));
}

// Returns to free running without the xenon flash. Called with false it does nothing, so it can be
// bound to a toggle that also reports switching off.
void DevicePanelTriggerModes::TriggerModeNormal(bool on)
{
    if (!on)
        return;
    ui.session->threadSettings().setTriggerMode(TriggerNormal);
    {
        // Free running stays: the box's own slot would hand the row's mode again.
        const QSignalBlocker blocker(ui.xenonFlashBox);
        ui.xenonFlashBox->setChecked(false);
    }
    // With the box's signal blocked, TriggerModeXENON does not run, so its work for the unticked
    // state is done here: the thread's input is cleared and the timing boxes are greyed.
    ui.session->threadInputs().setXenonBoxChecked(false);
    for (QWidget *w : std::initializer_list<QWidget *>{ui.xenonDelay, ui.xenonHold, ui.xenonCount})
        w->setEnabled(false);
    ui.triggerDelay->setEnabled(false);
}

void DevicePanelTriggerModes::CCDdelayTimeChange()
{
    ui.session->threadSettings().setCcdDelay(ui.triggerDelay->value());
}

// The widget pointers are read while connecting, so the widgets must exist by now. A second call
// would make each handler run twice per change. The panel is the context object: its destruction
// ends the connections.
void DevicePanelTriggerModes::connectModeControls()
{
    QObject::connect(ui.triggerDelay, qOverload<int>(&QSpinBox::valueChanged), &panel, [this] { CCDdelayTimeChange(); });
    QObject::connect(ui.xenonFlashBox, &QCheckBox::toggled, &panel, [this](bool on) { TriggerModeXENON(on); });
    QObject::connect(ui.collectMode, qOverload<int>(&QComboBox::currentIndexChanged), &panel, [this](int row) {
        const int d = ui.collectMode->itemData(row).toInt();
        const bool network = networkDeviceSelected(panel);
        // Refused before anything is handed on. Selecting row 0 runs this slot again for free
        // running, and the return keeps the outer call from going on with the refused row.
        if (d == TriggerHighSpeedExternal && !network) {
            Prompter::instance()->warning(&panel, DevicePanel::tr("确定"), DevicePanel::tr("仅网络设备支持高速外触发模式"), QMessageBox::Ok);
            ui.collectMode->setCurrentIndex(0);
            return;
        }
        const int triggerMode = triggerModeNumber(d, ui.xenonFlashBox->isChecked());

        // The high-speed external mode is not among these, so its row hides the delay, its unit
        // and the plotting interval although it waits for triggers too.
        const bool ext = d == TriggerExternal || d == TriggerExternalFlash || d == TriggerAsyncResetExternal
                         || d == TriggerAsyncResetExternalFlash;
        for (QWidget *w : std::initializer_list<QWidget *>{ui.triggerDelay, ui.triggerDelayUnit, ui.drawInterval}) {
            w->setEnabled(ext);
            w->setVisible(ext);
        }
        ui.triggerDelayLabel->setVisible(ext);
        ui.drawIntervalLabel->setVisible(ext);
        panel.chromeHost().setActionVisible(DevicePanel::tr("复位"), ext);
        setActionEnabled(panel, DevicePanel::tr("复位"), ext);
        // With no spectrometer listed, the single-shot action keeps the state it has.
        if (panel.listedDeviceCount() > 0)
            setActionEnabled(panel, DevicePanel::tr("单次"), !(d == TriggerHighSpeedExternal && network));
        ui.xenonFlashBox->setEnabled(d != TriggerHighSpeed);
        ui.xenonCount->setEnabled(d != TriggerHighSpeed);

        const bool collecting = ui.session->status().acquiring();
        switch (d) {
        case TriggerNormal:
            for (QWidget *w : std::initializer_list<QWidget *>{ui.hardAverage, ui.softAverage, ui.boxcar})
                w->setEnabled(true);
            // Done before the new mode is handed on, and just when an acquisition is running.
            if (collecting)
                ui.modeHost->cancelExternalTriggers();
            handOnTriggerMode(triggerMode);
            break;
        case TriggerHighSpeed:
            // Overrides the general rule above: in high-speed mode a network device offers no
            // single shot.
            setActionEnabled(panel, DevicePanel::tr("单次"), !network);
            if (collecting)
                ui.modeHost->cancelExternalTriggers();
            handOnTriggerMode(triggerMode);
            break;
        case TriggerExternal:
        case TriggerAsyncResetExternal:
        case TriggerHighSpeedExternal:
            if (Prompter::instance()->question(&panel, DevicePanel::tr("确定"),
                                               DevicePanel::tr("【外部触发模式】会造成光谱仪停滞，且持续等待外部触发，确认继续？"),
                                               QMessageBox::Yes | QMessageBox::No)
                != QMessageBox::Yes) {
                // Row 0 runs this slot again and restores free running.
                ui.collectMode->setCurrentIndex(0);
                // Leaves before the delay or the mode of the declined row reaches the thread; the
                // nested run for row 0 has already hidden the trigger controls again.
                return;
            }
            // The spin box reports changes only, so a delay left as it stands has to be handed
            // over here, ahead of the mode.
            ui.session->threadSettings().setCcdDelay(ui.triggerDelay->value());
            handOnTriggerMode(triggerMode);
            break;
        default:
            ui.collectMode->setCurrentIndex(0);
            break;
        }
    });
    // The plot-interval row: the thread plots one frame in so many (the item's data).
    QObject::connect(ui.drawInterval, qOverload<int>(&QComboBox::currentIndexChanged), &panel,
            [this](int index) {
                // "不绘图" (-1) reads as all bits set; the thread keeps 16 of them.
                ui.session->threadSettings().setDisplayEveryNFrames(uint16_t(ui.drawInterval->itemData(index).toUInt()));
            });
    // Shutter and averaging changes belong to other parts of the panel; those parts are looked up
    // when the signal arrives, not while connecting.
    QObject::connect(ui.shutter, qOverload<int>(&QComboBox::currentIndexChanged), &panel, [this](int index) { panel.lightControls().setShutterInterface(index); });
    QObject::connect(ui.xenonDelay, qOverload<int>(&QSpinBox::valueChanged), &panel, [this] { delayTimeChange(); });
    QObject::connect(ui.xenonHold, qOverload<int>(&QSpinBox::valueChanged), &panel, [this] { delayTimeChange(); });
    QObject::connect(ui.averageMode, qOverload<int>(&QComboBox::currentIndexChanged), &panel, [this](int index) { panel.integration().averageModeChange(index); });
}

// Before the panel is built this does nothing. Afterwards the box's range of 1 to 200 applies: 0
// shows as 1, and 300 as 200.
void DevicePanelTriggerModes::showXenonFlashCount(int count)
{
    if (ui.xenonCount)
        ui.xenonCount->setValue(count);
}

// The box reports a toggle only when its state changes, so ticking a ticked box sends no timing
// and no mode again.
void DevicePanelTriggerModes::setXenonFlashBoxChecked(bool on)
{
    if (ui.xenonFlashBox)
        ui.xenonFlashBox->setChecked(on);
}

// The built box starts at 1, so 0 can only mean that it does not exist yet.
int DevicePanelTriggerModes::xenonFlashCount() const
{
    return ui.xenonCount ? ui.xenonCount->value() : 0;
}

bool DevicePanelTriggerModes::xenonFlashBoxChecked() const
{
    return ui.xenonFlashBox && ui.xenonFlashBox->isChecked();
}

// Gives the row's plain mode; a ticked xenon box is not reflected in the number.
int DevicePanelTriggerModes::chosenAcquisitionMode() const
{
    return ui.collectMode ? ui.collectMode->currentData().toInt() : TriggerNormal;
}
