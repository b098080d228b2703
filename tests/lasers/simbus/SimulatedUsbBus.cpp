/*
 * Simulates USB lasers in memory behind both the libusb-1.0 and the libusb-0.1 style of calls,
 * which share one set of devices, handles and log. A bulk write queues the scripted reply for the
 * request's first byte on the laser, and each later bulk read takes one transfer from that queue.
 * Bus activity is logged as short texts, so tests can compare exact sequences. Failures come from
 * flags on the individual laser or on the bus. For the 0.1 calls, findDevices must run before
 * busses, because it builds the linked lists that callers walk.
 */
#include "SimulatedUsbBus.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
// Only a non-null marker: the functions here ignore their context argument, so the address is
// never dereferenced.
libusb_context *const kContext = reinterpret_cast<libusb_context *>(0x1000);
}

// Builds a USB string descriptor: total length, type 0x03, then each character as a 16-bit
// little-endian unit. "AB" becomes 06 03 41 00 42 00. The length must fit one byte, so 126
// characters (254 bytes) is the longest usable text.
std::vector<std::uint8_t> stringDescriptor(const std::string &ascii)
{
    std::vector<std::uint8_t> d{static_cast<std::uint8_t>(2 + 2 * ascii.size()), 0x03};
    for (char c : ascii) {
        d.push_back(static_cast<std::uint8_t>(c));
        d.push_back(0x00);
    }
    return d;
}

std::string hexBytes(const std::uint8_t *data, std::size_t size)
{
    std::string text;
    // Room for a space, two digits and the terminating zero.
    char b[4];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", data[i]);
        text += b;
    }
    return text;
}

std::string hexBytes(const std::vector<std::uint8_t> &bytes) { return hexBytes(bytes.data(), bytes.size()); }

SimulatedUsbBus::SimulatedUsbBus() = default;

SimulatedUsbBus::~SimulatedUsbBus()
{
    // Handles that were never closed are still owned by the set, so they are freed here.
    for (Handle *h : m_handles)
        delete h;
}

// The ids are stored twice, since the 1.0 calls read them from the laser and the 0.1 calls from
// record01. Each laser is allocated separately, so the returned reference stays valid when more
// devices are added.
SimLaser &SimulatedUsbBus::addDevice(std::uint16_t vendorId, std::uint16_t productId)
{
    auto laser = std::make_unique<SimLaser>();
    laser->vendorId = vendorId;
    laser->productId = productId;
    laser->bus = 1;
    laser->address = m_nextAddress++;
    laser->record01.descriptor.idVendor = vendorId;
    laser->record01.descriptor.idProduct = productId;
    laser->record01.devnum = static_cast<std::uint8_t>(laser->address);
    m_devices.push_back(std::move(laser));
    return *m_devices.back();
}

// Adds a laser that already serves a string descriptor to controlTransfer and answers command 0xDE
// with 0xDF; one made by addDevice alone has to be scripted by the test.
SimLaser &SimulatedUsbBus::addCurrentLaser(std::uint16_t vendorId)
{
    SimLaser &laser = addDevice(vendorId, 0x2100);
    laser.stringDescriptor2 = stringDescriptor("USB LASER");
    laser.answer(0xDE, std::vector<std::uint8_t>{0xDF});
    return laser;
}

// Matches by prefix and keeps log order, so the caller chooses how narrow the match is: "open"
// finds every open, "open 1:2" those of one device and of addresses that start with 2.
std::vector<std::string> SimulatedUsbBus::entries(const std::string &prefix) const
{
    std::vector<std::string> out;
    for (const std::string &e : log) {
        if (e.compare(0, prefix.size(), prefix) == 0)
            out.push_back(e);
    }
    return out;
}

std::vector<std::string> SimulatedUsbBus::requests() const
{
    std::vector<std::string> out;
    // Cutting the four characters of "out " leaves just the hex bytes of the request.
    for (const std::string &e : entries("out "))
        out.push_back(e.substr(4));
    return out;
}

std::string SimulatedUsbBus::where(const SimLaser *laser) const
{
    return std::to_string(laser->bus) + ":" + std::to_string(laser->address);
}

// Device pointers are SimLaser addresses cast in getDeviceList. Nothing is looked up here, so only
// pointers from that list may be passed.
SimLaser *SimulatedUsbBus::laserOf(libusb_device *device) const
{
    return reinterpret_cast<SimLaser *>(device);
}

