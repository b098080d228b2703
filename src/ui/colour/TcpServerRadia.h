#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class RadiaResultServer;

// The controls of the radiometry result server at the top of the flux panel: the address
// (always 127.0.0.1), the port, the state and one button that starts ("连接") and stops ("断开")
// listening. The protocol itself is RadiaResultServer.
class TcpServerRadia : public QWidget
{
    Q_OBJECT

public:
    explicit TcpServerRadia(QWidget *parent = nullptr);
    ~TcpServerRadia() override;

    // A radiometric result for the pending request, if any.
    void sendRadiaResult(double peakWavelength, double luminousFlux);
    RadiaResultServer *protocol() const { return resultServer; }

private:
    friend struct TcpServerRadiaProbe;
    QLineEdit *ipEdit = nullptr;
    QLineEdit *portEdit = nullptr;
    QLabel *statusLabel = nullptr;
    QPushButton *connectButton = nullptr;

public Q_SLOTS:
    // Starts listening at the port field's number; a text that is not 0 … 65535 refuses.
    void connectTcpFunc();
    // Stops listening; a pending request is kept.
    void disTcpFunc();

private:
    void createUi();

    RadiaResultServer *resultServer = nullptr;
};
