/*
 * Carries out laser operations over USB as one request and up to two replies, on top of back ends
 * that supply the transfers and a rule for each operation. An exchange starts with admit, which
 * settles the error for a closed index or a missing output. Then run sends the request, sleeps
 * where the rule says and fills a local Exchange, which LaserCodec decodes into the caller's
 * outputs. Between calls the class keeps only the reply pause and the addresses of lasers switched
 * on; switchOffEmitting works from those addresses.
 */
#include "lasers/VeltraUSBLaser/UsbLaserBackend.h"

#include "lasers/common/LaserCodec.h"
#include "lasers/common/LaserCommand.h"
#include "lasers/common/LaserResultCodes.h"
#include "lasers/usbsupport/LaserSleeper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
LaserRequest simple(LaserCommand code) { return LaserCodec::command(code); }

// A value that is not a number, or does not fit the width it travels in, is
// never written into a laser.
bool sendable(const double *values, std::size_t count, bool asFloat32)
{
    // With asFloat32 the test is made after narrowing: 1e39 is finite as a double but beyond the
    // float range, so it is refused. An empty range passes, which lets requests without numbers
    // give a null pointer and a count of 0.
    return std::all_of(values, values + count, [asFloat32](double v) {
        return asFloat32 ? std::isfinite(static_cast<float>(v)) : std::isfinite(v);
    });
}
}

UsbLaserBackend::UsbLaserBackend(LaserSleeper &sleeper) : m_sleeper(sleeper) {}

LaserReply UsbLaserBackend::Exchange::reply(int k) const
{
    // The length is the received count, not the buffer size: 5 bytes in the 151 byte buffer are
    // decoded as 5, and a failed read as 0.
    return LaserReply{buffers[k].data(), static_cast<std::size_t>(received[k])};
}

bool UsbLaserBackend::Exchange::acknowledged() const
{
    // When the rule reads no reply there is no byte to check, so the successful send has to count
    // as the acknowledgement.
    return reads == 0 || reply(0).at(0) == 1;
}

void UsbLaserBackend::setReplyPause(int milliseconds) { m_replyPause = std::max(0, milliseconds); }

void UsbLaserBackend::pause()
{
    // Loaded once, so the test and the sleep use the same value even if setReplyPause runs on
    // another thread in between.
    const int ms = m_replyPause.load();
    if (ms > 0)
        m_sleeper.sleepMs(ms);
}

// The order of the two tests shows only when both fail: a null output on a closed index gives
// NoLaser where the index is checked first, and NullOutput otherwise. Callers compare the answer
// with Proceed and return anything else unchanged, before a byte is sent.
int UsbLaserBackend::admit(int index, Operation op, bool outputsPresent) const
{
    if (checksIndexBeforeNull(op)) {
        if (!isOpen(index))
            return UsbLaserResult::NoLaser;
        if (!outputsPresent)
            return UsbLaserResult::NullOutput;
        return Proceed;
    }
    if (!outputsPresent)
        return UsbLaserResult::NullOutput;
    if (!isOpen(index))
        return UsbLaserResult::NoLaser;
    return Proceed;
}