// Compares the pointer with the set of open handles without dereferencing it, so a closed or
// unknown handle gives null.
SimulatedUsbBus::Handle *SimulatedUsbBus::handleOf(const void *handle) const
{
    auto *h = static_cast<Handle *>(const_cast<void *>(handle));
    return m_handles.count(h) ? h : nullptr;
}

void SimulatedUsbBus::write(SimLaser &laser, const std::uint8_t *data, int length)
{
    log.push_back("out " + hexBytes(data, static_cast<std::size_t>(length)));
    // A new request discards whatever was left unread from the previous one, so a late read never
    // gets an old reply.
    laser.pending.clear();
    if (length <= 0)
        return;
    const std::uint8_t command = data[0];
    SimReply reply;
    auto once = laser.onceReplies.find(command);
    // One-time replies for a command are used first, in order, and then the standing reply. With
    // neither, the queue stays empty and the next read times out.
    if (once != laser.onceReplies.end() && !once->second.empty()) {
        reply = once->second.front();
        once->second.pop_front();
    } else if (laser.replies.count(command)) {
        reply = laser.replies[command];
    }
    laser.pending.assign(reply.begin(), reply.end());
}

// Takes at most one transfer per call. Returns the byte count, -1 when nothing arrives, or -2 when
// the transfer is larger than the buffer; the callers turn these into the error codes of their own
// libusb version.
int SimulatedUsbBus::read(SimLaser &laser, std::uint8_t *data, int length, int &delivered)
{
    log.push_back("in " + std::to_string(length));
    delivered = 0;
    if (laser.pending.empty())
        return -1;
    SimTransfer t = laser.pending.front();
    // Removed before the arrival check, so a transfer marked as not arriving costs one timed-out
    // read and the next read moves on to the one behind it.
    laser.pending.pop_front();
    if (!t.arrives)
        return -1;
    delivered = std::min<int>(length, static_cast<int>(t.bytes.size()));
    std::memcpy(data, t.bytes.data(), static_cast<std::size_t>(delivered));
    // With a 64-byte buffer and a 70-byte transfer, 64 bytes are copied, delivered is 64 and the
    // result is -2; the other 6 are lost.
    return static_cast<int>(t.bytes.size()) > length ? -2 : delivered;
}

// ---- libusb-1.0 ----

int SimulatedUsbBus::init(libusb_context **context)
{
    log.push_back("init");
    if (initFails)
        return LIBUSB_ERROR_OTHER;
    // Counts only successful initialisations, while the log entry above is written for failed ones
    // too. exit takes one off again.
    ++m_contexts;
    *context = kContext;
    return 0;
}

void SimulatedUsbBus::exit(libusb_context *)
{
    log.push_back("exit");
    --m_contexts;
}

void SimulatedUsbBus::setLogLevel(libusb_context *, int level) { logLevel = level; }
void SimulatedUsbBus::silenceLog() { logSilenced = true; }

// Returns the device count without the closing null entry. Each listed device gains a reference,
// which freeDeviceList drops only when asked to; otherwise the caller must release it through
// unrefDevice.
ssize_t SimulatedUsbBus::getDeviceList(libusb_context *, libusb_device ***list)
{
    if (deviceListFails)
        return LIBUSB_ERROR_NO_MEM;
    auto **array = new libusb_device *[m_devices.size() + 1];
    for (std::size_t i = 0; i < m_devices.size(); ++i) {
        array[i] = reinterpret_cast<libusb_device *>(m_devices[i].get());
        ++m_devices[i]->references;
    }
    array[m_devices.size()] = nullptr;
    *list = array;
    return static_cast<ssize_t>(m_devices.size());
}

void SimulatedUsbBus::freeDeviceList(libusb_device **list, int unrefDevices)
{
    if (unrefDevices) {
        for (libusb_device **d = list; *d; ++d)
            --laserOf(*d)->references;
    }
    delete[] list;
}

libusb_device *SimulatedUsbBus::refDevice(libusb_device *device)
{
    ++laserOf(device)->references;
    return device;
}

void SimulatedUsbBus::unrefDevice(libusb_device *device) { --laserOf(device)->references; }

int SimulatedUsbBus::getDeviceDescriptor(libusb_device *device, libusb_device_descriptor *descriptor)
{
    const SimLaser *laser = laserOf(device);
    if (laser->descriptorFails)
        return LIBUSB_ERROR_IO;
    std::memset(descriptor, 0, sizeof *descriptor);
    descriptor->idVendor = laser->vendorId;
    descriptor->idProduct = laser->productId;
    return 0;
}

