// The device panel's widgets and their initial state; the panel's connections to its thread and
// what it reads of its selectors.
#include "ui/devicepanel/DevicePanelWidgets.h"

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
    // Radio buttons exclude one another among siblings, so each pair gets a box of its own and the
    // online and offline lamps switch independently. Neither button starts checked. The two
    // pointers are handed back through the reference parameters, while the box owns the buttons.
    auto *box = new QGroupBox(parent);
    auto *row = new QHBoxLayout(box);
    on = new QRadioButton(QObject::tr("开启"), box);
    off = new QRadioButton(QObject::tr("关闭"), box);
    row->addWidget(on);
    row->addWidget(off);
    return box;
}
} // namespace

// Makes the laser, spectrometer and mode groups in that order from top to bottom, then the widgets
// that hold state without being shown, and names them at the end. Qt's parent-child tree owns the
// widgets; the returned struct merely points at them. No panel handler is connected here, so the
// initial values set below trigger no device command. Ranges are set before values throughout,
// because a spin box clamps a value to the range it has at that moment.
DevicePanel::WidgetGroups DevicePanel::WidgetBuilder::build(QBoxLayout *layout) const
{
    WidgetGroups groups;
    // The laser group "激光器".
    {
        ConfigManager *settings = ConfigManager::getInstance();
        auto *laserGroup = new QGroupBox(DevicePanel::tr("激光器"), &parent);
        auto *laserForm = new QFormLayout(laserGroup);
        groups.laser.laserDeviceCombo = new NoWheelComboBox(laserGroup);
        groups.laser.laserDeviceCombo->setObjectName(QStringLiteral("laserDeviceCombo"));
        // As with the spectrometer list below, a device name is to stay on one line.
        groups.laser.laserDeviceCombo->setChoicesKeptWhole(true);
        laserForm->addRow(DevicePanel::tr("激 光 器:"), groups.laser.laserDeviceCombo);
        groups.laser.laserInterfaceCombo = new NoWheelComboBox(laserGroup);
        groups.laser.laserInterfaceCombo->addItems({DevicePanel::tr("板载 激光器接口"), DevicePanel::tr("USB 激光器接口"), DevicePanel::tr("532串口 激光器接口"),
                                       DevicePanel::tr("USB转串口 激光器接口"), DevicePanel::tr("手动 激光器接口")});
        // The type can be read but not picked by the operator as the panel starts.
        groups.laser.laserInterfaceCombo->setEnabled(false);
        laserForm->addRow(DevicePanel::tr("激光器类型:"), groups.laser.laserInterfaceCombo);
        groups.laser.laserWavelengthEdit = new QLineEdit("785.0", laserGroup);
        // Replaces the text given to the constructor with the configured wavelength at six
        // significant digits: 785.0 shows as "785" and 532.1234 as "532.123".
        groups.laser.laserWavelengthEdit->setText(QString::number(settings->getLaserWavelength(QString()), 'g', 6));
        laserForm->addRow(DevicePanel::tr("中心波长(nm):"), groups.laser.laserWavelengthEdit);
        groups.laser.laserPowerSpin = new NoWheelSpinBox(laserGroup);
        // Without this the default maximum of 99 would cut the power down. The configured value
        // set last is clamped as well, so a stored 600 shows as 500.
        groups.laser.laserPowerSpin->setRange(0, 500);
        groups.laser.laserPowerSpin->setValue(350);
        groups.laser.laserPowerSpin->setValue(settings->getLaserPower(QString()));
        laserForm->addRow(DevicePanel::tr("功率(mW):"), groups.laser.laserPowerSpin);
        groups.laser.laserStatusLabel = new QLabel(DevicePanel::tr("未连接"), laserGroup);
        laserForm->addRow(DevicePanel::tr("状态:"), groups.laser.laserStatusLabel);
        // A box of their own makes the three buttons exclusive among themselves and keeps them
        // apart from other radio buttons of the panel.
        auto *switchBox = new QGroupBox(laserGroup);
        auto *switchRow = new QHBoxLayout(switchBox);
        // Three radio buttons side by side fit the panel's width only with slim margins.
        switchRow->setContentsMargins(2, 2, 2, 2);
        switchRow->setSpacing(2);
        groups.laser.laserAutoRadio = new QRadioButton(DevicePanel::tr("激光自动"), switchBox);
        groups.laser.laserOnRadio = new QRadioButton(DevicePanel::tr("激光常亮"), switchBox);
        groups.laser.laserOnRadio->setObjectName(QStringLiteral("laserOnRadio"));
        groups.laser.laserOffRadio = new QRadioButton(DevicePanel::tr("激光关闭"), switchBox);
        groups.laser.laserOffRadio->setObjectName(QStringLiteral("laserOffRadio"));
        groups.laser.laserAutoRadio->setCheckable(true);
        // Checked although greyed: setChecked also works on a disabled button, so code reading the
        // laser switch finds the automatic mode from the start.
        groups.laser.laserAutoRadio->setChecked(true);
        for (QRadioButton *radio : {groups.laser.laserAutoRadio, groups.laser.laserOnRadio, groups.laser.laserOffRadio}) {
            // The buttons are greyed one by one, so each has to be enabled itself; enabling a
            // parent does not lift a child's own disabled state.
            radio->setEnabled(false);
            switchRow->addWidget(radio);
        }
        laserForm->addRow(switchBox);
        layout->addWidget(laserGroup);
    }

    // The spectrometer group "光谱仪".
    {
        ConfigManager *settings = ConfigManager::getInstance();
        auto *group = new QGroupBox(DevicePanel::tr("光谱仪"), &parent);
        auto *form = new QFormLayout(group);
        groups.spectrometer.deviceCombo = new NoWheelComboBox(group);
        groups.spectrometer.deviceCombo->setObjectName(QStringLiteral("deviceCombo"));
        // Device names: a model and a serial number read as one only on one line.
        groups.spectrometer.deviceCombo->setChoicesKeptWhole(true);
        form->addRow(DevicePanel::tr("光 谱 仪:"), groups.spectrometer.deviceCombo);

        groups.spectrometer.integrationSpin = new NoWheelSpinBox(group);
        groups.spectrometer.integrationSpin->setObjectName(QStringLiteral("integrationSpin"));
        // The range limits the number, not the time: 3600000 is one hour in ms but 3.6 s in us.
        // Whoever needs a limit in time has to take the unit into account.
        groups.spectrometer.integrationSpin->setRange(1, 3600000);
        groups.spectrometer.integrationSpin->setSingleStep(50);
        groups.spectrometer.integrationSpin->setValue(500);
        groups.spectrometer.integrationUnitCombo = new NoWheelComboBox(group);
        groups.spectrometer.integrationUnitCombo->setObjectName(QStringLiteral("integrationUnitCombo"));
        // The first item added becomes the current one, so the panel starts at 500 us until
        // something sets another unit.
        groups.spectrometer.integrationUnitCombo->addItems({"us", "ms", "s", "min.", "h"});
        // Keeps the unit list at its natural size, leaving the rest of the row to the number.
        groups.spectrometer.integrationUnitCombo->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
        auto *integrationRow = new QHBoxLayout;
        integrationRow->addWidget(groups.spectrometer.integrationSpin);
        integrationRow->addWidget(groups.spectrometer.integrationUnitCombo);
        // An empty, hidden label in a warning colour; it takes no room in the row until it is
        // given a text and shown.
        groups.spectrometer.integrationUnitNote = new QLabel(group);
        groups.spectrometer.integrationUnitNote->setObjectName(QStringLiteral("integrationUnitNote"));
        groups.spectrometer.integrationUnitNote->setStyleSheet(QStringLiteral("color: #c05000;"));
        groups.spectrometer.integrationUnitNote->hide();
        integrationRow->addWidget(groups.spectrometer.integrationUnitNote);
        form->addRow(DevicePanel::tr("积分时间:"), integrationRow);

        groups.spectrometer.hardAverageSpin = new NoWheelSpinBox(group);
        groups.spectrometer.hardAverageSpin->setObjectName(QStringLiteral("hardAverageSpin"));
        // The lower limit of 1 rules out an average over zero frames.
        groups.spectrometer.hardAverageSpin->setRange(1, 65000);
        groups.spectrometer.hardAverageSpin->setValue(1);
        form->addRow(DevicePanel::tr("平均次数:"), groups.spectrometer.hardAverageSpin);

        groups.spectrometer.boxcarSpin = new NoWheelSpinBox(group);
        groups.spectrometer.boxcarSpin->setRange(0, 64);
        groups.spectrometer.boxcarSpin->setValue(0);
        form->addRow(DevicePanel::tr("像素平滑:"), groups.spectrometer.boxcarSpin);

        groups.spectrometer.subsectionIntegralCheck = new QCheckBox(group);
        groups.spectrometer.hardSubsectionCheck = new QCheckBox(DevicePanel::tr("硬件"), group);
        // The hardware choice beside the check box stays out of sight until some other code shows
        // it.
        groups.spectrometer.hardSubsectionCheck->hide();
        auto *subsectionRow = new QHBoxLayout;
        subsectionRow->addWidget(groups.spectrometer.subsectionIntegralCheck);
        subsectionRow->addWidget(groups.spectrometer.hardSubsectionCheck);
        form->addRow(DevicePanel::tr("累计积分:"), subsectionRow);

        groups.spectrometer.exposureSpin = new NoWheelSpinBox(group);
        // The lower limit of 1 ms keeps the exposure from becoming zero; a stored slice of 0 is
        // raised to 1 in the box.
        groups.spectrometer.exposureSpin->setRange(1, std::numeric_limits<int>::max());
        groups.spectrometer.exposureSpin->setSingleStep(500);
        const unsigned int slice = settings->getMaximumTimeSlice(QString());
        // The stored slice is unsigned and may exceed what an int holds. It is capped first, so
        // 3000000000 becomes 2147483647; converted directly it would turn negative and the range
        // would then lift it to 1.
        groups.spectrometer.exposureSpin->setValue(int(std::min<unsigned int>(slice, unsigned(std::numeric_limits<int>::max()))));
        // Milliseconds are turned into microseconds for the text. Widening to 64 bits has to come
        // before the multiplication: a slice of 5000000 ms gives 5000000000 us, more than 32 bits
        // can hold.
        groups.spectrometer.exposureSpin->setToolTip(formatMicroseconds(qint64(slice) * 1000));
        form->addRow(DevicePanel::tr("检测器曝光时间(ms):"), groups.spectrometer.exposureSpin);

        groups.spectrometer.shutterCombo = new NoWheelComboBox(group);
        groups.spectrometer.shutterCombo->addItems({DevicePanel::tr("无光闸"), DevicePanel::tr("光谱仪GPIO1光闸"), DevicePanel::tr("光谱仪GPIO2光闸"), DevicePanel::tr("光谱仪PWM1光闸"),
                                DevicePanel::tr("光谱仪PWM2光闸"), DevicePanel::tr("外部串口光闸")});
        form->addRow(DevicePanel::tr("光闸采暗:"), groups.spectrometer.shutterCombo);

        // The label is made by hand and kept, as for the next rows, so that a row can be hidden
        // together with its label; a label given as plain text would leave no pointer to do so.
        groups.spectrometer.autoDarkLabel = new QLabel(DevicePanel::tr("暗光谱基线校准:"), group);
        groups.spectrometer.autoDarkCheck = new QCheckBox(group);
        form->addRow(groups.spectrometer.autoDarkLabel, groups.spectrometer.autoDarkCheck);
        groups.spectrometer.linearityLabel = new QLabel(DevicePanel::tr("非线性校准:"), group);
        groups.spectrometer.linearityCheck = new QCheckBox(group);
        form->addRow(groups.spectrometer.linearityLabel, groups.spectrometer.linearityCheck);

        groups.spectrometer.ledLabel = new QLabel(DevicePanel::tr("板载LED:"), group);
        groups.spectrometer.ledModeCombo = new NoWheelComboBox(group);
        groups.spectrometer.ledModeCombo->addItems({DevicePanel::tr("关闭"), DevicePanel::tr("常量"), DevicePanel::tr("自动")});
        groups.spectrometer.ledBrightnessSpin = new NoWheelSpinBox(group);
        groups.spectrometer.ledBrightnessSpin->setRange(1, 500);
        auto *ledRow = new QHBoxLayout;
        ledRow->addWidget(groups.spectrometer.ledModeCombo);
        ledRow->addWidget(groups.spectrometer.ledBrightnessSpin);
        form->addRow(groups.spectrometer.ledLabel, ledRow);
        // Label, mode and brightness are hidden together, and have to be shown together, or the
        // row would appear in part.
        groups.spectrometer.ledLabel->hide();
        groups.spectrometer.ledModeCombo->hide();
        groups.spectrometer.ledBrightnessSpin->hide();

        groups.spectrometer.autoIntegrationCheck = new QCheckBox(DevicePanel::tr("自动积分时间"), group);
        groups.spectrometer.expectedIntensitySpin = new NoWheelSpinBox(group);
        groups.spectrometer.expectedIntensitySpin->setRange(1000, 60000);
        // The range lifts this 0 to 1000, which is the value the box starts with.
        groups.spectrometer.expectedIntensitySpin->setValue(0);
        groups.spectrometer.expectedIntensitySpin->setToolTip(DevicePanel::tr("期望最高强度"));
        groups.spectrometer.expectedIntensitySpin->hide();
        // The check box takes the place of the row's label, so the expected intensity appears to
        // its right once it is shown.
        form->addRow(groups.spectrometer.autoIntegrationCheck, groups.spectrometer.expectedIntensitySpin);

        groups.spectrometer.frameInfoGroup = new QGroupBox(DevicePanel::tr("高速帧信息"), group);
        auto *frameRow = new QHBoxLayout(groups.spectrometer.frameInfoGroup);
        frameRow->addWidget(new QLabel(DevicePanel::tr("帧号:"), groups.spectrometer.frameInfoGroup));
        groups.spectrometer.frameNumberLabel = new QLabel("-", groups.spectrometer.frameInfoGroup);
        // A fixed width keeps the row from shifting as the number gains or loses digits during a
        // fast run; the same holds for the interval.
        groups.spectrometer.frameNumberLabel->setFixedWidth(50);
        frameRow->addWidget(groups.spectrometer.frameNumberLabel);
        frameRow->addWidget(new QLabel(DevicePanel::tr("帧间隔:"), groups.spectrometer.frameInfoGroup));
        groups.spectrometer.frameIntervalLabel = new QLabel("-", groups.spectrometer.frameInfoGroup);
        groups.spectrometer.frameIntervalLabel->setFixedWidth(50);
        frameRow->addWidget(groups.spectrometer.frameIntervalLabel);
        frameRow->addWidget(new QLabel("us", groups.spectrometer.frameInfoGroup));
        groups.spectrometer.clearFrameCountButton = new QPushButton(DevicePanel::tr("清除计数"), groups.spectrometer.frameInfoGroup);
        frameRow->addWidget(groups.spectrometer.clearFrameCountButton);
        // Hiding the group takes its labels and its button along, so a single call shows or hides
        // the whole frame display.
        groups.spectrometer.frameInfoGroup->hide();
        form->addRow(groups.spectrometer.frameInfoGroup);
        layout->addWidget(group);
    }

    // The mode group "光谱仪模式选择".
    {
        ConfigManager *settings = ConfigManager::getInstance();
        auto *group = new QGroupBox(DevicePanel::tr("光谱仪模式选择"), &parent);
        auto *form = new QFormLayout(group);
        groups.mode.collectModeCombo = new NoWheelComboBox(group);
        // Each row carries its trigger mode as item data, and the handlers read that data, not the
        // row number, so rows may be added or reordered below this one. The normal mode must stay
        // in row 0: the trigger handlers select row 0 to get back to free running after a refused
        // or declined mode.
        groups.mode.collectModeCombo->addItem(DevicePanel::tr("普通模式"), int(TriggerNormal));
        groups.mode.collectModeCombo->addItem(DevicePanel::tr("高速连续模式"), int(TriggerHighSpeed));
        groups.mode.collectModeCombo->addItem(DevicePanel::tr("外部触发模式"), int(TriggerExternal));
        groups.mode.collectModeCombo->addItem(DevicePanel::tr("异步复位外部触发模式"), int(TriggerAsyncResetExternal));
        // Listed for every device; the mode handler turns it down when the selected spectrometer
        // is not a network one.
        groups.mode.collectModeCombo->addItem(DevicePanel::tr("高速连续外部触发模式"), int(TriggerHighSpeedExternal));
        form->addRow(DevicePanel::tr("采集模式:"), groups.mode.collectModeCombo);

        groups.mode.drawIntervalLabel = new QLabel(DevicePanel::tr("外触发绘图间隔:"), group);
        groups.mode.drawIntervalCombo = new NoWheelComboBox(group);
        // The item data is the number handed to the thread: 0 for every frame, otherwise the count
        // of frames per plot.
        groups.mode.drawIntervalCombo->addItem(DevicePanel::tr("每帧绘图"), 0);
        for (int frames : {200, 400, 600, 800, 1000, 1500})
            groups.mode.drawIntervalCombo->addItem(QString::number(frames), frames);
        // The handler narrows this value to 16 bits, where -1 becomes 65535. A plotting interval
        // added to the list has to stay below that, or it could not be told from "no plotting".
        groups.mode.drawIntervalCombo->addItem(DevicePanel::tr("不绘图"), -1);
        // Greyed and hidden, as the trigger delay below is, since the panel starts in normal mode.
        // The mode handler enables and shows both rows when an external trigger mode is chosen.
        groups.mode.drawIntervalCombo->setEnabled(false);
        form->addRow(groups.mode.drawIntervalLabel, groups.mode.drawIntervalCombo);
        groups.mode.drawIntervalLabel->hide();
        groups.mode.drawIntervalCombo->hide();

        groups.mode.triggerDelayLabel = new QLabel(DevicePanel::tr("外部触发延迟:"), group);
        groups.mode.triggerDelaySpin = new NoWheelSpinBox(group);
        // Counted in units of 10 ns, the range runs from 10 ns to 655.35 us. The upper limit is
        // also the largest number that fits in 16 bits.
        groups.mode.triggerDelaySpin->setRange(1, 65535);
        groups.mode.triggerDelaySpin->setSingleStep(10);
        groups.mode.triggerDelaySpin->setValue(1);
        // The displayed text can contain the locale's separators, so code needing the number
        // should take value() and not parse text().
        groups.mode.triggerDelaySpin->setGroupSeparatorShown(true);
        groups.mode.triggerDelaySpin->setEnabled(false);
        groups.mode.triggerDelayUnitCombo = new NoWheelComboBox(group);
        // There is one unit to choose, so the delay handler passes the number on without looking
        // here.
        groups.mode.triggerDelayUnitCombo->addItem("10ns");
        auto *delayRow = new QHBoxLayout;
        delayRow->addWidget(groups.mode.triggerDelaySpin);
        delayRow->addWidget(groups.mode.triggerDelayUnitCombo);
        form->addRow(groups.mode.triggerDelayLabel, delayRow);
        groups.mode.triggerDelayLabel->hide();
        groups.mode.triggerDelaySpin->hide();
        groups.mode.triggerDelayUnitCombo->hide();

        groups.mode.continueIntervalSpin = new NoWheelSpinBox(group);
        // 0 is allowed, for runs without a pause between acquisitions.
        groups.mode.continueIntervalSpin->setRange(0, std::numeric_limits<int>::max());
        form->addRow(DevicePanel::tr("连续采集间隔(ms):"), groups.mode.continueIntervalSpin);

        // The check box serves as the row's label, with the flash count next to it.
        groups.mode.xenonFlashCountBox = new QCheckBox(DevicePanel::tr("每次采集\n氙灯闪烁次数"), group);
        groups.mode.xenonCountSpin = new NoWheelSpinBox(group);
        groups.mode.xenonCountSpin->setRange(1, 200);
        // A stored count outside 1 to 200 is brought to the nearer limit.
        groups.mode.xenonCountSpin->setValue(settings->getXNeonCount(QString()));
        // The box beside it starts unticked; ticking it enables the count through the trigger
        // handlers.
        groups.mode.xenonCountSpin->setEnabled(false);
        form->addRow(groups.mode.xenonFlashCountBox, groups.mode.xenonCountSpin);

        // The two flash delays; kept off the panel. The stored pair replaces the defaults only when
        // both are positive, and the text goes back unchanged (a missing key is created as "0,0").
        groups.unplaced.xenonDelaySpin1 = new NoWheelSpinBox(&parent);
        groups.unplaced.xenonDelaySpin2 = new NoWheelSpinBox(&parent);
        for (NoWheelSpinBox *spin : {groups.unplaced.xenonDelaySpin1, groups.unplaced.xenonDelaySpin2}) {
            // The minimum of 1 matches the test below, which accepts positive numbers only. A
            // stored number above 65535 is cut to that limit when it is put in the box.
            spin->setRange(1, 65535);
            spin->setValue(5);
            spin->setEnabled(false);
            spin->hide();
        }
        const QString pair = settings->getXNeonParam(QString());
        const QStringList parts = pair.split(',');
        // Anything but exactly two parts leaves both defaults at 5. "7,12" gives 7 and 12, and
        // spaces around the numbers do no harm; "0,0" and "7,x" change neither box, since the pair
        // is taken as a whole or not at all.
        if (parts.size() == 2) {
            bool firstOk = false;
            bool secondOk = false;
            const int first = parts[0].trimmed().toInt(&firstOk);
            const int second = parts[1].trimmed().toInt(&secondOk);
            if (firstOk && secondOk && first > 0 && second > 0) {
                groups.unplaced.xenonDelaySpin1->setValue(first);
                groups.unplaced.xenonDelaySpin2->setValue(second);
            }
        }
        settings->setXNeonParam(pair, QString());
        layout->addWidget(group);
    }
    // Takes up the spare height, so the groups stay at the top instead of being stretched apart.
    layout->addStretch();

    // State the light-source and integration handlers read and write; none is shown.
    groups.unplaced.spectrometerInterfaceCombo = new NoWheelComboBox(&parent);
    groups.unplaced.spectrometerInterfaceCombo->addItems({DevicePanel::tr("USB 光谱仪接口"), DevicePanel::tr("串口 光谱仪接口")});
    groups.unplaced.spectrometerInterfaceCombo->setEnabled(false);
    groups.unplaced.averageModeCombo = new NoWheelComboBox(&parent);
    groups.unplaced.averageModeCombo->addItem(DevicePanel::tr("软件 计算平均"));
    groups.unplaced.softAverageSpin = new NoWheelSpinBox(&parent);
    groups.unplaced.softAverageSpin->setRange(1, 65000);
    groups.unplaced.softAverageSpin->setValue(1);
    // The two tungsten buttons share the panel as direct parent, which makes them exclusive:
    // checking one unchecks the other. Neither is checked at the start.
    groups.unplaced.tungstenOnRadio = new QRadioButton(DevicePanel::tr("钨灯开启"), &parent);
    groups.unplaced.tungstenOffRadio = new QRadioButton(DevicePanel::tr("钨灯关闭"), &parent);
    groups.unplaced.tungstenLampGroup = new QGroupBox(DevicePanel::tr("钨灯开关"), &parent);
    auto *lampForm = new QFormLayout(groups.unplaced.tungstenLampGroup);
    lampForm->addRow(DevicePanel::tr("在线采样光源:"), lampSwitch(groups.unplaced.tungstenLampGroup, groups.unplaced.onlineLampOnRadio, groups.unplaced.onlineLampOffRadio));
    lampForm->addRow(DevicePanel::tr("离线采样光源:"), lampSwitch(groups.unplaced.tungstenLampGroup, groups.unplaced.offlineLampOnRadio, groups.unplaced.offlineLampOffRadio));
    // Hiding the lamp group covers the four lamp buttons inside it, so they need no entry of their
    // own.
    for (QWidget *widget : std::initializer_list<QWidget *>{groups.unplaced.spectrometerInterfaceCombo, groups.unplaced.averageModeCombo, groups.unplaced.softAverageSpin,
                                                            groups.unplaced.tungstenOnRadio, groups.unplaced.tungstenOffRadio, groups.unplaced.tungstenLampGroup})
        widget->hide();
    // Comes last because it reads the pointers filled in above; a widget made after this call
    // would go without its name.
    nameWidgets(groups);
    return groups;
}

