#include "ui/widgets/PageScrollArea.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {
constexpr int Rows = 30;
constexpr int RowWidth = 200;
constexpr int RowHeight = 40;

// A page of Rows rows of RowWidth x RowHeight, tight: its layout needs 200 x 1200 at least.
// Row 3 is hidden by the page; a label is the page's child outside the layout.
std::unique_ptr<QWidget> tallPage()
{
    auto page = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < Rows; ++i) {
        auto *row = new QWidget(page.get());
        row->setObjectName(QString("row%1").arg(i));
        row->setMinimumSize(RowWidth, RowHeight);
        layout->addWidget(row);
    }
    page->findChild<QWidget *>("row3")->hide();
    (new QLabel("loose", page.get()))->setObjectName("loose");
    return page;
}

PageScrollArea *areaOf(const QWidget &page)
{
    const QList<PageScrollArea *> areas = page.findChildren<PageScrollArea *>();
    return areas.size() == 1 ? areas.first() : nullptr;
}

int barWidth(PageScrollArea *area)
{
    return area->verticalScrollBar()->sizeHint().width();
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}
}

TEST(PageScrollArea, ThePageKeepsItsChildrenAndScrollsInsteadOfGrowing)
{
    std::unique_ptr<QWidget> page = tallPage();
    QLayout *rows = page->layout();
    ASSERT_EQ(page->minimumSizeHint(), QSize(RowWidth, (Rows - 1) * RowHeight)); // the hidden row takes no room

    scrollPageContents(page.get());
    PageScrollArea *area = areaOf(*page);
    ASSERT_NE(area, nullptr);
    // The rows moved with their layout and are still found under the page; the loose label stayed.
    EXPECT_EQ(rows->parentWidget(), area->widget());
    for (int i = 0; i < Rows; ++i)
        EXPECT_EQ(page->findChild<QWidget *>(QString("row%1").arg(i))->parentWidget(), area->widget()) << i;
    EXPECT_EQ(page->findChild<QLabel *>("loose")->parentWidget(), page.get());
    EXPECT_EQ(page->layout()->count(), 1);

    // Whole at the width of the rows and the scroll bar, and narrower at least (a side with little
    // room scrolls sideways); no longer as tall as the rows.
    EXPECT_EQ(area->wholeWidth(), RowWidth + barWidth(area));
    EXPECT_LE(page->minimumSizeHint().width(), RowWidth + barWidth(area));
    EXPECT_LT(page->minimumSizeHint().height(), 4 * RowHeight);

    page->resize(RowWidth + barWidth(area), 300);
    page->show();
    settle();
    EXPECT_TRUE(page->findChild<QWidget *>("row3")->isHidden());
    EXPECT_TRUE(page->findChild<QWidget *>("row4")->isVisible());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    // The last row is out of view until scrolled to.
    QWidget *last = page->findChild<QWidget *>(QString("row%1").arg(Rows - 1));
    const auto inView = [&] {
        const QRect shown(last->mapTo(area->viewport(), QPoint(0, 0)), last->size());
        return area->viewport()->rect().contains(shown);
    };
    EXPECT_FALSE(inView());
    area->ensureWidgetVisible(last, 0, 0);
    EXPECT_TRUE(inView());
}

TEST(PageScrollArea, ScrollingTwiceKeepsOneArea)
{
    std::unique_ptr<QWidget> page = tallPage();
    scrollPageContents(page.get());
    PageScrollArea *first = areaOf(*page);
    scrollPageContents(page.get());
    EXPECT_EQ(areaOf(*page), first);
    EXPECT_NE(first, nullptr);
}

TEST(PageScrollArea, ATabWidgetScrollsEachOfItsPagesAndAPageWithoutLayoutStays)
{
    QTabWidget tabs;
    QPointer<QWidget> one = tallPage().release();
    QPointer<QWidget> two = tallPage().release();
    tabs.addTab(one, "one");
    tabs.addTab(two, "two");
    scrollPageContents(&tabs);
    EXPECT_NE(areaOf(*one), nullptr);
    EXPECT_NE(areaOf(*two), nullptr);
    EXPECT_EQ(tabs.indexOf(one), 0);
    EXPECT_EQ(tabs.indexOf(two), 1);

    QWidget bare;
    scrollPageContents(&bare);
    scrollPageContents(nullptr);
    EXPECT_EQ(bare.layout(), nullptr);
    EXPECT_TRUE(bare.findChildren<PageScrollArea *>().isEmpty());
}

TEST(PageScrollArea, AWiderRowLaterWidensThePage)
{
    std::unique_ptr<QWidget> page = tallPage();
    QLayout *rows = page->layout();
    scrollPageContents(page.get());
    page->show();
    settle();
    auto *wide = new QWidget;
    wide->setMinimumSize(RowWidth + 150, RowHeight);
    rows->addWidget(wide);
    settle();
    EXPECT_EQ(areaOf(*page)->wholeWidth(), RowWidth + 150 + barWidth(areaOf(*page)));
}

