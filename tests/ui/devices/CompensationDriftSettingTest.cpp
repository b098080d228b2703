// The drift-compensation dialog on a simulated spectrometer: reading and writing the
// coefficient, the refusal while an acquisition runs, and the once-a-second temperature
// that "开" starts and "关" stops.
#include "CompensationDriftSettingProbe.h"
#include "devices/spectrometer/CompensationDriftHost.h"
#include "TestSpectrometers.h"
#include "ui/devices/CompensationDriftSetting.h"
#include "ScriptedPrompter.h"
#include "SimulatedSdkFixture.h"
#include "TestSupport.h"
#include "platform/zelsdk/ZelSimDeviceScript.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The workbench as the dialog sees it, with the values a test sets.
class RecordingDriftHost : public CompensationDriftHost
{
public:
    // Key of the device the dialog works on, filled by the fixture once the simulated device is
    // open.
    QString key;
    bool running = false;
    // Both input and output: a test sets it before the dialog opens, and the dialog's radio
    // buttons change it.
    bool live = false;
    float shownCelsius = 0.0f;
    QStringList shownTexts;

    QString currentDeviceKey() const override { return key; }
    bool acquisitionRunning() const override { return running; }
    bool liveTemperatureEnabled() const override { return live; }
    void setLiveTemperatureEnabled(bool on) override { live = on; }
    void showTemperature(float celsius, const QString &text) override
    {
        shownCelsius = celsius;
        // Texts are appended and not replaced, so the length of the list counts the readings shown
        // so far.
        shownTexts << text;
    }
};

// Opens one simulated USB spectrometer before each test and hands its key to the host. The
// prompter is installed in place of real message boxes, so a test can read what would have been
// shown and nothing blocks.
class CompensationDriftSettingTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        // The base comes first, because opening the device needs the simulated SDK that it sets
        // up.
        SimulatedSdkFixture::SetUp();
        Prompter::setInstance(&prompter);
        ZelSimDeviceScript script;
        script.channels = {ZelSimDeviceScript::Channel{"SIM512", "SIB~D001"}};
        script.pixelCount = 512;
        host.key = openUsb(0, script);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with an empty
        // key.
        ASSERT_FALSE(host.key.isEmpty());
    }
    void TearDown() override
    {
        // The registered pointer is to a member of this fixture, so it is withdrawn before the
        // fixture is destroyed.
        Prompter::setInstance(nullptr);
        SimulatedSdkFixture::TearDown();
    }

    ScriptedPrompter prompter;
    RecordingDriftHost host;
};

TEST_F(CompensationDriftSettingTest, ShowsTheDeviceAndItsRows)
{
    CompensationDriftSetting dialog(testSpectrometers(), host);
    EXPECT_EQ(dialog.windowTitle(), QString("温漂控制"));
    EXPECT_EQ(dialog.deviceKey(), host.key);
    QStringList labels;
    // The labels are gathered by text, so the order and the nesting of the layout do not matter
    // here.
    for (QLabel *label : dialog.findChildren<QLabel *>())
        labels << label->text();
    for (const char *text : {"设备:", "实时获取温度:", "温漂系数;"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(labels.contains(host.key));
    EXPECT_EQ(CompensationDriftSettingProbe::getButton(dialog)->text(), QString("获取温漂系数"));
    EXPECT_EQ(CompensationDriftSettingProbe::setButton(dialog)->text(), QString("设置温漂系数"));
    // The host's live switch is false by default, and the dialog must open showing that state.
    EXPECT_TRUE(CompensationDriftSettingProbe::offRadio(dialog)->isChecked());
}

TEST_F(CompensationDriftSettingTest, GetShowsTheCoefficientWithSixSignificantDigits)
{
    struct Row
    {
        double stored;
        const char *shown; // printf's %g
    };
    // With %g, six digits are kept and the exponent picks the form: 0.000123456789 (exponent -4)
    // stays decimal, while -2.25e-5 (exponent -5) and 123456789 (exponent 8, not below 6) switch
    // to scientific.
    for (const Row &row : {Row{1.5, "1.5"}, Row{0.000123456789, "0.000123457"}, Row{-2.25e-5, "-2.25e-05"},
                           Row{123456789.0, "1.23457e+08"}}) {
        sdk->presetSetting(0, 0, "TemperatureCompensatedDrift", row.stored);
        CompensationDriftSetting dialog(testSpectrometers(), host);
        // The old text makes sure that the value compared below was written by the click.
        CompensationDriftSettingProbe::coefficientEdit(dialog)->setText("old");
        CompensationDriftSettingProbe::getButton(dialog)->click();
        EXPECT_EQ(CompensationDriftSettingProbe::coefficientEdit(dialog)->text(), QString(row.shown));
    }
    // A device error reads as 0.
    sdk->failNext(0, "getTemperatureCompensatedDrift", 9);
    CompensationDriftSetting dialog(testSpectrometers(), host);
    CompensationDriftSettingProbe::getButton(dialog)->click();
    // The device still holds 123456789 from the last row, so a 0 here comes from the failed read
    // and not from the stored value. The failure is silent: no prompt follows.
    EXPECT_EQ(CompensationDriftSettingProbe::coefficientEdit(dialog)->text(), QString("0"));
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

TEST_F(CompensationDriftSettingTest, SetSendsTheTypedNumberAndReportsTheDevicesAnswer)
{
    struct Row
    {
        const char *typed;
        const char *sent;
    };
    // Text that is no number, and empty text too, is sent as 0 and reported as a success like any
    // other value; the dialog does not refuse it.
    for (const Row &row : {Row{"0.5", "drift=0.5"}, Row{"-1e-3", "drift=-0.001"}, Row{"abc", "drift=0"}, Row{"", "drift=0"}}) {
        CompensationDriftSetting dialog(testSpectrometers(), host);
        CompensationDriftSettingProbe::coefficientEdit(dialog)->setText(row.typed);
        // Cleared after the dialog is built, so the count below covers only what the click sent.
        sdk->clearCallLog();
        prompter.prompts.clear();
        CompensationDriftSettingProbe::setButton(dialog)->click();
        // Must be fatal: last() on an empty log is not allowed.
        ASSERT_EQ(sdk->callCount("setTemperatureCompensatedDrift", 0), 1);
        EXPECT_EQ(sdk->callLog().last().args, QString(row.sent));
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].title, QString("成功"));
        EXPECT_EQ(prompter.prompts[0].text, QString("参数设置成功！！！"));
    }

    sdk->failNext(0, "setTemperatureCompensatedDrift", 9);
    CompensationDriftSetting dialog(testSpectrometers(), host);
    CompensationDriftSettingProbe::coefficientEdit(dialog)->setText("2");
    prompter.prompts.clear();
    CompensationDriftSettingProbe::setButton(dialog)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, QString("warning"));
    EXPECT_EQ(prompter.prompts[0].title, QString("温漂控制"));
    // The bracket carries the device's error code, here the 9 scripted above.
    EXPECT_EQ(prompter.prompts[0].text, QString("参数设置失败[9]"));
    EXPECT_FALSE(prompter.texts().contains("参数设置成功！！！"));
}

