// The folders of a continuous run's separate files: a hundred files to a folder named by the
// clock, a new folder when the files go to another place, none when it cannot be made.
#include "measurement/SpectrumFileWriter.h"
#include "records/RecordQuantity.h"
#include "TestSupport.h"
#include "app/WorkbenchCodes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

TEST(ContinuousFolderTest, AHundredFilesToAFolderNamedByTheClock)
{
    const QString dir = TestSupport::makeTempDir("continuous");
    int made = 0;
    auto clock = [&made] { return QDateTime(QDate(2024, 5, 1), QTime(10, 2, 3)).addSecs(made++); };
    QString folder;
    int count = 0;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(SpectrumFileWriter::continuousFolder(dir + "/a.csv", folder, count, clock),
                  dir + "/2024-05-01_10-02-03");
    EXPECT_EQ(count, 100);
    EXPECT_EQ(SpectrumFileWriter::continuousFolder(dir + "/a.csv", folder, count, clock), dir + "/2024-05-01_10-02-04");
    EXPECT_EQ(count, 1);
    // Files for another place start a folder there.
    EXPECT_EQ(SpectrumFileWriter::continuousFolder(dir + "/sub/a.csv", folder, count, clock),
              dir + "/sub/2024-05-01_10-02-05");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(made, 3);
}

TEST(ContinuousFolderTest, AFolderThatCannotBeMadeIsNotUsed)
{
    const QString dir = TestSupport::makeTempDir("continuous");
    QFile blocker(dir + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString folder = dir + "/kept";
    int count = 100;
    auto clock = [] { return QDateTime(QDate(2024, 5, 1), QTime(10, 2, 3)); };
    EXPECT_TRUE(SpectrumFileWriter::continuousFolder(dir + "/file/a.csv", folder, count, clock).isEmpty());
    EXPECT_EQ(folder, dir + "/kept");
    EXPECT_EQ(count, 100);
}

} // namespace

namespace {
// The window's acquisition state as the test sets it, and the run's folder.
struct StateFileHost : SpectrumFileHost
{
    int state = COLLECT_CONTINUOUS;
    QString runFolder;
    int fileCount = 0;
    int collectState() const override { return state; }
    QString continuousOutputFolder(const QString &path) override
    {
        auto clock = [] { return QDateTime(QDate(2024, 5, 1), QTime(10, 2, 3)); };
        return SpectrumFileWriter::continuousFolder(path, runFolder, fileCount, clock);
    }
};

QStringList runFilesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}
} // namespace

// Every separate file of a continuous run lands in the run's folder, the frame that arrives after
// Stop (the acquisition state already idle) included; a single shot's goes beside the base name.
TEST(ContinuousFolderTest, TheFrameAfterStopGoesToTheRunsFolder)
{
    const QString dir = TestSupport::makeTempDir("afterstop");
    const QString base = dir + "/raman.csv";
    StateFileHost host;
    SpectrumFileWriter writer(&host);
    WrittenList list;
    list.present = true;
    list.x = {500, 501};
    list.y = {7, 8};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(writer.write(0, base, false, list, true));
    host.state = COLLECT_IDLE; // Stop pressed; the run's last frame arrives
    ASSERT_TRUE(writer.write(0, base, false, list, true));
    const QString run = dir + "/2024-05-01_10-02-03";
    EXPECT_EQ(runFilesIn(dir).size(), 0) << runFilesIn(dir).join(' ').toStdString();
    EXPECT_GE(runFilesIn(run).size(), 1);
    EXPECT_EQ(host.fileCount, 4);
    // A single shot outside a run: beside the base name.
    ASSERT_TRUE(writer.write(0, base, false, list, false));
    EXPECT_EQ(runFilesIn(dir).size(), 1);
    EXPECT_EQ(host.fileCount, 4);
}
