/*
 * Carries out the operations of the older laser library on one object shared by the whole process.
 * Most operations pass a lambda to onOpenLaser; in it LaserCodec builds the request, the module
 * sends it and reads the reply, and the decoded values go to the caller's pointers.
 * enumerateDevices and openDevice take the mutex themselves, as do shutdown and installModule.
 * openDevice accepts only an index that the module lists, and it probes the laser before reporting
 * success. Apart from the device count, the operations return LxLaserResult codes, in which 1 is
 * success and 0 a failed opening or closing.
 */
#include "lasers/lxlaser/LxLaserLibrary.h"

#include "lasers/common/LaserCodec.h"
#include "lasers/common/LaserResultCodes.h"
#include "lasers/usbsupport/LaserVendorId.h"
#include "lasers/usbsupport/SystemLibusb01Api.h"

#include <algorithm>
#include <cstring>

namespace {

// The real USB layer lives as long as the process, like the state.
SystemLibusb01Api &systemLibusb01()
{
    // Never deleted, so the unload handler can still reach it at a time when static objects may
    // already have been destroyed.
    static auto *api = new SystemLibusb01Api;
    return *api;
}

// The state is made when the library is loaded, before any export is called.
const bool g_createdAtLoad = (LxLaserLibrary::get(), true);

} // namespace

// When the process lets go of the library, the lasers it switched on are
// switched off and every handle is closed.
__attribute__((destructor)) static void endSessionAtUnload()
{
    LxLaserLibrary::get().shutdown();
}

LxLaserLibrary &LxLaserLibrary::get()
{
    // Initialised once even if several threads arrive together, and never deleted, because
    // endSessionAtUnload calls get() at the very end.
    static auto *library = new LxLaserLibrary;
    return *library;
}

LxLaserLibrary::LxLaserLibrary()
    : m_module(std::make_unique<LxLaser::USBModule>(systemLibusb01(), laserVendorId()))
{
}

// Ends the session but keeps the module object in place, so m_module does not become null here.
void LxLaserLibrary::shutdown()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_module)
        m_module->endSession();
}

// The swap happens under the mutex, so it cannot fall into the middle of enumerateDevices or
// openDevice. With an empty pointer installed, the first returns 0 and the second NoLaser.
void LxLaserLibrary::installModule(std::unique_ptr<LxLaser::USBModule> module)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_module = std::move(module);
}

// ---- the exchange ------------------------------------------------------------------

int LxLaserLibrary::exchange(int index, const LaserRequest &request, Reply &reply)
{
    // Cleared first because some getters decode the whole buffer even when no reply came; they
    // must then find zeros and not leftover bytes.
    std::memset(reply.bytes, 0, sizeof reply.bytes);
    reply.received = 0;
    // Kept apart from the result so that a caller can tell a request that never went out from one
    // that was not answered; both give TransferFailed.
    reply.sent = m_module->send(index, request) > 0;
    if (!reply.sent)
        return LxLaserResult::TransferFailed;
    reply.received = m_module->receive(index, reply.bytes);
    // A reply of any length above 0 counts, and its content is not judged here. For the setters
    // Done therefore means that the laser answered, not that it accepted the value.
    return reply.received > 0 ? LxLaserResult::Done : LxLaserResult::TransferFailed;
}

// Like exchange and closeLaser, this takes no lock and does not test m_module. openDevice does
// both before it calls them.
int LxLaserLibrary::exchangeCommand(int index, LaserCommand code, Reply &reply)
{
    return exchange(index, LaserCodec::command(code), reply);
}

int LxLaserLibrary::readFloat64(int index, LaserCommand code, double *out)
{
    return onOpenLaser(index, [&] {
        // A null output is refused before anything is sent. The cast to int is needed because all
        // returns of a lambda without a declared type must have the same type.
        if (!out)
            return int(LxLaserResult::TransferFailed);
        Reply reply;
        const int result = exchangeCommand(index, code, reply);
        // On failure *out keeps its old value. On success received is above 0, so its conversion
        // to size_t cannot wrap.
        if (result == LxLaserResult::Done)
            *out = LaserCodec::float64At(LaserReply{reply.bytes, std::size_t(reply.received)}, 0);
        return result;
    });
}

