/*
 * Builds a stack of pin pages from descriptor tables and ties each row's controls to the device
 * named by currentKey. Rows find their data through properties on the widgets: a channel, and
 * indexes into the lists of spin boxes, switches and state labels that the add...Row() methods
 * fill. User actions write to the device directly or emit jointCtrlChanged() for the acquisition,
 * and DAC rows do both. A timer that runs only between show and hide events calls refresh(), which
 * polls just the labels visible at that moment, so showing or hiding a label also starts or stops
 * its reads.
 */
#include "ui/accessories/PinControlWidget.h"
#include "measurement/SessionSpectrometers.h"
#include "measurement/SpectrometerModels.h"
#include "accessories/SpectrometerPins.h"

#include "ui/widgets/Prompter.h"
#include "ui/widgets/SwitchButton.h"
#include "app/TipSink.h"
#include "ui/widgets/WrappingComboBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {
// Holds the descriptor's channel, not its pin number; the pin number appears only in the row's
// caption.
const char *const kPinId = "PIN_ID";
const char *const kDacSpinIndex = "DAC_SPINBTN_INDEX";
// Set on a DAC row's confirm button, so that a click there knows whether to write the voltage or
// to hand it to joint control.
const char *const kDacJoint = "DAC_JOINT_CTRL";
// The direction the button group last settled on; onGPIODirectionToggled() inverts it, so it must
// agree with the checked button from the start.
const char *const kGpioOutput = "GPIO_OUTPUT";
const char *const kGpioSwitchIndex = "gpio_switchbutton_index";
const char *const kGpioLabelIndex = "gpio_label_index";
// Set on a value label after its first failed read; refresh() then stops asking the device for
// that row.
const char *const kNoSupport = "no_support";

const char *const kDirectionStyle =
    "QPushButton { background-color: white; color: black; border: 1px solid rgb(143,143,143); }"
    "QPushButton:checked { background-color: rgb(2,125,180); color: white; border: 1px solid rgb(143,143,143); }";

// A missing property reads as 0, so the caller must pass an object that was given kPinId.
uchar pinOf(const QObject *object)
{
    return uchar(object->property(kPinId).toUInt());
}

// An index property that names an entry of a list of that size; -1 otherwise.
int listIndex(const QObject *object, const char *property, int size)
{
    // Without ok a missing property would convert to 0 and pass for the first entry. For a list of
    // 4, index 3 is accepted and 4 gives -1.
    bool ok = false;
    const int index = object->property(property).toInt(&ok);
    return ok && index >= 0 && index < size ? index : -1;
}

// Made without a parent; the form layout adopts it when the row is added. The Maximum policy stops
// it growing beyond its text, leaving the width to the controls.
QLabel *rowLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    return label;
}
} // namespace

PinControlWidget::PinControlWidget(SessionSpectrometers &spectrometers, TipSink *tips, QWidget *parent)
    : QWidget(parent), tips(tips),
      spectrometers(spectrometers)
{
    PinControl::registerMetaTypes();
    setWindowTitle(tr("控制面板"));

    auto *form = new QFormLayout(this);
    deviceCombo = new WrappingComboBox(this);
    form->addRow(tr("设备:"), deviceCombo);
    pageStack = new QStackedLayout;
    form->addRow(pageStack);

    auto *empty = new QWidget(this);
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(0, 20, 0, 0);
    emptyLayout->setSpacing(0);
    noPinLabel = new QLabel(tr("当前光谱仪没有可配置的引脚"), empty);
    noPinLabel->setStyleSheet("font-size: 16px;");
    noPinLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    emptyLayout->addWidget(noPinLabel);
    emptyLayout->addStretch();
    // Pages are numbered in the order they are added: 0 empty, 1 four pins, 2 eight pins. The
    // results of pageForKey() are used as these numbers, so the order here and the page constants
    // must change together.
    pageStack->addWidget(empty);
    // The four-pin page is built first, so the lists hold its rows first.
    pageStack->addWidget(buildPage(kFourPinTable, 4));
    pageStack->addWidget(buildPage(kEightPinTable, 8));
    pageStack->setCurrentIndex(PinControl::NoPinPage);

    connect(deviceCombo, &QComboBox::currentTextChanged, this, &PinControlWidget::onSpecCurrentTextChanged);
}

