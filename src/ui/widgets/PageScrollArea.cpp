#include "ui/widgets/PageScrollArea.h"

#include "ui/widgets/ReflowGridLayout.h"
#include "ui/widgets/WrappingComboBox.h"

#include <QComboBox>
#include <QAbstractButton>
#include <QBoxLayout>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

void letPageTextsNarrow(QWidget *contents);
void letPageRowsReflow(QWidget *contents);

PageScrollArea::PageScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // The page looks as before: no frame, no background of its own.
    viewport()->setAutoFillBackground(false);
}

int PageScrollArea::verticalBarWidth() const
{
    return verticalScrollBar()->sizeHint().width();
}

int PageScrollArea::wholeWidth() const
{
    const int least = QScrollArea::minimumSizeHint().width();
    const QWidget *contents = widget();
    if (!contents)
        return least;
    // The contents' own least width (an explicit one wins over its layout's) and room for the bar.
    const int contentsWidth =
        contents->minimumWidth() > 0 ? contents->minimumWidth() : contents->minimumSizeHint().width();
    return qMax(least, contentsWidth + verticalBarWidth() + 2 * frameWidth());
}

QSize PageScrollArea::minimumSizeHint() const
{
    const QSize least = QScrollArea::minimumSizeHint();
    const int narrow = fontMetrics().horizontalAdvance(QLatin1Char('X')) * 12 + verticalBarWidth();
    return QSize(qMin(wholeWidth(), qMax(least.width(), narrow)), least.height());
}

QSize PageScrollArea::sizeHint() const
{
    const QSize base = QScrollArea::sizeHint();
    const QWidget *contents = widget();
    if (!contents)
        return base;
    const QSize wanted = contents->sizeHint().expandedTo(contents->minimumSizeHint());
    return QSize(wanted.width() + verticalBarWidth() + 2 * frameWidth(), base.height());
}

void PageScrollArea::setPageWidget(QWidget *contents)
{
    setWidget(contents);
    if (!contents)
        return;
    // The contents' widgets, made after the area, come after it (and before whatever came after
    // the area when it was placed), each in the order it was made.
    QList<QWidget *> stops;
    QWidget *w = contents;
    do {
        stops.append(w);
        w = w->nextInFocusChain();
    } while (w != contents && contents->isAncestorOf(w));
    QWidget *anchor = this;
    while (anchor != window() && !(anchor->focusPolicy() & Qt::TabFocus))
        anchor = anchor->previousInFocusChain();
    if (anchor != window())
        placeAfterInTabOrder(anchor, stops);
    if (contentsFitted) {
        letPageTextsNarrow(contents);
        letPageRowsReflow(contents);
    }
}

// Contents whose height follows their width (texts that wrap, rows that reflow) are as tall as
// their layout needs at the width they are given. Their least height is the one at their least
// width, where rows have reflowed into more lines: a scroll area holding the contents to it would
// spread that height over the rows at any wider width.
void PageScrollArea::followContentsHeight()
{
    QWidget *contents = widget();
    if (!contents || !contents->layout())
        return;
    const int least = contents->layout()->hasHeightForWidth() ? 1 : 0;
    if (contents->minimumHeight() != least && contents->minimumHeight() <= 1)
        contents->setMinimumHeight(least);
}

bool PageScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        followContentsHeight();
        updateGeometry();
    }
    return QScrollArea::eventFilter(watched, event);
}

// A side page's width is the sum of its widest texts, and a translation makes them longer: a long
// choice of a box or a long label would make the page, and with it the side of the window, as wide
// as that text. A wrapping box breaks its choice into lines; another box shows as much of its
// choice as its width allows (the list they open shows every choice whole) and long labels wrap,
// so the page takes the width its layout needs.
void letPageTextsNarrow(QWidget *contents)
{
    for (QComboBox *box : contents->findChildren<QComboBox *>()) {
        if (box->sizeAdjustPolicy() == QComboBox::AdjustToMinimumContentsLengthWithIcon || box->isEditable()
            || qobject_cast<WrappingComboBox *>(box))
            continue;
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(8);
        // A least width of its own: the box's computed least width can still follow its longest
        // choice (a hint computed before the policy changed is kept).
        const int least = box->fontMetrics().horizontalAdvance(QLatin1Char('X')) * 8 + box->iconSize().width() + 24;
        if (box->minimumWidth() == 0 && box->minimumSizeHint().width() > least)
            box->setMinimumWidth(least);
    }
    for (QLabel *label : contents->findChildren<QLabel *>()) {
        if (label->wordWrap() || label->textFormat() == Qt::RichText || !label->pixmap(Qt::ReturnByValue).isNull())
            continue;
        // Words that take more room than a short field: a unit, a value or a short name keeps its line.
        const QString text = label->text().trimmed();
        if (text.contains(QLatin1Char(' ')) && label->fontMetrics().horizontalAdvance(text) > 90)
            label->setWordWrap(true);
    }
}

