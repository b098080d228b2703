// The device panel's widgets, their initial state and their connections.
#include "DevicePanel.h"

#include "CollectThread.h"
#include "ConfigManager.h"
#include "MicrosecondsText.h"
#include "NoWheelComboBox.h"
#include "NoWheelSpinBox.h"
#include "WaitingSpinner.h"
#include "WorkbenchCodes.h"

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

void DevicePanel::buildLaserGroup(QLayout *layout)
{
    ConfigManager *settings = ConfigManager::getInstance();
    auto *laserGroup = new QGroupBox(tr("激光器"), this);
    auto *laserForm = new QFormLayout(laserGroup);
    laserDeviceCombo = new NoWheelComboBox(laserGroup);
    laserDeviceCombo->setObjectName(QStringLiteral("laserDeviceCombo"));
    laserForm->addRow(tr("激 光 器:"), laserDeviceCombo);
    laserInterfaceCombo = new NoWheelComboBox(laserGroup);
    laserInterfaceCombo->addItems({tr("板载 激光器接口"), tr("USB 激光器接口"), tr("532串口 激光器接口"),
                                   tr("USB转串口 激光器接口"), tr("手动 激光器接口")});
    laserInterfaceCombo->setEnabled(false);
    laserForm->addRow(tr("激光器类型:"), laserInterfaceCombo);
    laserWavelengthEdit = new QLineEdit("785.0", laserGroup);
    laserWavelengthEdit->setText(QString::number(settings->getLaserWavelength(QString()), 'g', 6));
    laserForm->addRow(tr("中心波长(nm):"), laserWavelengthEdit);
    laserPowerSpin = new NoWheelSpinBox(laserGroup);
    laserPowerSpin->setRange(0, 500);
    laserPowerSpin->setValue(350);
    laserPowerSpin->setValue(settings->getLaserPower(QString()));
    laserForm->addRow(tr("功率(mW):"), laserPowerSpin);
    laserStatusLabel = new QLabel(tr("未连接"), laserGroup);
    laserForm->addRow(tr("状态:"), laserStatusLabel);
    auto *switchBox = new QGroupBox(laserGroup);
    auto *switchRow = new QHBoxLayout(switchBox);
    // Three radio buttons side by side fit the panel's width only with slim margins.
    switchRow->setContentsMargins(2, 2, 2, 2);
    switchRow->setSpacing(2);
    laserAutoRadio = new QRadioButton(tr("激光自动"), switchBox);
    laserOnRadio = new QRadioButton(tr("激光常亮"), switchBox);
    laserOnRadio->setObjectName(QStringLiteral("laserOnRadio"));
    laserOffRadio = new QRadioButton(tr("激光关闭"), switchBox);
    laserOffRadio->setObjectName(QStringLiteral("laserOffRadio"));
    laserAutoRadio->setCheckable(true);
    laserAutoRadio->setChecked(true);
    for (QRadioButton *radio : {laserAutoRadio, laserOnRadio, laserOffRadio}) {
        radio->setEnabled(false);
        switchRow->addWidget(radio);
    }
    laserForm->addRow(switchBox);
    layout->addWidget(laserGroup);
}

