/*
 * Steps a rig towards the sharpest Z, running one phase per cycle and choosing the next move by
 * comparing scores of the same measure. Direction, phase and last score live in the object and
 * outlast a call, while the reference score is local to it. A successful run sets the phase back
 * to 0 but keeps the direction. An unsuccessful one keeps its phase, so the next call resumes
 * there and scores a fresh reference first.
 */
#include "imaging/algorithms/FocusSearch.h"

#include <QDebug>

bool FocusSearch::move(FocusRig &rig, double step, double k)
{
    // With direction -1, step 0.004 and k 4 the rig is sent -0.016 mm.
    return rig.moveZ(float(double(direction) * step * k));
}

bool FocusSearch::run(FocusRig &rig, int limit, double step)
{
    // Phases 1 to 3 take the score of their first frame as the first reference.
    bool firstCycleOfPhase = true;
    double r = 0;
    for (int cycle = 0; cycle < limit; ++cycle) {
        switch (phase) {
        case 0: {
            qDebug() << "step0";
            double a0 = 0, a1 = 0;
            if (!rig.score(FocusMeasure::SobelAbsSum, a0) || !move(rig, step, 4) ||
                !rig.score(FocusMeasure::SobelAbsSum, a1))
                return false;
            lastScore = a1;
            qDebug() << "k1:" << a0 << "k2" << a1;
            // Equal scores keep the direction. The position is not restored: phase 1 starts from
            // where the test move ended.
            if (a0 > a1)
                direction = -direction;
            phase = 1;
            firstCycleOfPhase = true;
            break;
        }
        case 1: {
            qDebug() << "step1 粗调";
            if (firstCycleOfPhase && !rig.score(FocusMeasure::GrayStdDev, r))
                return false;
            // Nothing has moved since the previous cycle's last frame, so its score still
            // describes the present position and no new grab is needed.
            if (!firstCycleOfPhase)
                r = lastScore;
            firstCycleOfPhase = false;
            double b = 0;
            if (!move(rig, step, 4) || !rig.score(FocusMeasure::GrayStdDev, b))
                return false;
            lastScore = b;
            qDebug() << "k1:" << r << "k2" << b;
            // Scores 10, 14, 13 take two cycles: 10 to 14 goes on, 14 to 13 reverses, one coarse
            // move beyond the best frame. Equal scores keep climbing.
            if (r > b) {
                direction = -direction;
                phase = 2;
                firstCycleOfPhase = true;
            }
            break;
        }
        case 2: {
            qDebug() << "step2 细调";
            if (firstCycleOfPhase && !rig.score(FocusMeasure::LaplacianEnergy, r))
                return false;
            if (!firstCycleOfPhase)
                r = lastScore;
            firstCycleOfPhase = false;
            double c1 = 0, c2 = 0;
            if (!move(rig, step, 1) || !rig.score(FocusMeasure::LaplacianEnergy, c1) || !move(rig, step, 1) ||
                !rig.score(FocusMeasure::LaplacianEnergy, c2))
                return false;
            lastScore = c2;
            qDebug() << "k1:" << r << "k2" << c1 << "k3" << c2;
            // For 9, 7, 5 the move back returns to the position of c1, and the reversal then faces
            // the better start. For 5, 9, 7 the stage stays at c2 and the reversal alone faces the
            // peak. Other patterns, such as 5, 7, 9, go on in the same direction.
            if (r >= c1 && c1 >= c2) {
                if (!move(rig, step, -1))
                    return false;
                direction = -direction;
                phase = 3;
                firstCycleOfPhase = true;
            } else if (c1 >= r && c1 >= c2) {
                direction = -direction;
                phase = 3;
                firstCycleOfPhase = true;
            }
            break;
        }
        default: {
            qDebug() << "step3 微调";
            if (firstCycleOfPhase && !rig.score(FocusMeasure::BrennerSum, r))
                return false;
            if (!firstCycleOfPhase)
                r = lastScore;
            firstCycleOfPhase = false;
            double e1 = 0, e2 = 0;
            if (!move(rig, step, 0.5) || !rig.score(FocusMeasure::BrennerSum, e1) || !move(rig, step, 0.5) ||
                !rig.score(FocusMeasure::BrennerSum, e2))
                return false;
            lastScore = e2;
            qDebug() << "k1:" << r << "k2" << e1 << "k3" << e2;
            // Tested before the falling case, so three equal scores end at the middle position.
            if (e1 >= r && e1 >= e2) {
                if (!move(rig, step, -0.5))
                    return false;
                phase = 0;
                return true;
            }
            if (r >= e1 && e1 >= e2) {
                if (!move(rig, step, -0.5) || !move(rig, step, -0.5))
                    return false;
                phase = 0;
                return true;
            }
            break;
        }
        }
    }
    // The limit counts cycles of all phases together; with 0 or less, nothing moves and no frame
    // is scored.
    return false;
}