// The count is trusted as the table's length; a larger one would read past its end.
QWidget *PinControlWidget::buildPage(const PinDescriptor *table, int count)
{
    auto *page = new QWidget(this);
    // A pin's label and its controls: side by side where the side has room, the controls under
    // the label where it has not (a translation's labels and check boxes are wider).
    auto *layout = new QFormLayout(page);
    layout->setContentsMargins(0, 6, 6, 6);
    layout->setRowWrapPolicy(QFormLayout::WrapLongRows);
    layout->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < count; ++i) {
        // Any kind other than ADC or DAC gets a GPIO row.
        if (table[i].kind == PinControl::ADC)
            addAdcRow(layout, table[i]);
        else if (table[i].kind == PinControl::DAC)
            addDacRow(layout, table[i]);
        else
            addGpioRow(layout, table[i]);
    }
    return page;
}

void PinControlWidget::addAdcRow(QFormLayout *page, const PinDescriptor &pin)
{
    // Pin 3 with channel 1 gives "引脚 3 ADC1:"; the word for pin is translated separately and
    // filled in first.
    QLabel *label = rowLabel(tr("%1 %2 ADC%3:").arg(tr("引脚")).arg(pin.pin).arg(pin.channel));
    auto *row = new QHBoxLayout;
    auto *value = new QLabel("-");
    value->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    value->setProperty(kPinId, pin.channel);
    adcValueLabels.append(value);
    row->addWidget(value);
    page->addRow(label, row);
}

void PinControlWidget::addDacRow(QFormLayout *page, const PinDescriptor &pin)
{
    QLabel *label = rowLabel(tr("%1 %2 DAC%3:").arg(tr("引脚")).arg(pin.pin).arg(pin.channel));
    auto *row = new QHBoxLayout;
    auto *spin = new QDoubleSpinBox;
    spin->setRange(0.0, 3.3);
    spin->setSingleStep(0.1);
    spin->setSuffix("V");
    spin->setToolTip("0-3.3V");
    dacSpinBoxes.append(spin);
    row->addWidget(spin);
    auto *confirm = new QPushButton(tr("确定"));
    confirm->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    confirm->setProperty(kPinId, pin.channel);
    // The box was appended just above, so its index is size() - 1: the first DAC row gets 0, the
    // next 1, across both pages.
    confirm->setProperty(kDacSpinIndex, dacSpinBoxes.size() - 1);
    row->addWidget(confirm);
    auto *joint = new QCheckBox(tr("联控"));
    joint->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    row->addWidget(joint);
    page->addRow(label, row);

    connect(confirm, &QPushButton::clicked, this, &PinControlWidget::onDACConfirmClicked);
    const uchar channel = pin.channel;
    // The device is written first, and the property and the signal follow only if that worked, so
    // the acquisition is not told of a pin the device refused.
    connect(joint, &QCheckBox::stateChanged, this, [this, spin, confirm, joint, channel](int state) {
        const bool checked = state == Qt::Checked;
        // Under joint control the output rests at 0 V until the acquisition raises it;
        // leaving joint control sets the box's voltage at once.
        const float volts = checked ? 0.0f : float(spin->value());
        // If the write fails while unchecking, setChecked(false) below changes nothing and emits
        // nothing, so the repeat ends after at most one extra pass.
        if (!spectrometers.models().pins(currentKey).setDac(channel, volts)) {
            tip(tr("设备不支持此功能。"));
            // Not blocked: the unchecked state runs through here once more and writes the voltage.
            joint->setChecked(false);
            return;
        }
        confirm->setProperty(kDacJoint, checked);
        // Carries the box's voltage, not the one just written: with 2.5 V in the box, checking
        // writes 0 V and announces 2.5.
        Q_EMIT jointCtrlChanged(currentKey, PinControl::DAC, channel, checked, float(spin->value()));
    });
}

