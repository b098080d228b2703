/*
 * Shows the categories of one library in a table and lets the operator add or delete them. The
 * constructor builds the controls, loads the categories newest first and connects the buttons.
 * Adding and deleting go through m_categories, and the table is then rebuilt from it, so table row
 * n stands for entry n of m_categories. Both changes are refused with a message for a network
 * library, before anything else is checked.
 */
#include "ui/library/AddCategoryDialog.h"
#include "ui/widgets/ColumnTitles.h"

#include "library/DbManager.h"
#include "library/LibraryCategoryNames.h"
#include "ui/widgets/LogWidget.h"
#include "ui/widgets/Prompter.h"
#include "library/RunningModeLibrary.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

AddCategoryDialog::AddCategoryDialog(const RunningModeLibrary &libraries, QWidget *parent)
    : QDialog(parent), m_categories(libraries.runningModeLibrary())
{
    // The dialog must be made with new; a caller that still holds its pointer after closing has to
    // watch it, as with QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("增加类别信息"));
    setMinimumWidth(450);
    setupUi();
    connect(addButton, &QPushButton::clicked, this, &AddCategoryDialog::addItem);
    connect(deleteButton, &QPushButton::clicked, this, &AddCategoryDialog::delItem);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
}

void AddCategoryDialog::setupUi()
{
    nameEdit = new QLineEdit(this);
    descriptionEdit = new QTextEdit(this);
    descriptionEdit->setMaximumHeight(80);
    // The casts give the braced list one element type; from QLineEdit and QTextEdit pointers
    // together none could be deduced.
    for (QWidget *edit : {static_cast<QWidget *>(nameEdit), static_cast<QWidget *>(descriptionEdit)})
        edit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);

    table = new QTableWidget(0, 4, this);
    table->setHorizontalHeaderLabels({tr("名称"), tr("数量"), tr("描述"), tr("创建时间")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    keepColumnTitlesWhole(table);

    addButton = new QPushButton(tr("增加"), this);
    deleteButton = new QPushButton(tr("删除"), this);
    closeButton = new QPushButton(tr("关闭"), this);
    buttonBox = new QDialogButtonBox(this);
    for (QPushButton *button : {addButton, deleteButton, closeButton}) {
        // Buttons in a QDialog are auto-default unless told otherwise, so Enter in the name field
        // would click one of them.
        button->setAutoDefault(false);
        buttonBox->addButton(button, QDialogButtonBox::ActionRole);
    }

    auto *form = new QFormLayout;
    form->addRow(tr("类别名称"), nameEdit);
    form->addRow(tr("类别描述"), descriptionEdit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(table);
    layout->addWidget(buttonBox);

    m_categories.load(LibraryCategoryEdit::Order::NewestFirst);
    fillTable();
}

void AddCategoryDialog::fillTable()
{
    // Emptying the table also drops the selection, so a second deletion needs a new choice of row.
    table->setRowCount(0);
    for (int row = 0; row < m_categories.rowCount(); ++row) {
        const QStringList texts = m_categories.rowTexts(row);
        table->insertRow(row);
        for (int column = 0; column < texts.size(); ++column) {
            // The built-in categories in the interface's words, as every list of them shows them.
            auto *item = new QTableWidgetItem(column == 0 ? LibraryCategoryNames::displayName(texts.at(column))
                                                          : texts.at(column));
            // Columns 0 to 2 are centred; the creation time in column 3 keeps the default
            // alignment.
            if (column < 3)
                item->setTextAlignment(Qt::AlignCenter);
            table->setItem(row, column, item);
        }
    }
}

void AddCategoryDialog::addItem()
{
    Prompter *prompter = Prompter::instance();
    if (m_categories.isNetwork()) {
        prompter->information(this, tr("错误"), tr("网络数据库模式下无法新增类别"), QMessageBox::Ok);
        return;
    }
    if (LogWidget::isBlank(nameEdit->text())) {
        prompter->information(this, tr("错误"), tr("类别名称不能为空，请输入类别名称"), QMessageBox::Ok);
        return;
    }
    // The name goes in as typed, since the blank test trims nothing from it; on failure the table
    // and both fields stay as they are.
    if (!m_categories.add(nameEdit->text(), descriptionEdit->toPlainText(), QDateTime::currentDateTime())) {
        prompter->warning(this, tr("错误"), tr("添加失败。"), QMessageBox::Ok);
        return;
    }
    fillTable();
}

void AddCategoryDialog::delItem()
{
    Prompter *prompter = Prompter::instance();
    if (m_categories.isNetwork()) {
        prompter->information(this, tr("删除"), tr("网络数据库同步类别无法删除"), QMessageBox::Ok);
        return;
    }
    const QModelIndexList selected = table->selectionModel()->selectedRows();
    // No message here: deleting without a chosen row does nothing.
    if (selected.isEmpty())
        return;
    const int row = selected.first().row();
    // The test is on the id, not on the cell text, which may be a translated name.
    if (LibraryCategoryEdit::isPreset(m_categories.idAt(row))) {
        prompter->information(this, tr("删除"), tr("默认项不可删除"), QMessageBox::Ok);
        return;
    }
    // The spectra are never deleted with their category: they move to "未知".
    const QMessageBox::StandardButton answer =
        prompter->information(this, tr("删除类别"), tr("删除类别后，此类别中的数据将归入“未知”类别，是否继续？"),
                              QMessageBox::Ok | QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        return;
    m_categories.remove(row);
    fillTable();
}
