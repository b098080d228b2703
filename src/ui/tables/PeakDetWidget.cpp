/*
 * Finds peaks in one checked spectrum, marks them on the plot, lists them in a table and writes
 * them to a CSV file. A detection run picks the record, copies its points, searches them with the
 * signal-to-noise value from the spin box and then feeds the plot and the table. The record index
 * and the peak indices stay in members between calls, and the export relies on both, so a
 * detection has to come before it. The host and the main window may be null and are tested where
 * they are used.
 */
#include "ui/tables/PeakDetWidget.h"
#include "app/FileDialogFolders.h"

#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "processing/PeakDetection.h"
#include "ui/plots/PlotStyle.h"
#include "ui/widgets/Prompter.h"
#include "processing/RecordColor.h"
#include "ui/records/RecordPageHost.h"
#include "app/ReplacementFile.h"
#include "ui/plots/SpectrumPlotter.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <string>

namespace {
constexpr double SnrMaximum = 10000000.0;
constexpr double SnrDefault = 250.0;
constexpr int ColumnWidth = 70;
// The overlay of the spectrum the detection ran on.
const char DetectedSpectrumOverlay[] = "peakDetection/spectrum";
} // namespace

// Widgets created here belong to their Qt parents, so nothing is deleted by hand. The owner and
// host are only pointed at.
PeakDetWidget::PeakDetWidget(QMainWindow *owner, RecordPageHost *host, QWidget *parent)
    : QWidget(parent), owner(owner), host(host)
{
    auto *box = new QGroupBox(tr("谱峰检测"), this);
    snrSpin = new QDoubleSpinBox(box);
    // The range must come before the value: a QDoubleSpinBox starts with a maximum of 99.99 and
    // would cut the default of 250 down to that.
    snrSpin->setRange(0.0, SnrMaximum);
    snrSpin->setValue(SnrDefault);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("信噪比："), box), 0, 0);
    grid->addWidget(snrSpin, 0, 1);
    auto *line = new QFrame(box);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    buttonBox = new QDialogButtonBox(box);
    // Buttons with ActionRole do not trigger the box's accepted or rejected signals, so each one
    // is connected to its own slot below.
    resetButton = buttonBox->addButton(tr("重置"), QDialogButtonBox::ActionRole);
    previewButton = buttonBox->addButton(tr("开始检测"), QDialogButtonBox::ActionRole);
    exportButton = buttonBox->addButton(tr("导出"), QDialogButtonBox::ActionRole);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->addLayout(grid);
    boxLayout->addWidget(line);
    boxLayout->addWidget(buttonBox);

    table = new QTableWidget(0, 3, this);
    // The column order has to match the cells built in fillTable(): point index, x value,
    // intensity.
    table->setHorizontalHeaderLabels({tr("点数"), tr("拉曼位移"), tr("强度")});
    table->horizontalHeader()->setCascadingSectionResizes(true);
    table->setColumnWidth(0, ColumnWidth);
    table->setColumnWidth(1, ColumnWidth);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(table);
    layout->addStretch();

    connect(resetButton, &QPushButton::clicked, this, &PeakDetWidget::reset);
    connect(previewButton, &QPushButton::clicked, this, &PeakDetWidget::preview);
    connect(exportButton, &QPushButton::clicked, this, &PeakDetWidget::exportTable);
}

void PeakDetWidget::updateIndex()
{
    DataSourcePanel *panel = host ? host->recordPanel() : nullptr;
    DataSource *store = host ? host->recordStore() : nullptr;
    if (!panel || !store)
        return;
    // The last checked record found in the store wins: with records 2 and 5 checked, in that
    // order, the index becomes 5. If none is found, the earlier choice stays.
    for (const QUuid &id : panel->getCheckedSpectrumIds()) {
        const int index = store->indexOfId(id);
        if (index >= 0 && index < store->count())
            currentIndex = index;
    }
}

bool PeakDetWidget::currentData(QVector<double> *x, QVector<double> *y)
{
    DataSource *store = host ? host->recordStore() : nullptr;
    bool found = false;
    // A negative index means that no record has been picked yet.
    if (store && currentIndex >= 0) {
        const QList<QVector<double>> xs = store->getXAxisList(-1);
        const QList<QVector<double>> &ys = store->getYDataList(-1);
        // The record may have gone since it was picked; then there is nothing to work on.
        if (currentIndex < xs.size() && currentIndex < ys.size()) {
            *x = xs.at(currentIndex);
            *y = ys.at(currentIndex);
            // Both arrays must hold points. They may still differ in length, which preview() evens
            // out.
            found = !x->isEmpty() && !y->isEmpty();
        }
    }
    // The operator is told here, so callers just return on false and show no message of their own.
    if (!found)
        Prompter::instance()->information(this, tr("问题"), tr("当前选择的光谱没有数据"), QMessageBox::Ok);
    return found;
}