// Gives Done only if the request went out and each read the rule asks for brought at least one
// byte. Callers use exchange.reads to see whether there is something to decode: it stays 0 after a
// failed send or when no reply is read, but it does count a read that brought nothing.
int UsbLaserBackend::run(int index, Operation op, const LaserRequest &request, Exchange &exchange)
{
    const ExchangeRule r = rule(op);
    const int sent = transferOut(index, request.data(), static_cast<int>(request.size));
    // Taken before the send result is examined, so a failed send is followed by the pause too.
    if (r.pause == ReplyPause::AfterRequest)
        pause();
    if (sent <= 0)
        return UsbLaserResult::TransferFailed;
    // For such a rule Done means no more than that the request was sent, and reads stays 0.
    if (r.readSize <= 0)
        return UsbLaserResult::Done;
    if (r.waitBeforeReadMs > 0)
        m_sleeper.sleepMs(r.waitBeforeReadMs);
    // Both limits come from the arrays in Exchange: a rule asking for 200 bytes is cut to 151, and
    // a third read would have no buffer.
    const int size = std::min(r.readSize, LongestRead);
    const int reads = std::min(r.reads, 2);
    for (int k = 0; k < reads; ++k) {
        exchange.buffers[k].fill(0);
        // A negative answer becomes 0 and one above size becomes size, so received can serve as a
        // copy length without further tests.
        exchange.received[k] = std::clamp(transferIn(index, exchange.buffers[k].data(), size), 0, size);
        exchange.reads = k + 1;
        if (r.pause == ReplyPause::AfterEachRead)
            pause();
    }
    if (r.pause == ReplyPause::AfterAllReads)
        pause();
    // Judged only after all reads and pauses, so a first read that fails does not stop the second.
    // With 0 and then 40 bytes the result is TransferFailed, yet the 40 bytes are there for the
    // caller to decode.
    for (int k = 0; k < reads; ++k) {
        if (exchange.received[k] == 0)
            return UsbLaserResult::TransferFailed;
    }
    return UsbLaserResult::Done;
}

// Serves setters that ignore what the reply says: if the rule reads one it must bring a byte, but
// the byte's value is not examined. The index is tested before the numbers, so NaN gives NoLaser
// on a closed index and TransferFailed on an open one.
int UsbLaserBackend::plainExchange(int index, Operation op, const LaserRequest &request, const double *values,
                                   std::size_t count)
{
    const int admitted = admit(index, op, true);
    if (admitted != Proceed)
        return admitted;
    if (!sendable(values, count, false))
        return UsbLaserResult::TransferFailed;
    Exchange exchange;
    return run(index, op, request, exchange);
}

int UsbLaserBackend::readFloat64(int index, Operation op, const LaserRequest &request, double *out)
{
    const int admitted = admit(index, op, out != nullptr);
    if (admitted != Proceed)
        return admitted;
    Exchange exchange;
    const int code = run(index, op, request, exchange);
    // The output is written whenever a read ran, even one that brought nothing, and keeps its old
    // value if the send failed. Callers must therefore go by the code, not by whether the output
    // changed. readByte, readText and readCoefficients follow the same rule.
    if (exchange.reads > 0)
        *out = LaserCodec::float64At(exchange.reply(0), 0);
    return code;
}

int UsbLaserBackend::readByte(int index, Operation op, LaserCommand code, std::uint8_t *out)
{
    const int admitted = admit(index, op, out != nullptr);
    if (admitted != Proceed)
        return admitted;
    Exchange exchange;
    const int result = run(index, op, simple(code), exchange);
    if (exchange.reads > 0)
        *out = exchange.reply(0).at(0);
    return result;
}

// No buffer size reaches textFrom, so out must have room for the longest text it can write.
int UsbLaserBackend::readText(int index, Operation op, LaserCommand code, char *out)
{
    const int admitted = admit(index, op, out != nullptr);
    if (admitted != Proceed)
        return admitted;
    Exchange exchange;
    const int result = run(index, op, simple(code), exchange);
    if (exchange.reads > 0)
        LaserCodec::textFrom(exchange.reply(0), out);
    return result;
}

int UsbLaserBackend::readCoefficients(int index, Operation op, LaserCommand code, double *const out[8])
{
    // One missing pointer refuses the whole read before anything is sent, so the eight stores
    // below need no tests of their own.
    const bool present = std::all_of(out, out + 8, [](double *p) { return p != nullptr; });
    const int admitted = admit(index, op, present);
    if (admitted != Proceed)
        return admitted;
    Exchange exchange;
    const int result = run(index, op, simple(code), exchange);
    if (exchange.reads > 0) {
        double values[8];
        LaserCodec::coefficientsFrom(exchange.reply(0), values);
        for (int i = 0; i < 8; ++i)
            *out[i] = values[i];
    }
    return result;
}

