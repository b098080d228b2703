// The TEC settings dialog over the simulated spectrometer: the module check and
// its time-out, the rows and their readings, edits, saves and the automatic refresh.
#include "TecFixture.h"
#include "TestSpectrometers.h"

#include "ui/accessories/tec/TECSettingsWidget.h"
#include "app/WorkbenchCodes.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Opens one simulated device per test and clears the log afterwards, so call counts start at zero
// when the dialog is built. Values must be preset before the dialog exists, because its
// constructor already starts the module check.
class TECSettingsWidgetTest : public TecFixture
{
protected:
    void SetUp() override
    {
        TecFixture::SetUp();
        key = openDevice();
        sdk->clearCallLog();
    }

    // A dialog whose module check and first reading have both arrived. For the
    // onboard kind the first reading waits until every switch has taken its
    // stored state, so the reading's switch states are not lost in a moving knob.
    std::unique_ptr<TECSettingsWidget> openReady(int tecType, int rows)
    {
        // A count of -1 holds the reply back until releaseDelayed. It has to be set before the
        // dialog is built, since the first reading follows the module check without further
        // prompting.
        if (tecType == TEC_TYPE_ONBOARD)
            sdk->delayNext(kIndex, "getTECTemperature_COB", -1);
        auto dialog = std::make_unique<TECSettingsWidget>(testSpectrometers(), key, tecType);
        TECSettingsWidget *d = dialog.get();
        EXPECT_TRUE(waitFor([d, rows] { return d->moduleCount() == rows; }));
        if (tecType == TEC_TYPE_ONBOARD) {
            for (int row = 0; row < rows; ++row)
                EXPECT_TRUE(settled(d->rowSwitch(row)));
            // Waits until the reading is really being held before letting it go, so the release
            // does not come ahead of the call it is meant for.
            EXPECT_TRUE(waitFor([this] { return sdk->delayedCalls(kIndex, "getTECTemperature_COB") == 1; }));
            sdk->releaseDelayed(kIndex, "getTECTemperature_COB");
        }
        // The current temperature of row 0 is empty until the first reading has been applied, so a
        // filled cell marks its arrival.
        EXPECT_TRUE(waitFor([d] { return !d->table()->item(0, 1)->text().isEmpty(); }));
        // The reading may turn switches again, so they must come to rest a second time. Controller
        // rows have no switch, so the loop is skipped for them.
        for (int row = 0; row < rows && tecType == TEC_TYPE_ONBOARD; ++row)
            EXPECT_TRUE(settled(d->rowSwitch(row)));
        return dialog;
    }

    // A missing item gives a text of its own, so a failed comparison prints it instead of
    // crashing, and a missing cell is not mistaken for an empty one.
    static QString cell(TECSettingsWidget *d, int row, int column)
    {
        QTableWidgetItem *item = d->table()->item(row, column);
        return item ? item->text() : QString("<none>");
    }

    // The flags are packed into one byte, flag i as bit i. Most tests pass { 1 }, which makes the
    // byte 1 and turns the switches of all rows on, not just the first.
    void presetOnboard(int count, const QVariantList &currents, const QVariantList &targets, const QVariantList &flags)
    {
        preset("TECModuleCount_COB", count);
        preset("TECTemperature_COB", currents);
        preset("TECTargetTemperatures_COB", targets);
        preset("TECEnable_COB", flags);
    }

    QString key;
};

TEST_F(TECSettingsWidgetTest, WithoutSpectrometerItOnlySaysSoAndAsksNoDevice)
{
    TECSettingsWidget dialog(testSpectrometers(), QString(), TEC_TYPE_ONBOARD);
    EXPECT_EQ(dialog.specNameText()->text(), "未连接光谱仪");
    EXPECT_FALSE(dialog.isCheckTimerRunning());
    EXPECT_EQ(dialog.objectName(), "TECSettingsWidgetUI");
    EXPECT_EQ(dialog.windowTitle(), "TEC设置界面");

    // The two buttons report the same text in different ways: refresh writes it to the status
    // line, save opens a warning. Save must also be enabled again afterwards.
    dialog.refreshButton()->click();
    EXPECT_EQ(dialog.statusText()->text(), "未检测到TEC模块");
    dialog.saveButton()->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, "警告");
    EXPECT_EQ(prompter.prompts[0].text, "未检测到TEC模块");
    EXPECT_TRUE(dialog.saveButton()->isEnabled());
    // Lets queued work run first, so that a request started by either button would be in the log
    // by the time it is checked.
    drain();
    EXPECT_TRUE(sdk->callLog().isEmpty());
}

