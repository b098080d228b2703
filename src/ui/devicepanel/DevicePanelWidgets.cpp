// The device panel's widgets, their initial state and their connections.
#include "ui/devicepanel/DevicePanel.h"
#include "measurement/MeasurementStack.h"

#include "acquisition/CollectThread.h"
#include "app/ConfigManager.h"
#include "app/MicrosecondsText.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "ui/widgets/WaitingSpinner.h"
#include "app/WorkbenchCodes.h"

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

void DevicePanel::buildGroups(QLayout *layout)
{
    // The laser group "激光器".
    {
        ConfigManager *settings = ConfigManager::getInstance();
        auto *laserGroup = new QGroupBox(tr("激光器"), this);
        auto *laserForm = new QFormLayout(laserGroup);
        laserUi.laserDeviceCombo = new NoWheelComboBox(laserGroup);
        laserUi.laserDeviceCombo->setObjectName(QStringLiteral("laserDeviceCombo"));
        laserForm->addRow(tr("激 光 器:"), laserUi.laserDeviceCombo);
        laserUi.laserInterfaceCombo = new NoWheelComboBox(laserGroup);
        laserUi.laserInterfaceCombo->addItems({tr("板载 激光器接口"), tr("USB 激光器接口"), tr("532串口 激光器接口"),
                                       tr("USB转串口 激光器接口"), tr("手动 激光器接口")});
        laserUi.laserInterfaceCombo->setEnabled(false);
        laserForm->addRow(tr("激光器类型:"), laserUi.laserInterfaceCombo);
        laserUi.laserWavelengthEdit = new QLineEdit("785.0", laserGroup);
        laserUi.laserWavelengthEdit->setText(QString::number(settings->getLaserWavelength(QString()), 'g', 6));
        laserForm->addRow(tr("中心波长(nm):"), laserUi.laserWavelengthEdit);
        laserUi.laserPowerSpin = new NoWheelSpinBox(laserGroup);
        laserUi.laserPowerSpin->setRange(0, 500);
        laserUi.laserPowerSpin->setValue(350);
        laserUi.laserPowerSpin->setValue(settings->getLaserPower(QString()));
        laserForm->addRow(tr("功率(mW):"), laserUi.laserPowerSpin);
        laserUi.laserStatusLabel = new QLabel(tr("未连接"), laserGroup);
        laserForm->addRow(tr("状态:"), laserUi.laserStatusLabel);
        auto *switchBox = new QGroupBox(laserGroup);
        auto *switchRow = new QHBoxLayout(switchBox);
        // Three radio buttons side by side fit the panel's width only with slim margins.
        switchRow->setContentsMargins(2, 2, 2, 2);
        switchRow->setSpacing(2);
        laserUi.laserAutoRadio = new QRadioButton(tr("激光自动"), switchBox);
        laserUi.laserOnRadio = new QRadioButton(tr("激光常亮"), switchBox);
        laserUi.laserOnRadio->setObjectName(QStringLiteral("laserOnRadio"));
        laserUi.laserOffRadio = new QRadioButton(tr("激光关闭"), switchBox);
        laserUi.laserOffRadio->setObjectName(QStringLiteral("laserOffRadio"));
        laserUi.laserAutoRadio->setCheckable(true);
        laserUi.laserAutoRadio->setChecked(true);
        for (QRadioButton *radio : {laserUi.laserAutoRadio, laserUi.laserOnRadio, laserUi.laserOffRadio}) {
            radio->setEnabled(false);
            switchRow->addWidget(radio);
        }
        laserForm->addRow(switchBox);
        layout->addWidget(laserGroup);
    }

    // The spectrometer group "光谱仪".
    {
        ConfigManager *settings = ConfigManager::getInstance();
        auto *group = new QGroupBox(tr("光谱仪"), this);
        auto *form = new QFormLayout(group);
        spectrometerUi.deviceCombo = new NoWheelComboBox(group);
        spectrometerUi.deviceCombo->setObjectName(QStringLiteral("deviceCombo"));
        form->addRow(tr("光 谱 仪:"), spectrometerUi.deviceCombo);

        spectrometerUi.integrationSpin = new NoWheelSpinBox(group);
        spectrometerUi.integrationSpin->setObjectName(QStringLiteral("integrationSpin"));
        spectrometerUi.integrationSpin->setRange(1, 3600000);
        spectrometerUi.integrationSpin->setSingleStep(50);
        spectrometerUi.integrationSpin->setValue(500);
        spectrometerUi.integrationUnitCombo = new NoWheelComboBox(group);
        spectrometerUi.integrationUnitCombo->setObjectName(QStringLiteral("integrationUnitCombo"));
        spectrometerUi.integrationUnitCombo->addItems({"us", "ms", "s", "min.", "h"});
        spectrometerUi.integrationUnitCombo->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
        auto *integrationRow = new QHBoxLayout;
        integrationRow->addWidget(spectrometerUi.integrationSpin);
        integrationRow->addWidget(spectrometerUi.integrationUnitCombo);
        spectrometerUi.integrationUnitNote = new QLabel(group);
        spectrometerUi.integrationUnitNote->setObjectName(QStringLiteral("integrationUnitNote"));
        spectrometerUi.integrationUnitNote->setStyleSheet(QStringLiteral("color: #c05000;"));
        spectrometerUi.integrationUnitNote->hide();
        integrationRow->addWidget(spectrometerUi.integrationUnitNote);
        form->addRow(tr("积分时间:"), integrationRow);

        spectrometerUi.hardAverageSpin = new NoWheelSpinBox(group);
        spectrometerUi.hardAverageSpin->setObjectName(QStringLiteral("hardAverageSpin"));
        spectrometerUi.hardAverageSpin->setRange(1, 65000);
        spectrometerUi.hardAverageSpin->setValue(1);
        form->addRow(tr("平均次数:"), spectrometerUi.hardAverageSpin);

        spectrometerUi.boxcarSpin = new NoWheelSpinBox(group);
        spectrometerUi.boxcarSpin->setRange(0, 64);
        spectrometerUi.boxcarSpin->setValue(0);
        form->addRow(tr("像素平滑:"), spectrometerUi.boxcarSpin);

        spectrometerUi.subsectionIntegralCheck = new QCheckBox(group);
        spectrometerUi.hardSubsectionCheck = new QCheckBox(tr("硬件"), group);
        spectrometerUi.hardSubsectionCheck->hide();
        auto *subsectionRow = new QHBoxLayout;
        subsectionRow->addWidget(spectrometerUi.subsectionIntegralCheck);
        subsectionRow->addWidget(spectrometerUi.hardSubsectionCheck);
        form->addRow(tr("累计积分:"), subsectionRow);

        spectrometerUi.exposureSpin = new NoWheelSpinBox(group);
        spectrometerUi.exposureSpin->setRange(1, std::numeric_limits<int>::max());
        spectrometerUi.exposureSpin->setSingleStep(500);
        const unsigned int slice = settings->getMaximumTimeSlice(QString());
        spectrometerUi.exposureSpin->setValue(int(std::min<unsigned int>(slice, unsigned(std::numeric_limits<int>::max()))));
        spectrometerUi.exposureSpin->setToolTip(formatMicroseconds(qint64(slice) * 1000));
        form->addRow(tr("检测器曝光时间(ms):"), spectrometerUi.exposureSpin);

        spectrometerUi.shutterCombo = new NoWheelComboBox(group);
        spectrometerUi.shutterCombo->addItems({tr("无光闸"), tr("光谱仪GPIO1光闸"), tr("光谱仪GPIO2光闸"), tr("光谱仪PWM1光闸"),
                                tr("光谱仪PWM2光闸"), tr("外部串口光闸")});
        form->addRow(tr("光闸采暗:"), spectrometerUi.shutterCombo);

        spectrometerUi.autoDarkLabel = new QLabel(tr("暗光谱基线校准:"), group);
        spectrometerUi.autoDarkCheck = new QCheckBox(group);
        form->addRow(spectrometerUi.autoDarkLabel, spectrometerUi.autoDarkCheck);
        spectrometerUi.linearityLabel = new QLabel(tr("非线性校准:"), group);
        spectrometerUi.linearityCheck = new QCheckBox(group);
        form->addRow(spectrometerUi.linearityLabel, spectrometerUi.linearityCheck);

        spectrometerUi.ledLabel = new QLabel(tr("板载LED:"), group);
        spectrometerUi.ledModeCombo = new NoWheelComboBox(group);
        spectrometerUi.ledModeCombo->addItems({tr("关闭"), tr("常量"), tr("自动")});
        spectrometerUi.ledBrightnessSpin = new NoWheelSpinBox(group);
        spectrometerUi.ledBrightnessSpin->setRange(1, 500);
        auto *ledRow = new QHBoxLayout;
        ledRow->addWidget(spectrometerUi.ledModeCombo);
        ledRow->addWidget(spectrometerUi.ledBrightnessSpin);
        form->addRow(spectrometerUi.ledLabel, ledRow);
        spectrometerUi.ledLabel->hide();
        spectrometerUi.ledModeCombo->hide();
        spectrometerUi.ledBrightnessSpin->hide();

        spectrometerUi.autoIntegrationCheck = new QCheckBox(tr("自动积分时间"), group);
        spectrometerUi.expectedIntensitySpin = new NoWheelSpinBox(group);
        spectrometerUi.expectedIntensitySpin->setRange(1000, 60000);
        spectrometerUi.expectedIntensitySpin->setValue(0);
        spectrometerUi.expectedIntensitySpin->setToolTip(tr("期望最高强度"));
        spectrometerUi.expectedIntensitySpin->hide();
        form->addRow(spectrometerUi.autoIntegrationCheck, spectrometerUi.expectedIntensitySpin);

        spectrometerUi.frameInfoGroup = new QGroupBox(tr("高速帧信息"), group);
        auto *frameRow = new QHBoxLayout(spectrometerUi.frameInfoGroup);
        frameRow->addWidget(new QLabel(tr("帧号:"), spectrometerUi.frameInfoGroup));
        spectrometerUi.frameNumberLabel = new QLabel("-", spectrometerUi.frameInfoGroup);
        spectrometerUi.frameNumberLabel->setFixedWidth(50);
        frameRow->addWidget(spectrometerUi.frameNumberLabel);
        frameRow->addWidget(new QLabel(tr("帧间隔:"), spectrometerUi.frameInfoGroup));
        spectrometerUi.frameIntervalLabel = new QLabel("-", spectrometerUi.frameInfoGroup);
        spectrometerUi.frameIntervalLabel->setFixedWidth(50);
        frameRow->addWidget(spectrometerUi.frameIntervalLabel);
        frameRow->addWidget(new QLabel("us", spectrometerUi.frameInfoGroup));
        spectrometerUi.clearFrameCountButton = new QPushButton(tr("清除计数"), spectrometerUi.frameInfoGroup);
        frameRow->addWidget(spectrometerUi.clearFrameCountButton);
        spectrometerUi.frameInfoGroup->hide();
        form->addRow(spectrometerUi.frameInfoGroup);
        layout->addWidget(group);
    }

    // The mode group "光谱仪模式选择".
    {
        ConfigManager *settings = ConfigManager::getInstance();
        auto *group = new QGroupBox(tr("光谱仪模式选择"), this);
        auto *form = new QFormLayout(group);
        modeUi.collectModeCombo = new NoWheelComboBox(group);
        modeUi.collectModeCombo->addItem(tr("普通模式"), int(TriggerNormal));
        modeUi.collectModeCombo->addItem(tr("高速连续模式"), int(TriggerHighSpeed));
        modeUi.collectModeCombo->addItem(tr("外部触发模式"), int(TriggerExternal));
        modeUi.collectModeCombo->addItem(tr("异步复位外部触发模式"), int(TriggerAsyncResetExternal));
        modeUi.collectModeCombo->addItem(tr("高速连续外部触发模式"), int(TriggerHighSpeedExternal));
        form->addRow(tr("采集模式:"), modeUi.collectModeCombo);

        modeUi.drawIntervalLabel = new QLabel(tr("外触发绘图间隔:"), group);
        modeUi.drawIntervalCombo = new NoWheelComboBox(group);
        modeUi.drawIntervalCombo->addItem(tr("每帧绘图"), 0);
        for (int frames : {200, 400, 600, 800, 1000, 1500})
            modeUi.drawIntervalCombo->addItem(QString::number(frames), frames);
        modeUi.drawIntervalCombo->addItem(tr("不绘图"), -1);
        modeUi.drawIntervalCombo->setEnabled(false);
        form->addRow(modeUi.drawIntervalLabel, modeUi.drawIntervalCombo);
        modeUi.drawIntervalLabel->hide();
        modeUi.drawIntervalCombo->hide();

        modeUi.triggerDelayLabel = new QLabel(tr("外部触发延迟:"), group);
        modeUi.triggerDelaySpin = new NoWheelSpinBox(group);
        modeUi.triggerDelaySpin->setRange(1, 65535);
        modeUi.triggerDelaySpin->setSingleStep(10);
        modeUi.triggerDelaySpin->setValue(1);
        modeUi.triggerDelaySpin->setGroupSeparatorShown(true);
        modeUi.triggerDelaySpin->setEnabled(false);
        modeUi.triggerDelayUnitCombo = new NoWheelComboBox(group);
        modeUi.triggerDelayUnitCombo->addItem("10ns");
        auto *delayRow = new QHBoxLayout;
        delayRow->addWidget(modeUi.triggerDelaySpin);
        delayRow->addWidget(modeUi.triggerDelayUnitCombo);
        form->addRow(modeUi.triggerDelayLabel, delayRow);
        modeUi.triggerDelayLabel->hide();
        modeUi.triggerDelaySpin->hide();
        modeUi.triggerDelayUnitCombo->hide();
        // The builder's own connection: a changed delay goes to the devices.

        modeUi.continueIntervalSpin = new NoWheelSpinBox(group);
        modeUi.continueIntervalSpin->setRange(0, std::numeric_limits<int>::max());
        form->addRow(tr("连续采集间隔(ms):"), modeUi.continueIntervalSpin);

        modeUi.xenonFlashCountBox = new QCheckBox(tr("每次采集\n氙灯闪烁次数"), group);
        modeUi.xenonCountSpin = new NoWheelSpinBox(group);
        modeUi.xenonCountSpin->setRange(1, 200);
        modeUi.xenonCountSpin->setValue(settings->getXNeonCount(QString()));
        modeUi.xenonCountSpin->setEnabled(false);
        form->addRow(modeUi.xenonFlashCountBox, modeUi.xenonCountSpin);
        connect(modeUi.xenonCountSpin, qOverload<int>(&QSpinBox::valueChanged), this, &DevicePanel::delayTimeChange);

        // The two flash delays; kept off the panel. The stored pair replaces the defaults only when
        // both are positive, and the text goes back unchanged (a missing key is created as "0,0").
        hiddenUi.xenonDelaySpin1 = new NoWheelSpinBox(this);
        hiddenUi.xenonDelaySpin2 = new NoWheelSpinBox(this);
        for (NoWheelSpinBox *spin : {hiddenUi.xenonDelaySpin1, hiddenUi.xenonDelaySpin2}) {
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
                hiddenUi.xenonDelaySpin1->setValue(first);
                hiddenUi.xenonDelaySpin2->setValue(second);
            }
        }
        settings->setXNeonParam(pair, QString());
        layout->addWidget(group);
    }
}

