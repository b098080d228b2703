/*
 * Picks the homing sequence by stage kind. A two-axis stage goes through shakeAndHome for axis 1
 * and then axis 0, asking for 2 × (200 + 200 + 2000) = 4800 ms of pauses; a kind that matches no
 * branch is left untouched.
 */
#include "imaging/scan/StageHoming.h"

#include "app/FixedWaits.h"
#include "imaging/stage/MovingPlatform.h"
#include "app/WaitProcessingEvents.h"
#include "app/WorkbenchCodes.h"

namespace {

void shakeAndHome(MovingPlatform &stage, int axis)
{
    stage.moveByDistance(axis, 2.0f);
    waitProcessingEvents(FixedWaits::ms(200));
    stage.moveByDistance(axis, -2.0f);
    waitProcessingEvents(FixedWaits::ms(200));
    stage.home(axis);
    waitProcessingEvents(FixedWaits::ms(2000));
}

} // namespace

void homeMicroscopeStage(MovingPlatform &stage)
{
    const int kind = stage.stageKind();
    if (kind == MOTOR_AXIS_MICROSCOPE) {
        stage.home(0);
        stage.home(1);
        return;
    }
    if (kind == MOTOR_AXIS_TWO)
        shakeAndHome(stage, 1);
    if (kind == MOTOR_AXIS_SINGLE || kind == MOTOR_AXIS_TWO)
        shakeAndHome(stage, 0);
}