int UsbLaserBackend::closeDevice(int index, bool switchOff)
{
    if (!isOpen(index))
        return UsbLaserResult::NoLaser;
    // Has to come before closeHandle, which clears the handle the switch-off needs. The caller
    // gets the result of the close alone.
    if (switchOff)
        switchOffBeforeClose(index);
    return closeHandle(index);
}

int UsbLaserBackend::setEnable(int index, bool on)
{
    const int code = plainExchange(index, Operation::SetEnable,
                                   simple(on ? LaserCommand::EmissionOn : LaserCommand::EmissionOff));
    DeviceAddress address;
    // The mark changes only when the exchange succeeded, so a failed switch-off leaves the laser
    // marked and switchOffEmitting will still try it. The key is the bus address because an index
    // can stand for another laser after a new enumeration.
    if (code == UsbLaserResult::Done && addressOf(index, address)) {
        if (on)
            m_emitting.insert(address);
        else
            m_emitting.erase(address);
    }
    return code;
}

int UsbLaserBackend::getStatus(int index, std::uint8_t *status)
{
    return readByte(index, Operation::GetStatus, LaserCommand::GetStatus, status);
}

int UsbLaserBackend::setVoltage(int index, double voltage)
{
    // The request is encoded before the voltage is tested, but plainExchange sends it only if the
    // voltage is finite.
    return plainExchange(index, Operation::SetVoltage, LaserCodec::setVoltage(voltage, requestForm()), &voltage, 1);
}

int UsbLaserBackend::getVoltage(int index, double *voltage)
{
    return readFloat64(index, Operation::GetVoltage, simple(LaserCommand::GetVoltage), voltage);
}

int UsbLaserBackend::setPower(int index, double power)
{
    return plainExchange(index, Operation::SetPower, LaserCodec::setPower(power, requestForm()), &power, 1);
}

int UsbLaserBackend::getPower(int index, double *power)
{
    return readFloat64(index, Operation::GetPower, simple(LaserCommand::GetPower), power);
}

int UsbLaserBackend::setVoltageCoef(int index, double c0, double c1, double c2, double c3,
                                    double c4, double c5, double c6, double c7)
{
    // The array serves both the encoder and the finite test, so a single NaN or infinity among the
    // eight stops the whole write.
    const double coef[8] = {c0, c1, c2, c3, c4, c5, c6, c7};
    return plainExchange(index, Operation::SetVoltageCoef,
                         LaserCodec::coefficients(LaserCommand::SetVoltageCoef, coef, requestForm()), coef, 8);
}

int UsbLaserBackend::getVoltageCoef(int index, double *c0, double *c1, double *c2, double *c3,
                                    double *c4, double *c5, double *c6, double *c7)
{
    double *const out[8] = {c0, c1, c2, c3, c4, c5, c6, c7};
    return readCoefficients(index, Operation::GetVoltageCoef, LaserCommand::GetVoltageCoef, out);
}

int UsbLaserBackend::setPowerCoef(int index, double c0, double c1, double c2, double c3,
                                  double c4, double c5, double c6, double c7)
{
    const double coef[8] = {c0, c1, c2, c3, c4, c5, c6, c7};
    return plainExchange(index, Operation::SetPowerCoef,
                         LaserCodec::coefficients(LaserCommand::SetPowerCoef, coef, requestForm()), coef, 8);
}

int UsbLaserBackend::getPowerCoef(int index, double *c0, double *c1, double *c2, double *c3,
                                  double *c4, double *c5, double *c6, double *c7)
{
    double *const out[8] = {c0, c1, c2, c3, c4, c5, c6, c7};
    return readCoefficients(index, Operation::GetPowerCoef, LaserCommand::GetPowerCoef, out);
}

