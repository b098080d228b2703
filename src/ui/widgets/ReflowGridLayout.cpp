/*
 * Wraps the items into columns, row by row. The size queries and setGeometry share arrange, which
 * either only measures or also places, so the height promised for a width is the height used.
 * Items that report isEmpty, as hidden widgets normally do, stay in the list but take no cell. The
 * layout owns its items, and a new column limit or packing invalidates it so that its sizes are
 * asked for again.
 */
#include "ui/widgets/ReflowGridLayout.h"

#include <QWidget>

#include <algorithm>

ReflowGridLayout::ReflowGridLayout(QWidget *parent)
    : QLayout(parent)
{
}

ReflowGridLayout::~ReflowGridLayout()
{
    // takeAt answers nullptr once the list is empty, which ends the loop; deleting a widget's item
    // leaves the widget itself to its parent.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void ReflowGridLayout::setMaximumColumns(int columns)
{
    // At least 1, because arrange divides by the column count and steps through the rows by it.
    maximumColumns = std::max(1, columns);
    invalidate();
}

void ReflowGridLayout::setPacked(bool on)
{
    packed = on;
    invalidate();
}

void ReflowGridLayout::addItem(QLayoutItem *item)
{
    items.append(item);
}

void ReflowGridLayout::addLayout(QLayout *layout)
{
    addChildLayout(layout);
    items.append(layout);
    invalidate();
}

int ReflowGridLayout::count() const
{
    return items.size();
}

QLayoutItem *ReflowGridLayout::itemAt(int index) const
{
    return items.value(index);
}

QLayoutItem *ReflowGridLayout::takeAt(int index)
{
    return index >= 0 && index < items.size() ? items.takeAt(index) : nullptr;
}

Qt::Orientations ReflowGridLayout::expandingDirections() const
{
    return packed ? Qt::Orientations() : Qt::Horizontal;
}

bool ReflowGridLayout::hasHeightForWidth() const
{
    return true;
}

int ReflowGridLayout::gap() const
{
    const int s = spacing();
    return s >= 0 ? s : 6;
}

int ReflowGridLayout::cellWidth() const
{
    int widest = 0;
    for (QLayoutItem *item : items)
        if (!item->isEmpty())
            widest = std::max(widest, std::max(item->minimumSize().width(), item->sizeHint().width()));
    return widest;
}

// The narrowest a cell may get in a column of its own: a control whose height follows its width
// (a label or a button that wraps) its least width, any other the width it prefers.
int ReflowGridLayout::leastCellWidth() const
{
    int widest = 0;
    for (QLayoutItem *item : items)
        if (!item->isEmpty())
            widest = std::max(widest, item->hasHeightForWidth() ? item->minimumSize().width()
                                                                : std::max(item->minimumSize().width(), item->sizeHint().width()));
    return widest;
}

int ReflowGridLayout::columnsFor(int width) const
{
    int shown = 0;
    for (QLayoutItem *item : items)
        shown += item->isEmpty() ? 0 : 1;
    const int cell = std::max(1, cellWidth());
    // n columns need n cells but only n - 1 gaps, so one gap is added to the width: with cells of
    // 100 and a gap of 6, a width of 206 gives 212 / 106 = 2 columns and 205 gives 1.
    const int fit = (width + gap()) / (cell + gap());
    return std::max(1, std::min({fit, maximumColumns, std::max(1, shown)}));
}

// Lays the items out in `rect` (placing them when asked) and answers the height they take.
int ReflowGridLayout::arrange(const QRect &rect, bool place) const
{
    int left, top, right, bottom;
    getContentsMargins(&left, &top, &right, &bottom);
    const QRect area = rect.adjusted(left, top, -right, -bottom);
    const int columns = columnsFor(area.width());
    const int shared = (area.width() - (columns - 1) * gap()) / columns;
    const int column = packed ? std::min(shared, std::max(1, cellWidth())) : shared;
    QList<QLayoutItem *> shown;
    for (QLayoutItem *item : items)
        if (!item->isEmpty())
            shown << item;
    int y = area.y();
    for (int first = 0; first < shown.size(); first += columns) {
        const int last = std::min(first + columns, int(shown.size()));
        int rowHeight = 0;
        // The row's last control takes what the row leaves.
        const auto cellAt = [&](int i) {
            const int x = area.x() + (i - first) * (column + gap());
            // right() is the last pixel inside the area, hence the + 1. The remainder of the
            // division ends up here too: 207 pixels in two columns with a gap of 6 give 100 and
            // 101.
            return QRect(x, y, i + 1 == last && !packed ? area.right() + 1 - x : column, 0);
        };
        // Heights are measured at each cell's final width before anything is placed, since the
        // tallest item sets the height of the whole row.
        for (int i = first; i < last; ++i) {
            QLayoutItem *item = shown.at(i);
            const int h = item->hasHeightForWidth() ? item->heightForWidth(cellAt(i).width()) : item->sizeHint().height();
            rowHeight = std::max(rowHeight, h);
        }
        if (place) {
            for (int i = first; i < last; ++i)
                shown.at(i)->setGeometry(QRect(cellAt(i).topLeft(), QSize(cellAt(i).width(), rowHeight)));
        }
        y += rowHeight + gap();
    }
    // Takes off the gap added after the last row: two rows of 20 with a gap of 6 give 46, plus the
    // margins.
    return (shown.isEmpty() ? 0 : y - gap() - area.y()) + top + bottom;
}

int ReflowGridLayout::heightForWidth(int width) const
{
    // arrange reads no height from the rectangle, so 0 will do.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize ReflowGridLayout::minimumSize() const
{
    int left, top, right, bottom;
    getContentsMargins(&left, &top, &right, &bottom);
    // One column: as narrow as the widest control.
    const int width = leastCellWidth() + left + right;
    return QSize(width, heightForWidth(width));
}

QSize ReflowGridLayout::sizeHint() const
{
    int left, top, right, bottom;
    getContentsMargins(&left, &top, &right, &bottom);
    int shown = 0;
    for (QLayoutItem *item : items)
        shown += item->isEmpty() ? 0 : 1;
    const int columns = std::max(1, std::min(maximumColumns, shown));
    const int width = columns * cellWidth() + (columns - 1) * gap() + left + right;
    return QSize(width, heightForWidth(width));
}

void ReflowGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}
