#pragma once

#include <QVector>

// Takes a kept ambient background from a spectrum, element by element, when both have the same
// number of points; true when it did. An empty background or one of another length leaves the
// spectrum as it is (the background belongs to another device or setting).
bool subtractAmbientBackground(QVector<double> &spectrum, const QVector<double> &background);
