#pragma once

// What the stage panel needs of the camera. The defaults answer as a workbench without one.
class MicroscopeCameraHost
{
public:
    virtual ~MicroscopeCameraHost();

    // The camera is started and the crosshairs shown; false when there is no camera path.
    virtual bool startCamera() { return false; }
    // The Z autofocus over the stage and the camera: true when focused.
    virtual bool autoFocus() { return false; }
};
