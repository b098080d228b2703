#include "acquisition/LightSourceSession.h"

#include <QLoggingCategory>

#include <atomic>

// Shown by default: the operator sees that emission ended with the acquisition.
Q_LOGGING_CATEGORY(lightSessionLog, "tarvex.lights.session", QtInfoMsg)

namespace {
// The held sessions that keep a light on.
std::atomic<int> heldLights {0};
} // namespace

bool LightSourceSession::operatorHoldsALight()
{
    return heldLights.load() > 0;
}

void LightSourceSession::setHeld(bool on)
{
    if (on != heldOn)
        heldLights.fetch_add(on ? 1 : -1);
    heldOn = on;
}

LightSourceSession::LightSourceSession(std::unique_ptr<LightSource> source, Use use)
    : light(std::move(source)), use(use)
{
    if (use == Acquisition && light->exists())
        light->open();
}

LightSourceSession::~LightSourceSession()
{
    if (use == Held) {
        // The last way out of a light the operator left on, or whose release was refused.
        if (heldOn)
            release(EndReleaseUsbPower);
        // Gone, the session holds nothing: a light its release could not switch off is left to
        // the next check on opening.
        setHeld(false);
        return;
    }
    close();
}

bool LightSourceSession::exists() const
{
    return light->exists();
}

void LightSourceSession::tellUnconfirmed(const HeldSwitch &off)
{
    qCWarning(lightSessionLog).noquote() << "laser" << light->name() << "switch-off not confirmed at the end of the acquisition:"
                                         << off.sent << "sent," << off.reply;
    if (unconfirmedEnd)
        unconfirmedEnd();
}

void LightSourceSession::switchOn(int power)
{
    // Marked first: a switch-on that half happened is still switched off on the way out.
    burning = light->burnsUntilSwitchedOff();
    light->switchOn(power);
}

void LightSourceSession::switchOff()
{
    offSent = true;
    light->switchOff();
    burning = false;
}

void LightSourceSession::close()
{
    if (closed)
        return;
    if (burning) {
        switchOff();
        // Off only when the device said so: an off that went out unanswered, or that the laser
        // answered with a failure or a state still emitting, is told as such.
        const HeldSwitch off = light->checkOff();
        if (off.confirmed)
            qCInfo(lightSessionLog).noquote() << "laser" << light->name() << "switched off: the acquisition ended";
        else
            tellUnconfirmed(off);
    } else if (offSent && light->burnsUntilSwitchedOff()) {
        // The acquisition's own last off: told only when the device did not confirm it.
        const HeldSwitch off = light->checkOff();
        if (!off.confirmed)
            tellUnconfirmed(off);
    }
    light->close();
    closed = true;
}

HeldSwitch LightSourceSession::hold(int power)
{
    const HeldSwitch answer = light->holdOn(power);
    // A refused switch-on leaves the light as it was: one already held stays held.
    if (answer.kind == HeldSwitch::Switched)
        setHeld(true);
    return answer;
}

HeldSwitch LightSourceSession::release(double usbPower)
{
    const HeldSwitch answer = light->releaseHeld(usbPower);
    setHeld(answer.kind == HeldSwitch::Refused);
    return answer;
}
