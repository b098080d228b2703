/*
 * Exercises the advanced-settings dialog of a spectrometer against a simulated SDK, with scripted
 * answers in place of message boxes and a sandboxed settings store. A test opens a dialog on the
 * device from SetUp, reaches its private widgets through the probe class and then checks three
 * places: the dialog's pending and loaded records, the calls logged by the simulated SDK, and the
 * prompts recorded by the prompter. Device state is planted with presetSetting() and failures with
 * failNext() before the click that meets them. Tests usually clear the call log just before an
 * action, because it also holds calls from earlier steps.
 */
#include <QCoreApplication>
#include "SpectrumAdvancedSettingDialogProbe.h"
#include <QTranslator>
#include "app/Translation.h"
#include "TestSpectrometers.h"
// The advanced-settings dialog on a simulated spectrometer: the page a new dialog shows,
// a load from the device, what its widgets put into the pending record, the changes that
// reach the device at once, the bottom buttons and the device clock.
#include "app/ConfigManager.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"
#include "ui/devices/SpectrumAdvancedSettingDialog.h"
#include "platform/zelsdk/ZelSimDeviceScript.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>

#include <QScrollBar>

#include <QScrollArea>

#include <QScreen>

#include <QGuiApplication>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTime>

#include <memory>

namespace {

// Holds one open device, whose key the tests pass to each dialog. Several dialogs may be built on
// the same key within a test, so what one of them stores or sends is the starting state of the
// next.
class SpectrumAdvancedSettingDialogTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        // The sandbox and the prompter are in place before the device is opened, so nothing from
        // this point on can reach a real settings directory or a real message box.
        sandbox = std::make_unique<SettingsSandbox>("advanced-dialog");
        Prompter::setInstance(&prompter);
        key = open(0, "SIB~A001");
    }
    void TearDown() override
    {
        // The global prompter pointer refers to a member of this fixture, so it is cleared before
        // the fixture goes away. The sandbox is released last, which keeps the settings store
        // alive while the base class tears down.
        Prompter::setInstance(nullptr);
        SimulatedSdkFixture::TearDown();
        sandbox.reset();
    }

    // Opens a simulated USB device with a single channel of 512 pixels. The caller picks the slot
    // and the serial number; the channel name and pixel count are the same for each device, so two
    // devices opened here differ only in slot and serial.
    QString open(int index, const QByteArray &serial)
    {
        ZelSimDeviceScript script;
        script.channels = {ZelSimDeviceScript::Channel{"SIM512", serial}};
        script.pixelCount = 512;
        return openUsb(index, script);
    }

    // Reduces the SDK call log to the calls whose name starts with "set", in the order they were
    // made, as "method args". Reads are dropped, and trimming removes the trailing blank of a call
    // without arguments. The device slot is not part of the text, so calls to different devices
    // would look alike.
    QStringList sentSettings() const
    {
        QStringList sent;
        for (const SdkCall &call : sdk->callLog())
            if (call.method.startsWith("set"))
                sent << (call.method + " " + call.args).trimmed();
        return sent;
    }

    // The path is computed on each call from the sandbox's current store, so it remains usable
    // after a restart().
    QString deviceIni() const { return sandbox->store()->getDeviceDir(key) + "/device.ini"; }

    std::unique_ptr<SettingsSandbox> sandbox;
    ScriptedPrompter prompter;
    QString key;
};