void PinControlWidget::addGpioRow(QFormLayout *page, const PinDescriptor &pin)
{
    auto *row = new QHBoxLayout;
    QLabel *label = rowLabel(tr("%1 %2 GPIO%3:").arg(tr("引脚")).arg(pin.pin).arg(pin.channel));
    label->setToolTip("0V/3.3V");

    auto *output = new QPushButton(tr("输出"));
    auto *input = new QPushButton(tr("输入"));
    for (QPushButton *button : {output, input}) {
        button->setCheckable(true);
        button->setFixedSize(50, 20);
        button->setStyleSheet(kDirectionStyle);
        row->addWidget(button);
    }
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(output, 1);
    group->addButton(input, 2);
    // Checked before idToggled is connected below, so the handler does not run for it; the
    // direction property is therefore set by hand on the next line.
    output->setChecked(true);
    group->setProperty(kGpioOutput, true);
    // Taken before the switch and the label are appended, so size() is already their future index.
    // The joint box below is set after the appends and needs size() - 1 for the same entries.
    group->setProperty(kGpioSwitchIndex, gpioSwitches.size());
    group->setProperty(kGpioLabelIndex, gpioStateLabels.size());
    row->addStretch();

    auto *level = new SwitchButton;
    level->setSize(40, 20);
    level->setProperty(kPinId, pin.channel);
    gpioSwitches.append(level);
    row->addWidget(level);

    auto *state = new QLabel(tr("状态: %1").arg("-"));
    state->setProperty(kPinId, pin.channel);
    // The row starts as an output, and a hidden label is skipped by refresh(), so output pins are
    // not read back.
    state->setVisible(false);
    gpioStateLabels.append(state);
    row->addWidget(state);

    auto *joint = new QCheckBox(tr("联控"));
    joint->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    joint->setProperty(kGpioLabelIndex, gpioStateLabels.size() - 1);
    joint->setProperty(kGpioSwitchIndex, gpioSwitches.size() - 1);
    row->addWidget(joint);
    page->addRow(label, row);

    connect(level, &SwitchButton::Clicked, this, qOverload<bool>(&PinControlWidget::onGPIOEnableToggled));
    connect(group, &QButtonGroup::idToggled, this, &PinControlWidget::onGPIODirectionToggled);
    // Copied into locals because the lambda outlives this call and should not depend on the
    // descriptor reference.
    const auto kind = PinControl::EIOType(pin.kind);
    const uchar channel = pin.channel;
    connect(joint, &QCheckBox::stateChanged, this, [this, joint, input, output, level, kind, channel](int value) {
        const bool checked = value == Qt::Checked;
        if (checked && input->isChecked()) {
            Prompter::instance()->warning(this, tr("警告"), tr("输入态不支持联控"), QMessageBox::Ok);
            // Blocked so that the reset does not re-enter this lambda and announce the end of a
            // joint control that never began.
            const QSignalBlocker blocker(joint);
            joint->setChecked(false);
            return;
        }
        // The acquisition raises the pin from low; a level set by hand would linger.
        if (checked)
            level->setChecked(false);
        Q_EMIT jointCtrlChanged(currentKey, kind, channel, checked, 0.0f);
        // While joint control is on, direction and level cannot be changed by hand. Showing the
        // switch again afterwards is right because only an output can get here; its state label is
        // already hidden.
        output->setVisible(!checked);
        input->setVisible(!checked);
        level->setVisible(!checked);
    });
}

void PinControlWidget::setSpectrometerList(const QStringList &keys)
{
    // Clearing a filled box changes the current text, so onSpecCurrentTextChanged() runs with an
    // empty key before it runs with the first new one.
    deviceCombo->clear();
    deviceCombo->addItems(keys);
}

void PinControlWidget::onSpecCurrentTextChanged(const QString &key)
{
    // Rows keep their states, joint controls and "no_support" marks across devices.
    currentKey = key;
    // Turning the page also decides which labels refresh() finds visible. The rows read currentKey
    // when they act, so the same widgets serve each device that uses the page.
    pageStack->setCurrentIndex(PinControl::pageForKey(key));
}

void PinControlWidget::refresh()
{
    // Labels on the other pages of the stack are not visible, so only the current device's page
    // costs device reads.
    for (QLabel *label : qAsConst(adcValueLabels)) {
        if (!label->isVisible())
            continue;
        if (label->property(kNoSupport).toBool()) {
            label->setText(tr("设备不支持"));
            continue;
        }
        const uchar channel = pinOf(label);
        float volts = 0.0f;
        if (spectrometers.models().pins(currentKey).readAdc(channel, &volts)) {
            // 1.234 is shown as "1.23 V"; the value is used only after a successful read.
            label->setText(QString::asprintf("%0.2f V", double(volts)));
        } else {
            label->setText(tr("设备不支持"));
            label->setProperty(kNoSupport, true);
            qDebug() << "ADC update failed:" << int(channel);
        }
    }
    for (QLabel *label : qAsConst(gpioStateLabels)) {
        if (!label->isVisible())
            continue;
        if (label->property(kNoSupport).toBool()) {
            label->setText(tr("设备不支持"));
            continue;
        }
        const int channel = pinOf(label);
        int level = 0;
        if (spectrometers.models().pins(currentKey).readGpio(channel, &level)) {
            // Only a level of exactly 1 counts as high; other values are shown as low.
            label->setText(tr("状态: %1").arg(level == 1 ? tr("高电平") : tr("低电平")));
        } else {
            label->setText(tr("设备不支持"));
            label->setProperty(kNoSupport, true);
            qDebug() << "GPIO update failed:" << channel;
        }
    }
}

