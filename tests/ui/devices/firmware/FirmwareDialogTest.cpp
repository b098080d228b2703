// The upgrade dialog, offscreen, with its questions answered by a scripted prompter.
#include "FirmwareFixture.h"
#include "ui/devices/FirmwareUpgradesDialog.h"
#include "ScriptedPrompter.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace {

// Adds a scripted prompter to the firmware fixture. The prompter is installed as the shared
// Prompter instance, so the questions and notices the dialog raises land in its prompts list
// instead of waiting for a user.
class FirmwareDialog : public FirmwareFixture
{
protected:
    void SetUp() override
    {
        FirmwareFixture::SetUp();
        Prompter::setInstance(&prompter);
    }
    void TearDown() override
    {
        // The installed pointer refers to a member of this fixture, so it is withdrawn before the
        // fixture goes away; otherwise the shared instance would dangle into the next test.
        Prompter::setInstance(nullptr);
        FirmwareFixture::TearDown();
    }

    // Finds a child by type and object name together, so a widget of the right name but another
    // class also counts as missing. The expectation only records the failure and the null is still
    // returned, so a caller that dereferences it crashes after the name has been logged.
    template <typename T>
    static T *child(FirmwareUpgradesDialog &d, const char *name)
    {
        T *w = d.findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // A file of exactly `size` bytes (sparse).
    QString sizedFile(const QString &name, qint64 size)
    {
        const QString path = dir + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Resizing sets the length without writing the content, which keeps files of several
        // megabytes quick to make.
        EXPECT_TRUE(f.resize(size));
        return path;
    }

    ScriptedPrompter prompter;
};

TEST_F(FirmwareDialog, TitleLayoutAndStartingState)
{
    FirmwareUpgradesDialog d(key);
    EXPECT_EQ(d.windowTitle(), "光谱仪固件升级");
    EXPECT_TRUE(d.acceptDrops());
    QStringList labels;
    for (QLabel *l : d.findChildren<QLabel *>())
        labels << l->text();
    for (const QString &text : {QString("光谱仪:"), key, QString("升级文件:"), QString("升级进度:")})
        EXPECT_TRUE(labels.contains(text)) << text.toStdString();
    EXPECT_EQ(child<QPushButton>(d, "chooseButton")->text(), "浏览");
    EXPECT_EQ(child<QPushButton>(d, "upgradeButton")->text(), "升级");
    EXPECT_EQ(child<QPushButton>(d, "closeButton")->text(), "关闭");
    QProgressBar *bar = child<QProgressBar>(d, "progressBar");
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(child<QLabel>(d, "statusLabel")->wordWrap());
}

TEST_F(FirmwareDialog, BrowseTakesFilesUpTo4MB)
{
    FirmwareUpgradesDialog d(key);
    QLineEdit *edit = child<QLineEdit>(d, "pathEdit");
    // 4 * 1024 * 1024 = 4194304 bytes is the largest size accepted; the second file is one byte
    // over and must be refused. The pair pins the limit from both sides.
    const QString fits = sizedFile("fits.bin", 4194304);
    const QString tooLarge = sizedFile("large.bin", 4194305);

    // Each answer queued here serves one file question. When the queue is empty the prompter
    // behaves like a user who cancels, which the last call of this test relies on.
    prompter.pathAnswers << fits;
    d.onChooseFileBtnClicked();
    EXPECT_EQ(edit->text(), fits);
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "open");
    EXPECT_EQ(prompter.prompts[0].title, "选择升级文件, 文件请小于4MB");
    EXPECT_TRUE(prompter.prompts.last().kind != "warning");

    prompter.pathAnswers << tooLarge;
    d.onChooseFileBtnClicked();
    // A refused file leaves the earlier accepted path in the field instead of clearing it.
    EXPECT_EQ(edit->text(), fits);
    EXPECT_EQ(prompter.titles().last(), "警告");
    EXPECT_EQ(prompter.texts().last(), "文件需要小于4MB");

    // Cancelled: nothing changes.
    d.onChooseFileBtnClicked();
    EXPECT_EQ(edit->text(), fits);
}

TEST_F(FirmwareDialog, TypedPathsAreCheckedAtUpgrade)
{
    FirmwareUpgradesDialog d(key);
    QLineEdit *edit = child<QLineEdit>(d, "pathEdit");
    QLabel *status = child<QLabel>(d, "statusLabel");

    // Setting the text directly goes round the browse button and its size check, so the upgrade
    // slot has to check the path again by itself.
    edit->setText(dir + "/missing.bin");
    d.onUpgradesBtnClicked();
    EXPECT_EQ(status->text(), "错误:升级文件不存在，请检查所选路径。");
    // A missing file is reported in the status label alone: no box is raised and no packet goes to
    // the device.
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_TRUE(packetsOut().isEmpty());

    edit->setText(sizedFile("typed-large.bin", 4194305));
    d.onUpgradesBtnClicked();
    // The count is one because the missing file before it raised no prompt; the size refusal,
    // unlike that one, is a warning box.
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, "警告");
    EXPECT_EQ(prompter.prompts[0].text, "文件需要小于4MB");
    EXPECT_TRUE(packetsOut().isEmpty());
    // Together with the empty packet list this shows that the file is refused before the dialog
    // starts talking to the device.
    EXPECT_EQ(sdk->callCount("readRawData"), 0);
}