TEST_F(TECSettingsWidgetTest, ALateCheckRenewsTheTimeOutTextAndIsStillApplied)
{
    presetOnboard(2, { 20.0, 21.0 }, { -5, -6 }, { 1 });
    preset("TECVersion_COB", QByteArray("COB-2.5"));
    sdk->delayNext(kIndex, "getTECModuleCount_COB", -1);
    TECSettingsWidget dialog(testSpectrometers(), key, TEC_TYPE_ONBOARD);
    EXPECT_EQ(dialog.specNameText()->text(), key);
    EXPECT_EQ(dialog.statusText()->text(), "正在检测TEC模块...");
    EXPECT_TRUE(dialog.isCheckTimerRunning());

    // The time-out does not end the check. The timer keeps running and counts up in the text, and
    // the dialog goes on waiting for the same held reply.
    EXPECT_TRUE(waitFor([&] { return dialog.statusText()->text() == "TEC模块读取超时 1"; }));
    EXPECT_TRUE(waitFor([&] { return dialog.statusText()->text() == "TEC模块读取超时 2"; }));
    EXPECT_EQ(dialog.table()->rowCount(), 0);

    sdk->releaseDelayed(kIndex, "getTECModuleCount_COB");
    // The late reply is treated like one in time: it stops the timer, builds the rows, shows the
    // version and starts the first reading, after which the time-out text is gone.
    EXPECT_TRUE(waitFor([&] { return dialog.moduleCount() == 2; }));
    EXPECT_FALSE(dialog.isCheckTimerRunning());
    EXPECT_EQ(dialog.table()->rowCount(), 2);
    EXPECT_EQ(dialog.versionText()->text(), "版本:COB-2.5");
    EXPECT_TRUE(waitFor([&] { return cell(&dialog, 1, 1) == "21.00"; }));
    EXPECT_EQ(dialog.statusText()->text(), "");
}

TEST_F(TECSettingsWidgetTest, ADialogClosedBeforeTheCheckAnswersReceivesNothing)
{
    preset("TECModuleCount_COB", 3);
    sdk->delayNext(kIndex, "getTECModuleCount_COB", -1);
    QPointer<TECSettingsWidget> dialog = new TECSettingsWidget(testSpectrometers(), key, TEC_TYPE_ONBOARD);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    // Closing has to wait until the check is under way. Otherwise the dialog might be gone before
    // the request was made, and the test would not cover a reply without a receiver.
    ASSERT_TRUE(waitFor([this] { return sdk->delayedCalls(kIndex, "getTECModuleCount_COB") == 1; }));
    dialog->close();
    // WA_DeleteOnClose deletes the dialog later, from the event loop, so the guarded pointer is
    // awaited rather than tested right after close().
    ASSERT_TRUE(waitFor([&] { return dialog.isNull(); }));

    sdk->releaseDelayed(kIndex, "getTECModuleCount_COB");
    drain();
    // The dropped result started no reading.
    EXPECT_EQ(sdk->callCount("getTECTemperature_COB"), 0);
    // The version is asked for as part of the check itself, so one call is expected even though
    // the dialog is gone.
    EXPECT_EQ(sdk->callCount("getTECVersion_COB"), 1);
}

