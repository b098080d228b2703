/*
 * Walks libusb's linked lists of buses and devices and collects those matching the vendor and a
 * known product. The pointers returned still belong to libusb.
 */
#include "lasers/usbsupport/OlderLaserProducts.h"

#include "lasers/usbsupport/Libusb01Api.h"

#include <algorithm>

std::vector<struct usb_device *> listOlderLasers(Libusb01Api &api, std::uint16_t vendorId)
{
    std::vector<struct usb_device *> found;
    if (vendorId == 0)
        return found;
    for (usb_bus *bus = api.busses(); bus; bus = bus->next) {
        for (struct usb_device *device = bus->devices; device; device = device->next) {
            // Widened before the shift so the vendor id fills the upper half: vendor 0x1234 with
            // product 0x1040 gives 0x12341040.
            const std::uint32_t key = (std::uint32_t(device->descriptor.idVendor) << 16) | device->descriptor.idProduct;
            const bool known = std::any_of(OlderLaserProductIds.begin(), OlderLaserProductIds.end(),
                                           [&](std::uint16_t product) { return key == ((std::uint32_t(vendorId) << 16) | product); });
            if (known)
                found.push_back(device);
        }
    }
    return found;
}