TEST_F(FirmwareDialog, SuccessfulUpgrade)
{
    FirmwareUpgradesDialog d(key);
    // The two parts differ in length and in pattern argument, so a swapped or mixed transfer would
    // show up in the comparison with what the device received.
    const QByteArray part1 = pattern(200, 1);
    const QByteArray part2 = pattern(50, 2);
    child<QLineEdit>(d, "pathEdit")->setText(makeFile("good.bin", part1, part2));
    // The call returns only once the upgrade has ended, so the results can be checked straight
    // after it with no waiting.
    d.onUpgradesBtnClicked();
    EXPECT_TRUE(d.isEnabled());
    EXPECT_EQ(child<QProgressBar>(d, "progressBar")->value(), 100);
    const QString done = "升级成功, 新固件在设备断电重启后生效。";
    EXPECT_EQ(child<QLabel>(d, "statusLabel")->text(), done);
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "information");
    EXPECT_EQ(prompter.prompts[0].title, "提示");
    EXPECT_EQ(prompter.prompts[0].text, done);
    // Compares the bytes that the simulated device took in, so the success message is backed by
    // the actual content of both parts.
    EXPECT_EQ(sdk->firmwarePart(DeviceIndex, 1), part1);
    EXPECT_EQ(sdk->firmwarePart(DeviceIndex, 2), part2);

    // The dialog can run another upgrade afterwards.
    sdk->enableFirmwareReceiver(DeviceIndex, true);
    // The path field still holds good.bin, so the same file is sent again. The prompt count then
    // rises from 1 to 2, one notice for each run.
    d.onUpgradesBtnClicked();
    EXPECT_EQ(child<QProgressBar>(d, "progressBar")->value(), 100);
    EXPECT_EQ(prompter.prompts.size(), 2);
}

TEST_F(FirmwareDialog, RefusedUpgradeShowsFailure)
{
    ZelSimFirmwareFaults faults;
    // With this answer to the announcement the device turns the upgrade down before any progress
    // is made, so the bar stays at 0. The label gives the reason while the box says only that the
    // upgrade failed.
    faults.announcementAnswer = 0x00;
    sdk->setFirmwareFaults(DeviceIndex, faults);
    FirmwareUpgradesDialog d(key);
    child<QLineEdit>(d, "pathEdit")->setText(makeFile("refused.bin", pattern(200, 1), pattern(50, 2)));
    d.onUpgradesBtnClicked();
    EXPECT_EQ(child<QProgressBar>(d, "progressBar")->value(), 0);
    EXPECT_EQ(child<QLabel>(d, "statusLabel")->text(), "设备不支持升级");
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "warning");
    EXPECT_EQ(prompter.prompts[0].title, "警告");
    EXPECT_EQ(prompter.prompts[0].text, "升级失败");
}

TEST_F(FirmwareDialog, CloseIsRefusedWhileRunning)
{
    // The device stays silent on the first packet for the full answer time-out,
    // so the upgrade is still running when the close arrives.
    FixedWaits::setScale(1.0);
    ZelSimFirmwareFaults faults;
    faults.silentAt = 1;
    sdk->setFirmwareFaults(DeviceIndex, faults);
    FirmwareUpgradesDialog d(key);
    d.show();
    child<QLineEdit>(d, "pathEdit")->setText(makeFile("slow.bin", pattern(200, 1), pattern(50, 2)));
    // Both flags start at the value opposite to the expected one, so the test fails if the timer
    // callback never runs during the upgrade.
    bool enabledDuringRun = true;
    bool visibleAfterClose = false;
    // Queued before the upgrade starts, because the upgrade call blocks this function. The zero
    // timer fires as soon as the event loop is served inside that call, which is the only moment
    // at which a close can meet a running upgrade.
    QTimer::singleShot(0, &d, [&] {
        enabledDuringRun = d.isEnabled();
        d.close();
        visibleAfterClose = d.isVisible();
    });
    d.onUpgradesBtnClicked();
    EXPECT_FALSE(enabledDuringRun);
    EXPECT_TRUE(visibleAfterClose);
    // The refusal of the close comes first and the failure of the upgrade last. At least two
    // prompts are needed for the first and the last to be different ones.
    ASSERT_GE(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts[0].title, "警告");
    EXPECT_EQ(prompter.prompts[0].text, "升级不可中断!");
    EXPECT_EQ(prompter.prompts.last().text, "升级失败");
    EXPECT_EQ(child<QLabel>(d, "statusLabel")->text(), "数据传输出错！");

    // Idle again: the close goes through.
    EXPECT_TRUE(d.close());
    EXPECT_FALSE(d.isVisible());
}

// Drags: exactly one local path ending in ".bin" (case as written).
TEST_F(FirmwareDialog, DropsOfOneLocalBinFile)
{
    struct DropCase { const char *name; QList<QUrl> urls; bool accepted; };
    const QString local = dir + "/drop.bin";
    const DropCase cases[] = {
        {".bin", {QUrl::fromLocalFile(local)}, true},
        {".BIN", {QUrl::fromLocalFile(dir + "/drop.BIN")}, false},
        {"two urls", {QUrl::fromLocalFile(local), QUrl::fromLocalFile(dir + "/other.bin")}, false},
        {"remote", {QUrl("https://example.com/drop.bin")}, false},
        {"other suffix", {QUrl::fromLocalFile(dir + "/drop.txt")}, false},
    };
    for (const DropCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case starts with an empty path, so an accepted drop cannot make a
        // later refused one look accepted.
        FirmwareUpgradesDialog d(key);
        QMimeData mime;
        mime.setUrls(c.urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&d, &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // Sent whatever the answer to the drag-enter was, since sendEvent delivers straight to the
        // dialog. The drop handler must therefore refuse bad data itself and not count on the
        // earlier refusal.
        QApplication::sendEvent(&d, &drop);
        // A refused drop must leave the field empty; an accepted one puts in the plain local path,
        // not the file URL.
        EXPECT_EQ(child<QLineEdit>(d, "pathEdit")->text(), c.accepted ? local : QString());
    }
}

}  // namespace
