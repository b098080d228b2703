#include "ui/widgets/PageScrollArea.h"
#include "ui/widgets/ReflowGridLayout.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {
// A control of a fixed least and preferred size.
QWidget *fixedCell(QWidget *parent, int width, int height)
{
    auto *w = new QWidget(parent);
    w->setMinimumSize(width, height);
    w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    w->setFixedHeight(height);
    return w;
}
} // namespace

// Three 100 x 20 cells with 10 px between them, no margins: side by side where 320 px hold them,
// two to a row at 250 (the third taking the whole second row), one to a row at 150.
TEST(ReflowGridLayout, CellsReflowIntoTheColumnsTheWidthHolds)
{
    QWidget holder;
    auto *grid = new ReflowGridLayout(&holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    grid->setMaximumColumns(3);
    QWidget *cells[3];
    for (QWidget *&cell : cells) {
        cell = fixedCell(&holder, 100, 20);
        grid->addWidget(cell);
    }
    EXPECT_EQ(grid->minimumSize().width(), 100);
    EXPECT_EQ(grid->sizeHint().width(), 320);
    EXPECT_EQ(grid->heightForWidth(320), 20);
    EXPECT_EQ(grid->heightForWidth(250), 50);
    EXPECT_EQ(grid->heightForWidth(150), 80);

    grid->setGeometry(QRect(0, 0, 250, 50));
    EXPECT_EQ(cells[0]->geometry(), QRect(0, 0, 120, 20));
    EXPECT_EQ(cells[1]->geometry(), QRect(130, 0, 120, 20));
    EXPECT_EQ(cells[2]->geometry(), QRect(0, 30, 250, 20));

    // A hidden cell takes no place.
    cells[1]->hide();
    EXPECT_EQ(grid->heightForWidth(250), 20);
}

// On a side page a row of buttons, a row of labels with their fields, and a form become narrower
// than the row's controls side by side; the controls stay children of the page, in their order.
TEST(ReflowGridLayout, ASidePagesRowsReflow)
{
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *buttons = new QHBoxLayout;
    QPushButton *first = new QPushButton("a button with a long text", &page);
    QPushButton *second = new QPushButton("another button with a long text", &page);
    buttons->addWidget(first);
    buttons->addWidget(second);
    layout->addLayout(buttons);
    auto *pairs = new QHBoxLayout;
    for (const char *caption : {"first field", "second field"}) {
        pairs->addWidget(new QLabel(caption, &page));
        pairs->addWidget(new QLineEdit(&page));
    }
    layout->addLayout(pairs);
    const int sideBySide = first->minimumSizeHint().width() + second->minimumSizeHint().width();

    scrollPageContents(&page);
    auto *contents = page.findChild<QWidget *>("pageContents");
    ASSERT_NE(contents, nullptr);
    EXPECT_LT(contents->minimumSizeHint().width(), sideBySide);
    EXPECT_EQ(first->parentWidget(), contents);
    EXPECT_EQ(second->parentWidget(), contents);
    int reflowing = 0;
    for (QLayout *l : contents->findChildren<QLayout *>())
        reflowing += dynamic_cast<ReflowGridLayout *>(l) ? 1 : 0;
    EXPECT_EQ(reflowing, 2);
    // Shown narrow, the second button stands under the first.
    page.resize(std::max(first->minimumSizeHint().width(), second->minimumSizeHint().width()) + 60, 400);
    page.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_GT(second->y(), first->y());
    EXPECT_EQ(second->x(), first->x());
}