// Gives each listed widget the name of its field, so that it can be found by object name, for
// instance with findChild or a style sheet selector. A widget added to the groups needs an entry
// here or a name set where it is made, as integrationUnitNote has. For widgets named earlier, the
// same name is set again.
void DevicePanel::WidgetBuilder::nameWidgets(const WidgetGroups &groups)
{
    const QList<QPair<QWidget *, const char *>> widgets = {
        {groups.laser.laserDeviceCombo, "laserDeviceCombo"},
        {groups.laser.laserInterfaceCombo, "laserInterfaceCombo"},
        {groups.laser.laserWavelengthEdit, "laserWavelengthEdit"},
        {groups.laser.laserPowerSpin, "laserPowerSpin"},
        {groups.laser.laserStatusLabel, "laserStatusLabel"},
        {groups.laser.laserAutoRadio, "laserAutoRadio"},
        {groups.laser.laserOnRadio, "laserOnRadio"},
        {groups.laser.laserOffRadio, "laserOffRadio"},
        {groups.spectrometer.deviceCombo, "deviceCombo"},
        {groups.spectrometer.hardAverageSpin, "hardAverageSpin"},
        {groups.spectrometer.boxcarSpin, "boxcarSpin"},
        {groups.spectrometer.subsectionIntegralCheck, "subsectionIntegralCheck"},
        {groups.spectrometer.hardSubsectionCheck, "hardSubsectionCheck"},
        {groups.spectrometer.exposureSpin, "exposureSpin"},
        {groups.spectrometer.shutterCombo, "shutterCombo"},
        {groups.spectrometer.autoDarkLabel, "autoDarkLabel"},
        {groups.spectrometer.autoDarkCheck, "autoDarkCheck"},
        {groups.spectrometer.linearityLabel, "linearityLabel"},
        {groups.spectrometer.linearityCheck, "linearityCheck"},
        {groups.spectrometer.ledLabel, "ledLabel"},
        {groups.spectrometer.ledModeCombo, "ledModeCombo"},
        {groups.spectrometer.ledBrightnessSpin, "ledBrightnessSpin"},
        {groups.spectrometer.autoIntegrationCheck, "autoIntegrationCheck"},
        {groups.spectrometer.expectedIntensitySpin, "expectedIntensitySpin"},
        {groups.spectrometer.frameInfoGroup, "frameInfoGroup"},
        {groups.spectrometer.frameNumberLabel, "frameNumberLabel"},
        {groups.spectrometer.frameIntervalLabel, "frameIntervalLabel"},
        {groups.spectrometer.clearFrameCountButton, "clearFrameCountButton"},
        {groups.mode.collectModeCombo, "collectModeCombo"},
        {groups.mode.drawIntervalLabel, "drawIntervalLabel"},
        {groups.mode.drawIntervalCombo, "drawIntervalCombo"},
        {groups.mode.triggerDelayLabel, "triggerDelayLabel"},
        {groups.mode.triggerDelaySpin, "triggerDelaySpin"},
        {groups.mode.triggerDelayUnitCombo, "triggerDelayUnitCombo"},
        {groups.mode.continueIntervalSpin, "continueIntervalSpin"},
        {groups.mode.xenonFlashCountBox, "xenonFlashCountBox"},
        {groups.mode.xenonCountSpin, "xenonCountSpin"},
        {groups.unplaced.spectrometerInterfaceCombo, "spectrometerInterfaceCombo"},
        {groups.unplaced.averageModeCombo, "averageModeCombo"},
        {groups.unplaced.softAverageSpin, "softAverageSpin"},
        {groups.unplaced.xenonDelaySpin1, "xenonDelaySpin1"},
        {groups.unplaced.xenonDelaySpin2, "xenonDelaySpin2"},
        {groups.unplaced.tungstenOnRadio, "tungstenOnRadio"},
        {groups.unplaced.tungstenOffRadio, "tungstenOffRadio"},
        {groups.unplaced.tungstenLampGroup, "tungstenLampGroup"},
        {groups.unplaced.onlineLampOnRadio, "onlineLampOnRadio"},
        {groups.unplaced.onlineLampOffRadio, "onlineLampOffRadio"},
        {groups.unplaced.offlineLampOnRadio, "offlineLampOnRadio"},
        {groups.unplaced.offlineLampOffRadio, "offlineLampOffRadio"},
        {groups.spectrometer.integrationSpin, "integrationSpin"},
        {groups.spectrometer.integrationUnitCombo, "integrationUnitCombo"},
    };
    // A field that was left null is passed over rather than dereferenced.
    for (const auto &widget : widgets)
        if (widget.first)
            widget.first->setObjectName(QLatin1String(widget.second));
}

