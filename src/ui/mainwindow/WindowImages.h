#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

// The window's pictures (":/kelvora/image/..."), each decoded once for the window's life: the tab
// and tool-bar pictures the window shows first are also its actions' pictures, and making an icon
// from a file decodes the whole image.
class WindowImages
{
public:
    // The picture of that file name in the window's image folder.
    QIcon icon(const QString &file);

private:
    QHash<QString, QIcon> icons;
};