TEST_F(TECSettingsWidgetTest, SevenModulesGiveSevenRowsOfWhichFiveAreReadAndWritten)
{
    presetOnboard(7, { 21.5, 22.0, 23.25, 24.0, 25.0 }, { -5, -10, -15, -20, -25 }, { 1 });
    auto dialog = openReady(TEC_TYPE_ONBOARD, 7);
    ASSERT_EQ(dialog->table()->rowCount(), 7);
    // Rows 5 and 6 exist because seven modules were reported, but readings and writes carry five
    // values. These rows keep 0 and 0.00, and nothing is sent for them on saving.
    const QStringList targets { "-5", "-10", "-15", "-20", "-25", "0", "0" };
    const QStringList currents { "21.50", "22.00", "23.25", "24.00", "25.00", "0.00", "0.00" };
    for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(cell(dialog.get(), row, 0), targets[row]) << row;
        // The reading also fills the last valid target, not just the visible text. An edit that is
        // refused right after opening can therefore fall back to the device's value.
        EXPECT_EQ(dialog->table()->item(row, 0)->data(TECSettingsWidget::LastValidTargetRole).toString(), targets[row]);
        EXPECT_EQ(cell(dialog.get(), row, 1), currents[row]) << row;
    }
    EXPECT_EQ(callArgs("getTECTargetTemperatures_COB"), QStringList { "count=5" });

    sdk->clearCallLog();
    dialog->saveButton()->click();
    EXPECT_EQ(callArgs("setTECTargetTemperatures_COB"), QStringList { "count=5 values=-5,-10,-15,-20,-25" });
    EXPECT_EQ(callArgs("setTECEnable_COB"), QStringList { "count=5 values=1,1,1,1,1" });
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "information");
    EXPECT_EQ(prompter.prompts[0].title, "通知");
    EXPECT_EQ(prompter.prompts[0].text, "设置完成");
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    // Every row's switch is remembered for the device.
    for (int row = 0; row < 7; ++row)
        EXPECT_TRUE(settings->store()->getMultiChannelCobTecEnabledChannel(row, key));
}

TEST_F(TECSettingsWidgetTest, CurrentTemperaturesOutsideTheSensorRangeReadNotConnected)
{
    presetOnboard(5, { -100.0, 500.0, -99.99, 25.0, 499.99 }, { 0, 0, 0, 0, 0 }, { 1 });
    auto dialog = openReady(TEC_TYPE_ONBOARD, 5);
    // Both limits are excluded: -100 and 500 read as not connected, while -99.99 and 499.99 are
    // still shown as temperatures.
    const QStringList expected { "未连接", "未连接", "-99.99", "25.00", "499.99" };
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(cell(dialog.get(), row, 1), expected[row]) << row;
    // One line per value, as openReady lets a single reading through. A second reading would
    // double these counts.
    EXPECT_EQ(logCount("TEC temperature out of range: -100"), 1);
    EXPECT_EQ(logCount("TEC temperature out of range: 500"), 1);
}

// The device keeps one enable byte; after the first reading every switch shows
// it (on only when it is 1), whatever was stored for the rows.
TEST_F(TECSettingsWidgetTest, AfterTheFirstReadingEverySwitchShowsTheEnableByte)
{
    struct Case
    {
        const char *name;
        QVariantList deviceFlags;  // the simulated device reports bit i for flag i
        bool on;
    };
    const Case cases[] = {
        { "byte 1", { 1 }, true },
        { "byte 3", { 1, 1 }, false },
        { "byte 0", {}, false },
    };
    // A mixed pattern, so whichever state the byte asks for, some switches start in the other one
    // and have to be turned by the reading.
    const bool stored[] = { false, true, false, true, true };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int row = 0; row < 5; ++row)
            settings->store()->setMultiChannelCobTecEnabledChannel(row, stored[row], key);
        presetOnboard(5, { 20.0, 20.0, 20.0, 20.0, 20.0 }, { 1, 2, 3, 4, 5 }, c.deviceFlags);
        auto dialog = openReady(TEC_TYPE_ONBOARD, 5);
        for (int row = 0; row < 5; ++row)
            EXPECT_EQ(dialog->rowSwitch(row)->isChecked(), c.on) << row;
    }
}

