#pragma once

#include "app/ConfigManager.h"
#include "SettingsSandbox.h"

#include <gtest/gtest.h>

#include <QDir>

#include <memory>

// Each test gets its own data and configuration folders and a fresh store.
class ConfigStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sandbox = std::make_unique<SettingsSandbox>("store");
        root = sandbox->root();
        store = sandbox->store();
    }
    void TearDown() override { sandbox.reset(); }

    // A new store on the same files, as after a restart.
    void restart() { store = sandbox->restart(); }

    QString dataDir() const { return sandbox->dataDir(); }
    QString registryFile() const { return sandbox->configDir() + "/registry.ini"; }

    std::unique_ptr<SettingsSandbox> sandbox;
    QString root;
    ConfigManager *store = nullptr;
};
