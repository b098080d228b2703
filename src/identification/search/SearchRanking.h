#pragma once

#include <QVector>

// Positions 0 … size−1 ordered by their values, ascending or descending. The
// sort is stable: equal values keep their input order, so rankings repeat.
QVector<int> argsortIndices(const QVector<double> &values, bool descending);
