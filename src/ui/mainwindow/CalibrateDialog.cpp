/*
 * Lets the operator pick a calibration medium and starts one acquisition for it. The constructor
 * builds the controls and ties each button to its slot; the OK slot acts on the window through the
 * host, turning the combo index into a substance code on the way. The host, not the dialog, holds
 * the pending code.
 */
#include "ui/mainwindow/CalibrateDialog.h"

#include "ui/widgets/Prompter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CalibrateDialog::CalibrateDialog(CalibrateDialogHost &host, QWidget *parent)
    : QDialog(parent)
    , host(host)
{
    setWindowTitle(tr("拉曼X轴校正"));
    mediumCombo = new QComboBox(this);
    mediumCombo->setObjectName("mediumCombo");
    // The order matters: standardForMedium looks the code up by the index of these entries.
    mediumCombo->addItems({tr("聚苯乙烯"), tr("硅片"), tr("乙腈"), tr("乙醇")});
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("校准介质:"), this), 0, 0);
    grid->addWidget(mediumCombo, 0, 1, 1, 3);

    okButton = new QPushButton(tr("确定"), this);
    cancelButton = new QPushButton(tr("取消"), this);
    okButton->setObjectName("okButton");
    cancelButton->setObjectName("cancelButton");
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(60);
    buttons->setContentsMargins(0, 20, 0, 0);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, &CalibrateDialog::okFunc);
    connect(cancelButton, &QPushButton::clicked, this, &CalibrateDialog::cancelFunc);
}

int CalibrateDialog::standardForMedium(int comboIndex)
{
    // Indexed by combo entry: 0 gives 2, 1 gives 1; -1, no selection, gives 0.
    static const int codes[] = {2, 1, 3, 4};
    return comboIndex >= 0 && comboIndex < 4 ? codes[comboIndex] : 0;
}

void CalibrateDialog::okFunc()
{
    // Cleared before the axis check, so a refusal leaves no earlier substance pending.
    host.setCalibrationStandard(0);
    if (host.xAxisType() != 2) {
        Prompter::instance()->information(this, tr("提示"), tr("校准只能在X轴为拉曼坐标下进行"));
        return;
    }
    host.setCalibrationStandard(standardForMedium(mediumCombo->currentIndex()));
    host.forgetAxisOffsets();
    // Without an acquisition no spectrum will carry the calibration: nothing stays pending.
    if (!host.startAcquisition()) {
        host.setCalibrationStandard(0);
        // The dialog stays open for another try; the offsets dropped above are not restored.
        return;
    }
    accept();
}

void CalibrateDialog::cancelFunc()
{
    accept();
}
