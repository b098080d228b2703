/*
 * Drives lasers on the USB bus through a module object that keeps the device list, the open
 * handles and the emitting marks by index. Public calls check that the index is open, send a
 * request with exchange or commandReply, and turn the number of bytes received into a result: 1
 * for a reply, 3 for none, 2 for a device that is not open. Replies carry no frame here, so their
 * data start at byte 0. One recursive mutex covers a request together with its reply. A bus chosen
 * with setInstanceBus has to be set before the first call of instance().
 */
#include "accessories/lasers/UsbLaser.h"

#include "lasers/common/LaserCodec.h"
#include "accessories/lasers/LaserLog.h"
#include "lasers/usbsupport/LaserVendorId.h"
#include "lasers/usbsupport/SystemLibusb01Api.h"
#include "lasers/lxlaser/USBModule.h"

#include <QCoreApplication>

#include <atomic>
#include <cmath>
#include <cstring>

using LxLaser::USBModule;

namespace {

// Size of the reply buffers below; receive gets a bare pointer without a length, so a smaller
// buffer must not be passed.
constexpr int ReplySize = USBModule::ReplySize;

// A failed exchange gives -1, which would turn into a huge length as an unsigned size; here it
// becomes an empty reply.
LaserReply replyOf(const std::uint8_t *bytes, int size)
{
    return LaserReply {bytes, std::size_t(size > 0 ? size : 0)};
}

// The bus for the process-wide driver; null selects the system's library. The pointer is not
// owned: nothing here deletes it, and instance() dereferences it later.
std::atomic<Libusb01Api *> instanceBus {nullptr};
std::atomic<bool> instanceMade {false};

} // namespace

// False once instance() has begun making the driver, because the bus is read only then and a later
// change would have no effect.
bool UsbLaser::setInstanceBus(Libusb01Api *api)
{
    if (instanceMade.load())
        return false;
    instanceBus.store(api);
    return true;
}

UsbLaser &UsbLaser::instance()
{
    // Never destroyed; application quit switches it off and closes it.
    static UsbLaser *const driver = [] {
        // Set before the bus is read, so that a call of setInstanceBus coming after the read is
        // told false.
        instanceMade.store(true);
        Libusb01Api *api = instanceBus.load();
        // The system interface is constructed only when no other bus was given; being static, it
        // stays alive after this function returns.
        if (!api) {
            static SystemLibusb01Api system;
            api = &system;
        }
        auto *created = new UsbLaser(*api, laserVendorId());
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [created] { created->switchOffAndCloseAll(); },
                             Qt::DirectConnection);
        return created;
    }();
    return *driver;
}

UsbLaser::UsbLaser(Libusb01Api &api, std::uint16_t vendorId) : module(std::make_unique<USBModule>(api, vendorId)) {}

UsbLaser::~UsbLaser()
{
    switchOffAndCloseAll();
}

// The module does the work; the lock makes the switch-off wait for a request that is still reading
// its reply.
void UsbLaser::switchOffAndCloseAll()
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    module->endSession();
}

// Returns the count from receive, or -1 when the request did not go out. The caller holds the
// mutex and provides ReplySize bytes. The size is not checked against the request's capacity;
// callers pass a single command byte or a request built by the codec.
int UsbLaser::exchange(int index, const std::uint8_t *request, int size, std::uint8_t *reply)
{
    LaserRequest r;
    std::memcpy(r.bytes.data(), request, std::size_t(size));
    r.size = std::size_t(size);
    if (module->send(index, r) <= 0) {
        // The callers' buffers are uninitialised, so they are zeroed when no reply will be read
        // into them.
        std::memset(reply, 0, ReplySize);
        return -1;
    }
    return module->receive(index, reply);
}

// For requests that are a command byte without data.
int UsbLaser::commandReply(int index, std::uint8_t command, std::uint8_t *reply)
{
    return exchange(index, &command, 1, reply);
}

int UsbLaser::enumerateDevices()
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    // Switches off and closes whatever the previous list held.
    return module->enumerate();
}

