#pragma once

#include <QDialog>

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class SessionSpectrometers;

// "添加串口光谱仪": pick a serial port and a baud rate and open the process-wide
// serial spectrometer on it.
class SerialSpectrometerProbeDialog : public QDialog
{
    Q_OBJECT
public:
    // Entry data: the port name, and whether the entry is marked connected.
    static constexpr int PortNameRole = Qt::UserRole + 1;
    static constexpr int ConnectedRole = Qt::UserRole + 2;

    // The parent is not passed on: the dialog stands alone. spectrometers: the device session's,
    // which outlive the dialog.
    explicit SerialSpectrometerProbeDialog(SessionSpectrometers &spectrometers, QWidget *parent = nullptr);

public slots:
    void updateSerialList();
    void onConnectBtnClicked(bool checked);
    void onConnectBtnClicked();
    void onSerialItemClicked(QListWidgetItem *item);

private:
    SessionSpectrometers &spectrometers;
    QListWidget *portList = nullptr;
    QComboBox *baudBox = nullptr;
    QPushButton *connectButton = nullptr;
};
