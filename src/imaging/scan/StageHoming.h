#pragma once

class MovingPlatform;

// Brings a stage that has just connected to its reference: the three-axis stage homes X and Y;
// the serial stages first shake each axis by 2 mm so a motor resting on its switch leaves it,
// then home it (Y before X on the two-axis stage). The pauses keep processing events.
void homeMicroscopeStage(MovingPlatform &stage);
