#include "ui/widgets/SidePagesSplitter.h"

#include "ui/widgets/PageScrollArea.h"
#include "ui/widgets/WrappingComboBox.h"
#include "ui/widgets/WrappingHeaderView.h"

#include <QFormLayout>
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

namespace {
// Grows the sides of `sizes` (left, plot, right) towards `left` and `right` with at most `spare`
// pixels of the plot's: evenly, then what one side does not take to the other.
void growSides(QList<int> &sizes, int spare, int left, int right)
{
    if (spare <= 0)
        return;
    const int total = sizes[0] + sizes[1] + sizes[2];
    const int leftMore = std::max(0, left - sizes[0]), rightMore = std::max(0, right - sizes[2]);
    const int leftShare = std::min(leftMore, std::max(spare / 2, spare - rightMore));
    sizes[0] += leftShare;
    sizes[2] += std::min(rightMore, spare - leftShare);
    sizes[1] = total - sizes[0] - sizes[2];
}
} // namespace

QList<int> SidePagesSplitter::fittedSizes(int total, int rowWidth, int leftWanted, int rightWanted, int leftPreferred,
                                          int rightPreferred)
{
    QList<int> sizes = fittedSizes(total, rowWidth, leftWanted, rightWanted);
    // What the sides prefer never takes the plot below half of the row.
    growSides(sizes, sizes[1] - (rowWidth + 1) / 2, leftPreferred, rightPreferred);
    return sizes;
}

namespace {
// A side's width for its current page: the page's least whole width or its preferred one, with
// what stands around its scroll area and the tab widget's frame.
enum class SideWidth { Needed, WordsWhole, Preferred };

int sideWidthFor(const QTabWidget *side, SideWidth kind)
{
    const bool preferred = kind == SideWidth::Preferred;
    const QWidget *page = side ? side->currentWidget() : nullptr;
    if (!page)
        return side && !preferred ? side->minimumSizeHint().width() : 0;
    const auto *area = page->findChild<const PageScrollArea *>();
    // What stands around the scroll area inside the page (a page that is a tab widget of its own
    // has a frame too) is as wide as it is at any width of the page.
    const int around = area && area->width() > 0 && page->width() >= area->width() ? page->width() - area->width() : 0;
    // A least width set on the page itself holds too (the splitter keeps it in any case).
    const int pageWidth = std::max(page->minimumWidth(),
                                   area ? (preferred ? area->sizeHint().width() : area->wholeWidth()) + around
                                        : (preferred ? page->sizeHint().width() : page->minimumSizeHint().width()));
    // A table of the page: as wide as its columns need, with what stands around it in the page (as
    // wide at any width of the page, the vertical scroll bar of a long list included): for its
    // cells whole (less, and it scrolls sideways), for the words of its titles whole in their
    // smallest face too (less, and a title breaks inside a word), and, preferred, for its titles
    // in their own face.
    int tableWidth = 0;
    for (const WrappingHeaderView *header : page->findChildren<const WrappingHeaderView *>())
        if (header->isVisible() && header->width() > 0 && page->width() > header->width())
            tableWidth = std::max(tableWidth, page->width() - header->width()
                                                  + (preferred ? header->wholeWidth()
                                                     : kind == SideWidth::WordsWhole ? header->wordsWholeWidth()
                                                                                     : header->leastWidth()));
    // The tab widget's own frame around its page.
    const int frame = side->width() > page->width() && page->width() > 0 ? side->width() - page->width() : 4;
    return std::max(pageWidth, tableWidth) + frame;
}
} // namespace

int SidePagesSplitter::wantedWidth(const QTabWidget *side)
{
    return sideWidthFor(side, SideWidth::Needed);
}

int SidePagesSplitter::wordsWholeWidth(const QTabWidget *side)
{
    return std::max(sideWidthFor(side, SideWidth::WordsWhole), wantedWidth(side));
}

int SidePagesSplitter::preferredWidth(const QTabWidget *side)
{
    return sideWidthFor(side, SideWidth::Preferred);
}

