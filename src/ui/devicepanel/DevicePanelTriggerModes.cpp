// The device panel's acquisition and trigger modes: the mode row, the external-trigger delay and
// plotting interval, and the xenon flash per acquisition.
#include "ui/devicepanel/DevicePanelTriggerModes.h"

#include "ui/devicepanel/DevicePanel.h"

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

bool networkDeviceSelected(const DevicePanel &panel)
{
    const QString key = panel.selectedDeviceKey();
    return !key.isEmpty() && panel.session().spectrometers().isNetwork(key);
}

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
    panel.deviceSession->threadSettings().setTriggerMode(mode);
    panel.workbench.setTriggerMode(mode);
}

void DevicePanelTriggerModes::TriggerModeXENON(bool on)
{
    panel.deviceSession->setXenonBoxChecked(on);
    for (QWidget *w : std::initializer_list<QWidget *>{panel.hiddenUi.xenonDelaySpin1, panel.hiddenUi.xenonDelaySpin2, panel.modeUi.xenonCountSpin})
        w->setEnabled(on);
    if (on) {
        ConfigManager::getInstance()->setXNeonCount(panel.modeUi.xenonCountSpin->value(), panel.deviceSettingsName());
        delayTimeChange();
    }
    const int d = panel.modeUi.collectModeCombo->currentData().toInt();
    panel.deviceSession->threadSettings().setTriggerMode(on ? d + 1 : d);
}

void DevicePanelTriggerModes::delayTimeChange()
{
    if (!panel.modeUi.xenonFlashCountBox->isChecked() || !panel.deviceSession->hasThread())
        return;
    const QString delayText = panel.hiddenUi.xenonDelaySpin1->text();
    const QString holdText = panel.hiddenUi.xenonDelaySpin2->text();
    const QString countText = panel.modeUi.xenonCountSpin->text();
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
    panel.deviceSession->threadSettings().setTriggerDelay(int(timing.delay), int(timing.hold / 10), flashes);
    waitProcessingEvents(FixedWaits::ms(XenonTimingPauseMs));
}

void DevicePanelTriggerModes::TriggerModeNormal(bool on)
{
    if (!on)
        return;
    panel.deviceSession->threadSettings().setTriggerMode(TriggerNormal);
    {
        // Free running stays: the box's own slot would hand the row's mode again.
        const QSignalBlocker blocker(panel.modeUi.xenonFlashCountBox);
        panel.modeUi.xenonFlashCountBox->setChecked(false);
    }
    panel.deviceSession->setXenonBoxChecked(false);
    for (QWidget *w : std::initializer_list<QWidget *>{panel.hiddenUi.xenonDelaySpin1, panel.hiddenUi.xenonDelaySpin2, panel.modeUi.xenonCountSpin})
        w->setEnabled(false);
    panel.modeUi.triggerDelaySpin->setEnabled(false);
}

void DevicePanelTriggerModes::CCDdelayTimeChange()
{
    panel.deviceSession->threadSettings().setCcdDelay(panel.modeUi.triggerDelaySpin->value());
}

