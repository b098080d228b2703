#pragma once

#include <QVariant>
#include <QVector>

// Reading the array fields of a library record (host-order byte arrays, as
// DbManager::getAllSpectra delivers them) without reading past their ends.
namespace LibraryArrays {
// Number of whole doubles / 32-bit ints the value holds (0 for a value that is no byte array).
int doubleCount(const QVariant &value);
int int32Count(const QVariant &value);
// The first count doubles into out (resized); false, with out empty, when fewer are held.
bool readDoubles(const QVariant &value, int count, QVector<double> *out);
// Every whole double / int the value holds.
QVector<double> doubles(const QVariant &value);
QVector<int> int32s(const QVariant &value);
// A missing or null value, a number 0 or an empty array: the value "compares equal to 0".
bool isZeroValue(const QVariant &value);
}
