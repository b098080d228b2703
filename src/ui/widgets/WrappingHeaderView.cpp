#include "ui/widgets/WrappingHeaderView.h"

#include "ui/widgets/TableCellFont.h"
#include "ui/widgets/TextWrapping.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTimer>

#include <algorithm>

WrappingHeaderView::WrappingHeaderView(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setDefaultAlignment(Qt::AlignCenter);
    // A column of short numbers (a peak's index, a width in pixels) as narrow as they are: the
    // style's least section width is meant for titles that never break.
    setMinimumSectionSize(fontMetrics().horizontalAdvance(QStringLiteral("00")) + padding(-1));
    allRowsLater = new QTimer(this);
    allRowsLater->setSingleShot(true);
    allRowsLater->setInterval(rowsRestMs);
    connect(allRowsLater, &QTimer::timeout, this, &WrappingHeaderView::fitAllRows);
}

WrappingHeaderView *WrappingHeaderView::install(QTableView *table)
{
    auto *header = new WrappingHeaderView(table);
    const QHeaderView *old = table->horizontalHeader();
    header->setHighlightSections(old->highlightSections());
    header->setSectionsClickable(old->sectionsClickable());
    header->setCascadingSectionResizes(old->cascadingSectionResizes());
    table->setHorizontalHeader(header);
    // The cells' widths and the titles change with the model: the columns are fitted again.
    QAbstractItemModel *model = table->model();
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, header, &WrappingHeaderView::cellsChanged);
    connect(model, &QAbstractItemModel::dataChanged, header, &WrappingHeaderView::cellsChanged);
    connect(model, &QAbstractItemModel::modelReset, header, &WrappingHeaderView::cellsChanged);
    connect(model, &QAbstractItemModel::headerDataChanged, header, &WrappingHeaderView::fitLater);
    // Other columns are another table to the operator: their widths are fitted again.
    for (auto signal : {&QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
        connect(model, signal, header, [header] {
            header->sizedByOperator = false;
            header->cellsChanged();
        });
    connect(header, &QHeaderView::sectionResized, header, [header] {
        if (!header->fitting && header->operatorSizes && header->operatorHolds)
            header->sizedByOperator = true;
    });
    header->fitLater();
    return header;
}

QString WrappingHeaderView::titleOf(int section) const
{
    return model() ? model()->headerData(section, orientation(), Qt::DisplayRole).toString() : QString();
}

int WrappingHeaderView::padding(int section) const
{
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    int extra = 2 * margin;
    if (isSortIndicatorShown() && sortIndicatorSection() == section)
        extra += style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, this) + margin;
    return extra;
}

int WrappingHeaderView::titleRoom(int section) const
{
    return sectionSize(section) - padding(section);
}

QStringList WrappingHeaderView::titleLines(int section) const
{
    return TextWrapping::lines(TextWrapping::shownText(titleOf(section)), font(), titleRoom(section));
}

int WrappingHeaderView::cellsFloor(int section) const
{
    const auto *table = qobject_cast<const QAbstractItemView *>(parentWidget());
    if (!table || !model())
        return 0;
    if (!cellWordsKnown) {
        cellWords.clear();
        // The item delegate's margins on either side of a cell's text, and a pixel of rounding.
        const int margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1) + 1;
        const QFont cellFont = table->font();
        for (int column = 0; column < model()->columnCount(); ++column) {
            int widest = 0;
            for (int row = 0; row < model()->rowCount(); ++row) {
                const QModelIndex index = model()->index(row, column);
                const QString text = index.data(Qt::DisplayRole).toString();
                const QVariant itsFont = index.data(Qt::FontRole);
                if (!text.isEmpty())
                    widest = std::max(widest, TextWrapping::leastWidth(text, itsFont.isValid() ? itsFont.value<QFont>() : cellFont)
                                                  + margins);
            }
            cellWords << widest;
        }
        cellWordsKnown = true;
    }
    if (elided.contains(section)) {
        // A long name gives up its end first (the whole of it in the cell's tip), down to a few
        // letters and the ellipsis.
        const int margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1) + 1;
        const QVariant itsFont = model()->rowCount() > 0 ? model()->index(0, section).data(Qt::FontRole) : QVariant();
        const QFont cellFont = itsFont.isValid() ? itsFont.value<QFont>() : table->font();
        const int few = QFontMetrics(cellFont).horizontalAdvance(QStringLiteral("Xxxx\u2026")) + margins;
        return std::min(cellWords.value(section), few);
    }
    return cellWords.value(section);
}

