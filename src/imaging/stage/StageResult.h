#pragma once

// Results of the stage operations beside 0 (done or accepted) and the
// controller's own non-zero codes.
enum StageResult {
    StageOk = 0,
    StageBadAxis = -1,          // an axis (or homing choice) the stage does not have
    StageBadDirection = -2,     // a jog direction other than 0 forward, 1 reverse
    StageConnectFailed = -1,    // the motion controller could not be reached
    StageBadDistanceAxis = -6,  // a millimetre move on an axis above 2
    StageLimitRefused = -7,     // the target lies beyond the stored Z limit or the travel
    StageMoveFailed = -8,       // the drive did not finish, or its position could not be read
};
