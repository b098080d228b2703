/*
 * Joins the camera windows by forwarding each request to whichever widget holds the answer. The
 * setters hand the widgets over, and the other methods test the pointer on each call, because a
 * QPointer turns null when its widget is destroyed.
 */
#include "ui/mainwindow/wiring/WindowCameraHost.h"

#include "app/AppPaths.h"
#include "ui/widgets/ImageSaveName.h"
#include "ui/imaging/CameraPreview.h"
#include "ui/imaging/CameraStandardization.h"
#include "ui/imaging/MicroscopeWidget.h"

#include <QCoreApplication>

void WindowCameraHost::setSmallPreview(CameraPreview *preview)
{
    smallPreview = preview;
}

void WindowCameraHost::setBigPreview(BigWindowCameraPreview *preview)
{
    bigPreview = preview;
}

void WindowCameraHost::setStandardization(CameraStandardization *fields)
{
    standardization = fields;
}

void WindowCameraHost::setStagePanel(MicroscopeWidget *panel)
{
    stagePanel = panel;
}

void WindowCameraHost::applyFieldOfView(double lengthMm, double widthMm)
{
    // Each preview is tested on its own, so the small one is updated even while the big one does
    // not exist.
    if (smallPreview)
        smallPreview->setFieldOfView(lengthMm, widthMm);
    if (bigPreview)
        bigPreview->setFieldOfView(lengthMm, widthMm);
}

QImage WindowCameraHost::savedImage()
{
    return smallPreview ? smallPreview->savedImage : QImage();
}

double WindowCameraHost::fieldOfViewX()
{
    return smallPreview ? smallPreview->overlay().fovX : 0;
}

double WindowCameraHost::fieldOfViewY()
{
    return smallPreview ? smallPreview->overlay().fovY : 0;
}

double WindowCameraHost::tickMm()
{
    // Without the small preview the view reads 0 by 0, but the tick stays at 0.02 and is never
    // zero.
    return smallPreview ? smallPreview->overlay().tickMm : 0.02;
}

bool WindowCameraHost::rulersWanted()
{
    // No standardisation fields counts as no rulers.
    return standardization && standardization->bothFieldsPositive();
}

QString WindowCameraHost::askFileName()
{
    // The image is written in the format its ending names.
    return askImageSaveName(QCoreApplication::translate("MainWindow", "保存文件"));
}

bool WindowCameraHost::rulerSet()
{
    return standardization && standardization->rulerSet;
}

void WindowCameraHost::showCollectProgress(int percent)
{
    if (stagePanel)
        stagePanel->setProgress(percent);
}
