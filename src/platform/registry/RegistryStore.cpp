#include "platform/registry/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
void ownerOnly(const QString &path)
{
    if (QFileInfo(path).isFile())
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// Something other than a regular file (a device, a pipe, a folder) stands at the path.
bool registryPathIsSpecial(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile();
}
} // namespace

QString RegistryStore::defaultFileName()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + "/TarvexPlus/registry.ini";
}

RegistryStore::RegistryStore()
    : RegistryStore(defaultFileName())
{
}

RegistryStore::RegistryStore(const QString &path)
    : path(path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A device or pipe in the file's place is neither read (a pipe would block the
    // start) nor written: the values then live for this run only, and every write says why.
    if (registryPathIsSpecial(path)) {
        error = QStringLiteral("%1: not a regular file").arg(path);
        return;
    }
    ownerOnly(path);  // a file from an older version may be readable by others
    settings = new QSettings(path, QSettings::IniFormat);
    settings->setIniCodec("UTF-8");
}

RegistryStore::~RegistryStore()
{
    if (settings) {
        if (!registryPathIsSpecial(path))
            settings->sync();
        delete settings;
    }
}

QString RegistryStore::fileName() const
{
    return path;
}

QVariant RegistryStore::value(const QString &name, const QVariant &defaultValue) const
{
    if (!settings)
        return memory.value(name, defaultValue);
    return settings->value(name, defaultValue);
}

bool RegistryStore::setValue(const QString &name, const QVariant &value)
{
    if (!settings) {
        memory.insert(name, value);
        return false;
    }
    settings->setValue(name, value);
    // Checked at every write: the file may have been replaced since the start.
    if (registryPathIsSpecial(path)) {
        error = QStringLiteral("%1: not a regular file").arg(path);
        return false;
    }
    // Created empty and private before the first write, so a secret never sits in
    // a file others may read. The content then goes through a temporary file that
    // replaces it (QSettings' own), which keeps the mode of the file it replaces.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::close(fd);
    } else if (errno != EEXIST) {
        error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // The file is replaced by a new one on every successful sync, so a file that
    // is still the same one was not written. (QSettings' status cannot tell: a
    // format error met when reading a damaged file stays, and hides a later
    // write error.)
    struct stat before {};
    const bool existed = ::stat(native.constData(), &before) == 0;
    settings->sync();
    // The key holds secrets (the firmware passphrase): only its user may read it,
    // as only its user may read a user's registry hive.
    ownerOnly(path);
    struct stat after {};
    const bool replaced = ::stat(native.constData(), &after) == 0
                          && (!existed || after.st_ino != before.st_ino || after.st_dev != before.st_dev);
    if (settings->status() == QSettings::AccessError || !replaced) {
        error = QStringLiteral("%1: cannot be written").arg(path);
        return false;
    }
    error.clear();
    return true;
}

bool RegistryStore::contains(const QString &name) const
{
    if (!settings)
        return memory.contains(name);
    return settings->contains(name);
}
