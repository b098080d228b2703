/*
 * Drives the trigger board windows through real button clicks against a simulated pulse board,
 * then checks the library calls, the prompts and the stored settings that result. The manager
 * scans for boards and builds one page for each; a page holds timing rows and switch items whose
 * buttons send a row's time. A test usually starts from a connected page with an empty call log,
 * sets times in the boxes, clicks, and compares the whole log. The simulator, device instance and
 * prompter are shared by the process, so the fixture resets them around each test.
 */
#include "setBtnItemProbe.h"
#include "TriggerWidgetProbe.h"
#include "TriggerWidgetMgrProbe.h"
#include "ChannelItemProbe.h"
#include "ui/accessories/trigger/ChannelItem.h"
#include "platform/pulseboard/PulseBoardSim.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "accessories/trigger/TriggerBoards.h"
#include "accessories/trigger/TriggerDevice.h"
#include "ui/accessories/trigger/TriggerWidget.h"
#include "ui/accessories/trigger/TriggerWidgetMgr.h"
#include "ui/accessories/trigger/setBtnItem.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace {

// u8 is a literal prefix only when a quote follows it directly, so u8("...") is a call to this
// function. It decodes the Chinese names and button texts explicitly as UTF-8.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// Pages are locals of the test body, so they are destroyed before TearDown and can still use the
// prompter and the simulator while they close.
class TriggerWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PulseBoardSim::reset();
        TriggerDevice::resetInstance();
        Prompter::setInstance(&prompter);
    }
    void TearDown() override
    {
        // The prompter is a member of this fixture, so the global pointer to it has to be cleared
        // before the fixture is destroyed.
        Prompter::setInstance(nullptr);
        PulseBoardSim::reset();
        TriggerDevice::resetInstance();
    }

    // A page of board 0, connected.
    std::unique_ptr<TriggerWidget> connectedPage(const QByteArray &serial = "TB001")
    {
        // The board must exist before the page is built, because the page reads the serial number
        // in its constructor. The prompts and calls made while connecting are dropped at the end,
        // so a test can compare the complete log with just its own actions.
        PulseBoardSim::setBoards({serial});
        auto page = std::make_unique<TriggerWidget>(boards, 0);
        page->OpenOrCloseFunc(false);
        EXPECT_EQ(page->connectionState, 1);
        prompter.prompts.clear();
        PulseBoardSim::clearCallLog();
        return page;
    }
    // Returns null for an unknown name. The cycle and high rows are reached through their own
    // probes and not by name.
    static ChannelItem *rowNamed(TriggerWidget *page, const QString &name)
    {
        for (ChannelItem *row : TriggerWidgetProbe::timingItems(*page))
            if (row->name == name)
                return row;
        return nullptr;
    }
    // Kind and channel are both needed, since a laser and a plain channel can share a number, as
    // with laser 2 and channel 2. The source switch has a probe of its own.
    static setBtnItem *switchOf(TriggerWidget *page, TriggerItemKind kind, int channel)
    {
        for (setBtnItem *item : TriggerWidgetProbe::switchItems(*page))
            if (item->kind == kind && item->channel == channel)
                return item;
        return nullptr;
    }
    // Sets every part on each call, so values left from an earlier step cannot leak into the next
    // sum. The last box is checked because the cycle row has none.
    static void setTime(ChannelItem *row, int s, int ms, int us, int t10)
    {
        ChannelItemProbe::secondsBox(*row)->setValue(s);
        ChannelItemProbe::millisecondsBox(*row)->setValue(ms);
        ChannelItemProbe::microsecondsBox(*row)->setValue(us);
        if (ChannelItemProbe::tenNanosecondsBox(*row))
            ChannelItemProbe::tenNanosecondsBox(*row)->setValue(t10);
    }
    // What the board's settings file holds, read by a settings object of its own.
    QVariant stored(const QString &board, const QString &key) const
    {
        // Keys are the row name plus a suffix, as in "cycle_s". A key that was never written gives
        // an invalid QVariant, which the tests use as proof that nothing was saved. The codec has
        // to be set before the first read.
        QSettings file(sandbox.dataDir() + "/" + board + "/device.ini", QSettings::IniFormat);
        file.setIniCodec("UTF-8");
        return file.value(key);
    }

    // Declared first and so destroyed last, after the prompter and the boards.
    SettingsSandbox sandbox {"trigger"};
    ScriptedPrompter prompter;
    TriggerBoards boards;
};

