#pragma once

#include "platform/toupcam/ToupcamSim.h"
#include "platform/zmotion/ZMotionSim.h"

// The simulated camera looks at the scene where the simulated motion controller's stage
// stands: the view follows X and Y, the blur follows Z's distance from the focus.
inline void bindCameraSceneToControllerStage()
{
    ToupcamSim::setScenePositionProvider([](double mm[3]) {
        for (int axis = 0; axis < 3; ++axis)
            mm[axis] = ZMotionSim::positionMm(axis);
        return true;
    });
}