// Routes what the device session reports to the parts of the panel that act on it, and finally
// connects the frames to the measurement stack. Session and stack must both exist before the call.
// It belongs to the setup and should run once, since a repeated connection could deliver the same
// report twice.
void DevicePanel::connectThread()
{
    // A finished scan arrives as the list of device keys, which refills the spectrometer selector;
    // the lasers found come separately and go to the light controls.
    deviceSession->events().forwardScannedDevices(this, [this](const QStringList &keys) { updateSpecDevice(keys); });
    deviceSession->events().forwardScannedLasers(this, [this](const QStringList &lasers) { lightControls().updateLaserDevice(lasers); });
    deviceSession->events().forwardLaserOffNotConfirmed(this, [this] { lightControls().noteScanOffNotConfirmed(); });
    // The thread has shown the tip already.
    deviceSession->events().forwardAcquisitionLaserOffNotConfirmed(this, [this] { lightControls().showLaserOffNotConfirmed(false); });
    deviceSession->events().forwardNoSpectrometer(this, [this] { onSpectrometerNoFound(); });
    // In an external trigger mode a read waits for the trigger: a run that gave no spectrum at all
    // got none, and the line says so rather than leave the stop or the end looking done.
    deviceSession->events().forwardStoppedWithoutSpectrum(this, [this](bool noneInRun) {
        // Both conditions are needed. A run that gave some spectra before the stop is no failure,
        // and in free running a stop without a spectrum says nothing about a missing trigger; in
        // either case no message appears.
        if (noneInRun && isExternalTriggerMode(workbench.triggerMode()))
            Q_EMIT measurementRefused(tr("没有收到外触发信号，光谱仪没有给出光谱"));
        // Runs with or without the message, so the collecting part can finish the stop in both
        // cases.
        collect().onStoppedWithoutSpectrum();
    });
    // The acquisition's end says that it gave nothing, not that it was done.
    deviceSession->events().forwardEndedWithoutSpectrum(this, [this] {
        // A continuous run that gave nothing is over: its line says so (no new run reads yet).
        if (workbench.collectState() == COLLECT_CONTINUOUS && !workbench.remoteRunActive() && !deviceSession->status().acquiring())
            workbench.setCollectState(COLLECT_IDLE);
        // Unlike the stop above, this end is reported in every trigger mode; the mode merely
        // selects the wording. The signal follows the state change, so a directly connected slot
        // already sees the idle state of a continuous run.
        Q_EMIT measurementRefused(isExternalTriggerMode(workbench.triggerMode()) ? tr("没有收到外触发信号，光谱仪没有给出光谱")
                                                                                 : tr("光谱仪没有给出光谱"));
        // Called after the message, also for single and remote runs, whose collect state was left
        // untouched above.
        collect().onStoppedWithoutSpectrum();
    });
    // A continuous run that ended by itself (its loop gave up, the device went) is over: left
    // "continuous", "停止" would stop nothing and greyed stay so, and Continuous would start nothing.
    deviceSession->events().forwardThreadFinished(this, [this] {
        // Three cases are left alone: a state other than continuous, a remote run, and an
        // acquisition that is running again by the time the report arrives. If the handler for an
        // end without spectrum has already set the state to idle, the first test returns here and
        // the collecting part is not told a second time.
        if (workbench.collectState() != COLLECT_CONTINUOUS || workbench.remoteRunActive()
            || deviceSession->status().acquisitionRunning())
            return;
        // The state goes to idle first, so that the collecting part, told next, no longer finds a
        // continuous run.
        workbench.setCollectState(COLLECT_IDLE);
        collect().onStoppedWithoutSpectrum();
    });
    // The window learns of the list through spectrometersListed; the frames go to the stack.
    stack->connectFrames();
}

