#pragma once

#include "measurement/SessionSpectrometers.h"

// The spectrometers a widget under test is handed in place of a device session's: the SDK's
// registry as the test left it (simulated devices, or none).
inline SessionSpectrometers &testSpectrometers()
{
    static SessionSpectrometers devices;
    return devices;
}
