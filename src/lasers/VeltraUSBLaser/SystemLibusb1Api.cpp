/*
 * Binds the Libusb1Api interface to the real libusb-1.0 library. Each method passes its arguments
 * to one library function and hands back its result unchanged, so error codes, reference counts
 * and ownership follow libusb's own rules. The class code here keeps no state: the context,
 * devices and handles belong to the caller, who must close the handles before ending the context.
 */
#include "lasers/VeltraUSBLaser/SystemLibusb1Api.h"

namespace {
// The library stays silent: libusb's own messages go nowhere.
void LIBUSB_CALL dropLogMessage(libusb_context *, enum libusb_log_level, const char *) {}
}

int SystemLibusb1Api::init(libusb_context **context) { return libusb_init(context); }
void SystemLibusb1Api::exit(libusb_context *context) { libusb_exit(context); }

void SystemLibusb1Api::setLogLevel(libusb_context *context, int level)
{
    libusb_set_option(context, LIBUSB_OPTION_LOG_LEVEL, level);
}

// No context is needed, because the global flag applies the callback to the whole process.
void SystemLibusb1Api::silenceLog() { libusb_set_log_cb(nullptr, dropLogMessage, LIBUSB_LOG_CB_GLOBAL); }

ssize_t SystemLibusb1Api::getDeviceList(libusb_context *context, libusb_device ***list)
{
    return libusb_get_device_list(context, list);
}

// A nonzero unrefDevices drops one reference on each listed device, so a device needed later must
// go through refDevice first.
void SystemLibusb1Api::freeDeviceList(libusb_device **list, int unrefDevices)
{
    libusb_free_device_list(list, unrefDevices);
}

libusb_device *SystemLibusb1Api::refDevice(libusb_device *device) { return libusb_ref_device(device); }
void SystemLibusb1Api::unrefDevice(libusb_device *device) { libusb_unref_device(device); }

int SystemLibusb1Api::getDeviceDescriptor(libusb_device *device, libusb_device_descriptor *descriptor)
{
    return libusb_get_device_descriptor(device, descriptor);
}

int SystemLibusb1Api::busNumber(libusb_device *device) { return libusb_get_bus_number(device); }
int SystemLibusb1Api::deviceAddress(libusb_device *device) { return libusb_get_device_address(device); }
int SystemLibusb1Api::open(libusb_device *device, libusb_device_handle **handle) { return libusb_open(device, handle); }
void SystemLibusb1Api::close(libusb_device_handle *handle) { libusb_close(handle); }

// Belongs before claimInterface: libusb refuses to change the configuration while interfaces are
// claimed.
int SystemLibusb1Api::setConfiguration(libusb_device_handle *handle, int configuration)
{
    return libusb_set_configuration(handle, configuration);
}

int SystemLibusb1Api::claimInterface(libusb_device_handle *handle, int interfaceNumber)
{
    return libusb_claim_interface(handle, interfaceNumber);
}

// Returns the number of bytes transferred, or a negative error code.
int SystemLibusb1Api::controlTransfer(libusb_device_handle *handle, unsigned char requestType, unsigned char request,
                                      unsigned short value, unsigned short index, unsigned char *data,
                                      unsigned short length, unsigned int timeoutMs)
{
    return libusb_control_transfer(handle, requestType, request, value, index, data, length, timeoutMs);
}

// Returns 0 or an error code; the byte count is in *transferred and may be above 0 even after a
// timeout.
int SystemLibusb1Api::bulkTransfer(libusb_device_handle *handle, unsigned char endpoint, unsigned char *data,
                                   int length, int *transferred, unsigned int timeoutMs)
{
    return libusb_bulk_transfer(handle, endpoint, data, length, transferred, timeoutMs);
}
