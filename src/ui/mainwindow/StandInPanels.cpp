/*
 * Builds the page that tells the operator a feature is unavailable, and holds the pointer to the
 * installed observer.
 */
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
// Returns a reference to the pointer so that one function serves both reading and installing. The
// local static is ready even when called during another file's static initialisation.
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
    // Only the pointer is stored, so the caller must keep the observer alive while it is
    // installed.
    observerSlot() = installed;
}

UnavailablePage::UnavailablePage(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    // Constructing the layout with the page installs it there, which keeps the label sized to the
    // page.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(unavailableLabel(title, this));
}
