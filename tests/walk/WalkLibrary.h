#pragma once

#include "ui/library/AddToBaseDialog.h"
#include "AddToBaseDialogProbe.h"
#include "library/DbSQLiteHelper.h"

#include <QByteArray>
#include <QLineEdit>
#include <QTest>
#include <QVariantMap>
#include <QVector>

namespace Walk {

// Values as the library stores them in its blobs: doubles in the library's byte order.
inline QByteArray storedDoubles(const QVector<double> &values)
{
    return DbSQLiteHelper::swapDoubleBytes(
        QByteArray(reinterpret_cast<const char *>(values.constData()), int(values.size() * int(sizeof(double)))));
}

// A three-point library spectrum of the category, measured at 800 … 820 nm and processed to
// 100 … 300 cm-1, as the walk stores it to take it out again.
inline QVariantMap threePointSpectrum(const QString &name, int category)
{
    QVariantMap r;
    r["name"] = name;
    r["cateid"] = category;
    r["prelength"] = 3;
    r["prewavelength"] = storedDoubles({100, 200, 300});
    r["preintensity"] = storedDoubles({1, 5, 2});
    r["orglength"] = 3;
    r["orgwavelength"] = storedDoubles({800, 810, 820});
    r["orgintensity"] = storedDoubles({1, 5, 2});
    return r;
}

// Types the entry's name into the add-to-library dialog as an operator does. An acquisition's
// record carries the integration time and laser level; where a field holds no number, 100 is typed.
inline void typeLibraryEntry(AddToBaseDialog *dialog, const QString &name)
{
    AddToBaseDialogProbe::nameEdit(*dialog)->setFocus();
    QTest::keyClick(AddToBaseDialogProbe::nameEdit(*dialog), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(AddToBaseDialogProbe::nameEdit(*dialog), name);
    for (QLineEdit *field : {AddToBaseDialogProbe::integrationTimeEdit(*dialog), AddToBaseDialogProbe::laserLevelEdit(*dialog)}) {
        bool number = false;
        field->text().toDouble(&number);
        if (!number || field->text().contains(' ')) {
            field->clear();
            QTest::keyClicks(field, "100");
        }
    }
}

} // namespace Walk
