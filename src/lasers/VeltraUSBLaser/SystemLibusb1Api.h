/*
 * Declares the class that puts the Libusb1Api interface on top of the real library. It keeps no
 * data of its own: contexts, devices and handles belong to the caller and come in with each call.
 * A context from init comes first and goes back to exit last, after its handles are closed and its
 * device lists freed.
 */
#pragma once

#include "lasers/VeltraUSBLaser/Libusb1Api.h"

// Libusb1Api over the real libusb-1.0.
class SystemLibusb1Api final : public Libusb1Api
{
public:
    int init(libusb_context **context) override;
    void exit(libusb_context *context) override;
    void setLogLevel(libusb_context *context, int level) override;
    void silenceLog() override;
    ssize_t getDeviceList(libusb_context *context, libusb_device ***list) override;
    // A nonzero unrefDevices also drops one reference per listed device, so a device needed after
    // this call must first go through refDevice.
    void freeDeviceList(libusb_device **list, int unrefDevices) override;
    libusb_device *refDevice(libusb_device *device) override;
    void unrefDevice(libusb_device *device) override;
    int getDeviceDescriptor(libusb_device *device, libusb_device_descriptor *descriptor) override;
    int busNumber(libusb_device *device) override;
    int deviceAddress(libusb_device *device) override;
    int open(libusb_device *device, libusb_device_handle **handle) override;
    void close(libusb_device_handle *handle) override;
    int setConfiguration(libusb_device_handle *handle, int configuration) override;
    int claimInterface(libusb_device_handle *handle, int interfaceNumber) override;
    int controlTransfer(libusb_device_handle *handle, unsigned char requestType, unsigned char request,
                        unsigned short value, unsigned short index, unsigned char *data, unsigned short length,
                        unsigned int timeoutMs) override;
    int bulkTransfer(libusb_device_handle *handle, unsigned char endpoint, unsigned char *data, int length,
                     int *transferred, unsigned int timeoutMs) override;
};