int UsbLaserBackend::getTECMode(int index, std::uint8_t *mode)
{
    return readByte(index, Operation::GetTECMode, LaserCommand::GetTECMode, mode);
}

int UsbLaserBackend::setTECMode(int index, std::uint8_t mode)
{
    // No values are passed for the finite test, since a byte cannot be NaN or infinite.
    return plainExchange(index, Operation::SetTECMode, LaserCodec::setTECMode(mode));
}

int UsbLaserBackend::getTECTemperature(int index, double *temperature)
{
    return readFloat64(index, Operation::GetTECTemperature, simple(LaserCommand::GetTECTemperature), temperature);
}

int UsbLaserBackend::getTECTargetTemperature(int index, double *temperature)
{
    return readFloat64(index, Operation::GetTECTargetTemperature,
                       LaserCodec::getTECTargetTemperature(requestForm()), temperature);
}

int UsbLaserBackend::setTECTargetTemperature(int index, double temperature)
{
    // Takes no request form, so this request is encoded alike for every back end, while the
    // matching get request depends on requestForm.
    return plainExchange(index, Operation::SetTECTargetTemperature, LaserCodec::setTECTargetTemperature(temperature),
                         &temperature, 1);
}

int UsbLaserBackend::getBottomTemperature(int index, double *temperature)
{
    return readFloat64(index, Operation::GetBottomTemperature, simple(LaserCommand::GetBottomTemperature),
                       temperature);
}

// Unlike the other readers, this one gives the output a defined value on failure,
// LaserNoSwitchPosition, and turns any failed run into TransferFailed. When a good reply holds
// that same value, reportNoPosition decides between the NoSwitchPosition code and Done; with Done
// the caller has to look at the value itself.
int UsbLaserBackend::switchPosition(int index, std::uint8_t *position, bool reportNoPosition)
{
    const int admitted = admit(index, Operation::GetSwitchPosition, position != nullptr);
    if (admitted != Proceed)
        return admitted;
    Exchange exchange;
    if (run(index, Operation::GetSwitchPosition, simple(LaserCommand::GetSwitchPosition), exchange)
        != UsbLaserResult::Done) {
        *position = LaserNoSwitchPosition;
        return UsbLaserResult::TransferFailed;
    }
    *position = exchange.reply(0).at(0);
    if (reportNoPosition && *position == LaserNoSwitchPosition)
        return UsbLaserResult::NoSwitchPosition;
    return UsbLaserResult::Done;
}

int UsbLaserBackend::getSwitchPosition(int index, std::uint8_t *position)
{
    return switchPosition(index, position, true);
}

int UsbLaserBackend::getSwitchPositionInside(int index, std::uint8_t *position)
{
    return switchPosition(index, position, false);
}

int UsbLaserBackend::setFactoryInfo(int index, const FACTORY_INFORMATION *info)
{
    // The null test must come first, because building the request dereferences info.
    const int admitted = admit(index, Operation::SetFactoryInfo, info != nullptr);
    if (admitted != Proceed)
        return admitted;
    Exchange exchange;
    return run(index, Operation::SetFactoryInfo, LaserCodec::setFactoryInfo(*info, requestForm()), exchange);
}

int UsbLaserBackend::getFactoryInfo(int index, FACTORY_INFORMATION *info)
{
    const int admitted = admit(index, Operation::GetFactoryInfo, info != nullptr);
    if (admitted != Proceed)
        return admitted;
    Exchange exchange;
    const int code = run(index, Operation::GetFactoryInfo, simple(LaserCommand::GetFactoryInfo), exchange);
    if (exchange.reads == 0)
        return code;
    // The replies joined in arrival order; a read that failed adds nothing.
    std::array<std::uint8_t, 2 * LongestRead> joined{};
    std::size_t length = 0;
    for (int k = 0; k < exchange.reads; ++k) {
        // The clamp in run keeps two full reads within the 302 bytes of joined. Reads of 64 and 40
        // bytes put the second block at offset 64 and give length 104; if the first read failed,
        // the second block starts at 0.
        std::memcpy(joined.data() + length, exchange.buffers[k].data(), static_cast<std::size_t>(exchange.received[k]));
        length += static_cast<std::size_t>(exchange.received[k]);
    }
    // Decoded even after a failed read, so info receives what did arrive. The transfer error is
    // returned ahead of the completeness result.
    const bool complete = LaserCodec::factoryInfoFrom(LaserReply{joined.data(), length}, *info);
    if (code != UsbLaserResult::Done)
        return code;
    return complete ? UsbLaserResult::Done : UsbLaserResult::TransferFailed;
}