int SidePagesSplitter::namesWholeWidth(const QTabWidget *side)
{
    const int wanted = wantedWidth(side);
    const QWidget *page = side ? side->currentWidget() : nullptr;
    if (!page || side->width() <= 0)
        return wanted;
    int width = wanted;
    for (const WrappingComboBox *box : page->findChildren<const WrappingComboBox *>()) {
        if (!box->isVisible() || !box->choicesKeptWhole() || box->isEditable())
            continue;
        // A box of names grows with its side as the form it stands in (under its label it is as
        // wide as the form, beside it as wide as the form less the label's column): the side
        // needs what stands around the form now, and the form as wide as the widest name. A box
        // of names the form does not hold grows with the side itself.
        auto *form = box->parentWidget() ? qobject_cast<const QFormLayout *>(box->parentWidget()->layout()) : nullptr;
        const int grows = form ? form->contentsRect().width() : box->width();
        if (grows > 0)
            width = std::max(width, side->width() - grows + box->wholeNamesWidth());
    }
    return width;
}

QList<int> SidePagesSplitter::fittedSizes(int total, int rowWidth, const int wanted[2], const int wordsWhole[2],
                                          const int preferred[2])
{
    return fittedSizes(total, rowWidth, wanted, wordsWhole, wanted, preferred);
}

QList<int> SidePagesSplitter::fittedSizes(int total, int rowWidth, const int wanted[2], const int wordsWhole[2],
                                          const int namesWhole[2], const int preferred[2])
{
    QList<int> sizes = fittedSizes(total, rowWidth, wanted[0], wanted[1]);
    // Room past the plot's least width goes first to the sides whose tables would break a title
    // inside a word, then to the sides whose boxes of names would shorten a name (its whole is
    // in the box's tip; a title broken inside a word is read wrong), then what the sides prefer
    // shares what the plot's half leaves.
    const int plotLeast = std::min((rowWidth + 1) / 2, PlotLeastWidth);
    growSides(sizes, sizes[1] - plotLeast, wordsWhole[0], wordsWhole[1]);
    growSides(sizes, sizes[1] - plotLeast, namesWhole[0], namesWhole[1]);
    growSides(sizes, sizes[1] - (rowWidth + 1) / 2, preferred[0], preferred[1]);
    return sizes;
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
    // A table that gets other cells (peaks found, a library searched) may need another width.
    for (QTabWidget *side : {leftSide, rightSide})
        for (WrappingHeaderView *header : side->findChildren<WrappingHeaderView *>())
            connect(header, &WrappingHeaderView::wholeWidthChanged, this, &SidePagesSplitter::fitSides,
                    Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    // Nor does a box of names shown shortened (names listed by a device scan after the start, a
    // side laid out again after it was fitted).
    for (QTabWidget *side : {leftSide, rightSide})
        for (WrappingComboBox *box : side->findChildren<WrappingComboBox *>())
            if (box->choicesKeptWhole())
                connect(box, &WrappingComboBox::nameShortened, this, &SidePagesSplitter::fitSides,
                        Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    const int leftWanted = wantedWidth(leftSide), rightWanted = wantedWidth(rightSide);
    const int wanted[2] = {leftWanted, rightWanted};
    const int namesWhole[2] = {namesWholeWidth(leftSide), namesWholeWidth(rightSide)};
    const int wordsWhole[2] = {wordsWholeWidth(leftSide), wordsWholeWidth(rightSide)};
    const int preferred[2] = {preferredWidth(leftSide), preferredWidth(rightSide)};
    QList<int> fitted = fittedSizes(total, width(), wanted, wordsWhole, namesWhole, preferred);
    // The splitter never makes a side narrower than its least size: what a side gets past its
    // fitted width comes out of what the other side has past its own needs first, then out of
    // the plot.
    const auto least = [](const QWidget *side) { return std::max(side->minimumWidth(), side->minimumSizeHint().width()); };
    const int leftLeast = least(leftSide), rightLeast = least(rightSide);
    if (fitted[0] < leftLeast) {
        const int more = leftLeast - fitted[0];
        fitted[0] = leftLeast;
        const int fromRight = std::min(more, std::max(0, fitted[2] - std::max(rightLeast, rightWanted)));
        fitted[2] -= fromRight;
        fitted[1] -= more - fromRight;
    } else if (fitted[2] < rightLeast) {
        const int more = rightLeast - fitted[2];
        fitted[2] = rightLeast;
        const int fromLeft = std::min(more, std::max(0, fitted[0] - std::max(leftLeast, leftWanted)));
        fitted[0] -= fromLeft;
        fitted[1] -= more - fromLeft;
    }
    fitting = true;
    setSizes(fitted);
    fitting = false;
}

void SidePagesSplitter::resizeEvent(QResizeEvent *event)
{
    QSplitter::resizeEvent(event);
    fitSides();
}
