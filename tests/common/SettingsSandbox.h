#pragma once

#include "app/ConfigManager.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QString>

// A private settings store for one test: fresh data and configuration folders
// (XDG_DATA_HOME, XDG_CONFIG_HOME below a new temporary folder) and a new
// ConfigManager opened on them. On destruction the store is dropped and the
// folders the test program had before are restored. Use it as a member of a
// fixture (constructed in SetUp order) or on the stack of one test.
class SettingsSandbox
{
public:
    explicit SettingsSandbox(const QString &hint = QStringLiteral("settings"))
        : folder(TestSupport::makeTempDir(hint)),
          previousData(qgetenv("XDG_DATA_HOME")),
          previousConfig(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_DATA_HOME", (folder + "/data").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (folder + "/config").toLocal8Bit());
        ConfigManager::resetInstance();
        current = ConfigManager::getInstance();
    }
    ~SettingsSandbox()
    {
        ConfigManager::resetInstance();
        qputenv("XDG_DATA_HOME", previousData);
        qputenv("XDG_CONFIG_HOME", previousConfig);
    }
    SettingsSandbox(const SettingsSandbox &) = delete;
    SettingsSandbox &operator=(const SettingsSandbox &) = delete;

    ConfigManager *store() const { return current; }
    // A new store on the same files, as after a restart of the program.
    ConfigManager *restart()
    {
        ConfigManager::resetInstance();
        current = ConfigManager::getInstance();
        return current;
    }
    // The temporary folder; the store's files lie in dataDir() and configDir().
    QString root() const { return folder; }
    QString dataDir() const { return folder + "/data/TarvexPlus"; }
    QString configDir() const { return folder + "/config/TarvexPlus"; }

private:
    QString folder;
    QByteArray previousData;
    QByteArray previousConfig;
    ConfigManager *current = nullptr;
};