void WrappingHeaderView::cellsChanged()
{
    cellWordsKnown = false;
    cellWidthsKnown = false;
    rowsFitted = false;
    fitLater();
}

int WrappingHeaderView::cellsOneLine(int section) const
{
    // The table's own answer (public in the base view), which lays out up to a thousand of its
    // cells: asked once per change of the cells, not three times per column on every resize.
    if (!cellWidthsKnown) {
        cellWidths.clear();
        const auto *table = qobject_cast<const QAbstractItemView *>(parentWidget());
        for (int column = 0; column < count(); ++column)
            cellWidths << (table ? table->sizeHintForColumn(column) : 0);
        cellWidthsKnown = true;
    }
    return cellWidths.value(section);
}

int WrappingHeaderView::wantedSize(int section) const
{
    const int cells = cellsOneLine(section);
    // A pixel past the rounding, as for a title's words (see leastSize).
    const int title = fontMetrics().horizontalAdvance(TextWrapping::shownText(titleOf(section))) + 1 + padding(section);
    return std::max({cells, title, minimumSectionSize()});
}

int WrappingHeaderView::leastSize(int section) const
{
    const int cells = cellsWrap ? cellsFloor(section) : cellsOneLine(section);
    // A pixel more than the rounded width of the widest word: the line breaking measures in
    // fractions of a pixel, and a word as wide as its room to the rounding breaks before its end.
    const int word = TextWrapping::leastWidth(TextWrapping::shownText(titleOf(section)), font()) + 1 + padding(section);
    return std::min(wantedSize(section), std::max({cells, word, minimumSectionSize()}));
}

int WrappingHeaderView::floorSize(int section) const
{
    const int cells = cellsWrap ? cellsFloor(section) : cellsOneLine(section);
    return std::min(leastSize(section), std::max(cells, minimumSectionSize()));
}

namespace {
// Shares `width` between the sections: each gets its `from` size and what the width holds past
// their sum, by what it still wants up to its `to` size; the rounding's pixels go to the last.
void shareBetween(QList<int> &sizes, const QList<int> &from, const QList<int> &to, int width)
{
    long long fromSum = 0, toSum = 0;
    int last = -1;
    for (int i = 0; i < sizes.size(); ++i) {
        fromSum += from[i];
        toSum += to[i];
        if (to[i] > 0)
            last = i;
    }
    const long long spare = width - fromSum;
    int used = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        sizes[i] = from[i] + int(spare * (to[i] - from[i]) / std::max(1LL, toSum - fromSum));
        used += sizes[i];
    }
    if (last >= 0)
        sizes[last] += width - used;
}

// The sizes `least` capped at the one width that makes them, never below `floor`, sum to `width`
// (less than the sum of `least`, more than the sum of `floor`).
void capWidest(QList<int> &sizes, const QList<int> &floor, const QList<int> &least, int width)
{
    const auto sumAt = [&](int cap) {
        long long sum = 0;
        for (int i = 0; i < least.size(); ++i)
            sum += std::max(floor[i], std::min(least[i], cap));
        return sum;
    };
    // The greatest cap whose sum stays within the width.
    int low = 0, high = *std::max_element(least.begin(), least.end());
    while (low < high) {
        const int cap = (low + high + 1) / 2;
        if (sumAt(cap) <= width)
            low = cap;
        else
            high = cap - 1;
    }
    int used = 0;
    for (int i = 0; i < least.size(); ++i) {
        sizes[i] = std::max(floor[i], std::min(least[i], low));
        used += sizes[i];
    }
    // The pixels left, fewer than the columns the next cap would widen: one to each of them.
    for (int i = 0; i < least.size() && used < width; ++i) {
        if (sizes[i] < least[i]) {
            ++sizes[i];
            ++used;
        }
    }
}
} // namespace

