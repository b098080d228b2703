#pragma once

#include "AddToBaseDialog.h"
#include "DbSQLiteHelper.h"

#include <QByteArray>
#include <QLineEdit>
#include <QTest>
#include <QVector>

namespace Walk {

// Values as the library stores them in its blobs: doubles in the library's byte order.
inline QByteArray storedDoubles(const QVector<double> &values)
{
    return DbSQLiteHelper::swapDoubleBytes(
        QByteArray(reinterpret_cast<const char *>(values.constData()), int(values.size() * int(sizeof(double)))));
}

// Types the entry's name into the add-to-library dialog as an operator does. An acquisition's
// record carries the integration time and laser level; where a field holds no number, 100 is typed.
inline void typeLibraryEntry(AddToBaseDialog *dialog, const QString &name)
{
    dialog->nameEdit->setFocus();
    QTest::keyClick(dialog->nameEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dialog->nameEdit, name);
    for (QLineEdit *field : {dialog->integrationTimeEdit, dialog->laserLevelEdit}) {
        bool number = false;
        field->text().toDouble(&number);
        if (!number || field->text().contains(' ')) {
            field->clear();
            QTest::keyClicks(field, "100");
        }
    }
}

} // namespace Walk
