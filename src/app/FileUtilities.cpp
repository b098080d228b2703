/*
 * Guards and carries out recursive folder removal, and checks or rewrites file names as plain
 * strings. Removal passes its checks first, then walks the tree depth first.
 */
#include "app/FileUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
bool removeTree(const QString &path)
{
    QDir dir(path);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoDotAndDotDot, QDir::DirsFirst);
    for (const QFileInfo &entry : entries) {
        // The link test comes first because isDir() follows links; without it, a link to a folder
        // would have its target emptied. Results of single removals are dropped, since the rmdir
        // below fails if anything remains.
        if (entry.isSymLink() || !entry.isDir())
            QFile::remove(entry.absoluteFilePath());
        else
            removeTree(entry.absoluteFilePath());
    }
    return QDir().rmdir(path);
}
}

bool removeDirectoryRecursively(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // A dangling link does not exist() yet is still there, so it goes on to be refused below
    // instead of counting as gone.
    if (!info.exists() && !info.isSymLink())
        return true;
    const QString canonical = info.canonicalFilePath();
    // Canonical forms are compared, so a spelling with ".." or through a link cannot hide the root
    // or home folder.
    if (QDir(canonical).isRoot() || canonical == QFileInfo(QDir::homePath()).canonicalFilePath())
        return false;
    if (info.isSymLink() || !info.isDir())
        return false;
    return removeTree(info.absoluteFilePath());
}

bool isValidFileName(const QString &name)
{
    if (name.isEmpty())
        return false;
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>《》|]"));
    return !name.contains(forbidden);
}

void replaceFileExtension(QString &path, const QString &extension)
{
    const int dot = path.lastIndexOf('.');
    if (dot >= 0)
        path.truncate(dot);
    if (!extension.contains('.'))
        path += '.';
    path += extension;
}

QString withoutCsv(const QString &path)
{
    // Without a slash the index is -1, so mid(0) takes the whole path and left(0) nothing;
    // "runs.csv/a.csv" gives "runs.csv/a".
    const int slash = path.lastIndexOf('/');
    QString name = path.mid(slash + 1);
    name.remove(QStringLiteral(".csv"));
    return path.left(slash + 1) + name;
}
