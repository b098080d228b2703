/*
 * Shows a camera preview with two rulers and tells the camera thread, through its shared size and
 * visibility values, whether the window is up and how large it is. Show, resize and hide events
 * keep those values current; closing goes through hide, so it clears the flag the same way.
 */
#include "ui/imaging/BigCameraWidget.h"
#include "ui/widgets/DialogCloseButton.h"

#include "ui/imaging/CameraDividingRule.h"
#include "ui/imaging/CameraPreview.h"
#include "imaging/camera/ToupCameraThread.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QResizeEvent>
#include <QShowEvent>

BigCameraWidget::BigCameraWidget(ToupCameraThread *camera, QWidget *parent)
    : QWidget(parent), camera(camera)
{
    setWindowTitle(tr("显微镜摄像头"));
    cameraPreview = new BigWindowCameraPreview(this);
    rulerHorizontal = new BigWindowCameraDividingRule(true, *cameraPreview, this);
    rulerVertical = new BigWindowCameraDividingRule(false, *cameraPreview, this);
    setLayout(cameraViewLayout(cameraPreview, rulerHorizontal, rulerVertical));
    setMinimumSize(400, 300);
    resize(800, 600);
    if (camera)
        cameraPreview->connectCamera(camera);
    addDialogCloseButton(this);
}

BigCameraWidget::~BigCameraWidget()
{
    if (camera)
        camera->bigWindowVisible.store(false);
}

void BigCameraWidget::closeEvent(QCloseEvent *event)
{
    hide();
    event->accept();
}

void BigCameraWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    // A 4:3 image plus 10 pixels: 800 wide gives 600 + 10 = 610. The resize below triggers this
    // handler again with the same width, where the height already matches and the recursion ends.
    const int height = int(width / 1.3333333333333333 + 10);
    setMinimumHeight(height);
    if (this->height() != height)
        resize(width, height);
    // The camera scales the frames it sends here to the whole window.
    if (camera) {
        camera->bigWindowWidth.store(this->width());
        camera->bigWindowHeight.store(this->height());
    }
}

void BigCameraWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (camera) {
        // Size before flag, so that raising the flag does not expose an old size.
        camera->bigWindowWidth.store(width());
        camera->bigWindowHeight.store(height());
        camera->bigWindowVisible.store(true);
    }
}

void BigCameraWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (camera)
        camera->bigWindowVisible.store(false);
}
