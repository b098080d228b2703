// Every file writer of the spectrum formats under the same rule: a pipe or device
// as target is refused at once, and a write cut short (here by a file size limit,
// as on a full disk) fails and leaves the old file whole, with no temporary file behind.
#include "ui/fileformats/FileReaderManager.h"
#include "FileSizeLimit.h"
#include "fileformats/JcampDx.h"
#include "ScriptedPrompter.h"
#include "TestFiles.h"
#include "TestSupport.h"
#include "WriterTargetChecks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>

#include <functional>

#include <sys/stat.h>

namespace {

// One row of the writer table. The function returns whether the write succeeded; it takes the
// prompter because some writers ask for their path instead of being given it.
struct Writer
{
    const char *name;
    std::function<bool(const QString &path, ScriptedPrompter &prompter)> write;
};

// A white image with a vertical line every 7 pixels, of varying height: at i = 7 it is 7 * 37 %
// 300 = 259 high and runs from y = 300 up to 41.
QPixmap plot()
{
    QPixmap image(400, 300);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int i = 0; i < 400; i += 7)
        painter.drawLine(i, 300, i, 300 - (i * 37) % 300);
    return image;
}

// The cause the JCAMP-DX writer of the table gave last.
QString &lastJcampWriteError()
{
    // Static, because the JcampDx object that holds the cause is gone once its writer function
    // returns. withCause() reads it from here afterwards.
    static QString text;
    return text;
}

// Each test below loops over this table, so a new writer comes under all the rules by being added
// here. Its output must exceed 4096 bytes, or the size limit would not cut it.
std::vector<Writer> writers()
{
    return {
        {"JCAMP-DX",
         [](const QString &path, ScriptedPrompter &) {
             std::vector<double> xs, ys;
             for (int i = 0; i < 5000; ++i) {
                 xs.push_back(200 + i * 0.7);
                 ys.push_back(1000 + i % 97);
             }
             JcampDx file;
             file.setXYData(int(xs.size()), xs.data(), ys.data());
             const bool written = file.writeFile(path.toStdWString());
             // Stored after each write, successful or not, so it always belongs to the latest one.
             lastJcampWriteError() = QString::fromStdString(file.errorString());
             return written;
         }},
        {"spectrum table",
         [](const QString &path, ScriptedPrompter &prompter) {
             QVector<double> x, y;
             for (int i = 0; i < 3000; ++i) {
                 x << 200 + i;
                 y << 1000 + i % 13;
             }
             // saveSpectrumTable() has no path argument; the path reaches it as the answer to its
             // file prompt, so it must be queued before the call.
             prompter.pathAnswers << path;
             return FileReaderManager::getInstance()->saveSpectrumTable(1, {"s"}, x, {y}, "CSV File(*.csv)");
         }},
        {"text file",
         [](const QString &path, ScriptedPrompter &prompter) {
             prompter.pathAnswers << path;
             return FileReaderManager::getInstance()->saveTextFile(QString(20000, 'x'), "TXT File(*.txt)");
         }},
        {"PDF report",
         [](const QString &path, ScriptedPrompter &) {
             return FileReaderManager::getInstance()->exportPdfReport(path, plot(), 100, 50, 785);
         }},
        {"painted PDF report",
         [](const QString &path, ScriptedPrompter &) {
             return FileReaderManager::getInstance()->paintPdfReport(path, plot(), 100, 50, 785);
         }},
    };
}

class WriterTargets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Prompter::setInstance(&prompter);
        dir = TestSupport::makeTempDir("writer-targets");
    }
    // The prompter is a member of this fixture, so the global pointer to it must be cleared before
    // the fixture is destroyed.
    void TearDown() override { Prompter::setInstance(nullptr); }

    // QDir::System is what makes a pipe show up in the listing.
    QStringList entries() const { return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System); }

    ScriptedPrompter prompter;
    QString dir;
};

} // namespace

// The counterpart to the refusals below: it shows that the same calls succeed on an ordinary path,
// so a failure there comes from the target.
TEST_F(WriterTargets, WritersSucceedOnAPlainTarget)
{
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.name);
        // One file per writer, with no extension: the writers must use the path exactly as given.
        const QString path = dir + "/plain-" + QString::number(qHash(QString(w.name)));
        ASSERT_TRUE(w.write(path, prompter));
        // Large enough that the size limit below cuts it.
        EXPECT_GT(QFileInfo(path).size(), 4096);
    }
}

// Opening a pipe for writing blocks until someone reads from it, and nobody does here, so a writer
// that opened it in the ordinary way would hang the test.
TEST_F(WriterTargets, PipeTargetIsRefusedAndStaysAPipe)
{
    const QString fifo = dir + "/pipe";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.name);
        EXPECT_FALSE(w.write(fifo, prompter));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
        // A writer that put a finished file in the pipe's place would leave a regular file under
        // this name.
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        EXPECT_EQ(entries(), QStringList{"pipe"});
    }
    EXPECT_TRUE(FileReaderManager::getInstance()->lastError().contains("not a regular file"));
}

TEST_F(WriterTargets, WriteCutShortKeepsTheOldFile)
{
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.name);
        const QString path = dir + "/kept";
        // Written anew for each writer, so every one starts from the same old file.
        ASSERT_TRUE(writeBytes(path, "old content"));
        // Starts as true, so the check below passes only if the writer itself reported the
        // failure.
        bool written = true;
        {
            // The block confines the limit to the write, so that the checks and the next writer's
            // setup run after it.
            FileSizeLimit limit(4096);
            ASSERT_TRUE(limit.active());
            written = w.write(path, prompter);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(readBytes(path), QByteArray("old content"));
        EXPECT_EQ(entries(), QStringList{"kept"});
    }
}

namespace {
// A writer of the table with its cause: the JCAMP-DX writer's own, else the file service's.
WriterTargetChecks::WriteFn withCause(const Writer &w, ScriptedPrompter &prompter)
{
    // Holds references to the table row and the prompter, so the returned function must not
    // outlive the loop pass that made it.
    return [&w, &prompter](const QString &path, QString *cause) {
        const bool written = w.write(path, prompter);
        *cause = QByteArray(w.name) == "JCAMP-DX" ? lastJcampWriteError() : FileReaderManager::getInstance()->lastError();
        // The cause is this target's, not one left from an earlier write.
        EXPECT_TRUE(written || cause->contains(path)) << cause->toStdString();
        return written;
    };
}
} // namespace

TEST_F(WriterTargets, DeviceNodesAreRefusedWithTheirCause)
{
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.name);
        WriterTargetChecks::expectDeviceNodesRefused(withCause(w, prompter));
    }
}

TEST_F(WriterTargets, AFullDiskGivesACauseAndKeepsTheOldFile)
{
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.name);
        WriterTargetChecks::expectFullDiskKeepsOldFile(withCause(w, prompter), 4096);
    }
}

TEST_F(WriterTargets, AReadOnlyFolderGivesACauseAndKeepsTheOldFile)
{
    // Permission bits do not stop a privileged user, so the folder would not be read-only for this
    // process. The test then runs again without privileges and takes that result, and the loop
    // below is skipped here.
    if (TestSupport::overridesFilePermissions()) {
        EXPECT_TRUE(TestSupport::rerunCurrentTestWithoutPrivileges());
        return;
    }
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.name);
        WriterTargetChecks::expectReadOnlyFolderRefused(withCause(w, prompter));
    }
}
