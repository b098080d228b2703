#include "ui/widgets/WrappingHeaderView.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTableWidget>

namespace {

// The library's record list as the library page sets it up: its five columns sharing a side
// narrower than a record on one line, titles and cells breaking into lines, the operator free to
// drag a column. A library holds thousands of records, all listed.
struct RecordList
{
    explicit RecordList(int rows)
    {
        table.setColumnCount(5);
        table.setHorizontalHeaderLabels({"Name", "Category", "Integration time", "Laser power", "Created"});
        table.horizontalHeader()->setCascadingSectionResizes(true);
        WrappingHeaderView *header = WrappingHeaderView::install(&table);
        header->setCellsWrap(true);
        header->setOperatorSizes(true);
        header->setFillsWidth(true);
        header->setStretchLastSection(true);
        table.setRowCount(rows);
        for (int r = 0; r < rows; ++r) {
            table.setItem(r, 0, new QTableWidgetItem(QString("Polystyrene reference spectrum %1").arg(r)));
            table.setItem(r, 1, new QTableWidgetItem(QString("Polymers and plastics")));
            table.setItem(r, 2, new QTableWidgetItem(QString::number(100 + r % 900)));
            table.setItem(r, 3, new QTableWidgetItem(QString::number(r % 100)));
            table.setItem(r, 4, new QTableWidgetItem(QString("2024-01-%1 10:00:00").arg(1 + r % 28, 2, 10, QChar('0'))));
        }
        table.resize(280, 600);
        table.show();
        settle();
    }
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QTableWidget table;
};

// One step of a splitter drag: the side a few pixels wider or narrower, and the columns and rows
// fitted to it before the next step is drawn.
void BM_RecordListWidthStep(benchmark::State &state)
{
    RecordList list(int(state.range(0)));
    int step = 0;
    for (auto _ : state) {
        list.table.resize(270 + 4 * (step++ % 10), 600);
        list.settle();
    }
}

} // namespace

BENCHMARK(BM_RecordListWidthStep)->Arg(50)->Arg(3000)->Unit(benchmark::kMillisecond);
