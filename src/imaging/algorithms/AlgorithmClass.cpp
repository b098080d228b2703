/*
 * Joins the focus and stitching routines to the stage, the camera and Qt signals. Autofocus hands
 * a StageCameraFocusRig to the focus search, which moves the stage and scores grabbed frames
 * through it, while the latest frame stays available from image(). Both stitching entries share
 * stitch(), which differs only in the placement routine passed in, forwards its reports as signals
 * and finally sends the panorama as a QImage. OpenCV exceptions from the offset search and from
 * stitching are caught here and turned into a false result or a null image.
 */
#include "imaging/algorithms/AlgorithmClass.h"

#include "imaging/algorithms/FocusMeasures.h"
#include "imaging/stage/MovingPlatform.h"
#include "imaging/algorithms/StitchingRun.h"
#include "imaging/algorithms/StitchingSteps.h"
#include "imaging/camera/ToupCameraThread.h"
#include "app/WorkbenchCodes.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QVector>
#include <QThread>

#include <opencv2/core.hpp>
#include <opencv2/core/types.hpp>

#include <cstring>

AlgorithmClass::AlgorithmClass(MovingPlatform *stage, ToupCameraThread *camera, QObject *parent)
    : QObject(parent)
    , stage(stage)
    , camera(camera)
{
}

AlgorithmClass::~AlgorithmClass() = default;

void AlgorithmClass::setImg(const cv::Mat &image)
{
    // Assigning a cv::Mat shares its pixel buffer instead of copying it, so later writes into the
    // caller's pixels show up here too.
    if (frame)
        *frame = image;
    else
        frame = std::make_unique<cv::Mat>(image);
}

cv::Mat AlgorithmClass::image() const
{
    return frame ? *frame : cv::Mat();
}

bool AlgorithmClass::FindHBetter(cv::Point2d &offset, const cv::Mat &descriptors1, const cv::Mat &descriptors2,
                                 const std::vector<cv::KeyPoint> &keypoints1, const std::vector<cv::KeyPoint> &keypoints2)
{
    try {
        return StitchingSteps::findOffset(offset, descriptors1, descriptors2, keypoints1, keypoints2);
    } catch (const cv::Exception &e) {
        qDebug() << "offset search failed:" << e.what();
        return false;
    }
}

bool AlgorithmClass::autoFocus(int limit, double step)
{
    if (!stage || !camera)
        return false;
    // The rig stores a plain pointer to this Mat, so it must exist before the rig is built, even
    // if setImg was never called.
    if (!frame)
        frame = std::make_unique<cv::Mat>();
    StageCameraFocusRig rig(*stage, *camera, frame.get());
    return focus.run(rig, limit, step);
}

double AlgorithmClass::sobelAbsSum(const cv::Mat &frame)
{
    return FocusMeasures::sobelAbsSum(frame);
}

double AlgorithmClass::grayStdDev(const cv::Mat &frame)
{
    return FocusMeasures::grayStdDev(frame);
}

double AlgorithmClass::laplacianEnergy(const cv::Mat &frame)
{
    return FocusMeasures::laplacianEnergy(frame);
}

double AlgorithmClass::brennerSum(const cv::Mat &frame)
{
    return FocusMeasures::brennerSum(frame);
}

