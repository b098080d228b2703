// The plain functions: each does what the library operation of its name does.
#include "lasers/lxlaser/lxlaser.h"

#include "lasers/lxlaser/LxLaserLibrary.h"

namespace {
// Each function below goes through this one instance, so they all share its lock, its module and
// its list of lasers.
LxLaserLibrary &library() { return LxLaserLibrary::get(); }
}

extern "C" {

// Later calls count in the order found here, so an index kept from before this call may name
// another laser afterwards or none at all.
int enumerateDevices(void) { return library().enumerateDevices(); }
// C linkage keeps these names unmangled, so a program that loads the library at run time can look
// them up as written.
int openDevice(int index) { return library().openDevice(index); }
int closeDevice(int index) { return library().closeDevice(index); }
int handShakeLaser(int index) { return library().handShakeLaser(index); }
int setLaserEnable(int index, bool on) { return library().setLaserEnable(index, on); }
int getLaserStatus(int index, uint8_t *status) { return library().getLaserStatus(index, status); }
int setLaserVoltage(int index, double voltage) { return library().setLaserVoltage(index, voltage); }
int getLaserVoltage(int index, double *voltage) { return library().getLaserVoltage(index, voltage); }
int setLaserPower(int index, double power) { return library().setLaserPower(index, power); }
int getLaserPower(int index, double *power) { return library().getLaserPower(index, power); }

// The C interface takes eight separate values while the library takes an array. The position in
// the array is the coefficient's number, so the order c0 to c7 must be kept.
int setLaserVoltageCoef(int index, double c0, double c1, double c2, double c3, double c4, double c5, double c6, double c7)
{
    const double coef[8] = {c0, c1, c2, c3, c4, c5, c6, c7};
    return library().setLaserVoltageCoef(index, coef);
}

int getLaserVoltageCoef(int index, double *c0, double *c1, double *c2, double *c3, double *c4, double *c5, double *c6,
                        double *c7)
{
    // Only the array of pointers is const; the doubles they point to are the caller's and are what
    // the library fills in. No pointer is checked here.
    double *const coef[8] = {c0, c1, c2, c3, c4, c5, c6, c7};
    return library().getLaserVoltageCoef(index, coef);
}

// Packs its values just as setLaserVoltageCoef does. Both have the same parameter types, so the
// compiler would not notice if the two library calls were swapped.
int setLaserPowerCoef(int index, double c0, double c1, double c2, double c3, double c4, double c5, double c6, double c7)
{
    const double coef[8] = {c0, c1, c2, c3, c4, c5, c6, c7};
    return library().setLaserPowerCoef(index, coef);
}

int getLaserPowerCoef(int index, double *c0, double *c1, double *c2, double *c3, double *c4, double *c5, double *c6,
                      double *c7)
{
    // The array lives only for this call, which is enough because the library answers before
    // returning.
    double *const coef[8] = {c0, c1, c2, c3, c4, c5, c6, c7};
    return library().getLaserPowerCoef(index, coef);
}

int getLaserTECTemperature(int index, double *temperature) { return library().getLaserTECTemperature(index, temperature); }
int getLaserBoxTemperature(int index, double *temperature) { return library().getLaserBoxTemperature(index, temperature); }
int getLaserSwitchPosition(int index, uint8_t *position) { return library().getLaserSwitchPosition(index, position); }
int setLaserFactoryInfo(int index, const FACTORY_INFORMATION_92 *info) { return library().setLaserFactoryInfo(index, info); }
int getLaserFactoryInfo(int index, FACTORY_INFORMATION_92 *info) { return library().getLaserFactoryInfo(index, info); }
// No length travels with the pointer, so the caller must provide the full 16 bytes the header
// names; the same holds for the serial number.
int getLaserModule(int index, char *module) { return library().getLaserModule(index, module); }
int getLaserSerialNumber(int index, char *serialNumber) { return library().getLaserSerialNumber(index, serialNumber); }
int getLaserWavelength(int index, double *wavelength) { return library().getLaserWavelength(index, wavelength); }

int getLaserPowerRange(int index, int32_t *first, int32_t *second)
{
    return library().getLaserPowerRange(index, first, second);
}

} // extern "C"
