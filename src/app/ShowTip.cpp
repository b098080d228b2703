/*
 * Looks showTip up by name at run time; a null target and a failed call both end in the log.
 */
#include "ShowTip.h"

#include <QDebug>
#include <QMetaObject>
#include <QObject>

bool invokeShowTip(QObject *target, const QString &text, int ms)
{
    if (target && QMetaObject::invokeMethod(target, "showTip", Q_ARG(QString, text), Q_ARG(int, ms)))
        return true;
    qDebug() << "tip not shown:" << text;
    return false;
}
