#include "RegistryStore.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

QString RegistryStore::defaultFileName()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + "/TarvexPlus/registry.ini";
}

RegistryStore::RegistryStore()
{
    const QString path = defaultFileName();
    QDir().mkpath(QFileInfo(path).absolutePath());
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
    settings->sync();
    return settings->status() == QSettings::NoError;
}

bool RegistryStore::contains(const QString &name) const
{
    return settings->contains(name);
}
