/*
 * Folds each byte into the low half of the CRC, then shifts out eight bits, lowest first.
 */
#include "app/Crc16Modbus.h"

uint16_t crc16Modbus(const uint8_t *buffer, std::size_t length)
{
    uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= buffer[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}
