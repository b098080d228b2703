/*
 * Builds a Tahoma font of the given point size, registering its substitutes once, on the first
 * call, through a static initialiser.
 */
#include "ui/widgets/TableCellFont.h"

#include <QStringList>

QFont tableCellFont(int pointSize)
{
    static const bool standIns = [] {
        QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                                   {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans Narrow")});
        return true;
    }();
    (void)standIns;
    return QFont(QStringLiteral("Tahoma"), pointSize);
}
