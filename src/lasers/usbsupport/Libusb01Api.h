#pragma once

#include <usb.h>

// The libusb-0.1 calls the older laser back end makes, and nothing more.
// Production binds them to the real library; tests bind a simulated bus.
class Libusb01Api
{
public:
    virtual ~Libusb01Api() = default;

    virtual void init() = 0;
    virtual int findBusses() = 0;
    virtual int findDevices() = 0;
    virtual usb_bus *busses() = 0;
    virtual usb_dev_handle *open(struct usb_device *device) = 0;
    virtual int close(usb_dev_handle *handle) = 0;
    virtual int setConfiguration(usb_dev_handle *handle, int configuration) = 0;
    virtual int claimInterface(usb_dev_handle *handle, int interfaceNumber) = 0;
    // Both answer the bytes transferred, or a negative error.
    virtual int bulkWrite(usb_dev_handle *handle, int endpoint, const char *bytes, int size, int timeoutMs) = 0;
    virtual int bulkRead(usb_dev_handle *handle, int endpoint, char *bytes, int size, int timeoutMs) = 0;
};