QList<int> WrappingHeaderView::fittedSizes(int width) const
{
    QList<int> sizes, wanted, least, floor;
    int wantedSum = 0, leastSum = 0, floorSum = 0;
    for (int section = 0; section < count(); ++section) {
        const bool shown = !isSectionHidden(section);
        sizes << 0;
        wanted << (shown ? wantedSize(section) : 0);
        least << (shown ? leastSize(section) : 0);
        floor << (shown ? floorSize(section) : 0);
        wantedSum += wanted.back();
        leastSum += least.back();
        floorSum += floor.back();
    }
    if (wantedSum <= width) {
        // Every title on one line, the rest of the width shared evenly where the columns fill it.
        if (!fills)
            return wanted;
        int shown = 0, last = -1;
        for (int section = 0; section < count(); ++section)
            if (!isSectionHidden(section)) {
                ++shown;
                last = section;
            }
        const int spare = width - wantedSum;
        int used = 0;
        for (int section = 0; section < count(); ++section) {
            if (isSectionHidden(section))
                continue;
            sizes[section] = wanted[section] + spare / std::max(1, shown);
            used += sizes[section];
        }
        if (last >= 0)
            sizes[last] += width - used;
        return sizes;
    }
    if (floorSum >= width)
        // Not even the cells fit: the table scrolls at their widths.
        return floor;
    if (leastSum <= width)
        // What the width holds past the least widths is shared by what each still wants.
        shareBetween(sizes, least, wanted, width);
    else
        // Even the titles' widest words need more than the table has: the widest columns give up
        // width first, each down to a common cap (and no narrower than its cells), so that a title
        // breaks inside its word only where that word is among the longest.
        capWidest(sizes, floor, least, width);
    return sizes;
}

int WrappingHeaderView::wholeWidth() const
{
    // The width the titles want in their own font, not the smaller one they take to fit.
    if (titlesShrunk)
        return ownWholeWidth;
    int sum = 0;
    for (int section = 0; section < count(); ++section)
        if (!isSectionHidden(section))
            sum += leastSize(section);
    return sum;
}

int WrappingHeaderView::leastWidth() const
{
    int sum = 0;
    for (int section = 0; section < count(); ++section)
        if (!isSectionHidden(section))
            sum += floorSize(section);
    return sum;
}

QFont WrappingHeaderView::smallestTitleFont() const
{
    // As fitTitleFont shrinks them: the table's own font in the cells' narrow face, at its least size.
    QFont own = parentWidget() ? parentWidget()->font() : font();
    const qreal ownSize = own.pointSizeF() > 0 ? own.pointSizeF() : 9.0;
    const qreal least = std::max(7.5, std::min(ownSize * 0.75, 8.0));
    own.setFamily(tableCellFont(int(ownSize)).family());
    own.setPointSizeF(least);
    return own;
}

int WrappingHeaderView::wordsWholeWidth() const
{
    const QFont smallest = smallestTitleFont();
    int sum = 0;
    for (int section = 0; section < count(); ++section) {
        if (isSectionHidden(section))
            continue;
        const int cells = cellsWrap ? cellsFloor(section) : cellsOneLine(section);
        const int word = TextWrapping::leastWidth(TextWrapping::shownText(titleOf(section)), smallest) + 1 + padding(section);
        sum += std::max({cells, word, minimumSectionSize()});
    }
    // Never more than the titles want in their own font, nor less than the cells.
    return std::max(leastWidth(), std::min(sum, wholeWidth()));
}

