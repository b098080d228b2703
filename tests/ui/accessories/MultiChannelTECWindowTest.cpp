// The multi-channel TEC window over the simulated spectrometer: its pages per
// module, the refresh of the page on top, probes, reads, edits and saves, and the fans.
#include "app/Translation.h"
#include <QGlyphRun>
#include <QHeaderView>
#include <QImage>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTranslator>
#include "TecFixture.h"
#include "GlyphOutlines.h"
#include "TestSpectrometers.h"

#include "ui/accessories/tec/MultiChannelTECItem.h"
#include "ui/accessories/tec/MultiChannelTECSettingWidget.h"
#include "app/WorkbenchState.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <atomic>

namespace {

// Counts the timer events an object receives.
class TickCounter : public QObject
{
public:
    int ticks = 0;

protected:
    // Returning false passes the event on, so the watched object still handles its ticks while
    // they are counted.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            ++ticks;
        return false;
    }
};

class MultiChannelTECWindowTest : public TecFixture
{
protected:
    void SetUp() override
    {
        TecFixture::SetUp();
        // The key names the opened spectrometer; it is the text in the spectrometer box and the
        // key under which the module count is stored.
        key = openDevice();
    }

    // A module at the address: present, with its targets, switch bytes and measurements.
    void presetModule(int address, const QVariantList &targets, const QByteArray &switches,
                      const QVariantList &temperatures, int index = kIndex)
    {
        // Presence is the value 1. The last part of each name is the module address, counted from
        // 1, while the index picks the spectrometer.
        preset(QString("MultiChannelTECModule/%1").arg(address), 1, index);
        preset(QString("TECParamValues/%1").arg(address), targets, index);
        preset(QString("TECParamFlags/%1").arg(address), switches, index);
        preset(QString("MultiChannelTECTemperature/%1").arg(address), temperatures, index);
    }
    void presetPlainModule(int address = 1, int index = kIndex)
    {
        // The length 5 is given because the bytes contain zeros: read as a C string, the array
        // would end after its first byte. The measurements differ from the targets by 1, so a
        // mixed-up column shows.
        presetModule(address, { 10.0, 20.0, 30.0, 40.0, 50.0 }, QByteArray("\x01\x00\x01\x00\x01", 5),
                     { 11.0, 21.0, 31.0, 41.0, 51.0 }, index);
    }

    std::unique_ptr<MultiChannelTECSettingWidget> openWindow()
    {
        return std::make_unique<MultiChannelTECSettingWidget>(testSpectrometers(), &workbench);
    }
    // The window's first page once its probe has found the module and its switches settled.
    MultiChannelTECItem *foundPage(MultiChannelTECSettingWidget *window)
    {
        // EXPECT with an explicit return is used because ASSERT macros work only in functions
        // returning void, and this one returns the page.
        MultiChannelTECItem *page = window->page(0);
        EXPECT_NE(page, nullptr);
        if (!page)
            return nullptr;
        EXPECT_TRUE(waitFor([page] { return page->isModuleFound(); }));
        for (int row = 0; row < 5; ++row)
            EXPECT_TRUE(settled(page->channelSwitch(row)));
        return page;
    }
    static QString cell(MultiChannelTECItem *page, int row, int column)
    {
        // A missing item gives a text of its own, so it cannot pass for an empty cell.
        QTableWidgetItem *item = page->table()->item(row, column);
        return item ? item->text() : QString("<none>");
    }
    // Waits until the window's refresh timer has ticked n more times.
    bool waitTicks(QObject *window, int n)
    {
        // A new counter starts at 0, so ticks from before the call don't count. It is installed on
        // the window itself, whose timer events are the refresh ticks.
        TickCounter counter;
        window->installEventFilter(&counter);
        const bool ok = waitFor([&] { return counter.ticks >= n; });
        window->removeEventFilter(&counter);
        return ok;
    }

    // The window gets a pointer to this state; as a fixture member it outlives the windows that
    // the tests hold.
    WorkbenchState workbench;
    QString key;
};

