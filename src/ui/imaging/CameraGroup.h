#pragma once

#include <QGroupBox>

class CameraDividingRule;
class CameraPreview;
class ToupCameraThread;

// The stage panel's camera group "摄像头": the small preview with its X and Y rulers, taking the
// camera's small-preview frames from construction on.
class CameraGroup : public QGroupBox
{
    Q_OBJECT
public:
    // camera: the one whose frames the preview shows (not owned; null: none).
    explicit CameraGroup(ToupCameraThread *camera, QWidget *parent = nullptr);

    CameraPreview *preview() const { return cameraPreview; }
    CameraDividingRule *xRuler() const { return rulerHorizontal; }
    CameraDividingRule *yRuler() const { return rulerVertical; }

private:
    CameraPreview *cameraPreview = nullptr;
    CameraDividingRule *rulerHorizontal = nullptr;
    CameraDividingRule *rulerVertical = nullptr;
};
