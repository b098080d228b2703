#pragma once

#include "imaging/camera/CameraRulerTicks.h"

#include <QLabel>

class CameraPreviewBase;
class QHBoxLayout;

// A millimetre ruler beside a camera preview: under it for X, left of it for Y. At every paint it
// takes the preview's scale, field of view and tick and paints the tick tables of
// CameraRulerTicks. The small and the big ruler differ only in their X ticks' vertical offset.
class CameraDividingRuleBase : public QLabel
{
    Q_OBJECT
public:
    // horizontal: the X ruler under the image; else the Y ruler to its left. The preview must outlive the ruler.
    CameraDividingRuleBase(bool horizontal, const CameraPreviewBase &preview, CameraRulerTicks::ScreenRuler kind,
                           QWidget *parent);

    bool horizontal() const { return isHorizontal; }
    // The ticks of the last paint, as drawn.
    const QVector<CameraRulerTicks::Tick> &ticks() const { return lastTicks; }

    // Copies of the preview's values, refreshed at every paint.
    double pxPerTickX = 1.0, pxPerTickY = 1.0;
    double fovX = 0, fovY = 0;
    double tickMm = 0.02;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    bool isHorizontal;
    const CameraPreviewBase &preview;
    CameraRulerTicks::ScreenRuler kind;
    QVector<CameraRulerTicks::Tick> lastTicks;
};

// The rulers beside the stage panel's small preview.
class CameraDividingRule : public CameraDividingRuleBase
{
    Q_OBJECT
public:
    CameraDividingRule(bool horizontal, const CameraPreviewBase &preview, QWidget *parent = nullptr);
};

// The rulers beside the big window's preview.
class BigWindowCameraDividingRule : public CameraDividingRuleBase
{
    Q_OBJECT
public:
    BigWindowCameraDividingRule(bool horizontal, const CameraPreviewBase &preview, QWidget *parent = nullptr);
};

// The camera view's layout, alike in both places: the Y ruler, then a column of a 1-pixel-high
// empty label, the preview and the X ruler, the column's spare height below them.
QHBoxLayout *cameraViewLayout(QWidget *preview, QWidget *xRuler, QWidget *yRuler);
