/*
 * Turns a variant into a colour: a stored QColor directly, else Qt's conversion on a copy.
 */
#include "processing/RecordColor.h"

#include <QVariant>

QColor variantToColor(const QVariant &value)
{
    if (value.userType() == QMetaType::QColor)
        return value.value<QColor>();
    QVariant copy = value;
    if (copy.convert(QMetaType::QColor))
        return copy.value<QColor>();
    return QColor();
}
