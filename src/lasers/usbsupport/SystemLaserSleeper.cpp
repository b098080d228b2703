/*
 * Blocks the calling thread for the given time, returning at once for zero or less.
 */
#include "lasers/usbsupport/SystemLaserSleeper.h"

#include <chrono>
#include <thread>

void SystemLaserSleeper::sleepMs(int milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
