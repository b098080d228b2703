/*
 * Builds the window for one temperature stage and owns the worker thread that talks to it. A
 * non-null thread pointer means "connected", and the connect button, the request slots and
 * stopWorker() all decide by it. Requests go straight to the worker, while its reports come back
 * through a per-connection receiver object into onStateUpdate() or the status label. The switch
 * button keeps the last reported state in a property, and a click asks for the opposite.
 * Disconnecting must drop the receiver before the thread is ended and deleted.
 */
#include "ui/accessories/ConstantTempStationWidget.h"
#include "ui/widgets/DialogCloseButton.h"

#include "app/ConfigManager.h"
#include "platform/serialport/SerialPort.h"
#include "accessories/SerialPortThread.h"
#include "accessories/StageRequests.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The macro only marks the text for translation; tr(kTitle) looks it up at run time, so the
// context given here must stay the class name.
const char *const kTitle = QT_TRANSLATE_NOOP("ConstantTempStationWidget", "恒温台控制");

QFont withPointSize(QFont font, int points)
{
    font.setPointSize(points);
    return font;
}
} // namespace

ConstantTempStationWidget::ConstantTempStationWidget(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(tr(kTitle));
    auto *layout = new QVBoxLayout(this);

    // Each item shows "COM3(description)" but carries the bare "COM3" as its data, which is what
    // findData() and the connect slot use.
    portCombo = new QComboBox(this);
    for (const SerialPortInfo &info : SerialPort::listPorts())
        portCombo->addItem(QStringLiteral("%1(%2)").arg(info.portName, info.description), info.portName);
    // The line the stage last worked on, when it is still offered.
    const int stored = portCombo->findData(ConfigManager::getInstance()->getTemperatureStagePort());
    if (stored >= 0)
        portCombo->setCurrentIndex(stored);
    layout->addWidget(portCombo);

    connectButton = new QPushButton(tr("连接"), this);
    layout->addWidget(connectButton);

    auto *targetRow = new QHBoxLayout;
    targetRow->addWidget(new QLabel(tr("目标温度"), this));
    targetField = new QDoubleSpinBox(this);
    // The C locale keeps a dot as the decimal separator whatever the system's settings.
    targetField->setLocale(QLocale::c());
    targetField->setDecimals(2);
    targetField->setRange(StageRequests::kLowestTarget, StageRequests::kHighestTarget);
    targetField->setSuffix(QStringLiteral("℃"));
    targetField->setFont(withPointSize(targetField->font(), 16));
    targetRow->addWidget(targetField, 1);
    setButton = new QPushButton(tr("设置"), this);
    targetRow->addWidget(setButton);
    layout->addLayout(targetRow);

    auto *actualRow = new QHBoxLayout;
    actualRow->addWidget(new QLabel(tr("实际温度"), this));
    actualLabel = new QLabel(QStringLiteral("-"), this);
    actualLabel->setFont(withPointSize(actualLabel->font(), 24));
    actualRow->addWidget(actualLabel, 1);
    layout->addLayout(actualRow);

    statusLabel = new QLabel(this);
    layout->addWidget(statusLabel);

    switchButton = new QPushButton(tr("开启温度控制"), this);
    // Must exist before the first click: the switch slot negates it to form its request.
    switchButton->setProperty("opened", false);
    switchButton->hide();
    layout->addWidget(switchButton);

    // The slots exist in two overloads, so the pointer has to be narrowed to the bool one to
    // compile.
    connect(connectButton, &QPushButton::clicked, this,
            qOverload<bool>(&ConstantTempStationWidget::onConnectBtnClicked));
    connect(setButton, &QPushButton::clicked, this,
            qOverload<bool>(&ConstantTempStationWidget::onSetTargetTempBtnClicked));
    connect(switchButton, &QPushButton::clicked, this,
            qOverload<bool>(&ConstantTempStationWidget::onChangeSwitchStateBtnClicked));
    addDialogCloseButton(this);
}

// The thread has no QObject parent, so nothing else would end and delete it with the window.
ConstantTempStationWidget::~ConstantTempStationWidget()
{
    stopWorker();
}

void ConstantTempStationWidget::onConnectBtnClicked(bool)
{
    onConnectBtnClicked();
}

void ConstantTempStationWidget::onConnectBtnClicked()
{
    if (thread) {
        connectButton->setText(tr("连接"));
        actualLabel->clear();
        statusLabel->clear();
        // The spin box clamps to its range, so it shows the nearest limit if 0 lies outside.
        targetField->setValue(0.0);
        setWindowTitle(tr(kTitle));
        switchButton->hide();
        stopWorker();
        return;
    }
    const QString port = portCombo->currentData().toString();
    connectButton->setText(tr("断开"));
    switchButton->show();
    thread = new SerialPortThread(port);
    // A fresh receiver per connection, living on the GUI thread: signals emitted from the worker's
    // thread are queued to it, so the lambdas may touch widgets.
    link = new QObject(this);
    connect(thread, &SerialPortThread::stateUpdate, link,
            [this](const QString &model, float target, float actual, bool on) {
                onStateUpdate(model, target, actual, on);
            });
    connect(thread, &SerialPortThread::errMsg, link,
            [this](const QString &message) { statusLabel->setText(message); });
    // Started after both connects, so that no early report is missed.
    thread->start(QThread::InheritPriority);
}

void ConstantTempStationWidget::stopWorker()
{
    if (!thread)
        return;
    delete link; // drops the reports still on their way
    link = nullptr;
    // Destroying a QThread that still runs aborts the program, hence stop, wait, delete; wait()
    // blocks the GUI thread meanwhile.
    thread->requestStop();
    thread->wait();
    delete thread;
    thread = nullptr;
}

void ConstantTempStationWidget::onSetTargetTempBtnClicked(bool)
{
    onSetTargetTempBtnClicked();
}

void ConstantTempStationWidget::onSetTargetTempBtnClicked()
{
    // Without a worker there is no stage to send to.
    if (thread)
        thread->requestTarget(targetField->value());
}

void ConstantTempStationWidget::onChangeSwitchStateBtnClicked(bool)
{
    onChangeSwitchStateBtnClicked();
}

void ConstantTempStationWidget::onChangeSwitchStateBtnClicked()
{
    // The property changes only with a report. With "opened" false, two quick clicks both request
    // true rather than on and then off.
    if (thread)
        thread->requestSwitch(!switchButton->property("opened").toBool());
}

void ConstantTempStationWidget::onStateUpdate(const QString &model, float target, float actual, bool on)
{
    setWindowTitle(tr(kTitle) + QStringLiteral("(%1)").arg(model));
    // The operator may be typing a new target.
    if (!targetField->hasFocus() && !setButton->hasFocus())
        targetField->setValue(target);
    // Six significant digits hide float noise: 36.6f widens to 36.599998... and is shown as "36.6
    // ℃".
    actualLabel->setText(QStringLiteral("%1 ℃").arg(QString::number(actual, 'g', 6)));
    switchButton->setProperty("opened", on);
    switchButton->setText(on ? tr("关闭温度控制") : tr("开启温度控制"));
}