// An index that is not listed gives 2 and a device that cannot be opened 0. A device already open
// is switched off, closed and opened afresh, whereas the serial driver keeps its open port.
int UsbLaser::openDevice(int index)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (!module->isListed(index))
        return 2;
    if (module->isOpen(index)) {
        qCDebug(laserLog) << "USB device maybe opened before!!!";
        // The old handle would be lost otherwise, and with it the way to switch the laser off.
        if (module->isEmitting(index)) {
            std::uint8_t reply[ReplySize];
            commandReply(index, static_cast<std::uint8_t>(LaserCommand::EmissionOff), reply);
        }
        // The mark belongs to the handle being closed; the new one starts as not emitting.
        module->markEmitting(index, false);
        module->close(index);
    }
    if (!module->open(index))
        return 0;
    std::uint8_t reply[ReplySize];
    const int received = commandReply(index, static_cast<std::uint8_t>(LaserCommand::GetSwitchPosition), reply);
    // The device stays open without a reply, at position 0, or when it has no switch; another
    // position closes it again and gives 2.
    if (received <= 0 || reply[0] == 0x00 || reply[0] == LaserNoSwitchPosition)
        return 1;
    module->close(index);
    return 2;
}

int UsbLaser::closeDevice(int index)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (!module->isOpen(index))
        return 2;
    // The off needs the handle, so it goes out before close; its reply is not examined.
    if (module->isEmitting(index)) {
        std::uint8_t reply[ReplySize];
        commandReply(index, static_cast<std::uint8_t>(LaserCommand::EmissionOff), reply);
    }
    module->markEmitting(index, false);
    return module->close(index) ? 1 : 0;
}

bool UsbLaser::isDeviceOpen(int index)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    return module->isOpen(index);
}

namespace {

// For a setter, one received byte is enough, whatever its value: 1 byte gives 1, while 0 or -1
// gives 3. The serial driver, in contrast, wants an acknowledgement value.
int requestResult(int received)
{
    return received > 0 ? 1 : 3;
}

} // namespace

int UsbLaser::setLaserEnable(int index, bool on)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (!module->isOpen(index))
        return 2;
    std::uint8_t reply[ReplySize];
    const auto command = on ? LaserCommand::EmissionOn : LaserCommand::EmissionOff;
    const int received = commandReply(index, static_cast<std::uint8_t>(command), reply);
    // An on that went out may have taken effect even without an answer.
    if (on && received >= 0)
        module->markEmitting(index, true);
    if (!on && received > 0)
        module->markEmitting(index, false);
    return requestResult(received);
}

int UsbLaser::setLaserPower(int index, double power)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (!module->isOpen(index))
        return 2;
    // The open check comes first, so a bad number on a closed device gives 2. Negative power is
    // raised to 0 below, which NaN and infinity must not reach.
    if (!std::isfinite(power))
        return 3;
    const LaserRequest request = LaserCodec::setPower(std::max(power, 0.0), LaserRequestForm::OlderUsb);
    std::uint8_t reply[ReplySize];
    return requestResult(exchange(index, request.data(), int(request.size), reply));
}

int UsbLaser::setLaserVoltage(int index, double)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    return module->isOpen(index) ? 1 : 2;
}

int UsbLaser::setLaserPowerCoef(int index, const double coef[8])
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (!module->isOpen(index))
        return 2;
    // Checked after the open test, in the same order as the other calls, so a closed device gives
    // 2 even with a null array.
    if (!coef)
        return 3;
    const LaserRequest request = LaserCodec::coefficients(LaserCommand::SetPowerCoef, coef, LaserRequestForm::OlderUsb);
    std::uint8_t reply[ReplySize];
    return requestResult(exchange(index, request.data(), int(request.size), reply));
}

int UsbLaser::setLaserVoltageCoef(int index, const double coef[8])
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (!module->isOpen(index))
        return 2;
    if (!coef)
        return 3;
    const LaserRequest request =
        LaserCodec::coefficients(LaserCommand::SetVoltageCoef, coef, LaserRequestForm::OlderUsb);
    std::uint8_t reply[ReplySize];
    return requestResult(exchange(index, request.data(), int(request.size), reply));
}

