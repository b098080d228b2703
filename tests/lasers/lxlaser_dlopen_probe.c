/* Loads liblxlaser.so by path, finds every plain function, and calls a few of
   them on a machine without lasers. Prints one line per finding. */
#include "lasers/lxlaser/lxlaser.h"

#include "dlopen_probe.h"

#include <dlfcn.h>
#include <stdio.h>

/* probeLoad looks these names up as strings, so a function absent from this list is never
   reported. A library exporting them all prints "exports 23". */
static const char *const kExports[] = {
    "enumerateDevices", "openDevice", "closeDevice", "handShakeLaser", "setLaserEnable", "getLaserStatus",
    "setLaserVoltage", "getLaserVoltage", "setLaserPower", "getLaserPower", "setLaserVoltageCoef",
    "getLaserVoltageCoef", "setLaserPowerCoef", "getLaserPowerCoef", "getLaserTECTemperature",
    "getLaserBoxTemperature", "getLaserSwitchPosition", "setLaserFactoryInfo", "getLaserFactoryInfo",
    "getLaserModule", "getLaserSerialNumber", "getLaserWavelength", "getLaserPowerRange",
};

/* Returns 2 without a path, and 1 if the library or one of the four functions called below is
   missing. Other missing names and the results of the calls are only printed, so the output must
   be read as well. */
int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s liblxlaser.so\n", argv[0]);
        return 2;
    }
    void *library = probeLoad(argv[1], kExports, sizeof kExports / sizeof kExports[0]);
    if (!library)
        return 1;

    /* The casts must match the library's real signatures by hand, as dlsym returns an untyped
       pointer. None of these pointers may be used after dlclose. */
    int (*enumerate)(void) = (int (*)(void))dlsym(library, "enumerateDevices");
    int (*open)(int) = (int (*)(int))dlsym(library, "openDevice");
    int (*close)(int) = (int (*)(int))dlsym(library, "closeDevice");
    int (*power)(int, double *) = (int (*)(int, double *))dlsym(library, "getLaserPower");
    if (!enumerate || !open || !close || !power)
        return 1;
    double value = 0;
    printf("open before enumerate %d\n", open(0));
    printf("enumerate %d\n", enumerate());
    printf("open %d\n", open(0));
    printf("power %d\n", power(0, &value));
    printf("close %d\n", close(0));
    printf("dlclose %d\n", dlclose(library));
    return 0;
}
