#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// Control of the simulated camera behind toupcam.h.
//
// One camera ("sim-camera-0") with a frame size and rate; frames are
// announced by calling the callback with event 4 from a thread of the camera's
// own. A frame shows a fixed test texture through a window whose position
// follows the scene-position provider (millimetres), blurred by a Gaussian
// whose sigma grows with |Z - focus Z|; in pattern mode every pixel encodes its
// own (x, y): blue = x & 0xFF, green = y & 0xFF, red = (x >> 8) | (y >> 8) << 4.
//
// A scenario is JSON (all keys optional):
// {"camera":true, "width":1280, "height":960, "fps":30, "pattern":false,
//  "pixelsPerMm":1000, "focusZ":0, "blurPerMm":20,
//  "exposure":{"min":100,"max":2000000,"default":6000},
//  "awbTemp":5800, "awbTint":1000,
//  "failGetSize":false, "failStartPull":false, "failPulls":0}
// TARVEX_SIM_CAMERA names a scenario file read at the first enumeration when no
// scenario was loaded by a test.
namespace ToupcamSim {

void reset();
bool loadScenario(const QByteArray &json, QString *error = nullptr);

void setCamera(bool present);
void setFrameSize(int width, int height);
void setFrameRate(double fps);
void setPattern(bool on);
void setFailGetSize(bool fail);
void setFailStartPull(bool fail);
// The next n pulls fail (negative result).
void failNextPulls(int n);
void setExposureRange(unsigned min, unsigned max, unsigned def);
void setAwbResult(int temp, int tint);
// Where the scene is seen from, X, Y, Z in millimetres; false leaves the view at 0, 0, focus.
void setScenePositionProvider(std::function<bool(double mm[3])> provider);
void setFocus(double focusZMm, double blurPerMm, double pixelsPerMm);

// Calls in order, e.g. "Toupcam_put_TempTint|6235|1104", the latest 50,000; the frame callbacks
// are counted (framesAnnounced), not logged.
QStringList callLog();
void clearLog();
int openHandles();
// Frames announced so far.
int framesAnnounced();

// Values the camera holds.
int autoExposure();
unsigned exposureTime();
int temperature();
int tint();
int hue();
int brightness();
int contrast();

// The stride of a 24-bit row of this width: 3 × width up to a multiple of 4.
int stride24(int width);
}
