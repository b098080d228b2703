/*
 * Builds an empty panel; a parent, when given, owns it.
 */
#include "PinControlWidget.h"

PinControlWidget::PinControlWidget(QWidget *parent)
    : QWidget(parent)
{
}
