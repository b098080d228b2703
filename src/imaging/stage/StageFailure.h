#pragma once

#include <QString>

// Why the last stage operation failed, with what the operator needs to put it right: the axis,
// the target and the travel it was refused against, the line the motors were asked on.
struct StageFailure
{
    int code = 0;          // a StageResult (0: none)
    int axis = -1;         // 0 X, 1 Y, 2 Z; -1 when no one axis is meant
    double target = 0;     // the refused target, in the back end's units
    double lowest = 0;     // the travel a limit refusal was made against
    double highest = 0;
    bool upperOnly = false; // a limit with no lower end (the stored maximum Z)
    QString unit;          // the unit written after the numbers (translated "步" for steps; empty: none)
    QString port;          // the serial line the motors were asked on (empty: none found)
    bool connected = false;
    bool controller = false; // the motion controller over Ethernet: port holds its address

    // A failure of one axis with nothing more to say than its code.
    static StageFailure of(int code, int axis)
    {
        StageFailure failure;
        failure.code = code;
        failure.axis = axis;
        return failure;
    }
};

// The operator's sentence for a failure, in the interface language.
QString stageFailureText(const StageFailure &failure);