TEST_F(TriggerWidgetTest, ManagerStartsEmptyAndNamesTheTabsOfAScan)
{
    // The second board reports no serial number, so its tab gets a name from its position: index 1
    // becomes 设备2.
    PulseBoardSim::setBoards({"TB001", QByteArray()});
    TriggerWidgetMgr mgr(boards);
    EXPECT_EQ(mgr.windowTitle(), u8("触发板管理器"));
    EXPECT_EQ(mgr.size(), QSize(600, 400));
    EXPECT_EQ(TriggerWidgetMgrProbe::messageLabel(mgr)->text(), u8("设备未找到"));
    EXPECT_EQ(TriggerWidgetMgrProbe::scanButton(mgr)->text(), u8("扫描设备"));
    EXPECT_TRUE(mgr.windowFlags() & Qt::Window);
    // Nothing is asked of the library until the button is pressed.
    EXPECT_TRUE(PulseBoardSim::callLog().isEmpty());

    // isVisible() is false for any child of a hidden window, so the visibility checks below need
    // the manager to be shown.
    mgr.show();
    QTest::mouseClick(TriggerWidgetMgrProbe::scanButton(mgr), Qt::LeftButton);
    ASSERT_EQ(TriggerWidgetMgrProbe::boardTabs(mgr)->count(), 2);
    EXPECT_EQ(TriggerWidgetMgrProbe::boardTabs(mgr)->tabText(0), "TB001");
    EXPECT_EQ(TriggerWidgetMgrProbe::boardTabs(mgr)->tabText(1), u8("设备2"));
    EXPECT_TRUE(TriggerWidgetMgrProbe::boardTabs(mgr)->isVisible());
    EXPECT_FALSE(TriggerWidgetMgrProbe::messageLabel(mgr)->isVisible());
    auto *first = qobject_cast<TriggerWidget *>(TriggerWidgetMgrProbe::boardTabs(mgr)->widget(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TriggerWidgetProbe::serialLabel(*first)->text(), "TB001");
    EXPECT_EQ(first->connectionState, 0);
    EXPECT_FALSE(TriggerWidgetProbe::controlGroup(*first)->isEnabled());
    // The serial number was read with the board opened and closed around it.
    EXPECT_EQ(PulseBoardSim::calls("vttrigger_api_get_serial_number").first(),
              "vttrigger_api_get_serial_number|0|16");
    // A scan leaves both boards closed; only the connect button keeps one open.
    EXPECT_FALSE(PulseBoardSim::board(0).open);
    EXPECT_FALSE(PulseBoardSim::board(1).open);
    EXPECT_TRUE(prompter.prompts.isEmpty());

    // An empty scan must undo the earlier one: the tabs go and the message returns.
    PulseBoardSim::setBoards({});
    mgr.onScanDevices();
    EXPECT_EQ(TriggerWidgetMgrProbe::boardTabs(mgr)->count(), 0);
    EXPECT_EQ(TriggerWidgetMgrProbe::messageLabel(mgr)->text(), u8("设备未找到"));
    EXPECT_TRUE(TriggerWidgetMgrProbe::messageLabel(mgr)->isVisible());
    EXPECT_FALSE(TriggerWidgetMgrProbe::boardTabs(mgr)->isVisible());
}

TEST_F(TriggerWidgetTest, RescanClosesAConnectedBoardSilentlyAndBuildsItDisconnected)
{
    PulseBoardSim::setBoards({"TB001"});
    TriggerWidgetMgr mgr(boards);
    mgr.onScanDevices();
    auto *page = qobject_cast<TriggerWidget *>(TriggerWidgetMgrProbe::boardTabs(mgr)->widget(0));
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(TriggerWidgetProbe::connectButton(*page), Qt::LeftButton);
    EXPECT_EQ(page->connectionState, 1);
    EXPECT_TRUE(PulseBoardSim::board(0).open);
    ASSERT_EQ(prompter.texts(), QStringList({u8("连接成功")}));
    EXPECT_EQ(prompter.prompts[0].title, u8("信息"));

    // The QPointer turns null only when the page is really destroyed. No event loop runs in
    // between, so this also shows that the scan deletes the old page at once and does not defer
    // it.
    QPointer<TriggerWidget> old(page);
    mgr.onScanDevices();
    EXPECT_TRUE(old.isNull());
    EXPECT_FALSE(PulseBoardSim::board(0).open);
    // Still the one prompt from connecting, so closing the board for a rescan reports nothing to
    // the user.
    EXPECT_EQ(prompter.prompts.size(), 1);
    auto *fresh = qobject_cast<TriggerWidget *>(TriggerWidgetMgrProbe::boardTabs(mgr)->widget(0));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->connectionState, 0);
    EXPECT_EQ(TriggerWidgetProbe::connectButton(*fresh)->text(), u8("连接"));
    EXPECT_FALSE(TriggerWidgetProbe::controlGroup(*fresh)->isEnabled());
}