void DevicePanel::buildSpectrometerGroup(QLayout *layout)
{
    ConfigManager *settings = ConfigManager::getInstance();
    auto *group = new QGroupBox(tr("光谱仪"), this);
    auto *form = new QFormLayout(group);
    deviceCombo = new NoWheelComboBox(group);
    deviceCombo->setObjectName(QStringLiteral("deviceCombo"));
    form->addRow(tr("光 谱 仪:"), deviceCombo);

    integrationSpin = new NoWheelSpinBox(group);
    integrationSpin->setObjectName(QStringLiteral("integrationSpin"));
    integrationSpin->setRange(1, 3600000);
    integrationSpin->setSingleStep(50);
    integrationSpin->setValue(500);
    integrationUnitCombo = new NoWheelComboBox(group);
    integrationUnitCombo->setObjectName(QStringLiteral("integrationUnitCombo"));
    integrationUnitCombo->addItems({"us", "ms", "s", "min.", "h"});
    integrationUnitCombo->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    auto *integrationRow = new QHBoxLayout;
    integrationRow->addWidget(integrationSpin);
    integrationRow->addWidget(integrationUnitCombo);
    form->addRow(tr("积分时间:"), integrationRow);

    hardAverageSpin = new NoWheelSpinBox(group);
    hardAverageSpin->setRange(1, 65000);
    hardAverageSpin->setValue(1);
    form->addRow(tr("平均次数:"), hardAverageSpin);

    boxcarSpin = new NoWheelSpinBox(group);
    boxcarSpin->setRange(0, 64);
    boxcarSpin->setValue(0);
    form->addRow(tr("像素平滑:"), boxcarSpin);

    subsectionIntegralCheck = new QCheckBox(group);
    hardSubsectionCheck = new QCheckBox(tr("硬件"), group);
    hardSubsectionCheck->hide();
    auto *subsectionRow = new QHBoxLayout;
    subsectionRow->addWidget(subsectionIntegralCheck);
    subsectionRow->addWidget(hardSubsectionCheck);
    form->addRow(tr("累计积分:"), subsectionRow);

    exposureSpin = new NoWheelSpinBox(group);
    exposureSpin->setRange(1, std::numeric_limits<int>::max());
    exposureSpin->setSingleStep(500);
    const unsigned int slice = settings->getMaximumTimeSlice(QString());
    exposureSpin->setValue(int(std::min<unsigned int>(slice, unsigned(std::numeric_limits<int>::max()))));
    exposureSpin->setToolTip(formatMicroseconds(qint64(slice) * 1000));
    form->addRow(tr("检测器曝光时间(ms):"), exposureSpin);

    shutterCombo = new NoWheelComboBox(group);
    shutterCombo->addItems({tr("无光闸"), tr("光谱仪GPIO1光闸"), tr("光谱仪GPIO2光闸"), tr("光谱仪PWM1光闸"),
                            tr("光谱仪PWM2光闸"), tr("外部串口光闸")});
    form->addRow(tr("光闸采暗:"), shutterCombo);

    autoDarkLabel = new QLabel(tr("暗光谱基线校准:"), group);
    autoDarkCheck = new QCheckBox(group);
    form->addRow(autoDarkLabel, autoDarkCheck);
    linearityLabel = new QLabel(tr("非线性校准:"), group);
    linearityCheck = new QCheckBox(group);
    form->addRow(linearityLabel, linearityCheck);

    ledLabel = new QLabel(tr("板载LED:"), group);
    ledModeCombo = new NoWheelComboBox(group);
    ledModeCombo->addItems({tr("关闭"), tr("常量"), tr("自动")});
    ledBrightnessSpin = new NoWheelSpinBox(group);
    ledBrightnessSpin->setRange(1, 500);
    auto *ledRow = new QHBoxLayout;
    ledRow->addWidget(ledModeCombo);
    ledRow->addWidget(ledBrightnessSpin);
    form->addRow(ledLabel, ledRow);
    ledLabel->hide();
    ledModeCombo->hide();
    ledBrightnessSpin->hide();

    autoIntegrationCheck = new QCheckBox(tr("自动积分时间"), group);
    expectedIntensitySpin = new NoWheelSpinBox(group);
    expectedIntensitySpin->setRange(1000, 60000);
    expectedIntensitySpin->setValue(0);
    expectedIntensitySpin->setToolTip(tr("期望最高强度"));
    expectedIntensitySpin->hide();
    form->addRow(autoIntegrationCheck, expectedIntensitySpin);

    frameInfoGroup = new QGroupBox(tr("高速帧信息"), group);
    auto *frameRow = new QHBoxLayout(frameInfoGroup);
    frameRow->addWidget(new QLabel(tr("帧号:"), frameInfoGroup));
    frameNumberLabel = new QLabel("-", frameInfoGroup);
    frameNumberLabel->setFixedWidth(50);
    frameRow->addWidget(frameNumberLabel);
    frameRow->addWidget(new QLabel(tr("帧间隔:"), frameInfoGroup));
    frameIntervalLabel = new QLabel("-", frameInfoGroup);
    frameIntervalLabel->setFixedWidth(50);
    frameRow->addWidget(frameIntervalLabel);
    frameRow->addWidget(new QLabel("us", frameInfoGroup));
    clearFrameCountButton = new QPushButton(tr("清除计数"), frameInfoGroup);
    frameRow->addWidget(clearFrameCountButton);
    frameInfoGroup->hide();
    form->addRow(frameInfoGroup);
    layout->addWidget(group);
}

