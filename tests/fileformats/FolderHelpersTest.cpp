/*
 * Checks the folder, dialog and picture helpers of the shared FileReaderManager, with a fresh
 * temporary folder for each test. The file tests create real files and folders and compare what
 * comes back; the dialog tests queue answers in a prompter and then read which titles and start
 * folders it was asked with. The current directory and the installed Prompter belong to the whole
 * process, so the fixture restores the one and clears the other after each test.
 */
#include "app/ConfigManager.h"
#include "ui/fileformats/FileReaderManager.h"
#include "ScriptedPrompter.h"
#include "TestFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>


namespace {

// Records the start folder of folder dialogs as well.
class FolderPrompter : public ScriptedPrompter
{
public:
    QStringList startFolders;
    QList<QWidget *> parents;
    // Notes the arguments, then passes the call on, so the answer still comes from the queue and
    // the prompt is still recorded.
    QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir) override
    {
        startFolders << dir;
        parents << parent;
        return ScriptedPrompter::getExistingDirectory(parent, caption, dir);
    }
};

// A failed ASSERT_TRUE returns from this helper only: the test is marked as failed, but its body
// runs on.
void touch(const QString &path)
{
    ASSERT_TRUE(writeBytes(path, "1,2\n"));
}

class FolderHelpers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Prompter::setInstance(&prompter);
        manager = FileReaderManager::getInstance();
        dir = TestSupport::makeTempDir("folders");
    }
    void TearDown() override
    {
        Prompter::setInstance(nullptr);
        QDir::setCurrent(oldCurrent);
    }

    FolderPrompter prompter;
    FileReaderManager *manager = nullptr;
    QString dir;
    // Taken when the fixture is built, before a test can change the directory.
    QString oldCurrent = QDir::currentPath();
};

} // namespace

TEST_F(FolderHelpers, MakePathCreatesMissingParents)
{
    // The folder a exists beforehand, so b and c are left to create, and the relative path counts
    // from the current directory set next.
    ASSERT_TRUE(QDir().mkpath(dir + "/a"));
    QDir::setCurrent(dir);
    EXPECT_TRUE(manager->makePath("a/b/c"));
    EXPECT_TRUE(QFileInfo(dir + "/a/b/c").isDir());

    touch(dir + "/a/keep.csv");
    EXPECT_TRUE(manager->makePath(dir + "/a"));
    EXPECT_TRUE(QFile::exists(dir + "/a/keep.csv"));

    // A plain file in the way is not a folder.
    EXPECT_FALSE(manager->makePath(dir + "/a/keep.csv"));
    EXPECT_FALSE(manager->makePath(dir + "/a/keep.csv/sub"));
}

TEST_F(FolderHelpers, ListDirectoryFiles)
{
    for (const char *name : {"b.csv", "X.CSV", "a.csv", "B.csv", ".hidden.csv", "notes.txt"})
        touch(dir + "/" + name);
    ASSERT_TRUE(QDir().mkpath(dir + "/folder.csv"));
    // The order goes by character code, capitals first. X.CSV shows that the pattern ignores case;
    // the hidden file and the folder named folder.csv are left out.
    EXPECT_EQ(manager->listDirectoryFiles(dir, {"*.csv"}), (QStringList{"B.csv", "X.CSV", "a.csv", "b.csv"}));
    EXPECT_EQ(manager->listDirectoryFiles(dir, {"*.txt", "a*"}), (QStringList{"a.csv", "notes.txt"}));
    EXPECT_TRUE(manager->listDirectoryFiles(dir + "/missing", {"*.csv"}).isEmpty());
    // An empty path must not fall back to the current directory, which is what QDir makes of it.
    EXPECT_TRUE(manager->listDirectoryFiles(QString(), {"*.csv"}).isEmpty());
}

TEST_F(FolderHelpers, ListDirectoryFilesLeavesOutUnreadableFiles)
{
    if (TestSupport::overridesFilePermissions()) {
        // Every file is readable for the super-user: the case runs without that power.
        EXPECT_TRUE(TestSupport::rerunCurrentTestWithoutPrivileges());
        return;
    }
    touch(dir + "/open.csv");
    touch(dir + "/closed.csv");
    QFile::setPermissions(dir + "/closed.csv", QFileDevice::WriteOwner);
    EXPECT_EQ(manager->listDirectoryFiles(dir, {"*.csv"}), QStringList{"open.csv"});
}

TEST_F(FolderHelpers, FolderPickerDefaults)
{
    ConfigManager::getInstance()->setLastExportPath(dir);
    const QString lastExport = ConfigManager::getInstance()->getLastExportPath();
    // The answers are used up in order, one for each picker call below; the empty one stands for a
    // cancelled dialog and comes back as an empty string.
    prompter.pathAnswers << dir + "/chosen" << "" << dir;

    EXPECT_EQ(manager->selectDirectoryWithCaption(nullptr, QString(), QString()), dir + "/chosen");
    EXPECT_EQ(manager->selectDirectory(nullptr), QString());
    EXPECT_EQ(manager->selectDirectoryWithCaption(nullptr, "扫描数据保存路径", "/opt"), dir);

    ASSERT_EQ(prompter.prompts.size(), 3);
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("选择文件夹"));
    EXPECT_EQ(prompter.prompts[1].title, QString::fromUtf8("选择文件夹"));
    EXPECT_EQ(prompter.prompts[2].title, QString::fromUtf8("扫描数据保存路径"));
    EXPECT_EQ(prompter.startFolders, (QStringList{lastExport, lastExport, "/opt"}));
    // The pickers never change the last export path.
    EXPECT_EQ(ConfigManager::getInstance()->getLastExportPath(), lastExport);
}

TEST_F(FolderHelpers, SaveDialogHasNoCaption)
{
    prompter.pathAnswers << dir + "/r.pdf";
    EXPECT_EQ(manager->getSaveFileName("PDF File(*.pdf);;"), dir + "/r.pdf");
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "save");
    EXPECT_EQ(prompter.prompts[0].title, QString());
}

TEST_F(FolderHelpers, Base64RoundTripOfAnImage)
{
    QImage image(37, 21, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(2, 3, 20, 10, QColor(200, 30, 40));
    p.setPen(Qt::blue);
    p.drawLine(0, 20, 36, 0);
    p.end();
    const QPixmap pixmap = QPixmap::fromImage(image);

    const QString text = manager->pixmapToBase64(pixmap);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_FALSE(QByteArray::fromBase64(text.toLatin1()).isEmpty());
    const QPixmap back = manager->pixmapFromBase64(text);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), pixmap.size());
    // QImage compares the format as well as the pixels, hence the conversion. Equality on a
    // transparent ground also needs a lossless encoding that keeps alpha.
    EXPECT_EQ(back.toImage().convertToFormat(QImage::Format_ARGB32), image);
}

TEST_F(FolderHelpers, Base64OfGarbageGivesANullImage)
{
    // Well-formed base64 is not enough: the bytes must also load as an image, and otherwise the
    // result is a null pixmap.
    for (const char *text : {"", "not base64 at all", "AAAA", "iVBORw0KGgo="})
        EXPECT_TRUE(manager->pixmapFromBase64(text).isNull()) << text;
}
