#pragma once

#include <array>
#include <cstdint>
#include <vector>

class Libusb01Api;
struct usb_device;

// The product ids of the older USB lasers, reached over the libusb-0.1 interface.
constexpr std::array<std::uint16_t, 8> OlderLaserProductIds = {0x1020, 0x1040, 0x1050, 0x1070,
                                                               0x1080, 0x1082, 0x1090, 0x1092};

// The devices of the buses the layer last scanned whose vendor id times 65536
// plus product id equals one of the vendor's older lasers, in bus order. A vendor
// id of 0 matches no device.
std::vector<struct usb_device *> listOlderLasers(Libusb01Api &api, std::uint16_t vendorId);