int UsbLaser::setLaserFactoryInfo(int index, const FACTORY_INFORMATION &record)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (!module->isOpen(index))
        return 2;
    const LaserRequest request = LaserCodec::setFactoryInfo(record, LaserRequestForm::OlderUsb);
    std::uint8_t reply[ReplySize];
    return requestResult(exchange(index, request.data(), int(request.size), reply));
}

// Common start of the queries, expanded into the method itself: it uses the names index and mutex,
// may return from the method, and leaves guard and reply declared. It must not be wrapped in a
// block, since the lock would then end before the request is sent. The buffer is uninitialised
// until commandReply has run.
#define TARVEX_USB_GETTER_PROLOGUE(out)                                                                         \
    std::lock_guard<std::recursive_mutex> guard(mutex);                                                         \
    if (!module->isOpen(index))                                                                                 \
        return 2;                                                                                               \
    if (!(out))                                                                                                 \
        return 3;                                                                                               \
    std::uint8_t reply[ReplySize];

int UsbLaser::getLaserStatus(int index, unsigned char *status)
{
    TARVEX_USB_GETTER_PROLOGUE(status)
    const int received = commandReply(index, static_cast<std::uint8_t>(LaserCommand::GetStatus), reply);
    if (received <= 0)
        return 3;
    *status = reply[0];
    return 1;
}

namespace {

// The arguments are evaluated before the call, so commandReply, written as the first argument by
// the callers, has filled the buffer by the time it is read here. Without a reply the output keeps
// its old value.
int doubleFrom(int received, const std::uint8_t *reply, double *out)
{
    if (received <= 0)
        return 3;
    *out = LaserCodec::float64At(replyOf(reply, received), 0);
    return 1;
}

} // namespace

int UsbLaser::getLaserPower(int index, double *power)
{
    TARVEX_USB_GETTER_PROLOGUE(power)
    return doubleFrom(commandReply(index, static_cast<std::uint8_t>(LaserCommand::GetPower), reply), reply, power);
}

int UsbLaser::getLaserVoltage(int index, double *volts)
{
    TARVEX_USB_GETTER_PROLOGUE(volts)
    return doubleFrom(commandReply(index, static_cast<std::uint8_t>(LaserCommand::GetVoltage), reply), reply, volts);
}

int UsbLaser::getLaserTECTemperature(int index, double *celsius)
{
    TARVEX_USB_GETTER_PROLOGUE(celsius)
    return doubleFrom(commandReply(index, static_cast<std::uint8_t>(LaserCommand::GetTECTemperature), reply), reply,
                      celsius);
}

int UsbLaser::getLaserBoxTemperature(int index, double *celsius)
{
    TARVEX_USB_GETTER_PROLOGUE(celsius)
    return doubleFrom(commandReply(index, static_cast<std::uint8_t>(LaserCommand::GetBottomTemperature), reply),
                      reply, celsius);
}

int UsbLaser::getLaserPowerCoef(int index, double coef[8])
{
    TARVEX_USB_GETTER_PROLOGUE(coef)
    const int received = commandReply(index, static_cast<std::uint8_t>(LaserCommand::GetPowerCoef), reply);
    // The caller's coefficients are left alone when nothing came.
    if (received <= 0)
        return 3;
    // The view covers just the bytes received, not the rest of the uninitialised buffer.
    LaserCodec::coefficientsFrom(replyOf(reply, received), coef);
    return 1;
}

int UsbLaser::getLaserVoltageCoef(int index, double coef[8])
{
    TARVEX_USB_GETTER_PROLOGUE(coef)
    const int received = commandReply(index, static_cast<std::uint8_t>(LaserCommand::GetVoltageCoef), reply);
    if (received <= 0)
        return 3;
    LaserCodec::coefficientsFrom(replyOf(reply, received), coef);
    return 1;
}

