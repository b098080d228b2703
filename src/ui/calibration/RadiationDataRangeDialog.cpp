/*
 * Asks the operator for a start and an end point in two spin boxes and hands the pair back on
 * request. The constructor builds the form in code and then fills the boxes from ConfigManager, so
 * each new dialog opens with the stored values. OK and Cancel only close the dialog with their
 * result; nothing here writes the configuration.
 */
#include "ui/calibration/RadiationDataRangeDialog.h"

#include "app/ConfigManager.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
// The form's texts belong to the form's own translation context.
QString formText(const char *text)
{
    return QCoreApplication::translate("RadiationDataRangeDialogClass", text);
}

// The range and decimals are set before any value arrives, because a spin box clamps and rounds
// what it is given. With Qt's default maximum of 99.99 a stored 380 would show as 99.99.
QDoubleSpinBox *rangeBox(QWidget *parent, const char *name, double maximum)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMinimum(0.0);
    box->setMaximum(maximum);
    box->setDecimals(2);
    box->setSingleStep(1.0);
    return box;
}

QLabel *rowLabel(QWidget *parent, const char *name, const char *text)
{
    auto *label = new QLabel(formText(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    return label;
}
}

RadiationDataRangeDialog::RadiationDataRangeDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("RadiationDataRangeDialogClass"));
    resize(226, 117);
    setWindowTitle(formText("辐射测量数据范围"));

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    auto *startRow = new QHBoxLayout;
    startRow->setObjectName(QStringLiteral("horizontalLayout"));
    startRow->setSpacing(6);
    startRow->addWidget(rowLabel(this, "label", "开始点:"));
    xClipStart = rangeBox(this, "xClipStart", 10000.0);
    startRow->addWidget(xClipStart);
    layout->addLayout(startRow);

    auto *endRow = new QHBoxLayout;
    endRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    endRow->setSpacing(6);
    endRow->addWidget(rowLabel(this, "label_2", "截至点:"));
    xClipEnd = rangeBox(this, "xClipEnd", 99999.0);
    endRow->addWidget(xClipEnd);
    layout->addLayout(endRow);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    // The expanding spacer takes up spare height, so the rows stay together at the top when the
    // dialog is enlarged.
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    double start = 0.0;
    double end = 0.0;
    ConfigManager::getInstance()->getXRadiationDataRange(&start, &end);
    // A stored value above a box's maximum shows as that maximum.
    xClipStart->setValue(start);
    // Two decimals are kept: a stored 780.126 shows, and is returned by getRange, as 780.13.
    xClipEnd->setValue(end);
}

// Reads the boxes as they stand, whichever button closed the dialog, so the caller has to check
// the dialog's result first.
void RadiationDataRangeDialog::getRange(double &start, double &end) const
{
    start = xClipStart->value();
    end = xClipEnd->value();
}
