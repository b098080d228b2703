#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>

#include <functional>

// The geometry of a panorama taken one field of view at a time: the tile counts from the area and
// the field of view, and the tiles' size and places for a camera frame of w x h pixels. Both
// sides of a tile are the frame divided by the column count, so every tile keeps the frame's
// aspect; the panorama is tilesX x tileW by tilesY x tileH pixels.
struct PanoramaPlan
{
    int tilesX = 0;
    int tilesY = 0;
    int tileWidth = 0;
    int tileHeight = 0;

    // Area / field of view per side, rounded to the nearest integer, halves away from zero.
    // False (counts 0) when a field of view is not positive or a count comes out below 1.
    static bool tileCounts(double areaXMm, double areaYMm, double fovXMm, double fovYMm, int &tilesX, int &tilesY);
    // The plan for the counts and a frame size; tile sizes 0 when either is not positive.
    static PanoramaPlan forFrame(int tilesX, int tilesY, QSize frame);

    bool valid() const { return tilesX > 0 && tilesY > 0 && tileWidth > 0 && tileHeight > 0; }
    QSize imageSize() const { return QSize(tilesX * tileWidth, tilesY * tileHeight); }
    QPoint tilePlace(int row, int column) const { return QPoint(column * tileWidth, row * tileHeight); }
};

// What the panorama walk needs of the microscope: stage moves on X (0) and Y (1) and still frames.
class PanoramaRig
{
public:
    virtual ~PanoramaRig() = default;
    virtual double position(int axis) = 0;
    // False when the stage refused or failed the move.
    virtual bool moveTo(int axis, double position) = 0;
    virtual bool moveByDistance(int axis, double millimetres) = 0;
    // A still frame once the stage stands; false when there is none.
    virtual bool grabFrame(QImage &frame) = 0;
};

// The walk over the tiles: rows top to bottom (Y + fovY between rows), columns by X - fovX, each
// frame scaled into its tile, progress (k * 100) / (tilesX * tilesY) after tile k, X back to its
// start after each row and X and Y back to their start at the end. A frame that cannot be taken
// leaves its tile blank. A refused stage move ends the walk: the stage is sent back to its start
// and no image is given. The image is null when the first frame (for the size) is missing.
namespace PanoramaWalk {
QImage run(PanoramaRig &rig, int tilesX, int tilesY, double fovXMm, double fovYMm,
           const std::function<void(double percent)> &progress, bool *stageFailed = nullptr);
}
