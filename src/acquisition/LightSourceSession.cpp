#include "LightSourceSession.h"

#include "CollectThread.h"

LightSourceSession::LightSourceSession(CollectThread *thread, int laserInterface)
    : thread(thread), laser(laserInterface)
{
    thread->openLaserDevice(laser);
}

LightSourceSession::~LightSourceSession()
{
    if (emitting)
        switchOff();
    if (!closed)
        close();
}

void LightSourceSession::switchOn()
{
    // Marked first: a switch-on that half happened is still switched off on the way out.
    emitting = true;
    thread->setLaserEnabled(laser, true);
}

void LightSourceSession::switchOff()
{
    thread->setLaserEnabled(laser, false);
    emitting = false;
}

void LightSourceSession::close()
{
    if (closed)
        return;
    if (emitting)
        switchOff();
    thread->closeLaserDevice(laser);
    closed = true;
}