TEST_F(MultiChannelTECWindowTest, ThreeModulesGiveThreePagesAndTheCountIsRestored)
{
    auto window = openWindow();
    EXPECT_EQ(window->windowTitle(), "多通道TEC设置");
    EXPECT_EQ(window->spectrometerBox()->currentText(), key);
    EXPECT_EQ(window->moduleCountBox()->value(), 1);
    EXPECT_EQ(window->moduleTabs()->count(), 1);
    EXPECT_TRUE(window->isRefreshTimerRunning());

    window->moduleCountBox()->setValue(3);
    // setValue() does not emit editingFinished, the signal on which the window rebuilds its pages,
    // so the test emits it as the end of typing would.
    emit window->moduleCountBox()->editingFinished();
    ASSERT_EQ(window->moduleTabs()->count(), 3);
    for (int i = 0; i < 3; ++i) {
        // Tab titles and module addresses count from 1, pages from 0: page 0 is "模块1" at address
        // 1.
        EXPECT_EQ(window->moduleTabs()->tabText(i), QString("模块%1").arg(i + 1));
        EXPECT_EQ(window->page(i)->address(), i + 1);
        EXPECT_EQ(window->page(i)->key(), key);
    }
    EXPECT_EQ(settings->store()->getMultiChannelTecModuleCount(key), 3u);
    EXPECT_TRUE(window->isRefreshTimerRunning());
    // The first window is gone before the second is built, so the 3 can come only from the
    // settings.
    window.reset();

    auto again = openWindow();
    EXPECT_EQ(again->moduleCountBox()->value(), 3);
    EXPECT_EQ(again->moduleTabs()->count(), 3);
}

TEST_F(MultiChannelTECWindowTest, AStoredCountIsCutToOneByteAndKeptInsideOneTo254)
{
    struct Case
    {
        int stored;
        int shown;
    };
    // Cut to a byte first, then limited: 0 stays 0 and is raised to 1; 255 fits a byte and is
    // lowered to 254; 258 is cut to 2, which is in range. Limiting first would have turned 258
    // into 254.
    for (const Case &c : { Case { 0, 1 }, Case { 255, 254 }, Case { 256 + 2, 2 } }) {
        SCOPED_TRACE(c.stored);
        // Written under the setting's plain name, so that a count the window's own box would not
        // offer gets into the store.
        settings->store()->setDeviceValue("multi_channel_tec_module_count", c.stored, QString(), key);
        auto window = openWindow();
        EXPECT_EQ(window->moduleCountBox()->value(), c.shown);
        EXPECT_EQ(window->moduleTabs()->count(), c.shown);
    }
}

TEST_F(MultiChannelTECWindowTest, ChoosingAnotherSpectrometerRebuildsItsPages)
{
    const QString second = openDevice(kSecondIndex, "SIM0002");
    presetPlainModule(1, kIndex);
    presetPlainModule(1, kSecondIndex);
    auto window = openWindow();
    ASSERT_EQ(window->spectrometerBox()->count(), 2);
    // Held by a QPointer because switching the spectrometer deletes this page, possibly not until
    // the event loop runs.
    QPointer<MultiChannelTECItem> first = window->page(0);
    EXPECT_EQ(first->key(), key);

    window->spectrometerBox()->setCurrentIndex(1);
    ASSERT_EQ(window->moduleTabs()->count(), 1);
    EXPECT_EQ(window->page(0)->key(), second);
    EXPECT_TRUE(waitFor([&] { return first.isNull(); }));
    EXPECT_TRUE(waitFor([&] { return window->page(0)->isModuleFound(); }));
    // The probe went to the second device's index, so the new page talks to the device it names.
    EXPECT_GE(sdk->callCount("hasMultiChannelTECModule", kSecondIndex), 1);
}

TEST_F(MultiChannelTECWindowTest, WithoutSpectrometersItAsksForOne)
{
    sdk->resetSimulation();
    // SetUp has opened a device, so both the simulation and the manager start again from nothing.
    // The fixture's pointer is then fetched anew, as the old one belonged to the previous
    // instance.
    SpectrometerManager::resetInstance();
    manager = SpectrometerManager::getInstance();
    auto window = openWindow();
    EXPECT_EQ(window->messageLine()->text(), "请先选择光谱仪");
    EXPECT_FALSE(window->messageLine()->isHidden());
    EXPECT_TRUE(window->moduleTabs()->isHidden());
    EXPECT_EQ(window->moduleTabs()->count(), 0);
    // Finishing an edit of the count without a spectrometer must not create pages, since a page
    // needs a key to work on.
    emit window->moduleCountBox()->editingFinished();
    EXPECT_EQ(window->moduleTabs()->count(), 0);
}