TEST_F(SpectrumAdvancedSettingDialogTest, ANewDialogWithoutStoredSettingsShowsTheDefaults)
{
    SpectrumAdvancedSettingDialog dialog(testSpectrometers(), key);
    EXPECT_EQ(dialog.windowTitle(), QString("光谱仪高级设置"));
    // 450 x 800, or as tall as the screen lets it be.
    const int screenHeight = QGuiApplication::primaryScreen()->availableGeometry().height();
    EXPECT_GE(dialog.width(), 450);
    // The dialog gives way to a low screen by keeping 48 pixels free: a screen with 600 available
    // rows gives min(800, 552) = 552, one with 900 gives 800.
    EXPECT_EQ(dialog.height(), std::min(800, screenHeight - 48));
    EXPECT_TRUE(SpectrumAdvancedSettingDialogProbe::autobasingRadios(dialog)[1]->isChecked()); // 软件
    EXPECT_EQ(SpectrumAdvancedSettingDialogProbe::autobasingRadios(dialog)[1]->text(), QString("软件"));
    EXPECT_TRUE(SpectrumAdvancedSettingDialogProbe::stretchRadios(dialog)[0]->isChecked());    // 硬件
    EXPECT_TRUE(SpectrumAdvancedSettingDialogProbe::boxcarRadios(dialog)[0]->isChecked());
    // The mask widths hold 10 even while their switches are off. These numbers matter, because an
    // apply sends both widths together: ticking only the right mask later still sends left=10.
    for (QSpinBox *spin : {SpectrumAdvancedSettingDialogProbe::leftMaskSpin(dialog), SpectrumAdvancedSettingDialogProbe::rightMaskSpin(dialog)}) {
        EXPECT_EQ(spin->value(), 10);
        EXPECT_FALSE(spin->isEnabled());
    }
    EXPECT_FALSE(SpectrumAdvancedSettingDialogProbe::leftMaskCheck(dialog)->isChecked());
    EXPECT_FALSE(SpectrumAdvancedSettingDialogProbe::rightMaskCheck(dialog)->isChecked());
    // As with the masks, the disabled factors are real values: ticking only the odd channel sends
    // 1024 for the even one as well.
    for (QSpinBox *spin : {SpectrumAdvancedSettingDialogProbe::oddSpin(dialog), SpectrumAdvancedSettingDialogProbe::evenSpin(dialog)}) {
        EXPECT_EQ(spin->value(), 1024);
        EXPECT_FALSE(spin->isEnabled());
    }
    EXPECT_FALSE(SpectrumAdvancedSettingDialogProbe::oddCheck(dialog)->isChecked());
    EXPECT_FALSE(SpectrumAdvancedSettingDialogProbe::evenCheck(dialog)->isChecked());
    EXPECT_TRUE(SpectrumAdvancedSettingDialogProbe::laserOffRadio(dialog)->isChecked());
    EXPECT_FALSE(SpectrumAdvancedSettingDialogProbe::laserOnRadio(dialog)->isChecked());
    EXPECT_FALSE(SpectrumAdvancedSettingDialogProbe::laserClockSpin(dialog)->isEnabled());
    EXPECT_EQ(SpectrumAdvancedSettingDialogProbe::portCombo(dialog)->currentText(), QString("1"));
    EXPECT_EQ(SpectrumAdvancedSettingDialogProbe::baudCombo(dialog)->currentText(), QString("115200"));
    EXPECT_FALSE(SpectrumAdvancedSettingDialogProbe::baudCombo(dialog)->isEditable());
    // These groups start with no radio checked at all, unlike the mode groups above. The radio's
    // text is streamed into the failure message, since the loop would otherwise not tell which one
    // was checked.
    for (QRadioButton *radio : {SpectrumAdvancedSettingDialogProbe::analogGainRadios(dialog)[0], SpectrumAdvancedSettingDialogProbe::analogGainRadios(dialog)[1], SpectrumAdvancedSettingDialogProbe::analogGainRadios(dialog)[2],
                                SpectrumAdvancedSettingDialogProbe::analogGainRadios(dialog)[3], SpectrumAdvancedSettingDialogProbe::balanceGainRadios(dialog)[0], SpectrumAdvancedSettingDialogProbe::balanceGainRadios(dialog)[1],
                                SpectrumAdvancedSettingDialogProbe::ttlRadio(dialog), SpectrumAdvancedSettingDialogProbe::rs232Radio(dialog)})
        EXPECT_FALSE(radio->isChecked()) << radio->text().toStdString();
    EXPECT_FALSE(dialog.isModified());
    // Only the KM7085 sensor has the upper two internal gains; the pixel binning box is hidden.
    EXPECT_TRUE(SpectrumAdvancedSettingDialogProbe::balanceGainRadios(dialog)[2]->isHidden());
    EXPECT_TRUE(SpectrumAdvancedSettingDialogProbe::balanceGainRadios(dialog)[3]->isHidden());
    // isHidden() is used because the dialog was never shown: isVisible() would be false for each
    // child, while isHidden() is true only for those hidden explicitly.
    EXPECT_FALSE(SpectrumAdvancedSettingDialogProbe::balanceGainRadios(dialog)[1]->isHidden());
    EXPECT_TRUE(SpectrumAdvancedSettingDialogProbe::pixelBinningCombo(dialog)->isHidden());
    EXPECT_EQ(SpectrumAdvancedSettingDialogProbe::slidingRadio(dialog)->toolTip(),
              QString("适合实时或连续数据流的平滑处理。使用一个固定长度的队列来维持最近的 N 次数据，每次新数据到来就淘汰最旧数据然后计算平均"));

    // A second device whose serial starts with SII instead of SIB. Its dialog offers the upper two
    // gains, so the choice is made per device and not once for the program.
    const QString km7085 = open(1, "SII~A002");
    SpectrumAdvancedSettingDialog upper(testSpectrometers(), km7085);
    EXPECT_FALSE(SpectrumAdvancedSettingDialogProbe::balanceGainRadios(upper)[2]->isHidden());
    EXPECT_FALSE(SpectrumAdvancedSettingDialogProbe::balanceGainRadios(upper)[3]->isHidden());
}