TEST_F(TriggerWidgetTest, ConnectFailureKeepsTheControlsDisabledUntilASuccess)
{
    PulseBoardSim::setBoards({"TB001"});
    TriggerWidget page(boards, 0);
    // Set after the page is built, because the constructor opens the board for the serial number
    // and would use up the failure itself. It covers one call only, so the second click below
    // succeeds.
    PulseBoardSim::failNext("vttrigger_api_opendevice", 3);
    QTest::mouseClick(TriggerWidgetProbe::connectButton(page), Qt::LeftButton);
    EXPECT_EQ(prompter.texts(), QStringList({u8("连接失败")}));
    EXPECT_EQ(TriggerWidgetProbe::connectButton(page)->text(), u8("连接"));
    EXPECT_EQ(page.connectionState, 0);
    EXPECT_FALSE(TriggerWidgetProbe::controlGroup(page)->isEnabled());
    QTest::mouseClick(TriggerWidgetProbe::connectButton(page), Qt::LeftButton);
    EXPECT_EQ(prompter.texts().last(), u8("连接成功"));
    EXPECT_EQ(TriggerWidgetProbe::connectButton(page)->text(), u8("断开"));
    EXPECT_TRUE(TriggerWidgetProbe::controlGroup(page)->isEnabled());

    // A refused disconnect leaves the page connected and usable.
    PulseBoardSim::failNext("vttrigger_api_closeevice", 3);
    QTest::mouseClick(TriggerWidgetProbe::connectButton(page), Qt::LeftButton);
    EXPECT_EQ(prompter.texts().last(), u8("断开失败"));
    EXPECT_EQ(page.connectionState, 1);
    EXPECT_EQ(TriggerWidgetProbe::connectButton(page)->text(), u8("断开"));
    EXPECT_TRUE(TriggerWidgetProbe::controlGroup(page)->isEnabled());
    QTest::mouseClick(TriggerWidgetProbe::connectButton(page), Qt::LeftButton);
    EXPECT_EQ(prompter.texts().last(), u8("断开成功"));
    EXPECT_EQ(TriggerWidgetProbe::connectButton(page)->text(), u8("连接"));
    EXPECT_FALSE(TriggerWidgetProbe::controlGroup(page)->isEnabled());
}

TEST_F(TriggerWidgetTest, SwitchRowsToggleTheirOutputs)
{
    auto page = connectedPage();
    // Each row holds the start of the expected log entry, and the loop appends 1 for on and 0 for
    // off. The source call carries no channel, so the 0 in its row is not used.
    const struct
    {
        TriggerItemKind kind;
        int channel;
        const char *function;
    } rows[] = {
        {TriggerChannelKind, 3, "vttrigger_api_set_channel_switch|0|3|"},
        {TriggerLaserKind, 2, "vttrigger_api_set_leaser_switch_configuration|0|2|"},
        {TriggerSourceKind, 0, "vttrigger_api_set_source_switch|0|"},
    };
    for (const auto &r : rows) {
        setBtnItem *item = r.kind == TriggerSourceKind ? TriggerWidgetProbe::sourceSwitchItem(*page) : switchOf(page.get(), r.kind, r.channel);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(setBtnItemProbe::openButton(*item)->text(), u8("打开"));
        // Cleared for each row, so the comparison below sees exactly the two calls of this switch.
        PulseBoardSim::clearCallLog();
        QTest::mouseClick(setBtnItemProbe::openButton(*item), Qt::LeftButton);
        EXPECT_EQ(setBtnItemProbe::openButton(*item)->text(), u8("关闭"));
        EXPECT_TRUE(item->switchedOn);
        QTest::mouseClick(setBtnItemProbe::openButton(*item), Qt::LeftButton);
        // The text after switching off is 开启, not the 打开 shown before first use. The signal output
        // button further down does go back to 打开.
        EXPECT_EQ(setBtnItemProbe::openButton(*item)->text(), u8("开启"));
        EXPECT_FALSE(item->switchedOn);
        EXPECT_EQ(PulseBoardSim::callLog(), QStringList({QString(r.function) + "1", QString(r.function) + "0"}));
    }
    // The array counts from zero, so index 2 is channel 3, which the loop left switched off.
    EXPECT_EQ(PulseBoardSim::board(0).channelSwitch[2], 0);
    EXPECT_TRUE(prompter.prompts.isEmpty());

    // The signal output button.
    QTest::mouseClick(TriggerWidgetProbe::signalOutputButton(*page), Qt::LeftButton);
    EXPECT_TRUE(page->signalOutputOn);
    EXPECT_EQ(TriggerWidgetProbe::signalOutputButton(*page)->text(), u8("关闭"));
    EXPECT_EQ(PulseBoardSim::board(0).signalOutput, 1);
    QTest::mouseClick(TriggerWidgetProbe::signalOutputButton(*page), Qt::LeftButton);
    EXPECT_EQ(TriggerWidgetProbe::signalOutputButton(*page)->text(), u8("打开"));
    EXPECT_EQ(PulseBoardSim::board(0).signalOutput, 0);
}

