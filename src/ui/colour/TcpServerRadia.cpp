/*
 * Puts an address, a port field, a status line and one button in front of a RadiaResultServer. The
 * button has two states, held by which slot its click is connected to: a successful start swaps
 * connectTcpFunc for disTcpFunc, and stopping swaps them back. Results are passed straight through
 * to the server object.
 */
#include "ui/colour/TcpServerRadia.h"

#include "colour/radiometry/RadiaResultServer.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TcpServerRadia::TcpServerRadia(QWidget *parent)
    : QWidget(parent)
    , resultServer(new RadiaResultServer(this))
{
    createUi();
    connect(connectButton, &QPushButton::clicked, this, &TcpServerRadia::connectTcpFunc);
}

TcpServerRadia::~TcpServerRadia()
{
    resultServer->stop();
}

void TcpServerRadia::createUi()
{
    auto *column = new QVBoxLayout(this);
    auto *ipRow = new QHBoxLayout();
    ipRow->addWidget(new QLabel("ip: ", this));
    // The server listens on the local host only; the field only shows it.
    ipEdit = new QLineEdit("127.0.0.1", this);
    ipEdit->setReadOnly(true);
    ipRow->addWidget(ipEdit);
    column->addLayout(ipRow);
    auto *portRow = new QHBoxLayout();
    portRow->addWidget(new QLabel("port: ", this));
    portEdit = new QLineEdit(QString::number(RadiaResultServer::defaultPort), this);
    portRow->addWidget(portEdit);
    column->addLayout(portRow);
    statusLabel = new QLabel(tr("未连接....."), this);
    column->addWidget(statusLabel);
    connectButton = new QPushButton(tr("连接"), this);
    column->addWidget(connectButton);
}

void TcpServerRadia::connectTcpFunc()
{
    quint16 port = 0;
    // On either failure the button keeps its connection and caption, so the next click tries again
    // with whatever the field then holds.
    if (!RadiaResultServer::parsePort(portEdit->text(), &port)) {
        qWarning() << "Server could not start!" << "port" << portEdit->text() << "is not a number from 0 to 65535";
        statusLabel->setText(tr("建立连接失败...."));
        return;
    }
    if (!resultServer->start(port)) {
        statusLabel->setText(tr("建立连接失败...."));
        return;
    }
    // After a request for port 0 the field takes the port really in use, so a later start asks for
    // that number again and not for 0.
    if (port == 0)
        portEdit->setText(QString::number(resultServer->listeningPort()));
    statusLabel->setText(tr("建立连接成功...."));
    // The old slot has to be removed before the new one serves the button; with both connected,
    // one click would run both.
    disconnect(connectButton, &QPushButton::clicked, this, &TcpServerRadia::connectTcpFunc);
    connect(connectButton, &QPushButton::clicked, this, &TcpServerRadia::disTcpFunc);
    connectButton->setText(tr("断开"));
}

void TcpServerRadia::disTcpFunc()
{
    resultServer->stop();
    statusLabel->setText(tr("连接已经断开...."));
    disconnect(connectButton, &QPushButton::clicked, this, &TcpServerRadia::disTcpFunc);
    connect(connectButton, &QPushButton::clicked, this, &TcpServerRadia::connectTcpFunc);
    connectButton->setText(tr("连接"));
}

void TcpServerRadia::sendRadiaResult(double peakWavelength, double luminousFlux)
{
    resultServer->sendRadiaResult(peakWavelength, luminousFlux);
}
