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
    int columns = 0;
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        const QHeaderView::ResizeMode mode = header->sectionResizeMode(section);
        if (mode == QHeaderView::Interactive || mode == QHeaderView::Fixed)
            header->resizeSection(section, std::max(header->sectionSize(section), header->sectionSizeHint(section)));
        columns += mode == QHeaderView::Stretch ? widest : std::max(header->sectionSize(section), header->sectionSizeHint(section));
    }
    header->setMinimumSectionSize(std::max(header->minimumSectionSize(), widest));
    return columns;
}
} // namespace

void widenColumnsToTitles(QTableView *table)
{
    widenColumns(table);
}

void keepColumnTitlesWhole(QTableView *table)
{
    const int columns = widenColumns(table);
    const int vertical = table->verticalHeader()->isVisible() ? table->verticalHeader()->sizeHint().width() : 0;
    const int least = columns + vertical + 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
    table->setMinimumWidth(std::max(table->minimumWidth(), least));
}
