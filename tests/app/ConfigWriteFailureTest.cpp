// A settings file that cannot be written: the failure is visible to callers and
// told to the operator once per file.
#include "ConfigStoreFixture.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSignalSpy>

#include <functional>
#include <random>
#include <sys/stat.h>

#include "TestSupport.h"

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

namespace {

// Hand-damaged ini text: a section header without its bracket, a key of bytes
// that are not UTF-8 and a stray quote, around keys that still read.
const char DamagedSoftIni[] = "[General]\nsnr=3\nminpeak=150\n[bad\n\xff\xfe=zz\n\"garbage\nk=2\n";

} // namespace

TEST_F(ConfigWriteFailure, ADamagedButWritableSoftIniIsRewrittenCleanWithoutATip)
{
    ConfigManager::resetInstance();
    {
        QFile file(dataDir() + "/soft.ini");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(DamagedSoftIni);
    }
    store = ConfigManager::getInstance();
    QSignalSpy tips(store, &ConfigManager::settingsNotSaved);
    EXPECT_EQ(store->getMinPeak(), 150);
    store->setSnr(5);
    store->setXAxisMax(100);
    QCoreApplication::processEvents();
    EXPECT_TRUE(store->lastError().isEmpty()) << store->lastError().toStdString();
    EXPECT_TRUE(tips.isEmpty());
    // Python's own ini reader takes the rewritten file without complaint.
    const QString parsed = TestSupport::runPython(
        "import configparser,sys\nc=configparser.ConfigParser(interpolation=None)\n"
        "c.read(sys.argv[1], encoding='utf-8')\nprint(c['General']['snr'], c['General']['minpeak'], c['Plot']['xaxis_max'])",
        {dataDir() + "/soft.ini"});
    EXPECT_EQ(parsed.trimmed(), "5 150 100");
    EXPECT_EQ(QDir(dataDir()).entryList({"soft.ini*"}, QDir::Files | QDir::Hidden), QStringList{"soft.ini"});
    restart();
    EXPECT_EQ(store->getSnr(), 5);
    EXPECT_EQ(store->getMinPeak(), 150);
}

