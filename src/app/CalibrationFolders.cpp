/*
 * Builds each path from AppPaths::applicationDir() and calls mkpath(), which also succeeds when
 * the folder is already there, so callers may ask again at any time.
 */
#include "app/CalibrationFolders.h"

#include "app/AppPaths.h"
#include "app/SafeNames.h"

#include <QDir>

QString ramanCalibrationFilePath(const QString &name)
{
    const QString dir = AppPaths::applicationDir() + "/RamanCalibration/";
    QDir().mkpath(dir);
    const QString base = name.isEmpty() ? QString("default") : sanitizeFileName(name);
    return dir + base + ".txt";
}

QString radiometricCalibrationDir()
{
    const QString dir = AppPaths::applicationDir() + "/RadiometricCalibration/";
    QDir().mkpath(dir);
    return dir;
}
