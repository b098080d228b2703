// The Raman X-axis calibration from the window: the medium dialog that starts the measurement of
// a reference substance, and the run over that measurement once the Raman processing has made it
// the newest record.

#include "ui/mainwindow/MainWindow.h"

#include "app/AppPaths.h"
#include "ui/mainwindow/CalibrateDialog.h"
#include "ui/processing/CollectSettingWidget.h"
#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/Prompter.h"
#include "processing/RamanXCalibration.h"
#include "app/WorkbenchState.h"

#include <QDir>
#include <QGroupBox>
#include <QLineEdit>

namespace {
// The calibration's medium dialog reaches the window's pending substance, the plot's unit and
// the device panel's offsets and single acquisition.
class WindowCalibrateHost : public CalibrateDialogHost
{
public:
    WindowCalibrateHost(WorkbenchState &state, DevicePanel &panel) : state(state), panel(panel) {}
    int xAxisType() const override { return ConfigManager::getInstance()->getXAxisType(); }
    void setCalibrationStandard(int code) override { state.setRamanCalibrationStandard(code); }
    // The table stays until the new one is written; the offsets go, as with its removal.
    void forgetAxisOffsets() override { panel.forgetWavelengthOffsets(); }
    bool startAcquisition() override { return panel.collect().startCalibrationAcquisition(); }

private:
    WorkbenchState &state;
    DevicePanel &panel;
};
} // namespace

void MainWindow::collectCalbrate()
{
    if (!ui.devicePanel || ui.devicePanel->listedDeviceCount() == 0) {
        Prompter::instance()->information(this, tr("未发现设备"), tr("没有找到合适的光谱仪器设备"), QMessageBox::Ok);
        return;
    }
    // The reference is measured as it comes from the device: no chain, no resampling.
    if (ui.collectSettingWidget)
        ui.collectSettingWidget->switchOffForRawMeasurement();
    WindowCalibrateHost host(*workbench, *ui.devicePanel);
    CalibrateDialog dialog(host, nullptr);
    Prompter::instance()->execDialog(&dialog);
}

void MainWindow::calibration()
{
    const QVector<double> x = ui.dataSource ? ui.dataSource->lastAcquisitionArrays().ramanShifts : QVector<double>();
    const QVector<double> y = ui.dataSource ? ui.dataSource->lastAcquisitionArrays().darkSubtractedSpectra : QVector<double>();
    const QString table = QDir(AppPaths::applicationDir()).filePath("newWave.txt");
    const QString excitation = ui.devicePanel ? ui.devicePanel->laserWavelengthText() : QString();
    RamanXCalibration run;
    Prompter *prompter = Prompter::instance();
    switch (run.run(x, y, excitation, workbench->ramanCalibrationStandard(), table)) {
    case RamanXCalibration::NoData:
        prompter->information(this, tr("错误"), tr("没有发现校准数据"), QMessageBox::Ok);
        break;
    case RamanXCalibration::NoExcitation:
        prompter->information(this, tr("错误"), tr("中心激光为0"), QMessageBox::Ok);
        break;
    case RamanXCalibration::UnknownStandard:
        prompter->information(this, tr("错误"), tr("未知的校准物质"), QMessageBox::Ok);
        break;
    case RamanXCalibration::NotMatched:
        prompter->information(this, tr("校准失败"),
                              tr("似乎校准物质峰型不正确。\n\n如果确认校准物质正确，请调整位置后重新测量"),
                              QMessageBox::Ok);
        break;
    case RamanXCalibration::NotWritten:
        prompter->critical(this, tr("校准失败"), tr("X轴校准文件无法写入：%1（%2）").arg(table, run.writeError),
                           QMessageBox::Ok);
        break;
    case RamanXCalibration::Done:
        prompter->information(this, tr("校准完成"), run.report(), QMessageBox::Ok);
        break;
    }
}