int LxLaserLibrary::readCoefficients(int index, LaserCommand code, double *const out[8])
{
    return onOpenLaser(index, [&] {
        // One null among the eight pointers refuses the whole call before the request is sent, so
        // the loop below can write through each of them.
        if (std::find(out, out + 8, nullptr) != out + 8)
            return int(LxLaserResult::TransferFailed);
        Reply reply;
        const int result = exchangeCommand(index, code, reply);
        if (result == LxLaserResult::Done) {
            double values[LaserCodec::CoefficientCount];
            LaserCodec::coefficientsFrom(LaserReply{reply.bytes, std::size_t(reply.received)}, values);
            for (int i = 0; i < 8; ++i)
                *out[i] = values[i];
        }
        return result;
    });
}

int LxLaserLibrary::writeCoefficients(int index, LaserCommand code, const double coef[8])
{
    return onOpenLaser(index, [&] {
        bool all = true;
        for (std::uint8_t i = 0; i < LaserCodec::CoefficientCount; ++i) {
            Reply reply;
            // The exchange stands left of && so that it runs even after an earlier failure; the
            // other way round, the first failure would skip the remaining items. If item 3 fails,
            // items 4 to 7 are still sent, so TransferFailed can mean that part of the table was
            // written.
            all = exchange(index, LaserCodec::coefficientItem(code, i, coef[i]), reply) == LxLaserResult::Done && all;
        }
        return all ? LxLaserResult::Done : LxLaserResult::TransferFailed;
    });
}

// Emission off (its answer not examined), then the handle closed.
int LxLaserLibrary::closeLaser(int index)
{
    Reply reply;
    // Has to precede the close, since the request travels over the open handle. A laser that does
    // not answer is closed all the same.
    exchangeCommand(index, LaserCommand::EmissionOff, reply);
    // Cleared whatever the switch-off returned, unlike in setLaserEnable, where a failed
    // switch-off leaves the mark.
    m_module->markEmitting(index, false);
    return m_module->close(index) ? LxLaserResult::Done : LxLaserResult::OpenFailed;
}

// ---- the operations ----------------------------------------------------------------

int LxLaserLibrary::enumerateDevices()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_module ? m_module->enumerate() : 0;
}

int LxLaserLibrary::openDevice(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_module || !m_module->isListed(index))
        return LxLaserResult::NoLaser;
    // Opening again replaces the handle; the old one is closed rather than lost.
    if (m_module->isOpen(index))
        m_module->close(index);
    if (!m_module->open(index))
        return LxLaserResult::OpenFailed;
    // The laser is probed with a switch position request. Positions 0x00 and 0x0A are accepted,
    // and so is silence; with any other answer, 0x01 for example, the laser is switched off and
    // closed again and the caller gets NoLaser.
    Reply reply;
    if (exchangeCommand(index, LaserCommand::GetSwitchPosition, reply) != LxLaserResult::Done)
        return LxLaserResult::Done; // no answer to the probe: the laser counts as probed
    const std::uint8_t position = reply.bytes[0];
    if (position == 0x00 || position == LaserNoSwitchPosition)
        return LxLaserResult::Done;
    closeLaser(index);
    return LxLaserResult::NoLaser;
}

int LxLaserLibrary::closeDevice(int index)
{
    return onOpenLaser(index, [&] { return closeLaser(index); });
}

int LxLaserLibrary::handShakeLaser(int index)
{
    // openDevice does not send the handshake, so a caller that wants it must ask for it here. No
    // answer gives TransferFailed, a wrong first byte HandShakeFailed.
    return onOpenLaser(index, [&] {
        Reply reply;
        if (exchangeCommand(index, LaserCommand::HandShake, reply) != LxLaserResult::Done)
            return LxLaserResult::TransferFailed;
        return reply.bytes[0] == LaserHandShakeAnswer ? LxLaserResult::Done : LxLaserResult::HandShakeFailed;
    });
}

