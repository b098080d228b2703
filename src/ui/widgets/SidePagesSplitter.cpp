#include "ui/widgets/SidePagesSplitter.h"

#include "ui/widgets/PageScrollArea.h"

#include <QTabWidget>
#include <QTimer>

#include <algorithm>

SidePagesSplitter::SidePagesSplitter(QTabWidget *left, QWidget *plot, QTabWidget *right, QWidget *parent)
    : QSplitter(parent), leftSide(left), rightSide(right)
{
    addWidget(left);
    addWidget(plot);
    addWidget(right);
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    setStretchFactor(2, 0);
    connect(this, &QSplitter::splitterMoved, this, [this] {
        if (!fitting)
            setByOperator = true;
    });
    // Another page may need another width; the tab change lays its page out first.
    for (QTabWidget *side : {left, right})
        connect(side, &QTabWidget::currentChanged, this, [this] { QTimer::singleShot(0, this, &SidePagesSplitter::fitSides); });
}

QList<int> SidePagesSplitter::fittedSizes(int total, int rowWidth, int leftWanted, int rightWanted)
{
    // Half of the whole row, handles included, rounded up.
    const int plotLeast = std::min((rowWidth + 1) / 2, PlotLeastWidth);
    const int room = std::max(0, total - plotLeast);
    int left = std::max(0, leftWanted);
    int right = std::max(0, rightWanted);
    if (left + right > room) {
        // The side that wants no more than half of the room stays whole (its page does not
        // scroll sideways) and the other takes the rest; two wider ones halve it.
        const int half = room / 2;
        if (std::min(left, right) <= half) {
            if (left <= right)
                right = room - left;
            else
                left = room - right;
        } else {
            left = half;
            right = room - left;
        }
    }
    return {left, total - left - right, right};
}

QList<int> SidePagesSplitter::fittedSizes(int total, int rowWidth, int leftWanted, int rightWanted, int leftPreferred,
                                          int rightPreferred)
{
    QList<int> sizes = fittedSizes(total, rowWidth, leftWanted, rightWanted);
    // What the sides prefer never takes the plot below half of the row.
    int spare = sizes[1] - (rowWidth + 1) / 2;
    if (spare <= 0)
        return sizes;
    int &left = sizes[0], &right = sizes[2];
    int leftMore = std::max(0, leftPreferred - left), rightMore = std::max(0, rightPreferred - right);
    // Evenly, then what one side does not take to the other.
    const int leftShare = std::min(leftMore, std::max(spare / 2, spare - rightMore));
    left += leftShare;
    spare -= leftShare;
    right += std::min(rightMore, spare);
    sizes[1] = total - left - right;
    return sizes;
}

namespace {
// A side's width for its current page: the page's least whole width or its preferred one, with
// what stands around its scroll area and the tab widget's frame.
int sideWidthFor(const QTabWidget *side, bool preferred)
{
    const QWidget *page = side ? side->currentWidget() : nullptr;
    if (!page)
        return side && !preferred ? side->minimumSizeHint().width() : 0;
    const auto *area = page->findChild<const PageScrollArea *>();
    // What stands around the scroll area inside the page (a page that is a tab widget of its own
    // has a frame too) is as wide as it is at any width of the page.
    const int around = area && area->width() > 0 && page->width() >= area->width() ? page->width() - area->width() : 0;
    const int pageWidth = area ? (preferred ? area->sizeHint().width() : area->wholeWidth()) + around
                               : (preferred ? page->sizeHint().width() : page->minimumSizeHint().width());
    // The tab widget's own frame around its page.
    const int frame = side->width() > page->width() && page->width() > 0 ? side->width() - page->width() : 4;
    return pageWidth + frame;
}
} // namespace

int SidePagesSplitter::wantedWidth(const QTabWidget *side)
{
    return sideWidthFor(side, false);
}

int SidePagesSplitter::preferredWidth(const QTabWidget *side)
{
    return sideWidthFor(side, true);
}

void SidePagesSplitter::fitSides()
{
    if (setByOperator || count() != 3)
        return;
    const QList<int> now = sizes();
    int total = 0;
    for (int w : now)
        total += w;
    if (total <= 0)
        return;
    fitting = true;
    setSizes(fittedSizes(total, width(), wantedWidth(leftSide), wantedWidth(rightSide), preferredWidth(leftSide),
                         preferredWidth(rightSide)));
    fitting = false;
}

void SidePagesSplitter::resizeEvent(QResizeEvent *event)
{
    QSplitter::resizeEvent(event);
    fitSides();
}
