/*
 * Edits the advanced settings of one spectrometer. Most widgets write into pending, a working copy
 * of the record held by settings, and apply hands that copy over in one go. Average mode, binning
 * and the device clock bypass the copy and go to settings as soon as they are used. Edits raise
 * modified, apply lowers it, and the OK button asks about saving while it is raised. Construction
 * must build the page, load the stored record, fill the binning boxes and only then connect the
 * widgets, since a connected widget treats being set as an edit.
 */
#include "ui/devices/SpectrumAdvancedSettingDialog.h"
#include "measurement/SessionSpectrometers.h"

#include "ui/widgets/ScreenFit.h"

#include "app/ConfigManager.h"
#include "ui/widgets/Prompter.h"
#include "measurement/SpectrometerModels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The largest uint16_t, the type of the record fields these spin boxes feed, so the narrowing cast
// in connectWidgets loses nothing.
constexpr int kMaxAdjust = 65535;
constexpr int kMaxLaserClockHz = 1000;
constexpr int kInitialLaserClockHz = 10;
constexpr int kInitialAdjust = 1024;
constexpr int kWidth = 450;
constexpr int kHeight = 800;
// Processing-mode codes in the order of the radio buttons hardware, software, off.
constexpr int kModeCodes[3] = {1, 2, 0};

// The range must be set before the value: a new QSpinBox stops at 99, so 1024 would be cut to 99.
// The box starts disabled and is enabled by its check box or, for the laser clock, by the laser
// buttons.
QSpinBox *boundedSpin(QWidget *parent, int maximum, int value)
{
    auto *spin = new QSpinBox(parent);
    spin->setRange(0, maximum);
    spin->setValue(value);
    spin->setEnabled(false);
    return spin;
}

// Turns a stored code back into a button by searching kModeCodes: code 2 is found at position 1,
// so the software button is checked. A code not in the table changes no button.
void checkModeRadio(QRadioButton *const radios[3], int code)
{
    for (int i = 0; i < 3; ++i)
        if (kModeCodes[i] == code)
            radios[i]->setChecked(true);
}

// A gain level 1 to 3 chooses its button; any other value the lowest.
void checkGainRadio(QRadioButton *const radios[4], int level)
{
    radios[(level >= 1 && level <= 3) ? level : 0]->setChecked(true);
}

// The spin box is enabled here explicitly, because setChecked emits nothing when the state stays
// the same, and on the first load no slot is connected yet that would do it.
void setCheckAndSpin(QCheckBox *check, QSpinBox *spin, bool on, int value)
{
    check->setChecked(on);
    spin->setValue(value);
    spin->setEnabled(on);
}

} // namespace

SpectrumAdvancedSettingDialog::SpectrumAdvancedSettingDialog(SessionSpectrometers &spectrometers, const QString &deviceKey, QWidget *parent)
    : QDialog(parent),
      settings(spectrometers.models().advancedSettings(*ConfigManager::getInstance(), deviceKey)),
      localClock([] { return QDateTime::currentDateTime(); }),
      spectrometers(spectrometers)
{
    // Lets SettingApply carry the record through a queued connection, which needs the type
    // registered.
    qRegisterMetaType<SPECTRUM_ADVANCED_SETTING>("SPECTRUM_ADVANCED_SETTING");
    auto *layout = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(buildPage());
    layout->addWidget(scroll);

    auto *buttons = new QHBoxLayout;
    readButton = new QPushButton(tr("读取当前设置"), this);
    applyButton = new QPushButton(tr("应用"), this);
    okButton = new QPushButton(tr("确定"), this);
    cancelButton = new QPushButton(tr("取消"), this);
    for (QPushButton *button : {readButton, applyButton, okButton, cancelButton})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    // Loaded before the widgets are connected, so showing the record changes nothing.
    load(true);
    // The first item added to an empty box becomes current and emits currentTextChanged. Filling
    // the boxes before connectWidgets keeps that from being taken as a choice and sent to the
    // device. The second argument is the mode that binningChanged later reads with currentData.
    pixelBinningCombo->addItem(tr("不合并"), 1);
    pixelBinningCombo->addItem(tr("二合一"), 2);
    pixelBinningCombo->addItem(tr("四合一"), 3);
    timeBinningCombo->addItem(tr("不合并"), 1);
    timeBinningCombo->addItem(tr("二合一"), 2);
    connectWidgets();

    setWindowTitle(tr("光谱仪高级设置"));
    // As wide as its settings need (a translation's words are longer), never narrower than the
    // dialog's own width; on a screen less tall than the dialog its settings scroll and its
    // buttons stay in view.
    const int settingsWidth = scroll->widget()->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width()
                              + 2 * scroll->frameWidth() + layout->contentsMargins().left() + layout->contentsMargins().right();
    resize(std::max(kWidth, settingsWidth), kHeight);
    fitWindowToScreen(this);
}

