// The device panel's widgets, their initial state and their connections.
#include "ui/devicepanel/DevicePanelWidgets.h"

#include "ui/devicepanel/DevicePanel.h"
#include "measurement/MeasurementStack.h"

#include "acquisition/CollectThread.h"
#include "app/ConfigManager.h"
#include "app/MicrosecondsText.h"
#include "measurement/IntegrationTime.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "ui/widgets/WaitingSpinner.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPair>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <limits>

namespace {
// A radio pair "开启" / "关闭" in an untitled group.
QGroupBox *lampSwitch(QWidget *parent, QRadioButton *&on, QRadioButton *&off)
{
    auto *box = new QGroupBox(parent);
    auto *row = new QHBoxLayout(box);
    on = new QRadioButton(QObject::tr("开启"), box);
    off = new QRadioButton(QObject::tr("关闭"), box);
    row->addWidget(on);
    row->addWidget(off);
    return box;
}
} // namespace

void DevicePanelWidgets::buildGroups(QLayout *layout)
{
    // The laser group "激光器".
    {
        ConfigManager *settings = ConfigManager::getInstance();
        auto *laserGroup = new QGroupBox(DevicePanel::tr("激光器"), &panel);
        auto *laserForm = new QFormLayout(laserGroup);
        panel.laserUi.laserDeviceCombo = new NoWheelComboBox(laserGroup);
        panel.laserUi.laserDeviceCombo->setObjectName(QStringLiteral("laserDeviceCombo"));
        laserForm->addRow(DevicePanel::tr("激 光 器:"), panel.laserUi.laserDeviceCombo);
        panel.laserUi.laserInterfaceCombo = new NoWheelComboBox(laserGroup);
        panel.laserUi.laserInterfaceCombo->addItems({DevicePanel::tr("板载 激光器接口"), DevicePanel::tr("USB 激光器接口"), DevicePanel::tr("532串口 激光器接口"),
                                       DevicePanel::tr("USB转串口 激光器接口"), DevicePanel::tr("手动 激光器接口")});
        panel.laserUi.laserInterfaceCombo->setEnabled(false);
        laserForm->addRow(DevicePanel::tr("激光器类型:"), panel.laserUi.laserInterfaceCombo);
        panel.laserUi.laserWavelengthEdit = new QLineEdit("785.0", laserGroup);
        panel.laserUi.laserWavelengthEdit->setText(QString::number(settings->getLaserWavelength(QString()), 'g', 6));
        laserForm->addRow(DevicePanel::tr("中心波长(nm):"), panel.laserUi.laserWavelengthEdit);
        panel.laserUi.laserPowerSpin = new NoWheelSpinBox(laserGroup);
        panel.laserUi.laserPowerSpin->setRange(0, 500);
        panel.laserUi.laserPowerSpin->setValue(350);
        panel.laserUi.laserPowerSpin->setValue(settings->getLaserPower(QString()));
        laserForm->addRow(DevicePanel::tr("功率(mW):"), panel.laserUi.laserPowerSpin);
        panel.laserUi.laserStatusLabel = new QLabel(DevicePanel::tr("未连接"), laserGroup);
        laserForm->addRow(DevicePanel::tr("状态:"), panel.laserUi.laserStatusLabel);
        auto *switchBox = new QGroupBox(laserGroup);
        auto *switchRow = new QHBoxLayout(switchBox);
        // Three radio buttons side by side fit the panel's width only with slim margins.
        switchRow->setContentsMargins(2, 2, 2, 2);
        switchRow->setSpacing(2);
        panel.laserUi.laserAutoRadio = new QRadioButton(DevicePanel::tr("激光自动"), switchBox);
        panel.laserUi.laserOnRadio = new QRadioButton(DevicePanel::tr("激光常亮"), switchBox);
        panel.laserUi.laserOnRadio->setObjectName(QStringLiteral("laserOnRadio"));
        panel.laserUi.laserOffRadio = new QRadioButton(DevicePanel::tr("激光关闭"), switchBox);
        panel.laserUi.laserOffRadio->setObjectName(QStringLiteral("laserOffRadio"));
        panel.laserUi.laserAutoRadio->setCheckable(true);
        panel.laserUi.laserAutoRadio->setChecked(true);
        for (QRadioButton *radio : {panel.laserUi.laserAutoRadio, panel.laserUi.laserOnRadio, panel.laserUi.laserOffRadio}) {
            radio->setEnabled(false);
            switchRow->addWidget(radio);
        }
        laserForm->addRow(switchBox);
        layout->addWidget(laserGroup);
    }

    // The spectrometer group "光谱仪".
    {
        ConfigManager *settings = ConfigManager::getInstance();
        auto *group = new QGroupBox(DevicePanel::tr("光谱仪"), &panel);
        auto *form = new QFormLayout(group);
        panel.spectrometerUi.deviceCombo = new NoWheelComboBox(group);
        panel.spectrometerUi.deviceCombo->setObjectName(QStringLiteral("deviceCombo"));
        form->addRow(DevicePanel::tr("光 谱 仪:"), panel.spectrometerUi.deviceCombo);

        panel.spectrometerUi.integrationSpin = new NoWheelSpinBox(group);
        panel.spectrometerUi.integrationSpin->setObjectName(QStringLiteral("integrationSpin"));
        panel.spectrometerUi.integrationSpin->setRange(1, 3600000);
        panel.spectrometerUi.integrationSpin->setSingleStep(50);
        panel.spectrometerUi.integrationSpin->setValue(500);
        panel.spectrometerUi.integrationUnitCombo = new NoWheelComboBox(group);
        panel.spectrometerUi.integrationUnitCombo->setObjectName(QStringLiteral("integrationUnitCombo"));
        panel.spectrometerUi.integrationUnitCombo->addItems({"us", "ms", "s", "min.", "h"});
        panel.spectrometerUi.integrationUnitCombo->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
        auto *integrationRow = new QHBoxLayout;
        integrationRow->addWidget(panel.spectrometerUi.integrationSpin);
        integrationRow->addWidget(panel.spectrometerUi.integrationUnitCombo);
        panel.spectrometerUi.integrationUnitNote = new QLabel(group);
        panel.spectrometerUi.integrationUnitNote->setObjectName(QStringLiteral("integrationUnitNote"));
        panel.spectrometerUi.integrationUnitNote->setStyleSheet(QStringLiteral("color: #c05000;"));
        panel.spectrometerUi.integrationUnitNote->hide();
        integrationRow->addWidget(panel.spectrometerUi.integrationUnitNote);
        form->addRow(DevicePanel::tr("积分时间:"), integrationRow);

        panel.spectrometerUi.hardAverageSpin = new NoWheelSpinBox(group);
        panel.spectrometerUi.hardAverageSpin->setObjectName(QStringLiteral("hardAverageSpin"));
        panel.spectrometerUi.hardAverageSpin->setRange(1, 65000);
        panel.spectrometerUi.hardAverageSpin->setValue(1);
        form->addRow(DevicePanel::tr("平均次数:"), panel.spectrometerUi.hardAverageSpin);

        panel.spectrometerUi.boxcarSpin = new NoWheelSpinBox(group);
        panel.spectrometerUi.boxcarSpin->setRange(0, 64);
        panel.spectrometerUi.boxcarSpin->setValue(0);
        form->addRow(DevicePanel::tr("像素平滑:"), panel.spectrometerUi.boxcarSpin);

        panel.spectrometerUi.subsectionIntegralCheck = new QCheckBox(group);
        panel.spectrometerUi.hardSubsectionCheck = new QCheckBox(DevicePanel::tr("硬件"), group);
        panel.spectrometerUi.hardSubsectionCheck->hide();
        auto *subsectionRow = new QHBoxLayout;
        subsectionRow->addWidget(panel.spectrometerUi.subsectionIntegralCheck);
        subsectionRow->addWidget(panel.spectrometerUi.hardSubsectionCheck);
        form->addRow(DevicePanel::tr("累计积分:"), subsectionRow);

        panel.spectrometerUi.exposureSpin = new NoWheelSpinBox(group);
        panel.spectrometerUi.exposureSpin->setRange(1, std::numeric_limits<int>::max());
        panel.spectrometerUi.exposureSpin->setSingleStep(500);
        const unsigned int slice = settings->getMaximumTimeSlice(QString());
        panel.spectrometerUi.exposureSpin->setValue(int(std::min<unsigned int>(slice, unsigned(std::numeric_limits<int>::max()))));
        panel.spectrometerUi.exposureSpin->setToolTip(formatMicroseconds(qint64(slice) * 1000));
        form->addRow(DevicePanel::tr("检测器曝光时间(ms):"), panel.spectrometerUi.exposureSpin);

        panel.spectrometerUi.shutterCombo = new NoWheelComboBox(group);
        panel.spectrometerUi.shutterCombo->addItems({DevicePanel::tr("无光闸"), DevicePanel::tr("光谱仪GPIO1光闸"), DevicePanel::tr("光谱仪GPIO2光闸"), DevicePanel::tr("光谱仪PWM1光闸"),
                                DevicePanel::tr("光谱仪PWM2光闸"), DevicePanel::tr("外部串口光闸")});
        form->addRow(DevicePanel::tr("光闸采暗:"), panel.spectrometerUi.shutterCombo);

        panel.spectrometerUi.autoDarkLabel = new QLabel(DevicePanel::tr("暗光谱基线校准:"), group);
        panel.spectrometerUi.autoDarkCheck = new QCheckBox(group);
        form->addRow(panel.spectrometerUi.autoDarkLabel, panel.spectrometerUi.autoDarkCheck);
        panel.spectrometerUi.linearityLabel = new QLabel(DevicePanel::tr("非线性校准:"), group);
        panel.spectrometerUi.linearityCheck = new QCheckBox(group);
        form->addRow(panel.spectrometerUi.linearityLabel, panel.spectrometerUi.linearityCheck);

        panel.spectrometerUi.ledLabel = new QLabel(DevicePanel::tr("板载LED:"), group);
        panel.spectrometerUi.ledModeCombo = new NoWheelComboBox(group);
        panel.spectrometerUi.ledModeCombo->addItems({DevicePanel::tr("关闭"), DevicePanel::tr("常量"), DevicePanel::tr("自动")});
        panel.spectrometerUi.ledBrightnessSpin = new NoWheelSpinBox(group);
        panel.spectrometerUi.ledBrightnessSpin->setRange(1, 500);
        auto *ledRow = new QHBoxLayout;
        ledRow->addWidget(panel.spectrometerUi.ledModeCombo);
        ledRow->addWidget(panel.spectrometerUi.ledBrightnessSpin);
        form->addRow(panel.spectrometerUi.ledLabel, ledRow);
        panel.spectrometerUi.ledLabel->hide();
        panel.spectrometerUi.ledModeCombo->hide();
        panel.spectrometerUi.ledBrightnessSpin->hide();

        panel.spectrometerUi.autoIntegrationCheck = new QCheckBox(DevicePanel::tr("自动积分时间"), group);
        panel.spectrometerUi.expectedIntensitySpin = new NoWheelSpinBox(group);
        panel.spectrometerUi.expectedIntensitySpin->setRange(1000, 60000);
        panel.spectrometerUi.expectedIntensitySpin->setValue(0);
        panel.spectrometerUi.expectedIntensitySpin->setToolTip(DevicePanel::tr("期望最高强度"));
        panel.spectrometerUi.expectedIntensitySpin->hide();
        form->addRow(panel.spectrometerUi.autoIntegrationCheck, panel.spectrometerUi.expectedIntensitySpin);

        panel.spectrometerUi.frameInfoGroup = new QGroupBox(DevicePanel::tr("高速帧信息"), group);
        auto *frameRow = new QHBoxLayout(panel.spectrometerUi.frameInfoGroup);
        frameRow->addWidget(new QLabel(DevicePanel::tr("帧号:"), panel.spectrometerUi.frameInfoGroup));
        panel.spectrometerUi.frameNumberLabel = new QLabel("-", panel.spectrometerUi.frameInfoGroup);
        panel.spectrometerUi.frameNumberLabel->setFixedWidth(50);
        frameRow->addWidget(panel.spectrometerUi.frameNumberLabel);
        frameRow->addWidget(new QLabel(DevicePanel::tr("帧间隔:"), panel.spectrometerUi.frameInfoGroup));
        panel.spectrometerUi.frameIntervalLabel = new QLabel("-", panel.spectrometerUi.frameInfoGroup);
        panel.spectrometerUi.frameIntervalLabel->setFixedWidth(50);
        frameRow->addWidget(panel.spectrometerUi.frameIntervalLabel);
        frameRow->addWidget(new QLabel("us", panel.spectrometerUi.frameInfoGroup));
        panel.spectrometerUi.clearFrameCountButton = new QPushButton(DevicePanel::tr("清除计数"), panel.spectrometerUi.frameInfoGroup);
        frameRow->addWidget(panel.spectrometerUi.clearFrameCountButton);
        panel.spectrometerUi.frameInfoGroup->hide();
        form->addRow(panel.spectrometerUi.frameInfoGroup);
        layout->addWidget(group);
    }

    // The mode group "光谱仪模式选择".
    {
        ConfigManager *settings = ConfigManager::getInstance();
        auto *group = new QGroupBox(DevicePanel::tr("光谱仪模式选择"), &panel);
        auto *form = new QFormLayout(group);
        panel.modeUi.collectModeCombo = new NoWheelComboBox(group);
        panel.modeUi.collectModeCombo->addItem(DevicePanel::tr("普通模式"), int(TriggerNormal));
        panel.modeUi.collectModeCombo->addItem(DevicePanel::tr("高速连续模式"), int(TriggerHighSpeed));
        panel.modeUi.collectModeCombo->addItem(DevicePanel::tr("外部触发模式"), int(TriggerExternal));
        panel.modeUi.collectModeCombo->addItem(DevicePanel::tr("异步复位外部触发模式"), int(TriggerAsyncResetExternal));
        panel.modeUi.collectModeCombo->addItem(DevicePanel::tr("高速连续外部触发模式"), int(TriggerHighSpeedExternal));
        form->addRow(DevicePanel::tr("采集模式:"), panel.modeUi.collectModeCombo);

        panel.modeUi.drawIntervalLabel = new QLabel(DevicePanel::tr("外触发绘图间隔:"), group);
        panel.modeUi.drawIntervalCombo = new NoWheelComboBox(group);
        panel.modeUi.drawIntervalCombo->addItem(DevicePanel::tr("每帧绘图"), 0);
        for (int frames : {200, 400, 600, 800, 1000, 1500})
            panel.modeUi.drawIntervalCombo->addItem(QString::number(frames), frames);
        panel.modeUi.drawIntervalCombo->addItem(DevicePanel::tr("不绘图"), -1);
        panel.modeUi.drawIntervalCombo->setEnabled(false);
        form->addRow(panel.modeUi.drawIntervalLabel, panel.modeUi.drawIntervalCombo);
        panel.modeUi.drawIntervalLabel->hide();
        panel.modeUi.drawIntervalCombo->hide();

        panel.modeUi.triggerDelayLabel = new QLabel(DevicePanel::tr("外部触发延迟:"), group);
        panel.modeUi.triggerDelaySpin = new NoWheelSpinBox(group);
        panel.modeUi.triggerDelaySpin->setRange(1, 65535);
        panel.modeUi.triggerDelaySpin->setSingleStep(10);
        panel.modeUi.triggerDelaySpin->setValue(1);
        panel.modeUi.triggerDelaySpin->setGroupSeparatorShown(true);
        panel.modeUi.triggerDelaySpin->setEnabled(false);
        panel.modeUi.triggerDelayUnitCombo = new NoWheelComboBox(group);
        panel.modeUi.triggerDelayUnitCombo->addItem("10ns");
        auto *delayRow = new QHBoxLayout;
        delayRow->addWidget(panel.modeUi.triggerDelaySpin);
        delayRow->addWidget(panel.modeUi.triggerDelayUnitCombo);
        form->addRow(panel.modeUi.triggerDelayLabel, delayRow);
        panel.modeUi.triggerDelayLabel->hide();
        panel.modeUi.triggerDelaySpin->hide();
        panel.modeUi.triggerDelayUnitCombo->hide();
        // The builder's own connection: a changed delay goes to the devices.

        panel.modeUi.continueIntervalSpin = new NoWheelSpinBox(group);
        panel.modeUi.continueIntervalSpin->setRange(0, std::numeric_limits<int>::max());
        form->addRow(DevicePanel::tr("连续采集间隔(ms):"), panel.modeUi.continueIntervalSpin);

        panel.modeUi.xenonFlashCountBox = new QCheckBox(DevicePanel::tr("每次采集\n氙灯闪烁次数"), group);
        panel.modeUi.xenonCountSpin = new NoWheelSpinBox(group);
        panel.modeUi.xenonCountSpin->setRange(1, 200);
        panel.modeUi.xenonCountSpin->setValue(settings->getXNeonCount(QString()));
        panel.modeUi.xenonCountSpin->setEnabled(false);
        form->addRow(panel.modeUi.xenonFlashCountBox, panel.modeUi.xenonCountSpin);
        QObject::connect(panel.modeUi.xenonCountSpin, qOverload<int>(&QSpinBox::valueChanged), &panel, [&panel = panel] { panel.triggerModes().delayTimeChange(); });

        // The two flash delays; kept off the panel. The stored pair replaces the defaults only when
        // both are positive, and the text goes back unchanged (a missing key is created as "0,0").
        panel.hiddenUi.xenonDelaySpin1 = new NoWheelSpinBox(&panel);
        panel.hiddenUi.xenonDelaySpin2 = new NoWheelSpinBox(&panel);
        for (NoWheelSpinBox *spin : {panel.hiddenUi.xenonDelaySpin1, panel.hiddenUi.xenonDelaySpin2}) {
            spin->setRange(1, 65535);
            spin->setValue(5);
            spin->setEnabled(false);
            spin->hide();
        }
        const QString pair = settings->getXNeonParam(QString());
        const QStringList parts = pair.split(',');
        if (parts.size() == 2) {
            bool firstOk = false;
            bool secondOk = false;
            const int first = parts[0].trimmed().toInt(&firstOk);
            const int second = parts[1].trimmed().toInt(&secondOk);
            if (firstOk && secondOk && first > 0 && second > 0) {
                panel.hiddenUi.xenonDelaySpin1->setValue(first);
                panel.hiddenUi.xenonDelaySpin2->setValue(second);
            }
        }
        settings->setXNeonParam(pair, QString());
        layout->addWidget(group);
    }
}

