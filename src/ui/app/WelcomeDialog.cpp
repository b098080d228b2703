/*
 * Offers six running modes as radio buttons and passes the confirmed one on. accept() looks up the
 * checked button in a table, stores its mode in the workbench state, emits the signal and then
 * hides the dialog through the base class. Leaving by Escape or the window's close button bypasses
 * accept(), so neither the mode nor the notice setting changes.
 */
#include "ui/app/WelcomeDialog.h"

#include "app/ConfigManager.h"
#include "app/WorkbenchState.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

WelcomeDialog::WelcomeDialog(WorkbenchState &state, QWidget *parent) : QDialog(parent), workbench(state)
{
    setWindowTitle(tr("请选择运行模式"));
    setFixedSize(680, 380);
    auto *box = new QVBoxLayout(this);

    titleLabel = new QLabel(tr("请选择运行模式 "), this);
    titleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    titleLabel->setFont(QFont("Yahei", 14, QFont::Bold, false));

    ramanRadio = new QRadioButton(tr("拉曼模式 -- 搭配激光器进行 [ 拉曼 ] 测量"), this);
    transRadio = new QRadioButton(tr("透射率模式 -- 进行 [ 透射率 ] 测量"), this);
    reflexRadio = new QRadioButton(tr("反射率模式 -- 进行 [ 反射率 ] 测量"), this);
    radiaRadio = new QRadioButton(tr("辐照度模式 -- 进行 [ 辐照度 ] 测量"), this);
    laserGaugeRadio = new QRadioButton(tr("激光测量模式 -- 进行 [ 激光dB ] 测量"), this);
    normalRadio = new QRadioButton(tr("仅光谱仪 -- 进行简单[ 光谱采集 ]"), this);
    normalRadio->setObjectName(QStringLiteral("normalRadio"));
    auto *grid = new QGridLayout;
    grid->setSpacing(15);
    int row = 1;
    for (QRadioButton *radio : {ramanRadio, transRadio, reflexRadio, radiaRadio, laserGaugeRadio, normalRadio})
        grid->addWidget(radio, row++, 0);
    // Radio buttons with the same parent exclude each other, so with one checked from the start
    // exactly one is always checked, and accept() finds a mode even if the operator touches
    // nothing.
    ramanRadio->setChecked(true);

    noticeCheck = new QCheckBox(tr("下次不再显示"), this);
    noticeCheck->setObjectName(QStringLiteral("noticeCheck"));
    okButton = new QPushButton(tr("确   定"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    connect(okButton, &QPushButton::clicked, this, &WelcomeDialog::accept);

    box->addWidget(titleLabel);
    box->addLayout(grid);
    box->addWidget(noticeCheck);
    box->addWidget(okButton);
}

void WelcomeDialog::accept()
{
    // Pairs each button with its mode. A new mode needs a button in the constructor's grid and a
    // row here; without the row, confirming it would choose and announce nothing.
    const struct {
        QRadioButton *radio;
        RUNNING_MODE mode;
    } choices[] = {
        {normalRadio, RUNNING_MODE_SPECTROMETER}, {ramanRadio, RUNNING_MODE_RAMAN},
        {transRadio, RUNNING_MODE_TRANSMISSION},  {reflexRadio, RUNNING_MODE_REFLECTION},
        {radiaRadio, RUNNING_MODE_RADIOMETRY},    {laserGaugeRadio, RUNNING_MODE_LASER_GAUGE},
    };
    for (const auto &choice : choices) {
        if (!choice.radio->isChecked())
            continue;
        // The state is set before the signal, so directly connected slots already find the new
        // mode in it.
        workbench.chooseRunningMode(int(choice.mode));
        emit runningModeChosen(choice.mode);
        break;
    }
    // An unticked box writes nothing and leaves the stored setting as it was.
    if (noticeCheck->isChecked())
        ConfigManager::getInstance()->setShowNotice(0);
    QDialog::accept();
}