QWidget *SpectrumAdvancedSettingDialog::buildPage()
{
    // Created without a parent because the scroll area takes ownership in setWidget. load and
    // connectWidgets use the widgets made here, so this must run before both.
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    auto *deviceRow = new QHBoxLayout;
    deviceRow->addWidget(new QLabel(tr("光谱仪:"), page));
    deviceRow->addWidget(new QLabel(settings.deviceKey(), page));
    deviceRow->addStretch();
    layout->addLayout(deviceRow);

    // Builds one group of three mode buttons. The pointer to member says which field of the record
    // the group edits, so the same code serves three fields. Buttons sharing a parent exclude each
    // other, which is why each group needs its own box.
    const auto modeGroup = [&](const QString &title, QRadioButton *radios[3], int32_t SPECTRUM_ADVANCED_SETTING::*field) {
        auto *group = new QGroupBox(title, page);
        auto *row = new QHBoxLayout(group);
        const QString texts[3] = {tr("硬件"), tr("软件"), tr("禁用")};
        for (int i = 0; i < 3; ++i) {
            radios[i] = new QRadioButton(texts[i], group);
            row->addWidget(radios[i]);
            const int code = kModeCodes[i];
            // Stored now and run later by onRadioToggled, after buildPage has returned, so field
            // and code must be captured by value. The choice writes kModeCodes[i], not the
            // position: the first button stores 1 and the third stores 0.
            radioChoices.insert(radios[i], [this, field, code] { pending.*field = code; });
        }
        layout->addWidget(group);
    };
    modeGroup(tr("去暗噪"), autobasingRadios, &SPECTRUM_ADVANCED_SETTING::op_autobasing);
    modeGroup(tr("拉伸"), stretchRadios, &SPECTRUM_ADVANCED_SETTING::op_stretch);
    modeGroup(tr("像素平滑"), boxcarRadios, &SPECTRUM_ADVANCED_SETTING::op_boxcar);

    // Here the position itself is the stored level, so the third button stores 2. checkGainRadio
    // does the reverse when a record is shown.
    const auto gainGroup = [&](const QString &title, const QStringList &texts, QRadioButton *radios[4],
                               int16_t SPECTRUM_ADVANCED_SETTING::*field) {
        auto *group = new QGroupBox(title, page);
        auto *row = new QHBoxLayout(group);
        for (int i = 0; i < 4; ++i) {
            radios[i] = new QRadioButton(texts[i], group);
            row->addWidget(radios[i]);
            radioChoices.insert(radios[i], [this, field, i] { pending.*field = int16_t(i); });
        }
        layout->addWidget(group);
    };
    gainGroup(tr("电路模拟增益"), {tr("一档"), tr("二档"), tr("三档"), tr("四档")}, analogGainRadios,
              &SPECTRUM_ADVANCED_SETTING::analog_gain);
    gainGroup(tr("内部模拟增益"),
              {tr("增益1: 16nV/e"), tr("增益2: 160nV/e"), tr("增益3: 320nV/e"), tr("增益4: 930nV/e")},
              balanceGainRadios, &SPECTRUM_ADVANCED_SETTING::balance_gain);
    // The two buttons are hidden rather than left out, because checkGainRadio indexes all four and
    // a level of 2 or 3 would otherwise meet a null pointer.
    if (!settings.offersUpperBalanceGains()) {
        balanceGainRadios[2]->setVisible(false);
        balanceGainRadios[3]->setVisible(false);
    }

    auto *adjustGroup = new QGroupBox(tr("奇偶通道效应调整"), page);
    auto *adjustLayout = new QVBoxLayout(adjustGroup);
    // box and spin are references to the pointers, so the call fills the dialog's own members,
    // which load and connectWidgets use later.
    const auto adjustRow = [&](const QString &check, const QString &label, QCheckBox *&box, QSpinBox *&spin) {
        auto *row = new QHBoxLayout;
        box = new QCheckBox(check, adjustGroup);
        spin = boundedSpin(adjustGroup, kMaxAdjust, kInitialAdjust);
        row->addWidget(box);
        row->addWidget(new QLabel(label, adjustGroup));
        row->addWidget(spin);
        adjustLayout->addLayout(row);
    };
    adjustRow(tr("奇效应开关"), tr("奇效应参数:"), oddCheck, oddSpin);
    adjustRow(tr("偶效应开关"), tr("偶效应参数:"), evenCheck, evenSpin);
    layout->addWidget(adjustGroup);

    auto *serialGroup = new QGroupBox(tr("24PIN串口"), page);
    auto *serialLayout = new QVBoxLayout(serialGroup);
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(tr("串口类型"), serialGroup));
    ttlRadio = new QRadioButton(tr("TTL"), serialGroup);
    rs232Radio = new QRadioButton(tr("RS232"), serialGroup);
    typeRow->addWidget(ttlRadio);
    typeRow->addWidget(rs232Radio);
    serialLayout->addLayout(typeRow);
    // 1 stands for TTL and 2 for RS232; showLoaded tests the same two values, so both places must
    // change together.
    radioChoices.insert(ttlRadio, [this] { pending.serial_type = 1; });
    radioChoices.insert(rs232Radio, [this] { pending.serial_type = 2; });
    auto *portRow = new QHBoxLayout;
    portRow->addWidget(new QLabel(tr("串口编号"), serialGroup));
    portCombo = new QComboBox(serialGroup);
    portCombo->setEditable(true);
    portCombo->addItem("1");
    baudCombo = new QComboBox(serialGroup);
    baudCombo->addItems({"2400", "4800", "9600", "19200", "38400", "46800", "57600", "115200", "230400", "256000"});
    // When the box is not editable, setCurrentText selects only a listed rate. A record with
    // another rate then leaves the selection as it was, while pending still carries the record's
    // rate.
    baudCombo->setEditable(ConfigManager::getInstance()->getBaudrateEditable());
    portRow->addWidget(portCombo);
    portRow->addWidget(baudCombo);
    serialLayout->addLayout(portRow);
    layout->addWidget(serialGroup);

    auto *maskGroup = new QGroupBox(tr("光谱像元遮挡"), page);
    auto *maskRow = new QHBoxLayout(maskGroup);
    leftMaskCheck = new QCheckBox(tr("左侧遮挡"), maskGroup);
    leftMaskSpin = boundedSpin(maskGroup, kMaxAdjust, 0);
    rightMaskCheck = new QCheckBox(tr("右侧遮挡"), maskGroup);
    rightMaskSpin = boundedSpin(maskGroup, kMaxAdjust, 0);
    // The list type is spelled out because check boxes and spin boxes are different pointer types,
    // from which no common element type can be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{leftMaskCheck, leftMaskSpin, rightMaskCheck, rightMaskSpin})
        maskRow->addWidget(w);
    layout->addWidget(maskGroup);

    auto *laserGroup = new QGroupBox(tr("卓镭激光"), page);
    auto *laserRow = new QHBoxLayout(laserGroup);
    laserOnRadio = new QRadioButton(tr("开启"), laserGroup);
    laserOffRadio = new QRadioButton(tr("关闭"), laserGroup);
    laserClockSpin = boundedSpin(laserGroup, kMaxLaserClockHz, kInitialLaserClockHz);
    laserClockSpin->setSuffix("Hz");
    laserRow->addWidget(laserOnRadio);
    laserRow->addWidget(laserOffRadio);
    laserRow->addWidget(new QLabel(tr("卓镭激光时钟控制"), laserGroup));
    laserRow->addWidget(laserClockSpin);
    layout->addWidget(laserGroup);
    // Besides the record, the choice switches the clock box, so a clock can be entered only while
    // the laser is on.
    radioChoices.insert(laserOnRadio, [this] {
        pending.grace_laser_enable = true;
        laserClockSpin->setEnabled(true);
    });
    radioChoices.insert(laserOffRadio, [this] {
        pending.grace_laser_enable = false;
        laserClockSpin->setEnabled(false);
    });

    auto *averageGroup = new QGroupBox(tr("平均模式"), page);
    auto *averageRow = new QHBoxLayout(averageGroup);
    slidingRadio = new QRadioButton(tr("滑动模式"), averageGroup);
    slidingRadio->setToolTip(tr("适合实时或连续数据流的平滑处理。使用一个固定长度的队列来维持最近的 N 次数据，"
                                "每次新数据到来就淘汰最旧数据然后计算平均"));
    resamplingRadio = new QRadioButton(tr("重新采样模式"), averageGroup);
    resamplingRadio->setToolTip(tr("适合需要精确控制采样次数的场景。每次都重新采集固定次数的数据然后计算平均"));
    averageRow->addWidget(slidingRadio);
    averageRow->addWidget(resamplingRadio);
    layout->addWidget(averageGroup);
    // Goes straight to settings instead of pending, so neither apply nor cancel plays a part in
    // it. load therefore has to block these buttons' signals when it shows the mode.
    radioChoices.insert(slidingRadio, [this] { settings.setAverageMode(0); });
    radioChoices.insert(resamplingRadio, [this] { settings.setAverageMode(1); });

    auto *binningGroup = new QGroupBox(tr("Binning模式"), page);
    auto *binningRow = new QHBoxLayout(binningGroup);
    pixelBinningCombo = new QComboBox(binningGroup);
    // Hidden from the operator, but load still sets it and connectWidgets still connects it, so
    // the object must exist.
    pixelBinningCombo->setVisible(false);
    timeBinningCombo = new QComboBox(binningGroup);
    binningRow->addWidget(pixelBinningCombo);
    binningRow->addWidget(new QLabel(tr("时间Binning"), binningGroup));
    binningRow->addWidget(timeBinningCombo);
    layout->addWidget(binningGroup);

    auto *clockGroup = new QGroupBox(tr("互联网光谱仪RTC时间"), page);
    auto *clockRow = new QHBoxLayout(clockGroup);
    clockLabel = new QLabel(clockGroup);
    readClockButton = new QPushButton(tr("读取"), clockGroup);
    setClockButton = new QPushButton(tr("与当前电脑时间校对"), clockGroup);
    clockRow->addWidget(clockLabel);
    clockRow->addWidget(readClockButton);
    clockRow->addWidget(setClockButton);
    layout->addWidget(clockGroup);

    auto *flagRow = new QHBoxLayout;
    hardwareSubDarkCheck = new QCheckBox(tr("硬件减暗电平"), page);
    adjacentCellCheck = new QCheckBox(tr("相邻像元校准"), page);
    floatDataCheck = new QCheckBox(tr("浮点型数据"), page);
    lowpassCheck = new QCheckBox(tr("低通滤波"), page);
    for (QCheckBox *box : {hardwareSubDarkCheck, adjacentCellCheck, floatDataCheck, lowpassCheck})
        flagRow->addWidget(box);
    layout->addLayout(flagRow);
    layout->addStretch();
    return page;
}