TEST_F(TriggerWidgetTest, RefusedCallsKeepTheStateAndSaveNothing)
{
    auto page = connectedPage();
    setBtnItem *item = switchOf(page.get(), TriggerChannelKind, 5);
    // State and button text may change only after the board has accepted the call, so a refused
    // one leaves both as they were.
    PulseBoardSim::failNext("vttrigger_api_set_channel_switch", 9);
    QTest::mouseClick(setBtnItemProbe::openButton(*item), Qt::LeftButton);
    EXPECT_FALSE(item->switchedOn);
    EXPECT_EQ(setBtnItemProbe::openButton(*item)->text(), u8("打开"));
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "warning");
    EXPECT_EQ(prompter.prompts[0].title, u8("警告"));
    EXPECT_EQ(prompter.prompts[0].text, u8("设置失败"));

    PulseBoardSim::failNext("vttrigger_api_set_signal_output", 9);
    QTest::mouseClick(TriggerWidgetProbe::signalOutputButton(*page), Qt::LeftButton);
    EXPECT_FALSE(page->signalOutputOn);
    EXPECT_EQ(TriggerWidgetProbe::signalOutputButton(*page)->text(), u8("打开"));
    EXPECT_EQ(prompter.texts().last(), u8("设置失败"));

    ChannelItem *row = rowNamed(page.get(), u8("通道 5"));
    // Gives the row a value that differs from zero, so that there is something which could wrongly
    // be saved when the board refuses it.
    setTime(row, 0, 0, 123, 0);
    PulseBoardSim::failNext("vttrigger_api_set_channel_signal_configuration", 9);
    QTest::mouseClick(setBtnItemProbe::setButton(*item), Qt::LeftButton);
    EXPECT_EQ(prompter.texts().last(), u8("设置失败"));
    EXPECT_FALSE(stored("TB001", u8("通道 5_us")).isValid());

    setTime(TriggerWidgetProbe::cycleItem(*page), 1, 0, 0, 0);
    PulseBoardSim::failNext("vttrigger_api_set_cycle_and_high", 9);
    QTest::mouseClick(setBtnItemProbe::setButton(*TriggerWidgetProbe::sourceSwitchItem(*page)), Qt::LeftButton);
    // One warning for each refused call: channel switch, signal output, channel timing and cycle.
    EXPECT_EQ(prompter.prompts.size(), 4);
    EXPECT_FALSE(stored("TB001", "cycle_s").isValid());
}

TEST_F(TriggerWidgetTest, LaserSetSendsBothOutputsAndSavesThem)
{
    auto page = connectedPage();
    ChannelItem *qout = rowNamed(page.get(), u8("激光器 通道 2 Q_OUT"));
    ChannelItem *clk = rowNamed(page.get(), u8("激光器 通道 2 CLK"));
    ASSERT_NE(qout, nullptr);
    ASSERT_NE(clk, nullptr);
    EXPECT_EQ(qout->objectName(), u8("Q_OUT 输出延时"));
    // The seconds box of Q_OUT cannot be edited, so the test gives both outputs microseconds only.
    EXPECT_FALSE(ChannelItemProbe::secondsBox(*qout)->isEnabled());
    setTime(qout, 0, 0, 10, 0);
    setTime(clk, 0, 0, 20, 0);
    QTest::mouseClick(setBtnItemProbe::setButton(*switchOf(page.get(), TriggerLaserKind, 2)), Qt::LeftButton);
    // One button sends both rows in a single call. After board 0 and laser 2 come two words for
    // Q_OUT (0 and 10) and two for CLK (0 and 20).
    EXPECT_EQ(PulseBoardSim::callLog(),
              QStringList({"vttrigger_api_set_leaser_signal_configuration|0|2|0|10|0|20"}));
    EXPECT_EQ(stored("TB001", u8("激光器 通道 2 Q_OUT_us")).toInt(), 10);
    EXPECT_EQ(stored("TB001", u8("激光器 通道 2 CLK_us")).toInt(), 20);
    // A row inherits from itself by default, and its own name is what gets stored for that.
    EXPECT_EQ(stored("TB001", u8("激光器 通道 2 CLKinherit")).toString(), u8("激光器 通道 2 CLK"));
}

