/*
 * Edits the ordered palette of curve colours. The constructor copies the stored palette into the
 * table, where the background of a row's first cell is the only place its colour is held. The
 * chooser slot repaints one cell, and saving reads the cells back in row order, adds the entries
 * that had no row and stores the result. Closing any other way drops the edits.
 */
#include "ui/plots/GraphicItemColorDialog.h"
#include "ui/widgets/ColumnTitles.h"

#include "app/ConfigManager.h"
#include "ui/widgets/Prompter.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

GraphicItemColorDialog::GraphicItemColorDialog(QWidget *parent)
    : QDialog(parent)
{
    table = new QTableWidget(RowCount, 2, this);
    table->setHorizontalHeaderLabels({tr("当前颜色"), tr("选择颜色")});
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    for (int row = 0; row < RowCount; ++row) {
        auto *button = new QPushButton(tr("选择"), table);
        // All the buttons share one slot, so each carries its row as a property for the slot to
        // read.
        button->setProperty("row", row);
        connect(button, &QPushButton::clicked, this, &GraphicItemColorDialog::selecetColorFunc);
        table->setCellWidget(row, 1, button);
    }
    saveButton = new QPushButton(tr("保存"), this);
    cancelButton = new QPushButton(tr("取消"), this);
    connect(saveButton, &QPushButton::clicked, this, &GraphicItemColorDialog::saveColorDataFunc);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(table);
    layout->addLayout(buttons);

    // A palette of 23 colours fills rows 0 to 19 and leaves 3 in beyondTable. A shorter one leaves
    // rows without a cell item, which rowColor reports as an invalid colour.
    const QList<QColor> palette = ConfigManager::getInstance()->getRainbowColors();
    for (int i = 0; i < palette.size(); ++i) {
        if (i < RowCount)
            setRowColor(i, palette.at(i));
        else
            beyondTable.append(palette.at(i));
    }

    setWindowTitle(tr("设置图例颜色"));
    keepColumnTitlesWhole(table);
    adjustSize();
    setFixedSize(width(), 600);
}

QColor GraphicItemColorDialog::rowColor(int row) const
{
    const QTableWidgetItem *cell = table->item(row, 0);
    return cell ? cell->background().color() : QColor();
}

void GraphicItemColorDialog::setRowColor(int row, const QColor &color)
{
    QTableWidgetItem *cell = table->item(row, 0);
    if (!cell) {
        cell = new QTableWidgetItem;
        cell->setFlags(Qt::ItemIsEnabled);
        table->setItem(row, 0, cell);
    }
    cell->setBackground(QBrush(color, Qt::SolidPattern));
}

void GraphicItemColorDialog::selecetColorFunc()
{
    // sender() is null when the slot is called directly instead of through a signal; there is no
    // row to change then.
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    const int row = button->property("row").toInt();
    if (row < 0 || row >= RowCount)
        return;
    const QColor current = rowColor(row);
    const QColor chosen = Prompter::instance()->getColor(this, current, tr("选择颜色"));
    if (chosen.isValid() && chosen != current)
        setRowColor(row, chosen);
}

void GraphicItemColorDialog::saveColorDataFunc()
{
    // Skipped rows close up: colours in rows 0, 1 and 5 are stored as entries 0, 1 and 2.
    QList<QColor> colors;
    for (int row = 0; row < RowCount; ++row) {
        const QColor color = rowColor(row);
        // A row the palette left empty and nobody coloured is not part of the palette.
        if (color.isValid())
            colors.append(color);
    }
    colors.append(beyondTable);
    // With nothing to store, the settings keep their palette and the dialog still accepts.
    if (!colors.isEmpty())
        ConfigManager::getInstance()->setRainbowColors(colors);
    accept();
}
