/*
 * Builds the widgets and layouts shared by the semi-quantitative editors and hands the changing
 * parts back to the caller: the three buttons through reference parameters and the rows layout as
 * the result. The caller connects the buttons and fills in the rows itself.
 */
#include "ui/quantitative/SemiQuantitativeEditorFrame.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>


QVBoxLayout *buildSemiQuantitativeEditorFrame(QDialog *dialog, const QVector<QPair<QString, int>> &headers,
                                              QSize contentMinimum, QPushButton *&insert, QPushButton *&ok,
                                              QPushButton *&cancel)
{
    auto *header = new QHBoxLayout;
    for (const auto &column : headers) {
        // Made without a parent; the labels become children of the content widget when their
        // layout joins its layout.
        auto *label = new QLabel(column.first);
        label->setFixedWidth(column.second);
        label->setAlignment(Qt::AlignCenter);
        header->addWidget(label);
    }
    header->addStretch();

    auto *content = new QWidget;
    content->setMinimumSize(contentMinimum);
    auto *rowsLayout = new QVBoxLayout(content);
    rowsLayout->addLayout(header);
    // Keeps the rows at the top. The header has index 0 and this stretch index 1, so a first row
    // is inserted at 1 and later ones at count() - 1; a row simply appended would land below the
    // stretch.
    rowsLayout->addStretch();

    insert = new QPushButton(QCoreApplication::translate("DialogSemiQuantitative", "新增一行"));
    ok = new QPushButton(QCoreApplication::translate("DialogSemiQuantitative", "确定"));
    cancel = new QPushButton(QCoreApplication::translate("DialogSemiQuantitative", "取消"));
    auto *buttons = new QGridLayout;
    buttons->addWidget(insert, 0, 0);
    buttons->addWidget(ok, 0, 1);
    buttons->addWidget(cancel, 0, 2);

    // Installs itself as the dialog's layout, so the dialog must not have one yet.
    auto *main = new QVBoxLayout(dialog);
    main->addWidget(content);
    main->addLayout(buttons);
    return rowsLayout;
}

QLabel *semiQuantitativeIndexLabel(int number)
{
    auto *label = new QLabel(QString::number(number));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return label;
}
