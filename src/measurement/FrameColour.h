#pragma once

#include <QVector>

class ColourResultPanel;
struct ColorResult;

// The colour of a measured frame: outside the raw and Raman modes, the mode quantity (a
// transmittance or reflectance in percent, on the frame's own wavelengths, each point weighted
// one) goes to the colour computation. True when the frame has a colour to evaluate, a quantity
// that is not empty and not one flat value; the colour result file gets a row then. The colour
// computation itself runs only while the given colour panel's "计算" is ticked (see ColorResult).
bool evaluateFrameColour(int runningMode, const QVector<double> &wavelengths, const QVector<double> &quantity,
                         const ColourResultPanel &panel, ColorResult &colour);