// A screen less tall than the dialog: the settings scroll and the buttons stay on the screen.
TEST_F(SpectrumAdvancedSettingDialogTest, OnALowScreenTheButtonsStayInView)
{
    // The check is repeated in two languages because text lengths change the width of the columns
    // and with it the need for a horizontal scroll bar.
    for (int language : {1, 3}) {
        SCOPED_TRACE(language);
        QTranslator translator;
        ASSERT_TRUE(Translation::load(translator, language));
        // Installed before the dialog is built, since a translated text is looked up at the moment
        // it is requested.
        QCoreApplication::installTranslator(&translator);
        SpectrumAdvancedSettingDialog dialog(testSpectrometers(), key);
        // Layout positions and scroll bar visibility settle only once the dialog is shown and its
        // events have been processed; the geometry checks below depend on both.
        dialog.show();
        QApplication::processEvents();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // A precondition of the test, not a property of the dialog: on a screen of 800 rows or
        // more there would be no need to scroll, and the checks below would prove nothing.
        ASSERT_LT(screen.height(), 800) << "the test screen is tall enough for the whole dialog";
        EXPECT_LE(dialog.frameGeometry().height(), screen.height());
        for (QPushButton *button : {SpectrumAdvancedSettingDialogProbe::readButton(dialog), SpectrumAdvancedSettingDialogProbe::applyButton(dialog), SpectrumAdvancedSettingDialogProbe::okButton(dialog), SpectrumAdvancedSettingDialogProbe::cancelButton(dialog)}) {
            // The button may sit inside nested containers, so its corner is mapped to dialog
            // coordinates first. contains() then requires the whole button, not just a corner, to
            // lie inside the dialog.
            const QRect inDialog(button->mapTo(&dialog, QPoint(0, 0)), button->size());
            EXPECT_TRUE(dialog.rect().contains(inDialog)) << button->text().toStdString();
        }
        auto *scroll = dialog.findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
        // Only the height scrolls: every column of the settings is in view, in every language.
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        QCoreApplication::removeTranslator(&translator);
    }
}

