/*
 * Lists the serial ports of the machine and opens the serial spectrometer on the chosen one at the
 * chosen baud rate. Each list item carries its port name as data, and the connect slot reads it
 * from there rather than from the visible text. The list is filled once at construction and again
 * on each refresh.
 */
#include "ui/devices/SerialSpectrometerProbeDialog.h"

#include "ui/widgets/Prompter.h"
#include "platform/serialport/SerialPort.h"
#include "measurement/SessionSpectrometers.h"

#include <QComboBox>
#include <QDebug>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>

#include <climits>

SerialSpectrometerProbeDialog::SerialSpectrometerProbeDialog(SessionSpectrometers &spectrometers, QWidget *)
    : QDialog(nullptr), spectrometers(spectrometers)
{
    setWindowTitle(tr("添加串口光谱仪"));
    setMinimumWidth(240);
    auto *form = new QFormLayout(this);
    portList = new QListWidget(this);
    portList->setAlternatingRowColors(true);
    form->addRow(tr("串口号:"), portList);
    baudBox = new QComboBox(this);
    baudBox->setEditable(true);
    baudBox->addItems({QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
                       QStringLiteral("115200")});
    baudBox->setCurrentText(QStringLiteral("115200"));
    form->addRow(tr("波特率:"), baudBox);
    auto *buttons = new QHBoxLayout;
    auto *refreshButton = new QPushButton(tr("刷新"), this);
    connectButton = new QPushButton(tr("连接"), this);
    buttons->addWidget(refreshButton);
    buttons->addWidget(connectButton);
    form->addRow(buttons);

    // The slot has two overloads, so the one taking the button's bool must be named; it forwards
    // to the one without arguments.
    connect(connectButton, &QPushButton::clicked, this,
            qOverload<bool>(&SerialSpectrometerProbeDialog::onConnectBtnClicked));
    connect(refreshButton, &QPushButton::clicked, this, &SerialSpectrometerProbeDialog::updateSerialList);
    connect(portList, &QListWidget::itemClicked, this, &SerialSpectrometerProbeDialog::onSerialItemClicked);
    updateSerialList();
}

void SerialSpectrometerProbeDialog::updateSerialList()
{
    // Deletes the old items together with their data, so no port that has gone stays in the list.
    portList->clear();
    for (const SerialPortInfo &info : SerialPort::listPorts()) {
        // The description is only for reading. The port name is stored separately because opening
        // needs it, and it doubles as the text when the description is empty.
        auto *item = new QListWidgetItem(info.description.isEmpty() ? info.portName : info.description, portList);
        item->setData(PortNameRole, info.portName);
        item->setData(ConnectedRole, false);
    }
}

void SerialSpectrometerProbeDialog::onSerialItemClicked(QListWidgetItem *item)
{
    if (!item)
        return;
    const QString name = item->data(PortNameRole).toString();
    const bool connected = item->data(ConnectedRole).toBool();
    connectButton->setText(connected ? tr("断开连接") : tr("连接"));
    qDebug().noquote() << name + " " + (connected ? "true" : "false");
}

void SerialSpectrometerProbeDialog::onConnectBtnClicked(bool)
{
    onConnectBtnClicked();
}

void SerialSpectrometerProbeDialog::onConnectBtnClicked()
{
    QListWidgetItem *item = portList->currentItem();
    if (!item) // nothing chosen: nothing to open
        return;
    if (item->data(ConnectedRole).toBool())
        return;
    bool ok = false;
    // The box is editable, so the text may be anything. "115200" gives 115200; "abc" fails to
    // parse and gives 0; "3000000000" parses as uint but exceeds INT_MAX and also gives 0, which
    // avoids a negative rate from the cast.
    const uint baud = baudBox->currentText().toUInt(&ok);
    const int baudRate = ok && baud <= uint(INT_MAX) ? int(baud) : 0;
    if (!spectrometers.connections().openSerial(item->data(PortNameRole).toString(), baudRate))
        Prompter::instance()->warning(this, tr("错误"), tr("串口光谱仪打开失败，请检查串口"));
}
