#include "CameraStandardization.h"

CameraStandardization::CameraStandardization(QWidget *parent)
    : QWidget(parent)
{
}

void CameraStandardization::setObserver(CameraStandardizationObserver *newObserver)
{
    observer = newObserver;
}

void CameraStandardization::cameraPictureRuler()
{
    if (observer)
        observer->rulerApplied();
}