TEST_F(MultiChannelTECWindowTest, WhileTheWorkbenchAcquiresNothingIsRead)
{
    presetPlainModule();
    auto window = openWindow();
    // The module is found first. From then on each tick would normally read temperatures, so the
    // silence checked below is due to the acquisition.
    foundPage(window.get());
    workbench.setCollectState(COLLECT_SINGLE);
    // One tick and a drain let reads that began before the state change finish. Clearing the log
    // without this could leave a late read in it.
    ASSERT_TRUE(waitTicks(window.get(), 1));
    drain();
    sdk->clearCallLog();
    ASSERT_TRUE(waitTicks(window.get(), 3));
    drain();
    EXPECT_TRUE(sdk->callLog().isEmpty());
    EXPECT_EQ(window->messageLine()->text(), "测量过程中,停止刷新温度");
    EXPECT_FALSE(window->messageLine()->isHidden());

    // Going back to idle is enough for the reads to resume; the window does not have to be
    // reopened.
    workbench.setCollectState(COLLECT_IDLE);
    EXPECT_TRUE(waitFor([&] { return sdk->callCount("getMultiChannelTECTemperature") > 0; }));
}

TEST_F(MultiChannelTECWindowTest, ACloseWhileTheTimerRunsHidesAtOnceAndDeletesAtTheNextTick)
{
    // Created with plain new and watched by a QPointer: WA_DeleteOnClose makes the window delete
    // itself, so an owning smart pointer would delete it twice.
    QPointer<MultiChannelTECSettingWidget> window = new MultiChannelTECSettingWidget(testSpectrometers(), &workbench);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    ASSERT_TRUE(window->isRefreshTimerRunning());
    window->close();
    // close() hides the window but leaves the object alive with a close pending. The deletion
    // waits for the timer, which is why the object is expected to be there here and gone only
    // after the wait below.
    ASSERT_FALSE(window.isNull());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->isClosePending());
    EXPECT_TRUE(waitFor([&] { return window.isNull(); }));
}

TEST_F(MultiChannelTECWindowTest, AnAbsentModuleIsProbedAgainAtEveryTick)
{
    auto window = openWindow();
    MultiChannelTECItem *page = window->page(0);
    // Nothing was preset, so the first probe finds no module at address 1.
    EXPECT_TRUE(waitFor([&] { return page->messageLine()->text() == "该模块不存在！"; }));
    EXPECT_FALSE(page->messageLine()->isHidden());
    EXPECT_TRUE(page->versionLine()->isHidden());
    EXPECT_FALSE(page->saveTecButton()->isEnabled());
    EXPECT_EQ(page->table()->rowCount(), 0);
    // The count is taken first and two more probes are awaited, which shows that probing repeats
    // rather than happening once at opening.
    const int probes = sdk->callCount("hasMultiChannelTECModule");
    EXPECT_TRUE(waitFor([&] { return sdk->callCount("hasMultiChannelTECModule") >= probes + 2; }));
    EXPECT_EQ(sdk->callCount("getMultiChannelTECTemperature"), 0);

    // Any answer but 1 is absence; a module that appears is found at a later tick.
    preset("MultiChannelTECModule/1", 2);
    // Counted after the preset, so the probe waited for next has seen the answer 2 and still not
    // accepted the module.
    const int more = sdk->callCount("hasMultiChannelTECModule");
    EXPECT_TRUE(waitFor([&] { return sdk->callCount("hasMultiChannelTECModule") >= more + 1; }));
    EXPECT_FALSE(page->isModuleFound());
    presetPlainModule();
    EXPECT_TRUE(waitFor([&] { return page->isModuleFound(); }));
    EXPECT_TRUE(page->messageLine()->isHidden());
    EXPECT_FALSE(page->versionLine()->isHidden());
    // No version was preset in this test, so this is the text the simulation answers by default.
    EXPECT_EQ(page->versionLine()->text(), "固件版本:MCT-1.0");
    EXPECT_TRUE(page->saveTecButton()->isEnabled());
}