void DevicePanel::buildUnplacedWidgets()
{
    // State the light-source and integration handlers read and write; none is shown.
    hiddenUi.spectrometerInterfaceCombo = new NoWheelComboBox(this);
    hiddenUi.spectrometerInterfaceCombo->addItems({tr("USB 光谱仪接口"), tr("串口 光谱仪接口")});
    hiddenUi.spectrometerInterfaceCombo->setEnabled(false);
    hiddenUi.averageModeCombo = new NoWheelComboBox(this);
    hiddenUi.averageModeCombo->addItem(tr("软件 计算平均"));
    hiddenUi.softAverageSpin = new NoWheelSpinBox(this);
    hiddenUi.softAverageSpin->setRange(1, 65000);
    hiddenUi.softAverageSpin->setValue(1);
    hiddenUi.tungstenOnRadio = new QRadioButton(tr("钨灯开启"), this);
    hiddenUi.tungstenOffRadio = new QRadioButton(tr("钨灯关闭"), this);
    hiddenUi.tungstenLampGroup = new QGroupBox(tr("钨灯开关"), this);
    auto *lampForm = new QFormLayout(hiddenUi.tungstenLampGroup);
    lampForm->addRow(tr("在线采样光源:"), lampSwitch(hiddenUi.tungstenLampGroup, hiddenUi.onlineLampOnRadio, hiddenUi.onlineLampOffRadio));
    lampForm->addRow(tr("离线采样光源:"), lampSwitch(hiddenUi.tungstenLampGroup, hiddenUi.offlineLampOnRadio, hiddenUi.offlineLampOffRadio));
    for (QWidget *widget : std::initializer_list<QWidget *>{hiddenUi.spectrometerInterfaceCombo, hiddenUi.averageModeCombo, hiddenUi.softAverageSpin,
                                                            hiddenUi.tungstenOnRadio, hiddenUi.tungstenOffRadio, hiddenUi.tungstenLampGroup})
        widget->hide();
}

