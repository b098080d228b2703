/*
 * Reduces a camera frame to a single sharpness score by four independent routes, all fed by the
 * same private grey conversion. Each function converts the frame, returns 0 at once when the
 * conversion yields an empty matrix, and otherwise folds the grey pixels into a double. Nothing is
 * kept between calls. The four scores lie on different scales, so a score can only be compared
 * with another from the same function.
 */
#include "imaging/algorithms/FocusMeasures.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace FocusMeasures {
namespace {

// The grey image, or an empty one for a frame that is not 8-bit three-channel.
cv::Mat grey(const cv::Mat &frame)
{
    cv::Mat out;
    if (frame.empty() || frame.type() != CV_8UC3)
        return out;
    cv::cvtColor(frame, out, cv::COLOR_BGR2GRAY);
    return out;
}

} // namespace

double sobelAbsSum(const cv::Mat &frame)
{
    const cv::Mat g = grey(frame);
    if (g.empty())
        return 0;
    cv::Mat gx, gy;
    // Float output keeps negative slopes, which an 8-bit result would clip to 0.
    cv::Sobel(g, gx, CV_32F, 1, 0, 3, 1, 0, cv::BORDER_REFLECT_101);
    cv::Sobel(g, gy, CV_32F, 0, 1, 3, 1, 0, cv::BORDER_REFLECT_101);
    double sum = 0;
    for (int y = 0; y < g.rows; ++y) {
        const float *px = gx.ptr<float>(y);
        const float *py = gy.ptr<float>(y);
        for (int x = 0; x < g.cols; ++x)
            sum += double(std::fabs(px[x]) + std::fabs(py[x]));
    }
    return sum;
}

double grayStdDev(const cv::Mat &frame)
{
    const cv::Mat g = grey(frame);
    if (g.empty())
        return 0;
    cv::Scalar mean, deviation;
    cv::meanStdDev(g, mean, deviation);
    return deviation[0];
}

double laplacianEnergy(const cv::Mat &frame)
{
    const cv::Mat g = grey(frame);
    if (g.empty())
        return 0;
    cv::Mat l;
    cv::Laplacian(g, l, CV_32F, 1, 1, 0, cv::BORDER_REFLECT_101);
    double sum = 0;
    for (int y = 0; y < l.rows; ++y) {
        const float *p = l.ptr<float>(y);
        for (int x = 0; x < l.cols; ++x)
            sum += double(p[x]) * double(p[x]);
    }
    return sum;
}

double brennerSum(const cv::Mat &frame)
{
    const cv::Mat g = grey(frame);
    if (g.empty())
        return 0;
    double sum = 0;
    for (int y = 0; y < g.rows; ++y) {
        const uchar *p = g.ptr<uchar>(y);
        // A row 0, 3, 10, 10 adds 100 + 49 = 149; rows shorter than three pixels add nothing.
        for (int x = 0; x + 2 < g.cols; ++x) {
            const double d = double(p[x + 2]) - double(p[x]);
            sum += d * d;
        }
    }
    return sum;
}

} // namespace FocusMeasures
