#include "LightSourceSession.h"

#include "LightSource.h"

LightSourceSession::LightSourceSession(std::unique_ptr<LightSource> source)
    : light(std::move(source))
{
    if (light->exists())
        light->open();
}

LightSourceSession::~LightSourceSession()
{
    close();
}

bool LightSourceSession::exists() const
{
    return light->exists();
}

void LightSourceSession::switchOn(int power)
{
    // Marked first: a switch-on that half happened is still switched off on the way out.
    burning = light->burnsUntilSwitchedOff();
    light->switchOn(power);
}

void LightSourceSession::switchOff()
{
    light->switchOff();
    burning = false;
}

void LightSourceSession::close()
{
    if (closed)
        return;
    if (burning)
        switchOff();
    light->close();
    closed = true;
}