namespace {
// A row of buttons (a caption before them at most), or of groups, and nothing else (a stretch after
// them at most) that can reflow.
bool isButtonRow(QHBoxLayout *row)
{
    if (row->direction() != QBoxLayout::LeftToRight)
        return false;
    int buttons = 0, groups = 0;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem *item = row->itemAt(i);
        if (item->spacerItem() && i == row->count() - 1)
            continue;
        // A caption before the buttons takes a cell of its own.
        if (i == 0 && qobject_cast<QLabel *>(item->widget()))
            continue;
        if (qobject_cast<QAbstractButton *>(item->widget()))
            ++buttons;
        else if (qobject_cast<QGroupBox *>(item->widget()))
            ++groups;
        else
            return false;
    }
    return (buttons >= 2 && groups == 0) || (groups >= 2 && buttons == 0);
}

// A row of labels each followed by its field (and buttons after the last pair at most): the pairs
// reflow, each label staying with its field.
bool isPairRow(QHBoxLayout *row)
{
    if (row->direction() != QBoxLayout::LeftToRight || row->count() < 4)
        return false;
    int pairs = 0;
    int i = 0;
    for (; i + 1 < row->count(); i += 2) {
        QWidget *label = row->itemAt(i)->widget();
        QWidget *field = row->itemAt(i + 1)->widget();
        if (!qobject_cast<QLabel *>(label) || !field || qobject_cast<QAbstractButton *>(field))
            break;
        ++pairs;
    }
    for (; i < row->count(); ++i)
        if (!qobject_cast<QAbstractButton *>(row->itemAt(i)->widget()))
            return false;
    return pairs >= 2;
}

// The pairs of the row, in their order, each in a cell of a reflowing grid; buttons after them
// take a cell each.
ReflowGridLayout *pairReflowOf(QHBoxLayout *row)
{
    auto *grid = new ReflowGridLayout;
    grid->setSpacing(row->spacing());
    grid->setContentsMargins(row->contentsMargins());
    int cells = 0;
    while (row->count() > 0) {
        QLayoutItem *first = row->takeAt(0);
        if (qobject_cast<QLabel *>(first->widget()) && row->count() > 0) {
            auto *pair = new QHBoxLayout;
            pair->setContentsMargins(0, 0, 0, 0);
            pair->addItem(first);
            QLayoutItem *field = row->takeAt(0);
            pair->addItem(field);
            pair->setStretch(1, 1);
            grid->addLayout(pair);
        } else {
            grid->addItem(first);
        }
        ++cells;
    }
    grid->setMaximumColumns(cells);
    return grid;
}

// The row's buttons, in their order, moved into a reflowing grid of as many columns as the row had.
ReflowGridLayout *buttonReflowOf(QHBoxLayout *row)
{
    auto *grid = new ReflowGridLayout;
    grid->setSpacing(row->spacing());
    grid->setContentsMargins(row->contentsMargins());
    int buttons = 0;
    while (QLayoutItem *item = row->takeAt(0)) {
        if (item->spacerItem()) {
            // The stretch kept the buttons to the left at their own width.
            grid->setPacked(true);
            delete item;
            continue;
        }
        grid->addItem(item);
        ++buttons;
    }
    grid->setMaximumColumns(buttons);
    return grid;
}

// Puts the grid where the row stood in its parent (a layout of any kind, or the widget the row
// lays out); false, with the row left as it was, where the parent is of no kind known here.
bool replaceRow(QHBoxLayout *row, ReflowGridLayout *(*reflowOf)(QHBoxLayout *))
{
    QObject *parent = row->parent();
    if (auto *box = qobject_cast<QBoxLayout *>(parent)) {
        const int at = box->indexOf(row);
        if (at < 0)
            return false;
        const int stretch = box->stretch(at);
        box->takeAt(at);
        box->insertLayout(at, reflowOf(row), stretch);
    } else if (auto *form = qobject_cast<QFormLayout *>(parent)) {
        int at = -1;
        QFormLayout::ItemRole role = QFormLayout::FieldRole;
        form->getLayoutPosition(row, &at, &role);
        if (at < 0)
            return false;
        form->removeItem(row);
        form->setLayout(at, role, reflowOf(row));
    } else if (auto *grid = qobject_cast<QGridLayout *>(parent)) {
        const int at = grid->indexOf(row);
        if (at < 0)
            return false;
        int r, c, rows, columns;
        grid->getItemPosition(at, &r, &c, &rows, &columns);
        grid->takeAt(at);
        grid->addLayout(reflowOf(row), r, c, rows, columns);
    } else if (auto *widget = qobject_cast<QWidget *>(parent)) {
        if (widget->layout() != row)
            return false;
        ReflowGridLayout *grid = reflowOf(row);
        delete row;
        widget->setLayout(grid);
        return true;
    } else {
        return false;
    }
    delete row;
    return true;
}
} // namespace

