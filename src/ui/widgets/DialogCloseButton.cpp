/*
 * Adds a single close button to a window, placing it according to the kind of layout the window
 * already has.
 */
#include "ui/widgets/DialogCloseButton.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QPushButton>

void addDialogCloseButton(QWidget *window)
{
    static const char *const name = "dialogCloseButtonBox";
    // The object name marks a window already served; only direct children count, so a nested
    // widget's box does not.
    if (!window || window->findChild<QDialogButtonBox *>(QLatin1String(name), Qt::FindDirectChildrenOnly))
        return;
    auto *box = new QDialogButtonBox(window);
    box->setObjectName(QLatin1String(name));
    QPushButton *close = box->addButton(QCoreApplication::translate("DialogCloseButton", "关闭"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("dialogCloseButton"));
    // Otherwise Enter in a dialog could trigger this button.
    close->setAutoDefault(false);
    QObject::connect(box, &QDialogButtonBox::rejected, window, [window] {
        if (auto *dialog = qobject_cast<QDialog *>(window))
            dialog->reject();
        else
            window->close();
    });
    QLayout *layout = window->layout();
    if (auto *boxLayout = qobject_cast<QBoxLayout *>(layout)) {
        boxLayout->addWidget(box);
    } else if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        // Rows count from 0, so rowCount() is the first free one: three rows put the box in row 3,
        // across all columns.
        grid->addWidget(box, grid->rowCount(), 0, 1, qMax(1, grid->columnCount()));
    } else if (auto *form = qobject_cast<QFormLayout *>(layout)) {
        form->addRow(box);
    } else if (!layout) {
        auto *column = new QVBoxLayout(window);
        column->addStretch();
        column->addWidget(box);
    } else {
        layout->addWidget(box);
    }
}
