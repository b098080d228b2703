/*
 * Resolves the folders for written and shipped files anew on each call, so a change of
 * TARVEX_APP_DIR takes effect at the next one.
 */
#include "app/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace AppPaths {

QString applicationDir()
{
    const QByteArray overridden = qgetenv("TARVEX_APP_DIR");
    // A relative override is resolved against the current directory, and the folder is not created
    // here.
    if (!overridden.isEmpty())
        return QDir(QString::fromLocal8Bit(overridden)).absolutePath();
    const QString folder = dataDir();
    QDir().mkpath(folder);
    return folder;
}

QString dataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/TarvexPlus";
}

QString executableDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    // applicationDirPath() needs the application object, so the link to the running executable is
    // read instead.
    return QFileInfo(self.symLinkTarget()).absolutePath();
}

QString shippedFile(const QString &relativePath)
{
    const QString own = QDir(applicationDir()).filePath(relativePath);
    if (QFileInfo::exists(own))
        return own;
    return QDir(executableDir()).filePath(relativePath);
}

} // namespace AppPaths