TEST_F(TECSettingsWidgetTest, TargetEditsMustBeSixteenBitIntegers)
{
    presetOnboard(1, { 20.0 }, { 10 }, { 1 });
    auto dialog = openReady(TEC_TYPE_ONBOARD, 1);
    QTableWidgetItem *target = dialog->table()->item(0, 0);
    struct Case
    {
        const char *text;
        bool accepted;
    };
    // "25.5" is not a whole number and "40000" lies above 32767, the largest signed 16-bit value.
    // The cases run in order on one cell: the first three leave the 10 from the device, then -40
    // and 7 are taken.
    const Case cases[] = { { "25.5", false }, { "40000", false }, { "abc", false }, { "-40", true }, { "7", true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString before = target->text();
        prompter.prompts.clear();
        // Setting the text from code reports a changed item just as an edit by hand does. Exactly
        // one prompt is expected, so putting the old text back must not be checked as another
        // edit.
        target->setText(c.text);
        if (c.accepted) {
            EXPECT_TRUE(prompter.prompts.isEmpty());
            EXPECT_EQ(target->text(), c.text);
            EXPECT_EQ(target->data(TECSettingsWidget::LastValidTargetRole).toString(), c.text);
        } else {
            ASSERT_EQ(prompter.prompts.size(), 1);
            EXPECT_EQ(prompter.prompts[0].title, "警告");
            EXPECT_EQ(prompter.prompts[0].text, "目标温度只支持整数类型");
            EXPECT_EQ(target->text(), before);
        }
    }
}

TEST_F(TECSettingsWidgetTest, FailedWritesAreCombinedInOneNotice)
{
    presetOnboard(2, { 20.0, 21.0 }, { 5, 6 }, { 1 });
    auto dialog = openReady(TEC_TYPE_ONBOARD, 2);
    // Both writes fail. The count below shows that the switches are still sent after the targets
    // have failed, and the operator gets both messages in one prompt, joined by a space.
    sdk->failNext(kIndex, "setTECTargetTemperatures_COB", 9);
    sdk->failNext(kIndex, "setTECEnable_COB", 9);
    dialog->saveButton()->click();
    EXPECT_EQ(dialog->statusText()->text(), "设置目标温度失败 设置开关失败");
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, "通知");
    EXPECT_EQ(prompter.prompts[0].text, "设置目标温度失败 设置开关失败");
    EXPECT_EQ(sdk->callCount("setTECEnable_COB"), 1);
}

TEST_F(TECSettingsWidgetTest, TheControllerSendsRowZeroAsItsSetPointAndHasNoSwitch)
{
    preset("TECTemperature", 12.5);
    preset("TECTemperatureSetPoint", -10.0);
    auto dialog = openReady(TEC_TYPE_CONTROLLER, 1);
    EXPECT_EQ(dialog->table()->columnCount(), 2);
    EXPECT_EQ(dialog->table()->rowCount(), 1);
    EXPECT_EQ(dialog->table()->verticalHeaderItem(0)->text(), "目标温度");
    // Callers that walk the rows must expect null here: the controller has neither a switch nor a
    // third column.
    EXPECT_EQ(dialog->rowSwitch(0), nullptr);
    EXPECT_EQ(dialog->table()->cellWidget(0, 2), nullptr);
    EXPECT_EQ(cell(dialog.get(), 0, 0), "-10");
    EXPECT_EQ(cell(dialog.get(), 0, 1), "12.50");

    // The new target only changes the cell. It reaches the device on save, as a single set point,
    // and the two calls for onboard modules must not be made.
    dialog->table()->item(0, 0)->setText("-20");
    sdk->clearCallLog();
    dialog->saveButton()->click();
    EXPECT_EQ(callArgs("setTECTemperatureSetPoint"), QStringList { "celsius=-20" });
    EXPECT_EQ(sdk->callCount("setTECEnable_COB"), 0);
    EXPECT_EQ(sdk->callCount("setTECTargetTemperatures_COB"), 0);
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].text, "设置完成");
}

