#pragma once

#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class SerialPortThread;

// The temperature stage window: pick a port, connect, set the target, switch
// temperature control and watch the temperatures. All port traffic is the
// worker's (SerialPortThread); the window only hands it requests and shows
// what it reports.
class ConstantTempStationWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ConstantTempStationWidget(QWidget *parent = nullptr);
    // Stops the worker and waits for its current cycle. Temperature control stays
    // as the operator left it: the stage holds its temperature by itself.
    ~ConstantTempStationWidget() override;

    // The running worker; none while disconnected.
    SerialPortThread *worker() const { return thread; }

public slots:
    void onConnectBtnClicked(bool checked);
    void onConnectBtnClicked();
    void onSetTargetTempBtnClicked(bool checked);
    void onSetTargetTempBtnClicked();
    void onChangeSwitchStateBtnClicked(bool checked);
    void onChangeSwitchStateBtnClicked();
    void onStateUpdate(const QString &model, float target, float actual, bool on);

private:
    void stopWorker();

    SerialPortThread *thread = nullptr;
    // Receives the worker's signals; deleted with the worker so that reports
    // still queued from it are dropped instead of refilling a reset window.
    QObject *link = nullptr;
    QComboBox *portCombo = nullptr;
    QPushButton *connectButton = nullptr;
    QDoubleSpinBox *targetField = nullptr;
    QPushButton *setButton = nullptr;
    QLabel *actualLabel = nullptr;
    QLabel *statusLabel = nullptr;
    QPushButton *switchButton = nullptr;
};