void PeakDetWidget::preview()
{
    updateIndex();
    // Without a plot the pointer stays null; the detection still runs and the table is still
    // filled.
    SpectrumPlotter *plotter = host && host->spectrumPlotter().hasPlot() ? &host->spectrumPlotter() : nullptr;
    if (plotter)
        plotter->clearPlot();
    QVector<double> x;
    QVector<double> y;
    if (!currentData(&x, &y))
        return;
    // Labels read x at each peak, so both run over the points they share.
    const int n = std::min(x.size(), y.size());
    // For example, 1024 axis values and 1000 intensities are both cut to 1000. An index found in y
    // is then also valid in x.
    x.resize(n);
    y.resize(n);

    QElapsedTimer clock;
    clock.start();
    // The clock surrounds the search alone, not the drawing. The indices are kept in a member
    // because fillTable() and exportTable() read them later.
    peakIndices = detectWidePeaks(y, snrSpin->value());
    // Nanoseconds become milliseconds: 2500000 ns is shown as 2.5 ms.
    const double ms = clock.nsecsElapsed() / 1e6;
    if (owner)
        owner->statusBar()->showMessage(tr("谱峰识别算法已经完成，耗时： ") + QString::number(ms, 'g', 6) + "ms");

    // A plotter implies a host, and currentData() has just succeeded, so the host and its store
    // are used below without another test.
    if (plotter) {
        // The record alone, in its colour and under its name, with the peaks labelled over it.
        const SpectrumRecord record = host->recordStore()->recordAt(currentIndex);
        plotter->setOverlay(DetectedSpectrumOverlay, x, y, QPen(variantToColor(record.value(RecordKey::PlotColor))),
                            record.value(RecordKey::Name).toString());
        for (int k : peakIndices)
            plotter->labelPeak(x.at(k), y.at(k), QString::number(x.at(k), 'g', 6), PlotStyle::PeakLabel::LiftedArrow);
        // The axes are fitted once the overlay and labels are in place, and the replot comes last
        // so that it draws the final ranges.
        plotter->rescaleAxes();
        plotter->replot();
    }
    fillTable(x, y);
}

void PeakDetWidget::fillTable(const QVector<double> &x, const QVector<double> &y)
{
    // Emptied first, otherwise the rows of a second detection would be added below those of the
    // first.
    table->setRowCount(0);
    for (int k : peakIndices) {
        const int row = table->rowCount();
        table->insertRow(row);
        // Values are shown with six significant digits: 1001.2345 becomes 1001.23, and 1234567
        // becomes 1.23457e+06. Unlike at(), value() returns 0 for an index outside the array.
        const QString cells[3] = {QString::number(k), QString::number(x.value(k), 'g', 6),
                                  QString::number(y.value(k), 'g', 6)};
        for (int c = 0; c < 3; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignCenter);
            // The table takes ownership of the item, so each cell needs a new one.
            table->setItem(row, c, item);
        }
    }
    table->resizeRowsToContents();
}

void PeakDetWidget::reset()
{
    if (host)
        host->spectrumPlotter().replot();
    table->setRowCount(0);
}

void PeakDetWidget::exportTable()
{
    QVector<double> x;
    QVector<double> y;
    // A detection keeps only the indices, so the points are read again from the store.
    if (!currentData(&x, &y))
        return;
    Prompter *prompter = Prompter::instance();
    const QString fileName = prompter->getSaveFileName(this, tr("保存文件"),
                                                       FileDialogFolders::startFolder(FileDialogFolders::Kind::SpectraExport),
                                                       "CSV File(*.csv)");
    // An empty name ends the export before a folder is remembered or anything is written.
    if (fileName.isEmpty())
        return;
    // Remembered before the write, so the folder is kept for next time even if saving fails.
    FileDialogFolders::rememberFile(FileDialogFolders::Kind::SpectraExport, fileName);
    const QByteArray bytes = widePeakExportText(peakIndices, x, y).toUtf8();
    std::string error;
    // The length passed is in bytes, not characters: the two characters of 强度 take six bytes in
    // UTF-8. The name is converted to the encoding the file system expects.
    if (!ReplacementFile::writeWhole(QFile::encodeName(fileName).toStdString(), bytes.constData(),
                                     static_cast<std::size_t>(bytes.size()), &error)) {
        // Only a failure is reported, with the path and the writer's reason; a successful export
        // shows no message.
        prompter->information(this, tr("保存失败"),
                              tr("文件未能保存：%1\n%2").arg(fileName, QString::fromStdString(error)));
    }
}