void DevicePanelWidgets::buildUnplacedWidgets()
{
    // State the light-source and integration handlers read and write; none is shown.
    panel.hiddenUi.spectrometerInterfaceCombo = new NoWheelComboBox(&panel);
    panel.hiddenUi.spectrometerInterfaceCombo->addItems({DevicePanel::tr("USB 光谱仪接口"), DevicePanel::tr("串口 光谱仪接口")});
    panel.hiddenUi.spectrometerInterfaceCombo->setEnabled(false);
    panel.hiddenUi.averageModeCombo = new NoWheelComboBox(&panel);
    panel.hiddenUi.averageModeCombo->addItem(DevicePanel::tr("软件 计算平均"));
    panel.hiddenUi.softAverageSpin = new NoWheelSpinBox(&panel);
    panel.hiddenUi.softAverageSpin->setRange(1, 65000);
    panel.hiddenUi.softAverageSpin->setValue(1);
    panel.hiddenUi.tungstenOnRadio = new QRadioButton(DevicePanel::tr("钨灯开启"), &panel);
    panel.hiddenUi.tungstenOffRadio = new QRadioButton(DevicePanel::tr("钨灯关闭"), &panel);
    panel.hiddenUi.tungstenLampGroup = new QGroupBox(DevicePanel::tr("钨灯开关"), &panel);
    auto *lampForm = new QFormLayout(panel.hiddenUi.tungstenLampGroup);
    lampForm->addRow(DevicePanel::tr("在线采样光源:"), lampSwitch(panel.hiddenUi.tungstenLampGroup, panel.hiddenUi.onlineLampOnRadio, panel.hiddenUi.onlineLampOffRadio));
    lampForm->addRow(DevicePanel::tr("离线采样光源:"), lampSwitch(panel.hiddenUi.tungstenLampGroup, panel.hiddenUi.offlineLampOnRadio, panel.hiddenUi.offlineLampOffRadio));
    for (QWidget *widget : std::initializer_list<QWidget *>{panel.hiddenUi.spectrometerInterfaceCombo, panel.hiddenUi.averageModeCombo, panel.hiddenUi.softAverageSpin,
                                                            panel.hiddenUi.tungstenOnRadio, panel.hiddenUi.tungstenOffRadio, panel.hiddenUi.tungstenLampGroup})
        widget->hide();
}

