/*
 * Drives the external trigger delay dialog against a simulated spectrometer SDK and checks what it
 * shows, which SDK calls its OK button makes and when it closes. Each test reaches the widgets
 * through the probe, enters values, clicks a button and then reads the SDK call log and the
 * prompts caught by the scripted prompter. The workbench state links the two sides: a test that
 * expects delay calls has to open a simulated device and select it in the state before clicking
 * OK.
 */
#include "ExternalTriggerSettingsDialogProbe.h"
#include "ui/acquisition/ExternalTriggerSettingsDialog.h"
#include "TestSpectrometers.h"
#include "ScriptedPrompter.h"
#include "SimulatedSdkFixture.h"
#include "app/WorkbenchState.h"
#include "platform/zelsdk/ZelSimDeviceScript.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {

class ExternalTriggerSettingsDialogTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        // Installed before the dialog is built, so that a message raised at any point of its life
        // lands in the prompts the tests read.
        Prompter::setInstance(&prompter);
        dialog = std::make_unique<ExternalTriggerSettingsDialog>(testSpectrometers(), state);
    }
    void TearDown() override
    {
        // The dialog goes first, while the prompter, the state and the simulated SDK it works with
        // still exist. The instance is then cleared because the prompter is a member of this
        // fixture and would otherwise leave a dangling pointer behind.
        dialog.reset();
        Prompter::setInstance(nullptr);
        SimulatedSdkFixture::TearDown();
    }
    // Filters the SDK log down to the trigger delay calls, each as method, space, arguments, in
    // the order made. Comparing the list therefore checks order and values together.
    QStringList delayCalls() const
    {
        QStringList calls;
        for (const SdkCall &c : sdk->callLog())
            if (c.method.startsWith("setExternalTrigger"))
                calls << c.method + ' ' + c.args;
        return calls;
    }

    ScriptedPrompter prompter;
    // TearDown must reset this: the state is declared below it, so plain member destruction would
    // destroy the state before the dialog.
    std::unique_ptr<ExternalTriggerSettingsDialog> dialog;
    // The workbench whose selected spectrometer the delays go to.
    WorkbenchState state;
};

} // namespace

TEST_F(ExternalTriggerSettingsDialogTest, TheDialogAsBuilt)
{
    EXPECT_EQ(dialog->windowTitle(), "外部触发高级设置");
    QStringList titles;
    for (QGroupBox *g : dialog->findChildren<QGroupBox *>())
        titles << g->title();
    EXPECT_EQ(titles, QStringList({"收到外部触发后,光谱仪延迟指定时间后 再开始采集",
                                   "收到外部触发后,光谱仪延迟指定时间后 再对外部发出触发信号"}));
    const QList<QSpinBox *> boxes = dialog->findChildren<QSpinBox *>();
    // Two groups of four units each; the loop and the label list below rely on this.
    ASSERT_EQ(boxes.size(), 8);
    for (QSpinBox *b : boxes) {
        EXPECT_EQ(b->minimum(), 0);
        EXPECT_EQ(b->maximum(), 65535);
        EXPECT_EQ(b->value(), 0);
        EXPECT_TRUE(b->alignment() & Qt::AlignRight);
    }
    EXPECT_FALSE(ExternalTriggerSettingsDialogProbe::inSeconds(*dialog)->isEnabled());
    EXPECT_FALSE(ExternalTriggerSettingsDialogProbe::outSeconds(*dialog)->isEnabled());
    EXPECT_TRUE(ExternalTriggerSettingsDialogProbe::inMilliseconds(*dialog)->isEnabled());
    QStringList units;
    for (QLabel *l : dialog->findChildren<QLabel *>())
        units << l->text();
    EXPECT_EQ(units, QStringList({"s", "ms", "us", "10ns", "s", "ms", "us", "10ns"}));
    EXPECT_EQ(ExternalTriggerSettingsDialogProbe::okButton(*dialog)->text(), "确 定");
    EXPECT_EQ(ExternalTriggerSettingsDialogProbe::cancelButton(*dialog)->text(), "取 消");
    // QSpinBox clamps a value set by code to its range, so 70000 becomes 65535 instead of being
    // refused.
    ExternalTriggerSettingsDialogProbe::inMicroseconds(*dialog)->setValue(70000);
    EXPECT_EQ(ExternalTriggerSettingsDialogProbe::inMicroseconds(*dialog)->value(), 65535);
}