TEST_F(TECSettingsWidgetTest, AControllerWhoseTemperatureDoesNotReadHasNoModule)
{
    // The controller kind has no module count to ask for. Whether its temperature can be read
    // decides if there is a module, so one failed read leaves the table empty.
    sdk->failNext(kIndex, "readTECTemperature", 9);
    TECSettingsWidget dialog(testSpectrometers(), key, TEC_TYPE_CONTROLLER);
    EXPECT_TRUE(waitFor([&] { return dialog.statusText()->text() == "未检测到TEC模块"; }));
    EXPECT_EQ(dialog.versionText()->text(), "");
    EXPECT_EQ(dialog.table()->rowCount(), 0);
}

TEST_F(TECSettingsWidgetTest, WithoutModulesTheAutomaticRefreshStaysOff)
{
    preset("TECModuleCount_COB", 0);
    TECSettingsWidget dialog(testSpectrometers(), key, TEC_TYPE_ONBOARD);
    ASSERT_TRUE(waitFor([&] { return !dialog.isCheckTimerRunning(); }));
    EXPECT_EQ(dialog.statusText()->text(), "未检测到TEC模块");
    // The box takes its own check back, so the second click starts from the same state as the
    // first. The status is cleared before each click to show that the text comes from the click
    // and not from the module check.
    for (int click = 0; click < 2; ++click) {
        dialog.statusText()->clear();
        dialog.autoRefreshBox()->click();
        EXPECT_FALSE(dialog.autoRefreshBox()->isChecked());
        EXPECT_EQ(dialog.statusText()->text(), "未检测到TEC模块");
        EXPECT_FALSE(dialog.isAutoRefreshRunning());
    }
}

TEST_F(TECSettingsWidgetTest, TheAutomaticRefreshReadsCurrentTemperaturesOnly)
{
    presetOnboard(2, { 20.0, 21.0 }, { 5, 6 }, { 1 });
    auto dialog = openReady(TEC_TYPE_ONBOARD, 2);
    dialog->autoRefreshBox()->click();
    EXPECT_TRUE(dialog->isAutoRefreshRunning());
    EXPECT_FALSE(dialog->refreshButton()->isEnabled());
    preset("TECTemperature_COB", QVariantList { 30.0, 31.0 });
    // Taken after the automatic refresh is on and before the wait, so the higher count afterwards
    // can only come from its readings.
    const int reads = sdk->callCount("getTECTemperature_COB");
    EXPECT_TRUE(waitFor([&] { return cell(dialog.get(), 1, 1) == "31.00"; }));
    EXPECT_GT(sdk->callCount("getTECTemperature_COB"), reads);
    // The one call stems from the first reading. Reading targets again would overwrite edits that
    // have not been saved yet.
    EXPECT_EQ(sdk->callCount("getTECTargetTemperatures_COB"), 1);

    dialog->autoRefreshBox()->click();
    EXPECT_FALSE(dialog->isAutoRefreshRunning());
    EXPECT_TRUE(dialog->refreshButton()->isEnabled());

    // The refresh button reads on the GUI thread, without targets.
    preset("TECTemperature_COB", QVariantList { 40.0, 41.0 });
    // The button can be used again because the automatic refresh is off; it is disabled while that
    // runs.
    dialog->refreshButton()->click();
    EXPECT_TRUE(waitFor([&] { return cell(dialog.get(), 0, 1) == "40.00"; }));
    EXPECT_TRUE(dialog->refreshButton()->isEnabled());
    EXPECT_EQ(sdk->callCount("getTECTargetTemperatures_COB"), 1);
}

TEST_F(TECSettingsWidgetTest, ASaveKeepsTheAutomaticRefreshGoing)
{
    presetOnboard(1, { 20.0 }, { 5 }, { 1 });
    auto dialog = openReady(TEC_TYPE_ONBOARD, 1);
    dialog->autoRefreshBox()->click();
    // Saving opens a notice and disables its button for the time being. Afterwards the refresh
    // must still run and the button be enabled, without the operator ticking the box again.
    dialog->saveButton()->click();
    EXPECT_TRUE(dialog->isAutoRefreshRunning());
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
}

} // namespace
