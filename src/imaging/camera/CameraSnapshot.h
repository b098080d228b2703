#pragma once

class QImage;

// The camera snapshot: the frame at 1280 x 960 on a 1415 x 1090 white canvas with the large Y
// ruler at (0, 15), the frame at (90, 25) and the large X ruler at (90, 985), or the frame alone.
namespace CameraSnapshot {
constexpr int frameWidth = 1280;
constexpr int frameHeight = 960;
constexpr int canvasWidth = 1415;
constexpr int canvasHeight = 1090;

// The frame scaled to 1280 x 960 (aspect ignored); with rulers, placed on the canvas with the
// large rulers of that field of view and tick. Null when the frame is null.
QImage compose(const QImage &frame, bool withRulers, double fovXMm, double fovYMm, double tickMm);
}
