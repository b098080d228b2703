#pragma once

#include <QString>

struct HeldSwitch;

// Every light and output this program may have switched on, switched off by one function that every way out
// of a run calls: the window's shutdown, and a termination signal's last resort when the
// GUI thread does not answer. It uses only calls that are safe from any thread: the drivers
// serialise their own requests, the serial lines and the spectrometer library may be used
// from any thread, and the settings store takes its lock.
namespace LightsOut {
// The spectrometer whose on-board light an off is sent to. The window tells it at every
// selection, so a thread that cannot ask the window still knows it.
void setSpectrometer(const QString &deviceKey, bool serialSpectrometerConnected);
// The configured light source ("laser") switched off and released through its light-source
// interface, then every serial laser the drivers still hold sent emission off and closed, then
// the outputs of every connected power supply switched off.
void switchEverythingOff();
// Logs what the switch-off of a light came back with: "switched off" only when the device
// confirmed it; otherwise what was sent and that no confirmation came, or that it was refused
// or no device answered.
void reportRelease(const QString &lightName, const HeldSwitch &answer);
}