TEST_F(SpectrumAdvancedSettingDialogTest, TheStoredClockIsShownAndKeptByAnUntouchedApply)
{
    SPECTRUM_ADVANCED_SETTING stored;
    // The record is read before it is changed, so all fields except the two laser ones go back
    // exactly as the store supplied them.
    sandbox->store()->getAdvancedSetting(stored, key);
    stored.grace_laser_enable = true;
    stored.grace_laser_clock_Hz = 250;
    sandbox->store()->setAdvancedSetting(stored, key);

    SpectrumAdvancedSettingDialog dialog(testSpectrometers(), key);
    EXPECT_TRUE(SpectrumAdvancedSettingDialogProbe::laserOnRadio(dialog)->isChecked());
    EXPECT_TRUE(SpectrumAdvancedSettingDialogProbe::laserClockSpin(dialog)->isEnabled());
    EXPECT_EQ(SpectrumAdvancedSettingDialogProbe::laserClockSpin(dialog)->value(), 250);
    EXPECT_EQ(dialog.pendingSetting().grace_laser_clock_Hz, 250);
    // An unrelated change gives the apply something to do. Only the odd/even call may follow: the
    // laser clock is the same in the pending and the loaded record, so it is not sent.
    SpectrumAdvancedSettingDialogProbe::oddCheck(dialog)->setChecked(true);
    sdk->clearCallLog();
    SpectrumAdvancedSettingDialogProbe::applyButton(dialog)->click();
    EXPECT_EQ(sentSettings(), QStringList{"setOddEvenAdjustConfig a=1024 b=1024 c=1 d=0"});
    SPECTRUM_ADVANCED_SETTING after;
    // Read back through the store that restart() returns, so the check covers what was persisted
    // rather than what the dialog still holds.
    sandbox->restart()->getAdvancedSetting(after, key);
    EXPECT_EQ(after.grace_laser_clock_Hz, 250);
}

TEST_F(SpectrumAdvancedSettingDialogTest, ALoadFromTheDeviceFillsThePageAndAnnouncesDifferingModes)
{
    // The presets are in the device's own numbering, which is not always the radio index: boxcar
    // mode 2 is radio 1 and mode 0 is radio 2, whereas analog gain 2 is simply radio 2.
    sdk->presetSetting(0, 0, "BoxcarMode", 2);
    sdk->presetSetting(0, 0, "DataStretchMode", 1);
    sdk->presetSetting(0, 0, "AnalogGain", 2);
    sdk->presetSetting(0, 0, "4402Balance", 1);
    sdk->presetSetting(0, 0, "SpectralPixelOcclusion", QVariantList{4, 6, 1, 1});
    sdk->presetSetting(0, 0, "OddEvenAdjustConfig", QVariantList{900, 1100, 1, 0});
    sdk->presetSetting(0, 0, "24PinSerialType", 1);
    // The baud rate is kept per serial port, so the preset names port 1, the one the page shows by
    // default.
    sdk->presetSetting(0, 0, "SerialPortBaudrate/1", 57600u);
    sdk->presetSetting(0, 0, "LowpassFilterEnable", 1);
    sdk->presetSetting(0, 0, "AverageMode", 1);
    sdk->presetSetting(0, 0, "TimeBinningMode", 2);
    // Auto-basing is set through the manager instead of a preset. Status 2 corresponds to radio 1,
    // checked below.
    ASSERT_EQ(manager->setAutoBasingStatus(key, 2), 0);

    SpectrumAdvancedSettingDialog dialog(testSpectrometers(), key);
    QSignalSpy announced(&dialog, &SpectrumAdvancedSettingDialog::SettingApply);
    SpectrumAdvancedSettingDialogProbe::readButton(dialog)->click();
    ASSERT_EQ(announced.count(), 1);
    // takeFirst() also empties the spy, which is why a count of 0 at the end of the test means
    // that the second load announced nothing.
    const auto record = announced.takeFirst().at(0).value<SPECTRUM_ADVANCED_SETTING>();
    EXPECT_EQ(record.op_boxcar, 2);
    EXPECT_EQ(record.analog_gain, 2);

    EXPECT_TRUE(SpectrumAdvancedSettingDialogProbe::boxcarRadios(dialog)[1]->isChecked());
    EXPECT_TRUE(SpectrumAdvancedSettingDialogProbe::stretchRadios(dialog)[0]->isChecked());
    EXPECT_TRUE(SpectrumAdvancedSettingDialogProbe::autobasingRadios(dialog)[1]->isChecked());
    EXPECT_TRUE(SpectrumAdvancedSettingDialogProbe::analogGainRadios(dialog)[2]->isChecked());
    EXPECT_TRUE(SpectrumAdvancedSettingDialogProbe::balanceGainRadios(dialog)[1]->isChecked());
    EXPECT_TRUE(SpectrumAdvancedSettingDialogProbe::leftMaskCheck(dialog)->isChecked());
    EXPECT_EQ(SpectrumAdvancedSettingDialogProbe::leftMaskSpin(dialog)->value(), 4);
    EXPECT_TRUE(SpectrumAdvancedSettingDialogProbe::rightMaskSpin(dialog)->isEnabled());
    EXPECT_EQ(SpectrumAdvancedSettingDialogProbe::rightMaskSpin(dialog)->value(), 6);
    EXPECT_TRUE(SpectrumAdvancedSettingDialogProbe::oddCheck(dialog)->isChecked());
    EXPECT_EQ(SpectrumAdvancedSettingDialogProbe::oddSpin(dialog)->value(), 900);
    // The even switch is off, yet its factor from the device is still shown: 1100 replaces the
    // default 1024.
    EXPECT_FALSE(SpectrumAdvancedSettingDialogProbe::evenCheck(dialog)->isChecked());
    EXPECT_EQ(SpectrumAdvancedSettingDialogProbe::evenSpin(dialog)->value(), 1100);
    EXPECT_TRUE(SpectrumAdvancedSettingDialogProbe::ttlRadio(dialog)->isChecked());
    EXPECT_EQ(SpectrumAdvancedSettingDialogProbe::baudCombo(dialog)->currentText(), QString("57600"));
    EXPECT_TRUE(SpectrumAdvancedSettingDialogProbe::lowpassCheck(dialog)->isChecked());
    EXPECT_TRUE(SpectrumAdvancedSettingDialogProbe::resamplingRadio(dialog)->isChecked());
    // Time binning mode 2 is combo index 1. A change of this combo by the operator is sent at
    // once, so filling the page from the device has to avoid triggering that same write.
    EXPECT_EQ(SpectrumAdvancedSettingDialogProbe::timeBinningCombo(dialog)->currentIndex(), 1);
    // Both records agree after a load although the dialog counts as modified just below.
    // isModified() is therefore more than a comparison of these two records.
    EXPECT_TRUE(AdvancedDeviceSettings::sameSettings(dialog.pendingSetting(), dialog.loadedSetting()));
    // The switches the load made are the operator's to save.
    EXPECT_TRUE(dialog.isModified());
    // The averaging and binning shown were not sent back.
    EXPECT_EQ(sdk->callCount("setAverageMode", 0), 0);
    EXPECT_EQ(sdk->callCount("setTimeBinningMode", 0), 0);

    // A device whose modes are the stored ones: nothing to announce.
    sdk->presetSetting(0, 0, "BoxcarMode", 1);
    // Only the boxcar mode was put back. The other presets are still on the device, and they do
    // not cause an announcement on this load.
    SpectrumAdvancedSettingDialogProbe::readButton(dialog)->click();
    EXPECT_EQ(announced.count(), 0);
}

