#pragma once

#include <vector>

// Min-max scaling to 0 ... 1 in single precision, as the network training and the Raman
// intensity calibration both use it: hi and lo are the largest and smallest value narrowed to
// float, range = hi - lo in float, and each value becomes (x - lo) / range, computed in double
// and narrowed to float. A row whose range is not positive (all values equal, or not finite)
// gives zeros; an empty row an empty one.
std::vector<float> minMaxNormalizeToFloat(const std::vector<double> &values);