QImage AlgorithmClass::cvMat2QImage(const cv::Mat &image)
{
    // The copies below count one byte per channel, so other depths give a null image, as does an
    // empty Mat.
    if (image.empty() || image.depth() != CV_8U)
        return QImage();
    switch (image.channels()) {
    case 1: {
        QImage out(image.cols, image.rows, QImage::Format_Indexed8);
        // Indexed8 pixels are positions in a colour table; this one maps value i to grey i.
        QVector<QRgb> greys(256);
        for (int i = 0; i < 256; ++i)
            greys[i] = qRgb(i, i, i);
        out.setColorTable(greys);
        // Copied row by row because QImage pads its lines to a multiple of four bytes: a width of
        // 1801 takes 1804 there, while the Mat has its own step.
        for (int y = 0; y < image.rows; ++y)
            std::memcpy(out.scanLine(y), image.ptr(y), std::size_t(image.cols));
        return out;
    }
    case 3:
        // OpenCV's usual colour order is BGR, so red and blue change places; passing the step
        // keeps padded rows aligned.
        return QImage(image.data, image.cols, image.rows, int(image.step), QImage::Format_RGB888).rgbSwapped();
    case 4:
        // The wrapping QImage only refers to the Mat's buffer; copy() gives the result its own
        // pixels, which outlive the Mat.
        return QImage(image.data, image.cols, image.rows, int(image.step), QImage::Format_ARGB32).copy();
    default:
        return QImage();
    }
}

void AlgorithmClass::pauseProcessingEvents(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // Alternates event handling, in slices of at most 100 ms, with sleeps of at most 5 ms, so the
    // wait neither blocks the thread's events nor spins. Handlers run inside this call and may
    // change the caller's state; a slow one can stretch the wait beyond ms.
    while (clock.elapsed() < ms) {
        const int left = int(ms - clock.elapsed());
        QCoreApplication::processEvents(QEventLoop::AllEvents, qMin(left, 100));
        if (clock.elapsed() < ms)
            QThread::msleep(ulong(qMin<qint64>(5, ms - clock.elapsed())));
    }
}

void AlgorithmClass::AutoStitching(std::string prefix, int rows, int cols)
{
    stitch(StitchingRun::leastSquares, prefix, rows, cols);
}

void AlgorithmClass::AutoStitching_all(std::string prefix, int rows, int cols)
{
    stitch(StitchingRun::meanGrid, prefix, rows, cols);
}

void AlgorithmClass::stitch(bool (*placement)(const std::string &, int, int, const StitchingReport &, cv::Mat &),
                            const std::string &prefix, int rows, int cols)
{
    StitchingReport report;
    // The callbacks capture this, and the report lives only for this call.
    report.contentCounted = [this](int count) { Q_EMIT sendNumOfArr(count); };
    report.progress = [this](int value) { Q_EMIT sendPosition(value); };
    cv::Mat panorama;
    try {
        placement(prefix, rows, cols, report, panorama);
    } catch (const cv::Exception &e) {
        // No OpenCV failure leaves a slot: the run ends with a null image.
        qDebug() << "stitching failed:" << e.what();
        panorama = cv::Mat();
    }
    // Sent after success and caught failure alike, so a receiver can take it as the end of the
    // run; an empty panorama arrives as a null image.
    Q_EMIT sendStitchingImg(cvMat2QImage(panorama));
}

StageCameraFocusRig::StageCameraFocusRig(MovingPlatform &stage, ToupCameraThread &camera, cv::Mat *lastFrame)
    : stage(stage)
    , camera(camera)
    , lastFrame(lastFrame)
{
}

bool StageCameraFocusRig::moveZ(float millimetres)
{
    return stage.moveByDistance(2, millimetres) == StageOk;
}

bool StageCameraFocusRig::score(FocusMeasure measure, double &value)
{
    cv::Mat frame;
    // A failed grab leaves both value and the last frame untouched, so value counts only when true
    // is returned.
    if (!camera.grabFrameMat(frame))
        return false;
    if (lastFrame)
        *lastFrame = frame;
    switch (measure) {
    case FocusMeasure::SobelAbsSum: value = FocusMeasures::sobelAbsSum(frame); break;
    case FocusMeasure::GrayStdDev: value = FocusMeasures::grayStdDev(frame); break;
    case FocusMeasure::LaplacianEnergy: value = FocusMeasures::laplacianEnergy(frame); break;
    case FocusMeasure::BrennerSum: value = FocusMeasures::brennerSum(frame); break;
    }
    return true;
}