// A long label wraps and a box with long choices shows what its width allows, so a translation's
// longer words do not widen the page; short labels keep their line.
TEST(PageScrollArea, LongTextsLetThePageGoNarrow)
{
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *longLabel = new QLabel("Continuous acquisition interval in milliseconds:", &page);
    auto *shortLabel = new QLabel("ms", &page);
    auto *box = new QComboBox(&page);
    box->addItem("High-speed continuous external trigger mode");
    layout->addWidget(longLabel);
    layout->addWidget(shortLabel);
    layout->addWidget(box);
    const int before = page.minimumSizeHint().width();
    scrollPageContents(&page);
    EXPECT_TRUE(longLabel->wordWrap());
    EXPECT_FALSE(shortLabel->wordWrap());
    EXPECT_LT(areaOf(page)->wholeWidth(), before);
    EXPECT_LT(box->minimumWidth(), box->fontMetrics().horizontalAdvance(box->itemText(0)));
}

namespace {
// A window with a field before its page (made after the page with pageFirst: the page's widgets
// then start the window's focus chain), and a page whose widgets were made in another order
// than its layout holds them: one added to a group after its neighbour was made, a spin box
// (its line edit inside it) and an inner scroll area whose group was made by the page.
void buildTabOrderWindow(QWidget &window, bool pageFirst)
{
    auto *outer = new QVBoxLayout(&window);
    auto *first = pageFirst ? nullptr : new QLineEdit(&window);
    auto *page = new QWidget(&window);
    page->setObjectName("page");
    auto *layout = new QVBoxLayout(page);
    auto *second = new QPushButton("second", page);
    second->setObjectName("laidOutSecond");
    auto *group = new QGroupBox("group", page);
    group->setObjectName("group");
    auto *inGroup = new QVBoxLayout(group);
    auto *early = new QLineEdit(group);
    early->setObjectName("early");
    inGroup->addWidget(early);
    auto *firstLaidOut = new QPushButton("first", page);
    firstLaidOut->setObjectName("laidOutFirst");
    auto *late = new QLineEdit(group);
    late->setObjectName("late");
    inGroup->addWidget(late);
    auto *spin = new QSpinBox(page);
    spin->setObjectName("spin");
    auto *inner = new QScrollArea(page);
    inner->setObjectName("inner");
    auto *innerContents = new QWidget(inner);
    inner->setWidget(innerContents);
    auto *innerLayout = new QVBoxLayout(innerContents);
    auto *innerGroup = new QGroupBox("inner group", page);
    innerGroup->setObjectName("innerGroup");
    auto *innerEdit = new QLineEdit(innerGroup);
    innerEdit->setObjectName("innerEdit");
    (new QVBoxLayout(innerGroup))->addWidget(innerEdit);
    innerLayout->addWidget(innerGroup);
    auto *row = new QHBoxLayout;
    row->addWidget(spin);
    row->addWidget(inner);
    layout->addWidget(firstLaidOut);
    layout->addWidget(group);
    layout->addLayout(row);
    layout->addWidget(second);
    if (!first)
        first = new QLineEdit(&window);
    first->setObjectName("first");
    outer->addWidget(first);
    outer->addWidget(page);
    auto *after = new QLineEdit(&window);
    after->setObjectName("after");
    outer->addWidget(after);
}

}

class PageScrollAreaTabOrder : public testing::TestWithParam<bool>
{
};

TEST_P(PageScrollAreaTabOrder, TheTabKeyGoesThroughAScrolledPageInItsLayoutsOrder)
{
    // The order a page's widgets had when they were moved through a window of their own: the
    // toolkit's own reparenting, done here as the scrolling was once done.
    QWidget reference;
    buildTabOrderWindow(reference, GetParam());
    QWidget *referencePage = reference.findChild<QWidget *>("page");
    auto *contents = new QWidget;
    contents->setLayout(referencePage->layout());
    auto *area = new PageScrollArea(referencePage);
    area->setObjectName("pageScrollArea");
    area->setWidget(contents);
    (new QVBoxLayout(referencePage))->addWidget(area);

    QWidget window;
    buildTabOrderWindow(window, GetParam());
    scrollPageContents(window.findChild<QWidget *>("page"));

    const QStringList expected = TestSupport::tabStops(reference);
    ASSERT_TRUE(expected.indexOf("laidOutFirst") < expected.indexOf("early"));
    ASSERT_TRUE(expected.indexOf("late") < expected.indexOf("laidOutSecond"));
    EXPECT_EQ(TestSupport::tabStops(window), expected);
}

INSTANTIATE_TEST_SUITE_P(PageFirstOrNot, PageScrollAreaTabOrder, testing::Bool());
