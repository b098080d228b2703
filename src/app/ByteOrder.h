#pragma once

#include <QByteArray>

// Reverses the bytes of every 8-byte group (doubles stored big-endian, as in the
// correction-coefficient blobs); empty unless the size is a positive multiple of 8.
QByteArray swapDoubleByteOrder(const QByteArray &bytes);

// The same for 4-byte groups (size a positive multiple of 4).
QByteArray swapInt32ByteOrder(const QByteArray &bytes);
