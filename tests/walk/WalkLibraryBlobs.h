#pragma once

#include "DbSQLiteHelper.h"

#include <QByteArray>
#include <QVector>

namespace Walk {

// Values as the library stores them in its blobs: doubles in the library's byte order.
inline QByteArray storedDoubles(const QVector<double> &values)
{
    return DbSQLiteHelper::swapDoubleBytes(
        QByteArray(reinterpret_cast<const char *>(values.constData()), int(values.size() * int(sizeof(double)))));
}

} // namespace Walk
