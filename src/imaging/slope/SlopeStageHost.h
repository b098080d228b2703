#pragma once

#include <QString>

// What the slope measurement needs of the stages: the one-axis stage that sets the path length,
// and the stage panel's grid scan. The window implements it; tests give their own.
class SlopeStageHost
{
public:
    virtual ~SlopeStageHost() = default;

    // One-axis stage (axis X); false when the move or homing failed (lastMoveFailure tells why).
    virtual bool moveStageX(double mm) = 0;
    virtual bool homeStageX() = 0;
    // Why the last move or homing that failed did, in the operator's words.
    virtual QString lastMoveFailure() const = 0;
    // Stage panel: its scan grid texts and the start of its grid scan.
    virtual void setScanGrid(const QString &xPoints, const QString &yPoints, const QString &xLength,
                             const QString &yLength) = 0;
    enum class ScanStart {
        Started,
        Cancelled,  // the operator cancelled the scan's folder dialog
        Refused,    // the stage panel did not start it: *why says why
    };
    virtual ScanStart startScan(QString *why = nullptr) = 0;
};
