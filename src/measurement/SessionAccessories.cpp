/*
 * Passes joint-control settings to the acquisition thread that exists at the call; without one the
 * setting is dropped, not kept for a later thread.
 */
#include "measurement/SessionAccessories.h"

#include "accessories/PinControl.h"
#include "acquisition/CollectThread.h"

void SessionAccessories::setJointControl(bool on)
{
    if (thread)
        thread->setJointControlEnabled(on);
}

void SessionAccessories::setJointPin(const QString &key, int kind, uchar channel, bool on, float value)
{
    if (thread)
        thread->onJointCtrlChanged(key, PinControl::EIOType(kind), channel, on, value);
}