// Runs once, at the end of construction. A second call would connect the slots again, and each
// edit would then be handled twice.
void SpectrumAdvancedSettingDialog::connectWidgets()
{
    for (auto it = radioChoices.constBegin(); it != radioChoices.constEnd(); ++it)
        connect(it.key(), &QRadioButton::toggled, this, &SpectrumAdvancedSettingDialog::onRadioToggled);
    for (QPushButton *button : {readButton, applyButton, okButton, cancelButton})
        connect(button, &QPushButton::clicked, this, &SpectrumAdvancedSettingDialog::onPushBtnClicked);
    for (QComboBox *combo : {portCombo, baudCombo, pixelBinningCombo, timeBinningCombo})
        connect(combo, &QComboBox::currentTextChanged, this, &SpectrumAdvancedSettingDialog::onComboBoxCurrentTextChanged);
    connect(readClockButton, &QPushButton::clicked, this, &SpectrumAdvancedSettingDialog::onGetDeviceRTCFunc);
    connect(setClockButton, &QPushButton::clicked, this, &SpectrumAdvancedSettingDialog::onSetDeviceRTCFunc);

    // Ties a check box to its bool field and, where there is one, to the spin box it enables. The
    // inner lambda outlives this call, so box, field and spin are captured by value. It also runs
    // when showLoaded changes the box, not only on a click.
    const auto flag = [this](QCheckBox *box, bool SPECTRUM_ADVANCED_SETTING::*field, QSpinBox *spin) {
        connect(box, &QCheckBox::stateChanged, this, [this, box, field, spin] {
            pending.*field = box->isChecked();
            if (spin)
                spin->setEnabled(box->isChecked());
            modified = true;
        });
    };
    flag(oddCheck, &SPECTRUM_ADVANCED_SETTING::odd_adjust_enable, oddSpin);
    flag(evenCheck, &SPECTRUM_ADVANCED_SETTING::even_adjust_enable, evenSpin);
    flag(leftMaskCheck, &SPECTRUM_ADVANCED_SETTING::left_occlusion_enable, leftMaskSpin);
    flag(rightMaskCheck, &SPECTRUM_ADVANCED_SETTING::right_occlusion_enable, rightMaskSpin);
    flag(hardwareSubDarkCheck, &SPECTRUM_ADVANCED_SETTING::hardware_sub_dark_level, nullptr);
    flag(adjacentCellCheck, &SPECTRUM_ADVANCED_SETTING::adjacent_cell_calibration, nullptr);
    flag(floatDataCheck, &SPECTRUM_ADVANCED_SETTING::float_data, nullptr);
    flag(lowpassCheck, &SPECTRUM_ADVANCED_SETTING::lowpass_filter, nullptr);

    // The cast is exact because the connected spin boxes stop at 65535 or, for the laser clock, at
    // 1000.
    const auto value = [this](QSpinBox *spin, uint16_t SPECTRUM_ADVANCED_SETTING::*field) {
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this, field](int v) {
            pending.*field = uint16_t(v);
            modified = true;
        });
    };
    value(oddSpin, &SPECTRUM_ADVANCED_SETTING::odd_adjust_param);
    value(evenSpin, &SPECTRUM_ADVANCED_SETTING::even_adjust_param);
    value(leftMaskSpin, &SPECTRUM_ADVANCED_SETTING::left_occlusion);
    value(rightMaskSpin, &SPECTRUM_ADVANCED_SETTING::right_occlusion);
    value(laserClockSpin, &SPECTRUM_ADVANCED_SETTING::grace_laser_clock_Hz);
}

