/*
 * Lets the operator enter the length and width of the image in millimetres for each objective. The
 * table is loaded in the constructor, and choosing an objective copies its row into the two
 * fields. Confirming reads the fields, hands them to the host, puts them in the chosen row and
 * writes the table. The position in the objective list is the row index in the table, so the two
 * orders must agree.
 */
#include "ui/imaging/CameraStandardization.h"

#include "imaging/camera/CameraStandardizationHost.h"
#include "ui/widgets/Prompter.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace {

QString shortNumber(double value)
{
    // Six significant digits: 0.12345678 is shown as 0.123457. Confirming reads the field again,
    // so the rounded number is the one applied.
    return QString::number(value, 'g', 6);
}

// An empty or unreadable field counts as 0.
double fieldValue(const QLineEdit *edit)
{
    bool ok = false;
    const double value = edit->text().toDouble(&ok);
    return ok ? value : 0;
}

} // namespace

CameraStandardization::CameraStandardization(CameraStandardizationHost &host, const QString &tablePath, QWidget *parent)
    : QWidget(parent)
    , host(host)
    , lenses(tablePath)
{
    setWindowTitle(tr("显微镜图像标尺"));
    objectiveBox = new QComboBox(this);
    objectiveBox->addItems({"10X", "20X", "40X", "50X", "100X", "200X"});
    lengthEdit = new QLineEdit("0", this);
    widthEdit = new QLineEdit("0", this);
    for (QLineEdit *edit : {lengthEdit, widthEdit}) {
        auto *validator = new QDoubleValidator(0, 100, 2, edit);
        validator->setNotation(QDoubleValidator::StandardNotation);
        // The numbers are read and written in the C locale.
        validator->setLocale(QLocale::c());
        edit->setValidator(validator);
    }
    okButton = new QPushButton(tr("确定"), this);
    cancelButton = new QPushButton(tr("取消"), this);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("当前物镜倍数"), this), 0, 0);
    grid->addWidget(objectiveBox, 0, 1);
    grid->addWidget(new QLabel(tr("当前画幅长度（mm）"), this), 1, 0);
    grid->addWidget(lengthEdit, 1, 1);
    grid->addWidget(new QLabel(tr("当前画幅宽度（mm）"), this), 2, 0);
    grid->addWidget(widthEdit, 2, 1);
    grid->addWidget(okButton, 3, 0);
    grid->addWidget(cancelButton, 3, 1);

    // The list already stands at its first entry and its signal is connected only below, so the
    // first row has to be put into the fields here. Without that row both fields stay at 0.
    loadObjectiveLensData();
    if (lenses.hasRow(0)) {
        lengthEdit->setText(shortNumber(lenses.rows()[0].lengthMm));
        widthEdit->setText(shortNumber(lenses.rows()[0].widthMm));
    }
    connect(okButton, &QPushButton::clicked, this, &CameraStandardization::cameraPictureRuler);
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
    connect(objectiveBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CameraStandardization::selectObjectiveLens);
}

bool CameraStandardization::bothFieldsPositive() const
{
    return fieldValue(lengthEdit) > 0 && fieldValue(widthEdit) > 0;
}

void CameraStandardization::selectObjectiveLens(int index)
{
    // For an objective without a row, the fields keep the numbers of the one before.
    if (!lenses.hasRow(index))
        return;
    lengthEdit->setText(shortNumber(lenses.rows()[index].lengthMm));
    widthEdit->setText(shortNumber(lenses.rows()[index].widthMm));
}

void CameraStandardization::cameraPictureRuler()
{
    const double length = fieldValue(lengthEdit);
    const double width = fieldValue(widthEdit);
    // The host gets the values before the table is looked at, so the scale takes effect even with
    // an empty table. In that case nothing is stored, rulerSet is left alone and the window stays
    // open.
    host.applyFieldOfView(length, width);
    if (lenses.rows().isEmpty())
        return;
    // The row must be updated before the save, which writes the rows and not the fields.
    lenses.setRow(objectiveBox->currentIndex(), length, width);
    saveObjectiveLensData();
    rulerSet = true;
}

bool CameraStandardization::loadObjectiveLensData()
{
    return lenses.load();
}

bool CameraStandardization::saveObjectiveLensData()
{
    // The text itself is tested because fieldValue turns an empty field into 0, which could not be
    // told from a typed 0.
    if (lengthEdit->text().isEmpty() || widthEdit->text().isEmpty()) {
        Prompter::instance()->information(this, tr("问题"), tr("参数不能为空"));
        return false;
    }
    if (!lenses.save()) {
        Prompter::instance()->information(this, tr("显微镜图像标尺"), tr("文件保存失败"));
        return false;
    }
    close();
    return true;
}
