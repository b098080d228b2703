#include "RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

namespace {
void ownerOnly(const QString &path)
{
    if (QFileInfo(path).isFile())
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}
} // namespace

QString RegistryStore::defaultFileName()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + "/TarvexPlus/registry.ini";
}

RegistryStore::RegistryStore()
{
    const QString path = defaultFileName();
    QDir().mkpath(QFileInfo(path).absolutePath());
    ownerOnly(path);  // a file from an older version may be readable by others
    settings = new QSettings(path, QSettings::IniFormat);
    settings->setIniCodec("UTF-8");
}

RegistryStore::~RegistryStore()
{
    settings->sync();
    delete settings;
}

QString RegistryStore::fileName() const
{
    return settings->fileName();
}

QVariant RegistryStore::value(const QString &name, const QVariant &defaultValue) const
{
    return settings->value(name, defaultValue);
}

bool RegistryStore::setValue(const QString &name, const QVariant &value)
{
    settings->setValue(name, value);
    // Created empty and private before the first write, so a secret never sits in
    // a file others may read; a rewrite keeps the mode of the file it replaces.
    const QString path = settings->fileName();
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            file.close();
        }
    }
    settings->sync();
    // The key holds secrets (the firmware passphrase): only its user may read it,
    // as only its user may read a user's registry hive.
    ownerOnly(path);
    return settings->status() == QSettings::NoError;
}

bool RegistryStore::contains(const QString &name) const
{
    return settings->contains(name);
}
