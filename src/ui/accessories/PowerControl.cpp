/*
 * Drives a serial bench supply from a panel that is either linked or not. linkDevice switches
 * between the two states, and showState derives what is enabled from the connected flag. While
 * linked, a timer calls timerData to fetch readings, and setch sends one channel's fields when its
 * button is clicked. A failed poll, or a failed set that also dropped the link, goes through
 * connectionLost, which returns the panel to the unlinked state.
 */
#include "ui/accessories/PowerControl.h"

#include "accessories/It6322aSupply.h"
#include "app/ConfigManager.h"
#include "ui/widgets/Prompter.h"
#include "platform/serialport/SerialPort.h"

#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLCDNumber>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kPollMs = 1000;
// The macro only marks these texts for translation under the PowerControl context; tr() in the
// constructor looks them up at run time, so the context must match the class name.
const char *kBoxTitles[3] = {QT_TRANSLATE_NOOP("PowerControl", "通道一：(30V)"), QT_TRANSLATE_NOOP("PowerControl", "通道二：(30V)"),
                              QT_TRANSLATE_NOOP("PowerControl", "通道三：(5V)")};
const char *kSetTexts[3] = {QT_TRANSLATE_NOOP("PowerControl", "设置通道一"), QT_TRANSLATE_NOOP("PowerControl", "设置通道二"),
                             QT_TRANSLATE_NOOP("PowerControl", "设置通道三")};
// The ratings in the group titles bound the voltage fields.
const double kVoltLimits[3] = {30.0, 30.0, 5.0};
} // namespace

PowerControl::PowerControl(SerialPort &port, QWidget *parent)
    : QWidget(parent), supply(std::make_unique<It6322aSupply>(port))
{
    auto *outer = new QVBoxLayout(this);
    auto *main = new QGroupBox(tr("电源控制"), this);
    main->setMinimumWidth(260);
    outer->addWidget(main);
    auto *layout = new QVBoxLayout(main);
    scanButton = new QPushButton(tr("扫描串口"), main);
    portCombo = new QComboBox(main);
    linkButton = new QPushButton(tr("连接IT322A电源设备"), main);
    layout->addWidget(scanButton);
    layout->addWidget(portCombo);
    layout->addWidget(linkButton);
    connect(scanButton, &QPushButton::clicked, this, &PowerControl::listPort);
    connect(linkButton, &QPushButton::clicked, this, &PowerControl::linkDevice);
    for (int i = 0; i < 3; ++i) {
        Channel &c = channels[i];
        c.box = new QGroupBox(tr(kBoxTitles[i]), main);
        auto *form = new QFormLayout(c.box);
        c.voltage = new QDoubleSpinBox(c.box);
        c.voltage->setLocale(QLocale::c()); // the field text goes to the supply as typed
        c.voltage->setDecimals(2);
        c.voltage->setRange(0.0, kVoltLimits[i]);
        c.current = new QDoubleSpinBox(c.box);
        c.current->setLocale(QLocale::c());
        c.current->setDecimals(2);
        c.current->setRange(0.0, 99.99);
        c.set = new QPushButton(tr(kSetTexts[i]), c.box);
        c.voltageLcd = new QLCDNumber(c.box);
        c.voltageLcd->setSegmentStyle(QLCDNumber::Flat);
        c.currentLcd = new QLCDNumber(c.box);
        c.currentLcd->setSegmentStyle(QLCDNumber::Flat);
        form->addRow(tr("电压:"), c.voltage);
        form->addRow(tr("电流:"), c.current);
        form->addRow(c.set);
        form->addRow(tr("电压值:"), c.voltageLcd);
        form->addRow(tr("电流值:"), c.currentLcd);
        // Set-points can be sent only over a link, so each group stays disabled until showState
        // runs after a connect.
        c.box->setEnabled(false);
        layout->addWidget(c.box);
        connect(c.set, &QPushButton::clicked, this, &PowerControl::setch);
    }
    layout->addStretch();
    listPort();
}

PowerControl::~PowerControl()
{
    // The outputs go off whenever the panel goes away connected.
    if (connected)
        supply->disconnectFrom();
}

void PowerControl::listPort()
{
    portCombo->clear();
    for (const QString &name : SerialPort::listPortNames())
        portCombo->addItem(name);
    // The line the supply last worked on, when it is still offered.
    const int stored = portCombo->findText(ConfigManager::getInstance()->getPowerSupplyPort());
    // findText returns -1 for a port that is not offered now; the combo then stays on the first
    // name, which it selected itself while being filled.
    if (stored >= 0)
        portCombo->setCurrentIndex(stored);
}

void PowerControl::showState()
{
    linkButton->setText(connected ? tr("关闭IT6322A电源") : tr("连接IT6322A电源"));
    for (Channel &c : channels)
        c.box->setEnabled(connected);
    // The port choice is locked while linked, because a new scan would clear the combo.
    scanButton->setEnabled(!connected);
    portCombo->setEnabled(!connected);
}

void PowerControl::linkDevice()
{
    if (!connected) {
        QString error;
        if (supply->connectTo(portCombo->currentText(), &error)) {
            connected = true;
            Prompter::instance()->information(this, tr("提示"), tr("设备连接成功！！"),
                                               QMessageBox::Ok);
            showState();
            pollTimer = new QTimer(this);
            connect(pollTimer, &QTimer::timeout, this, &PowerControl::timerData);
            pollTimer->start(kPollMs);
        } else {
            qWarning() << "IT6322A connect failed:" << error;
            Prompter::instance()->information(this, tr("提示"), tr("设备连接失败，请重试！！"),
                                              QMessageBox::Ok);
        }
        return;
    }
    // The timer goes first, so no tick polls a supply that is being disconnected.
    delete pollTimer;
    pollTimer = nullptr;
    QString error;
    if (!supply->disconnectFrom(&error))
        qWarning() << "IT6322A outputs off not sent:" << error;
    // The flag takes what the supply reports instead of assuming false, because disconnectFrom can
    // fail.
    connected = supply->isConnected();
    showState();
}

// Drops the link on the panel's side only: disconnectFrom is not called, the reason goes to the
// log, and the displays keep their last readings.
void PowerControl::connectionLost(const QString &why)
{
    qWarning() << "IT6322A connection lost:" << why;
    delete pollTimer;
    pollTimer = nullptr;
    connected = false;
    showState();
}

// One slot serves all three buttons and finds the channel through sender(). The supply counts
// channels from 1, so the button at index 2 sets channel 3.
void PowerControl::setch()
{
    for (int i = 0; i < 3; ++i) {
        if (sender() != channels[i].set)
            continue;
        QString error;
        // A failed set ends the connection only when the link is gone too; otherwise the panel
        // stays connected and polling goes on.
        if (!supply->setChannel(i + 1, channels[i].voltage->text(), channels[i].current->text(), &error)
            && !supply->isConnected())
            connectionLost(error);
        return;
    }
}

void PowerControl::timerData()
{
    It6322aSupply::Readings r;
    QString error;
    // One failed poll is enough to drop the link; the user then has to connect again.
    if (!supply->poll(&r, &error)) {
        connectionLost(error);
        return;
    }
    // A short answer updates only the channels it covers: with two voltages the third display
    // keeps its old value.
    for (int i = 0; i < r.voltages.size() && i < 3; ++i)
        channels[i].voltageLcd->display(r.voltages.at(i));
    for (int i = 0; i < r.currents.size() && i < 3; ++i)
        channels[i].currentLcd->display(r.currents.at(i));
}