TEST_F(MultiChannelTECWindowTest, AFoundModuleShowsItsChannels)
{
    // The fourth switch byte is 2 and its channel is expected off: a switch counts as on only for
    // exactly 1.
    presetModule(1, { -5.5, 0.0, 12.25, 25.0, 1234.5678 }, QByteArray("\x01\x00\x01\x02\x01", 5),
                 { -3.0, 1.5, 2.0, 3.0, 4.0 });
    preset("MultiChannelTECFirmwareVersion/1", QByteArray("MCT-FW-2.1"));
    auto window = openWindow();
    MultiChannelTECItem *page = foundPage(window.get());
    ASSERT_EQ(page->table()->rowCount(), 5);
    EXPECT_EQ(page->versionLine()->text(), "固件版本:MCT-FW-2.1");
    // Numbers are shown with six significant digits and without trailing zeros: 1234.5678 becomes
    // 1234.57 and 25.0 becomes 25.
    const QStringList targets { "-5.5", "0", "12.25", "25", "1234.57" };
    const QStringList measured { "-3", "1.5", "2", "3", "4" };
    const bool on[] = { true, false, true, false, true };
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(cell(page, row, 0), QString("通道 %1").arg(row + 1));
        EXPECT_EQ(cell(page, row, 1), targets[row]);
        // The last accepted text is kept beside the visible one, and it must be set from the
        // module's values as well as from edits.
        EXPECT_EQ(page->table()->item(row, 1)->data(MultiChannelTECItem::LastValidTargetRole).toString(), targets[row]);
        EXPECT_EQ(cell(page, row, 2), measured[row]);
        EXPECT_EQ(page->channelSwitch(row)->isChecked(), on[row]) << row;
    }
}

TEST_F(MultiChannelTECWindowTest, APageDestroyedWhileItsProbeWaitsIsLeftAlone)
{
    auto window = openWindow();
    QPointer<MultiChannelTECItem> page = window->page(0);
    ASSERT_TRUE(waitFor([&] { return page->messageLine()->text() == "该模块不存在！"; }));

    // The next tick's probe waits inside the device; while the page waits for
    // it the operator asks for two modules, which replaces the page. (The device
    // answers first: the new pages' probes queue behind it on the device lock.)
    sdk->delayNext(kIndex, "hasMultiChannelTECModule", -1);
    // The page runs the event loop while it waits for its probe, so this timer can fire inside
    // that wait and play the operator.
    QTimer operatorAction;
    bool asked = false;
    QObject::connect(&operatorAction, &QTimer::timeout, [&] {
        // Acts only once the probe is held in the device; earlier the page would not be waiting
        // yet. The flag keeps later timer events from asking again.
        if (asked || sdk->delayedCalls(kIndex, "hasMultiChannelTECModule") != 1)
            return;
        asked = true;
        ASSERT_TRUE(page->isProbing());
        sdk->releaseDelayed(kIndex, "hasMultiChannelTECModule");
        window->moduleCountBox()->setValue(2);
        emit window->moduleCountBox()->editingFinished();
    });
    operatorAction.start(1);
    // The pointer becomes null when the replaced page is deleted. Getting there and on to the new
    // pages shows that the interrupted probe did not touch its old page.
    EXPECT_TRUE(waitFor([&] { return asked && page.isNull(); }));
    operatorAction.stop();
    drain();
    ASSERT_EQ(window->moduleTabs()->count(), 2);
    EXPECT_TRUE(waitFor([&] { return window->page(0)->messageLine()->text() == "该模块不存在！"; }));
}

TEST_F(MultiChannelTECWindowTest, FailedTemperatureReadsAreCountedInTheMessageLine)
{
    presetPlainModule();
    auto window = openWindow();
    MultiChannelTECItem *page = foundPage(window.get());
    // The reads keep failing until the test lets them succeed: on a busy machine
    // two ticks' results can arrive in one pass of the event loop, so a message
    // shown only between two reads could be gone before anyone looks.
    sdk->failNext(kIndex, "getMultiChannelTECTemperature", 9, 1000000);
    EXPECT_TRUE(waitFor([&] { return page->temperatureErrors() >= 2; }));
    // The number is taken from the page rather than fixed at 2, because more reads may have failed
    // by now: after three failures the line ends in 3.
    EXPECT_EQ(page->messageLine()->text(), "温度读取错误" + QString::number(page->temperatureErrors()));
    EXPECT_FALSE(page->messageLine()->isHidden());
    // A count of 0 ends the failures, and the next good read empties and hides the line.
    sdk->failNext(kIndex, "getMultiChannelTECTemperature", 9, 0);
    EXPECT_TRUE(waitFor([&] { return page->messageLine()->text().isEmpty(); }));
    EXPECT_TRUE(page->messageLine()->isHidden());
}

TEST_F(MultiChannelTECWindowTest, MeasurementsBelowMinusHundredReadNotConnected)
{
    presetPlainModule();
    auto window = openWindow();
    MultiChannelTECItem *page = foundPage(window.get());
    // Set after the module was found, so the values arrive with a later refresh. -100 is still a
    // measurement and only values below it, such as -100.5, read as not connected.
    preset("MultiChannelTECTemperature/1", QVariantList { -100.0, -100.5, 25.25, 0.0, 1234.5678 });
    const QStringList expected { "-100", "未连接", "25.25", "0", "1234.57" };
    EXPECT_TRUE(waitFor([&] { return cell(page, 1, 2) == "未连接"; }));
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(cell(page, row, 2), expected[row]) << row;
}

