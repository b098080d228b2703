#pragma once

#include <libusb.h>

#include <sys/types.h>

// The libusb-1.0 calls the current laser back end makes, and nothing more.
// Production binds them to the real library; tests bind a simulated bus.
class Libusb1Api
{
public:
    virtual ~Libusb1Api() = default;

    virtual int init(libusb_context **context) = 0;
    virtual void exit(libusb_context *context) = 0;
    virtual void setLogLevel(libusb_context *context, int level) = 0;
    // Installs, for the whole process, a log callback that drops every message.
    virtual void silenceLog() = 0;
    virtual ssize_t getDeviceList(libusb_context *context, libusb_device ***list) = 0;
    virtual void freeDeviceList(libusb_device **list, int unrefDevices) = 0;
    virtual libusb_device *refDevice(libusb_device *device) = 0;
    virtual void unrefDevice(libusb_device *device) = 0;
    virtual int getDeviceDescriptor(libusb_device *device, libusb_device_descriptor *descriptor) = 0;
    virtual int busNumber(libusb_device *device) = 0;
    virtual int deviceAddress(libusb_device *device) = 0;
    virtual int open(libusb_device *device, libusb_device_handle **handle) = 0;
    virtual void close(libusb_device_handle *handle) = 0;
    virtual int setConfiguration(libusb_device_handle *handle, int configuration) = 0;
    virtual int claimInterface(libusb_device_handle *handle, int interfaceNumber) = 0;
    virtual int controlTransfer(libusb_device_handle *handle, unsigned char requestType, unsigned char request,
                                unsigned short value, unsigned short index, unsigned char *data,
                                unsigned short length, unsigned int timeoutMs) = 0;
    virtual int bulkTransfer(libusb_device_handle *handle, unsigned char endpoint, unsigned char *data, int length,
                             int *transferred, unsigned int timeoutMs) = 0;
};
