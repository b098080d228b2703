#include "ui/widgets/ColumnTitles.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace {
// The width the columns take with their titles whole; the table's own width is left alone.
int widenColumns(QTableView *table)
{
    QHeaderView *header = table->horizontalHeader();
    // A stretched column is given what the others leave: never less than its title needs, which
    // the header can only say for all of them at once.
    int widest = 0;
    for (int section = 0; section < header->count(); ++section) {
        const bool stretched = header->sectionResizeMode(section) == QHeaderView::Stretch
                               || (header->stretchLastSection() && section == header->count() - 1);
        if (stretched)
            widest = std::max(widest, header->sectionSizeHint(section));
    }
    // The header's least section size holds for every column, the narrow ones beside the
    // stretched too: they are counted at it.
    const int least = std::max(header->minimumSectionSize(), widest);
    header->setMinimumSectionSize(least);
    int columns = 0;
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        const QHeaderView::ResizeMode mode = header->sectionResizeMode(section);
        const int size = std::max({header->sectionSize(section), header->sectionSizeHint(section), least});
        if (mode == QHeaderView::Interactive || mode == QHeaderView::Fixed)
            header->resizeSection(section, size);
        columns += mode == QHeaderView::Stretch ? widest : size;
    }
    return columns;
}
} // namespace

void widenColumnsToTitles(QTableView *table)
{
    widenColumns(table);
}

void keepColumnTitlesWhole(QTableView *table)
{
    // Measured as the table will be drawn: its frame and its titles' font are the style's once
    // it is polished, not before.
    table->ensurePolished();
    table->horizontalHeader()->ensurePolished();
    table->verticalScrollBar()->ensurePolished();
    const int columns = widenColumns(table);
    // Asked before the table is shown too: its header is then hidden only where the table hides it.
    const int vertical = !table->verticalHeader()->isHidden() ? table->verticalHeader()->sizeHint().width() : 0;
    const int least = columns + vertical + 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
    table->setMinimumWidth(std::max(table->minimumWidth(), least));
}
