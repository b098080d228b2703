#pragma once

#include "imaging/camera/CameraSettings.h"

class ToupCameraThread;

// Who applies the stored settings each time the camera opens, on the GUI thread. Without a
// host the stored settings go straight to the camera; the window installs the settings
// dialog, which loads them into its form first.
class CameraSettingsHost
{
public:
    virtual ~CameraSettingsHost() = default;
    // camera: the one that has just opened.
    virtual void applyStoredSettings(ToupCameraThread &camera) { CameraSettings::applyStored(camera); }
};