void WrappingHeaderView::setFillsWidth(bool fill)
{
    if (fills == fill)
        return;
    fills = fill;
    fitLater();
}

void WrappingHeaderView::setCellsWrap(bool wrap)
{
    if (cellsWrap == wrap)
        return;
    cellsWrap = wrap;
    if (auto *table = qobject_cast<QTableView *>(parentWidget()))
        table->setWordWrap(wrap || table->wordWrap());
    cellsChanged();
}

void WrappingHeaderView::setElidedSections(const QList<int> &sections)
{
    if (elided == sections)
        return;
    elided = sections;
    if (auto *table = qobject_cast<QTableView *>(parentWidget()))
        table->setTextElideMode(Qt::ElideRight);
    cellsChanged();
}

void WrappingHeaderView::setOperatorSizes(bool allowed)
{
    operatorSizes = allowed;
    setSectionResizeMode(allowed ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void WrappingHeaderView::fit()
{
    fitQueued = false;
    if (fitting || count() == 0 || sizedByOperator)
        return;
    fitting = true;
    fitTitleFont();
    const QList<int> sizes = fittedSizes(width());
    bool resized = false;
    for (int section = 0; section < count(); ++section)
        if (!isSectionHidden(section) && sectionSize(section) != sizes[section]) {
            resizeSection(section, sizes[section]);
            resized = true;
        }
    // Cells that break into lines need their rows as tall as their lines at the new widths.
    if (cellsWrap && (resized || !rowsFitted))
        if (auto *table = qobject_cast<QTableView *>(parentWidget())) {
            if (rowsFitted && model() && model()->rowCount() > rowsFittedAtOnce) {
                // A width that changes step by step (a splitter dragged) would lay out every cell
                // of a long list at each step: the rows in view follow each step, the others
                // once the width holds still.
                fitShownRows(table);
                allRowsLater->start();
            } else {
                allRowsLater->stop();
                table->resizeRowsToContents();
            }
            rowsFitted = true;
        }
    fitting = false;
    // What the table needs around its columns (its row numbers, its frame, and the vertical scroll
    // bar that comes with more rows than it shows) is part of what its side must give it: a bar
    // that comes or goes is told as a change of the width the table wants.
    const auto *table = parentWidget();
    const qint64 around = table && table->width() >= width() ? table->width() - width() : 0;
    const qint64 whole = ((qint64(wholeWidth()) * 65536 + leastWidth()) * 65536 + wordsWholeWidth()) * 65536 + around;
    if (whole != lastWholeWidth) {
        lastWholeWidth = whole;
        Q_EMIT wholeWidthChanged();
    }
    // The titles' lines may have changed the header's height: the table lays its header out again.
    updateGeometry();
    Q_EMIT geometriesChanged();
    viewport()->update();
}

int WrappingHeaderView::wordsWidth() const
{
    int sum = 0;
    for (int section = 0; section < count(); ++section)
        if (!isSectionHidden(section))
            sum += leastSize(section);
    return sum;
}

void WrappingHeaderView::fitTitleFont()
{
    // The titles' own font, as the table gives it, where their widest words fit it.
    if (titlesShrunk) {
        const bool wasSetting = settingFont;
        settingFont = true;
        setFont(QFont());
        settingFont = wasSetting;
        titlesShrunk = false;
    }
    const int room = width();
    ownWholeWidth = wordsWidth();
    if (room <= 0 || ownWholeWidth <= room)
        return;
    // A word broken in two reads as two words ("Inten|sity"): where the widest words need more
    // than the table has, the titles take the narrow face of the program's table cells, then
    // smaller sizes of it, down to the size of the cells (8 points, and never below 7.5) or three
    // quarters of their own where that is larger; only below that does a word break.
    const QFont own = font();
    const qreal ownSize = own.pointSizeF() > 0 ? own.pointSizeF() : 9.0;
    const qreal least = std::max(7.5, std::min(ownSize * 0.75, 8.0));
    const QFont narrow = tableCellFont(int(ownSize));
    settingFont = true;
    for (qreal size = ownSize; size >= least - 0.01; size -= 0.5) {
        QFont smaller = own;
        smaller.setFamily(narrow.family());
        smaller.setPointSizeF(size);
        setFont(smaller);
        titlesShrunk = true;
        if (wordsWidth() <= room)
            break;
    }
    settingFont = false;
}

void WrappingHeaderView::fitShownRows(QTableView *table)
{
    const int height = table->viewport()->height();
    const int rows = model()->rowCount();
    // From the top row shown down to the first one below the view, each fitted before the next
    // is placed.
    for (int row = std::max(0, table->rowAt(0)); row < rows; ++row) {
        if (table->isRowHidden(row))
            continue;
        table->resizeRowToContents(row);
        if (table->rowViewportPosition(row) > height)
            break;
    }
}

void WrappingHeaderView::fitAllRows()
{
    if (!cellsWrap)
        return;
    if (auto *table = qobject_cast<QTableView *>(parentWidget()))
        table->resizeRowsToContents();
}

void WrappingHeaderView::fitLater()
{
    if (fitQueued)
        return;
    fitQueued = true;
    QTimer::singleShot(0, this, &WrappingHeaderView::fit);
}

void WrappingHeaderView::mousePressEvent(QMouseEvent *event)
{
    operatorHolds = true;
    QHeaderView::mousePressEvent(event);
}

void WrappingHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    QHeaderView::mouseReleaseEvent(event);
    operatorHolds = false;
}

void WrappingHeaderView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click on a handle sizes the column to its cells: the operator's width too.
    operatorHolds = true;
    QHeaderView::mouseDoubleClickEvent(event);
    operatorHolds = false;
}

