#pragma once

class QString;

// Whether the current device's dark-noise calibration was made for the
// spectrometer selected in the device panel: its stored pixel count equals the
// device's formatted spectrum length. False without a calibration.
bool isDarkFileMatchingCurrentDevice();
// The same check against a given device key.
bool isDarkFileMatchingDevice(const QString &key);