TEST_F(MultiChannelTECWindowTest, ChannelNamesCannotBeEditedAndTargetsMustBeNumbers)
{
    presetPlainModule();
    auto window = openWindow();
    MultiChannelTECItem *page = foundPage(window.get());
    // setText() reports the change at once, so the refusal, the prompt and the restored text are
    // all there when the call returns.
    page->table()->item(0, 0)->setText("冷却");
    EXPECT_EQ(cell(page, 0, 0), "通道 1");
    // Exactly one prompt: putting the old text back changes the cell again, and that must not
    // count as another edit.
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, "警告");
    EXPECT_EQ(prompter.prompts[0].text, "此项不支持修改");

    prompter.prompts.clear();
    page->table()->item(1, 1)->setText("abc");
    // The text returns to the last valid target, the 20 preset for the second channel.
    EXPECT_EQ(cell(page, 1, 1), "20");
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].text, "输入无效！请检查您的输入。");

    prompter.prompts.clear();
    page->table()->item(1, 1)->setText("12.5");
    EXPECT_TRUE(prompter.prompts.isEmpty());
    // An accepted number also becomes the new last valid target; otherwise a later mistake would
    // bring back an outdated value.
    EXPECT_EQ(page->table()->item(1, 1)->data(MultiChannelTECItem::LastValidTargetRole).toString(), "12.5");
    // The measurement column takes whatever is written.
    page->table()->item(1, 2)->setText("x");
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

TEST_F(MultiChannelTECWindowTest, ASaveSendsFiveTargetsAndSwitchesAndPausesThePageReads)
{
    presetPlainModule();
    auto window = openWindow();
    MultiChannelTECItem *page = foundPage(window.get());
    page->table()->item(4, 1)->setText("-7.5");
    page->channelSwitch(1)->setChecked(true);
    ASSERT_TRUE(settled(page->channelSwitch(1)));
    // Cleared after the switch has settled, so that the log holds what happens from the save on.
    sdk->clearCallLog();

    bool savingSeen = false;
    int readsDuringPause = -1;
    // Queued before the click because click() does not return until the save is over. The save
    // runs the event loop, and this function is called inside it, while the page is still saving.
    QTimer::singleShot(0, page, [&] {
        savingSeen = page->isSaving();
        drain();
        // The drain before this lets reads already under way finish, so a difference of 0 means
        // that refresh() itself asked for nothing. The initial -1 would remain if the function had
        // not run.
        const int before = int(sdk->callLog().size());
        page->refresh();
        drain();
        readsDuringPause = int(sdk->callLog().size()) - before;
    });
    page->saveTecButton()->click();
    EXPECT_TRUE(savingSeen);
    EXPECT_EQ(readsDuringPause, 0);
    EXPECT_FALSE(page->isSaving());
    // The values come from the table and the flags from the switches, two hex digits per channel:
    // the preset 01 00 01 00 01 with channel 2 turned on gives 0101010001.
    EXPECT_EQ(callArgs("setMultiChannelTECParam"),
              QStringList { "address=1 count=5 values=10,20,30,40,-7.5 flags=0101010001" });
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "information");
    EXPECT_EQ(prompter.prompts[0].title, "消息");
    EXPECT_EQ(prompter.prompts[0].text, "设置成功");
}

TEST_F(MultiChannelTECWindowTest, ASaveIsRefusedPerChannel)
{
    presetPlainModule();
    auto window = openWindow();
    MultiChannelTECItem *page = foundPage(window.get());
    {
        // A text that never passed the edit check, as from a damaged cell.
        const QSignalBlocker blocker(page->table());
        page->table()->item(2, 1)->setText("-");
    }
    // The save checks the texts itself and does not rely on the edit check. Row 2 is named as
    // channel 3, since the operator counts from 1.
    page->saveTecButton()->click();
    EXPECT_EQ(page->messageLine()->text(), "通道 3 目标温度输入无效！请检查您的输入。");
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, "警告");
    EXPECT_EQ(prompter.prompts[0].text, "通道 3 目标温度输入无效！请检查您的输入。");
    // One bad channel stops the whole save; the four good ones are not sent either.
    EXPECT_EQ(sdk->callCount("setMultiChannelTECParam"), 0);

    {
        const QSignalBlocker blocker(page->table());
        // The target is repaired so that the next refusal can come only from the missing switch.
        page->table()->item(2, 1)->setText("30");
    }
    // Column 3 holds the switch widgets. Without one, the state of channel 5 cannot be read, and
    // the save is refused rather than sent with a guess.
    page->table()->removeCellWidget(4, 3);
    prompter.prompts.clear();
    page->saveTecButton()->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].text, "通道 5 开关获取失败!");
    EXPECT_EQ(sdk->callCount("setMultiChannelTECParam"), 0);
    EXPECT_FALSE(page->isSaving());
}

