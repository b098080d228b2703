/*
 * Works out how many tiles cover an area, how large each one is drawn, and walks a rig over them
 * while painting the frames into one image. The walk takes a first frame for its size, derives the
 * plan from it, then alternates grabs and moves. Every exit after a refused move passes through
 * one helper that sends the stage back.
 */
#include "imaging/camera/PanoramaPlan.h"

#include <QPainter>

#include <cmath>

bool PanoramaPlan::tileCounts(double areaXMm, double areaYMm, double fovXMm, double fovYMm, int &tilesX, int &tilesY)
{
    tilesX = tilesY = 0;
    // The negated comparisons also refuse NaN, which would slip past a plain "<= 0" test.
    if (!(fovXMm > 0) || !(fovYMm > 0) || !std::isfinite(areaXMm) || !std::isfinite(areaYMm))
        return false;
    // 10 mm over a 4 mm field is 2.5 and gives 3 tiles; 1 mm over 4 mm is 0.25, gives 0 and is
    // refused below.
    const double x = std::round(areaXMm / fovXMm), y = std::round(areaYMm / fovYMm);
    // A count past any stage's travel is a typing error, not a panorama.
    if (!(x >= 1) || !(y >= 1) || x > 10000 || y > 10000)
        return false;
    tilesX = int(x);
    tilesY = int(y);
    return true;
}

PanoramaPlan PanoramaPlan::forFrame(int tilesX, int tilesY, QSize frame)
{
    PanoramaPlan plan;
    plan.tilesX = tilesX;
    plan.tilesY = tilesY;
    if (tilesX > 0 && tilesY > 0 && frame.width() > 0 && frame.height() > 0) {
        // Integer division: a 1200 x 800 frame with 3 columns and 2 rows gives tiles of 400 x 266
        // and an image of 1200 x 532.
        plan.tileWidth = frame.width() / tilesX;
        plan.tileHeight = frame.height() / tilesX;
    }
    return plan;
}

namespace PanoramaWalk {

QImage run(PanoramaRig &rig, int tilesX, int tilesY, double fovXMm, double fovYMm,
           const std::function<void(double)> &progress, bool *stageFailed)
{
    if (stageFailed)
        *stageFailed = false;
    QImage first;
    // This frame only supplies the size; the first tile is grabbed anew in the loop.
    if (!rig.grabFrame(first))
        return QImage();
    const PanoramaPlan plan = PanoramaPlan::forFrame(tilesX, tilesY, first.size());
    if (!plan.valid())
        return QImage();
    QImage panorama(plan.imageSize(), QImage::Format_RGB888);
    panorama.fill(Qt::black);
    QPainter painter(&panorama);
    const double x0 = rig.position(0), y0 = rig.position(1);
    auto goBack = [&] {
        rig.moveTo(0, x0);
        rig.moveTo(1, y0);
    };
    auto failed = [&] {
        painter.end();
        goBack();
        if (stageFailed)
            *stageFailed = true;
        return QImage();
    };
    const int total = plan.tilesX * plan.tilesY;
    int done = 0;
    for (int r = 0; r < plan.tilesY; ++r) {
        if (r > 0 && !rig.moveByDistance(1, fovYMm))
            return failed();
        for (int c = 0; c < plan.tilesX; ++c) {
            QImage frame;
            if (rig.grabFrame(frame))
                painter.drawImage(plan.tilePlace(r, c), frame.scaled(plan.tileWidth, plan.tileHeight, Qt::IgnoreAspectRatio,
                                                                     Qt::FastTransformation));
            ++done;
            // Whole percents: three tiles report 33, 66 and 100.
            if (progress)
                progress(double(done * 100 / total));
            // No step follows the last column: from X 10 with a 2 mm field, three columns stand at
            // 10, 8 and 6.
            if (c + 1 < plan.tilesX && !rig.moveByDistance(0, -fovXMm))
                return failed();
        }
        if (!rig.moveTo(0, x0))
            return failed();
    }
    if (!rig.moveTo(0, x0) || !rig.moveTo(1, y0))
        return failed();
    painter.end();
    return panorama;
}

} // namespace PanoramaWalk