TEST_F(SpectrumAdvancedSettingDialogTest, WidgetsFillThePendingRecordThatApplySends)
{
    SpectrumAdvancedSettingDialog dialog(testSpectrometers(), key);
    SpectrumAdvancedSettingDialogProbe::boxcarRadios(dialog)[2]->click();           // 禁用
    SpectrumAdvancedSettingDialogProbe::analogGainRadios(dialog)[3]->click();       // 四档
    SpectrumAdvancedSettingDialogProbe::rs232Radio(dialog)->click();
    // Port and baud rate travel in one call, so changing the port alone also sends the untouched
    // 115200.
    SpectrumAdvancedSettingDialogProbe::portCombo(dialog)->setCurrentText("7");
    SpectrumAdvancedSettingDialogProbe::laserOnRadio(dialog)->click();
    EXPECT_TRUE(SpectrumAdvancedSettingDialogProbe::laserClockSpin(dialog)->isEnabled());
    SpectrumAdvancedSettingDialogProbe::laserClockSpin(dialog)->setValue(1000);
    // Only the right mask is switched on. In the expected call a and b are the left and right
    // switches, hence a=0 b=1 next to left=10 right=33.
    SpectrumAdvancedSettingDialogProbe::rightMaskCheck(dialog)->setChecked(true);
    EXPECT_TRUE(SpectrumAdvancedSettingDialogProbe::rightMaskSpin(dialog)->isEnabled());
    SpectrumAdvancedSettingDialogProbe::rightMaskSpin(dialog)->setValue(33);
    SpectrumAdvancedSettingDialogProbe::floatDataCheck(dialog)->setChecked(true);
    EXPECT_TRUE(dialog.isModified());
    // Drops what opening the device and building the dialog logged, so the list below holds only
    // the calls made by the apply.
    sdk->clearCallLog();
    SpectrumAdvancedSettingDialogProbe::applyButton(dialog)->click();
    // The comparison includes the order, which is the dialog's own and not that of the clicks: the
    // float box was ticked after the mask, yet setDataType goes out before
    // setSpectralPixelOcclusion.
    EXPECT_EQ(sentSettings(), (QStringList{"setBoxcarMode mode=0", "setAnalogGain gain=3", "set24PinSerialType type=2",
                                           "setSerialPortBaudrate port=7 baud=115200", "setGraceLaserEnable on=1",
                                           "setGraceLaserClockHz hz=1000", "setDataType type=1",
                                           "setSpectralPixelOcclusion left=10 right=33 a=0 b=1"}));
    EXPECT_FALSE(dialog.isModified());
    EXPECT_TRUE(prompter.prompts.isEmpty());
    // Applied: a second apply has nothing to send.
    sdk->clearCallLog();
    SpectrumAdvancedSettingDialogProbe::applyButton(dialog)->click();
    EXPECT_TRUE(sentSettings().isEmpty());
}

