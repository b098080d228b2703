#include "ui/quantitative/SemiQuantitativeEditorFrame.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>


SemiQuantitativeEditorFrame buildSemiQuantitativeEditorFrame(QDialog *dialog,
                                                             const QVector<QPair<QString, int>> &headers,
                                                             QSize contentMinimum)
{
    SemiQuantitativeEditorFrame frame;
    auto *header = new QHBoxLayout;
    for (const auto &column : headers) {
        auto *label = new QLabel(column.first);
        label->setFixedWidth(column.second);
        label->setAlignment(Qt::AlignCenter);
        header->addWidget(label);
    }
    header->addStretch();

    auto *content = new QWidget;
    content->setMinimumSize(contentMinimum);
    frame.rowsLayout = new QVBoxLayout(content);
    frame.rowsLayout->addLayout(header);
    frame.rowsLayout->addStretch();

    frame.insertButton = new QPushButton(QCoreApplication::translate("DialogSemiQuantitative", "新增一行"));
    frame.okButton = new QPushButton(QCoreApplication::translate("DialogSemiQuantitative", "确定"));
    frame.cancelButton = new QPushButton(QCoreApplication::translate("DialogSemiQuantitative", "取消"));
    auto *buttons = new QGridLayout;
    buttons->addWidget(frame.insertButton, 0, 0);
    buttons->addWidget(frame.okButton, 0, 1);
    buttons->addWidget(frame.cancelButton, 0, 2);

    auto *main = new QVBoxLayout(dialog);
    main->addWidget(content);
    main->addLayout(buttons);
    return frame;
}

QLabel *semiQuantitativeIndexLabel(int number)
{
    auto *label = new QLabel(QString::number(number));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return label;
}
