/*
 * Shows the stored motor settings in a small form and writes them back through ConfigManager when
 * the apply button is pressed. The constructor fills the controls from the settings, and the
 * chosen generation decides whether the screw length row is visible. Applying stores each field on
 * its own and then emits applied(), so a listener can read the new values from the settings.
 */
#include "ui/imaging/MotorComWidget.h"
#include "ui/widgets/DialogCloseButton.h"

#include "app/ConfigManager.h"
#include "imaging/stage/MotorPortName.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/WrappingComboBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

MotorComWidget::MotorComWidget(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("电机端口设置"));
    setMinimumWidth(300);
    auto *form = new QFormLayout;
    generationBox = new WrappingComboBox(this);
    generationBox->addItems({tr("第一代"), tr("第二代")});
    portBox = new WrappingComboBox(this);
    portBox->addItems(motorPortChoices());
    screwLengthEdit = new QLineEdit(this);
    screwLengthLabel = new QLabel(tr("电机丝杆长度(mm)"), this);
    form->addRow(tr("电机等级:"), generationBox);
    form->addRow(tr("电机通信端口号:"), portBox);
    form->addRow(screwLengthLabel, screwLengthEdit);

    auto *apply = new QPushButton(tr("应  用"), this);
    auto *close = new QPushButton(tr("关  闭"), this);
    apply->setObjectName("applyButton");
    close->setObjectName("closeButton");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(apply);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(apply, &QPushButton::clicked, this, &MotorComWidget::onApply);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(generationBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MotorComWidget::showScrewLengthRow);

    ConfigManager *config = ConfigManager::getInstance();
    portBox->setCurrentIndex(motorPortSelection(motorPortChoices(), motorPortSetting()));
    screwLengthEdit->setText(QString::number(double(config->getMotorScrewRodLen()), 'g', 6));
    // The setting counts generations from 1 and the box from 0, so a stored 2 selects index 1. A
    // stored 0 gives -1, which leaves the box with no selection.
    const int generation = int(config->getMotorGeneration()) - 1;
    generationBox->setCurrentIndex(generation);
    // Called directly because setCurrentIndex emits nothing when the index stays the same: filling
    // the empty box already selected index 0, which is also the index of a stored generation 1.
    showScrewLengthRow(generationBox->currentIndex());
    addDialogCloseButton(this);
}

void MotorComWidget::showScrewLengthRow(int generationIndex)
{
    const bool firstGeneration = generationIndex == 0;
    screwLengthLabel->setVisible(firstGeneration);
    screwLengthEdit->setVisible(firstGeneration);
}

void MotorComWidget::onApply()
{
    ConfigManager *config = ConfigManager::getInstance();
    // With no port selected (a stored port the list does not offer) the setting stays.
    if (portBox->currentIndex() >= 0)
        config->setMotorCom(portBox->currentText());
    bool ok = false;
    const float length = screwLengthEdit->text().toFloat(&ok);
    // toFloat accepts "inf" and "nan" as numbers, hence the check for a finite value. A refused
    // length keeps the stored one, while the port above and the generation below are still stored.
    if (ok && length > 0.0f && std::isfinite(length)) {
        config->setMotorScrewRodLen(length);
    } else if (ok) {
        // Steps per millimetre are the travel divided by this length.
        Prompter::instance()->warning(this, tr("电机端口设置"),
                                      tr("电机丝杆长度必须大于0"));
    }
    // Back to counting from 1: index 0 is stored as 1. With nothing selected the stored generation
    // stays.
    if (generationBox->currentIndex() >= 0)
        config->setMotorGeneration(quint16(generationBox->currentIndex() + 1));
    // The stage is opened anew on what was applied.
    Q_EMIT applied();
}
