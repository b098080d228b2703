/*
 * Builds the stage panel's camera group: the preview is made first because both rulers keep a
 * reference to it, then the three are laid out and a given camera is connected.
 */
#include "ui/imaging/CameraGroup.h"

#include "ui/imaging/CameraDividingRule.h"
#include "ui/imaging/CameraPreview.h"
#include "imaging/camera/ToupCameraThread.h"

#include <QHBoxLayout>

CameraGroup::CameraGroup(ToupCameraThread *camera, QWidget *parent)
    : QGroupBox(tr("摄像头"), parent)
{
    cameraPreview = new CameraPreview(this);
    rulerHorizontal = new CameraDividingRule(true, *cameraPreview, this);
    rulerVertical = new CameraDividingRule(false, *cameraPreview, this);
    setLayout(cameraViewLayout(cameraPreview, rulerHorizontal, rulerVertical));
    if (camera)
        cameraPreview->connectCamera(camera);
}
