#pragma once

#include "imaging/camera/PreviewOverlay.h"

#include <QImage>
#include <QLabel>
#include <QPointer>

class QPixmap;
class ToupCameraThread;

// A live camera image with its overlays (crosshair or circle, a measuring line in millimetres).
// The overlay state and its mouse rules are the PreviewOverlay; this label shows the frames,
// paints the overlay over them and keeps the label's size within the frame's aspect ratio.
// The two previews below differ in the camera signal they take and in what they keep.
class CameraPreviewBase : public QLabel
{
    Q_OBJECT
public:
    PreviewOverlay &overlay() { return overlayState; }
    const PreviewOverlay &overlay() const { return overlayState; }

    // Scale of the rulers and measurements: the field of view in mm (either side 0: none).
    void setFieldOfView(double xMm, double yMm);
    void setCrosshairVisible(bool visible);
    // A black label until frames come: cleared, filled with the colour, and a 5 x 5 background
    // image of that colour.
    void setBackgroundColor(const QColor &colour);

    bool showingFrames = false;
    QImage backgroundImage; // shown before camera frames arrive

    // The label's width at the frame's aspect ratio: a layout gives it no more height than the
    // image has, so the X ruler stays right under the image.
    QSize sizeHint() const override;

public Q_SLOTS:
    // Shows the image at the label's size (aspect ignored) until frames arrive.
    void setbackground(const QImage &image);
    // Saves the background image as PNG or JPG (by the name's suffix) under a name the operator picks.
    void saveBackground();

protected:
    explicit CameraPreviewBase(QWidget *parent);
    // The aspect ratio width / height of this class's frames.
    virtual double aspectRatio() const = 0;
    // Frames that show the overlays too (the small preview's kept frame).
    virtual void paintIntoFrames() {}

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    PreviewOverlay overlayState;
    // The camera whose frames come here (set by connectCamera; gone with the camera).
    QPointer<ToupCameraThread> camera;
};

// The small preview in the stage panel's camera group; takes the camera's sendBackImg. Keeps the
// last frame with its overlays, from which the snapshot is saved.
class CameraPreview : public CameraPreviewBase
{
    Q_OBJECT
public:
    explicit CameraPreview(QWidget *parent = nullptr);
    ~CameraPreview() override;

    // The frame size of the camera just opened (all small previews); ignored when not positive.
    static void setFrameSize(int width, int height);
    static QSize frameSize();

    // Receives the camera's small-preview frames; the next frame waits until this one is shown.
    void connectCamera(ToupCameraThread *camera);

    QImage keptFrame;  // the last frame received, into which the overlays are painted too
    QImage savedImage; // the last painted frame with its overlays

public Q_SLOTS:
    void updateMyImg(const QPixmap &pixmap);

protected:
    double aspectRatio() const override;
    void paintIntoFrames() override;
    void resizeEvent(QResizeEvent *event) override;
    // The camera converts frames for this preview only while it is on screen.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};

// The preview of the big camera window; takes the camera's sendImg.
class BigWindowCameraPreview : public CameraPreviewBase
{
    Q_OBJECT
public:
    explicit BigWindowCameraPreview(QWidget *parent = nullptr);

    static void setFrameSize(int width, int height);
    static QSize frameSize();

    void connectCamera(ToupCameraThread *camera);

public Q_SLOTS:
    void updateMyImg(const QPixmap &pixmap);

protected:
    double aspectRatio() const override;
};