void PinControlWidget::onDACConfirmClicked(bool)
{
    // The row is identified by sender(), so a plain call that no button's signal triggered does
    // nothing.
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    const int index = listIndex(button, kDacSpinIndex, dacSpinBoxes.size());
    if (index < 0)
        return;
    const uchar channel = pinOf(button);
    // With 1.8 V in the box, a row under joint control writes 0 V and announces 1.8, while a free
    // row writes 1.8 V at once.
    const bool joint = button->property(kDacJoint).toBool();
    const double value = dacSpinBoxes.at(index)->value();
    if (joint) {
        // The acquisition raises the pin to the new voltage; until then it rests at 0 V.
        if (spectrometers.models().pins(currentKey).setDac(channel, 0.0f))
            Q_EMIT jointCtrlChanged(currentKey, PinControl::DAC, channel, true, float(value));
        else
            tip(tr("设备不支持此功能。"));
        return;
    }
    if (spectrometers.models().pins(currentKey).setDac(channel, float(value)))
        tip(tr("DAC 已开启"));
    else
        tip(tr("DAC 开启失败, 设备可能不支持此功能。"));
}

void PinControlWidget::onGPIOEnableToggled(bool on)
{
    // The switch that sent the signal carries the channel; without a sender there is no pin to
    // write.
    QObject *origin = sender();
    if (!origin)
        return;
    // The level write is not checked: an input row shows what the pin really does.
    spectrometers.models().pins(currentKey).setGpio(pinOf(origin), on);
}

// Requests the low level; the pin still comes from sender(), so this too works only when a signal
// invoked it.
void PinControlWidget::onGPIOEnableToggled()
{
    onGPIOEnableToggled(false);
}

void PinControlWidget::onGPIODirectionToggled(int, bool checked)
{
    auto *group = qobject_cast<QButtonGroup *>(sender());
    // An exclusive group reports each change twice, once for the button released and once for the
    // one pressed. Handling both would invert the direction twice and leave it unchanged.
    if (!checked || !group)
        return;
    const bool wasOutput = group->property(kGpioOutput).toBool();
    const bool nowOutput = !wasOutput;
    const int switchIndex = listIndex(group, kGpioSwitchIndex, gpioSwitches.size());
    const int labelIndex = listIndex(group, kGpioLabelIndex, gpioStateLabels.size());
    if (switchIndex >= 0) {
        SwitchButton *level = gpioSwitches.at(switchIndex);
        // An input must not keep driving the level it had as an output.
        if (!nowOutput)
            level->setChecked(false);
        level->setVisible(nowOutput);
        level->update();
    }
    if (labelIndex >= 0) {
        QLabel *state = gpioStateLabels.at(labelIndex);
        // Clears the reading from an earlier spell as input, so that it is not taken for a current
        // one before the next refresh; the unsupported text is kept.
        if (!nowOutput && !state->property(kNoSupport).toBool())
            state->setText(tr("状态: %1").arg("-"));
        // Making the label visible is what puts the pin into the polling of refresh().
        state->setVisible(!nowOutput);
    }
    group->setProperty(kGpioOutput, nowOutput);
}

void PinControlWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A second show event without a hide in between would otherwise leave two timers running, one
    // of them with its id lost.
    if (refreshTimerId > 0)
        killTimer(refreshTimerId);
    refreshTimerId = startTimer(1000, Qt::CoarseTimer);
}

void PinControlWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (refreshTimerId > 0) {
        killTimer(refreshTimerId);
        // Zero stands for "no timer", which showEvent() and timerEvent() both test for.
        refreshTimerId = 0;
    }
}

void PinControlWidget::timerEvent(QTimerEvent *event)
{
    // Timers started by the base class must still reach it, so only the refresh timer's own id is
    // handled here.
    if (event->timerId() == refreshTimerId && refreshTimerId > 0)
        refresh();
    else
        QWidget::timerEvent(event);
}

void PinControlWidget::tip(const QString &text)
{
    if (tips)
        tips->showTip(text, 500);
    else
        qDebug() << "tip not shown:" << text;
}
