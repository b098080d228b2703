#pragma once

#include <QString>

// The name of an image file to save, asked of the operator: the dialog starts in the images folder
// and remembers the folder of the name given; a name typed without an ending gets the chosen
// type's, so the file says what it holds. Empty when the operator cancels. title: the dialog's
// title, filters: the types offered (PNG or JPG unless given), both translated by the caller.
QString askImageSaveName(const QString &title, const QString &filters = QString());