void DevicePanel::buildModeGroup(QLayout *layout)
{
    ConfigManager *settings = ConfigManager::getInstance();
    auto *group = new QGroupBox(tr("光谱仪模式选择"), this);
    auto *form = new QFormLayout(group);
    collectModeCombo = new NoWheelComboBox(group);
    collectModeCombo->addItem(tr("普通模式"), int(TriggerNormal));
    collectModeCombo->addItem(tr("高速连续模式"), int(TriggerHighSpeed));
    collectModeCombo->addItem(tr("外部触发模式"), int(TriggerExternal));
    collectModeCombo->addItem(tr("异步复位外部触发模式"), int(TriggerAsyncResetExternal));
    collectModeCombo->addItem(tr("高速连续外部触发模式"), int(TriggerHighSpeedExternal));
    form->addRow(tr("采集模式:"), collectModeCombo);

    drawIntervalLabel = new QLabel(tr("外触发绘图间隔:"), group);
    drawIntervalCombo = new NoWheelComboBox(group);
    drawIntervalCombo->addItem(tr("每帧绘图"), 0);
    for (int frames : {200, 400, 600, 800, 1000, 1500})
        drawIntervalCombo->addItem(QString::number(frames), frames);
    drawIntervalCombo->addItem(tr("不绘图"), -1);
    drawIntervalCombo->setEnabled(false);
    form->addRow(drawIntervalLabel, drawIntervalCombo);
    drawIntervalLabel->hide();
    drawIntervalCombo->hide();

    triggerDelayLabel = new QLabel(tr("外部触发延迟:"), group);
    triggerDelaySpin = new NoWheelSpinBox(group);
    triggerDelaySpin->setRange(1, 65535);
    triggerDelaySpin->setSingleStep(10);
    triggerDelaySpin->setValue(1);
    triggerDelaySpin->setGroupSeparatorShown(true);
    triggerDelaySpin->setEnabled(false);
    triggerDelayUnitCombo = new NoWheelComboBox(group);
    triggerDelayUnitCombo->addItem("10ns");
    auto *delayRow = new QHBoxLayout;
    delayRow->addWidget(triggerDelaySpin);
    delayRow->addWidget(triggerDelayUnitCombo);
    form->addRow(triggerDelayLabel, delayRow);
    triggerDelayLabel->hide();
    triggerDelaySpin->hide();
    triggerDelayUnitCombo->hide();
    // The builder's own connection: a changed delay goes to the devices.
    connect(triggerDelaySpin, qOverload<int>(&QSpinBox::valueChanged), this, &DevicePanel::CCDdelayTimeChange);

    continueIntervalSpin = new NoWheelSpinBox(group);
    continueIntervalSpin->setRange(0, std::numeric_limits<int>::max());
    form->addRow(tr("连续采集间隔(ms):"), continueIntervalSpin);

    xenonFlashCountBox = new QCheckBox(tr("每次采集\n氙灯闪烁次数"), group);
    xenonCountSpin = new NoWheelSpinBox(group);
    xenonCountSpin->setRange(1, 200);
    xenonCountSpin->setValue(settings->getXNeonCount(QString()));
    xenonCountSpin->setEnabled(false);
    form->addRow(xenonFlashCountBox, xenonCountSpin);
    connect(xenonCountSpin, qOverload<int>(&QSpinBox::valueChanged), this, &DevicePanel::delayTimeChange);

    // The two flash delays; kept off the panel. The stored pair replaces the defaults only when
    // both are positive, and the text goes back unchanged (a missing key is created as "0,0").
    xenonDelaySpin1 = new NoWheelSpinBox(this);
    xenonDelaySpin2 = new NoWheelSpinBox(this);
    for (NoWheelSpinBox *spin : {xenonDelaySpin1, xenonDelaySpin2}) {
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
            xenonDelaySpin1->setValue(first);
            xenonDelaySpin2->setValue(second);
        }
    }
    settings->setXNeonParam(pair, QString());
    layout->addWidget(group);
}