void DevicePanel::connectThread()
{
    deviceSession->forwardScannedDevices(this, [this](const QStringList &keys) { updateSpecDevice(keys); });
    deviceSession->forwardScannedLasers(this, [this](const QStringList &lasers) { lightControls().updateLaserDevice(lasers); });
    deviceSession->forwardLaserOffNotConfirmed(this, [this] { laserState.scanOffNotConfirmed = true; });
    // The thread has shown the tip already.
    deviceSession->forwardAcquisitionLaserOffNotConfirmed(this, [this] { lightControls().showLaserOffNotConfirmed(false); });
    deviceSession->forwardNoSpectrometer(this, [this] { onSpectrometerNoFound(); });
    // In an external trigger mode a read waits for the trigger: a run that gave no spectrum at all
    // got none, and the line says so rather than leave the stop or the end looking done.
    deviceSession->forwardStoppedWithoutSpectrum(this, [this](bool noneInRun) {
        if (noneInRun && isExternalTriggerMode(workbench.triggerMode()))
            Q_EMIT measurementRefused(tr("没有收到外触发信号，光谱仪没有给出光谱"));
        collect().onStoppedWithoutSpectrum();
    });
    // The acquisition's end says that it gave nothing, not that it was done.
    deviceSession->forwardEndedWithoutSpectrum(this, [this] {
        // A continuous run that gave nothing is over: its line says so (no new run reads yet).
        if (workbench.collectState() == COLLECT_CONTINUOUS && !workbench.remoteRunActive() && !deviceSession->acquiring())
            workbench.setCollectState(COLLECT_IDLE);
        Q_EMIT measurementRefused(isExternalTriggerMode(workbench.triggerMode()) ? tr("没有收到外触发信号，光谱仪没有给出光谱")
                                                                                 : tr("光谱仪没有给出光谱"));
        collect().onStoppedWithoutSpectrum();
    });
    // A continuous run that ended by itself (its loop gave up, the device went) is over: left
    // "continuous", "停止" would stop nothing and greyed stay so, and Continuous would start nothing.
    deviceSession->forwardThreadFinished(this, [this] {
        if (workbench.collectState() != COLLECT_CONTINUOUS || workbench.remoteRunActive()
            || deviceSession->acquisitionRunning())
            return;
        workbench.setCollectState(COLLECT_IDLE);
        collect().onStoppedWithoutSpectrum();
    });
    // The window learns of the list through spectrometersListed; the frames go to the stack.
    stack->connectFrames();
}