TEST_F(MultiChannelTECWindowTest, AFailedSaveIsReported)
{
    presetPlainModule();
    auto window = openWindow();
    MultiChannelTECItem *page = foundPage(window.get());
    sdk->failNext(kIndex, "setMultiChannelTECParam", 9);
    page->saveTecButton()->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, "警告");
    EXPECT_EQ(prompter.prompts[0].text, "设置失败");
    // The failure appears both in a prompt and in the page's message line.
    EXPECT_EQ(page->messageLine()->text(), "设置失败");
    // Saving must end after a failure too, because page reads pause while it lasts.
    EXPECT_FALSE(page->isSaving());
}

TEST_F(MultiChannelTECWindowTest, FansAreReadAndEveryFanGetsTheSameDurations)
{
    preset("MultiChannelTECFanCount/1", 4);
    // The first fan differs from the others, 12 and 3 against 7 and 9, so the boxes below show
    // whose values the page takes: the first fan's.
    preset("FanModes/1", QVariantList { 12, 7, 7, 7 });
    preset("FanSpeeds/1", QVariantList { 3, 9, 9, 9 });
    auto window = openWindow();
    MultiChannelTECItem *page = window->page(0);
    // Until a read has delivered a configuration there is nothing to save.
    EXPECT_FALSE(page->saveFanButton()->isEnabled());
    page->readFanButton()->click();
    // Checked right after the click, before the event loop runs: the read button is locked while
    // the read is on its way, so a second one cannot be started.
    EXPECT_FALSE(page->readFanButton()->isEnabled());
    EXPECT_EQ(page->fanStatusLine()->text(), "正在检测风扇配置...");
    ASSERT_TRUE(waitFor([&] { return page->fans() == 4; }));
    EXPECT_EQ(page->workBox()->value(), 12);
    EXPECT_EQ(page->cleanBox()->value(), 3);
    EXPECT_EQ(page->fanStatusLine()->text(), "");
    EXPECT_TRUE(page->saveFanButton()->isEnabled());
    EXPECT_TRUE(page->readFanButton()->isEnabled());
    // The result has arrived, so the timer that would announce a timeout must be stopped.
    EXPECT_FALSE(page->isFanTimerRunning());

    page->saveFanButton()->click();
    // The two boxes apply to all four fans, so the values 12 and 3 are sent four times and replace
    // the 7 and 9 of the other fans.
    EXPECT_EQ(callArgs("setMultiChannelTECFanConfig"),
              QStringList { "address=1 fans=4 modes=12,12,12,12 speeds=3,3,3,3" });
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, "警告");
    EXPECT_EQ(prompter.prompts[0].text, "设置完成");
    EXPECT_TRUE(page->saveFanButton()->isEnabled());

    sdk->failNext(kIndex, "setMultiChannelTECFanConfig", 9);
    prompter.prompts.clear();
    page->saveFanButton()->click();
    EXPECT_EQ(page->fanStatusLine()->text(), "设置失败");
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].text, "设置失败");
}

