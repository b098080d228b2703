// The folders of a continuous run's separate files: a hundred files to a folder named by the
// clock, a new folder when the files go to another place, none when it cannot be made.
#include "measurement/SpectrumFileWriter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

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
