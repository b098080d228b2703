// The device panel's acquisition and trigger modes: the mode row, the external-trigger delay and
// plotting interval, and the xenon flash per acquisition.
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
void DevicePanel::handOnTriggerMode(int mode)
{
    deviceSession->threadSettings().setTriggerMode(mode);
    workbench.setTriggerMode(mode);
}

void DevicePanel::TriggerModeXENON(bool on)
{
    deviceSession->setXenonBoxChecked(on);
    for (QWidget *w : std::initializer_list<QWidget *>{hiddenUi.xenonDelaySpin1, hiddenUi.xenonDelaySpin2, modeUi.xenonCountSpin})
        w->setEnabled(on);
    if (on) {
        ConfigManager::getInstance()->setXNeonCount(modeUi.xenonCountSpin->value(), deviceSettingsName());
        delayTimeChange();
    }
    const int d = modeUi.collectModeCombo->currentData().toInt();
    deviceSession->threadSettings().setTriggerMode(on ? d + 1 : d);
}

void DevicePanel::delayTimeChange()
{
    if (!modeUi.xenonFlashCountBox->isChecked() || !deviceSession->hasThread())
        return;
    const QString delayText = hiddenUi.xenonDelaySpin1->text();
    const QString holdText = hiddenUi.xenonDelaySpin2->text();
    const QString countText = modeUi.xenonCountSpin->text();
    waitProcessingEvents(FixedWaits::ms(XenonTimingPauseMs));
    if (delayText.isEmpty()) {
        Prompter::instance()->information(this, tr("问题"), tr("延迟时间不正确"), QMessageBox::Ok);
        return;
    }
    if (holdText.isEmpty()) {
        Prompter::instance()->information(this, tr("问题"), tr("保持时间不正确"), QMessageBox::Ok);
        return;
    }
    const int flashes = countText.toInt();
    const XenonTiming timing =
        xenonTiming(uint32_t(getIntegrationTimeUs()), flashes, delayText.toUInt(), holdText.toUInt());
    ConfigManager::getInstance()->setXNeonCount(flashes, deviceSettingsName());
    deviceSession->threadSettings().setTriggerDelay(int(timing.delay), int(timing.hold / 10), flashes);
    waitProcessingEvents(FixedWaits::ms(XenonTimingPauseMs));
}

void DevicePanel::TriggerModeNormal(bool on)
{
    if (!on)
        return;
    deviceSession->threadSettings().setTriggerMode(TriggerNormal);
    {
        // Free running stays: the box's own slot would hand the row's mode again.
        const QSignalBlocker blocker(modeUi.xenonFlashCountBox);
        modeUi.xenonFlashCountBox->setChecked(false);
    }
    deviceSession->setXenonBoxChecked(false);
    for (QWidget *w : std::initializer_list<QWidget *>{hiddenUi.xenonDelaySpin1, hiddenUi.xenonDelaySpin2, modeUi.xenonCountSpin})
        w->setEnabled(false);
    modeUi.triggerDelaySpin->setEnabled(false);
}

void DevicePanel::CCDdelayTimeChange()
{
    deviceSession->threadSettings().setCcdDelay(modeUi.triggerDelaySpin->value());
}

void DevicePanel::connectModeControls()
{
    connect(modeUi.triggerDelaySpin, qOverload<int>(&QSpinBox::valueChanged), this, &DevicePanel::CCDdelayTimeChange);
    connect(modeUi.xenonFlashCountBox, &QCheckBox::toggled, this, &DevicePanel::TriggerModeXENON);
    connect(modeUi.collectModeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int row) {
        const int d = modeUi.collectModeCombo->itemData(row).toInt();
        const bool network = networkDeviceSelected(*this);
        if (d == TriggerHighSpeedExternal && !network) {
            Prompter::instance()->warning(this, tr("确定"), tr("仅网络设备支持高速外触发模式"), QMessageBox::Ok);
            modeUi.collectModeCombo->setCurrentIndex(0);
            return;
        }
        const int triggerMode = triggerModeNumber(d, modeUi.xenonFlashCountBox->isChecked());

        const bool ext = d == TriggerExternal || d == TriggerExternalFlash || d == TriggerAsyncResetExternal
                         || d == TriggerAsyncResetExternalFlash;
        for (QWidget *w : std::initializer_list<QWidget *>{modeUi.triggerDelaySpin, modeUi.triggerDelayUnitCombo, modeUi.drawIntervalCombo}) {
            w->setEnabled(ext);
            w->setVisible(ext);
        }
        modeUi.triggerDelayLabel->setVisible(ext);
        modeUi.drawIntervalLabel->setVisible(ext);
        hosts.chrome->setActionVisible(tr("复位"), ext);
        setActionEnabled(*this, tr("复位"), ext);
        if (spectrometerUi.deviceCombo->count() > 0)
            setActionEnabled(*this, tr("单次"), !(d == TriggerHighSpeedExternal && network));
        modeUi.xenonFlashCountBox->setEnabled(d != TriggerHighSpeed);
        modeUi.xenonCountSpin->setEnabled(d != TriggerHighSpeed);

        const bool collecting = deviceSession->acquiring();
        switch (d) {
        case TriggerNormal:
            for (QWidget *w : std::initializer_list<QWidget *>{spectrometerUi.hardAverageSpin, hiddenUi.softAverageSpin, spectrometerUi.boxcarSpin})
                w->setEnabled(true);
            if (collecting)
                hosts.modes->cancelExternalTriggers();
            handOnTriggerMode(triggerMode);
            break;
        case TriggerHighSpeed:
            setActionEnabled(*this, tr("单次"), !network);
            if (collecting)
                hosts.modes->cancelExternalTriggers();
            handOnTriggerMode(triggerMode);
            break;
        case TriggerExternal:
        case TriggerAsyncResetExternal:
        case TriggerHighSpeedExternal:
            if (Prompter::instance()->question(this, tr("确定"),
                                               tr("【外部触发模式】会造成光谱仪停滞，且持续等待外部触发，确认继续？"),
                                               QMessageBox::Yes | QMessageBox::No)
                != QMessageBox::Yes) {
                // Row 0 runs this slot again and restores free running.
                modeUi.collectModeCombo->setCurrentIndex(0);
                return;
            }
            deviceSession->threadSettings().setCcdDelay(modeUi.triggerDelaySpin->value());
            handOnTriggerMode(triggerMode);
            break;
        default:
            modeUi.collectModeCombo->setCurrentIndex(0);
            break;
        }
    });
    // The plot-interval row: the thread plots one frame in so many (the item's data).
    connect(modeUi.drawIntervalCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) {
                // "不绘图" (-1) reads as all bits set; the thread keeps 16 of them.
                deviceSession->threadSettings().setDisplayEveryNFrames(uint16_t(modeUi.drawIntervalCombo->itemData(index).toUInt()));
            });
    connect(spectrometerUi.shutterCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &DevicePanel::setShutterInterface);
    connect(hiddenUi.xenonDelaySpin1, qOverload<int>(&QSpinBox::valueChanged), this, &DevicePanel::delayTimeChange);
    connect(hiddenUi.xenonDelaySpin2, qOverload<int>(&QSpinBox::valueChanged), this, &DevicePanel::delayTimeChange);
    connect(hiddenUi.averageModeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &DevicePanel::averageModeChange);
}