void DevicePanel::connectThread()
{
    deviceSession->forwardScannedDevices(this, [this](const QStringList &keys) { updateSpecDevice(keys); });
    deviceSession->forwardScannedLasers(this, [this](const QStringList &lasers) { updateLaserDevice(lasers); });
    deviceSession->forwardLaserOffNotConfirmed(this, [this] { laserState.scanOffNotConfirmed = true; });
    // The thread has shown the tip already.
    deviceSession->forwardAcquisitionLaserOffNotConfirmed(this, [this] { showLaserOffNotConfirmed(false); });
    deviceSession->forwardNoSpectrometer(this, [this] { onSpectrometerNoFound(); });
    deviceSession->forwardStoppedWithoutSpectrum(this, [this] { onStoppedWithoutSpectrum(); });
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

int DevicePanel::boxcarWidth() const
{
    return spectrometerUi.boxcarSpin ? spectrometerUi.boxcarSpin->value() : 0;
}

void DevicePanel::showHardwareAverage(int count)
{
    if (spectrometerUi.hardAverageSpin)
        spectrometerUi.hardAverageSpin->setValue(count);
}

void DevicePanel::showXenonFlashCount(int count)
{
    if (modeUi.xenonCountSpin)
        modeUi.xenonCountSpin->setValue(count);
}

void DevicePanel::setXenonFlashBoxChecked(bool on)
{
    if (modeUi.xenonFlashCountBox)
        modeUi.xenonFlashCountBox->setChecked(on);
}

int DevicePanel::xenonFlashCount() const
{
    return modeUi.xenonCountSpin ? modeUi.xenonCountSpin->value() : 0;
}

bool DevicePanel::xenonFlashBoxChecked() const
{
    return modeUi.xenonFlashCountBox && modeUi.xenonFlashCountBox->isChecked();
}

QString DevicePanel::selectedDeviceKey() const
{
    return spectrometerUi.deviceCombo ? spectrometerUi.deviceCombo->currentText() : QString();
}

int DevicePanel::chosenAcquisitionMode() const
{
    return modeUi.collectModeCombo ? modeUi.collectModeCombo->currentData().toInt() : TriggerNormal;
}

int DevicePanel::listedLaserCount() const
{
    return laserUi.laserDeviceCombo ? laserUi.laserDeviceCombo->count() : 0;
}

int DevicePanel::chosenLaserInterface() const
{
    return laserUi.laserInterfaceCombo ? laserUi.laserInterfaceCombo->currentIndex() : -1;
}

int DevicePanel::laserPowerSetting() const
{
    return laserUi.laserPowerSpin ? laserUi.laserPowerSpin->value() : 0;
}

bool DevicePanel::laserSwitchedOff() const
{
    return laserUi.laserOffRadio && laserUi.laserOffRadio->isChecked();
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

void DevicePanel::nameWidgets()
{
    const QList<QPair<QWidget *, const char *>> widgets = {
        {laserUi.laserDeviceCombo, "laserDeviceCombo"},
        {laserUi.laserInterfaceCombo, "laserInterfaceCombo"},
        {laserUi.laserWavelengthEdit, "laserWavelengthEdit"},
        {laserUi.laserPowerSpin, "laserPowerSpin"},
        {laserUi.laserStatusLabel, "laserStatusLabel"},
        {laserUi.laserAutoRadio, "laserAutoRadio"},
        {laserUi.laserOnRadio, "laserOnRadio"},
        {laserUi.laserOffRadio, "laserOffRadio"},
        {spectrometerUi.deviceCombo, "deviceCombo"},
        {spectrometerUi.hardAverageSpin, "hardAverageSpin"},
        {spectrometerUi.boxcarSpin, "boxcarSpin"},
        {spectrometerUi.subsectionIntegralCheck, "subsectionIntegralCheck"},
        {spectrometerUi.hardSubsectionCheck, "hardSubsectionCheck"},
        {spectrometerUi.exposureSpin, "exposureSpin"},
        {spectrometerUi.shutterCombo, "shutterCombo"},
        {spectrometerUi.autoDarkLabel, "autoDarkLabel"},
        {spectrometerUi.autoDarkCheck, "autoDarkCheck"},
        {spectrometerUi.linearityLabel, "linearityLabel"},
        {spectrometerUi.linearityCheck, "linearityCheck"},
        {spectrometerUi.ledLabel, "ledLabel"},
        {spectrometerUi.ledModeCombo, "ledModeCombo"},
        {spectrometerUi.ledBrightnessSpin, "ledBrightnessSpin"},
        {spectrometerUi.autoIntegrationCheck, "autoIntegrationCheck"},
        {spectrometerUi.expectedIntensitySpin, "expectedIntensitySpin"},
        {spectrometerUi.frameInfoGroup, "frameInfoGroup"},
        {spectrometerUi.frameNumberLabel, "frameNumberLabel"},
        {spectrometerUi.frameIntervalLabel, "frameIntervalLabel"},
        {spectrometerUi.clearFrameCountButton, "clearFrameCountButton"},
        {modeUi.collectModeCombo, "collectModeCombo"},
        {modeUi.drawIntervalLabel, "drawIntervalLabel"},
        {modeUi.drawIntervalCombo, "drawIntervalCombo"},
        {modeUi.triggerDelayLabel, "triggerDelayLabel"},
        {modeUi.triggerDelaySpin, "triggerDelaySpin"},
        {modeUi.triggerDelayUnitCombo, "triggerDelayUnitCombo"},
        {modeUi.continueIntervalSpin, "continueIntervalSpin"},
        {modeUi.xenonFlashCountBox, "xenonFlashCountBox"},
        {modeUi.xenonCountSpin, "xenonCountSpin"},
        {hiddenUi.spectrometerInterfaceCombo, "spectrometerInterfaceCombo"},
        {hiddenUi.averageModeCombo, "averageModeCombo"},
        {hiddenUi.softAverageSpin, "softAverageSpin"},
        {hiddenUi.xenonDelaySpin1, "xenonDelaySpin1"},
        {hiddenUi.xenonDelaySpin2, "xenonDelaySpin2"},
        {hiddenUi.tungstenOnRadio, "tungstenOnRadio"},
        {hiddenUi.tungstenOffRadio, "tungstenOffRadio"},
        {hiddenUi.tungstenLampGroup, "tungstenLampGroup"},
        {hiddenUi.onlineLampOnRadio, "onlineLampOnRadio"},
        {hiddenUi.onlineLampOffRadio, "onlineLampOffRadio"},
        {hiddenUi.offlineLampOnRadio, "offlineLampOnRadio"},
        {hiddenUi.offlineLampOffRadio, "offlineLampOffRadio"},
        {spectrometerUi.waitingSpinner, "waitingSpinner"},
        {spectrometerUi.integrationSpin, "integrationSpin"},
        {spectrometerUi.integrationUnitCombo, "integrationUnitCombo"},
    };
    for (const auto &widget : widgets)
        if (widget.first)
            widget.first->setObjectName(QLatin1String(widget.second));
}
