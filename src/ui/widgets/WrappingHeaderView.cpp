#include "ui/widgets/WrappingHeaderView.h"

#include "ui/widgets/TextWrapping.h"

#include <QAbstractItemModel>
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
}

WrappingHeaderView *WrappingHeaderView::install(QTableView *table)
{
    auto *header = new WrappingHeaderView(table);
    const QHeaderView *old = table->horizontalHeader();
    header->setHighlightSections(old->highlightSections());
    header->setSectionsClickable(old->sectionsClickable());
    table->setHorizontalHeader(header);
    // The cells' widths and the titles change with the model: the columns are fitted again.
    QAbstractItemModel *model = table->model();
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, header, &WrappingHeaderView::fitLater);
    connect(model, &QAbstractItemModel::dataChanged, header, &WrappingHeaderView::fitLater);
    connect(model, &QAbstractItemModel::modelReset, header, &WrappingHeaderView::fitLater);
    connect(model, &QAbstractItemModel::headerDataChanged, header, &WrappingHeaderView::fitLater);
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

int WrappingHeaderView::wantedSize(int section) const
{
    // Public in the base view, the table's own answer.
    const auto *table = qobject_cast<const QAbstractItemView *>(parentWidget());
    const int cells = table ? table->sizeHintForColumn(section) : 0;
    const int title = fontMetrics().horizontalAdvance(TextWrapping::shownText(titleOf(section))) + padding(section);
    return std::max({cells, title, minimumSectionSize()});
}

int WrappingHeaderView::leastSize(int section) const
{
    // Public in the base view, the table's own answer.
    const auto *table = qobject_cast<const QAbstractItemView *>(parentWidget());
    const int cells = table ? table->sizeHintForColumn(section) : 0;
    const int word = TextWrapping::leastWidth(TextWrapping::shownText(titleOf(section)), font()) + padding(section);
    return std::min(wantedSize(section), std::max({cells, word, minimumSectionSize()}));
}

QList<int> WrappingHeaderView::fittedSizes(int width) const
{
    QList<int> sizes;
    int wanted = 0, least = 0;
    for (int section = 0; section < count(); ++section) {
        sizes << 0;
        if (isSectionHidden(section))
            continue;
        wanted += wantedSize(section);
        least += leastSize(section);
    }
    for (int section = 0; section < count(); ++section) {
        if (isSectionHidden(section))
            continue;
        if (wanted <= width || least >= width) {
            // Every title on one line, or the table scrolls at the least widths.
            sizes[section] = wanted <= width ? wantedSize(section) : leastSize(section);
            continue;
        }
        // Between: what the width holds past the least widths is shared by what each still wants.
        const long long spare = width - least;
        const int want = wantedSize(section) - leastSize(section);
        sizes[section] = leastSize(section) + int(spare * want / std::max(1, wanted - least));
    }
    // The rounding's pixels to the last shown column.
    if (wanted > width && least < width) {
        int used = 0, last = -1;
        for (int section = 0; section < count(); ++section) {
            used += sizes[section];
            if (!isSectionHidden(section))
                last = section;
        }
        if (last >= 0)
            sizes[last] += width - used;
    }
    return sizes;
}

void WrappingHeaderView::fit()
{
    fitQueued = false;
    if (fitting || count() == 0)
        return;
    fitting = true;
    const QList<int> sizes = fittedSizes(width());
    for (int section = 0; section < count(); ++section)
        if (!isSectionHidden(section) && sectionSize(section) != sizes[section])
            resizeSection(section, sizes[section]);
    fitting = false;
    // The titles' lines may have changed the header's height: the table lays its header out again.
    updateGeometry();
    Q_EMIT geometriesChanged();
    viewport()->update();
}

void WrappingHeaderView::fitLater()
{
    if (fitQueued)
        return;
    fitQueued = true;
    QTimer::singleShot(0, this, &WrappingHeaderView::fit);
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
    if (lines > 1)
        size.rheight() += (lines - 1) * fontMetrics().lineSpacing();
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
