/*
 * Offers the same laser calls twice, as methods of a singleton and as plain functions that forward
 * to it. A session enumerates first, then opens a laser by its index, works with it and closes it;
 * until an enumeration has found a laser, per-laser calls answer 2. Behind the class, the library
 * object passes each index to one of two back ends and holds one mutex for the length of the call,
 * so calls from several threads run one after another. Device lists, handles and counts live there
 * and not in this class.
 */
#ifndef VELTRAUSBLASER_H
#define VELTRAUSBLASER_H

/* The USB laser library: the lasers of both USB back ends in one index space.
   Per-laser calls take the global laser index first and answer
   0 done, 2 no laser under this index (or not open), 3 transfer failed,
   5 handshake failed, 6 null output, 10 no switch position.
   Usable from C (the plain functions) and C++ (the class). */

#include "lasers/common/FactoryInformation.h"

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

// Keeps the marked symbols exported even when the library is built with hidden visibility as the
// default.
#define VELTRAUSBLASER_API __attribute__((visibility("default")))

#ifdef __cplusplus

class VeltraUSBLaserLibrary;

// Has no data of its own per object, only the static pointer below. A pointer from getInstance
// must not be kept across shutdown, which deletes the object; the next getInstance makes another.
class VELTRAUSBLASER_API VeltraUSBLaser
{
public:
    // The one object of the process, made on first use.
    static VeltraUSBLaser *getInstance();
    // Switches off the lasers the library switched on, closes every handle and
    // releases both back ends; later calls answer 2 (enumerateDevices 0). Idempotent.
    static void shutdown();

    VeltraUSBLaser(const VeltraUSBLaser &) = delete;
    // Assignment leaves the target as it is, since there is no per-object state to copy.
    VeltraUSBLaser &operator=(const VeltraUSBLaser &) { return *this; }

    // Lists the lasers of both back ends anew; earlier indices lapse.
    int enumerateDevices();
    // Takes an index from the latest enumeration. A negative index lies below the first back end's
    // count, so it goes there and fails the range check with 2.
    int openDevice(int index);
    // The laser stays in the list after closing, so the same index can be opened again without a
    // new enumeration.
    int closeDevice(int index, bool switchOff);
    int setEnable(int index, bool on);
    int getStatus(int index, uint8_t *status);
    int setVoltage(int index, double voltage);
    int getVoltage(int index, double *voltage);
    int setPower(int index, double power);
    int getPower(int index, double *power);
    // The eight coefficients share one type, so the compiler can't catch two that are swapped;
    // keep the order c0 to c7 in each layer.
    int setVoltageCoef(int index, double c0, double c1, double c2, double c3, double c4, double c5, double c6,
                       double c7);
    int getVoltageCoef(int index, double *c0, double *c1, double *c2, double *c3, double *c4, double *c5,
                       double *c6, double *c7);
    int setPowerCoef(int index, double c0, double c1, double c2, double c3, double c4, double c5, double c6,
                     double c7);
    int getPowerCoef(int index, double *c0, double *c1, double *c2, double *c3, double *c4, double *c5,
                     double *c6, double *c7);
    int getTECMode(int index, uint8_t *mode);
    int setTECMode(int index, uint8_t mode);
    int getTECTemperature(int index, double *temperature);
    int getTECTargetTemperature(int index, double *temperature);
    int setTECTargetTemperature(int index, double temperature);
    int getBottomTemperature(int index, double *temperature);
    int getSwitchPosition(int index, uint8_t *position);
    int getSwitchPositionInside(int index, uint8_t *position);
    int setFactoryInfo(int index, const FACTORY_INFORMATION *info);
    int getFactoryInfo(int index, FACTORY_INFORMATION *info);
    // 16 bytes into the caller's buffer, without terminator when the text fills them.
    int getModule(int index, char *module);
    int getSerialNumber(int index, char *serialNumber);
    int getWavelength(int index, double *wavelength);
    int getPowerRange(int index, int32_t *first, int32_t *second);
    // At most bufferSize bytes; no terminator is added.
    int getLeaserVersion(int index, char *version, uint8_t bufferSize);
    // The three outputs match the 12-byte reply, 3 times 4 bytes; the current lasers' back end
    // accepts no other reply length.
    int getUsedTime(int index, uint32_t *first, uint32_t *second, uint32_t *third);
    int cleanUsedTime(int index);
    // Only a pointer is passed, so the length can't be checked: the caller must supply room for 25
    // doubles. The same holds for the three calls that follow.
    int readAllLDVoltage(int index, double *values25);
    int writeAllLDVoltage(int index, const double *values25);
    int readAllCoefVoltage(int index, double *values25);
    int writeAllCoefVoltage(int index, const double *values25);
    // The pause after each reply of the current lasers; negative counts as 0.
    void setTimeout(int milliseconds);

private:
    // The library object creates and deletes the singleton, which it can do only as a friend
    // because constructor and destructor are private.
    friend class VeltraUSBLaserLibrary;
    VeltraUSBLaser();
    ~VeltraUSBLaser();