int UsbLaserBackend::getModule(int index, char *module)
{
    return readText(index, Operation::GetModule, LaserCommand::GetModule, module);
}

int UsbLaserBackend::getSerialNumber(int index, char *serialNumber)
{
    return readText(index, Operation::GetSerialNumber, LaserCommand::GetSerialNumber, serialNumber);
}

int UsbLaserBackend::getWavelength(int index, double *wavelength)
{
    return readFloat64(index, Operation::GetWavelength, simple(LaserCommand::GetWavelength), wavelength);
}

int UsbLaserBackend::getPowerRange(int index, std::int32_t *first, std::int32_t *second)
{
    // A back end that does not need both outputs lets null pointers through to powerRangeFrom;
    // otherwise one null pointer refuses the call.
    const bool present = !powerRangeNeedsBothOutputs() || (first && second);
    const int admitted = admit(index, Operation::GetPowerRange, present);
    if (admitted != Proceed)
        return admitted;
    Exchange exchange;
    const int code = run(index, Operation::GetPowerRange, simple(LaserCommand::GetPowerRange), exchange);
    if (exchange.reads > 0)
        LaserCodec::powerRangeFrom(exchange.reply(0), first, second);
    return code;
}

int UsbLaserBackend::getLeaserVersion(int index, char *version, std::uint8_t bufferSize)
{
    const int admitted = admit(index, Operation::GetLeaserVersion, version != nullptr);
    if (admitted != Proceed)
        return admitted;
    Exchange exchange;
    const int code = run(index, Operation::GetLeaserVersion, simple(LaserCommand::GetLeaserVersion), exchange);
    if (code == UsbLaserResult::Done) {
        // Copies raw reply bytes up to the smaller of the two sizes: 20 received with a bufferSize
        // of 16 copies 16. After a failure version is left untouched.
        const auto n = std::min<std::size_t>(static_cast<std::size_t>(exchange.received[0]), bufferSize);
        std::memcpy(version, exchange.buffers[0].data(), n);
    }
    return code;
}

int UsbLaserBackend::getLaserUsedTime(int index, std::uint32_t *first, std::uint32_t *second, std::uint32_t *third)
{
    const int admitted = admit(index, Operation::GetLaserUsedTime, first && second && third);
    if (admitted != Proceed)
        return admitted;
    Exchange exchange;
    const int code = run(index, Operation::GetLaserUsedTime, simple(LaserCommand::GetLaserUsedTime), exchange);
    if (code != UsbLaserResult::Done)
        return code;
    // The back end decides which reply lengths count. All three outputs keep their old values
    // unless the exchange succeeded and the length was accepted.
    if (!usedTimeAccepted(exchange.received[0]))
        return UsbLaserResult::TransferFailed;
    LaserCodec::usedTimeFrom(exchange.reply(0), first, second, third);
    return UsbLaserResult::Done;
}

int UsbLaserBackend::cleanLaserUsedTime(int index)
{
    const int admitted = admit(index, Operation::CleanLaserUsedTime, true);
    if (admitted != Proceed)
        return admitted;
    Exchange exchange;
    const int code = run(index, Operation::CleanLaserUsedTime, simple(LaserCommand::CleanLaserUsedTime), exchange);
    if (code != UsbLaserResult::Done)
        return code;
    // Here the content of the reply matters: when one is read, a first byte other than 1 turns a
    // successful exchange into TransferFailed.
    return exchange.acknowledged() ? UsbLaserResult::Done : UsbLaserResult::TransferFailed;
}

