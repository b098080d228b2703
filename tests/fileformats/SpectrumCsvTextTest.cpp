// The plain CSV functions as the PLS training's worker thread calls them: no file
// services object, the reason of a refusal handed back to the caller.
#include "fileformats/SpectrumCsvText.h"
#include "TestFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <atomic>
#include <thread>
#include <vector>

namespace {

using Matrix = QVector<QVector<double>>;

} // namespace

TEST(SpectrumCsvText, ReadsAFileAndNamesWhyOneIsRefused)
{
    const QString dir = TestSupport::makeTempDir("csvtext");
    ASSERT_TRUE(writeBytes(dir + "/good.csv", "Raman,Count\n100,5\n200,-20000\n"));
    ASSERT_TRUE(writeBytes(dir + "/captions.csv", "a,b\nc,d\n"));
    ASSERT_TRUE(QDir(dir).mkdir("folder.csv"));
    struct Case
    {
        const char *name;
        bool read;
        const char *reason; // a part of the reason; empty: none given
    };
    const Case cases[] = {
        {"good.csv", true, ""},
        {"captions.csv", false, "holds no line of numbers"},
        {"missing.csv", false, "not a regular file"},
        {"folder.csv", false, "not a regular file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Matrix matrix{{1.0}};
        QString reason;
        EXPECT_EQ(SpectrumCsvText::readCsvFile(dir + "/" + c.name, matrix, 1, &reason), c.read);
        EXPECT_EQ(reason.isEmpty(), QString(c.reason).isEmpty());
        EXPECT_TRUE(reason.contains(c.reason));
        if (c.read)
            EXPECT_EQ(matrix, (Matrix{{100, 200}, {5, -10000}}));
        else
            EXPECT_TRUE(matrix.isEmpty());
    }
    // A path without ".csv" is refused without a reason and leaves the matrix as it was.
    Matrix kept{{7.0}};
    QString reason;
    EXPECT_FALSE(SpectrumCsvText::readCsvFile(dir + "/good.txt", kept, 1, &reason));
    EXPECT_EQ(kept, Matrix{{7.0}});
    EXPECT_TRUE(reason.isEmpty());
    // Without a place for the reason the refusal is the same.
    EXPECT_FALSE(SpectrumCsvText::readCsvFile(dir + "/captions.csv", kept, 0));
}

TEST(SpectrumCsvText, FolderListingAndReadsFromManyThreadsAtOnce)
{
    const QString dir = TestSupport::makeTempDir("csvfolder");
    for (const char *name : {"b.csv", "A.CSV", "a.csv", "c.txt", ".hidden.csv"})
        ASSERT_TRUE(writeBytes(dir + "/" + name, "1,2\n3,4\n"));
    EXPECT_EQ(SpectrumCsvText::listDirectoryFiles(dir, {"*.csv"}), (QStringList{"A.CSV", "a.csv", "b.csv"}));
    EXPECT_TRUE(SpectrumCsvText::listDirectoryFiles(dir + "/none", {"*.csv"}).isEmpty());
    EXPECT_TRUE(SpectrumCsvText::listDirectoryFiles(QString(), {"*.csv"}).isEmpty());

    // No shared state: every thread reads its own columns.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&dir, &wrong] {
            for (int i = 0; i < 50; ++i) {
                Matrix m;
                QString reason;
                if (!SpectrumCsvText::readCsvFile(dir + "/a.csv", m, 1, &reason) || m != Matrix{{1, 3}, {2, 4}}
                    || !reason.isEmpty())
                    ++wrong;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
