#pragma once

#include "LaserDrivers.h"

#include <QString>

#include <functional>
#include <memory>

// One light source of the "laser" setting (LaserInterface) as an acquisition
// uses it: opened for the acquisition, switched on with a power and off, closed.
// Every procedure of the acquisition thread, the thread's end and the device
// panel's "laser off" switch light only through this interface.
class LightSource
{
public:
    virtual ~LightSource() = default;

    // False when the interface names a laser whose driver this program lacks: such
    // a light is reported to the operator, never treated as switched.
    virtual bool exists() const { return true; }
    // The light as the operator knows it, for messages.
    virtual QString name() const = 0;
    // The light hangs on the spectrometer (its laser, LED or trigger mode): it must
    // be switched off while the spectrometer is still open.
    virtual bool carriedBySpectrometer() const { return false; }
    // False for a light that fires only with a triggered read: switching it on
    // leaves nothing burning that a way out would have to switch off.
    virtual bool burnsUntilSwitchedOff() const { return true; }

    // Prepares the device for one acquisition (port scan, USB device or slot opened).
    virtual void open() {}
    // Emission on with the power given (the drivers clamp it to their range).
    virtual void switchOn(int power) = 0;
    // Emission off and power 0.
    virtual void switchOff() = 0;
    // Switches off whatever may still be lit, then releases the device; safe on a
    // device that is not open. Ends every use of the light.
    virtual void close() = 0;
};

// What the light sources need of the acquisition side, read at each switch.
struct LightSourceContext
{
    LaserDrivers drivers;
    // The spectrometer whose laser, LED or trigger mode is the light.
    std::function<QString()> deviceKey;
    // While true, the on-board light is the serial spectrometer's laser.
    std::function<bool()> serialSpectrometerConnected;
    // The xenon-flash box: the trigger-fired light fires only while it is ticked.
    std::function<bool()> xenonFlashBoxChecked;
};

// The light source of a laser interface: the on-board laser, the LED, the
// trigger-fired light, the USB laser, the laser on a serial port, the
// USB-to-serial laser, or none (manual and unknown interfaces; switching it only
// logs "激光器类型错误。").
std::unique_ptr<LightSource> createLightSource(int laserInterface, const LightSourceContext &context);