TEST_F(CompensationDriftSettingTest, GetAndSetAreRefusedWhileAnAcquisitionRuns)
{
    // Set before the dialog is built and left on, so both clicks meet a running acquisition.
    host.running = true;
    CompensationDriftSetting dialog(testSpectrometers(), host);
    CompensationDriftSettingProbe::coefficientEdit(dialog)->setText("0.7");
    sdk->clearCallLog();
    for (QPushButton *button : {CompensationDriftSettingProbe::getButton(dialog), CompensationDriftSettingProbe::setButton(dialog)}) {
        prompter.prompts.clear();
        button->click();
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].kind, QString("information"));
        EXPECT_EQ(prompter.prompts[0].title, QString("问题"));
        EXPECT_EQ(prompter.prompts[0].text, QString("正在采集光谱，请先停止采集后再进行操作"));
    }
    // The refusal has to come before any SDK call, not after a failed one: a running acquisition
    // must not be disturbed by a read either.
    EXPECT_TRUE(sdk->callLog().isEmpty());
    // The typed text survives the refusal, so the user can stop the acquisition and try again.
    EXPECT_EQ(CompensationDriftSettingProbe::coefficientEdit(dialog)->text(), QString("0.7"));
}

TEST_F(CompensationDriftSettingTest, TheLiveSwitchStartsAndStopsTheTemperature)
{
    sdk->setTemperature(0, 36.5f);
    host.live = true;
    CompensationDriftSetting dialog(testSpectrometers(), host);
    // Opened with the switch on: "开" is shown, but nothing is read until it is clicked.
    EXPECT_TRUE(CompensationDriftSettingProbe::onRadio(dialog)->isChecked());
    // An id of 0 means that no timer runs.
    EXPECT_EQ(dialog.temperatureTimerId(), 0);
    // A few rounds of the event loop give a reading queued by the constructor the chance to show
    // up.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(CompensationDriftSettingProbe::temperatureLabel(dialog)->text().isEmpty());

    // The button is already checked, so this click emits clicked but not toggled. The start
    // therefore has to hang on the click.
    CompensationDriftSettingProbe::onRadio(dialog)->click();
    EXPECT_TRUE(host.live);
    EXPECT_NE(dialog.temperatureTimerId(), 0);
    // The reading comes from a timer, so the test waits for the label to fill instead of looking
    // at once.
    ASSERT_TRUE(TestSupport::waitFor([&] { return !CompensationDriftSettingProbe::temperatureLabel(dialog)->text().isEmpty(); }));
    EXPECT_EQ(CompensationDriftSettingProbe::temperatureLabel(dialog)->text(), QString("当前温度:36.5℃"));
    ASSERT_FALSE(host.shownTexts.isEmpty());
    EXPECT_EQ(host.shownTexts.last(), QString("当前温度:36.5℃"));
    EXPECT_FLOAT_EQ(host.shownCelsius, 36.5f);

    CompensationDriftSettingProbe::offRadio(dialog)->click();
    EXPECT_FALSE(host.live);
    EXPECT_EQ(dialog.temperatureTimerId(), 0);
    // The count at the moment of switching off; the new device temperature set next would show up
    // in any later reading.
    const int reads = host.shownTexts.size();
    sdk->setTemperature(0, 20.0f);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(host.shownTexts.size(), reads);
    // Switching off leaves the last reading in place: 36.5, not the 20.0 that the device has now.
    EXPECT_EQ(CompensationDriftSettingProbe::temperatureLabel(dialog)->text(), QString("当前温度:36.5℃"));
}

} // namespace