QString DevicePanel::laserWavelengthText() const
{
    return laserUi.laserWavelengthEdit ? laserUi.laserWavelengthEdit->text() : QString();
}

int DevicePanel::listedDeviceCount() const
{
    return spectrometerUi.deviceCombo ? spectrometerUi.deviceCombo->count() : 0;
}

QString DevicePanel::selectedDeviceKey() const
{
    return spectrometerUi.deviceCombo ? spectrometerUi.deviceCombo->currentText() : QString();
}

QStringList DevicePanel::listedDeviceKeys() const
{
    QStringList keys;
    for (int i = 0; spectrometerUi.deviceCombo && i < spectrometerUi.deviceCombo->count(); ++i)
        keys << spectrometerUi.deviceCombo->itemText(i);
    return keys;
}

void DevicePanel::selectDevice(const QString &key)
{
    spectrometerUi.deviceCombo->setCurrentText(key);
}

void DevicePanel::setBusyIndicatorShown(bool on)
{
    if (on)
        spectrometerUi.waitingSpinner->start();
    else
        spectrometerUi.waitingSpinner->stop();
}

void DevicePanelWidgets::nameWidgets()
{
    const QList<QPair<QWidget *, const char *>> widgets = {
        {panel.laserUi.laserDeviceCombo, "laserDeviceCombo"},
        {panel.laserUi.laserInterfaceCombo, "laserInterfaceCombo"},
        {panel.laserUi.laserWavelengthEdit, "laserWavelengthEdit"},
        {panel.laserUi.laserPowerSpin, "laserPowerSpin"},
        {panel.laserUi.laserStatusLabel, "laserStatusLabel"},
        {panel.laserUi.laserAutoRadio, "laserAutoRadio"},
        {panel.laserUi.laserOnRadio, "laserOnRadio"},
        {panel.laserUi.laserOffRadio, "laserOffRadio"},
        {panel.spectrometerUi.deviceCombo, "deviceCombo"},
        {panel.spectrometerUi.hardAverageSpin, "hardAverageSpin"},
        {panel.spectrometerUi.boxcarSpin, "boxcarSpin"},
        {panel.spectrometerUi.subsectionIntegralCheck, "subsectionIntegralCheck"},
        {panel.spectrometerUi.hardSubsectionCheck, "hardSubsectionCheck"},
        {panel.spectrometerUi.exposureSpin, "exposureSpin"},
        {panel.spectrometerUi.shutterCombo, "shutterCombo"},
        {panel.spectrometerUi.autoDarkLabel, "autoDarkLabel"},
        {panel.spectrometerUi.autoDarkCheck, "autoDarkCheck"},
        {panel.spectrometerUi.linearityLabel, "linearityLabel"},
        {panel.spectrometerUi.linearityCheck, "linearityCheck"},
        {panel.spectrometerUi.ledLabel, "ledLabel"},
        {panel.spectrometerUi.ledModeCombo, "ledModeCombo"},
        {panel.spectrometerUi.ledBrightnessSpin, "ledBrightnessSpin"},
        {panel.spectrometerUi.autoIntegrationCheck, "autoIntegrationCheck"},
        {panel.spectrometerUi.expectedIntensitySpin, "expectedIntensitySpin"},
        {panel.spectrometerUi.frameInfoGroup, "frameInfoGroup"},
        {panel.spectrometerUi.frameNumberLabel, "frameNumberLabel"},
        {panel.spectrometerUi.frameIntervalLabel, "frameIntervalLabel"},
        {panel.spectrometerUi.clearFrameCountButton, "clearFrameCountButton"},
        {panel.modeUi.collectModeCombo, "collectModeCombo"},
        {panel.modeUi.drawIntervalLabel, "drawIntervalLabel"},
        {panel.modeUi.drawIntervalCombo, "drawIntervalCombo"},
        {panel.modeUi.triggerDelayLabel, "triggerDelayLabel"},
        {panel.modeUi.triggerDelaySpin, "triggerDelaySpin"},
        {panel.modeUi.triggerDelayUnitCombo, "triggerDelayUnitCombo"},
        {panel.modeUi.continueIntervalSpin, "continueIntervalSpin"},
        {panel.modeUi.xenonFlashCountBox, "xenonFlashCountBox"},
        {panel.modeUi.xenonCountSpin, "xenonCountSpin"},
        {panel.hiddenUi.spectrometerInterfaceCombo, "spectrometerInterfaceCombo"},
        {panel.hiddenUi.averageModeCombo, "averageModeCombo"},
        {panel.hiddenUi.softAverageSpin, "softAverageSpin"},
        {panel.hiddenUi.xenonDelaySpin1, "xenonDelaySpin1"},
        {panel.hiddenUi.xenonDelaySpin2, "xenonDelaySpin2"},
        {panel.hiddenUi.tungstenOnRadio, "tungstenOnRadio"},
        {panel.hiddenUi.tungstenOffRadio, "tungstenOffRadio"},
        {panel.hiddenUi.tungstenLampGroup, "tungstenLampGroup"},
        {panel.hiddenUi.onlineLampOnRadio, "onlineLampOnRadio"},
        {panel.hiddenUi.onlineLampOffRadio, "onlineLampOffRadio"},
        {panel.hiddenUi.offlineLampOnRadio, "offlineLampOnRadio"},
        {panel.hiddenUi.offlineLampOffRadio, "offlineLampOffRadio"},
        {panel.spectrometerUi.waitingSpinner, "waitingSpinner"},
        {panel.spectrometerUi.integrationSpin, "integrationSpin"},
        {panel.spectrometerUi.integrationUnitCombo, "integrationUnitCombo"},
    };
    for (const auto &widget : widgets)
        if (widget.first)
            widget.first->setObjectName(QLatin1String(widget.second));
}

