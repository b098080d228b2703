#pragma once

#include "LaserSleeper.h"

// Sleeps the calling thread.
class SystemLaserSleeper final : public LaserSleeper
{
public:
    void sleepMs(int milliseconds) override;
};
