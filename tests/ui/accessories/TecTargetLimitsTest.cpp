// The set-point limits of both cooler windows, one table: targets inside, at
// and beyond the device's limits, when edited and when saved.
#include "TecFixture.h"
#include "TestSpectrometers.h"

#include "ui/accessories/tec/MultiChannelTECItem.h"
#include "ui/accessories/tec/MultiChannelTECSettingWidget.h"
#include "ui/accessories/tec/TECSettingsWidget.h"
#include "accessories/tec/TecTargetLimits.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"

#include <QPushButton>
#include <QTableWidget>

#include <atomic>
#include <string>
#include <vector>

namespace {

// Onboard and Controller are both shown by TECSettingsWidget and differ only in the type passed to
// it, while MultiChannel has a widget of its own.
enum class Window { Onboard, Controller, MultiChannel };

// The target is kept as text because the same string is typed into the cell and compared with what
// the cell shows afterwards.
struct LimitCase
{
    std::string name;
    Window window;
    QString target;
    bool inside;
};

// GoogleTest prints a failing parameter through this operator, so the report shows the case name
// instead of raw bytes.
std::ostream &operator<<(std::ostream &os, const LimitCase &c)
{
    return os << c.name;
}

// Limits of the device in every case: -20 to 30 degrees.
const QString kWarning = "目标温度超出范围（-20 ~ 30 ℃）";

// Crosses three windows with six targets, which gives 18 cases such as "onboard_at_minimum". The
// joined name becomes part of the test name, so it must stay unique and hold only letters, digits
// and underscores.
std::vector<LimitCase> limitCases()
{
    std::vector<LimitCase> cases;
    const struct
    {
        const char *name;
        Window window;
    } windows[] = { { "onboard", Window::Onboard }, { "controller", Window::Controller },
                    { "multichannel", Window::MultiChannel } };
    const struct
    {
        const char *name;
        const char *target;
        bool inside;
    } targets[] = { { "inside", "5", true },       { "at_minimum", "-20", true }, { "at_maximum", "30", true },
                    { "below", "-21", false },     { "above", "31", false },      { "far_above", "200", false } };
    for (const auto &w : windows)
        for (const auto &t : targets)
            cases.push_back({ std::string(w.name) + "_" + t.name, w.window, t.target, t.inside });
    return cases;
}

class TecTargetLimitsTest : public TecFixture, public ::testing::WithParamInterface<LimitCase>
{
protected:
    void SetUp() override
    {
        TecFixture::SetUp();
        key = openDevice();
        // The limits are stored under the device's key before a window is built, so the window
        // under test finds them from its start.
        settings->store()->setTecTargetMin(-20, key);
        settings->store()->setTecTargetMax(30, key);
    }

    // The windows go first: their refresh ticks start device reads on the pool,
    // which must not outlive the spectrometer manager and settings the fixture ends.
    void TearDown() override
    {
        dialog.reset();
        multi.reset();
        TecFixture::TearDown();
    }

    // The target cell of the window's first row, once the device's values are shown.
    QTableWidgetItem *targetCell()
    {
        // Builds the window of the current case and sets save as a side effect, so a test must
        // call this before it clicks. The device values have to be preset earlier still, because
        // the window reads them when it starts. The waits use EXPECT because ASSERT cannot be used
        // in a function that returns a value.
        const LimitCase &c = GetParam();
        if (c.window == Window::MultiChannel) {
            multi = std::make_unique<MultiChannelTECSettingWidget>(testSpectrometers(), &workbench);
            MultiChannelTECItem *page = multi->page(0);
            EXPECT_TRUE(waitFor([page] { return page->isModuleFound(); }));
            save = page->saveTecButton();
            // The target sits in column 1 here, but in column 0 of the TECSettingsWidget table
            // below.
            return page->table()->item(0, 1);
        }
        const int type = c.window == Window::Onboard ? TEC_TYPE_ONBOARD : TEC_TYPE_CONTROLLER;
        dialog = std::make_unique<TECSettingsWidget>(testSpectrometers(), key, type);
        TECSettingsWidget *d = dialog.get();
        EXPECT_TRUE(waitFor([d] { return d->moduleCount() == 1; }));
        // A known module count does not yet mean that values are shown, so this waits until column
        // 1 of the row has text as well.
        EXPECT_TRUE(waitFor([d] { return !d->table()->item(0, 1)->text().isEmpty(); }));
        save = d->saveButton();
        return d->table()->item(0, 0);
    }

