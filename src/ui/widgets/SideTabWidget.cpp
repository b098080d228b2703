/*
 * Draws and hit-tests a tab bar so that a tab cut by an edge or a scroll button is neither painted
 * nor clickable. Painting and both mouse handlers ask tabShownWhole, which measures against
 * shownRight, so what is drawn and what takes a click agree. SideTabWidget installs this bar as
 * its own.
 */
#include "ui/widgets/SideTabWidget.h"

#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QToolButton>

#include <algorithm>

SideTabBar::SideTabBar(QWidget *parent)
    : QTabBar(parent)
{
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(true);
}

int SideTabBar::shownRight() const
{
    // The leftmost visible button marks the end: in a bar 200 wide with buttons at 160 and 180
    // this gives 160, so a whole tab's last pixel is at most 159.
    int right = width();
    for (const QToolButton *button : findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
        if (button->isVisibleTo(this))
            right = std::min(right, button->x());
    return right;
}

bool SideTabBar::tabShownWhole(int index) const
{
    if (index < 0 || index >= count() || !isTabVisible(index))
        return false;
    const QRect tab = tabRect(index);
    return tab.isValid() && tab.left() >= 0 && tab.right() < shownRight();
}

void SideTabBar::paintEvent(QPaintEvent *)
{
    // As the base draws the tabs (the current one last, over its neighbours' edges), each that is
    // shown whole; the scroll buttons are widgets of their own.
    QStylePainter painter(this);
    // This is -1 in an empty bar, which tabShownWhole rejects.
    const int current = currentIndex();
    for (int i = 0; i < count(); ++i) {
        if (i == current || !tabShownWhole(i))
            continue;
        QStyleOptionTab option;
        initStyleOption(&option, i);
        painter.drawControl(QStyle::CE_TabBarTab, option);
    }
    if (tabShownWhole(current)) {
        QStyleOptionTab option;
        initStyleOption(&option, current);
        painter.drawControl(QStyle::CE_TabBarTab, option);
    }
}

void SideTabBar::mousePressEvent(QMouseEvent *event)
{
    // A tab not drawn is not there to be clicked.
    const int index = tabAt(event->pos());
    if (index >= 0 && !tabShownWhole(index)) {
        event->accept();
        return;
    }
    QTabBar::mousePressEvent(event);
}

void SideTabBar::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = tabAt(event->pos());
    if (index >= 0 && !tabShownWhole(index)) {
        event->accept();
        return;
    }
    QTabBar::mouseReleaseEvent(event);
}

SideTabWidget::SideTabWidget(QWidget *parent)
    : QTabWidget(parent)
{
    // The bar is replaced first because the two settings below go to the bar in place.
    setTabBar(new SideTabBar(this));
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(true);
}
