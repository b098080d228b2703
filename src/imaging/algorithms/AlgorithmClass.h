#pragma once

#include "imaging/algorithms/FocusSearch.h"

#include <QImage>
#include <QObject>

#include <memory>
#include <string>
#include <vector>

class MovingPlatform;
struct StitchingReport;
class ToupCameraThread;
namespace cv {
class KeyPoint;
class Mat;
template <typename T>
class Point_;
typedef Point_<double> Point2d;
} // namespace cv

// The microscope's image algorithms over the stage and the camera: the autofocus over the Z axis
// and the focus measures (FocusMeasures), the panorama stitching (StitchingRun) and the
// conversion of OpenCV images for Qt.
class AlgorithmClass : public QObject
{
    Q_OBJECT
public:
    // Neither is owned; either may be null (the autofocus then refuses).
    AlgorithmClass(MovingPlatform *stage, ToupCameraThread *camera, QObject *parent = nullptr);
    // Releases the frame.
    ~AlgorithmClass() override;

    // The focus search with the fine step in mm (the stage panel passes 100 and 0.004): false
    // without a stage or camera (nothing moves), after `limit` cycles, or on a refused move or a
    // failed grab.
    bool autoFocus(int limit, double step);
    // The search's state: direction, phase and last score.
    const FocusSearch &search() const { return focus; }
    // The last frame the autofocus grabbed or setImg gave; an empty matrix before either.
    cv::Mat image() const;

    static double sobelAbsSum(const cv::Mat &frame);
    static double grayStdDev(const cv::Mat &frame);
    static double laplacianEnergy(const cv::Mat &frame);
    static double brennerSum(const cv::Mat &frame);

    // Waits ms milliseconds on a monotonic clock, processing events at most 100 ms at a time.
    static void pauseProcessingEvents(int ms);

Q_SIGNALS:
    // The panorama at the end of a run; a null image when the run failed.
    void sendStitchingImg(QImage image);
    // Progress: 1, 2, ... after each content tile's features; the least-squares run also k + 5
    // after the vertical and k + 10 after the horizontal matching (k content tiles).
    void sendPosition(int value);
    // The number of content tiles, once per run.
    void sendNumOfArr(int count);

public Q_SLOTS:
    // The frame member refers to the image (the pixels are shared, not copied).
    void setImg(const cv::Mat &image);
    // An 8-bit image of 1 (indexed with a grey table), 3 (blue, green, red) or 4 channels as a
    // QImage (a deep copy); a null image for anything else.
    static QImage cvMat2QImage(const cv::Mat &image);
    // Tiles prefix + 1 .. rows x cols + ".png": least-squares placement of the matched tiles, or
    // every tile on the grid of the mean offsets.
    void AutoStitching(std::string prefix, int rows, int cols);
    void AutoStitching_all(std::string prefix, int rows, int cols);
    // The offset of tile 2 against tile 1 from their SIFT features (StitchingSteps::findOffset);
    // false, offset unchanged, without enough matches or a model.
    bool FindHBetter(cv::Point2d &offset, const cv::Mat &descriptors1, const cv::Mat &descriptors2,
                     const std::vector<cv::KeyPoint> &keypoints1, const std::vector<cv::KeyPoint> &keypoints2);

private:
    // Runs one placement of StitchingRun and sends its report and panorama as signals.
    void stitch(bool (*placement)(const std::string &, int, int, const StitchingReport &, cv::Mat &),
                const std::string &prefix, int rows, int cols);

    MovingPlatform *stage;
    ToupCameraThread *camera;
    FocusSearch focus;
    // The last frame grabbed or given; null until then.
    std::unique_ptr<cv::Mat> frame;
};

// The production rig: Z is the stage's axis 2 moved by millimetres; frames come from the camera
// once the stage is still. Each frame scored is also kept in lastFrame when one is given.
class StageCameraFocusRig : public FocusRig
{
public:
    StageCameraFocusRig(MovingPlatform &stage, ToupCameraThread &camera, cv::Mat *lastFrame = nullptr);
    bool moveZ(float millimetres) override;
    bool score(FocusMeasure measure, double &value) override;

private:
    MovingPlatform &stage;
    ToupCameraThread &camera;
    cv::Mat *lastFrame;
};
