#pragma once

#include "acquisition/LaserDrivers.h"

#include <QString>

#include <memory>

// What a switch of a held light came back with.
struct HeldSwitch
{
    enum Kind {
        Switched,  // done (or nothing to switch for a light the operator works by hand)
        NotFound,  // no device answered: nothing was switched
        Refused    // the device refused the command
    };
    Kind kind = Switched;
    // The device's error code when refused (0 otherwise).
    int code = 0;
    // Switched: whether the device confirmed it: its answer says done and, for a laser that
    // can tell its state, a state read after the off says it does not emit. False: the command
    // went out and nothing, a failure, or "still emitting" came back, so nobody may be told that
    // the light is off.
    bool confirmed = true;
    // The command as sent, for the log when no confirmation came.
    QString sent;
    // What came back (the reply bytes, "nothing", the state read), for the same log.
    QString reply;

    static HeldSwitch unconfirmed(const QString &sent, const QString &reply = QString())
    {
        return {Switched, 0, false, sent, reply};
    }
    static HeldSwitch notFound() { return {NotFound, 0, true, QString(), QString()}; }
    static HeldSwitch refused(int code) { return {Refused, code, true, QString(), QString()}; }
};

// What the check of a laser on opening found and did: a laser left emitting (by a run that was
// killed, a crash, a power cut, another program) is switched off unless the operator holds it on.
struct FoundEmission
{
    enum State {
        NotChecked,  // no device, or a light without a laser driver: nothing read or sent
        Off,         // the laser reported that it does not emit: nothing sent
        On,          // the laser reported that it emits: off sent
        Unread       // the driver cannot read the state: off sent all the same
    };
    State state = NotChecked;
    // The off went out and the device confirmed it (its answer, or a state read after it).
    bool confirmed = false;
    // The off command as sent, for the log.
    QString sent;
    // What came back (the reply bytes, "nothing", the state read), for the log.
    QString reply;

    bool offSent() const { return state == On || state == Unread; }
};

// How a held light takes a new level.
enum class HeldPowerChange {
    Taken,          // the light burns at the new level
    SwitchOnAgain,  // the level is set, but the light must be switched on again at it
    NotHeld         // the light has no level the operator holds (the LED, manual lasers)
};

// One light source of the "laser" setting (LaserInterface) in one of two uses.
// An acquisition opens it, switches it on with a power and off, and closes it.
// The operator's switches of the device panel hold it: on, and left burning
// after the call with the device released as far as its driver allows, until
// the release. Every procedure of the acquisition thread, the thread's end and
// the device panel's laser switches light only through this interface.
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
    // True for a laser whose release sends its device an off and hears the answer (the on-board,
    // USB, serial-port and USB-to-serial lasers); false for a light whose release has nothing to
    // send (the LED, the trigger-fired light, a manual laser, a missing driver).
    virtual bool switchedThroughADevice() const { return false; }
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
    // What the last switchOff came back with, asked right after it: for a laser that can tell
    // its state the state is read now. The default (a light with nothing to answer: the LED,
    // the trigger-fired light, no light) is confirmed.
    virtual HeldSwitch checkOff() { return {}; }

    // ---- held by the operator -----------------------------------------------------------
    // Finds the device, switches emission on at the power and leaves it on. The
    // default: a light that cannot be held (the LED and the trigger-fired light
    // have no laser to switch on) answers NotFound.
    virtual HeldSwitch holdOn(int power);
    // Switches a held light off and releases its device; usbPower is the level a
    // USB laser is left at. Safe on a light that is not on. The default has
    // nothing to switch.
    virtual HeldSwitch releaseHeld(double usbPower);
    // A new level for a held light. The default: nothing to change.
    virtual HeldPowerChange changeHeldPower(int power);

    // ---- on opening ---------------------------------------------------------------------------
    // Opens the device as a scan does, reads whether the laser emits and switches a laser found
    // emitting off; a driver that cannot read the state sends off once. Leaves the device as it
    // found it (open or closed). Only for a light the operator does not hold on. The default has
    // no laser driver: NotChecked.
    virtual FoundEmission switchOffFoundEmission();
};

// What the lights the spectrometer carries (its laser, LED or trigger mode) need of the
// acquisition side, asked at each switch. The default knows no spectrometer: no device key, no
// serial spectrometer, the xenon-flash box unticked. It outlives the lights made with it.
class LightSourceContext
{
public:
    virtual ~LightSourceContext();
    // The spectrometer whose laser, LED or trigger mode is the light.
    virtual QString deviceKey() const { return QString(); }
    // While true, the on-board light is the serial spectrometer's laser.
    virtual bool serialSpectrometerConnected() const { return false; }
    // The xenon-flash box: the trigger-fired light fires only while it is ticked.
    virtual bool xenonFlashBoxChecked() const { return false; }

    // The context that knows no spectrometer.
    static const LightSourceContext &none();
};

// A context fixed when it is made: a light the operator holds stays the light of the
// spectrometer that was selected when it was switched.
class FixedLightSourceContext : public LightSourceContext
{
public:
    FixedLightSourceContext() = default;
    FixedLightSourceContext(const QString &key, bool serialConnected, bool xenonFlashChecked = false)
        : key(key), serial(serialConnected), xenonFlash(xenonFlashChecked)
    {
    }
    QString deviceKey() const override { return key; }
    bool serialSpectrometerConnected() const override { return serial; }
    bool xenonFlashBoxChecked() const override { return xenonFlash; }

private:
    QString key;
    bool serial = false;
    bool xenonFlash = false;
};

// The light source of a laser interface: the on-board laser, the LED, the
// trigger-fired light (these three ask the context), the USB laser, the laser on
// a serial port, the USB-to-serial laser (these three run on the drivers), or
// none (manual and unknown interfaces; switching it only logs "激光器类型错误。").
std::unique_ptr<LightSource> createLightSource(int laserInterface, const LaserDrivers &drivers,
                                               const LightSourceContext &context);
// The light keeps the context it is made with: a temporary one would be gone before its switches.
std::unique_ptr<LightSource> createLightSource(int laserInterface, const LaserDrivers &drivers,
                                               const LightSourceContext &&context) = delete;
