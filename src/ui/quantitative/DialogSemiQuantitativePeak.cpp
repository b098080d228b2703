/*
 * Edits the panel's marker peaks as rows of a position and a tick for peaks that must be detected.
 * Existing map entries become rows when the dialog opens, and inserting or deleting changes the
 * rows alone. Confirming builds a new map from the widgets and hands it over whole, so a deleted
 * row is simply absent from it; cancelling passes nothing on.
 */
#include "ui/quantitative/DialogSemiQuantitativePeak.h"

#include "ui/quantitative/NumberedRows.h"
#include "ui/quantitative/SemiQuantitativeEditorFrame.h"
#include "ui/quantitative/WidgetSemiQuantitative.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DialogSemiQuantitativePeak::DialogSemiQuantitativePeak(const MarkerPeakMap &markers, WidgetSemiQuantitative *panel)
    : QDialog(panel), panel(panel)
{
    setWindowTitle(tr("标志峰位"));
    rowsLayout = buildSemiQuantitativeEditorFrame(this, {{tr("必需检出"), 50}, {tr("序号"), 50}, {tr("标志峰位(cm-1)"), 120}},
                                                  QSize(230, 400), insertButton, okButton, cancelButton);
    for (auto it = markers.cbegin(); it != markers.cend(); ++it)
        addRow(QString::number(it.key(), 'g', 6), it.value());
    // Leaves an empty, unticked row for a new peak.
    addRow(QString(), false);
    connect(insertButton, &QPushButton::clicked, this, &DialogSemiQuantitativePeak::clicked_pushButtonInsert);
    connect(okButton, &QPushButton::clicked, this, &DialogSemiQuantitativePeak::clicked_pushButtonOK);
    connect(cancelButton, &QPushButton::clicked, this, &DialogSemiQuantitativePeak::clicked_pushButtonCancel);
}

void DialogSemiQuantitativePeak::addRow(const QString &position, bool must)
{
    Row row;
    row.widget = new QWidget;
    // Constructing the layout on the row widget makes that widget the parent of the controls added
    // below, so they are destroyed along with it.
    row.layout = new QHBoxLayout(row.widget);
    row.mustBox = new QCheckBox;
    row.mustBox->setFixedWidth(50);
    row.mustBox->setChecked(must);
    row.indexLabel = semiQuantitativeIndexLabel(rows.size() + 1);
    row.indexLabel->setFixedWidth(50);
    row.positionEdit = new QLineEdit(position);
    row.positionEdit->setFixedWidth(120);
    row.positionEdit->setAlignment(Qt::AlignCenter);
    // Limits typing to whole numbers from 0 to 4000; the edit owns the validator.
    row.positionEdit->setValidator(new QIntValidator(0, 4000, row.positionEdit));
    row.deleteButton = new QPushButton(tr("删除"));
    row.deleteButton->setFixedWidth(50);
    connect(row.deleteButton, &QPushButton::clicked, this, &DialogSemiQuantitativePeak::clicked_pushButtonDeleteUIPeak);
    row.layout->addWidget(row.mustBox);
    row.layout->addWidget(row.indexLabel);
    row.layout->addWidget(row.positionEdit);
    row.layout->addWidget(row.deleteButton);
    row.layout->addStretch();
    rowsLayout->insertWidget(rowsLayout->count() - 1, row.widget);
    rows.append(row);
}

void DialogSemiQuantitativePeak::clicked_pushButtonInsert()
{
    addRow(QString(), false);
}

void DialogSemiQuantitativePeak::clicked_pushButtonDeleteUIPeak()
{
    // The delete buttons of all rows share this slot, so the clicked one is identified by
    // sender(); a negative index means no row matched and nothing is removed.
    const int i = rowHoldingButton(rows, &Row::deleteButton, sender());
    if (i >= 0)
        removeNumberedRow(rows, i, rowsLayout);
}

void DialogSemiQuantitativePeak::clicked_pushButtonOK()
{
    MarkerPeakMap markers;
    for (const Row &row : qAsConst(rows)) {
        const QString position = row.positionEdit->text();
        if (position.isEmpty())
            continue;
        // The position is the key, so of two rows with the same position the lower one wins: 1001
        // ticked followed by 1001 unticked leaves a single entry, 1001 with false.
        markers[double(position.toInt())] = row.mustBox->checkState() != Qt::Unchecked;
    }
    // Called even when every row is blank, in which case the panel receives an empty map.
    panel->setMarkerPeaks(markers);
    hide();
    deleteLater();
}

void DialogSemiQuantitativePeak::clicked_pushButtonCancel()
{
    hide();
    // Deferred so that the clicked button still exists when its signal returns.
    deleteLater();
}
