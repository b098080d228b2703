/*
 * Passes each call straight to one libusb-0.1 function and returns its result unchanged. Negative
 * error codes therefore reach the caller, which has to interpret them.
 */
#include "lasers/usbsupport/SystemLibusb01Api.h"

void SystemLibusb01Api::init() { usb_init(); }
int SystemLibusb01Api::findBusses() { return usb_find_busses(); }
// Looks only on the buses already found, so findBusses has to run first.
int SystemLibusb01Api::findDevices() { return usb_find_devices(); }
usb_bus *SystemLibusb01Api::busses() { return usb_get_busses(); }
usb_dev_handle *SystemLibusb01Api::open(struct usb_device *device) { return usb_open(device); }
int SystemLibusb01Api::close(usb_dev_handle *handle) { return usb_close(handle); }

int SystemLibusb01Api::setConfiguration(usb_dev_handle *handle, int configuration)
{
    return usb_set_configuration(handle, configuration);
}

// An interface must be claimed before bulk transfers on its endpoints.
int SystemLibusb01Api::claimInterface(usb_dev_handle *handle, int interfaceNumber)
{
    return usb_claim_interface(handle, interfaceNumber);
}

int SystemLibusb01Api::bulkWrite(usb_dev_handle *handle, int endpoint, const char *bytes, int size, int timeoutMs)
{
    return usb_bulk_write(handle, endpoint, bytes, size, timeoutMs);
}

int SystemLibusb01Api::bulkRead(usb_dev_handle *handle, int endpoint, char *bytes, int size, int timeoutMs)
{
    return usb_bulk_read(handle, endpoint, bytes, size, timeoutMs);
}
