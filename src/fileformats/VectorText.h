#pragma once

#include <QString>
#include <QVector>

// The text form of a numeric vector used by spectral-library records:
// "[" + the values joined by "," + "]"; integers in decimal, doubles as printf's
// "%g" writes them (six significant digits), always with a "." decimal point.
// An empty vector gives the empty text, not "[]".
QString vectorIntToString(const QVector<int> &values);
QString vectorDoubleToString(const QVector<double> &values);
