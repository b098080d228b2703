// Writes held while the window is built: read back at once, on disk once written, and
// kept across a restart.
#include "ConfigStoreFixture.h"

#include <QFile>
#include <QRegularExpression>

namespace {
// The value of key (no group) in the file's text, as another process would read it now (a
// QSettings of this process shares the values not yet written); empty when the file has none.
QString onDisk(const QString &path, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QRegularExpression line("^" + QRegularExpression::escape(key) + "=(.*)$", QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(file.readAll()));
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}
} // namespace

TEST_F(ConfigStoreTest, HeldWritesAreReadBackAtOnceAndReachTheFilesWhenWritten)
{
    const QString softIni = dataDir() + "/soft.ini";
    store->holdWrites();
    store->setBaselineMode(3);
    store->setBaselineMode(2);
    store->setUsIntegration(1234, "DEV-1");
    EXPECT_EQ(store->getBaselineMode(), 2);
    EXPECT_EQ(store->getUsIntegration("DEV-1"), 1234u);
    EXPECT_EQ(onDisk(softIni, "BaselineMode"), QString()); // not written per value

    store->writeHeld();
    EXPECT_EQ(onDisk(softIni, "BaselineMode"), "2");
    EXPECT_TRUE(store->lastError().isEmpty());

    // Writes after the held ones go to the file at once again.
    store->setBaselineMode(4);
    EXPECT_EQ(onDisk(softIni, "BaselineMode"), "4");

    restart();
    EXPECT_EQ(store->getBaselineMode(), 4);
    EXPECT_EQ(store->getUsIntegration("DEV-1"), 1234u);
}