TEST_F(SpectrumAdvancedSettingDialogTest, LowestGainsAfterAStoredLoadSendNothing)
{
    SpectrumAdvancedSettingDialog dialog(testSpectrometers(), key);
    // No gain radio is checked at the start, so these clicks do change the page. They still send
    // nothing, because the lowest level equals what the record already holds.
    SpectrumAdvancedSettingDialogProbe::analogGainRadios(dialog)[0]->click();
    SpectrumAdvancedSettingDialogProbe::balanceGainRadios(dialog)[0]->click();
    sdk->clearCallLog();
    SpectrumAdvancedSettingDialogProbe::applyButton(dialog)->click();
    EXPECT_TRUE(sentSettings().isEmpty());
    // device.ini may exist for other reasons, so a missing file and a file without an "advanced"
    // group both count as nothing stored.
    EXPECT_FALSE(QFile::exists(deviceIni()) && QSettings(deviceIni(), QSettings::IniFormat).childGroups().contains("advanced"));
}

TEST_F(SpectrumAdvancedSettingDialogTest, ARefusedSettingIsReportedAndSentAgain)
{
    SpectrumAdvancedSettingDialog dialog(testSpectrometers(), key);
    SpectrumAdvancedSettingDialogProbe::stretchRadios(dialog)[1]->click();
    SpectrumAdvancedSettingDialogProbe::oddCheck(dialog)->setChecked(true);
    // Each failNext() covers a single call: the second apply below sends the same two settings and
    // meets no failure.
    sdk->failNext(0, "setDataStretchMode", 9);
    sdk->failNext(0, "setOddEvenAdjustConfig", 9);
    SpectrumAdvancedSettingDialogProbe::applyButton(dialog)->click();
    // Both refusals are gathered into one warning that names the settings, and the first refusal
    // does not stop the second setting from being tried.
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, QString("warning"));
    EXPECT_EQ(prompter.prompts[0].title, QString("光谱仪高级设置"));
    EXPECT_EQ(prompter.prompts[0].text, QString("以下设置写入设备失败：拉伸、奇偶通道效应调整"));
    // A refused value stays out of the loaded record: loaded 1 against pending 2 is the difference
    // that makes the next apply send the setting again.
    EXPECT_EQ(dialog.loadedSetting().op_stretch, 1);
    EXPECT_EQ(dialog.pendingSetting().op_stretch, 2);
    sdk->clearCallLog();
    SpectrumAdvancedSettingDialogProbe::applyButton(dialog)->click();
    EXPECT_EQ(sentSettings(), (QStringList{"setDataStretchMode mode=2", "setOddEvenAdjustConfig a=1024 b=1024 c=1 d=0"}));
    EXPECT_EQ(prompter.prompts.size(), 1);
}