int LxLaserLibrary::setLaserEnable(int index, bool on)
{
    return onOpenLaser(index, [&] {
        Reply reply;
        const int result = exchangeCommand(index, on ? LaserCommand::EmissionOn : LaserCommand::EmissionOff, reply);
        // Switched on: remembered until switched off. A failed switch-off still counts as emitting.
        if (result == LxLaserResult::Done)
            m_module->markEmitting(index, on);
        return result;
    });
}

int LxLaserLibrary::getLaserStatus(int index, std::uint8_t *status)
{
    return onOpenLaser(index, [&] {
        if (!status)
            return int(LxLaserResult::TransferFailed);
        Reply reply;
        const int result = exchangeCommand(index, LaserCommand::GetStatus, reply);
        // The status byte is passed on uninterpreted, and only after a reply; otherwise the
        // caller's byte is left alone.
        if (result == LxLaserResult::Done)
            *status = reply.bytes[0];
        return result;
    });
}

int LxLaserLibrary::setLaserVoltage(int index, double voltage)
{
    return onOpenLaser(index, [&] {
        Reply reply;
        // The OlderLibrary form has no trailing zero, so ten bytes go out: A6 08 and the float64.
        return exchange(index, LaserCodec::setVoltage(voltage, LaserRequestForm::OlderLibrary), reply);
    });
}

int LxLaserLibrary::getLaserVoltage(int index, double *voltage)
{
    return readFloat64(index, LaserCommand::GetVoltage, voltage);
}

int LxLaserLibrary::setLaserPower(int index, double power)
{
    return onOpenLaser(index, [&] {
        Reply reply;
        return exchange(index, LaserCodec::setPower(power, LaserRequestForm::OlderLibrary), reply);
    });
}

int LxLaserLibrary::getLaserPower(int index, double *power)
{
    return readFloat64(index, LaserCommand::GetPower, power);
}

int LxLaserLibrary::setLaserVoltageCoef(int index, const double coef[8])
{
    return writeCoefficients(index, LaserCommand::SetVoltageCoef, coef);
}

int LxLaserLibrary::getLaserVoltageCoef(int index, double *const coef[8])
{
    return readCoefficients(index, LaserCommand::GetVoltageCoef, coef);
}

int LxLaserLibrary::setLaserPowerCoef(int index, const double coef[8])
{
    return writeCoefficients(index, LaserCommand::SetPowerCoef, coef);
}

int LxLaserLibrary::getLaserPowerCoef(int index, double *const coef[8])
{
    return readCoefficients(index, LaserCommand::GetPowerCoef, coef);
}

int LxLaserLibrary::getLaserTECTemperature(int index, double *temperature)
{
    return readFloat64(index, LaserCommand::GetTECTemperature, temperature);
}

int LxLaserLibrary::getLaserBoxTemperature(int index, double *temperature)
{
    return readFloat64(index, LaserCommand::GetBottomTemperature, temperature);
}

int LxLaserLibrary::getLaserSwitchPosition(int index, std::uint8_t *position)
{
    return onOpenLaser(index, [&] {
        if (!position)
            return LxLaserResult::TransferFailed;
        Reply reply;
        // Without a reply the output is still set, to 0x0A, so a caller that looks only at the
        // position sees "no position" and not an old value.
        if (exchangeCommand(index, LaserCommand::GetSwitchPosition, reply) != LxLaserResult::Done) {
            *position = LaserNoSwitchPosition;
            return LxLaserResult::TransferFailed;
        }
        *position = reply.bytes[0];
        // For 0x0A the caller gets the value twice, as position 10 and as result code 10. Any
        // other byte is handed over as it is with Done.
        return *position == LaserNoSwitchPosition ? LxLaserResult::NoSwitchPosition : LxLaserResult::Done;
    });
}

int LxLaserLibrary::setLaserFactoryInfo(int index, const FACTORY_INFORMATION_92 *info)
{
    return onOpenLaser(index, [&] {
        if (!info)
            return LxLaserResult::TransferFailed;
        bool all = true;
        // The record goes out as nine requests, one for each item. As in writeCoefficients, a
        // failed item does not stop the later ones, so a failure can leave the laser with some of
        // the new items.
        for (std::size_t item = 0; item < LaserCodec::FactoryItemCount; ++item) {
            Reply reply;
            all = exchange(index, LaserCodec::factoryItem(*info, item), reply) == LxLaserResult::Done && all;
        }
        return all ? LxLaserResult::Done : LxLaserResult::TransferFailed;
    });
}

