#pragma once

#include "lasers/usbsupport/LaserSleeper.h"
#include "lasers/usbsupport/Libusb01Api.h"
#include "lasers/VeltraUSBLaser/Libusb1Api.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// One transfer of a laser's reply: arrives=false is a read that times out.
struct SimTransfer
{
    bool arrives = true;
    std::vector<std::uint8_t> bytes;
};
using SimReply = std::vector<SimTransfer>;

// A device on the simulated bus, with its ids, string descriptor 2, scripted
// replies per command byte and faults on demand.
struct SimLaser
{
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    int bus = 1;
    int address = 1;
    std::vector<std::uint8_t> stringDescriptor2; // empty: the string request fails
    bool descriptorFails = false;
    bool openFails = false;
    bool configureFails = false;
    bool claimFails = false;
    bool writeFails = false;
    bool closeFails = false;
    std::map<std::uint8_t, SimReply> replies;                 // every time the command is sent
    std::map<std::uint8_t, std::deque<SimReply>> onceReplies; // used first, one per request

    // Persistent reply of one transfer.
    void answer(std::uint8_t command, std::vector<std::uint8_t> bytes) { replies[command] = {{true, std::move(bytes)}}; }
    void answer(std::uint8_t command, SimReply reply) { replies[command] = std::move(reply); }
    void silent(std::uint8_t command) { replies[command] = {{false, {}}}; }
    void answerOnce(std::uint8_t command, SimReply reply) { onceReplies[command].push_back(std::move(reply)); }

    // Runtime state.
    std::deque<SimTransfer> pending;
    int references = 0;
    struct usb_device record01 {};
};

// "LASER ..." style product string as a string descriptor (UTF-16LE).
std::vector<std::uint8_t> stringDescriptor(const std::string &ascii);
// A hex text of bytes: "A4 08 00".
std::string hexBytes(const std::uint8_t *data, std::size_t size);
std::string hexBytes(const std::vector<std::uint8_t> &bytes);

// A simulated USB bus behind both libusb layers, and the sleeper that records
// waits. Everything that happens is appended to one log, in order:
// "open 1:5", "close 1:5", "ctrl", "config 1", "claim 0", "out A4 08 ...", "in 64", "pause 50".
class SimulatedUsbBus : public Libusb1Api, public Libusb01Api, public LaserSleeper
{
public:
    SimulatedUsbBus();
    ~SimulatedUsbBus() override;

    SimLaser &addDevice(std::uint16_t vendorId, std::uint16_t productId);
    // A current laser: product 0x2100, product string "USB LASER", handshake answered.
    SimLaser &addCurrentLaser(std::uint16_t vendorId);

    std::vector<std::string> log;
    // The log entries written after the mark (an earlier log.size()).
    std::vector<std::string> logSince(std::size_t mark) const
    {
        return std::vector<std::string>(log.begin() + static_cast<long>(mark), log.end());
    }
    bool initFails = false;
    bool deviceListFails = false;
    std::vector<std::string> requests() const;         // the "out" entries, without the prefix
    std::vector<std::string> entries(const std::string &prefix) const;
    int openHandles() const { return static_cast<int>(m_handles.size()); }
    int contexts() const { return m_contexts; }
    int logLevel = -1;
    // The time-outs the libusb-0.1 bulk transfers were given.
    std::set<int> transferTimeouts01;
    bool logSilenced = false;
    const std::vector<std::unique_ptr<SimLaser>> &devices() const { return m_devices; }

    // Libusb1Api
    int init(libusb_context **context) override;
    void exit(libusb_context *context) override;
    void setLogLevel(libusb_context *context, int level) override;
    void silenceLog() override;
    ssize_t getDeviceList(libusb_context *context, libusb_device ***list) override;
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

    // Libusb01Api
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

    // LaserSleeper
    void sleepMs(int milliseconds) override;

private:
    struct Handle
    {
        SimLaser *laser;
    };
    SimLaser *laserOf(libusb_device *device) const;
    Handle *handleOf(const void *handle) const;
    std::string where(const SimLaser *laser) const;
    void write(SimLaser &laser, const std::uint8_t *data, int length);
    // Answers the bytes delivered, or -1 (nothing arrived) / -2 (more than fitted).
    int read(SimLaser &laser, std::uint8_t *data, int length, int &delivered);

    std::vector<std::unique_ptr<SimLaser>> m_devices;
    std::set<Handle *> m_handles;
    std::map<int, std::unique_ptr<usb_bus>> m_busses;
    int m_contexts = 0;
    int m_nextAddress = 2;
};
