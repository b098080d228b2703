// The window's device maintenance commands: the drift dialog behind its question, the
// advanced settings behind theirs (and the record the window keeps of them), and the
// parameter-file dialog that F1 opens.
#include "updateInterfaceProbe.h"
#include "CompensationDriftSettingProbe.h"
#include "MainWindowFixture.h"
#include "SpectrumAdvancedSettingDialogProbe.h"

#include "ui/devices/CompensationDriftSetting.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/devices/SpectrumAdvancedSettingDialog.h"
#include "platform/zelsdk/ZelSimDeviceScript.h"
#include "ui/devices/updateInterface.h"
#include "app/WorkbenchState.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include "MainWindowProbe.h"

namespace {

// Runs the window's commands against a simulated SDK with a scripted prompter. Answers and the
// dialog callback are set before a command is triggered; afterwards the recorded prompts show what
// the user would have seen, and in which order.
class DeviceMaintenanceWindowTest : public SimulatedSdkWindowTest
{
protected:
    void SetUp() override
    {
        SimulatedSdkWindowTest::SetUp();
        // Installed after the base SetUp, so hands is the prompter in force when a test opens its
        // window. Prompter gets only the address, and the fixture keeps the object.
        Prompter::setInstance(&hands);
    }

    // Opens the window on one simulated spectrometer and waits until the device panel lists it.
    MainWindow *openWithDevice()
    {
        ZelSimDeviceScript script;
        script.channels = {ZelSimDeviceScript::Channel{"SIM512", "SIB~W001"}};
        script.pixelCount = 512;
        // The device is attached before the window opens, and its listing is awaited because it
        // need not be there when open() returns. Clearing the prompts afterwards lets a test count
        // from zero.
        sdk->attachUsbDevice(0, script);
        MainWindow *w = open();
        EXPECT_TRUE(waitFor([&] { return childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo")->count() == 1; }));
        hands.prompts.clear();
        return w;
    }

    // Questions take their reply from buttonAnswers, choices take an index from choiceAnswers, and
    // a dialog is handed to the hand callback. Each of them is also recorded in prompts with its
    // kind, title and text.
    DialogHandPrompter hands;
};

TEST_F(DeviceMaintenanceWindowTest, TheDriftCommandAsksFirstAndNoOpensNothing)
{
    MainWindow *w = openWithDevice();
    hands.buttonAnswers = {QMessageBox::No};
    w->action("temDriftSettingAct")->trigger();
    // An opened dialog would be recorded as a second prompt, so a size of 1 proves that No stopped
    // the command.
    ASSERT_EQ(hands.prompts.size(), 1);
    EXPECT_EQ(hands.prompts[0].kind, QString("question"));
    EXPECT_EQ(hands.prompts[0].title, QString("设置温度偏移补偿"));
    EXPECT_EQ(hands.prompts[0].text, QString("如果您的光谱仪不支持温漂设置，会造成软件卡顿，确认继续？"));
}

TEST_F(DeviceMaintenanceWindowTest, TheDriftDialogDrivesTheWindowsLiveTemperature)
{
    MainWindow *w = openWithDevice();
    sdk->setTemperature(0, 41.25f);
    hands.buttonAnswers = {QMessageBox::Yes};
    QString key;
    // Runs while trigger() is still executing, so it must be set beforehand. A failed ASSERT
    // leaves only the lambda; key then stays empty and the comparison after the trigger fails too.
    hands.hand = [&](QDialog *dialog) {
        auto *drift = qobject_cast<CompensationDriftSetting *>(dialog);
        ASSERT_TRUE(drift);
        key = drift->deviceKey();
        CompensationDriftSettingProbe::onRadio(*drift)->click();
        // The reading arrives some time after the click, so the status line and the state are
        // compared only once the dialog's label has text.
        ASSERT_TRUE(waitFor([&] { return !CompensationDriftSettingProbe::temperatureLabel(*drift)->text().isEmpty(); }));
        EXPECT_EQ(MainWindowProbe(w).statusLine().temperatureLabel()->text(), QString("当前温度:41.25℃"));
        EXPECT_FLOAT_EQ(MainWindowProbe(w).workbenchState().deviceTemperature(), 41.25f);
    };
    w->action("temDriftSettingAct")->trigger();
    ASSERT_EQ(hands.prompts.size(), 2);
    EXPECT_EQ(hands.prompts[1].kind, QString("dialog"));
    EXPECT_EQ(hands.prompts[1].title, QString("温漂控制"));
    EXPECT_EQ(key, panelsOf(w).devicePanel->selectedDeviceKey());
    // The switch outlives the dialog.
    EXPECT_TRUE(MainWindowProbe(w).workbenchState().showDeviceTemperature());
}

TEST_F(DeviceMaintenanceWindowTest, AdvancedSettingsNeedADeviceAndAYes)
{
    MainWindow *w = open();
    // trigger() does nothing on a disabled QAction, and no device is listed here, so the action is
    // enabled by hand to reach the command's own check.
    w->action("spectrumAdvancedSettingAct")->setEnabled(true);
    w->action("spectrumAdvancedSettingAct")->trigger();
    ASSERT_EQ(hands.prompts.size(), 1);
    EXPECT_EQ(hands.prompts[0].title, QString("未发现设备"));
    EXPECT_EQ(hands.prompts[0].text, QString("没有找到合适的光谱仪器设备"));

    // A listed key is enough to pass the device check, although no such device is attached. Answer
    // 1 picks the second button, "否", so the question stays the only prompt.
    childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo")->addItem("SIM512-NONE");
    hands.prompts.clear();
    hands.choiceAnswers = {1};
    w->action("spectrumAdvancedSettingAct")->trigger();
    ASSERT_EQ(hands.prompts.size(), 1);
    EXPECT_EQ(hands.prompts[0].kind, QString("choice"));
    EXPECT_EQ(hands.prompts[0].title, QString("问题"));
    EXPECT_EQ(hands.prompts[0].text, QString("请确认设备支持高级设置,否则会造成卡顿,是否继续操作?"));
    EXPECT_EQ(hands.choiceButtons, (QStringList{"是", "否"}));
}

TEST_F(DeviceMaintenanceWindowTest, TheWindowKeepsTheRecordTheAdvancedSettingsAnnounce)
{
    MainWindow *w = openWithDevice();
    // The two values differ, so a mix-up of the boxcar and gain fields would show in the record.
    sdk->presetSetting(0, 0, "BoxcarMode", 2);
    sdk->presetSetting(0, 0, "AnalogGain", 3);
    QString key;
    hands.hand = [&](QDialog *dialog) {
        auto *advanced = qobject_cast<SpectrumAdvancedSettingDialog *>(dialog);
        ASSERT_TRUE(advanced);
        // Copied out here because the dialog deletes itself on close and must not be touched after
        // the trigger.
        key = advanced->deviceKey();
        EXPECT_TRUE(advanced->testAttribute(Qt::WA_DeleteOnClose));
        EXPECT_EQ(advanced->parent(), w);
        SpectrumAdvancedSettingDialogProbe::readButton(*advanced)->click();
    };
    hands.choiceAnswers = {0};
    w->action("spectrumAdvancedSettingAct")->trigger();
    ASSERT_EQ(hands.prompts.size(), 2);
    EXPECT_EQ(hands.prompts[1].kind, QString("dialog"));
    EXPECT_EQ(hands.prompts[1].title, QString("光谱仪高级设置"));
    EXPECT_EQ(key, panelsOf(w).devicePanel->selectedDeviceKey());
    EXPECT_EQ(MainWindowProbe(w).workbenchState().advancedSetting().op_boxcar, 2);
    EXPECT_EQ(MainWindowProbe(w).workbenchState().advancedSetting().analog_gain, 3);
}

TEST_F(DeviceMaintenanceWindowTest, F1OpensTheParameterFileDialogOverTheListedDevices)
{
    MainWindow *w = openWithDevice();
    QStringList offered;
    // Starts as the window, so the final nullptr check can pass only if the callback ran and found
    // a dialog without a parent.
    QObject *parent = w;
    hands.hand = [&](QDialog *dialog) {
        auto *parameters = qobject_cast<updateInterface *>(dialog);
        ASSERT_TRUE(parameters);
        parent = parameters->parent();
        for (int i = 0; i < updateInterfaceProbe::deviceCombo(*parameters)->count(); ++i)
            offered << updateInterfaceProbe::deviceCombo(*parameters)->itemText(i);
        EXPECT_TRUE(parameters->isModal());
    };
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack and the prompts can be checked at once.
    QCoreApplication::sendEvent(w, &f1);
    ASSERT_EQ(hands.prompts.size(), 1);
    EXPECT_EQ(hands.prompts[0].kind, QString("dialog"));
    EXPECT_EQ(offered, panelsOf(w).devicePanel->listedDeviceKeys());
    EXPECT_EQ(parent, nullptr);
}

} // namespace
