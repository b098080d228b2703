/*
 * Makes each picture on first request and answers later requests for that file name from the hash.
 */
#include "ui/mainwindow/WindowImages.h"

#include "ui/mainwindow/WindowCommandTable.h"

QIcon WindowImages::icon(const QString &file)
{
    auto found = icons.constFind(file);
    if (found != icons.constEnd())
        return found.value();
    const QIcon made(QString::fromUtf8(WindowImageDir) + file);
    icons.insert(file, made);
    return made;
}