    // Read and changed under the library's mutex, which keeps two threads that ask first at the
    // same moment from making two objects. Shutdown sets it back to null after the delete.
    static VeltraUSBLaser *instance;
};

extern "C" {
#endif

// Returns the sum of both back ends' counts. With 2 lasers in the first and 1 in the second it
// returns 3: indices 0 and 1 belong to the first, and index 2 reaches the second as its laser 0.
VELTRAUSBLASER_API int veltrausblaser_enumerate_devices(void);
VELTRAUSBLASER_API int veltrausblaser_open_device(int index);
VELTRAUSBLASER_API int veltrausblaser_close_device(int index, bool switchOff);
VELTRAUSBLASER_API int veltrausblaser_set_enable(int index, bool on);
VELTRAUSBLASER_API int veltrausblaser_get_status(int index, uint8_t *status);
VELTRAUSBLASER_API int veltrausblaser_set_voltage(int index, double voltage);
VELTRAUSBLASER_API int veltrausblaser_get_voltage(int index, double *voltage);
VELTRAUSBLASER_API int veltrausblaser_set_power(int index, double power);
VELTRAUSBLASER_API int veltrausblaser_get_power(int index, double *power);
VELTRAUSBLASER_API int veltrausblaser_set_voltage_coef(int index, double c0, double c1, double c2, double c3,
                                                       double c4, double c5, double c6, double c7);
VELTRAUSBLASER_API int veltrausblaser_get_voltage_coef(int index, double *c0, double *c1, double *c2, double *c3,
                                                       double *c4, double *c5, double *c6, double *c7);
VELTRAUSBLASER_API int veltrausblaser_set_power_coef(int index, double c0, double c1, double c2, double c3,
                                                     double c4, double c5, double c6, double c7);
VELTRAUSBLASER_API int veltrausblaser_get_power_coef(int index, double *c0, double *c1, double *c2, double *c3,
                                                     double *c4, double *c5, double *c6, double *c7);
VELTRAUSBLASER_API int veltrausblaser_get_TEC_mode(int index, uint8_t *mode);
VELTRAUSBLASER_API int veltrausblaser_set_TEC_mode(int index, uint8_t mode);
VELTRAUSBLASER_API int veltrausblaser_get_TEC_temperature(int index, double *temperature);
VELTRAUSBLASER_API int veltrausblaser_get_TEC_target_temperature(int index, double *temperature);
VELTRAUSBLASER_API int veltrausblaser_set_TEC_target_temperature(int index, double temperature);
VELTRAUSBLASER_API int veltrausblaser_get_bottom_temperature(int index, double *temperature);
VELTRAUSBLASER_API int veltrausblaser_get_switch_position(int index, uint8_t *position);
VELTRAUSBLASER_API int veltrausblaser_get_switch_position_inside(int index, uint8_t *position);
VELTRAUSBLASER_API int veltrausblaser_set_factory_info(int index, const FACTORY_INFORMATION *info);
VELTRAUSBLASER_API int veltrausblaser_get_factory_info(int index, FACTORY_INFORMATION *info);
VELTRAUSBLASER_API int veltrausblaser_get_module(int index, char *module);
VELTRAUSBLASER_API int veltrausblaser_get_serial_number(int index, char *serialNumber);
VELTRAUSBLASER_API int veltrausblaser_get_wavelength(int index, double *wavelength);
VELTRAUSBLASER_API int veltrausblaser_get_power_range(int index, int32_t *first, int32_t *second);
VELTRAUSBLASER_API int veltrausblaser_get_leaser_version(int index, char *version, uint8_t bufferSize);
VELTRAUSBLASER_API int veltrausblaser_get_used_time(int index, uint32_t *first, uint32_t *second, uint32_t *third);
VELTRAUSBLASER_API int veltrausblaser_clean_used_time(int index);
VELTRAUSBLASER_API int veltrausblaser_read_all_LD_voltage(int index, double *values25);
VELTRAUSBLASER_API int veltrausblaser_write_all_LD_voltage(int index, const double *values25);
VELTRAUSBLASER_API int veltrausblaser_read_all_coef_voltage(int index, double *values25);
VELTRAUSBLASER_API int veltrausblaser_write_all_coef_voltage(int index, const double *values25);

#ifdef __cplusplus
}
#endif

#endif
