/*
 * Marks wheel events as not handled; Qt then tries the parent.
 */
#include "ui/widgets/NoWheelSpinBox.h"

#include <QWheelEvent>

NoWheelSpinBox::NoWheelSpinBox(QWidget *parent)
    : QSpinBox(parent)
{
}

void NoWheelSpinBox::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}