TEST_F(MultiChannelTECWindowTest, NoFansAnswersNoFansAlsoAfterAnEarlierRead)
{
    preset("MultiChannelTECFanCount/1", 2);
    preset("FanModes/1", QVariantList { 5, 5 });
    preset("FanSpeeds/1", QVariantList { 6, 6 });
    auto window = openWindow();
    MultiChannelTECItem *page = window->page(0);
    page->readFanButton()->click();
    ASSERT_TRUE(waitFor([&] { return page->fans() == 2; }));

    // The second read has to replace the 2 from the first; with a count left over, the save below
    // would address fans that are no longer there.
    preset("MultiChannelTECFanCount/1", 0);
    page->readFanButton()->click();
    ASSERT_TRUE(waitFor([&] { return page->fanStatusLine()->text() == "未检测到风扇"; }));
    EXPECT_EQ(page->fans(), 0);
    // The button stays enabled with no fans, and the save answers with a message instead.
    EXPECT_TRUE(page->saveFanButton()->isEnabled());
    sdk->clearCallLog();
    // The line already holds the expected text from the read, so it is emptied first: what appears
    // next comes from the save.
    page->fanStatusLine()->clear();
    page->saveFanButton()->click();
    EXPECT_EQ(page->fanStatusLine()->text(), "未检测到风扇");
    EXPECT_EQ(sdk->callCount("setMultiChannelTECFanConfig"), 0);
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

TEST_F(MultiChannelTECWindowTest, AFailedFanConfigurationReadIsReported)
{
    preset("MultiChannelTECFanCount/1", 2);
    // The fan count is still read; the failure strikes the second step, the configuration.
    sdk->failNext(kIndex, "getMultiChannelTECFanConfig", 9);
    auto window = openWindow();
    MultiChannelTECItem *page = window->page(0);
    page->readFanButton()->click();
    EXPECT_TRUE(waitFor([&] { return page->fanStatusLine()->text() == "风扇配置读取失败"; }));
    EXPECT_FALSE(page->saveFanButton()->isEnabled());
}

TEST_F(MultiChannelTECWindowTest, ALateFanReadShowsTheTimeOutAndFreesTheReadButton)
{
    // A found module: the ticks meanwhile read in the background and never wait
    // on the GUI thread for the device the held fan read occupies.
    presetPlainModule();
    preset("MultiChannelTECFanCount/1", 1);
    preset("FanModes/1", QVariantList { 8 });
    preset("FanSpeeds/1", QVariantList { 2 });
    auto window = openWindow();
    MultiChannelTECItem *page = foundPage(window.get());
    sdk->delayNext(kIndex, "getMultiChannelTECFanCount", -1);
    page->readFanButton()->click();
    // The count request is held until it is released, so the timeout appears while the device
    // still has not answered.
    EXPECT_TRUE(waitFor([&] { return page->fanStatusLine()->text() == "风扇模块读取超时..."; }));
    EXPECT_TRUE(page->readFanButton()->isEnabled());
    // The timer goes on after the timeout because the read is still outstanding; it stops when the
    // result comes in.
    EXPECT_TRUE(page->isFanTimerRunning());

    sdk->releaseDelayed(kIndex, "getMultiChannelTECFanCount");
    // A late result is still taken over: the timeout only informs the operator and does not cancel
    // the read.
    EXPECT_TRUE(waitFor([&] { return page->fans() == 1; }));
    EXPECT_FALSE(page->isFanTimerRunning());
    EXPECT_EQ(page->workBox()->value(), 8);
}

TEST_F(MultiChannelTECWindowTest, ALateFanResultForADeletedPageIsDropped)
{
    presetPlainModule();
    preset("MultiChannelTECFanCount/1", 1);
    auto window = openWindow();
    QPointer<MultiChannelTECItem> page = foundPage(window.get());
    sdk->delayNext(kIndex, "getMultiChannelTECFanCount", -1);
    page->readFanButton()->click();
    // Makes sure the request is already inside the device; deleting the page earlier would not
    // test a result that arrives afterwards.
    ASSERT_TRUE(waitFor([this] { return sdk->delayedCalls(kIndex, "getMultiChannelTECFanCount") == 1; }));
    // Deleting the page also takes its tab out of the tab widget, which leaves none.
    delete page.data();
    EXPECT_EQ(window->moduleTabs()->count(), 0);
    sdk->releaseDelayed(kIndex, "getMultiChannelTECFanCount");
    drain();
    // The background read runs to its end and fetches the configuration too, though the page is
    // gone. Only the delivery of the result is dropped.
    EXPECT_EQ(sdk->callCount("getMultiChannelTECFanConfig"), 1);
}

} // namespace

namespace {
// The pixels of `area` of the image much darker than its background: the ink of the text drawn there.
int inkIn(const QImage &image, const QRect &area)
{
    // The background is sampled one pixel inside the area's corner, so that spot must be free of
    // text. A pixel counts as ink when it is more than 80 grey levels darker: on a background of
    // 240, anything below 160. Light text on a dark background would count as none.
    const int background = qGray(image.pixel(area.left() + 1, area.top() + 1));
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < background - 80)
                ++ink;
    return ink;
}

} // namespace

// Static outside any namespace, as the resource initialiser requires.
static void initTecTranslations()
{
    Q_INIT_RESOURCE(translations);
}

