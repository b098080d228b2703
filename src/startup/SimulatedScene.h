#pragma once

#include <QString>

// What the simulated scene file (TARVEX_SIM_DEVICES) says beyond its spectrometers, applied
// to the stand-ins the program runs on. "cameraOnStage": true lets the simulated camera look at
// the scene where the simulated motion controller's stage stands, so the camera's view follows
// the stage as under a real microscope.
namespace SimulatedScene {
// The scene file's settings applied; a missing or unreadable file changes nothing.
void apply(const QString &path);
// The camera's view bound to the stage's X, Y and Z.
void bindCameraToStage();
}
