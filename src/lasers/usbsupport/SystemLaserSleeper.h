#pragma once

#include "lasers/usbsupport/LaserSleeper.h"

// Sleeps the calling thread.
class SystemLaserSleeper final : public LaserSleeper
{
public:
    void sleepMs(int milliseconds) override;
};
