#pragma once

// The running mode of the workbench (soft.ini "running_mode"). A mode's
// reference slots are numbered mode + 1 to mode + 3; -1 means "the current mode".
enum RUNNING_MODE {
    RUNNING_MODE_CURRENT = -1,
    RUNNING_MODE_SPECTROMETER = 0,
    RUNNING_MODE_RAMAN = 1,
    RUNNING_MODE_TRANSMISSION = 11,
    RUNNING_MODE_REFLECTION = 21,
    RUNNING_MODE_RADIOMETRY = 31,
    RUNNING_MODE_ABSORBANCE = 41,
    RUNNING_MODE_CONCENTRATION = 51,
    RUNNING_MODE_LASER_GAUGE = 61,
};