void WrappingHeaderView::changeEvent(QEvent *event)
{
    QHeaderView::changeEvent(event);
    // The cells are measured in the table's font and style, which the header follows (a size the
    // titles take to fit is the header's own and leaves the cells as they are).
    if (settingFont && event->type() == QEvent::FontChange)
        return;
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        cellsChanged();
}

void WrappingHeaderView::resizeEvent(QResizeEvent *event)
{
    QHeaderView::resizeEvent(event);
    fit();
}

QSize WrappingHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    const int lines = titleLines(logicalIndex).size();
    // Each line as tall as the font's height, where its line spacing is less.
    if (lines > 1)
        size.rheight() += (lines - 1) * std::max(fontMetrics().lineSpacing(), fontMetrics().height());
    return size;
}

QSize WrappingHeaderView::sizeHint() const
{
    // The tallest title at the sections' sizes now (the base keeps the hint it first computed).
    QSize size = QHeaderView::sizeHint();
    int tallest = 0;
    for (int section = 0; section < count(); ++section)
        if (!isSectionHidden(section))
            tallest = std::max(tallest, sectionSizeFromContents(section).height());
    size.setHeight(std::max(tallest, fontMetrics().height()));
    return size;
}

void WrappingHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const QStringList lines = titleLines(logicalIndex);
    if (lines.size() <= 1) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // The base draws the section with its title in one line; the title is drawn here in its lines.
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    option.text = TextWrapping::drawnText(lines);
    option.textAlignment = defaultAlignment();
    option.iconAlignment = Qt::AlignVCenter;
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex)
        option.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                            : QStyleOptionHeader::SortUp;
    const int visual = visualIndex(logicalIndex);
    if (count() == 1)
        option.position = QStyleOptionHeader::OnlyOneSection;
    else if (visual == 0)
        option.position = QStyleOptionHeader::Beginning;
    else if (visual == count() - 1)
        option.position = QStyleOptionHeader::End;
    else
        option.position = QStyleOptionHeader::Middle;
    const QPointF origin = painter->brushOrigin();
    painter->setBrushOrigin(rect.topLeft());
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->setBrushOrigin(origin);
}