// With storedOnly the gain, average and binning widgets are left alone and only the record is
// shown. Otherwise they are set as well, and SettingApply is emitted when settings.load reports a
// difference.
void SpectrumAdvancedSettingDialog::load(bool storedOnly)
{
    const bool modesDiffer = settings.load(storedOnly);
    const SPECTRUM_ADVANCED_SETTING &loaded = settings.loaded();
    if (!storedOnly) {
        checkGainRadio(analogGainRadios, loaded.analog_gain);
        checkGainRadio(balanceGainRadios, loaded.balance_gain);
        const AdvancedDeviceSettings::DeviceModes &modes = settings.deviceModes();
        {
            // Without the blockers, checking a button would run its entry in radioChoices and send
            // the mode just read back through setAverageMode. A mode other than 0 or 1 leaves both
            // buttons unchanged.
            const QSignalBlocker sliding(slidingRadio);
            const QSignalBlocker resampling(resamplingRadio);
            if (modes.averageMode == 0)
                slidingRadio->setChecked(true);
            else if (modes.averageMode == 1)
                resamplingRadio->setChecked(true);
        }
        {
            // Same reason as for the buttons: a changed text would reach binningChanged, which
            // writes the mode to the device.
            const QSignalBlocker pixel(pixelBinningCombo);
            const QSignalBlocker time(timeBinningCombo);
            pixelBinningCombo->setCurrentIndex(modes.pixelBinningIndex);
            timeBinningCombo->setCurrentIndex(modes.timeBinningIndex);
        }
        if (modesDiffer)
            emit SettingApply(loaded);
    }
    showLoaded();
    // Must come after showLoaded, whose setters fire the connected slots and write into pending. A
    // serial port of 300, for example, passes through the port slot as 300 & 0xFF = 44; this
    // assignment puts 300 back.
    pending = settings.loaded();
}

