// A settings file that cannot be written: the failure is visible to callers and
// told to the operator once per file.
#include "ConfigStoreFixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace {

class ConfigWriteFailure : public ConfigStoreTest
{
protected:
    // A folder where soft.ini belongs: the file can never be written.
    void blockSoftIni()
    {
        ConfigManager::resetInstance();
        ASSERT_TRUE(QDir().mkpath(dataDir() + "/soft.ini"));
        store = ConfigManager::getInstance();
    }
};

} // namespace

TEST_F(ConfigWriteFailure, SetterFailureIsVisibleAndToldOnce)
{
    blockSoftIni();
    QSignalSpy tips(store, &ConfigManager::settingsNotSaved);
    EXPECT_TRUE(store->lastError().isEmpty());
    store->setSnr(5);
    const QString error = store->lastError();
    EXPECT_TRUE(error.contains(dataDir() + "/soft.ini")) << error.toStdString();
    store->setXAxisMax(100);
    store->setOrganisationName("Lab");
    ASSERT_EQ(tips.size(), 1);
    EXPECT_EQ(tips.at(0).at(0).toString(), error);
    EXPECT_EQ(store->lastError(), error);

    // Another file that can be written does not hide the failure of soft.ini.
    store->setLaserPower(70, "DEV-1");
    EXPECT_EQ(store->lastError(), error);
    EXPECT_EQ(tips.size(), 1);
}

TEST_F(ConfigWriteFailure, FailureBeforeAnyListenerReachesTheFirstOne)
{
    blockSoftIni();
    store->setSnr(5);
    ASSERT_FALSE(store->lastError().isEmpty());
    QSignalSpy tips(store, &ConfigManager::settingsNotSaved);
    ASSERT_TRUE(tips.wait(10000));
    ASSERT_EQ(tips.size(), 1);
    EXPECT_TRUE(tips.at(0).at(0).toString().contains("soft.ini"));
}

TEST_F(ConfigWriteFailure, UnwritableRegistryAndDeviceFilesAreReportedToo)
{
    ConfigManager::resetInstance();
    ASSERT_TRUE(QDir().mkpath(registryFile()));
    ASSERT_TRUE(QDir().mkpath(dataDir() + "/DEV-1/device.ini"));
    store = ConfigManager::getInstance();
    QSignalSpy tips(store, &ConfigManager::settingsNotSaved);
    store->setLanguage(3);
    EXPECT_TRUE(store->lastError().contains("registry.ini")) << store->lastError().toStdString();
    store->setLaserPower(70, "DEV-1");
    EXPECT_TRUE(store->lastError().contains("DEV-1/device.ini")) << store->lastError().toStdString();
    store->setDeviceValue("k", 1, "g", "DEV-1");
    EXPECT_EQ(tips.size(), 2);
}

TEST_F(ConfigWriteFailure, WritableFilesLeaveNoError)
{
    QSignalSpy tips(store, &ConfigManager::settingsNotSaved);
    store->setSnr(5);
    store->setLanguage(2);
    store->setLaserPower(70, "DEV-1");
    EXPECT_TRUE(store->lastError().isEmpty());
    EXPECT_TRUE(tips.isEmpty());
    restart();
    EXPECT_EQ(store->getSnr(), 5);
}