TEST_F(TriggerWidgetTest, SourceSetSendsItsOwnTimesAndStoresCycleAndHight)
{
    auto page = connectedPage();
    // The cycle row has neither a ten-nanosecond box nor an inherit list, so code that handles
    // rows in general must allow for null here.
    EXPECT_EQ(ChannelItemProbe::tenNanosecondsBox(*TriggerWidgetProbe::cycleItem(*page)), nullptr);
    EXPECT_EQ(ChannelItemProbe::inheritCombo(*TriggerWidgetProbe::cycleItem(*page)), nullptr);
    setTime(TriggerWidgetProbe::cycleItem(*page), 1, 0, 0, 0);
    setTime(TriggerWidgetProbe::highItem(*page), 0, 500, 0, 0);
    QTest::mouseClick(setBtnItemProbe::setButton(*TriggerWidgetProbe::sourceSwitchItem(*page)), Qt::LeftButton);
    // The first word of a time holds the seconds in its low 16 bits and the milliseconds above
    // them. One second gives 1, and 500 ms gives 500 * 65536 = 32768000.
    EXPECT_EQ(PulseBoardSim::callLog(),
              QStringList({QString("vttrigger_api_set_cycle_and_high|0|1|0|%1|0").arg(500u * 65536u)}));
    // Reads through a restarted manager, so the values must come from what was stored and not from
    // memory.
    ConfigManager *fresh = sandbox.restart();
    // The outputs start with values that are not expected, so a call that leaves one of the
    // checked ones untouched fails the test.
    uint16_t t10 = 9, us = 9, ms = 9, s = 9;
    QString inherit = "x";
    fresh->getTriggerTiming(&t10, &us, &ms, &s, &inherit, "cycle", "TB001");
    EXPECT_EQ(s, 1);
    EXPECT_EQ(ms, 0);
    EXPECT_TRUE(inherit.isEmpty());
    // The key is spelled "hight" in the settings, and another spelling would not find the stored
    // value.
    fresh->getTriggerTiming(&t10, &us, &ms, &s, &inherit, "hight", "TB001");
    EXPECT_EQ(s, 0);
    EXPECT_EQ(ms, 500);
    EXPECT_TRUE(inherit.isEmpty());
    // The empty inheritance is written as a key of its own, not left out.
    EXPECT_TRUE(stored("TB001", "hightinherit").isValid());
}