// Shows the fields that both kinds of load have in common. Its setters are mostly not blocked,
// because their slots change only pending and modified, and load overwrites pending afterwards.
void SpectrumAdvancedSettingDialog::showLoaded()
{
    const SPECTRUM_ADVANCED_SETTING &loaded = settings.loaded();
    checkModeRadio(autobasingRadios, loaded.op_autobasing);
    checkModeRadio(stretchRadios, loaded.op_stretch);
    checkModeRadio(boxcarRadios, loaded.op_boxcar);
    setCheckAndSpin(oddCheck, oddSpin, loaded.odd_adjust_enable, loaded.odd_adjust_param);
    setCheckAndSpin(evenCheck, evenSpin, loaded.even_adjust_enable, loaded.even_adjust_param);
    setCheckAndSpin(leftMaskCheck, leftMaskSpin, loaded.left_occlusion_enable, loaded.left_occlusion);
    setCheckAndSpin(rightMaskCheck, rightMaskSpin, loaded.right_occlusion_enable, loaded.right_occlusion);
    hardwareSubDarkCheck->setChecked(loaded.hardware_sub_dark_level);
    adjacentCellCheck->setChecked(loaded.adjacent_cell_calibration);
    floatDataCheck->setChecked(loaded.float_data);
    lowpassCheck->setChecked(loaded.lowpass_filter);
    if (loaded.serial_type == 1)
        ttlRadio->setChecked(true);
    else if (loaded.serial_type == 2)
        rs232Radio->setChecked(true);
    portCombo->setCurrentText(QString::number(loaded.serial_port));
    baudCombo->setCurrentText(QString::number(loaded.baudrate));
    // A checked button of an exclusive pair cannot be unchecked directly. Going from on to off,
    // this line has no effect and the next one makes the switch by checking the other button, so
    // both lines are needed.
    laserOnRadio->setChecked(loaded.grace_laser_enable);
    laserOffRadio->setChecked(!loaded.grace_laser_enable);
    laserClockSpin->setEnabled(loaded.grace_laser_enable);
    // The spin box shows the clock the device was given, so an untouched apply keeps it.
    const QSignalBlocker clock(laserClockSpin);
    laserClockSpin->setValue(loaded.grace_laser_clock_Hz);
}

