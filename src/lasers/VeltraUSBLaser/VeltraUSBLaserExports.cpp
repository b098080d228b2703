// The plain functions: each makes the singleton object when it is still missing,
// then does what its method does.
#include "lasers/VeltraUSBLaser/VeltraUSBLaser.h"

namespace {
// Fetches the object anew for each call instead of caching it: shutdown deletes the object, so a
// stored reference would dangle, while a fresh fetch makes a new one. Calls after shutdown
// therefore still have a valid object and get their answer from the missing back ends. The unnamed
// namespace keeps this helper out of the exported symbols.
VeltraUSBLaser &library() { return *VeltraUSBLaser::getInstance(); }
}

extern "C" {

// Closes the handles left open from the previous list in both back ends, so a caller has to open
// its lasers again afterwards, even if the same ones are found.
int veltrausblaser_enumerate_devices(void) { return library().enumerateDevices(); }

// With two lasers in the first back end and one in the second, index 3 reaches the second as 1,
// which is past its only laser, so the answer is 2.
int veltrausblaser_open_device(int index)
{
    return library().openDevice(index);
}

int veltrausblaser_close_device(int index, bool switchOff)
{
    return library().closeDevice(index, switchOff);
}

int veltrausblaser_set_enable(int index, bool on)
{
    return library().setEnable(index, on);
}

int veltrausblaser_get_status(int index, uint8_t *status)
{
    return library().getStatus(index, status);
}

int veltrausblaser_set_voltage(int index, double voltage)
{
    return library().setVoltage(index, voltage);
}

int veltrausblaser_get_voltage(int index, double *voltage)
{
    return library().getVoltage(index, voltage);
}

int veltrausblaser_set_power(int index, double power)
{
    return library().setPower(index, power);
}

int veltrausblaser_get_power(int index, double *power)
{
    return library().getPower(index, power);
}

int veltrausblaser_set_voltage_coef(int index, double c0, double c1, double c2, double c3, double c4, double c5, double c6, double c7)
{
    return library().setVoltageCoef(index, c0, c1, c2, c3, c4, c5, c6, c7);
}

// Passes eight separate output pointers on in the order c0 to c7; they don't form an array, so
// each needs its own valid target.
int veltrausblaser_get_voltage_coef(int index, double *c0, double *c1, double *c2, double *c3, double *c4, double *c5, double *c6, double *c7)
{
    return library().getVoltageCoef(index, c0, c1, c2, c3, c4, c5, c6, c7);
}

int veltrausblaser_set_power_coef(int index, double c0, double c1, double c2, double c3, double c4, double c5, double c6, double c7)
{
    return library().setPowerCoef(index, c0, c1, c2, c3, c4, c5, c6, c7);
}

int veltrausblaser_get_power_coef(int index, double *c0, double *c1, double *c2, double *c3, double *c4, double *c5, double *c6, double *c7)
{
    return library().getPowerCoef(index, c0, c1, c2, c3, c4, c5, c6, c7);
}

int veltrausblaser_get_TEC_mode(int index, uint8_t *mode)
{
    return library().getTECMode(index, mode);
}

int veltrausblaser_set_TEC_mode(int index, uint8_t mode)
{
    return library().setTECMode(index, mode);
}

int veltrausblaser_get_TEC_temperature(int index, double *temperature)
{
    return library().getTECTemperature(index, temperature);
}

int veltrausblaser_get_TEC_target_temperature(int index, double *temperature)
{
    return library().getTECTargetTemperature(index, temperature);
}

int veltrausblaser_set_TEC_target_temperature(int index, double temperature)
{
    return library().setTECTargetTemperature(index, temperature);
}

int veltrausblaser_get_bottom_temperature(int index, double *temperature)
{
    return library().getBottomTemperature(index, temperature);
}

int veltrausblaser_get_switch_position(int index, uint8_t *position)
{
    return library().getSwitchPosition(index, position);
}

int veltrausblaser_get_switch_position_inside(int index, uint8_t *position)
{
    return library().getSwitchPositionInside(index, position);
}

int veltrausblaser_set_factory_info(int index, const FACTORY_INFORMATION *info)
{
    return library().setFactoryInfo(index, info);
}

int veltrausblaser_get_factory_info(int index, FACTORY_INFORMATION *info)
{
    return library().getFactoryInfo(index, info);
}

// Since 16 characters can arrive without a terminator, a caller that wants a C string needs 17
// bytes with the last one set to zero beforehand.
int veltrausblaser_get_module(int index, char *module)
{
    return library().getModule(index, module);
}

int veltrausblaser_get_serial_number(int index, char *serialNumber)
{
    return library().getSerialNumber(index, serialNumber);
}

int veltrausblaser_get_wavelength(int index, double *wavelength)
{
    return library().getWavelength(index, wavelength);
}

int veltrausblaser_get_power_range(int index, int32_t *first, int32_t *second)
{
    return library().getPowerRange(index, first, second);
}

// The size is 8 bits wide, so a larger value wraps before it gets here: 256 arrives as 0 and 300
// as 44. Callers with bigger buffers should pass at most 255.
int veltrausblaser_get_leaser_version(int index, char *version, uint8_t bufferSize)
{
    return library().getLeaserVersion(index, version, bufferSize);
}

int veltrausblaser_get_used_time(int index, uint32_t *first, uint32_t *second, uint32_t *third)
{
    return library().getUsedTime(index, first, second, third);
}

int veltrausblaser_clean_used_time(int index)
{
    return library().cleanUsedTime(index);
}

// Fills an array the caller owns; 25 doubles of 8 bytes take 200 bytes.
int veltrausblaser_read_all_LD_voltage(int index, double *values25)
{
    return library().readAllLDVoltage(index, values25);
}

// The array is only read here and remains the caller's; all 25 entries must be set before the
// call.
int veltrausblaser_write_all_LD_voltage(int index, const double *values25)
{
    return library().writeAllLDVoltage(index, values25);
}

int veltrausblaser_read_all_coef_voltage(int index, double *values25)
{
    return library().readAllCoefVoltage(index, values25);
}

int veltrausblaser_write_all_coef_voltage(int index, const double *values25)
{
    return library().writeAllCoefVoltage(index, values25);
}

} // extern "C"
