#include "BigCameraWidget.h"

#include "CallTrace.h"

BigCameraWidget::BigCameraWidget(QWidget *parent)
    : QWidget(parent)
{
    CallTrace::record("BigCameraWidget::BigCameraWidget()");
}
