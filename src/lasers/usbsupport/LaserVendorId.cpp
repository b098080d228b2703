/*
 * Reads the lasers' vendor id from the environment as hexadecimal text and falls back to the
 * built-in value when that text is unusable.
 */
#include "lasers/usbsupport/LaserVendorId.h"

#include <cerrno>
#include <cstdlib>

#ifndef VELTRAUSBLASER_DEFAULT_VENDOR_ID
#define VELTRAUSBLASER_DEFAULT_VENDOR_ID 0x0000
#endif

std::uint16_t parseLaserVendorId(const char *text, std::uint16_t fallback)
{
    if (!text || !*text)
        return fallback;
    // strtoul sets errno on overflow but does not clear it on success.
    errno = 0;
    char *end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 16);
    // "1A2B" and "0x1A2B" both pass; "10000" exceeds 16 bits, and "12G" leaves a character unread.
    if (errno != 0 || end == text || *end != '\0' || value > 0xFFFF || text[0] == '-')
        return fallback;
    return static_cast<std::uint16_t>(value);
}

std::uint16_t laserVendorId()
{
    return parseLaserVendorId(std::getenv("VELTRAUSBLASER_VENDOR_ID"),
                              static_cast<std::uint16_t>(VELTRAUSBLASER_DEFAULT_VENDOR_ID));
}