int UsbLaserBackend::readAllLDVoltage(int index, double *values25)
{
    const int admitted = admit(index, Operation::ReadAllLDVoltage, values25 != nullptr);
    if (admitted != Proceed)
        return admitted;
    Exchange exchange;
    const int code = run(index, Operation::ReadAllLDVoltage, LaserCodec::readAllLDVoltage(), exchange);
    // If the rule asks for a single read, reply(1) is still valid and has length 0, because
    // Exchange starts zeroed.
    if (exchange.reads > 0)
        LaserCodec::ldVoltagesFrom(exchange.reply(0), exchange.reply(1), values25);
    return code;
}

int UsbLaserBackend::writeAllLDVoltage(int index, const double *values25)
{
    const int admitted = admit(index, Operation::WriteAllLDVoltage, values25 != nullptr);
    if (admitted != Proceed)
        return admitted;
    // Tested as float32, so a value that is finite as a double but too large for a float stops the
    // whole table before anything is sent.
    if (!sendable(values25, 25, true))
        return UsbLaserResult::TransferFailed;
    Exchange exchange;
    const int code = run(index, Operation::WriteAllLDVoltage, LaserCodec::writeAllLDVoltage(values25), exchange);
    if (code != UsbLaserResult::Done)
        return code;
    return exchange.acknowledged() ? UsbLaserResult::Done : UsbLaserResult::TransferFailed;
}

int UsbLaserBackend::readAllCoefVoltage(int index, double *values25)
{
    const int admitted = admit(index, Operation::ReadAllCoefVoltage, values25 != nullptr);
    if (admitted != Proceed)
        return admitted;
    Exchange exchange;
    const int code = run(index, Operation::ReadAllCoefVoltage, LaserCodec::readAllCoefVoltage(requestForm()), exchange);
    if (exchange.reads > 0)
        LaserCodec::coefVoltagesFrom(exchange.reply(0), values25);
    return code;
}

int UsbLaserBackend::writeAllCoefVoltage(int index, const double *values25)
{
    const int admitted = admit(index, Operation::WriteAllCoefVoltage, values25 != nullptr);
    if (admitted != Proceed)
        return admitted;
    // A value the uint16 table cannot hold is refused rather than wrapped into
    // another voltage written into the laser.
    LaserRequest request;
    // Encoding comes before run, so one value that does not fit means that no part of the table is
    // sent.
    if (!LaserCodec::writeAllCoefVoltage(values25, request))
        return UsbLaserResult::TransferFailed;
    Exchange exchange;
    const int code = run(index, Operation::WriteAllCoefVoltage, request, exchange);
    if (code != UsbLaserResult::Done)
        return code;
    return exchange.acknowledged() ? UsbLaserResult::Done : UsbLaserResult::TransferFailed;
}

void UsbLaserBackend::switchOffEmitting()
{
    // Iterates over a copy, so a change to m_emitting during the loop, such as the erase in
    // setEnable, cannot invalidate the iteration.
    const std::set<DeviceAddress> marked = m_emitting;
    for (const DeviceAddress &address : marked) {
        for (int i = 0; i < deviceCount(); ++i) {
            DeviceAddress listed;
            // The index is looked up afresh from the address; a marked laser that is no longer
            // listed matches nothing and is passed over.
            if (!addressOf(i, listed) || listed != address)
                continue;
            // A laser closed while still marked is opened again just to be switched off. If the
            // open fails, the second isOpen test skips it and the loop goes on with the next
            // address.
            if (!isOpen(i))
                openDevice(i);
            if (isOpen(i))
                closeDevice(i, true);
            break;
        }
    }
}
