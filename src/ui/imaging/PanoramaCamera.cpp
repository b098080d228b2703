#include "PanoramaCamera.h"

#include "CallTrace.h"

PanoramaCamera::PanoramaCamera(QWidget *parent)
    : QWidget(parent)
{
    CallTrace::record("PanoramaCamera::PanoramaCamera()");
}
