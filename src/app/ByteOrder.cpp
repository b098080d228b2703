/*
 * Both functions hand over to reverseGroups(), which turns each group of bytes around in a copy:
 * with groups of 4, 01 02 03 04 becomes 04 03 02 01.
 */
#include "app/ByteOrder.h"

#include <algorithm>

namespace {
QByteArray reverseGroups(const QByteArray &bytes, int group)
{
    if (bytes.isEmpty() || bytes.size() % group != 0)
        return QByteArray();
    QByteArray swapped = bytes;
    for (int i = 0; i < swapped.size(); i += group)
        std::reverse(swapped.begin() + i, swapped.begin() + i + group);
    return swapped;
}
}

QByteArray swapDoubleByteOrder(const QByteArray &bytes)
{
    return reverseGroups(bytes, 8);
}

QByteArray swapInt32ByteOrder(const QByteArray &bytes)
{
    return reverseGroups(bytes, 4);
}
