#pragma once

#include <cstdint>

// The USB vendor id of the lasers: the build's setting, unless the environment
// variable VELTRAUSBLASER_VENDOR_ID gives another (hexadecimal, "0x" optional).
// 0 matches no device.
std::uint16_t laserVendorId();
// The same rule over a given text (null or invalid: the fallback).
std::uint16_t parseLaserVendorId(const char *text, std::uint16_t fallback);
