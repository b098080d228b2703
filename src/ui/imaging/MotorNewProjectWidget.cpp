/*
 * Edits the parameters of a slope measurement and hands them on when confirmed. The project is
 * read from the settings at construction, but the controls are built only when the form is first
 * shown or read. Each opening takes a snapshot of the form, and closing without confirming puts it
 * back. Confirming checks the form first, then updates the project, the stage's scan grid, the
 * stored setting and the device panel, in that order.
 */
#include "ui/imaging/MotorNewProjectWidget.h"

#include "app/ConfigManager.h"
#include "ui/widgets/Prompter.h"
#include "imaging/slope/SlopeDeviceHost.h"
#include "imaging/slope/SlopeStageHost.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
// Appends a label and a stretching field to the stack and returns the field. The object name lets
// the field be found from outside. A minWidth of 0 leaves both widths to the layout; another value
// is the label's minimum, while the field's minimum is then 150 whatever the value.
QLineEdit *addRow(QVBoxLayout *stack, QWidget *parent, const QString &label, const QString &name, int minWidth = 0)
{
    auto *row = new QHBoxLayout;
    auto *text = new QLabel(label, parent);
    if (minWidth)
        text->setMinimumWidth(minWidth);
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (minWidth)
        edit->setMinimumWidth(150);
    row->addWidget(text);
    row->addWidget(edit, 1);
    stack->addLayout(row);
    return edit;
}
}

MotorNewProjectWidget::MotorNewProjectWidget(SlopeDeviceHost &device, SlopeStageHost &stage)
    : QDialog(nullptr), device(device), stage(stage)
{
    setObjectName("MotorNewProjectWidget");
    resize(496, 421);
    setWindowTitle(tr("设置测试参数"));
    setToolTip(QString());

    // The stored project, as the form shows it when it is made: the acquisition fields start empty.
    SlopeProjectForm stored;
    // When the setting cannot be read, startForm stays empty and the project keeps its default
    // values.
    if (slopeFormFromSetting(ConfigManager::getInstance()->getConcentrationParam(), &stored)) {
        startForm.sampleName = stored.sampleName;
        startForm.wavelength = stored.wavelength;
        startForm.startAbsorbance = stored.startAbsorbance;
        startForm.endAbsorbance = stored.endAbsorbance;
        startForm.pointCount = stored.pointCount;
        project = slopeProjectFromForm(startForm);
    }
}

void MotorNewProjectWidget::setVisible(bool visible)
{
    if (visible) {
        ensureControls();
        // The snapshot is taken only when a hidden dialog opens. Calling show() on an open one
        // would otherwise replace it with half-edited text, and cancelling would bring that text
        // back. It has to come before QDialog::setVisible, after which isVisible() is already
        // true.
        if (!isVisible())
            openedForm = form();
    }
    QDialog::setVisible(visible);
}

void MotorNewProjectWidget::done(int result)
{
    // okButton is null until the controls exist, and showForm writes to them without a check. An
    // accepted form keeps its text, which becomes the snapshot of the next opening.
    if (result != QDialog::Accepted && okButton)
        showForm(openedForm);
    QDialog::done(result);
}

void MotorNewProjectWidget::showForm(const SlopeProjectForm &f)
{
    sampleNameEdit->setText(f.sampleName);
    integrationEdit->setText(f.integrationMs);
    averageEdit->setText(f.averageCount);
    wavelengthEdit->setText(f.wavelength);
    beginAbsEdit->setText(f.startAbsorbance);
    endAbsEdit->setText(f.endAbsorbance);
    pointCountEdit->setText(f.pointCount);
    flashCheck->setChecked(f.flashOn);
    flashEdit->setText(f.flashCount);
}

// okButton doubles as the mark that the controls are built, so they are made once. The cast is
// there because form() is const and may be the first to need them.
void MotorNewProjectWidget::ensureControls() const
{
    if (!okButton)
        const_cast<MotorNewProjectWidget *>(this)->createControls();
}

