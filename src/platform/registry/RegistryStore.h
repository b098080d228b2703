#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

class QSettings;

// The per-user registry key of the workbench, kept as one ini file
// ("registry.ini") in the per-user configuration folder. Values sit at the top
// level of the key, as they do under the Windows key.
class RegistryStore
{
public:
    // Opens (and creates on first write) <config folder>/TarvexPlus/registry.ini.
    RegistryStore();
    // The same on another file.
    explicit RegistryStore(const QString &path);
    ~RegistryStore();
    RegistryStore(const RegistryStore &) = delete;
    RegistryStore &operator=(const RegistryStore &) = delete;

    // Full path of the backing file.
    QString fileName() const;

    // A missing value gives defaultValue; an invalid default gives an invalid variant.
    QVariant value(const QString &name, const QVariant &defaultValue = QVariant()) const;
    // Writes the value and flushes the file at once; false when the file could not be
    // written (lastError() says why; the value is still held for this run). A device
    // or pipe in the file's place is refused and left as it is.
    bool setValue(const QString &name, const QVariant &value);
    // Why the last failed write failed; empty after one that succeeded.
    QString lastError() const { return error; }
    bool contains(const QString &name) const;

    static QString defaultFileName();

private:
    QString path;
    QSettings *settings = nullptr;
    // Values of a store whose file is refused.
    QVariantMap memory;
    QString error;
};
