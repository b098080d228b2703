/*
 * Maps each kind of file to a folder setting in ConfigManager and keeps no state of its own. The
 * remember functions turn a choice into an absolute path and store it unfiltered; startFolder
 * checks the stored value each time it is read. A folder that is missing for a while is therefore
 * still remembered and is offered again once it is back.
 */
#include "app/FileDialogFolders.h"

#include "app/AppPaths.h"
#include "app/ConfigManager.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace FileDialogFolders {

namespace {

// Whether a folder is the program's data folder (or the application folder set in its place) or
// lies in it.
bool inDataFolder(const QString &folder)
{
    // Both sides are made absolute and cleaned, so that "a/../b" and "b" compare equal.
    const QString candidate = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    for (const QString &own : {AppPaths::dataDir(), AppPaths::applicationDir()}) {
        const QString data = QDir::cleanPath(QFileInfo(own).absoluteFilePath());
        // The added slash keeps a sibling out: "/x/data2" does not lie in "/x/data".
        if (!data.isEmpty() && (candidate == data || candidate.startsWith(data + '/')))
            return true;
    }
    return false;
}

// A folder that is no longer there would leave the dialog in the working folder.
QString existingOrDocuments(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir() && !inDataFolder(folder) ? folder : documentsFolder();
}

// A new Kind needs a case here and in startFolder, or its folder is not stored.
void store(Kind kind, const QString &folder)
{
    ConfigManager *settings = ConfigManager::getInstance();
    switch (kind) {
    case Kind::SpectraImport:
    case Kind::SpectraExport:
        break; // kept by the path setters of these kinds
    case Kind::CalibrationFiles:
        settings->setCalibrationFilesFolder(folder);
        break;
    case Kind::Reports:
        settings->setReportsFolder(folder);
        break;
    case Kind::Images:
        settings->setImagesFolder(folder);
        break;
    case Kind::Models:
        settings->setModelsFolder(folder);
        break;
    }
}

} // namespace

QString documentsFolder()
{
    // The home folder stands in when the platform names no documents location.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

QString startFolder(Kind kind)
{
    ConfigManager *settings = ConfigManager::getInstance();
    switch (kind) {
    case Kind::SpectraImport:
        return existingOrDocuments(settings->getLastImportPath());
    case Kind::SpectraExport:
        return existingOrDocuments(settings->getLastExportPath());
    case Kind::CalibrationFiles:
        return existingOrDocuments(settings->getCalibrationFilesFolder());
    case Kind::Reports:
        return existingOrDocuments(settings->getReportsFolder());
    case Kind::Images:
        return existingOrDocuments(settings->getImagesFolder());
    case Kind::Models:
        return existingOrDocuments(settings->getModelsFolder());
    }
    // Reached only by a value outside the enumerators.
    return documentsFolder();
}

void rememberFile(Kind kind, const QString &path)
{
    if (path.isEmpty())
        return;
    ConfigManager *settings = ConfigManager::getInstance();
    // The path setters keep the folder of a file themselves.
    if (kind == Kind::SpectraImport)
        settings->setLastImportPath(path);
    else if (kind == Kind::SpectraExport)
        settings->setLastExportPath(path);
    else
        store(kind, QFileInfo(path).absolutePath());
}

void rememberFolder(Kind kind, const QString &folder)
{
    if (folder.isEmpty())
        return;
    ConfigManager *settings = ConfigManager::getInstance();
    // absoluteFilePath keeps the last component, as the choice is itself a folder: "/a/b" stays
    // "/a/b", where the absolutePath used for files would give "/a".
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    if (kind == Kind::SpectraImport)
        settings->setLastImportPath(absolute);
    else if (kind == Kind::SpectraExport)
        settings->setLastExportPath(absolute);
    else
        store(kind, absolute);
}

} // namespace FileDialogFolders
