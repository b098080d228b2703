/*
 * Leaves wheel events unaccepted, so Qt offers them to the parent.
 */
#include "ui/widgets/NoWheelComboBox.h"

#include <QWheelEvent>

NoWheelComboBox::NoWheelComboBox(QWidget *parent)
    : WrappingComboBox(parent)
{
}

void NoWheelComboBox::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}