    // Makes the device report the target as its own (as read back at start).
    void presetDeviceTarget(const QString &target)
    {
        // Fills the values for all three kinds of window at once, so a test need not know which
        // one its case opens. In the multi-channel parameter list the target comes first.
        const double value = target.toDouble();
        preset("TECModuleCount_COB", 1);
        preset("TECTemperature_COB", QVariantList { 20.0 });
        preset("TECTargetTemperatures_COB", QVariantList { value });
        preset("TECTemperature", 20.0);
        preset("TECTemperatureSetPoint", value);
        preset("MultiChannelTECModule/1", 1);
        preset("TECParamValues/1", QVariantList { value, 0.0, 0.0, 0.0, 0.0 });
    }

    // Adds up the target setters of all three kinds. A case opens just one window, so one
    // successful save gives 1.
    int writes() const
    {
        return sdk->callCount("setTECTargetTemperatures_COB") + sdk->callCount("setTECTemperatureSetPoint")
            + sdk->callCount("setMultiChannelTECParam");
    }

    // Declared before multi, which receives its address, so it is destroyed after that window.
    WorkbenchState workbench;
    QString key;
    std::unique_ptr<TECSettingsWidget> dialog;
    std::unique_ptr<MultiChannelTECSettingWidget> multi;
    // Points into the window that dialog or multi owns. It is null until targetCell() runs and
    // must not be used after the window is reset.
    QPushButton *save = nullptr;
};

TEST_P(TecTargetLimitsTest, AnEditOutsideTheLimitsIsRefusedAndRestored)
{
    const LimitCase &c = GetParam();
    // 10 lies within -20 to 30, so the cell starts from a valid value that a refused edit can
    // return to.
    presetDeviceTarget("10");
    QTableWidgetItem *target = targetCell();
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(target->text(), "10");
    target->setText(c.target);
    if (c.inside) {
        EXPECT_TRUE(prompter.prompts.isEmpty());
        EXPECT_EQ(target->text(), c.target);
    } else {
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].title, "警告");
        EXPECT_EQ(prompter.prompts[0].text, kWarning);
        EXPECT_EQ(target->text(), "10");
    }
}

TEST_P(TecTargetLimitsTest, ASaveHoldingATargetOutsideSendsNothing)
{
    const LimitCase &c = GetParam();
    // The value arrives from the device and not through an edit, so an outside target such as 31
    // reaches the cell without a warning and only the save can stop it.
    presetDeviceTarget(c.target);
    QTableWidgetItem *target = targetCell();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->text(), c.target);
    ASSERT_TRUE(prompter.prompts.isEmpty());
    save->click();
    // A save prompts once in either case. Only the warning for an outside target has its text
    // checked.
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(writes(), c.inside ? 1 : 0);
    if (!c.inside) {
        EXPECT_EQ(prompter.prompts[0].title, "警告");
        EXPECT_EQ(prompter.prompts[0].text, kWarning);
        // The enable call must be held back too, not just the target.
        EXPECT_EQ(sdk->callCount("setTECEnable_COB"), 0);
    }
    EXPECT_TRUE(save->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(BothWindows, TecTargetLimitsTest, ::testing::ValuesIn(limitCases()),
                         [](const ::testing::TestParamInfo<LimitCase> &info) { return info.param.name; });

TEST(TecTargetLimits, DefaultsAndWarningText)
{
    SettingsSandbox sandbox("limits");
    // The test stores no limits for this device, so the defaults apply. Both ends count as inside,
    // and 60.01 shows that a value is not rounded before it is compared.
    const TecTargetLimits limits = TecTargetLimits::forDevice("DEV-1");
    EXPECT_EQ(limits.minimum, -50.0);
    EXPECT_EQ(limits.maximum, 60.0);
    EXPECT_EQ(limits.warningText(), "目标温度超出范围（-50 ~ 60 ℃）");
    EXPECT_TRUE(limits.contains(-50.0));
    EXPECT_TRUE(limits.contains(60.0));
    EXPECT_FALSE(limits.contains(60.01));
    EXPECT_FALSE(limits.contains(-50.5));
}

} // namespace
