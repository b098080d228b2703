#pragma once

#include <cstdint>

// The advanced settings of one spectrometer, as the advanced-settings dialog
// edits them and the device's "advanced" settings group keeps part of them.
// Processing-mode codes: 0 off, 1 on the device, 2 in the program, -1 not set.
struct SPECTRUM_ADVANCED_SETTING
{
    int32_t op_autobasing = -1;
    int32_t op_stretch = -1;
    int32_t op_boxcar = -1;
    bool float_data = false;
    bool adjacent_cell_calibration = false;
    bool hardware_sub_dark_level = false;
    int16_t analog_gain = 0;
    int16_t balance_gain = 0;
    int32_t serial_type = 0;
    int32_t serial_port = 1;
    uint32_t baudrate = 115200;
    uint16_t grace_laser_clock_Hz = 0;
    bool lowpass_filter = false;
    bool grace_laser_enable = false;
    uint16_t left_occlusion = 10;
    uint16_t right_occlusion = 10;
    bool left_occlusion_enable = false;
    bool right_occlusion_enable = false;
    bool odd_adjust_enable = false;
    bool even_adjust_enable = false;
    uint16_t odd_adjust_param = 1024;
    uint16_t even_adjust_param = 1024;
};
