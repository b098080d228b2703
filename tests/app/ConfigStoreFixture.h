#pragma once

#include "ConfigManager.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

// Each test gets its own data and configuration folders and a fresh store.
class ConfigStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = TestSupport::makeTempDir("store");
        qputenv("XDG_DATA_HOME", (root + "/data").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (root + "/config").toLocal8Bit());
        ConfigManager::resetInstance();
        store = ConfigManager::getInstance();
    }
    void TearDown() override { ConfigManager::resetInstance(); }

    // A new store on the same files, as after a restart.
    void restart()
    {
        ConfigManager::resetInstance();
        store = ConfigManager::getInstance();
    }

    QString dataDir() const { return root + "/data/TarvexPlus"; }
    QString registryFile() const { return root + "/config/TarvexPlus/registry.ini"; }

    QString root;
    ConfigManager *store = nullptr;
};
