#pragma once

#include <QColor>

class QVariant;

// The colour a record's "plot_color" value stands for: the QColor it holds, or
// the variant converted to QColor (a name such as "#ff0000"); an invalid QColor
// when it converts to none.
QColor variantToColor(const QVariant &value);