TEST_F(TriggerWidgetTest, ChannelRowsSendTheirInheritedDelay)
{
    auto page = connectedPage();
    ChannelItem *one = rowNamed(page.get(), u8("通道 1"));
    ChannelItem *two = rowNamed(page.get(), u8("通道 2"));
    ChannelItem *three = rowNamed(page.get(), u8("通道 3"));
    setTime(one, 0, 200, 0, 0);
    setTime(two, 0, 0, 50, 0);
    setTime(three, 0, 0, 100, 0);
    // Channel 3 now adds channel 2's delay to its own: 100 + 50 = 150 us. Channel 1 plays no part
    // yet, because channel 2 still inherits from itself.
    ChannelItemProbe::inheritCombo(*three)->setCurrentText(u8("通道 2"));
    EXPECT_EQ(three->inheritFrom, u8("通道 2"));
    // Every row inheriting from itself sends its own time.
    for (ChannelItem *row : TriggerWidgetProbe::timingItems(*page)) {
        if (row == three)
            continue;
        EXPECT_EQ(page->effectiveTime(row, 0, 0), qMakePair(TriggerTiming::toWords(row->time()).word1,
                                                            TriggerTiming::toWords(row->time()).word2));
    }
    QTest::mouseClick(setBtnItemProbe::setButton(*switchOf(page.get(), TriggerChannelKind, 3)), Qt::LeftButton);
    QTest::mouseClick(setBtnItemProbe::setButton(*switchOf(page.get(), TriggerChannelKind, 2)), Qt::LeftButton);
    EXPECT_EQ(PulseBoardSim::callLog(), QStringList({"vttrigger_api_set_channel_signal_configuration|0|3|0|150",
                                                     "vttrigger_api_set_channel_signal_configuration|0|2|0|50"}));
    // Only the own time is stored, with the inheritance.
    EXPECT_EQ(stored("TB001", u8("通道 3_us")).toInt(), 100);
    EXPECT_EQ(stored("TB001", u8("通道 3inherit")).toString(), u8("通道 2"));

    // 900 ms inheriting 200 ms: 1100 in the milliseconds part.
    setTime(two, 0, 900, 0, 0);
    ChannelItemProbe::inheritCombo(*two)->setCurrentText(u8("通道 1"));
    PulseBoardSim::clearCallLog();
    QTest::mouseClick(setBtnItemProbe::setButton(*switchOf(page.get(), TriggerChannelKind, 2)), Qt::LeftButton);
    // Parts are added separately, with no carry into the seconds: 900 + 200 stays 1100 ms, shifted
    // into the upper half of the first word.
    EXPECT_EQ(PulseBoardSim::callLog(),
              QStringList({QString("vttrigger_api_set_channel_signal_configuration|0|2|%1|0").arg(1100u << 16)}));
}

TEST_F(TriggerWidgetTest, LoopsAndOverflowsAreRefused)
{
    auto page = connectedPage();
    ChannelItem *one = rowNamed(page.get(), u8("通道 1"));
    ChannelItem *two = rowNamed(page.get(), u8("通道 2"));
    // Channel 1 inherits from 2 and 2 from 1, so following the chain would never end. The loop is
    // reported when the set button is pressed, and nothing is sent or stored.
    ChannelItemProbe::inheritCombo(*one)->setCurrentText(u8("通道 2"));
    ChannelItemProbe::inheritCombo(*two)->setCurrentText(u8("通道 1"));
    QTest::mouseClick(setBtnItemProbe::setButton(*switchOf(page.get(), TriggerChannelKind, 1)), Qt::LeftButton);
    EXPECT_EQ(prompter.texts(), QStringList({u8("继承关系存在循环")}));
    EXPECT_EQ(prompter.prompts[0].title, u8("警告"));
    EXPECT_TRUE(PulseBoardSim::callLog().isEmpty());
    EXPECT_FALSE(stored("TB001", u8("通道 1inherit")).isValid());

    // Breaks the loop by letting channel 2 inherit from itself again, while channel 1 still
    // inherits from channel 2. The microseconds then add up to 40000 + 30000 = 70000, more than
    // the 65535 that fit into 16 bits.
    ChannelItemProbe::inheritCombo(*two)->setCurrentText(u8("通道 2"));
    setTime(one, 0, 0, 40000, 0);
    setTime(two, 0, 0, 30000, 0);
    QTest::mouseClick(setBtnItemProbe::setButton(*switchOf(page.get(), TriggerChannelKind, 1)), Qt::LeftButton);
    EXPECT_EQ(prompter.texts().last(), u8("触发时间超出范围"));
    EXPECT_TRUE(PulseBoardSim::callLog().isEmpty());
    EXPECT_FALSE(stored("TB001", u8("通道 1_us")).isValid());

    // A laser output inheriting the overflowing chain refuses the whole send.
    ChannelItem *clk = rowNamed(page.get(), u8("激光器 通道 1 CLK"));
    ChannelItemProbe::inheritCombo(*clk)->setCurrentText(u8("通道 1"));
    QTest::mouseClick(setBtnItemProbe::setButton(*switchOf(page.get(), TriggerLaserKind, 1)), Qt::LeftButton);
    // The third prompt, after the loop and the overflow. Q_OUT alone would have been valid, but
    // both outputs share one call, so neither is sent.
    EXPECT_EQ(prompter.prompts.size(), 3);
    EXPECT_TRUE(PulseBoardSim::callLog().isEmpty());
}

