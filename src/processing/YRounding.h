#pragma once

#include <QVector>

// How intensities are turned into whole numbers (the export settings' rounding mode).
enum YRoundingMode {
    YRoundingCeil = 0,        // "向上取整"
    YRoundingFloor = 1,       // "向下取整"
    YRoundingHalfUp = 2,      // "四舍五入": floor(v + 0.5), so 2.5 -> 3 and -2.5 -> -2
    YRoundingTowardZero = 3,  // "截断（朝零方向）"
};

// The one rounding rule of the program, in place: 0 ceil, 1 floor, 3 toward zero, any other mode
// floor(v + 0.5). Results are held in the 32-bit signed range (values beyond it saturate); NaN
// stays NaN.
void applyYRounding(QVector<double> &values, int mode);
