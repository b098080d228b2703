/* Loads libVeltraUSBLaser.so by path, finds every plain function, and calls a
   few of them on a machine without lasers. Prints one line per finding. */
#include "lasers/VeltraUSBLaser/VeltraUSBLaser.h"

#include "dlopen_probe.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

/* Checks that a shared library given by path loads and offers its plain functions, then calls four
   of them as a client that binds at run time would. The name table goes to probeLoad, and a null
   result from it ends the run with 1. The four entry points are then looked up with dlsym and
   called in a fixed order, beginning with an open before any enumeration. Their results are
   printed and not judged here, so exit code 0 means that the calls returned, not that a laser
   answered. */
static const char *const kExports[] = {
    "veltrausblaser_enumerate_devices", "veltrausblaser_open_device", "veltrausblaser_close_device",
    "veltrausblaser_set_enable", "veltrausblaser_get_status", "veltrausblaser_set_voltage",
    "veltrausblaser_get_voltage", "veltrausblaser_set_power", "veltrausblaser_get_power",
    "veltrausblaser_set_voltage_coef", "veltrausblaser_get_voltage_coef", "veltrausblaser_set_power_coef",
    "veltrausblaser_get_power_coef", "veltrausblaser_get_TEC_mode", "veltrausblaser_set_TEC_mode",
    "veltrausblaser_get_TEC_temperature", "veltrausblaser_get_TEC_target_temperature",
    "veltrausblaser_set_TEC_target_temperature", "veltrausblaser_get_bottom_temperature",
    "veltrausblaser_get_switch_position", "veltrausblaser_get_switch_position_inside",
    "veltrausblaser_set_factory_info", "veltrausblaser_get_factory_info", "veltrausblaser_get_module",
    "veltrausblaser_get_serial_number", "veltrausblaser_get_wavelength", "veltrausblaser_get_power_range",
    "veltrausblaser_get_leaser_version", "veltrausblaser_get_used_time", "veltrausblaser_clean_used_time",
    "veltrausblaser_read_all_LD_voltage", "veltrausblaser_write_all_LD_voltage",
    "veltrausblaser_read_all_coef_voltage", "veltrausblaser_write_all_coef_voltage",
};

int main(int argc, char **argv)
{
    /* A missing path ends with 2, which keeps a wrong call apart from the 1 of a failed load or
       lookup. */
    if (argc < 2) {
        fprintf(stderr, "usage: %s libVeltraUSBLaser.so\n", argv[0]);
        return 2;
    }
    void *library = probeLoad(argv[1], kExports, sizeof kExports / sizeof kExports[0]);
    if (!library)
        return 1;

    int (*enumerate)(void) = (int (*)(void))dlsym(library, "veltrausblaser_enumerate_devices");
    int (*openDevice)(int) = (int (*)(int))dlsym(library, "veltrausblaser_open_device");
    int (*getModule)(int, char *) = (int (*)(int, char *))dlsym(library, "veltrausblaser_get_module");
    int (*closeDevice)(int, bool) = (int (*)(int, bool))dlsym(library, "veltrausblaser_close_device");
    /* A null pointer from dlsym must be caught here, because the calls below go through these
       pointers directly. */
    if (!enumerate || !openDevice || !getModule || !closeDevice)
        return 1;
    char module[100];
    memset(module, 0, sizeof module);
    printf("open before enumerate %d\n", openDevice(0));
    printf("enumerate %d\n", enumerate());
    printf("open %d\n", openDevice(0));
    printf("module %d\n", getModule(0, module));
    printf("close %d\n", closeDevice(0, true));
    /* The function pointers must not be used after this call, since the library may be unmapped. */
    printf("dlclose %d\n", dlclose(library));
    return 0;
}