// Returns the text just as it stands in the box, which the operator may have edited to something
// that is not a number; callers have to check the conversion. Empty before the widgets are built.
QString DevicePanel::laserWavelengthText() const
{
    return laserUi.laserWavelengthEdit ? laserUi.laserWavelengthEdit->text() : QString();
}

// 0 stands both for an empty list and for a panel not built yet, so callers need no separate test.
int DevicePanel::listedDeviceCount() const
{
    return spectrometerUi.deviceCombo ? spectrometerUi.deviceCombo->count() : 0;
}

// The displayed name is itself the key under which the session knows the device, so the item texts
// must not be decorated or translated. An empty string means that nothing is selected or that the
// selector does not exist yet.
QString DevicePanel::selectedDeviceKey() const
{
    return spectrometerUi.deviceCombo ? spectrometerUi.deviceCombo->currentText() : QString();
}

// Keys come in the order of the rows. The pointer is tested in the loop condition, so a panel not
// built yet yields an empty list.
QStringList DevicePanel::listedDeviceKeys() const
{
    QStringList keys;
    for (int i = 0; spectrometerUi.deviceCombo && i < spectrometerUi.deviceCombo->count(); ++i)
        keys << spectrometerUi.deviceCombo->itemText(i);
    return keys;
}

// Selects by text and needs the selector to be built, as the pointer is not tested here. In a
// combo box that is not editable, a key missing from the list leaves the selection as it was, so a
// caller that must be sure can compare selectedDeviceKey afterwards. Selecting the current device
// again emits no index change.
void DevicePanel::selectDevice(const QString &key)
{
    spectrometerUi.deviceCombo->setCurrentText(key);
}

// The spinner is not among the widgets made by build, so it has to be set up separately before the
// first call.
void DevicePanel::setBusyIndicatorShown(bool on)
{
    if (on)
        spectrometerUi.waitingSpinner->start();
    else
        spectrometerUi.waitingSpinner->stop();
}

