#pragma once

#include "acquisition/LightSource.h"

#include <functional>
#include <memory>

// One use of a light source, by an acquisition or held by the operator.
//
// An acquisition's session opens the device (port scan, USB-to-serial slot or USB laser); on
// every way out, including early returns, a light left burning is switched off and the device is
// closed, so a failed read never leaves a laser on.
//
// A held session is the operator's switch: hold() leaves the light burning after the call and
// release() ends it. A release the device refused leaves the light held, and so does a session
// made only to release a light that may be on; the holder's every way out tries again, the last
// being the session's own end.
class LightSourceSession
{
public:
    enum Use { Acquisition, Held };

    // Opens the source when it exists (an acquisition's session only).
    explicit LightSourceSession(std::unique_ptr<LightSource> source, Use use = Acquisition);
    ~LightSourceSession();
    LightSourceSession(const LightSourceSession &) = delete;
    LightSourceSession &operator=(const LightSourceSession &) = delete;

    // False: the interface names a laser whose driver is missing (nothing was opened).
    bool exists() const;
    const LightSource &source() const { return *light; }

    void switchOn(int power);
    void switchOff();
    // Switches a burning light off and closes the device now (the normal end).
    void close();

    // ---- held use -------------------------------------------------------------------------
    // On at the power and left on; held unless nothing was found or the device refused.
    HeldSwitch hold(int power);
    // Off and released; still held when the device refused.
    HeldSwitch release(double usbPower);
    bool held() const { return heldOn; }
    // Some held session of this process keeps a light on for the operator ("激光常亮").
    static bool operatorHoldsALight();
    // A new level for the light as held; the answer says whether it must be switched on again.
    HeldPowerChange changePower(int power) { return light->changeHeldPower(power); }
    // Run (on the session's thread) when the off at the acquisition's end was not confirmed by the
    // device, after the log has said so: whoever shows the laser's state tells the operator.
    void onUnconfirmedEnd(std::function<void()> told) { unconfirmedEnd = std::move(told); }
    // The level a USB laser is left at by a release at the session's end, as the off switch does.
    static constexpr double EndReleaseUsbPower = 1.0;

private:
    void setHeld(bool on);
    void tellUnconfirmed(const HeldSwitch &off);

    const std::unique_ptr<LightSource> light;
    const Use use;
    bool burning = false;
    bool closed = false;
    bool heldOn = false;
    // Some off went out: the last one is checked at the close.
    bool offSent = false;
    std::function<void()> unconfirmedEnd;
};
