#pragma once

// The sharpness measure a phase of the focus search scores its frames with.
enum class FocusMeasure
{
    SobelAbsSum,     // direction test
    GrayStdDev,      // coarse climb
    LaplacianEnergy, // fine climb
    BrennerSum,      // refinement
};

// What the focus search needs of the microscope: relative Z moves and scored frames. Production
// moves the stage's Z axis and grabs the camera's frame once the stage is still; tests script
// exact scores.
class FocusRig
{
public:
    virtual ~FocusRig() = default;
    // Starts a Z move by this many millimetres; false when the stage refused it.
    virtual bool moveZ(float millimetres) = 0;
    // Grabs a frame and scores it with the measure; false when no frame could be taken.
    virtual bool score(FocusMeasure measure, double &value) = 0;
};

// The four-phase step search for the sharpest Z. With s the step and d the direction (+1 or -1),
// a move of k steps goes d * s * k millimetres (formed in double, sent as float):
//   0 direction test (Sobel): score, move 4, score; d reverses when the second is strictly lower.
//   1 coarse climb (grey deviation): move 4 and score until a score falls strictly below the
//     one before; then d reverses.
//   2 fine climb (Laplacian energy): move 1, score c1, move 1, score c2 against the reference r;
//     falling (r >= c1 >= c2): move -1 and reverse; a peak at c1 (c1 >= r, c1 >= c2): reverse.
//   3 refinement (Brenner): the same with half steps, e1 and e2; a peak at e1 ends half a step
//     back, falling (r >= e1 >= e2) ends where the cycle began.
// The first cycle of phases 1 to 3 scores its starting frame with its own measure as reference;
// later cycles take the last score of the cycle before.
class FocusSearch
{
public:
    int direction = 1;
    int phase = 0;
    double lastScore = 0;

    // True when the refinement ended; false after `limit` cycles without an end, or when a move
    // was refused or a frame could not be scored (the search then stops where it is).
    bool run(FocusRig &rig, int limit, double step);

private:
    bool move(FocusRig &rig, double step, double k);
};