TEST_F(ConfigWriteFailure, ADamagedSoftIniThatCannotBeWrittenIsToldOnce)
{
    if (TestSupport::overridesFilePermissions()) {
        EXPECT_TRUE(TestSupport::rerunCurrentTestWithoutPrivileges());
        return;
    }
    ConfigManager::resetInstance();
    {
        QFile file(dataDir() + "/soft.ini");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(DamagedSoftIni);
    }
    ASSERT_TRUE(QFile::setPermissions(dataDir() + "/soft.ini", QFileDevice::ReadOwner));
    ASSERT_TRUE(QFile::setPermissions(dataDir(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    store = ConfigManager::getInstance();
    QSignalSpy tips(store, &ConfigManager::settingsNotSaved);
    store->setSnr(5);
    store->setXAxisMax(100);
    EXPECT_TRUE(store->lastError().contains("soft.ini")) << store->lastError().toStdString();
    ASSERT_TRUE(TestSupport::waitFor([&] { return !tips.isEmpty(); }));
    store->setSnr(6);
    QCoreApplication::processEvents();
    QFile::setPermissions(dataDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(dataDir() + "/soft.ini", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(tips.size(), 1);
}

namespace {

// Bytes no editor writes: zeros, or a seeded stream of random bytes.
QByteArray zeros() { return QByteArray(4096, '\0'); }

QByteArray randomBytes(unsigned seed)
{
    std::mt19937 generator(seed);
    QByteArray bytes(4096, '\0');
    for (char &c : bytes)
        c = char(generator() & 0xff);
    return bytes;
}

} // namespace

// A soft.ini that is not text at all: moved aside whole (nothing of it is lost), the defaults
// read, the operator told once that it could not be read and never that it cannot be
// written, and the next setting saved as usual. Good lines before the damage (a file torn in a
// crash) are kept, and the operator told so.
TEST_F(ConfigWriteFailure, AnUnreadableSoftIniIsReplacedByTheDefaultsAndToldOnceAsUnreadable)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
        int minPeak; // as read after the start
    } cases[] = {
        {"NUL bytes", zeros(), 0},
        {"a readable line, then NUL bytes", QByteArray("[General]\nminpeak=150\n") + zeros(), 150},
        {"good lines, a torn one, NUL bytes and a good one",
         QByteArray("[General]\nminpeak=120\nnormal_exit=0\nsnr=") + zeros() + "\nxaxismax=7\n", 120},
        {"random bytes, seed 1", randomBytes(1), 0},
        {"random bytes, seed 2", randomBytes(2), 0},
        {"random bytes, seed 3", randomBytes(3), 0},
        {"random bytes, seed 4", randomBytes(4), 0},
        {"random bytes, seed 5", randomBytes(5), 0},
    };
    const QString soft = dataDir() + "/soft.ini";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ConfigManager::resetInstance();
        QFile::remove(soft);
        QFile::remove(soft + ".unreadable");
        {
            QFile file(soft);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        }
        store = ConfigManager::getInstance();
        QSignalSpy tips(store, &ConfigManager::settingsNotSaved);
        ASSERT_TRUE(TestSupport::waitFor([&] { return !tips.isEmpty(); }));
        const bool salvaged = c.minPeak != 0;
        EXPECT_EQ(tips.at(0).at(0).toString(), (salvaged ? "设置文件部分损坏，已保留可读的设置，其余恢复默认 "
                                                         : "设置文件无法读取，已恢复默认设置 ")
                                                   + soft);
        EXPECT_EQ(store->getMinPeak(), c.minPeak);
        EXPECT_EQ(store->getNormalExit(), QByteArray(c.name).startsWith("good lines") ? 0 : 1);

        store->setSnr(5);
        store->setXAxisMax(100);
        QCoreApplication::processEvents();
        EXPECT_EQ(tips.size(), 1);
        for (const QList<QVariant> &tip : tips)
            EXPECT_FALSE(tip.at(0).toString().contains("设置无法写入文件")) << tip.at(0).toString().toStdString();
        EXPECT_TRUE(store->lastError().isEmpty()) << store->lastError().toStdString();
        // The damaged bytes are kept beside, unchanged.
        QFile aside(soft + ".unreadable");
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), c.bytes);

        restart();
        QSignalSpy later(store, &ConfigManager::settingsNotSaved);
        EXPECT_EQ(store->getSnr(), 5);
        QCoreApplication::processEvents();
        EXPECT_TRUE(later.isEmpty());
    }
}

// A soft.ini that is a FIFO or a device is never opened (a read would wait for ever or never
// end): the defaults read, settings hold for the run only, and the operator is told once.
TEST_F(ConfigWriteFailure, ASoftIniThatIsNoRegularFileIsRefusedWithoutBlocking)
{
    const QString soft = dataDir() + "/soft.ini";
    const struct
    {
        const char *name;
        std::function<bool()> make;
    } cases[] = {
        {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(soft).constData(), 0600) == 0; }},
        {"a link to an endless device", [&] { return QFile::link("/dev/zero", soft); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ConfigManager::resetInstance();
        QFile::remove(soft);
        ASSERT_TRUE(c.make());
        store = ConfigManager::getInstance();
        QSignalSpy tips(store, &ConfigManager::settingsNotSaved);
        ASSERT_TRUE(TestSupport::waitFor([&] { return !tips.isEmpty(); }));
        EXPECT_EQ(tips.at(0).at(0).toString(), "设置文件不是普通文件，设置不会保存 " + soft);
        EXPECT_EQ(store->getMinPeak(), 0);
        store->setSnr(5);
        EXPECT_EQ(store->getSnr(), 5);
        QCoreApplication::processEvents();
        EXPECT_EQ(tips.size(), 1);
        EXPECT_EQ(store->lastError(), tips.at(0).at(0).toString());
        // The special file is left as it was.
        const QFileInfo after(soft);
        EXPECT_FALSE(after.isFile() && !after.isSymLink());
        ConfigManager::resetInstance();
        QFile::remove(soft);
    }
    store = ConfigManager::getInstance();
}

// Held writes are told when they are written, not lost.
TEST_F(ConfigWriteFailure, AHeldWriteThatFailsIsToldWhenTheHeldWritesAreWritten)
{
    blockSoftIni();
    store->holdWrites();
    store->setSnr(5);
    EXPECT_TRUE(store->lastError().isEmpty());
    store->writeHeld();
    const QString error = store->lastError();
    EXPECT_TRUE(error.contains(dataDir() + "/soft.ini")) << error.toStdString();
}
