/*
 * Checks name cleaning, wait scaling, scripted prompts and the registry file. The wait scale and
 * the prompter instance are process-wide, so the tests that change them put back 1.0 or the null
 * instance at their end, and later tests rely on that. The registry tests write through one store
 * and read back through a second. Their failure cases hand the same writer function to the shared
 * target checks.
 */
#include "app/FixedWaits.h"
#include "ScriptedPrompter.h"
#include "app/SafeNames.h"
#include "platform/registry/RegistryStore.h"
#include "WriterTargetChecks.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QMenu>

TEST(SafeNames, SanitizedNamesAreOnePathComponent)
{
    // Each refused character becomes one underscore, so "a/b" keeps its three characters and ".."
    // gives "__". The empty name has nothing to replace and still yields "_".
    const struct { QString in, out; } cases[] = {
        {"QE65000-QEP01234", "QE65000-QEP01234"},
        {"a/b", "a_b"},
        {"a\\b", "a_b"},
        {"C:evil", "C_evil"},
        {"..", "__"},
        {".", "_"},
        {"", "_"},
        {QString("tab\there"), "tab_here"},
        {"中文设备", "中文设备"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sanitizeFileName(c.in), c.out) << c.in.toStdString();
}

TEST(SafeNames, SerialPortNamesInBothForms)
{
    for (const char *yes : {"COM3", "com12", "/dev/ttyUSB0", "/dev/ttyACM1", "/dev/pts/4", "/dev/ttyS0"})
        EXPECT_TRUE(isSerialPortName(yes)) << yes;
    // A bare "COM" lacks its number, and a tty name counts only under /dev, so "/tmp/ttyUSB0" is
    // refused.
    for (const char *no : {"", "COM", "192.168.1.2::8000", "/dev/sda", "COMX", "/tmp/ttyUSB0"})
        EXPECT_FALSE(isSerialPortName(no)) << no;
}

TEST(FixedWaits, ScaleShortensEveryWaitButNeverToZero)
{
    EXPECT_EQ(FixedWaits::ms(500), 500);
    FixedWaits::setScale(0.01);
    EXPECT_EQ(FixedWaits::ms(500), 5);
    // 20 × 0.01 is 0.2, which is raised to 1 so that a real wait never vanishes; a wait asked as 0
    // stays 0.
    EXPECT_EQ(FixedWaits::ms(20), 1);
    EXPECT_EQ(FixedWaits::ms(0), 0);
    FixedWaits::setScale(1.0);
    EXPECT_EQ(FixedWaits::ms(200), 200);
}

TEST(Prompter, ScriptedAnswersAndRecordedPrompts)
{
    ScriptedPrompter scripted;
    // The prompter is given the address of a local object, so the reset to null has to come before
    // this scope ends.
    Prompter::setInstance(&scripted);
    scripted.buttonAnswers = {QMessageBox::No};
    scripted.pathAnswers = QStringList{QStringLiteral("/tmp/out.csv")};
    EXPECT_EQ(Prompter::instance()->question(nullptr, "问题", "关闭?"), QMessageBox::No);
    // The one queued answer went to the first question; with the queue empty, a question is
    // answered Yes.
    EXPECT_EQ(Prompter::instance()->question(nullptr, "问题", "again?"), QMessageBox::Yes);
    EXPECT_EQ(Prompter::instance()->getSaveFileName(nullptr, "保存", "/tmp", "*.csv"), "/tmp/out.csv");
    EXPECT_TRUE(Prompter::instance()->getOpenFileName(nullptr, "打开", "/tmp", "*").isEmpty());
    // Starts as true so that the check below proves getText itself wrote false.
    bool ok = true;
    Prompter::instance()->getText(nullptr, "名称", "输入", "x", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(scripted.titles(), QStringList({"问题", "问题", "保存", "打开", "名称"}));
    EXPECT_EQ(scripted.texts().first(), "关闭?");
    Prompter::setInstance(nullptr);
    EXPECT_NE(Prompter::instance(), &scripted);
}

TEST(Prompter, ScriptedMenusAndDialogs)
{
    ScriptedPrompter scripted;
    Prompter::setInstance(&scripted);
    QMenu menu("m");
    QAction *copy = menu.addAction("复制");
    menu.addAction("保存");
    // No answer dismisses the menu; an answer picks the action of that text.
    EXPECT_EQ(Prompter::instance()->execMenu(&menu, QPoint()), nullptr);
    scripted.menuAnswers << "复制";
    EXPECT_EQ(Prompter::instance()->execMenu(&menu, QPoint()), copy);
    scripted.menuAnswers << "其他";
    EXPECT_EQ(Prompter::instance()->execMenu(&menu, QPoint()), nullptr);
    EXPECT_EQ(scripted.prompts.at(0).kind, "menu");
    EXPECT_EQ(scripted.prompts.at(0).text, "复制|保存");

    QDialog dialog;
    dialog.setWindowTitle("设置");
    EXPECT_EQ(Prompter::instance()->execDialog(&dialog), int(QDialog::Rejected));
    scripted.dialogAnswers << QDialog::Accepted;
    EXPECT_EQ(Prompter::instance()->execDialog(&dialog), int(QDialog::Accepted));
    EXPECT_EQ(scripted.prompts.last().kind, "dialog");
    EXPECT_EQ(scripted.prompts.last().title, "设置");
    Prompter::setInstance(nullptr);
}

TEST(RegistryStore, MissingValueGivesDefaultAndWritesFlushAtOnce)
{
    RegistryStore reg;
    EXPECT_EQ(reg.value("nothing", 7).toInt(), 7);
    EXPECT_FALSE(reg.value("nothing").isValid());
    reg.setValue("language", 3);
    // Checked while the store is still alive, so the write cannot have waited for its destructor.
    EXPECT_TRUE(QFile::exists(reg.fileName()));
    RegistryStore again;
    EXPECT_EQ(again.value("language").toInt(), 3);
}

TEST(RegistryStore, FileIsReadableByItsUserOnly)
{
    const auto ownerOnly = [](const QString &path) {
        // Qt reports the current user's rights beside the owner's, so the user bits are masked
        // out. What is left must be exactly owner read and write: one group or other bit fails.
        return (QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser))
               == (QFile::ReadOwner | QFile::WriteOwner);
    };
    {
        RegistryStore reg;
        ASSERT_TRUE(reg.setValue("firmware_passphrase", "ABCDEF12345678"));
        EXPECT_TRUE(ownerOnly(reg.fileName()));
        // A file left readable by others (an older version) is tightened when opened.
        ASSERT_TRUE(QFile::setPermissions(reg.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                              | QFile::ReadOther));
    }
    RegistryStore again;
    // Nothing has been written through this store yet, so opening alone must have removed the
    // group and other rights.
    EXPECT_TRUE(ownerOnly(again.fileName()));
    EXPECT_EQ(again.value("firmware_passphrase").toString(), "ABCDEF12345678");
}

namespace {
// The registry store as a writer of the target checks: one value, long enough
// that a file size limit of 64 bytes cuts it.
bool writeRegistryForTargetCheck(const QString &path, QString *cause)
{
    RegistryStore reg(path);
    // The cause is filled in on success as well as on failure, so the caller has to pass a valid
    // pointer.
    const bool written = reg.setValue("firmware_passphrase", QString(200, 'k'));
    *cause = reg.lastError();
    // The value is still held for this run.
    EXPECT_EQ(reg.value("firmware_passphrase").toString(), QString(200, 'k'));
    return written;
}
} // namespace

TEST(RegistryStore, ADeviceNodeOrPipeInTheFilesPlaceIsRefusedWithItsCause)
{
    WriterTargetChecks::expectDeviceNodesRefused(writeRegistryForTargetCheck);
}

TEST(RegistryStore, AFullDiskKeepsTheOldFile)
{
    WriterTargetChecks::expectFullDiskKeepsOldFile(writeRegistryForTargetCheck, 64, "registry.ini");
}

TEST(RegistryStore, AReadOnlyFolderKeepsTheOldFile)
{
    // A process that overrides file permissions could write into the read-only folder and the
    // check would prove nothing, so the test runs itself again without privileges and takes that
    // result.
    if (TestSupport::overridesFilePermissions()) {
        EXPECT_TRUE(TestSupport::rerunCurrentTestWithoutPrivileges());
        return;
    }
    WriterTargetChecks::expectReadOnlyFolderRefused(writeRegistryForTargetCheck, "registry.ini");
}
