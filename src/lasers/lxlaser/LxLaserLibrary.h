#pragma once

#include "lasers/common/FactoryInformation.h"
#include "lasers/common/LaserCommand.h"
#include "lasers/common/LaserResultCodes.h"
#include "lasers/lxlaser/USBModule.h"

#include <cstdint>
#include <memory>
#include <mutex>

// The older laser library's process-wide state and its 23 operations: the USB
// module and the one lock that serialises every exported call (enumeration
// rebuilds the lists the other calls read). Result codes: LxLaserResult.
class LxLaserLibrary
{
public:
    // Made at load time, never destroyed (the unload hook still needs it).
    static LxLaserLibrary &get();

    int enumerateDevices();
    int openDevice(int index);
    int closeDevice(int index);
    int handShakeLaser(int index);
    int setLaserEnable(int index, bool on);
    int getLaserStatus(int index, std::uint8_t *status);
    int setLaserVoltage(int index, double voltage);
    int getLaserVoltage(int index, double *voltage);
    int setLaserPower(int index, double power);
    int getLaserPower(int index, double *power);
    int setLaserVoltageCoef(int index, const double coef[8]);
    int getLaserVoltageCoef(int index, double *const coef[8]);
    int setLaserPowerCoef(int index, const double coef[8]);
    int getLaserPowerCoef(int index, double *const coef[8]);
    int getLaserTECTemperature(int index, double *temperature);
    int getLaserBoxTemperature(int index, double *temperature);
    int getLaserSwitchPosition(int index, std::uint8_t *position);
    int setLaserFactoryInfo(int index, const FACTORY_INFORMATION_92 *info);
    int getLaserFactoryInfo(int index, FACTORY_INFORMATION_92 *info);
    int getLaserModule(int index, char *module);
    int getLaserSerialNumber(int index, char *serialNumber);
    int getLaserWavelength(int index, double *wavelength);
    int getLaserPowerRange(int index, std::int32_t *first, std::int32_t *second);

    // The end of the library's session: lasers it switched on get emission off,
    // then every handle is closed.
    void shutdown();
    // Puts another module in place (the old one closes its handles without
    // switching anything off); used by tests.
    void installModule(std::unique_ptr<LxLaser::USBModule> module);

private:
    LxLaserLibrary();

    struct Reply
    {
        std::uint8_t bytes[LxLaser::USBModule::ReplySize];
        bool sent = false; // the request went through
        int received = 0;
    };
    // Runs body under the lock when the index names an open laser; else 2.
    template <typename Body>
    int onOpenLaser(int index, Body &&body)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_module || !m_module->isOpen(index))
            return LxLaserResult::NoLaser;
        return body();
    }
    // One request and one reply into the zeroed buffer: 1, or 3 when either did not go through.
    int exchange(int index, const LaserRequest &request, Reply &reply);
    int exchangeCommand(int index, LaserCommand code, Reply &reply);
    int readFloat64(int index, LaserCommand code, double *out);
    int readCoefficients(int index, LaserCommand code, double *const out[8]);
    // Eight (nine) exchanges in order whatever became of the earlier ones; 1 only when all went through.
    int writeCoefficients(int index, LaserCommand code, const double coef[8]);
    int closeLaser(int index);

    std::mutex m_mutex;
    std::unique_ptr<LxLaser::USBModule> m_module;
};
