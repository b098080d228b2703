#pragma once

#include <cstddef>
#include <cstdint>

// CRC-16/MODBUS over length bytes: initial value 0xFFFF, reflected polynomial
// 0xA001 (0x8005), no final XOR. Check value for "123456789": 0x4B37.
uint16_t crc16Modbus(const uint8_t *buffer, std::size_t length);