void DevicePanel::buildUnplacedWidgets()
{
    // State the light-source and integration handlers read and write; none is shown.
    spectrometerInterfaceCombo = new NoWheelComboBox(this);
    spectrometerInterfaceCombo->addItems({tr("USB 光谱仪接口"), tr("串口 光谱仪接口")});
    spectrometerInterfaceCombo->setEnabled(false);
    averageModeCombo = new NoWheelComboBox(this);
    averageModeCombo->addItem(tr("软件 计算平均"));
    softAverageSpin = new NoWheelSpinBox(this);
    softAverageSpin->setRange(1, 65000);
    softAverageSpin->setValue(1);
    tungstenOnRadio = new QRadioButton(tr("钨灯开启"), this);
    tungstenOffRadio = new QRadioButton(tr("钨灯关闭"), this);
    tungstenLampGroup = new QGroupBox(tr("钨灯开关"), this);
    auto *lampForm = new QFormLayout(tungstenLampGroup);
    lampForm->addRow(tr("在线采样光源:"), lampSwitch(tungstenLampGroup, onlineLampOnRadio, onlineLampOffRadio));
    lampForm->addRow(tr("离线采样光源:"), lampSwitch(tungstenLampGroup, offlineLampOnRadio, offlineLampOffRadio));
    for (QWidget *widget : std::initializer_list<QWidget *>{spectrometerInterfaceCombo, averageModeCombo, softAverageSpin,
                                                            tungstenOnRadio, tungstenOffRadio, tungstenLampGroup})
        widget->hide();
}

void DevicePanel::connectThread()
{
    deviceSession->forwardScannedDevices(this, [this](const QStringList &keys) { updateSpecDevice(keys); });
    deviceSession->forwardScannedLasers(this, [this](const QStringList &lasers) { updateLaserDevice(lasers); });
    deviceSession->forwardNoSpectrometer(this, [this] { onSpectrometerNoFound(); });
    // The window learns of the list through spectrometersListed.
    qRegisterMetaType<QVector<double>>("QVector<double>");
    deviceSession->forwardFinishedSpectra(this, [this](QVector<double> x, QVector<double> dark, QVector<double> y, int code) {
        singleSpecFinished(std::move(x), std::move(dark), std::move(y), code);
    });
}

void DevicePanel::connectSettingControls()
{
    connect(softAverageSpin, qOverload<int>(&QSpinBox::valueChanged), this, &DevicePanel::setAverage);
    connect(hardAverageSpin, qOverload<int>(&QSpinBox::valueChanged), this, &DevicePanel::setAverage);
    connect(boxcarSpin, qOverload<int>(&QSpinBox::valueChanged), this, &DevicePanel::setBoxcar);
    connect(integrationSpin, qOverload<int>(&QSpinBox::valueChanged), this, &DevicePanel::setIntegration);
    connect(integrationSpin, &QSpinBox::editingFinished, this, &DevicePanel::onIntegrationTimeEditingFinished);
    connect(deviceCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &DevicePanel::setDeviceSpec);
    connect(integrationUnitCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &DevicePanel::setUnitSwitch);
}

