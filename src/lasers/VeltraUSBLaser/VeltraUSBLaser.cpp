/*
 * Passes each call of the public VeltraUSBLaser class on to the one VeltraUSBLaserLibrary object.
 * Calls for a single laser go through route, which hands the lambda a back end and an index i for
 * it; the lambda calls the method there, and its result code goes back to the caller. The
 * remaining calls, such as enumerateDevices and setTimeout, go to the library directly. No checks
 * are made at this level, so null pointers and bad numbers travel down to the back end.
 */
#include "lasers/VeltraUSBLaser/VeltraUSBLaser.h"

#include "lasers/VeltraUSBLaser/VeltraUSBLaserLibrary.h"

// Starts out null. getInstance does not read this pointer but returns what makeInstance gives it.
VeltraUSBLaser *VeltraUSBLaser::instance = nullptr;

VeltraUSBLaser::VeltraUSBLaser() = default;
VeltraUSBLaser::~VeltraUSBLaser() = default;

VeltraUSBLaser *VeltraUSBLaser::getInstance()
{
    return VeltraUSBLaserLibrary::get().makeInstance();
}

void VeltraUSBLaser::shutdown() { VeltraUSBLaserLibrary::get().shutdown(); }

int VeltraUSBLaser::enumerateDevices() { return VeltraUSBLaserLibrary::get().enumerateDevices(); }

// Despite the name, the number is passed on as the reply pause and does not limit how long a
// transfer may take. In a USB back end, 50 makes run sleep 50 ms at the points its rule names, and
// -5 counts as 0.
void VeltraUSBLaser::setTimeout(int milliseconds) { VeltraUSBLaserLibrary::get().setReplyPause(milliseconds); }

int VeltraUSBLaser::openDevice(int index)
{
    // The lambda must use i, not index, since i is the number that route supplies along with the
    // back end. It captures by reference, so it is valid only while this call is running; the same
    // holds for the lambdas below.
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.openDevice(i); });
}

// With switchOff set, a USB back end ends emission before it closes the handle, but the code
// returned is that of the close alone.
int VeltraUSBLaser::closeDevice(int index, bool switchOff)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.closeDevice(i, switchOff); });
}

// A USB back end also records the laser's address after a successful switch-on and drops it after
// a successful switch-off.
int VeltraUSBLaser::setEnable(int index, bool on)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.setEnable(i, on); });
}

int VeltraUSBLaser::getStatus(int index, uint8_t *status)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.getStatus(i, status); });
}

// On a USB back end a NaN or infinite voltage is refused with TransferFailed and nothing is sent;
// setPower behaves the same way.
int VeltraUSBLaser::setVoltage(int index, double voltage)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.setVoltage(i, voltage); });
}

int VeltraUSBLaser::getVoltage(int index, double *voltage)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.getVoltage(i, voltage); });
}

int VeltraUSBLaser::setPower(int index, double power)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.setPower(i, power); });
}

int VeltraUSBLaser::getPower(int index, double *power)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.getPower(i, power); });
}

int VeltraUSBLaser::setVoltageCoef(int index, double c0, double c1, double c2, double c3, double c4, double c5, double c6, double c7)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.setVoltageCoef(i, c0, c1, c2, c3, c4, c5, c6, c7); });
}

// A USB back end needs all eight pointers: one null refuses the read and leaves the others
// unwritten.
int VeltraUSBLaser::getVoltageCoef(int index, double *c0, double *c1, double *c2, double *c3, double *c4, double *c5, double *c6, double *c7)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.getVoltageCoef(i, c0, c1, c2, c3, c4, c5, c6, c7); });
}

int VeltraUSBLaser::setPowerCoef(int index, double c0, double c1, double c2, double c3, double c4, double c5, double c6, double c7)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.setPowerCoef(i, c0, c1, c2, c3, c4, c5, c6, c7); });
}

int VeltraUSBLaser::getPowerCoef(int index, double *c0, double *c1, double *c2, double *c3, double *c4, double *c5, double *c6, double *c7)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.getPowerCoef(i, c0, c1, c2, c3, c4, c5, c6, c7); });
}

int VeltraUSBLaser::getTECMode(int index, uint8_t *mode)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.getTECMode(i, mode); });
}

int VeltraUSBLaser::setTECMode(int index, uint8_t mode)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.setTECMode(i, mode); });
}

int VeltraUSBLaser::getTECTemperature(int index, double *temperature)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.getTECTemperature(i, temperature); });
}

int VeltraUSBLaser::getTECTargetTemperature(int index, double *temperature)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.getTECTargetTemperature(i, temperature); });
}

int VeltraUSBLaser::setTECTargetTemperature(int index, double temperature)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.setTECTargetTemperature(i, temperature); });
}

int VeltraUSBLaser::getBottomTemperature(int index, double *temperature)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.getBottomTemperature(i, temperature); });
}

// On a USB back end, a laser that answers with no position gives the NoSwitchPosition code.
int VeltraUSBLaser::getSwitchPosition(int index, uint8_t *position)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.getSwitchPosition(i, position); });
}

// Does the same read as getSwitchPosition, but a USB back end answers Done when there is no
// position, so callers have to compare the value with LaserNoSwitchPosition.
int VeltraUSBLaser::getSwitchPositionInside(int index, uint8_t *position)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.getSwitchPositionInside(i, position); });
}

int VeltraUSBLaser::setFactoryInfo(int index, const FACTORY_INFORMATION *info)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.setFactoryInfo(i, info); });
}

int VeltraUSBLaser::getFactoryInfo(int index, FACTORY_INFORMATION *info)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.getFactoryInfo(i, info); });
}

int VeltraUSBLaser::getModule(int index, char *module)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.getModule(i, module); });
}

int VeltraUSBLaser::getSerialNumber(int index, char *serialNumber)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.getSerialNumber(i, serialNumber); });
}

int VeltraUSBLaser::getWavelength(int index, double *wavelength)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.getWavelength(i, wavelength); });
}

// Whether a null first or second is accepted depends on the back end, so portable callers pass
// both.
int VeltraUSBLaser::getPowerRange(int index, int32_t *first, int32_t *second)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.getPowerRange(i, first, second); });
}

int VeltraUSBLaser::getLeaserVersion(int index, char *version, uint8_t bufferSize)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.getLeaserVersion(i, version, bufferSize); });
}

// The back end's name for this is getLaserUsedTime. Over USB the three outputs are written
// together or not at all.
int VeltraUSBLaser::getUsedTime(int index, uint32_t *first, uint32_t *second, uint32_t *third)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.getLaserUsedTime(i, first, second, third); });
}

int VeltraUSBLaser::cleanUsedTime(int index)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.cleanLaserUsedTime(i); });
}

// values25 must have room for 25 doubles; only the pointer travels down, without a length.
int VeltraUSBLaser::readAllLDVoltage(int index, double *values25)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.readAllLDVoltage(i, values25); });
}

int VeltraUSBLaser::writeAllLDVoltage(int index, const double *values25)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.writeAllLDVoltage(i, values25); });
}

int VeltraUSBLaser::readAllCoefVoltage(int index, double *values25)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.readAllCoefVoltage(i, values25); });
}

// Over USB the table goes out whole or not at all: one value outside the uint16 range refuses the
// call before anything is sent.
int VeltraUSBLaser::writeAllCoefVoltage(int index, const double *values25)
{
    return VeltraUSBLaserLibrary::get().route(index, [&](LaserBackend &backend, int i) { return backend.writeAllCoefVoltage(i, values25); });
}
