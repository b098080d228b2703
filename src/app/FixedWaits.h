#pragma once

// The one place long fixed waits (device pauses, polling periods, watchdogs)
// take their length from. Production runs at scale 1; tests shorten every wait
// at once with setScale.
namespace FixedWaits {
// The nominal wait in milliseconds, scaled; a positive nominal wait never becomes 0.
int ms(int nominalMs);
void setScale(double scale);
double scale();

// A pause that exists only for the pace of real hardware (a device settling after a
// write, the gap a device needs between two reads), never a wait for an answer or a
// time-out: those stay ms(). A run on simulated devices that checks sequences and their
// results rather than the devices' pace (the walk) shortens these alone with
// setPaceScale; the scale of ms() applies to them as well.
int pace(int nominalMs);
void setPaceScale(double scale);
double paceScale();
}