// These four give zeros and 3 when no reply byte came, as the older laser library does.
int UsbLaser::getLaserPowerRange(int index, int *min, int *max)
{
    // Joining both pointers in one condition makes either being null give 3.
    TARVEX_USB_GETTER_PROLOGUE(min && max)
    const int received = commandReply(index, static_cast<std::uint8_t>(LaserCommand::GetPowerRange), reply);
    std::int32_t first = 0, second = 0;
    LaserCodec::powerRangeFrom(replyOf(reply, received), &first, &second);
    *min = first;
    *max = second;
    return received > 0 ? 1 : 3;
}

int UsbLaser::getLaserModule(int index, char *text)
{
    TARVEX_USB_GETTER_PROLOGUE(text)
    const int received = commandReply(index, static_cast<std::uint8_t>(LaserCommand::GetModule), reply);
    // Decoded even when nothing was received; the view is then empty, so stale buffer bytes are
    // not taken for text.
    LaserCodec::textFrom(replyOf(reply, received), text);
    return received > 0 ? 1 : 3;
}

int UsbLaser::getLaserSerialNumber(int index, char *serial)
{
    TARVEX_USB_GETTER_PROLOGUE(serial)
    const int received = commandReply(index, static_cast<std::uint8_t>(LaserCommand::GetSerialNumber), reply);
    LaserCodec::textFrom(replyOf(reply, received), serial);
    return received > 0 ? 1 : 3;
}

// The number is read as a binary double at byte 0, unlike the serial reply, which carries it as
// text.
int UsbLaser::getLaserWavelength(int index, double *nm)
{
    TARVEX_USB_GETTER_PROLOGUE(nm)
    const int received = commandReply(index, static_cast<std::uint8_t>(LaserCommand::GetWavelength), reply);
    *nm = LaserCodec::float64At(replyOf(reply, received), 0);
    return received > 0 ? 1 : 3;
}

int UsbLaser::getLaserFactoryInfo(int index, FACTORY_INFORMATION *record)
{
    TARVEX_USB_GETTER_PROLOGUE(record)
    const int first = commandReply(index, static_cast<std::uint8_t>(LaserCommand::GetFactoryInfo), reply);
    // A negative count must stop here, as it would be used as a copy length and an offset below. A
    // count of 0 goes on to the second block.
    if (first < 0)
        return 3;
    // The record comes in two blocks; the second follows the bytes of the first.
    std::uint8_t joined[2 * ReplySize] = {};
    // Only the bytes received are copied, so the blocks join without a gap: after a first block of
    // 40 bytes the second is received at joined + 40. Twice ReplySize leaves a full block's room
    // behind the first, and the rest stays zero.
    std::memcpy(joined, reply, std::size_t(first));
    const int second = module->receive(index, joined + first);
    FACTORY_INFORMATION read {};
    LaserCodec::factoryInfoFrom(replyOf(joined, first + second), read);
    *record = read;
    return first + second > 0 ? 1 : 3;
}

// Adds one case to the plain query: a device that answers but has no switch gives 10, where the
// serial driver gives 4. The position is looked at only after result 1, so a null pointer,
// answered with 3, is not dereferenced.
int UsbLaser::getLaserSwitchPosition(int index, unsigned char *position)
{
    const int result = getLaserSwitchPositionInside(index, position);
    if (result == 1 && *position == LaserNoSwitchPosition)
        return 10;
    return result;
}

int UsbLaser::getLaserSwitchPositionInside(int index, unsigned char *position)
{
    TARVEX_USB_GETTER_PROLOGUE(position)
    const int received = commandReply(index, static_cast<std::uint8_t>(LaserCommand::GetSwitchPosition), reply);
    // Silence is reported as no switch together with result 3, so the outer method's 10 is kept
    // for devices that did answer.
    if (received <= 0) {
        *position = LaserNoSwitchPosition;
        return 3;
    }
    *position = reply[0];
    return 1;
}

int UsbLaser::handShakeLaser(int index)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (!module->isOpen(index))
        return 2;
    std::uint8_t reply[ReplySize];
    const int received = commandReply(index, static_cast<std::uint8_t>(LaserCommand::HandShake), reply);
    if (received <= 0)
        return 3;
    // 5 tells a wrong answer from no answer, which is 3; only the first byte is compared.
    return reply[0] == LaserHandShakeAnswer ? 1 : 5;
}