int SimulatedUsbBus::busNumber(libusb_device *device) { return laserOf(device)->bus; }
int SimulatedUsbBus::deviceAddress(libusb_device *device) { return laserOf(device)->address; }

int SimulatedUsbBus::open(libusb_device *device, libusb_device_handle **handle)
{
    SimLaser *laser = laserOf(device);
    // Logged before the failure check, so refused attempts show up as well. Each success creates a
    // separate handle, even for a laser that is already open.
    log.push_back("open " + where(laser));
    if (laser->openFails)
        return LIBUSB_ERROR_ACCESS;
    auto *h = new Handle{laser};
    m_handles.insert(h);
    *handle = reinterpret_cast<libusb_device_handle *>(h);
    return 0;
}

void SimulatedUsbBus::close(libusb_device_handle *handle)
{
    Handle *h = handleOf(handle);
    if (!h) {
        log.push_back("close unknown handle");
        return;
    }
    log.push_back("close " + where(h->laser));
    // The handle leaves the set before it is deleted, so handleOf rejects it from then on.
    m_handles.erase(h);
    delete h;
}

int SimulatedUsbBus::setConfiguration(libusb_device_handle *handle, int configuration)
{
    log.push_back("config " + std::to_string(configuration));
    Handle *h = handleOf(handle);
    return (!h || h->laser->configureFails) ? LIBUSB_ERROR_BUSY : 0;
}

int SimulatedUsbBus::claimInterface(libusb_device_handle *handle, int interfaceNumber)
{
    log.push_back("claim " + std::to_string(interfaceNumber));
    Handle *h = handleOf(handle);
    return (!h || h->laser->claimFails) ? LIBUSB_ERROR_BUSY : 0;
}

int SimulatedUsbBus::controlTransfer(libusb_device_handle *handle, unsigned char requestType, unsigned char request,
                                     unsigned short value, unsigned short index, unsigned char *data,
                                     unsigned short length, unsigned int timeoutMs)
{
    char text[80];
    std::snprintf(text, sizeof text, "ctrl %02X %02X %04X %04X %u %u", requestType, request, value, index, length,
                  timeoutMs);
    log.push_back(text);
    Handle *h = handleOf(handle);
    // Whatever the request asks for, the answer is the laser's string descriptor, cut to the
    // caller's length. A laser without one returns a pipe error, as a device does when it stalls a
    // request.
    if (!h || h->laser->stringDescriptor2.empty())
        return LIBUSB_ERROR_PIPE;
    const auto n = std::min<std::size_t>(length, h->laser->stringDescriptor2.size());
    std::memcpy(data, h->laser->stringDescriptor2.data(), n);
    return static_cast<int>(n);
}

int SimulatedUsbBus::bulkTransfer(libusb_device_handle *handle, unsigned char endpoint, unsigned char *data,
                                  int length, int *transferred, unsigned int timeoutMs)
{
    *transferred = 0;
    Handle *h = handleOf(handle);
    if (!h)
        return LIBUSB_ERROR_NO_DEVICE;
    // libusb treats a timeout of 0 as no limit. The marker in the log lets tests prove that no
    // transfer could hang.
    if (timeoutMs == 0)
        log.push_back("unbounded wait");
    if (endpoint == 0x01) {
        // A failed write never reaches write(), so the request bytes are not logged and replies
        // already pending stay queued.
        if (h->laser->writeFails) {
            log.push_back("out failed");
            return LIBUSB_ERROR_TIMEOUT;
        }
        write(*h->laser, data, length);
        *transferred = length;
        return 0;
    }
    if (endpoint != 0x81)
        return LIBUSB_ERROR_INVALID_PARAM;
    int delivered = 0;
    const int r = read(*h->laser, data, length, delivered);
    *transferred = delivered;
    if (r == -1)
        return LIBUSB_ERROR_TIMEOUT;
    // The delivered count has already been stored, so the caller sees how much fitted along with
    // the overflow error.
    if (r == -2)
        return LIBUSB_ERROR_OVERFLOW;
    return 0;
}

// ---- libusb-0.1 ----

void SimulatedUsbBus::init() { log.push_back("init01"); }
int SimulatedUsbBus::findBusses() { return 0; }