// Shown in each language, the channel table's column titles stand whole ("Target temperature
// (℃)", not "…et temperature"), their unit drawn.
TEST_F(MultiChannelTECWindowTest, TheChannelTablesTitlesAreWholeInEveryLanguage)
{
    initTecTranslations();
    presetPlainModule();
    for (int language : {1, 2, 3}) {
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, language));
        // Installed before the window is built, so its titles are created in this language. The
        // inner block destroys the window again before the translator is removed.
        QCoreApplication::installTranslator(&translator);
        {
            auto window = openWindow();
            window->show();
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            auto *table = window->page(0)->findChild<QTableWidget *>();
            ASSERT_NE(table, nullptr);
            QHeaderView *header = table->horizontalHeader();
            // The style keeps this margin on both sides of a title. With a margin of 4, a section
            // 100 wide has 92 pixels for its text.
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int c = 0; c < table->columnCount(); ++c) {
                const QString title = table->horizontalHeaderItem(c)->text();
                EXPECT_GE(header->sectionSize(c) - 2 * margin, header->fontMetrics().horizontalAdvance(title))
                    << language << " " << title.toStdString();
            }
            // The columns stand inside the table, its layout settled: no pixel of them behind a
            // sideways scroll.
            for (int i = 0; i < 50; ++i) {
                // Repeated many times because handling one layout request can post another; widths
                // read too early might not be final.
                QCoreApplication::sendPostedEvents();
                QApplication::processEvents();
            }
            int columns = 0;
            for (int c = 0; c < table->columnCount(); ++c)
                columns += header->sectionSize(c);
            EXPECT_LE(columns, table->viewport()->width()) << language << ": " << header->sectionSize(0) << " "
                                                            << header->sectionSize(1) << " " << header->sectionSize(2)
                                                            << " " << header->sectionSize(3) << ", window "
                                                            << window->width();
            // A maximum of 0 means there is nothing to scroll to, whether or not a bar is drawn.
            EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0) << language;
            EXPECT_FALSE(table->horizontalScrollBar()->isVisible()) << language;
            // The temperatures' unit drawn: "℃" is a glyph of the header's font (or one it falls
            // back to), and it puts ink on the header where it stands ("目标温度( )" drew a blank).
            const QString unit = QString::fromUtf8("℃");
            // Columns 1 and 2 are the target and the measured temperature, the two whose titles
            // carry the unit.
            for (int column : {1, 2}) {
                const QString title = table->horizontalHeaderItem(column)->text();
                ASSERT_TRUE(title.contains(unit)) << language << " " << title.toStdString();
                // Every character but the spaces (a space has no outline) shaped into a glyph with one.
                for (const QChar c : title)
                    if (!c.isSpace())
                        EXPECT_TRUE(TestSupport::everyGlyphHasAnOutline(QString(c), header->font())) << language << " " << title.toStdString() << " '" << QString(c).toStdString() << "'";
                // The unit is checked in the table's font as well as in the header's, since the
                // two can differ.
                for (const QFont &cells : {table->font(), header->font()})
                    EXPECT_TRUE(TestSupport::everyGlyphHasAnOutline(unit, cells)) << language << " " << cells.family().toStdString();
                // The title drawn with its unit and with a blank in its place: the unit adds ink.
                const QRect section(header->sectionViewportPosition(column), 0, header->sectionSize(column), header->height());
                // Grabs just this column's section, so ink from neighbouring titles stays out of
                // the comparison.
                const QImage withUnit = header->grab(section).toImage();
                // A space takes the unit's place while the rest of the title stays, so the
                // difference in ink comes from the unit.
                table->horizontalHeaderItem(column)->setText(QString(title).replace(unit, QStringLiteral(" ")));
                QApplication::processEvents();
                const QImage withBlank = header->grab(section).toImage();
                // The title is put back so that the next column is examined in an unchanged
                // header.
                table->horizontalHeaderItem(column)->setText(title);
                QApplication::processEvents();
                // Two pixels are trimmed on each side to keep the section's border lines out of
                // the count.
                const int inkWith = inkIn(withUnit, withUnit.rect().adjusted(2, 2, -2, -2));
                const int inkWithout = inkIn(withBlank, withBlank.rect().adjusted(2, 2, -2, -2));
                // The margin of 10 pixels keeps small drawing differences from passing as a glyph:
                // with 200 pixels of ink without the unit, at least 211 are needed with it.
                EXPECT_GT(inkWith, inkWithout + 10) << language << " " << title.toStdString();
            }
        }
        // Removed before the next round, so that each language is loaded without the previous one
        // beneath it.
        QCoreApplication::removeTranslator(&translator);
    }
}
