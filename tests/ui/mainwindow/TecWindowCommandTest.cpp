// How the main window's cooler commands open their windows: the refusal while
// acquiring, the questions, and the window's acquisition state as the
// multi-channel window reads it.
#include "MainWindowFixture.h"
#include "TestSpectrometers.h"

#include "ui/accessories/tec/MultiChannelTECSettingWidget.h"
#include "ui/accessories/tec/TECSettingsWidget.h"
#include "ui/accessories/tec/TecWindows.h"

#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include "MainWindowProbe.h"

namespace {

// The refresh period of the multi-channel window shortened to 30 ms.
class TecWindowCommandTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The scale outlives a single test, so TearDown puts it back to 1.0; here it changes only
        // after the base set-up has run with normal waits.
        FixedWaits::setScale(0.01);
    }
    void TearDown() override
    {
        FixedWaits::setScale(1.0);
        MainWindowTest::TearDown();
    }
};

TEST_F(TecWindowCommandTest, TheTecDialogIsRefusedWhileAcquiring)
{
    open();
    MainWindowProbe(window).workbenchState().setCollectState(COLLECT_CONTINUOUS);
    // The last argument is true because the state is not idle. The single recorded prompt shows
    // that the refusal comes before the question about cooling.
    EXPECT_EQ(TecWindows::openTecSettings(testSpectrometers(), window, QString(), MainWindowProbe(window).workbenchState().collectState() != COLLECT_IDLE), nullptr);
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "warning");
    EXPECT_EQ(prompter.prompts[0].title, "警告");
    EXPECT_EQ(prompter.prompts[0].text, "请先停止采集。");
}

TEST_F(TecWindowCommandTest, TheTecDialogAsksTwiceAndOpensTheChosenKind)
{
    open();
    struct Case
    {
        const char *name;
        QMessageBox::StandardButton cooled;
        int choice;  // index of "板载", "1040", "取消"
        int columns; // 0: no dialog
    };
    // The first case never reaches the second question, so its choice of 0 goes unused. The
    // onboard and controller dialogs are told apart by their table's column count, 3 against 2.
    const Case cases[] = {
        { "not cooled", QMessageBox::No, 0, 0 },
        { "onboard", QMessageBox::Yes, 0, 3 },
        { "controller", QMessageBox::Yes, 1, 2 },
        { "cancelled", QMessageBox::Yes, 2, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Prompts pile up across cases, so they are cleared and the answers queued anew; otherwise
        // the counts and indexes below would include the previous case.
        prompter.prompts.clear();
        prompter.buttonAnswers = { c.cooled };
        prompter.choiceAnswers = { c.choice };
        // The QPointer turns null when the dialog is destroyed, which lets the end of the loop
        // check that closing deletes it.
        QPointer<TECSettingsWidget> dialog = TecWindows::openTecSettings(testSpectrometers(), window, QString(), false);
        ASSERT_GE(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].title, "TEC制冷器设置");
        EXPECT_EQ(prompter.prompts[0].text,
                  "仅支持制冷型光谱仪，如果您的光谱仪不是制冷型光谱仪，会造成软件卡顿，确认继续？");
        if (c.cooled == QMessageBox::Yes) {
            ASSERT_EQ(prompter.prompts.size(), 2);
            EXPECT_EQ(prompter.prompts[1].title, "提示");
            EXPECT_EQ(prompter.prompts[1].text, "请选择TEC类型");
            // The button order gives the choice its meaning: index 1 picks "1040" and index 2
            // cancels.
            EXPECT_EQ(prompter.choiceButtons, (QStringList { "板载", "1040", "取消" }));
        } else {
            EXPECT_EQ(prompter.prompts.size(), 1);
        }
        if (c.columns == 0) {
            EXPECT_TRUE(dialog.isNull());
            continue;
        }
        ASSERT_FALSE(dialog.isNull());
        EXPECT_EQ(dialog->parentWidget(), window);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->isModal());
        EXPECT_EQ(dialog->table()->columnCount(), c.columns);
        EXPECT_EQ(dialog->specNameText()->text(), "未连接光谱仪");
        dialog->close();
        // Deletion happens through the event loop after close(), so it is waited for, and the next
        // case starts without this dialog.
        EXPECT_TRUE(waitFor([&] { return dialog.isNull(); }));
    }
}

TEST_F(TecWindowCommandTest, TheMultiChannelWindowStopsRefreshingWhileTheWindowAcquires)
{
    open();
    // The window receives the address of the workbench state rather than a flag, so a change made
    // after opening can still reach it.
    QPointer<MultiChannelTECSettingWidget> tec = TecWindows::openMultiChannelTecSettings(testSpectrometers(), window, &MainWindowProbe(window).workbenchState());
    ASSERT_FALSE(tec.isNull());
    EXPECT_EQ(tec->parentWidget(), window);
    // It has a parent yet is a top-level window, not a child embedded in the main window.
    EXPECT_TRUE(tec->isWindow());
    EXPECT_TRUE(tec->isVisible());
    EXPECT_TRUE(tec->testAttribute(Qt::WA_DeleteOnClose));

    MainWindowProbe(window).workbenchState().setCollectState(COLLECT_SINGLE);
    // The message is waited for because it comes with a later refresh, not with the state change
    // itself.
    EXPECT_TRUE(waitFor([&] { return tec->messageLine()->text() == "测量过程中,停止刷新温度"; }));
    // Collecting ends before the close, so the window is closed in the idle state; the
    // delete-on-close attribute checked above then clears the QPointer.
    MainWindowProbe(window).workbenchState().setCollectState(COLLECT_IDLE);
    tec->close();
    EXPECT_TRUE(waitFor([&] { return tec.isNull(); }));
}

} // namespace
