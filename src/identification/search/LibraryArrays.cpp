/*
 * Copies the raw bytes of a QVariant out into doubles or 32-bit ints with memcpy, so the buffer
 * needs no particular alignment. A value of another type counts as an empty array, and trailing
 * bytes that do not fill an element are ignored.
 */
#include "identification/search/LibraryArrays.h"

#include <QByteArray>

#include <cstring>

namespace LibraryArrays {

namespace {
QByteArray bytesOf(const QVariant &value)
{
    return value.type() == QVariant::ByteArray ? value.toByteArray() : QByteArray();
}
} // namespace

int doubleCount(const QVariant &value)
{
    return value.type() == QVariant::ByteArray ? int(value.toByteArray().size() / int(sizeof(double))) : 0;
}

int int32Count(const QVariant &value)
{
    return value.type() == QVariant::ByteArray ? int(value.toByteArray().size() / int(sizeof(qint32))) : 0;
}

bool readDoubles(const QVariant &value, int count, QVector<double> *out)
{
    const QByteArray bytes = bytesOf(value);
    // The product is taken in 64 bits because a large count times 8 would overflow an int; a
    // negative count stops here before it can reach resize.
    if (count < 0 || qint64(bytes.size()) < qint64(count) * qint64(sizeof(double))) {
        out->clear();
        return false;
    }
    out->resize(count);
    if (count > 0)
        std::memcpy(out->data(), bytes.constData(), size_t(count) * sizeof(double));
    return true;
}

QVector<double> doubles(const QVariant &value)
{
    QVector<double> out;
    readDoubles(value, doubleCount(value), &out);
    return out;
}

QVector<int> int32s(const QVariant &value)
{
    const QByteArray bytes = bytesOf(value);
    QVector<int> out(bytes.size() / int(sizeof(qint32)));
    for (int i = 0; i < out.size(); ++i) {
        qint32 v;
        std::memcpy(&v, bytes.constData() + i * sizeof(qint32), sizeof(qint32));
        out[i] = v;
    }
    return out;
}

bool isZeroValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    if (value.type() == QVariant::ByteArray)
        return value.toByteArray().isEmpty();
    bool numeric = false;
    const double v = value.toDouble(&numeric);
    return numeric && v == 0.0;
}

} // namespace LibraryArrays