TEST_F(TriggerWidgetTest, StoredTimesComeBackWhenThePageIsBuiltAgain)
{
    {
        // The inner block destroys this page before the settings are reopened, so the second page
        // can only know what was stored.
        auto page = connectedPage();
        ChannelItem *four = rowNamed(page.get(), u8("通道 4"));
        // 40000 is above 32767, so it would come back negative if a step treated it as a signed
        // 16-bit number.
        setTime(four, 0, 0, 40000, 0);
        ChannelItemProbe::inheritCombo(*four)->setCurrentText(u8("通道 6"));
        QTest::mouseClick(setBtnItemProbe::setButton(*switchOf(page.get(), TriggerChannelKind, 4)), Qt::LeftButton);
        setTime(TriggerWidgetProbe::cycleItem(*page), 2, 3, 4, 0);
        QTest::mouseClick(setBtnItemProbe::setButton(*TriggerWidgetProbe::sourceSwitchItem(*page)), Qt::LeftButton);
    }
    // Stored by hand: a laser output with whole seconds, and an inheritance that names no entry.
    sandbox.store()->setTriggerTiming(0, 5, 0, 3, u8("激光器 通道 1 CLK"), u8("激光器 通道 1 Q_OUT"), "TB001");
    // The arguments run from the smallest unit to the largest, then the inheritance, the entry's
    // own name and the board. Here channel 8 gets 7 us and inherits from a channel 99 that no row
    // has.
    sandbox.store()->setTriggerTiming(0, 7, 0, 0, u8("通道 99"), u8("通道 8"), "TB001");
    sandbox.restart();
    auto page = connectedPage();
    ChannelItem *four = rowNamed(page.get(), u8("通道 4"));
    EXPECT_EQ(ChannelItemProbe::microsecondsBox(*four)->value(), 40000);
    EXPECT_EQ(four->microseconds, 40000);
    EXPECT_EQ(ChannelItemProbe::inheritCombo(*four)->currentText(), u8("通道 6"));
    EXPECT_EQ(four->inheritFrom, u8("通道 6"));
    EXPECT_EQ(ChannelItemProbe::secondsBox(*TriggerWidgetProbe::cycleItem(*page))->value(), 2);
    EXPECT_EQ(ChannelItemProbe::millisecondsBox(*TriggerWidgetProbe::cycleItem(*page))->value(), 3);
    EXPECT_EQ(ChannelItemProbe::microsecondsBox(*TriggerWidgetProbe::cycleItem(*page))->value(), 4);

    ChannelItem *qout = rowNamed(page.get(), u8("激光器 通道 1 Q_OUT"));
    ChannelItem *clk = rowNamed(page.get(), u8("激光器 通道 1 CLK"));
    EXPECT_FALSE(ChannelItemProbe::secondsBox(*qout)->isEnabled());
    // Disabling the box stops typing but not loading, so the stored 3 seconds still show up.
    EXPECT_EQ(ChannelItemProbe::secondsBox(*qout)->value(), 3);
    EXPECT_EQ(qout->inheritFrom, u8("激光器 通道 1 CLK"));
    // The 5 us of Q_OUT are left as loaded. With the 1 us inherited from CLK it sends 3 s and 6
    // us, and CLK sends its own 0 and 1.
    setTime(clk, 0, 0, 1, 0);
    ChannelItemProbe::secondsBox(*clk)->setValue(0);
    ChannelItemProbe::secondsBox(*qout)->setValue(3);
    QTest::mouseClick(setBtnItemProbe::setButton(*switchOf(page.get(), TriggerLaserKind, 1)), Qt::LeftButton);
    EXPECT_EQ(PulseBoardSim::callLog(),
              QStringList({"vttrigger_api_set_leaser_signal_configuration|0|1|3|6|0|1"}));

    ChannelItem *eight = rowNamed(page.get(), u8("通道 8"));
    // A name missing from the list selects nothing and leaves the inheritance empty. The row then
    // counts its own time alone, 7 us, and is not refused.
    EXPECT_EQ(ChannelItemProbe::inheritCombo(*eight)->currentIndex(), -1);
    EXPECT_TRUE(eight->inheritFrom.isEmpty());
    EXPECT_EQ(page->effectiveTime(eight, 0, 0), qMakePair(0u, 7u));
}