int SimulatedUsbBus::findDevices()
{
    // Rebuild the bus list from the devices; the records keep their addresses.
    for (auto &entry : m_busses)
        entry.second->devices = nullptr;
    // Each record's links are reset before it is appended, as they may still point at neighbours
    // from the last call. Walking to the tail keeps the devices of a bus in the order they were
    // added.
    for (auto &laser : m_devices) {
        std::unique_ptr<usb_bus> &bus = m_busses[laser->bus];
        if (!bus) {
            bus = std::make_unique<usb_bus>();
            std::snprintf(bus->dirname, sizeof bus->dirname, "%03d", laser->bus);
            bus->location = static_cast<std::uint32_t>(laser->bus);
        }
        struct usb_device &record = laser->record01;
        record.bus = bus.get();
        record.next = nullptr;
        record.prev = nullptr;
        if (!bus->devices) {
            bus->devices = &record;
        } else {
            struct usb_device *last = bus->devices;
            while (last->next)
                last = last->next;
            last->next = &record;
            record.prev = last;
        }
    }
    usb_bus *previous = nullptr;
    // Links the buses in the container's own iteration order, so the first entry, which busses()
    // returns, is the head with no predecessor.
    for (auto &entry : m_busses) {
        entry.second->prev = previous;
        entry.second->next = nullptr;
        if (previous)
            previous->next = entry.second.get();
        previous = entry.second.get();
    }
    return 0;
}

usb_bus *SimulatedUsbBus::busses() { return m_busses.empty() ? nullptr : m_busses.begin()->second.get(); }

// Finds the laser by the address of its record, not by its ids, so a copied usb_device gives null
// and leaves no log entry.
usb_dev_handle *SimulatedUsbBus::open(struct usb_device *device)
{
    SimLaser *laser = nullptr;
    for (auto &d : m_devices) {
        if (&d->record01 == device)
            laser = d.get();
    }
    if (!laser)
        return nullptr;
    log.push_back("open " + where(laser));
    if (laser->openFails)
        return nullptr;
    auto *h = new Handle{laser};
    m_handles.insert(h);
    return reinterpret_cast<usb_dev_handle *>(h);
}

int SimulatedUsbBus::close(usb_dev_handle *handle)
{
    Handle *h = handleOf(handle);
    if (!h) {
        log.push_back("close unknown handle");
        return -1;
    }
    log.push_back("close " + where(h->laser));
    // Read before the handle is deleted, since the laser is reached through it. The handle is gone
    // whether or not the close reports failure.
    const bool fails = h->laser->closeFails;
    m_handles.erase(h);
    delete h;
    return fails ? -5 : 0;
}

int SimulatedUsbBus::setConfiguration(usb_dev_handle *handle, int configuration)
{
    log.push_back("config " + std::to_string(configuration));
    Handle *h = handleOf(handle);
    return (!h || h->laser->configureFails) ? -16 : 0;
}

int SimulatedUsbBus::claimInterface(usb_dev_handle *handle, int interfaceNumber)
{
    log.push_back("claim " + std::to_string(interfaceNumber));
    Handle *h = handleOf(handle);
    return (!h || h->laser->claimFails) ? -16 : 0;
}

// Either the full size or a negative error is returned; there are no partial writes. A dead handle
// or wrong endpoint is refused before the timeout is recorded or anything is logged.
int SimulatedUsbBus::bulkWrite(usb_dev_handle *handle, int endpoint, const char *bytes, int size, int timeoutMs)
{
    Handle *h = handleOf(handle);
    if (!h || endpoint != 0x01)
        return -19;
    transferTimeouts01.insert(timeoutMs);
    if (timeoutMs == 0)
        log.push_back("unbounded wait");
    if (h->laser->writeFails) {
        log.push_back("out failed");
        return -110;
    }
    write(*h->laser, reinterpret_cast<const std::uint8_t *>(bytes), size);
    return size;
}

int SimulatedUsbBus::bulkRead(usb_dev_handle *handle, int endpoint, char *bytes, int size, int timeoutMs)
{
    Handle *h = handleOf(handle);
    if (!h || endpoint != 0x81)
        return -19;
    transferTimeouts01.insert(timeoutMs);
    if (timeoutMs == 0)
        log.push_back("unbounded wait");
    int delivered = 0;
    const int r = read(*h->laser, reinterpret_cast<std::uint8_t *>(bytes), size, delivered);
    if (r == -1)
        return -110; // timed out
    // This call has a single return value for count and error, so on overflow the number of bytes
    // copied is lost, unlike in bulkTransfer.
    if (r == -2)
        return -75;  // overflow
    return delivered;
}

// Records the pause without waiting, which keeps tests fast and lets them check where a pause
// falls between a request and its read.
void SimulatedUsbBus::sleepMs(int milliseconds) { log.push_back("pause " + std::to_string(milliseconds)); }