void DevicePanelWidgets::connectSettingControls()
{
    QObject::connect(panel.hiddenUi.softAverageSpin, qOverload<int>(&QSpinBox::valueChanged), &panel,
            [&panel = panel] { panel.integration().setAverage(panel.hiddenUi.softAverageSpin); });
    QObject::connect(panel.spectrometerUi.hardAverageSpin, qOverload<int>(&QSpinBox::valueChanged), &panel,
            [&panel = panel] { panel.integration().setAverage(panel.spectrometerUi.hardAverageSpin); });
    QObject::connect(panel.spectrometerUi.boxcarSpin, qOverload<int>(&QSpinBox::valueChanged), &panel, [&panel = panel] { panel.integration().setBoxcar(); });
    QObject::connect(panel.spectrometerUi.integrationSpin, qOverload<int>(&QSpinBox::valueChanged), &panel, [&panel = panel] { panel.integration().setIntegration(); });
    QObject::connect(panel.spectrometerUi.integrationSpin, &QSpinBox::editingFinished, &panel, [&panel = panel] { panel.integration().onIntegrationTimeEditingFinished(); });
    QObject::connect(panel.spectrometerUi.deviceCombo, qOverload<int>(&QComboBox::currentIndexChanged), &panel, &DevicePanel::setDeviceSpec);
    // The unit row changed.
    QObject::connect(panel.spectrometerUi.integrationUnitCombo, qOverload<int>(&QComboBox::currentIndexChanged), &panel, [&panel = panel](int index) {
        // The operator's unit (setIntegration takes it): times shown later keep it where they can.
        if (index == IntegrationTime::Hours)
            panel.spectrometerUi.integrationSpin->setRange(1, 23);
        else
            panel.spectrometerUi.integrationSpin->setRange(1, 100000);
        panel.integration().setIntegration();
        panel.integration().onIntegrationTimeEditingFinished();
    });
}