TEST_F(TriggerWidgetTest, RowsAreBuiltWithTheirKindsNamesAndUnits)
{
    auto page = connectedPage();
    ASSERT_EQ(TriggerWidgetProbe::timingItems(*page).size(), 12);
    ASSERT_EQ(TriggerWidgetProbe::switchItems(*page).size(), 10);
    const QStringList names = ChannelItem::canonicalNames();
    // The page shows the four laser rows first, which are entries 8 to 11 of the canonical names,
    // and then channels 1 to 8. An index into the page's rows is therefore not an index into that
    // list.
    const QStringList order = {names[8], names[9], names[10], names[11], names[0], names[1],
                               names[2], names[3], names[4],  names[5],  names[6], names[7]};
    for (int i = 0; i < 12; ++i) {
        ChannelItem *row = TriggerWidgetProbe::timingItems(*page)[i];
        EXPECT_EQ(row->name, order[i]);
        EXPECT_EQ(row->inheritFrom, order[i]);
        EXPECT_EQ(ChannelItemProbe::inheritCombo(*row)->count(), 12);
        EXPECT_EQ(ChannelItemProbe::inheritCombo(*row)->currentText(), order[i]);
        EXPECT_EQ(row->boardName, "TB001");
        const QList<QSpinBox *> boxes = {ChannelItemProbe::secondsBox(*row), ChannelItemProbe::millisecondsBox(*row), ChannelItemProbe::microsecondsBox(*row),
                                         ChannelItemProbe::tenNanosecondsBox(*row)};
        const QStringList units = {"S", "MS", "US", "NS"};
        for (int b = 0; b < 4; ++b) {
            ASSERT_NE(boxes[b], nullptr);
            EXPECT_EQ(boxes[b]->property("unit").toString(), units[b]);
            // The largest value of an unsigned 16-bit part. A single box cannot overflow; only a
            // sum with an inherited time can.
            EXPECT_EQ(boxes[b]->maximum(), 65535);
        }
    }
    // A laser switch owns two rows, Q_OUT and CLK, while a channel switch owns one. Two lasers and
    // eight channels make the 10 switches and 12 rows counted above.
    EXPECT_EQ(setBtnItemProbe::timingItems(*TriggerWidgetProbe::switchItems(*page)[0]), QList<ChannelItem *>({TriggerWidgetProbe::timingItems(*page)[0], TriggerWidgetProbe::timingItems(*page)[1]}));
    EXPECT_EQ(setBtnItemProbe::timingItems(*TriggerWidgetProbe::switchItems(*page)[9]), QList<ChannelItem *>({TriggerWidgetProbe::timingItems(*page)[11]}));
    EXPECT_EQ(TriggerWidgetProbe::switchItems(*page)[9]->channel, 8);
    EXPECT_TRUE(TriggerWidgetProbe::cycleItem(*page)->name.isEmpty());
    // A box without a known unit changes nothing.
    QSpinBox stray;
    // The box is wired to the same slot as the real ones, but its unit is none of S, MS, US or NS,
    // so the change to 9 must not end up in the row's time.
    stray.setProperty("unit", "H");
    QObject::connect(&stray, qOverload<int>(&QSpinBox::valueChanged), TriggerWidgetProbe::cycleItem(*page), &ChannelItem::saveTimeFunc);
    stray.setValue(9);
    EXPECT_EQ(TriggerWidgetProbe::cycleItem(*page)->seconds, 0);
    EXPECT_EQ(TriggerWidgetProbe::cycleItem(*page)->milliseconds, 0);
}

TEST_F(TriggerWidgetTest, ABoardWithoutSerialNumberUsesTheSharedSettings)
{
    PulseBoardSim::setBoards({QByteArray()});
    // Set before the page is built, so that it hits the open made for reading the serial number.
    PulseBoardSim::failNext("vttrigger_api_opendevice", 3);
    TriggerWidget page(boards, 0);
    EXPECT_TRUE(page.boardName.isEmpty());
    // A failed open is closed all the same and no serial number is asked.
    EXPECT_EQ(PulseBoardSim::callLog(),
              QStringList({"vttrigger_api_opendevice|0", "vttrigger_api_closeevice|0"}));
    // The planned failure is used up, so this read can open the board, yet the name stays empty
    // because the board reports no serial number.
    EXPECT_TRUE(page.deviceName().isEmpty());
    page.OpenOrCloseFunc(false);
    PulseBoardSim::clearCallLog();
    // While connected nothing is read.
    EXPECT_TRUE(page.deviceName().isEmpty());
    EXPECT_TRUE(PulseBoardSim::callLog().isEmpty());
    // With an empty board name there is no board folder to write to, so the source times go into
    // pulseBoard.ini directly under the data directory.
    setTime(TriggerWidgetProbe::cycleItem(page), 4, 0, 0, 0);
    page.setSourceFunc();
    EXPECT_TRUE(QFile::exists(sandbox.dataDir() + "/pulseBoard.ini"));
}

} // namespace
