#pragma once

#include <QByteArray>

#include <cstdint>

// The result of one request to the serial spectrometer: the echoed command and
// the unescaped payload; command 0 and no payload when no matching reply came.
struct SerialReply
{
    uint8_t command = 0;
    QByteArray payload;
};
