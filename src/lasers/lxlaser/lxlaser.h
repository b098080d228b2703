#ifndef TARVEX_LXLASER_H
#define TARVEX_LXLASER_H

/* liblxlaser.so: the older laser library. Lasers are numbered from 0 in the
   order of the last enumerateDevices. Every function but enumerateDevices takes
   the laser's index first and answers a result code:
     1 done;
     0 opening, configuring or claiming failed, or closing failed;
     2 no laser under this index, or the laser is not open (or refused after the
       switch-position probe when opening);
     3 a request or its reply did not go through, or an output pointer is null;
     5 the handshake was answered with another byte than 0xDF;
    10 getLaserSwitchPosition: the laser reports no position (0x0A).
   Outputs: 8 bytes for a double, 16 bytes for a text (not terminated when
   full), 92 bytes for the factory record. The names are generic: load the
   library with RTLD_LOCAL. Usable from C. */
#include "lasers/common/FactoryInformation.h"

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

/* Only these functions are visible outside the library. */
#define LXLASER_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Finds the lasers again (lasers this library switched on are switched off and
   every open laser is closed first); answers how many there are. */
LXLASER_API int enumerateDevices(void);
/* Opens the laser and probes its switch position: 0x00 or 0x0A (or no answer) opens it. */
LXLASER_API int openDevice(int index);
/* Switches emission off (its answer not examined) and closes the laser. */
LXLASER_API int closeDevice(int index);
/* 0xDE, answered with 0xDF. */
LXLASER_API int handShakeLaser(int index);
LXLASER_API int setLaserEnable(int index, bool on);
LXLASER_API int getLaserStatus(int index, uint8_t *status);
LXLASER_API int setLaserVoltage(int index, double voltage);
LXLASER_API int getLaserVoltage(int index, double *voltage);
LXLASER_API int setLaserPower(int index, double power);
LXLASER_API int getLaserPower(int index, double *power);
/* Sent as eight requests, one per coefficient; done only when all eight went through. */
LXLASER_API int setLaserVoltageCoef(int index, double c0, double c1, double c2, double c3, double c4, double c5, double c6,
                        double c7);
LXLASER_API int getLaserVoltageCoef(int index, double *c0, double *c1, double *c2, double *c3, double *c4, double *c5,
                        double *c6, double *c7);
LXLASER_API int setLaserPowerCoef(int index, double c0, double c1, double c2, double c3, double c4, double c5, double c6,
                      double c7);
LXLASER_API int getLaserPowerCoef(int index, double *c0, double *c1, double *c2, double *c3, double *c4, double *c5,
                      double *c6, double *c7);
LXLASER_API int getLaserTECTemperature(int index, double *temperature);
LXLASER_API int getLaserBoxTemperature(int index, double *temperature);
LXLASER_API int getLaserSwitchPosition(int index, uint8_t *position);
/* Sent as nine requests, one per item; done only when all nine went through. */
LXLASER_API int setLaserFactoryInfo(int index, const FACTORY_INFORMATION_92 *info);
LXLASER_API int getLaserFactoryInfo(int index, FACTORY_INFORMATION_92 *info);
LXLASER_API int getLaserModule(int index, char *module);
LXLASER_API int getLaserSerialNumber(int index, char *serialNumber);
LXLASER_API int getLaserWavelength(int index, double *wavelength);
LXLASER_API int getLaserPowerRange(int index, int32_t *first, int32_t *second);

#ifdef __cplusplus
}
#endif

#endif
