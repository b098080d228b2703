#include "CameraStandardization.h"

#include "CallTrace.h"

CameraStandardization::CameraStandardization(QWidget *parent)
    : QWidget(parent)
{
}

void CameraStandardization::cameraPictureRuler()
{
    CallTrace::record("CameraStandardization::cameraPictureRuler()");
}