TEST_F(ExternalTriggerSettingsDialogTest, BothDelaysGoAsThreeNumbers)
{
    state.setSelectedSpectrometer(openUsb(0, ZelSimDeviceScript()));
    sdk->clearCallLog();
    ExternalTriggerSettingsDialogProbe::inSeconds(*dialog)->setValue(9); // never sent
    ExternalTriggerSettingsDialogProbe::inMilliseconds(*dialog)->setValue(1);
    ExternalTriggerSettingsDialogProbe::inMicroseconds(*dialog)->setValue(250);
    ExternalTriggerSettingsDialogProbe::inTensOfNanoseconds(*dialog)->setValue(5);
    ExternalTriggerSettingsDialogProbe::outMilliseconds(*dialog)->setValue(2);
    // The top of the range passes as it is: microseconds above 999 are not carried into the
    // milliseconds, so a stays 2 in the expected call.
    ExternalTriggerSettingsDialogProbe::outMicroseconds(*dialog)->setValue(65535);
    ExternalTriggerSettingsDialogProbe::outTensOfNanoseconds(*dialog)->setValue(7);
    dialog->show();
    ExternalTriggerSettingsDialogProbe::okButton(*dialog)->click();
    // The three numbers are milliseconds, microseconds and tens of nanoseconds. The first call
    // thus asks for 1 ms + 250 us + 50 ns, and the 9 seconds entered above show up nowhere.
    EXPECT_EQ(delayCalls(), QStringList({"setExternalTriggerInDelay a=1 b=250 c=5",
                                         "setExternalTriggerOutDelay a=2 b=65535 c=7"}));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

TEST_F(ExternalTriggerSettingsDialogTest, CancelSendsNothingAndTheEntriesStay)
{
    state.setSelectedSpectrometer(openUsb(0, ZelSimDeviceScript()));
    sdk->clearCallLog();
    ExternalTriggerSettingsDialogProbe::inMilliseconds(*dialog)->setValue(3);
    dialog->show();
    ExternalTriggerSettingsDialogProbe::cancelButton(*dialog)->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(delayCalls().isEmpty());
    dialog->show();
    // Cancel only hides the dialog; the same object is shown again, so the 3 is still there
    // although it was never sent.
    EXPECT_EQ(ExternalTriggerSettingsDialogProbe::inMilliseconds(*dialog)->value(), 3);
}

TEST_F(ExternalTriggerSettingsDialogTest, AFailingDeviceOrNoDeviceKeepsTheDialogOpen)
{
    dialog->show();
    ExternalTriggerSettingsDialogProbe::okButton(*dialog)->click(); // no device selected
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, "错误");
    EXPECT_TRUE(prompter.prompts[0].text.contains("-2"));

    state.setSelectedSpectrometer(openUsb(0, ZelSimDeviceScript()));
    // The acquisition delay is accepted and only the output delay fails, so the prompt has to name
    // the output delay.
    sdk->failNext(0, "setExternalTriggerOutDelay", 11);
    prompter.prompts.clear();
    ExternalTriggerSettingsDialogProbe::okButton(*dialog)->click();
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_TRUE(prompter.prompts[0].text.contains("触发输出延迟")) << qPrintable(prompter.prompts[0].text);
    prompter.prompts.clear();
    // The scripted failure applied to one call and is used up, so the same entries now go through
    // and the dialog closes.
    ExternalTriggerSettingsDialogProbe::okButton(*dialog)->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(prompter.prompts.isEmpty());
}
