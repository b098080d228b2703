#pragma once

#include <QDialog>
#include <QString>

class IntensityCalibrationHost;
class QLabel;
class QPushButton;

// The Raman intensity calibration "拉曼Y轴校正" of one spectrometer: from the selected record of
// the standard SRM 2241, or from a factor file made elsewhere, into the device's
// "RamanCalibration/<device>.txt". A refusal or a failed write keeps the old file and the dialog.
class IntensityCalibrateDialog : public QDialog
{
    Q_OBJECT
public:
    // The host outlives the dialog; the device is the host's when the dialog is made.
    explicit IntensityCalibrateDialog(IntensityCalibrationHost &host, QWidget *parent = nullptr);

    QString deviceName() const { return device; }

private:
    // The controls; tests reach them through IntensityCalibrateDialogProbe.
    friend struct IntensityCalibrateDialogProbe;
    QLabel *deviceLabel = nullptr;   // "校准设备: %1"
    QLabel *mediumLabel = nullptr;   // "校准介质:SRM2241"
    QPushButton *okButton = nullptr;     // "开始校准"
    QPushButton *importButton = nullptr; // "导入校准文件"
    QPushButton *cancelButton = nullptr; // "取消"

public slots:
    void okFunc();
    void cancelFunc();
    void onImportFileFunc();

private:
    IntensityCalibrationHost &host;
    QString device;
};
