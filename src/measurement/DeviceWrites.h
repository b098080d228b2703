#pragma once

#include "measurement/DeviceAnswer.h"

#include <QtGlobal>

// The writes a DeviceSession makes to the device (integration time, segmented integration, the
// lights, the synchronisation), each handing back what the device answered. The session's
// acquisition thread and held light sources stand behind them in the program; tests give their
// own.
class DeviceWrites
{
public:
    virtual ~DeviceWrites() = default;
    // The integration time of the spectrometer in use, with its segmented-integration mode and
    // slice (microseconds), sent once the time is taken and answered in the answer's segmented
    // part.
    virtual DeviceAnswer setIntegrationTime(quint32 us, short segmentalMode, int sliceUs) = 0;
    // The segmented-integration mode and slice alone.
    virtual DeviceAnswer setSegmentedIntegration(short segmentalMode, int sliceUs) = 0;
    // The light source of a laser interface on at a level (held until switched off), or off;
    // usbPower is the level a USB laser is left at when switched off. No device: no light of
    // that interface answered.
    virtual DeviceAnswer switchLightOn(int laserInterface, int level) = 0;
    virtual DeviceAnswer switchLightOff(int laserInterface, double usbPower) = 0;
    // The synchronisation of the spectrometers opened together (the trigger mode of each).
    virtual DeviceAnswer setSyncMode(int mode)
    {
        Q_UNUSED(mode);
        return DeviceAnswer::accepted();
    }
    // A new level for the light of the interface; true when it is to be switched on again at
    // that level.
    virtual bool changeLightPower(int laserInterface, int level)
    {
        Q_UNUSED(laserInterface);
        Q_UNUSED(level);
        return false;
    }
};
