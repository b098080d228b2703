/*
 * Runs the Raman intensity calibration of one device from either of two sources. okFunc() hands
 * the record selected in the host to RamanIntensityCalibration, while onImportFileFunc() hands it
 * a factor file; both target the same calibration file of the device. Each outcome is turned into
 * a message here, and the operator is told that a new calibration takes effect after a restart.
 */
#include "ui/calibration/IntensityCalibrateDialog.h"
#include "app/FileDialogFolders.h"

#include "app/CalibrationFolders.h"
#include "app/ConfigManager.h"
#include "calibration/IntensityCalibrationHost.h"
#include "ui/widgets/Prompter.h"
#include "calibration/RamanIntensityCalibration.h"

#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The device key is read once and kept, so the label, the pixel count asked for and the target
// file all refer to the same device even if the host's selection changes while the dialog is open.
IntensityCalibrateDialog::IntensityCalibrateDialog(IntensityCalibrationHost &host, QWidget *parent)
    : QDialog(parent), host(host), device(host.deviceKey())
{
    setWindowTitle(tr("拉曼Y轴校正"));
    deviceLabel = new QLabel(tr("校准设备: %1").arg(device), this);
    mediumLabel = new QLabel(tr("校准介质:SRM2241"), this);
    okButton = new QPushButton(tr("开始校准"), this);
    importButton = new QPushButton(tr("导入校准文件"), this);
    cancelButton = new QPushButton(tr("取消"), this);
    okButton->setObjectName("intensityCalibrateOkButton");
    importButton->setObjectName("intensityCalibrateImportButton");
    cancelButton->setObjectName("intensityCalibrateCancelButton");

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 20, 0, 0);
    buttons->addWidget(okButton);
    buttons->addWidget(importButton);
    buttons->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(deviceLabel);
    layout->addWidget(mediumLabel);
    layout->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &IntensityCalibrateDialog::okFunc);
    connect(importButton, &QPushButton::clicked, this, &IntensityCalibrateDialog::onImportFileFunc);
    connect(cancelButton, &QPushButton::clicked, this, &IntensityCalibrateDialog::cancelFunc);
}

void IntensityCalibrateDialog::okFunc()
{
    Prompter *prompter = Prompter::instance();
    QVector<double> shifts, intensities;
    // Without a selected record nothing is calculated or written, and the dialog stays open so
    // that one can be selected and the button pressed again.
    if (!host.selectedRecord(&shifts, &intensities)) {
        prompter->information(this, tr("提示"), tr("请在记录栏选择785nm下采集的SRM2241光谱"));
        return;
    }
    RamanIntensityCalibration calibration;
    // Only Done leaves the switch; every other result returns, so the offsets below are forgotten
    // only after a calibration that succeeded.
    switch (calibration.calibrate(shifts, intensities, ramanCalibrationFilePath(device))) {
    case RamanIntensityCalibration::NoIntensities:
        prompter->information(this, tr("提示"), tr("数据为空请重新选择"));
        return;
    case RamanIntensityCalibration::NotWritten:
        qWarning() << "Raman intensity calibration not written:" << calibration.writeError;
        prompter->warning(this, tr("拉曼Y轴校正"), tr("校准文件写入失败"));
        return;
    case RamanIntensityCalibration::Done:
        break;
    // Any further refusal is reported as invalid spectrum data, including results added to the
    // enumeration later.
    default:
        prompter->information(this, tr("拉曼Y轴校正"), tr("光谱数据无效请重新选择"));
        return;
    }
    // The offsets belonged to the old calibration.
    host.forgetWavelengthOffsets();
    prompter->information(this, tr("校准完成"), tr("重启软件后，校准才生效。"));
    accept();
}

void IntensityCalibrateDialog::cancelFunc()
{
    // Ends with the same result code as a finished calibration, so the value exec() returns does
    // not tell the two apart.
    accept();
}

void IntensityCalibrateDialog::onImportFileFunc()
{
    Prompter *prompter = Prompter::instance();
    ConfigManager *store = ConfigManager::getInstance();
    const QString source = prompter->getOpenFileName(this, tr("选择校准文件"), FileDialogFolders::startFolder(FileDialogFolders::Kind::SpectraExport),
                                                     QStringLiteral("Text Files (*.txt);;All Files (*)"));
    // An empty name means the file choice was cancelled; the remembered folder stays untouched.
    if (source.isEmpty())
        return;
    // The folder is remembered before the file is examined, so it is kept even when the import is
    // refused.
    store->setLastExportPath(QFileInfo(source).absolutePath());
    RamanIntensityCalibration calibration;
    // The pixel count of this device is passed along for the import. All three outcomes leave the
    // dialog open, unlike a successful calibration from a record.
    switch (calibration.importFactorFile(source, host.pixelCount(device), ramanCalibrationFilePath(device))) {
    case RamanIntensityCalibration::Done:
        prompter->information(this, tr("完成"), tr("文件已导入,重启软件后,校准才生效。"));
        break;
    case RamanIntensityCalibration::NotWritten:
        qWarning() << "Raman intensity calibration not written:" << calibration.writeError;
        prompter->warning(this, tr("拉曼Y轴校正"), tr("校准文件写入失败"));
        break;
    // Every result other than Done and NotWritten is shown as a file that does not match the
    // device.
    default:
        prompter->warning(this, tr("错误"), tr("校准文件与设备[%1]不匹配.").arg(device));
        break;
    }
}
