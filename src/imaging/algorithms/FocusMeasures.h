#pragma once

namespace cv {
class Mat;
}

// Sharpness of a camera frame: each reduces an 8-bit three-channel frame (blue, green, red) to one
// double, larger meaning sharper. Each first takes the BT.601 grey image (0.114 B + 0.587 G +
// 0.299 R, rounded to 8 bits); derivatives are 32-bit float with scale 1, delta 0 and the
// reflect-101 border (dcb | abcdefgh | gfe); sums run in double, row by row, left to right.
// The frame is left unchanged; any other kind of frame scores 0.
namespace FocusMeasures {

// Sum over all pixels of |gx| + |gy| (3 x 3 Sobel), the pair added in single precision.
double sobelAbsSum(const cv::Mat &frame);
// The population standard deviation of the grey values.
double grayStdDev(const cv::Mat &frame);
// Sum of L^2, L the aperture-1 Laplacian (kernel 0 1 0 / 1 -4 1 / 0 1 0).
double laplacianEnergy(const cv::Mat &frame);
// Brenner's gradient along rows: sum of (I(y, x + 2) - I(y, x))^2 for x = 0 .. W - 3.
double brennerSum(const cv::Mat &frame);

} // namespace FocusMeasures