void DevicePanel::connectLightAndModeControls()
{
    connect(tungstenOnRadio, &QRadioButton::toggled, this, &DevicePanel::onTungstenLightOnToggled);
    connect(tungstenOffRadio, &QRadioButton::toggled, this, &DevicePanel::onTungstenLightOffToggled);
    connect(laserOnRadio, &QRadioButton::toggled, this, &DevicePanel::setLaserOn);
    connect(laserOffRadio, &QRadioButton::toggled, this, &DevicePanel::setLaserOff);
    connect(laserAutoRadio, &QRadioButton::toggled, this, &DevicePanel::setLaserAuto);
    connect(laserWavelengthEdit, &QLineEdit::textChanged, this, &DevicePanel::setLaserLength);
    connect(laserPowerSpin, qOverload<int>(&QSpinBox::valueChanged), this, &DevicePanel::onLaserPowerChange);
    connect(laserInterfaceCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &DevicePanel::setLaserInterface);
    connect(xenonFlashCountBox, &QCheckBox::toggled, this, &DevicePanel::TriggerModeXENON);
    connect(collectModeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &DevicePanel::onCollectModeChanged);
    connect(drawIntervalCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &DevicePanel::onTriggerDrawIntervalChanged);
    connect(continueIntervalSpin, qOverload<int>(&QSpinBox::valueChanged), this,
            &DevicePanel::onContinueCollectIntervalTimeChange);
    connect(shutterCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &DevicePanel::setShutterInterface);
    connect(xenonDelaySpin1, qOverload<int>(&QSpinBox::valueChanged), this, &DevicePanel::delayTimeChange);
    connect(xenonDelaySpin2, qOverload<int>(&QSpinBox::valueChanged), this, &DevicePanel::delayTimeChange);
    connect(averageModeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &DevicePanel::averageModeChange);
    connect(subsectionIntegralCheck, &QCheckBox::clicked, this, &DevicePanel::onSubsectionIntegralStateChanged);
    connect(hardSubsectionCheck, &QCheckBox::clicked, this, &DevicePanel::onSubsectionIntegralStateChanged);
    connect(autoDarkCheck, &QCheckBox::clicked, this, &DevicePanel::onAutodarkingStateChanged);
    connect(linearityCheck, &QCheckBox::clicked, this, &DevicePanel::onLinearityCorrectionStateChanged);
    connect(exposureSpin, qOverload<int>(&QSpinBox::valueChanged), this,
            &DevicePanel::onSubsectionIntegralMaxSliceChanged);
    connect(autoIntegrationCheck, &QCheckBox::stateChanged, this, &DevicePanel::onAutoIntegrationChanged);
    connect(expectedIntensitySpin, qOverload<int>(&QSpinBox::valueChanged), this,
            &DevicePanel::onExpectedIntensityChanged);
    connect(onlineLampOnRadio, &QRadioButton::clicked, this, &DevicePanel::ControlTungstenLampSwitch_one);
    connect(onlineLampOffRadio, &QRadioButton::clicked, this, &DevicePanel::ControlTungstenLampSwitch_one);
    connect(offlineLampOnRadio, &QRadioButton::clicked, this, &DevicePanel::ControlTungstenLampSwitch_two);
    connect(offlineLampOffRadio, &QRadioButton::clicked, this, &DevicePanel::ControlTungstenLampSwitch_two);
    connect(clearFrameCountButton, &QPushButton::clicked, this, &DevicePanel::onCleanFrameNumberBtnClicked);
    connect(ledModeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &DevicePanel::setLEDLightModeChanged);
    connect(ledBrightnessSpin, qOverload<int>(&QSpinBox::valueChanged), this, &DevicePanel::onLEDLightValueChanged);
}

QString DevicePanel::laserWavelengthText() const
{
    return laserWavelengthEdit ? laserWavelengthEdit->text() : QString();
}

int DevicePanel::listedDeviceCount() const
{
    return deviceCombo ? deviceCombo->count() : 0;
}

int DevicePanel::boxcarWidth() const
{
    return boxcarSpin ? boxcarSpin->value() : 0;
}

void DevicePanel::showHardwareAverage(int count)
{
    if (hardAverageSpin)
        hardAverageSpin->setValue(count);
}

void DevicePanel::showXenonFlashCount(int count)
{
    if (xenonCountSpin)
        xenonCountSpin->setValue(count);
}

void DevicePanel::setXenonFlashBoxChecked(bool on)
{
    if (xenonFlashCountBox)
        xenonFlashCountBox->setChecked(on);
}

QString DevicePanel::selectedDeviceKey() const
{
    return deviceCombo ? deviceCombo->currentText() : QString();
}

int DevicePanel::chosenAcquisitionMode() const
{
    return collectModeCombo ? collectModeCombo->currentData().toInt() : TriggerNormal;
}

int DevicePanel::listedLaserCount() const
{
    return laserDeviceCombo ? laserDeviceCombo->count() : 0;
}

int DevicePanel::chosenLaserInterface() const
{
    return laserInterfaceCombo ? laserInterfaceCombo->currentIndex() : -1;
}