void MotorNewProjectWidget::createControls()
{
    auto *stack = new QVBoxLayout(this);
    sampleNameEdit = addRow(stack, this, tr("样品名称："), "sampleNameEdit", 85);
    integrationEdit = addRow(stack, this, tr("积分时间：    "), "leSlopeIntTime");
    averageEdit = addRow(stack, this, tr("平均次数：    "), "leSlopeAvg");
    wavelengthEdit = addRow(stack, this, tr("采集波长(nm)："), "wavelengthEdit", 85);
    wavelengthEdit->setToolTip(tr("同时测多个波长值时用‘，’间隔"));
    beginAbsEdit = addRow(stack, this, tr("起始吸光度(Abs)："), "leBeginAbs");
    endAbsEdit = addRow(stack, this, tr("终止吸光度(Abs)："), "leEndAbs");
    pointCountEdit = addRow(stack, this, tr("采集点个数：  "), "lePixelCount");

    auto *flashRow = new QHBoxLayout;
    flashCheck = new QCheckBox(tr("氙灯闪烁次数"), this);
    flashCheck->setObjectName("checkBox");
    flashEdit = new QLineEdit(this);
    flashEdit->setObjectName("leSlopeXNeon");
    flashRow->addWidget(flashCheck);
    flashRow->addWidget(flashEdit, 1);
    stack->addLayout(flashRow);

    auto *buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    okButton = new QPushButton(tr("确定"), this);
    okButton->setObjectName("okButton");
    okButton->setMinimumHeight(30);
    cancelButton = new QPushButton(tr("取消"), this);
    cancelButton->setObjectName("cancelButton");
    cancelButton->setMinimumHeight(30);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    stack->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &MotorNewProjectWidget::okButtonChecked);
    connect(cancelButton, &QPushButton::clicked, this, &MotorNewProjectWidget::cancelButtonChecked);

    sampleNameEdit->setText(startForm.sampleName);
    wavelengthEdit->setText(startForm.wavelength);
    beginAbsEdit->setText(startForm.startAbsorbance);
    endAbsEdit->setText(startForm.endAbsorbance);
    pointCountEdit->setText(startForm.pointCount);
}

SlopeProjectForm MotorNewProjectWidget::form() const
{
    ensureControls();
    SlopeProjectForm f;
    f.sampleName = sampleNameEdit->text();
    f.wavelength = wavelengthEdit->text();
    f.startAbsorbance = beginAbsEdit->text();
    f.endAbsorbance = endAbsEdit->text();
    f.pointCount = pointCountEdit->text();
    f.integrationMs = integrationEdit->text();
    f.averageCount = averageEdit->text();
    f.flashCount = flashEdit->text();
    f.flashOn = flashCheck->isChecked();
    return f;
}

void MotorNewProjectWidget::okButtonChecked()
{
    ensureControls();
    const SlopeProjectForm f = form();
    // The positions divide by the point count and the device refuses a time or average of 0.
    const QString refusal = slopeFormRefusal(f);
    // A refused form leaves the dialog open, with nothing stored or applied yet.
    if (!refusal.isEmpty()) {
        Prompter::instance()->warning(this, tr("警告"), refusal, QMessageBox::Ok);
        return;
    }
    // The form has no field for the path length, so the current one is carried over into the new
    // project.
    project = slopeProjectFromForm(f, project.pathLength);
    // The stage panel takes X points, Y points, X length and Y length as texts: a point count of
    // "20" asks for 20 points in a single row over an X length of 5.
    stage.setScanGrid(f.pointCount, "1", "5", "1");
    ConfigManager::getInstance()->setConcentrationParam(slopeSettingFromForm(f));
    device.setIntegrationTimeUs(slopeFormIntegrationUs(f));
    device.setAverageCount(f.averageCount.trimmed().toInt());
    // toInt gives 0 for text that is not a whole number, so an empty flash count is passed on as
    // 0.
    device.setXenonFlashCount(f.flashCount.trimmed().toInt());
    device.setXenonChecked(f.flashOn);
    // Reaches done() with Accepted, which skips the restoring of the snapshot.
    accept();
}

// reject() goes through done(), where the snapshot is put back.
void MotorNewProjectWidget::cancelButtonChecked()
{
    reject();
}
