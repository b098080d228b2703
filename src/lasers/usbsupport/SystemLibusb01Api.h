/*
 * Declares the production binding of the libusb-0.1 calls. It has no fields of its own; the bus
 * and device lists live in libusb, so init, findBusses and findDevices must run before busses has
 * anything to show.
 */
#pragma once

#include "lasers/usbsupport/Libusb01Api.h"

// Libusb01Api over the real libusb-0.1 interface.
class SystemLibusb01Api final : public Libusb01Api
{
public:
    void init() override;
    int findBusses() override;
    int findDevices() override;
    usb_bus *busses() override;
    usb_dev_handle *open(struct usb_device *device) override;
    int close(usb_dev_handle *handle) override;
    int setConfiguration(usb_dev_handle *handle, int configuration) override;
    int claimInterface(usb_dev_handle *handle, int interfaceNumber) override;
    int bulkWrite(usb_dev_handle *handle, int endpoint, const char *bytes, int size, int timeoutMs) override;
    int bulkRead(usb_dev_handle *handle, int endpoint, char *bytes, int size, int timeoutMs) override;
};