int LxLaserLibrary::getLaserFactoryInfo(int index, FACTORY_INFORMATION_92 *info)
{
    return onOpenLaser(index, [&] {
        if (!info)
            return LxLaserResult::TransferFailed;
        // Sent directly and not through exchange, which would read only one of the two replies.
        if (m_module->send(index, LaserCodec::command(LaserCommand::GetFactoryInfo)) <= 0)
            return LxLaserResult::TransferFailed;
        // Two replies joined in arrival order; a read that fails adds nothing.
        std::uint8_t joined[2 * LxLaser::USBModule::ReplySize] = {};
        std::size_t size = 0;
        for (int k = 0; k < 2; ++k) {
            std::uint8_t part[LxLaser::USBModule::ReplySize];
            const int received = m_module->receive(index, part);
            // The count serves as copy length and as the offset of the next part, so receive has
            // to return a value from 0 to ReplySize. If 64 and then 28 bytes arrive, the second
            // part lands at offset 64 and size ends at 92, just enough for the record.
            std::memcpy(joined + size, part, std::size_t(received));
            size += std::size_t(received);
        }
        // The record is filled from the zeroed buffer either way; fewer than 92 bytes is a failure.
        const bool whole = LaserCodec::factoryInfoFrom(LaserReply{joined, size}, *info);
        return whole ? LxLaserResult::Done : LxLaserResult::TransferFailed;
    });
}

// Texts and values taken from the zeroed reply buffer as it is, once the request
// went through: when no reply came the outputs hold zeros and the call reports it.
int LxLaserLibrary::getLaserModule(int index, char *module)
{
    return onOpenLaser(index, [&] {
        if (!module)
            return int(LxLaserResult::TransferFailed);
        Reply reply;
        const int result = exchangeCommand(index, LaserCommand::GetModule, reply);
        // Tests sent, not result: if the request did not go out, the caller's buffer stays
        // untouched. The full buffer size is given instead of received, which is no valid length
        // when the read failed.
        if (reply.sent)
            LaserCodec::textFrom(LaserReply{reply.bytes, sizeof reply.bytes}, module);
        return result;
    });
}

int LxLaserLibrary::getLaserSerialNumber(int index, char *serialNumber)
{
    return onOpenLaser(index, [&] {
        if (!serialNumber)
            return int(LxLaserResult::TransferFailed);
        Reply reply;
        const int result = exchangeCommand(index, LaserCommand::GetSerialNumber, reply);
        if (reply.sent)
            LaserCodec::textFrom(LaserReply{reply.bytes, sizeof reply.bytes}, serialNumber);
        return result;
    });
}

int LxLaserLibrary::getLaserWavelength(int index, double *wavelength)
{
    // Differs from readFloat64 when the request went out but no reply came: here the output
    // becomes 0.0, there it keeps its value. The result is TransferFailed in both.
    return onOpenLaser(index, [&] {
        if (!wavelength)
            return int(LxLaserResult::TransferFailed);
        Reply reply;
        const int result = exchangeCommand(index, LaserCommand::GetWavelength, reply);
        if (reply.sent)
            *wavelength = LaserCodec::float64At(LaserReply{reply.bytes, sizeof reply.bytes}, 0);
        return result;
    });
}

int LxLaserLibrary::getLaserPowerRange(int index, std::int32_t *first, std::int32_t *second)
{
    return onOpenLaser(index, [&] {
        // powerRangeFrom would skip a null pointer, but this operation demands both outputs.
        if (!first || !second)
            return int(LxLaserResult::TransferFailed);
        Reply reply;
        const int result = exchangeCommand(index, LaserCommand::GetPowerRange, reply);
        // The reply bytes 0A 00 00 00 F4 01 00 00 give 10 and 500.
        if (reply.sent)
            LaserCodec::powerRangeFrom(LaserReply{reply.bytes, sizeof reply.bytes}, first, second);
        return result;
    });
}
