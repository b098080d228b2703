#include "PanoramaCamera.h"

PanoramaCamera::PanoramaCamera(QWidget *parent)
    : QWidget(parent)
{
}
