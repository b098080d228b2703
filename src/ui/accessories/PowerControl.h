#pragma once

#include <QWidget>

#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLCDNumber;
class QPushButton;
class QTimer;
class SerialPort;
class It6322aSupply;

// The panel of the IT6322A supply: connect, per-channel set-points and the
// measured values once a second. The conversation is It6322aSupply's.
class PowerControl : public QWidget
{
    Q_OBJECT
public:
    // port: the process-wide serial line of the supply; it outlives the panel.
    explicit PowerControl(SerialPort &port, QWidget *parent = nullptr);
    ~PowerControl() override;

    bool isConnected() const { return connected; }

public slots:
    void linkDevice();
    void setch();
    void timerData();
    void listPort();

private:
    struct Channel {
        QGroupBox *box = nullptr;
        QDoubleSpinBox *voltage = nullptr;
        QDoubleSpinBox *current = nullptr;
        QPushButton *set = nullptr;
        QLCDNumber *voltageLcd = nullptr;
        QLCDNumber *currentLcd = nullptr;
    };
    void showState();
    void connectionLost(const QString &why);

    std::unique_ptr<It6322aSupply> supply;
    bool connected = false;
    QTimer *pollTimer = nullptr;
    QPushButton *scanButton = nullptr;
    QComboBox *portCombo = nullptr;
    QPushButton *linkButton = nullptr;
    Channel channels[3];
};
