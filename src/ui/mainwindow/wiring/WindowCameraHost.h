#pragma once

#include "imaging/camera/CameraSnapshotHost.h"
#include "imaging/camera/CameraStandardizationHost.h"
#include "imaging/camera/PanoramaHost.h"

#include <QPointer>

class BigWindowCameraPreview;
class CameraPreview;
class CameraStandardization;
class MicroscopeWidget;

// What the camera windows use of their neighbours, as the window composes them: the field of
// view goes to both previews; the snapshot takes the small preview's frame and scale, the
// standardisation fields and a file name from the prompter. Each part may be missing (the big
// window comes with the start-up timer) and is then skipped. The panorama reads the same field of
// view and asks for its file the same way as the snapshot, and shows its progress on the stage panel.
class WindowCameraHost : public CameraStandardizationHost, public CameraSnapshotHost, public PanoramaHost
{
public:
    // The parts as the window makes them.
    void setSmallPreview(CameraPreview *preview);
    void setBigPreview(BigWindowCameraPreview *preview);
    void setStandardization(CameraStandardization *fields);
    void setStagePanel(MicroscopeWidget *panel);

    void applyFieldOfView(double lengthMm, double widthMm) override;

    QImage savedImage() override;
    double fieldOfViewX() override;
    double fieldOfViewY() override;
    double tickMm() override;
    bool rulersWanted() override;
    QString askFileName() override;

    bool rulerSet() override;
    void showCollectProgress(int percent) override;

private:
    QPointer<CameraPreview> smallPreview;
    QPointer<BigWindowCameraPreview> bigPreview;
    QPointer<CameraStandardization> standardization;
    QPointer<MicroscopeWidget> stagePanel;
};
