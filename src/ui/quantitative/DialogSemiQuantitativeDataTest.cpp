/*
 * Builds an editable list of concentration and folder rows and turns it back into test data sets.
 * The constructor fills one row per existing set, and the row buttons share slots that find their
 * row through the signal's sender. Edits stay in the widgets until they are confirmed; only then
 * are the rows checked and passed to the panel in one call, so cancelling leaves the panel's data
 * as it was.
 */
#include "ui/quantitative/DialogSemiQuantitativeDataTest.h"

#include "ui/quantitative/NumberedRows.h"
#include "ui/quantitative/SemiQuantitativeEditorFrame.h"
#include "ui/quantitative/WidgetSemiQuantitative.h"

#include "ui/fileformats/FileReaderManager.h"
#include "ui/widgets/Prompter.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DialogSemiQuantitativeDataTest::DialogSemiQuantitativeDataTest(const QVector<TestDataSet> &sets,
                                                               WidgetSemiQuantitative *panel)
    : QDialog(panel), panel(panel)
{
    setWindowTitle(tr("Test所需数据及其对应的浓度"));
    rowsLayout = buildSemiQuantitativeEditorFrame(
        this, {{tr("序号"), 50}, {tr("Test物质浓度(mg/kg)"), 150}, {tr("数据所在文件夹"), 200}},
        QSize(500, 400), insertButton, okButton, cancelButton);
    for (const TestDataSet &set : sets)
        addRow(QString::number(set.concentration, 'g', 6), set.folder);
    // One blank row is ready for input; if it stays blank, confirming skips it.
    addRow(QString(), QString());
    connect(insertButton, &QPushButton::clicked, this, &DialogSemiQuantitativeDataTest::clicked_pushButtonInsert);
    connect(okButton, &QPushButton::clicked, this, &DialogSemiQuantitativeDataTest::clicked_pushButtonOK);
    connect(cancelButton, &QPushButton::clicked, this, &DialogSemiQuantitativeDataTest::clicked_pushButtonCancel);
}

void DialogSemiQuantitativeDataTest::addRow(const QString &concentration, const QString &folder)
{
    Row row;
    row.widget = new QWidget;
    row.layout = new QHBoxLayout(row.widget);
    // The number is taken before the row is appended, so with two rows present the new one shows
    // 3.
    row.indexLabel = semiQuantitativeIndexLabel(rows.size() + 1);
    row.indexLabel->setFixedWidth(50);
    row.concentrationEdit = new QLineEdit(concentration);
    row.concentrationEdit->setFixedWidth(150);
    row.concentrationEdit->setAlignment(Qt::AlignCenter);
    row.concentrationEdit->setValidator(new QDoubleValidator(0, 100, 6, row.concentrationEdit));
    row.folderEdit = new QLineEdit(folder);
    row.folderEdit->setFixedWidth(150);
    // The path can't be typed; it changes only through the folder button beside it.
    row.folderEdit->setEnabled(false);
    row.folderButton = new QPushButton(QStringLiteral("..."));
    row.folderButton->setFixedWidth(50);
    row.deleteButton = new QPushButton(tr("删除"));
    row.deleteButton->setFixedWidth(50);
    connect(row.folderButton, &QPushButton::clicked, this,
            &DialogSemiQuantitativeDataTest::clicked_pushButtonTestFolderName);
    connect(row.deleteButton, &QPushButton::clicked, this, &DialogSemiQuantitativeDataTest::clicked_pushButtonDeleteUITest);
    row.layout->addWidget(row.indexLabel);
    row.layout->addWidget(row.concentrationEdit);
    row.layout->addWidget(row.folderEdit);
    row.layout->addWidget(row.folderButton);
    row.layout->addWidget(row.deleteButton);
    row.layout->addStretch();
    // Inserting before the layout's last item keeps that item at the end and puts each new row
    // below the earlier ones.
    rowsLayout->insertWidget(rowsLayout->count() - 1, row.widget);
    rows.append(row);
}

// Takes a pointer to member so that one lookup serves both the folder and the delete buttons. It
// relies on sender(), so it gives a row only while a slot runs for a button's signal; callers
// treat a negative result as no row.
int DialogSemiQuantitativeDataTest::rowOfSender(QPushButton *Row::*button) const
{
    return rowHoldingButton(rows, button, sender());
}

void DialogSemiQuantitativeDataTest::clicked_pushButtonTestFolderName()
{
    const int i = rowOfSender(&Row::folderButton);
    if (i < 0)
        return;
    rows.at(i).folderEdit->setText(panel->fileReader()->selectDirectory(this));
}

void DialogSemiQuantitativeDataTest::clicked_pushButtonInsert()
{
    addRow(QString(), QString());
}

void DialogSemiQuantitativeDataTest::clicked_pushButtonDeleteUITest()
{
    const int i = rowOfSender(&Row::deleteButton);
    if (i < 0)
        return;
    removeNumberedRow(rows, i, rowsLayout);
}

// Collects into a local list first, so one incomplete row stops everything before the panel is
// touched and the dialog stays open for correction. For example, 0.5 with a folder is kept, a
// fully blank row is skipped, and 0.5 without a folder brings up the warning.
void DialogSemiQuantitativeDataTest::clicked_pushButtonOK()
{
    QVector<TestDataSet> sets;
    for (const Row &row : qAsConst(rows)) {
        const QString concentration = row.concentrationEdit->text();
        const QString folder = row.folderEdit->text();
        if (concentration.isEmpty() && folder.isEmpty())
            continue;
        if (concentration.isEmpty() || folder.isEmpty()) {
            Prompter::instance()->warning(nullptr, tr("警告"), tr("信息请输入完整"));
            return;
        }
        TestDataSet set;
        set.concentration = concentration.toDouble();
        set.folder = folder;
        sets.append(set);
    }
    panel->setTestDataSets(sets);
    hide();
    // Deletion waits for the event loop, because this slot is still running on a click from one of
    // the dialog's own buttons.
    deleteLater();
}

void DialogSemiQuantitativeDataTest::clicked_pushButtonCancel()
{
    hide();
    deleteLater();
}
