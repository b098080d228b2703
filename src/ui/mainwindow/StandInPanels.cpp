#include "StandInPanels.h"

#include "DbManager.h"
#include "RunningModeLibrary.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
StandInObserver *&observerSlot()
{
    static StandInObserver *observer = nullptr;
    return observer;
}

StandInObserver &observer()
{
    static StandInObserver nothing;
    StandInObserver *installed = observerSlot();
    return installed ? *installed : nothing;
}

QLabel *unavailableLabel(const QString &title, QWidget *parent)
{
    auto *label = new QLabel(QObject::tr("%1：本版本暂不可用").arg(title), parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}
}

void setStandInObserver(StandInObserver *installed)
{
    observerSlot() = installed;
}

UnavailablePage::UnavailablePage(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(unavailableLabel(title, this));
}

UnavailableDialog::UnavailableDialog(const QString &title, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(unavailableLabel(title, this));
}

AddToBaseDialog::AddToBaseDialog(QWidget *parent)
    : UnavailableDialog(tr("加入数据库"), parent)
{
}

SlopeGraphWidget::SlopeGraphWidget(QWidget *parent)
    : UnavailablePage(tr("浓度"), parent)
{
}

void SlopeGraphWidget::showSlopeAtWavelength(double wavelength)
{
    observer().slopeShown(wavelength);
}

DatabasePanel::DatabasePanel(QWidget *parent)
    : UnavailablePage(tr("数据库"), parent)
{
}

ViewDatabaseWidget::ViewDatabaseWidget(QWidget *parent)
    : ViewDatabaseWidget(RunningModeLibrary::none(), parent)
{
}

ViewDatabaseWidget::ViewDatabaseWidget(const RunningModeLibrary &libraries, QWidget *parent)
    : UnavailablePage(tr("数据库"), parent), libraries(libraries)
{
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("物质类别:      "), this));
    categoryBox = new QComboBox(this);
    row->addWidget(categoryBox, 1);
    static_cast<QVBoxLayout *>(layout())->insertLayout(0, row);
    loadCategories();
}

void ViewDatabaseWidget::loadCategories()
{
    categoryBox->clear();
    categoryBox->addItem(tr("所有类别"));
    if (DbManager *library = libraries.runningModeLibrary())
        categoryBox->addItems(library->getCategoryNames());
}

void ViewDatabaseWidget::search()
{
    observer().librarySearched();
}