void SpectrumAdvancedSettingDialog::apply()
{
    modified = false;
    const QVector<AdvancedDeviceSettings::Item> refused = settings.apply(pending);
    if (refused.isEmpty())
        return;
    // Several items can share a title: a refused serial type and a refused baud rate both give the
    // title of the serial group, which is then named once.
    QStringList titles;
    for (AdvancedDeviceSettings::Item item : refused)
        if (!titles.contains(itemTitle(item)))
            titles << itemTitle(item);
    Prompter::instance()->warning(this, tr("光谱仪高级设置"), tr("以下设置写入设备失败：") + titles.join(tr("、")));
}

// The titles repeat the captions on the page, so the operator can find the refused setting. The
// switch has no default, which lets a compiler warn when an item is added without a title; a value
// outside the enum gives an empty text.
QString SpectrumAdvancedSettingDialog::itemTitle(AdvancedDeviceSettings::Item item) const
{
    switch (item) {
    case AdvancedDeviceSettings::BoxcarMode: return tr("像素平滑");
    case AdvancedDeviceSettings::StretchMode: return tr("拉伸");
    case AdvancedDeviceSettings::AdjacentCellCalibration: return tr("相邻像元校准");
    case AdvancedDeviceSettings::HardwareSubDarkLevel: return tr("硬件减暗电平");
    case AdvancedDeviceSettings::AnalogGain: return tr("电路模拟增益");
    case AdvancedDeviceSettings::BalanceGain: return tr("内部模拟增益");
    case AdvancedDeviceSettings::SerialType:
    case AdvancedDeviceSettings::SerialPortBaudrate: return tr("24PIN串口");
    case AdvancedDeviceSettings::GraceLaserEnable:
    case AdvancedDeviceSettings::GraceLaserClock: return tr("卓镭激光");
    case AdvancedDeviceSettings::LowpassFilter: return tr("低通滤波");
    case AdvancedDeviceSettings::FloatData: return tr("浮点型数据");
    case AdvancedDeviceSettings::PixelOcclusion: return tr("光谱像元遮挡");
    case AdvancedDeviceSettings::OddEvenAdjust: return tr("奇偶通道效应调整");
    }
    return QString();
}