int DevicePanel::laserPowerSetting() const
{
    return laserPowerSpin ? laserPowerSpin->value() : 0;
}

bool DevicePanel::laserSwitchedOff() const
{
    return laserOffRadio && laserOffRadio->isChecked();
}

QStringList DevicePanel::listedDeviceKeys() const
{
    QStringList keys;
    for (int i = 0; deviceCombo && i < deviceCombo->count(); ++i)
        keys << deviceCombo->itemText(i);
    return keys;
}

void DevicePanel::selectDevice(const QString &key)
{
    deviceCombo->setCurrentText(key);
}

void DevicePanel::setBusyIndicatorShown(bool on)
{
    if (on)
        waitingSpinner->start();
    else
        waitingSpinner->stop();
}

void DevicePanel::nameWidgets()
{
    const QList<QPair<QWidget *, const char *>> widgets = {
        {laserDeviceCombo, "laserDeviceCombo"},
        {laserInterfaceCombo, "laserInterfaceCombo"},
        {laserWavelengthEdit, "laserWavelengthEdit"},
        {laserPowerSpin, "laserPowerSpin"},
        {laserStatusLabel, "laserStatusLabel"},
        {laserAutoRadio, "laserAutoRadio"},
        {laserOnRadio, "laserOnRadio"},
        {laserOffRadio, "laserOffRadio"},
        {deviceCombo, "deviceCombo"},
        {hardAverageSpin, "hardAverageSpin"},
        {boxcarSpin, "boxcarSpin"},
        {subsectionIntegralCheck, "subsectionIntegralCheck"},
        {hardSubsectionCheck, "hardSubsectionCheck"},
        {exposureSpin, "exposureSpin"},
        {shutterCombo, "shutterCombo"},
        {autoDarkLabel, "autoDarkLabel"},
        {autoDarkCheck, "autoDarkCheck"},
        {linearityLabel, "linearityLabel"},
        {linearityCheck, "linearityCheck"},
        {ledLabel, "ledLabel"},
        {ledModeCombo, "ledModeCombo"},
        {ledBrightnessSpin, "ledBrightnessSpin"},
        {autoIntegrationCheck, "autoIntegrationCheck"},
        {expectedIntensitySpin, "expectedIntensitySpin"},
        {frameInfoGroup, "frameInfoGroup"},
        {frameNumberLabel, "frameNumberLabel"},
        {frameIntervalLabel, "frameIntervalLabel"},
        {clearFrameCountButton, "clearFrameCountButton"},
        {collectModeCombo, "collectModeCombo"},
        {drawIntervalLabel, "drawIntervalLabel"},
        {drawIntervalCombo, "drawIntervalCombo"},
        {triggerDelayLabel, "triggerDelayLabel"},
        {triggerDelaySpin, "triggerDelaySpin"},
        {triggerDelayUnitCombo, "triggerDelayUnitCombo"},
        {continueIntervalSpin, "continueIntervalSpin"},
        {xenonFlashCountBox, "xenonFlashCountBox"},
        {xenonCountSpin, "xenonCountSpin"},
        {spectrometerInterfaceCombo, "spectrometerInterfaceCombo"},
        {averageModeCombo, "averageModeCombo"},
        {softAverageSpin, "softAverageSpin"},
        {xenonDelaySpin1, "xenonDelaySpin1"},
        {xenonDelaySpin2, "xenonDelaySpin2"},
        {tungstenOnRadio, "tungstenOnRadio"},
        {tungstenOffRadio, "tungstenOffRadio"},
        {tungstenLampGroup, "tungstenLampGroup"},
        {onlineLampOnRadio, "onlineLampOnRadio"},
        {onlineLampOffRadio, "onlineLampOffRadio"},
        {offlineLampOnRadio, "offlineLampOnRadio"},
        {offlineLampOffRadio, "offlineLampOffRadio"},
        {waitingSpinner, "waitingSpinner"},
        {integrationSpin, "integrationSpin"},
        {integrationUnitCombo, "integrationUnitCombo"},
    };
    for (const auto &widget : widgets)
        if (widget.first)
            widget.first->setObjectName(QLatin1String(widget.second));
}
