#include "BigCameraWidget.h"

BigCameraWidget::BigCameraWidget(QWidget *parent)
    : QWidget(parent)
{
}