TEST_F(SpectrumAdvancedSettingDialogTest, PortAndBaudTextsThatAreNoNumbersAreReplaced)
{
    // The temporary QSettings writes its file when it is destroyed at the end of the statement.
    // The restart afterwards lets the store pick up the flag before the dialog decides whether the
    // baud rate box is editable.
    QSettings(sandbox->dataDir() + "/soft.ini", QSettings::IniFormat).setValue("baudrate_editable", true);
    sandbox->restart();
    SpectrumAdvancedSettingDialog dialog(testSpectrometers(), key);
    ASSERT_TRUE(SpectrumAdvancedSettingDialogProbe::baudCombo(dialog)->isEditable());
    SpectrumAdvancedSettingDialogProbe::portCombo(dialog)->setEditText("x");
    EXPECT_EQ(SpectrumAdvancedSettingDialogProbe::portCombo(dialog)->currentText(), QString("1"));
    EXPECT_EQ(dialog.pendingSetting().serial_port, 1);
    SpectrumAdvancedSettingDialogProbe::portCombo(dialog)->setEditText("260"); // only the low 8 bits are exchanged
    // 260 is 256 + 4, so 4 is what remains in the low 8 bits.
    EXPECT_EQ(dialog.pendingSetting().serial_port, 4);
    SpectrumAdvancedSettingDialogProbe::baudCombo(dialog)->setEditText("fast");
    EXPECT_EQ(SpectrumAdvancedSettingDialogProbe::baudCombo(dialog)->currentText(), QString("115200"));
    // A number missing from the usual choices is accepted as typed; only text that is not a number
    // falls back to 115200.
    SpectrumAdvancedSettingDialogProbe::baudCombo(dialog)->setEditText("921600");
    EXPECT_EQ(dialog.pendingSetting().baudrate, 921600u);
    EXPECT_TRUE(dialog.isModified());
}

TEST_F(SpectrumAdvancedSettingDialogTest, AveragingAndBinningReachTheDeviceAtOnce)
{
    SpectrumAdvancedSettingDialog dialog(testSpectrometers(), key);
    sdk->clearCallLog();
    SpectrumAdvancedSettingDialogProbe::resamplingRadio(dialog)->click();
    EXPECT_EQ(sentSettings(), QStringList{"setAverageMode mode=1"});
    SpectrumAdvancedSettingDialogProbe::timeBinningCombo(dialog)->setCurrentIndex(1);
    // The log was not cleared after the averaging click, so only its last entry belongs to the
    // combo.
    EXPECT_EQ(sentSettings().last(), QString("setTimeBinningMode mode=2"));
    EXPECT_TRUE(prompter.prompts.isEmpty());

    struct Row
    {
        QComboBox *combo;
        const char *method;
        const char *warning;
    };
    for (const Row &row : {Row{SpectrumAdvancedSettingDialogProbe::timeBinningCombo(dialog), "setTimeBinningMode", "时间Binning修改失败!"},
                           Row{SpectrumAdvancedSettingDialogProbe::pixelBinningCombo(dialog), "setPixelBinningMode", "像素Binning修改失败!"}}) {
        // Starts from index 0 so that the later step to 1 is a real change. For the time combo
        // this reset is itself sent to the device, so the log is cleared and the failure armed
        // only afterwards; otherwise the reset would use the failure up.
        row.combo->setCurrentIndex(0);
        prompter.prompts.clear();
        sdk->clearCallLog();
        sdk->failNext(0, row.method, 9);
        row.combo->setCurrentIndex(1);
        // A refused change puts the combo back to its former index. The call count of 1 shows that
        // this step back is not sent to the device in turn.
        EXPECT_EQ(row.combo->currentIndex(), 0);
        EXPECT_EQ(sdk->callCount(row.method, 0), 1);
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].title, QString("警告"));
        EXPECT_EQ(prompter.prompts[0].text, QString(row.warning));
    }
}

