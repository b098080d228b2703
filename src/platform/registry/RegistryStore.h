#pragma once

#include <QString>
#include <QVariant>

class QSettings;

// The per-user registry key of the workbench, kept as one ini file
// ("registry.ini") in the per-user configuration folder. Values sit at the top
// level of the key, as they do under the Windows key.
class RegistryStore
{
public:
    // Opens (and creates on first write) <config folder>/TarvexPlus/registry.ini.
    RegistryStore();
    ~RegistryStore();
    RegistryStore(const RegistryStore &) = delete;
    RegistryStore &operator=(const RegistryStore &) = delete;

    // Full path of the backing file.
    QString fileName() const;

    // A missing value gives defaultValue; an invalid default gives an invalid variant.
    QVariant value(const QString &name, const QVariant &defaultValue = QVariant()) const;
    // Writes the value and flushes the file at once; false when the file could not be written.
    bool setValue(const QString &name, const QVariant &value);
    bool contains(const QString &name) const;

    static QString defaultFileName();

private:
    QSettings *settings;
};
