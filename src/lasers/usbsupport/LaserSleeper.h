#pragma once

// Where the laser back ends wait (reply pauses, fixed waits); tests record the
// waits instead of sleeping.
class LaserSleeper
{
public:
    virtual ~LaserSleeper() = default;
    virtual void sleepMs(int milliseconds) = 0;
};
