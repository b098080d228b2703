#pragma once

// The dark-noise calibration file "newdark.txt" of the current device.

// The pixel count the file was made for: its first integer, read as text; 0
// when the file is missing, unreadable or does not start with a number.
int readDarkCalibrationPixelCount();
