/*
 * Asks for the name through the Prompter and completes its ending from the chosen filter before
 * remembering it, so the remembered name is the one returned. A cancel returns before either step.
 */
#include "ui/widgets/ImageSaveName.h"

#include "app/FileDialogFolders.h"
#include "app/SaveFileEnding.h"
#include "ui/widgets/Prompter.h"

QString askImageSaveName(const QString &title, const QString &filters)
{
    const QString offered = filters.isEmpty() ? QStringLiteral("PNG File(*.png);;JPG File(*.jpg)") : filters;
    QString chosen;
    QString name = Prompter::instance()->getSaveFileNameAndFilter(
        nullptr, title, FileDialogFolders::startFolder(FileDialogFolders::Kind::Images), offered, &chosen);
    if (name.isEmpty())
        return name;
    name = SaveFileEnding::withEnding(name, chosen, offered);
    FileDialogFolders::rememberFile(FileDialogFolders::Kind::Images, name);
    return name;
}