TEST_F(SpectrumAdvancedSettingDialogTest, OkAsksOnlyWhenSomethingChanged)
{
    {
        // An untouched dialog is accepted without a question and leaves no "advanced" group
        // behind.
        SpectrumAdvancedSettingDialog dialog(testSpectrometers(), key);
        SpectrumAdvancedSettingDialogProbe::okButton(dialog)->click();
        EXPECT_TRUE(prompter.prompts.isEmpty());
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        EXPECT_FALSE(QFile::exists(deviceIni()) && QSettings(deviceIni(), QSettings::IniFormat).childGroups().contains("advanced"));
    }
    // The answer is an index into the prompt's buttons: 0 is 是 and 1 is 否. The refusal runs first
    // and sends nothing, so the second round still has an unsaved change to ask about.
    for (const int answer : {1, 0}) { // 否, then 是
        SpectrumAdvancedSettingDialog dialog(testSpectrometers(), key);
        SpectrumAdvancedSettingDialogProbe::lowpassCheck(dialog)->setChecked(true);
        prompter.prompts.clear();
        prompter.choiceAnswers = {answer};
        sdk->clearCallLog();
        SpectrumAdvancedSettingDialogProbe::okButton(dialog)->click();
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].title, QString("问题"));
        EXPECT_EQ(prompter.prompts[0].text, QString("修改未保存是否立即保存！"));
        EXPECT_EQ(prompter.choiceButtons, (QStringList{"是", "否"}));
        // Only 是 sends the change, but both answers close the dialog as accepted.
        EXPECT_EQ(sentSettings(), answer == 0 ? QStringList{"setLowpassFilterEnable on=1"} : QStringList());
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    }
    SpectrumAdvancedSettingDialog dialog(testSpectrometers(), key);
    SpectrumAdvancedSettingDialogProbe::lowpassCheck(dialog)->setChecked(true);
    prompter.prompts.clear();
    sdk->clearCallLog();
    // Cancel drops the edit without asking, unlike OK.
    SpectrumAdvancedSettingDialogProbe::cancelButton(dialog)->click();
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_TRUE(sentSettings().isEmpty());
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
}

TEST_F(SpectrumAdvancedSettingDialogTest, TheDeviceClockIsReadAndSet)
{
    SpectrumAdvancedSettingDialog dialog(testSpectrometers(), key);
    sdk->presetSetting(0, 0, "DeviceRTCtime", QVariantList{2024, 3, 5, 9, 7, 2});
    SpectrumAdvancedSettingDialogProbe::readClockButton(dialog)->click();
    // Month, day, hour, minute and second are padded to two digits, so the preset 3, 5, 9, 7, 2
    // appears as 03/05 and 09:07.02.
    EXPECT_EQ(SpectrumAdvancedSettingDialogProbe::clockLabel(dialog)->text(), QString::fromUtf8("2024/03/05\u201409:07.02"));
    sdk->failNext(0, "getDeviceRTCtime", 9);
    SpectrumAdvancedSettingDialogProbe::readClockButton(dialog)->click();
    // A failed read replaces the earlier time, so an old value cannot pass for a fresh one. It
    // raises no prompt either, which the empty prompt list further down confirms.
    EXPECT_EQ(SpectrumAdvancedSettingDialogProbe::clockLabel(dialog)->text(), QString("No Supprot"));

    // A fixed clock replaces the computer's own, so the arguments sent to the device can be
    // compared exactly.
    dialog.setLocalClock([] { return QDateTime(QDate(2026, 12, 18), QTime(14, 5, 9)); });
    sdk->clearCallLog();
    SpectrumAdvancedSettingDialogProbe::setClockButton(dialog)->click();
    EXPECT_EQ(sentSettings(), QStringList{"setDeviceRTCtime year=2026 month=12 day=18 hour=14 minute=5 second=9"});
    EXPECT_TRUE(prompter.prompts.isEmpty());
    // Setting the clock does report a failure in a prompt, whereas a failed read only changes the
    // label.
    sdk->failNext(0, "setDeviceRTCtime", 9);
    SpectrumAdvancedSettingDialogProbe::setClockButton(dialog)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, QString("提示"));
    EXPECT_EQ(prompter.prompts[0].text, QString("校准失败"));
}

} // namespace
