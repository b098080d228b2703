/*
 * Builds two rows of four spin boxes, one for the delay before acquisition and one for the delay
 * before the outgoing trigger, and writes them to the selected spectrometer when OK is pressed.
 * The constructor takes the box pointers out of delayGroup into members, and acceptFunc reads
 * those members back. The dialog closes through accept only if both writes return code 0;
 * otherwise it lists the failed ones and stays open for another try.
 */
#include "ui/acquisition/ExternalTriggerSettingsDialog.h"
#include "ui/widgets/DialogCloseButton.h"
#include "measurement/SessionSpectrometers.h"

#include "ui/widgets/Prompter.h"
#include "app/WorkbenchState.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
QSpinBox *delayBox(QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    // The upper limit is the largest uint16_t, so the casts in acceptFunc cannot cut off an
    // entered value.
    box->setRange(0, 65535);
    box->setAlignment(Qt::AlignRight);
    box->setValue(0);
    return box;
}

// The caller passes an array with room for four pointers, filled in the order of the units; the
// group owns the boxes.
QGroupBox *delayGroup(const QString &title, QWidget *parent, QSpinBox **boxes)
{
    auto *group = new QGroupBox(title, parent);
    auto *row = new QHBoxLayout(group);
    const char *units[] = {"s", "ms", "us", "10ns"};
    for (int i = 0; i < 4; ++i) {
        boxes[i] = delayBox(group);
        row->addWidget(boxes[i]);
        row->addWidget(new QLabel(units[i], group));
        row->addStretch();
    }
    // acceptFunc does not read the seconds box, so a longer delay goes into the milliseconds box:
    // 2 s is entered as 2000 ms.
    boxes[0]->setEnabled(false);
    return group;
}
}

ExternalTriggerSettingsDialog::ExternalTriggerSettingsDialog(SessionSpectrometers &spectrometers, const WorkbenchState &state, QWidget *parent)
    : QDialog(parent), state(state),
      spectrometers(spectrometers)
{
    setWindowTitle(tr("外部触发高级设置"));
    auto *layout = new QVBoxLayout(this);
    QSpinBox *in[4];
    QSpinBox *out[4];
    layout->addWidget(delayGroup(tr("收到外部触发后,光谱仪延迟指定时间后 再开始采集"), this, in));
    layout->addWidget(delayGroup(tr("收到外部触发后,光谱仪延迟指定时间后 再对外部发出触发信号"), this, out));
    inSeconds = in[0];
    inMilliseconds = in[1];
    inMicroseconds = in[2];
    inTensOfNanoseconds = in[3];
    outSeconds = out[0];
    outMilliseconds = out[1];
    outMicroseconds = out[2];
    outTensOfNanoseconds = out[3];
    layout->addStretch();
    auto *buttons = new QHBoxLayout;
    okButton = new QPushButton(tr("确 定"), this);
    cancelButton = new QPushButton(tr("取 消"), this);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, &ExternalTriggerSettingsDialog::acceptFunc);
    connect(cancelButton, &QPushButton::clicked, this, &ExternalTriggerSettingsDialog::cancelFunc);
    addDialogCloseButton(this);
}

void ExternalTriggerSettingsDialog::acceptFunc()
{
    const QString key = state.selectedSpectrometer();
    const int inResult = spectrometers.writes().setExternalTriggerInDelay(key, uint16_t(inMilliseconds->value()),
                                                                 uint16_t(inMicroseconds->value()),
                                                                 uint16_t(inTensOfNanoseconds->value()))
                             .code;
    // Sent even if the first write failed, so one delay may be applied while the other is not;
    // pressing OK again sends both.
    const int outResult = spectrometers.writes().setExternalTriggerOutDelay(key, uint16_t(outMilliseconds->value()),
                                                                   uint16_t(outMicroseconds->value()),
                                                                   uint16_t(outTensOfNanoseconds->value()))
                              .code;
    // A delay the device did not take must not look applied: the dialog stays open.
    QStringList failures;
    if (inResult != 0)
        failures << tr("采集延迟设置失败: %1").arg(inResult);
    if (outResult != 0)
        failures << tr("触发输出延迟设置失败: %1").arg(outResult);
    if (!failures.isEmpty()) {
        Prompter::instance()->information(this, tr("错误"), failures.join('\n'), QMessageBox::Ok);
        return;
    }
    accept();
}

void ExternalTriggerSettingsDialog::cancelFunc()
{
    close();
}