void DevicePanelTriggerModes::connectModeControls()
{
    QObject::connect(panel.modeUi.triggerDelaySpin, qOverload<int>(&QSpinBox::valueChanged), &panel, [this] { CCDdelayTimeChange(); });
    QObject::connect(panel.modeUi.xenonFlashCountBox, &QCheckBox::toggled, &panel, [this](bool on) { TriggerModeXENON(on); });
    QObject::connect(panel.modeUi.collectModeCombo, qOverload<int>(&QComboBox::currentIndexChanged), &panel, [this](int row) {
        const int d = panel.modeUi.collectModeCombo->itemData(row).toInt();
        const bool network = networkDeviceSelected(panel);
        if (d == TriggerHighSpeedExternal && !network) {
            Prompter::instance()->warning(&panel, DevicePanel::tr("确定"), DevicePanel::tr("仅网络设备支持高速外触发模式"), QMessageBox::Ok);
            panel.modeUi.collectModeCombo->setCurrentIndex(0);
            return;
        }
        const int triggerMode = triggerModeNumber(d, panel.modeUi.xenonFlashCountBox->isChecked());

        const bool ext = d == TriggerExternal || d == TriggerExternalFlash || d == TriggerAsyncResetExternal
                         || d == TriggerAsyncResetExternalFlash;
        for (QWidget *w : std::initializer_list<QWidget *>{panel.modeUi.triggerDelaySpin, panel.modeUi.triggerDelayUnitCombo, panel.modeUi.drawIntervalCombo}) {
            w->setEnabled(ext);
            w->setVisible(ext);
        }
        panel.modeUi.triggerDelayLabel->setVisible(ext);
        panel.modeUi.drawIntervalLabel->setVisible(ext);
        panel.hosts.chrome->setActionVisible(DevicePanel::tr("复位"), ext);
        setActionEnabled(panel, DevicePanel::tr("复位"), ext);
        if (panel.spectrometerUi.deviceCombo->count() > 0)
            setActionEnabled(panel, DevicePanel::tr("单次"), !(d == TriggerHighSpeedExternal && network));
        panel.modeUi.xenonFlashCountBox->setEnabled(d != TriggerHighSpeed);
        panel.modeUi.xenonCountSpin->setEnabled(d != TriggerHighSpeed);

        const bool collecting = panel.deviceSession->acquiring();
        switch (d) {
        case TriggerNormal:
            for (QWidget *w : std::initializer_list<QWidget *>{panel.spectrometerUi.hardAverageSpin, panel.hiddenUi.softAverageSpin, panel.spectrometerUi.boxcarSpin})
                w->setEnabled(true);
            if (collecting)
                panel.hosts.modes->cancelExternalTriggers();
            handOnTriggerMode(triggerMode);
            break;
        case TriggerHighSpeed:
            setActionEnabled(panel, DevicePanel::tr("单次"), !network);
            if (collecting)
                panel.hosts.modes->cancelExternalTriggers();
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
                panel.modeUi.collectModeCombo->setCurrentIndex(0);
                return;
            }
            panel.deviceSession->threadSettings().setCcdDelay(panel.modeUi.triggerDelaySpin->value());
            handOnTriggerMode(triggerMode);
            break;
        default:
            panel.modeUi.collectModeCombo->setCurrentIndex(0);
            break;
        }
    });
    // The plot-interval row: the thread plots one frame in so many (the item's data).
    QObject::connect(panel.modeUi.drawIntervalCombo, qOverload<int>(&QComboBox::currentIndexChanged), &panel,
            [this](int index) {
                // "不绘图" (-1) reads as all bits set; the thread keeps 16 of them.
                panel.deviceSession->threadSettings().setDisplayEveryNFrames(uint16_t(panel.modeUi.drawIntervalCombo->itemData(index).toUInt()));
            });
    QObject::connect(panel.spectrometerUi.shutterCombo, qOverload<int>(&QComboBox::currentIndexChanged), &panel, [this](int index) { panel.lightControls().setShutterInterface(index); });
    QObject::connect(panel.hiddenUi.xenonDelaySpin1, qOverload<int>(&QSpinBox::valueChanged), &panel, [this] { delayTimeChange(); });
    QObject::connect(panel.hiddenUi.xenonDelaySpin2, qOverload<int>(&QSpinBox::valueChanged), &panel, [this] { delayTimeChange(); });
    QObject::connect(panel.hiddenUi.averageModeCombo, qOverload<int>(&QComboBox::currentIndexChanged), &panel, [this](int index) { panel.integration().averageModeChange(index); });
}

void DevicePanelTriggerModes::showXenonFlashCount(int count)
{
    if (panel.modeUi.xenonCountSpin)
        panel.modeUi.xenonCountSpin->setValue(count);
}

void DevicePanelTriggerModes::setXenonFlashBoxChecked(bool on)
{
    if (panel.modeUi.xenonFlashCountBox)
        panel.modeUi.xenonFlashCountBox->setChecked(on);
}

int DevicePanelTriggerModes::xenonFlashCount() const
{
    return panel.modeUi.xenonCountSpin ? panel.modeUi.xenonCountSpin->value() : 0;
}

bool DevicePanelTriggerModes::xenonFlashBoxChecked() const
{
    return panel.modeUi.xenonFlashCountBox && panel.modeUi.xenonFlashCountBox->isChecked();
}

int DevicePanelTriggerModes::chosenAcquisitionMode() const
{
    return panel.modeUi.collectModeCombo ? panel.modeUi.collectModeCombo->currentData().toInt() : TriggerNormal;
}
