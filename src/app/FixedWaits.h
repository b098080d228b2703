#pragma once

// The one place long fixed waits (device pauses, polling periods, watchdogs)
// take their length from. Production runs at scale 1; tests shorten every wait
// at once with setScale.
namespace FixedWaits {
// The nominal wait in milliseconds, scaled; a positive nominal wait never becomes 0.
int ms(int nominalMs);
void setScale(double scale);
double scale();
}
