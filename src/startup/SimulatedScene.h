#pragma once

#include <QString>

// What the simulated scene file (TARVEX_SIM_DEVICES) says beyond its spectrometers, applied
// to the stand-ins the program runs on:
// - "cameraOnStage": true lets the simulated camera look at the scene where the simulated motion
//   controller's stage stands, so the camera's view follows the stage as under a microscope;
// - "stepperLine": {"script": path, "config": {...}} plays a stepper controller line: the
//   script (a path relative to the scene file) runs on one end of a pseudo-terminal pair and
//   the other end is offered among the serial ports (after those of TARVEX_EXTRA_SERIAL_PORTS) as
//   long as the application runs; it starts once the event loop runs (after the window is built
//   and shown) or at the first listing of the ports, which waits for it.
namespace SimulatedScene {
// The scene file's settings applied; a missing or unreadable file changes nothing. Call it once
// the application object exists: the stepper line ends with it.
void apply(const QString &path);
// The camera's view bound to the stage's X, Y and Z.
void bindCameraToStage();
// The port the scene's stepper line offers (once it has started); empty when it has none or it
// did not start.
QString stepperPort();
}
