/*
 * Turns wheel events down, which makes Qt pass them to the parent.
 */
#include "ui/widgets/NoWheelDoubleSpinBox.h"

#include <QWheelEvent>

NoWheelDoubleSpinBox::NoWheelDoubleSpinBox(QWidget *parent)
    : QDoubleSpinBox(parent)
{
}

void NoWheelDoubleSpinBox::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}
