/*
 * Writes a numeric vector as bracketed text through one shared template, with each caller
 * supplying the number format.
 */
#include "fileformats/VectorText.h"

namespace {
template <typename T, typename Format>
QString joinBracketed(const QVector<T> &values, Format format)
{
    if (values.isEmpty())
        return QString();
    QString text("[");
    for (const T &v : values)
        text += format(v) + ",";
    // The loop leaves a spare comma, as in "[1,2,", which becomes the closing bracket; the early
    // return keeps "[" from being overwritten.
    text[text.size() - 1] = QChar(']');
    return text;
}
}

QString vectorIntToString(const QVector<int> &values)
{
    return joinBracketed(values, [](int v) { return QString::number(v); });
}

QString vectorDoubleToString(const QVector<double> &values)
{
    // QString::number is locale-independent and writes 'g' as printf does.
    return joinBracketed(values, [](double v) { return QString::number(v, 'g', 6); });
}