// Two controls side by side need the width of both: a form puts a field under its label, and a
// row of buttons stacks them, where the side is narrower than the pair.
void letPageRowsReflow(QWidget *contents)
{
    for (QFormLayout *form : contents->findChildren<QFormLayout *>())
        form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    if (auto *top = qobject_cast<QFormLayout *>(contents->layout()))
        top->setRowWrapPolicy(QFormLayout::WrapLongRows);
    QList<QHBoxLayout *> rows = contents->findChildren<QHBoxLayout *>();
    if (auto *top = qobject_cast<QHBoxLayout *>(contents->layout()))
        rows.prepend(top);
    for (QHBoxLayout *row : rows) {
        if (isButtonRow(row))
            replaceRow(row, &buttonReflowOf);
        else if (isPairRow(row))
            replaceRow(row, &pairReflowOf);
    }
}

void placeAfterInTabOrder(QWidget *anchor, const QList<QWidget *> &stops)
{
    if (!anchor)
        return;
    // The toolkit takes a widget whose stop before it, round the ring past the window, is the
    // anchor to be in its place already: a stop at the end of the ring keeps the widgets at the
    // start of the window's chain from being taken for that.
    QWidget ringEnd(anchor->window());
    ringEnd.setFocusPolicy(Qt::TabFocus);
    for (QWidget *stop : stops) {
        if (!(stop->focusPolicy() & Qt::TabFocus))
            continue;
        QWidget::setTabOrder(anchor, stop);
        anchor = stop;
    }
}

namespace {
// The Tab key's order through a scrolled page is that of its layout: the page's widgets follow
// the scroll area, each with the widgets inside it in their own order, in the order the layout
// holds them (the order they had when the contents were a window of their own that the page's
// widgets moved into, one after the other). The widgets moved within their window keep their
// places in its focus chain until they are put in that order here.
void keepScrolledTabOrder(QWidget &contents)
{
    QWidget *window = contents.window();
    // The direct children in the layout's order (the order they were moved in), each with the
    // widgets inside it in the window's focus chain from its own place on, round the ring.
    QList<QWidget *> moved;
    for (QObject *child : contents.children())
        if (auto *widget = qobject_cast<QWidget *>(child))
            moved.append(widget);
    if (moved.isEmpty())
        return;
    QVector<QList<QWidget *>> before(moved.size()), after(moved.size());
    QVector<bool> headSeen(moved.size(), false);
    QWidget *w = window;
    do {
        QWidget *top = w;
        while (top && top->parentWidget() != &contents)
            top = top->parentWidget();
        if (top) {
            const int at = moved.indexOf(top);
            if (w == top)
                headSeen[at] = true;
            (headSeen[at] ? after : before)[at].append(w);
        }
        w = w->nextInFocusChain();
    } while (w != window);
    // Moved one after the other behind the last widget the Tab key stops at before them.
    QWidget *anchor = contents.previousInFocusChain();
    while (anchor != window && (!(anchor->focusPolicy() & Qt::TabFocus) || contents.isAncestorOf(anchor)))
        anchor = anchor->previousInFocusChain();
    if (anchor == window)
        return;
    QList<QWidget *> stops;
    for (int i = 0; i < moved.size(); ++i)
        stops += after[i] + before[i];
    placeAfterInTabOrder(anchor, stops);
}
} // namespace

void scrollPageContents(QWidget *page)
{
    if (!page)
        return;
    QLayout *layout = page->layout();
    if (!layout) {
        if (auto *tabs = qobject_cast<QTabWidget *>(page)) {
            for (int i = 0; i < tabs->count(); ++i)
                scrollPageContents(tabs->widget(i));
        }
        return;
    }
    if (layout->count() == 1) {
        if (auto *scrolled = qobject_cast<PageScrollArea *>(layout->itemAt(0)->widget())) {
            scrolled->contentsFitted = true;
            if (scrolled->widget()) {
                letPageTextsNarrow(scrolled->widget());
                letPageRowsReflow(scrolled->widget());
            }
            return;
        }
    }
    auto *area = new PageScrollArea(page);
    area->setObjectName(QStringLiteral("pageScrollArea"));
    // The contents are made inside the page's window: a widget moved to another window has the
    // whole focus chain of the one it leaves walked, and the page's widgets moved through a window
    // of their own would walk the main window's chain once each.
    auto *contents = new QWidget(area->viewport());
    contents->setObjectName(QStringLiteral("pageContents"));
    // Setting the layout on the new widget takes it from the page and moves the widgets it holds.
    contents->setLayout(layout);
    keepScrolledTabOrder(*contents);
    letPageTextsNarrow(contents);
    letPageRowsReflow(contents);
    area->contentsFitted = true;
    area->setWidget(contents);
    contents->setAutoFillBackground(false);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(area);
}