// One change of choice toggles two buttons, the one going off and the one going on. Only the
// latter counts, so a choice runs once. sender finds the button, so the slot depends on being
// called through a signal.
void SpectrumAdvancedSettingDialog::onRadioToggled(bool checked)
{
    if (!checked)
        return;
    auto *radio = qobject_cast<QRadioButton *>(sender());
    const auto choice = radioChoices.constFind(radio);
    if (choice != radioChoices.constEnd())
        choice.value()();
    modified = true;
}

void SpectrumAdvancedSettingDialog::onComboBoxCurrentTextChanged(const QString &text)
{
    QObject *from = sender();
    if (!from)
        return;
    bool isNumber = false;
    const uint number = text.toUInt(&isNumber, 10);
    if (from == portCombo) {
        // Keeps the low byte only: 3 stays 3, while 258 becomes 2. Text that is no unsigned
        // number, including an emptied box, is replaced by "1"; that change calls this slot again,
        // and the inner call stores the 1.
        if (isNumber)
            pending.serial_port = int32_t(number & 0xFF);
        else
            portCombo->setCurrentText("1");
    } else if (from == baudCombo) {
        // Works like the port: an entry such as "96x" is replaced by "115200", and the nested call
        // made by that change stores the number.
        if (isNumber)
            pending.baudrate = number;
        else
            baudCombo->setCurrentText("115200");
    } else if (from == pixelBinningCombo) {
        binningChanged(pixelBinningCombo, true);
    } else if (from == timeBinningCombo) {
        binningChanged(timeBinningCombo, false);
    }
    modified = true;
}

// Sends the chosen mode at once; 0 means success. The mode comes from the item's data, not its
// position, so the second item sends 2.
void SpectrumAdvancedSettingDialog::binningChanged(QComboBox *combo, bool pixel)
{
    const uint16_t mode = uint16_t(combo->currentData().toUInt());
    const int code = pixel ? settings.setPixelBinningMode(mode) : settings.setTimeBinningMode(mode);
    if (code == 0)
        return;
    {
        // After a failure the box returns to its first item. Unblocked, that change would call
        // this method again and send mode 1 to the device.
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(0);
    }
    Prompter::instance()->warning(this, tr("警告"), pixel ? tr("像素Binning修改失败!") : tr("时间Binning修改失败!"));
}

// One slot serves the four buttons and tells them apart by sender. Reading replaces pending, so
// edits not yet applied are lost; cancelling closes without handing pending over.
void SpectrumAdvancedSettingDialog::onPushBtnClicked(bool)
{
    QObject *from = sender();
    if (from == readButton) {
        load(false);
    } else if (from == applyButton) {
        apply();
    } else if (from == okButton) {
        // The answer decides only whether the edits are applied. The dialog is accepted either
        // way, also when apply has just reported refused items.
        if (modified) {
            const int answer = Prompter::instance()->choose(this, tr("问题"), tr("修改未保存是否立即保存！"),
                                                            {tr("是"), tr("否")}, 0, 1);
            if (answer == 0)
                apply();
        }
        accept();
    } else if (from == cancelButton) {
        reject();
    }
}

// A result other than 0 means the clock could not be read; the label then shows a fixed text in
// place of whatever readClock left.
void SpectrumAdvancedSettingDialog::onGetDeviceRTCFunc()
{
    QString text;
    if (settings.readClock(&text) != 0)
        text = "No Supprot";
    clockLabel->setText(text);
}

// The time is taken from localClock at the click, not when the dialog opened. The label is not
// refreshed here; it changes only when the clock is read.
void SpectrumAdvancedSettingDialog::onSetDeviceRTCFunc()
{
    if (settings.setClock(localClock()) != 0)
        Prompter::instance()->warning(nullptr, tr("提示"), tr("校准失败"));
}
