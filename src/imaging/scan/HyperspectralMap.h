#pragma once

#include "app/MapRenderRequest.h"

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QString>
#include <QUuid>
#include <QVector>

class DataSource;

// The hyperspectral map of one grid scan, without a window: the value of every scan point (the
// intensity at one position or the area of a peak), the value scaled to one of 256 colours, the
// cells laid out by each point's grid row and column, the colour maps, the smoothing and the
// exports. The panel that shows the map only reads its controls into MapSettings and calls here.
namespace HyperspectralMap {

inline constexpr int colourCount = 256;

enum class Quantity { PeakIntensity, PeakArea };
// "自适应" (the extremes of the values), "最大化" (0 … 65535), "自定义" (the operator's bounds).
enum class ScaleMode { Automatic, Maximised, Custom };

// The 256 opaque colours of map 0 "彩色", 1 "红色", 2 "黄色", 3 "蓝色", any other "黑色".
QVector<QRgb> colourTable(int map);
// The colour bar: 256 × 1 indexed pixels, pixel k at colour index 255 − k (the top of the scale
// on the left, where the maximum label is).
QImage colourBar(const QVector<QRgb> &table);

// The intensity of the first sample c with x[c] < position ≤ x[c + 1] (no interpolation);
// false when there is none (position at or below the first x, beyond the last, a falling axis).
bool peakIntensity(const QVector<double> &x, const QVector<double> &y, double position, double *value);
// The area of the peak over (start, end]: right-endpoint rectangles of |y| less a straight
// baseline between the sample before the range and the first one after it, never below 0.
double peakArea(const QVector<double> &x, const QVector<double> &y, double start, double end);

// The scale the labels show and the bounds the colours are computed with.
struct Scale
{
    // As labelled (for "自适应" and "自定义" before a zero span is widened).
    int maximum = 65535;
    int middle = 32767;
    int minimum = 0;
    // What the colour indices are computed against (maximum > minimum, except "最大化").
    int upper = 65535;
    int lower = 0;
};
// The scale for a mode: the running extremes for "自适应", the typed bounds for "自定义".
Scale scaleFor(ScaleMode mode, double runningMaximum, double runningMinimum, int customMaximum, int customMinimum);
// The colour index 0 … 255 of a value; the highest value of the scale gets 255, values outside
// it the first or last colour.
int colourIndex(double value, ScaleMode mode, const Scale &scale);

// What the panel's controls ask of one build.
struct MapSettings
{
    Quantity quantity = Quantity::PeakIntensity;
    double position = 0.0; // peak intensity
    double start = 0.0;    // peak area
    double end = 0.0;
    ScaleMode scale = ScaleMode::Automatic;
    int customMaximum = 0;
    int customMinimum = 0;
    int smoothRange = 1;
    int smoothLevel = 1;
    int colourMap = 0;
};

// One build: the grid, the value and colour of every cell (row by row, the first row at the top),
// and the image.
struct MapResult
{
    // A group with at least one member holding a grid place.
    bool made = false;
    int rows = 0;
    int columns = 0;
    int memberCount = 0;
    int valueCount = 0;
    // rows × columns, cell (row, column) at row × columns + column.
    QVector<double> values;
    QVector<bool> present;
    QVector<uchar> indices;
    Scale scale;
    double runningMaximum = 0.0;
    double runningMinimum = 99999.0;
    // RGB888: one pixel per cell, or ten per cell each way when smoothed.
    QImage image;

    bool hasValue(int cell) const { return cell >= 0 && cell < present.size() && present[cell]; }
};

// The members of the scan group in the store (every record of the group but the group record),
// each valued at its own "row" and "column"; the store's lists are read once for the whole build.
// dataKind selects the axes and intensities (-1 those the window displays).
MapResult buildMap(const DataSource &store, const QUuid &groupId, const MapSettings &settings, int dataKind = -1);
// The same over plain points, for tests and the benchmark: rows and columns from 1.
struct MapPoint
{
    int row = 0;
    int column = 0;
    QVector<double> x;
    QVector<double> y;
};
MapResult buildMap(const QVector<MapPoint> &points, const MapSettings &settings);

// Cell colours into an RGB888 image of columns × rows.
QImage cellImage(int rows, int columns, const QVector<uchar> &indices, const QVector<QRgb> &table);
// The smoothing of the map image: an odd kernel (an even range becomes range + 1), the image
// enlarged ten times with Lanczos interpolation and blurred with sigma = level; map 0 is smoothed in
// HSV. Range or level 0, or a range below 0: the image as it is.
QImage smoothImage(const QImage &rgb, int range, int level, int colourMap);
// The odd kernel side a smoothing range gives (0 for no smoothing).
int kernelSide(int range, int level);

// The cell under a point of a preview of size width × height showing the map; the right and
// bottom edges belong to the last column and row. False outside the preview.
bool cellAt(double px, double py, double width, double height, int rows, int columns, int *row, int *column);

// The values as CSV: one line per grid row, each value ('g', 6) followed by ","; a cell without
// a value leaves its field empty. Empty without columns.
QString csvText(const MapResult &map);
// The CSV path beside an image: its suffix replaced by ".csv".
QString csvPathFor(const QString &imagePath);
// "PNG" for a path ending ".png" (any case), else "JPG".
QByteArray imageFormatFor(const QString &path);

} // namespace HyperspectralMap
