/*
 * Drives the pin panel against two simulated USB spectrometers and checks what reaches the
 * outside. The fixture opens both devices, builds the panel over them and listens to its
 * joint-control signal. Tests find widgets through the probe or by their neighbours in a row, act
 * on them, and then compare the simulator's call log, the recorded tips and prompts, and the
 * signal's arguments. Tests that compare exact call lists clear the log first, after the page is
 * shown, because showing the panel starts a timer that reads pins. Most checks of visibility also
 * need the panel on screen, since Qt reports the child of a hidden window as not visible.
 */
#include "PinControlWidgetProbe.h"
#include "ui/accessories/PinControlWidget.h"
#include "TestSpectrometers.h"

#include "ScriptedPrompter.h"
#include "SimulatedSdkFixture.h"
#include "ui/widgets/SwitchButton.h"
#include "TestSupport.h"
#include "app/TipSink.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTest>

namespace {

// Stands for the main window: records every tip it is asked to show.
class TipRecorder : public TipSink
{
public:
    // The two lists grow together, so entry i of both belongs to the same tip. A new record must
    // append to both or the pairs shift.
    QStringList texts;
    QList<int> holds;
    void showTip(const QString &text, int ms) override
    {
        texts << text;
        holds << ms;
    }
};

class PinControlWidgetTest : public SimulatedSdkFixture
{
protected:
    // The base fixture comes first because openUsb and the sdk log depend on it. The prompter is
    // installed and both devices are open before the panel is built, so the panel meets a complete
    // environment from its constructor on.
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        Prompter::setInstance(&prompter);
        ZelSimDeviceScript script;
        script.pixelCount = 64;
        key = openUsb(0, script);
        ZelSimDeviceScript second;
        second.pixelCount = 64;
        // The second device gets a channel entry of its own, so that the tests that change devices
        // have a second key to choose.
        second.channels = {ZelSimDeviceScript::Channel{"SIM2048", "SIB~SIM0002"}};
        otherKey = openUsb(1, second);
        panel = std::make_unique<PinControlWidget>(testSpectrometers(), &tips);
        spy = std::make_unique<QSignalSpy>(panel.get(), &PinControlWidget::jointCtrlChanged);
    }
    // Takes things down in reverse: the spy watches the panel, and the panel was given the address
    // of tips. The global prompter pointer is cleared last before the base, because the object it
    // points to is a member that dies with this fixture.
    void TearDown() override
    {
        spy.reset();
        panel.reset();
        Prompter::setInstance(nullptr);
        SimulatedSdkFixture::TearDown();
    }

    // Shows the panel on the eight-pin page of the first device.
    void showEightPinPage()
    {
        // The panel takes the first key of the list as the current one, so tests that start here
        // talk to simulator index 0 until they choose otherKey in the combo box.
        panel->setSpectrometerList({key, otherKey});
        panel->show();
        // A failing ASSERT leaves this helper but not the test that called it, so a test would run
        // on with a hidden panel and report further failures after the first one.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        ASSERT_EQ(PinControlWidgetProbe::pageStack(*panel)->currentIndex(), PinControl::EightPinPage);
    }

    // The widgets of the row that holds w: the pin's label first, then its controls.
    QList<QWidget *> rowOf(QWidget *w) const
    {
        // Finds the row by asking each horizontal layout whether it holds w directly; indexOf
        // gives -1 when it does not. This relies on a row being a single QHBoxLayout. A control
        // moved into a nested layout would be found in that inner layout, without its neighbours.
        for (QHBoxLayout *row : panel->findChildren<QHBoxLayout *>()) {
            if (row->indexOf(w) < 0)
                continue;
            QList<QWidget *> widgets;
            // The label is not part of the horizontal layout: it sits in the label column of the
            // form that holds the row. The position starts at -1, so a row the form does not know
            // simply adds no label, and the list then begins with the first control.
            if (auto *form = qobject_cast<QFormLayout *>(row->parent())) {
                int at = -1;
                QFormLayout::ItemRole role;
                form->getLayoutPosition(row, &at, &role);
                if (QLayoutItem *label = at >= 0 ? form->itemAt(at, QFormLayout::LabelRole) : nullptr)
                    widgets << label->widget();
            }
            // Spacers and nested layouts have no widget and are left out, so positions in the
            // result need not match positions in the layout.
            for (int i = 0; i < row->count(); ++i)
                if (QWidget *item = row->itemAt(i)->widget())
                    widgets << item;
            return widgets;
        }
        return {};
    }
    // Gives the first widget of type T in the same row as w, or null. The text is read as a Qt
    // property, so the template also compiles for types without a text() method. An empty text
    // accepts the first T; the row's label comes first, so asking for a QLabel without a text
    // gives that label.
    template <typename T>
    T *inRow(QWidget *w, const QString &text = QString()) const
    {
        for (QWidget *item : rowOf(w)) {
            auto *t = qobject_cast<T *>(item);
            if (!t)
                continue;
            if (text.isEmpty() || t->property("text").toString() == text)
                return t;
        }
        return nullptr;
    }
    // value(0) yields null for an empty list and the cast passes null on, so an unknown widget
    // gives null here. The table test dereferences the result directly and therefore needs each
    // row to have a label.
    QLabel *rowLabelOf(QWidget *w) const { return qobject_cast<QLabel *>(rowOf(w).value(0)); }

    // Joins method and arguments as "setDACParam channel=1 value=0" and keeps the order of the
    // log, so one list comparison checks the number, the order and the arguments of the calls
    // together.
    QStringList sdkCalls(const QString &method) const
    {
        QStringList out;
        for (const SdkCall &call : sdk->callLog())
            if (call.method == method)
                out << call.method + " " + call.args;
        return out;
    }
    // A clicked switch is not ready at once. Tests wait here between a click and the next step
    // that changes the same switch, so that the second change does not meet an unfinished first
    // one.
    static void waitReady(SwitchButton *s)
    {
        ASSERT_TRUE(TestSupport::waitFor([s] { return s->isReady(); }));
    }

    // Members are destroyed in reverse order, so prompter and tips, declared before the panel,
    // outlive it even where TearDown did not reset it.
    ScriptedPrompter prompter;
    TipRecorder tips;
    QString key;
    QString otherKey;
    std::unique_ptr<PinControlWidget> panel;
    std::unique_ptr<QSignalSpy> spy;
};

TEST(PinControlPageTest, DeviceKeysChooseTheirPage)
{
    // The pairs are chosen to fix the matching rules. "Simulated Spectrometer" and "simulated
    // spectrometer" differ only in case and get different pages, so that name is matched exactly.
    // "RIVO-2048-R001" and "mini-rivo-7" both get four pins, so there case and position do not
    // matter. Names that match no rule, such as "HR4000-X1", get the eight-pin page.
    const struct
    {
        const char *key;
        PinControl::Page page;
    } cases[] = {
        {"", PinControl::NoPinPage},
        {"Simulated Spectrometer", PinControl::NoPinPage},
        {"COM3", PinControl::NoPinPage},
        {"/dev/ttyUSB0", PinControl::NoPinPage},
        {"RIVO-2048-R001", PinControl::FourPinPage},
        {"mini-rivo-7", PinControl::FourPinPage},
        {"SIM2048-SIM0001", PinControl::EightPinPage},
        {"simulated spectrometer", PinControl::EightPinPage},
        {"HR4000-X1", PinControl::EightPinPage},
    };
    TipRecorder tips;
    PinControlWidget panel(testSpectrometers(), &tips);
    // Each key goes through the free function and through the panel, so the two cannot drift
    // apart. One panel serves all cases, which also covers changing from any page to the next in
    // the table. The empty key is passed as a list with one empty entry, not as an empty list.
    for (const auto &c : cases) {
        EXPECT_EQ(PinControl::pageForKey(QString::fromUtf8(c.key)), c.page) << c.key;
        panel.setSpectrometerList({QString::fromUtf8(c.key)});
        EXPECT_EQ(PinControlWidgetProbe::pageStack(panel)->currentIndex(), int(c.page)) << c.key;
        EXPECT_EQ(panel.currentKey, QString::fromUtf8(c.key));
    }
}

TEST_F(PinControlWidgetTest, BuildsBothTablesWithTheirRowLabels)
{
    EXPECT_EQ(panel->windowTitle(), QString::fromUtf8("控制面板"));
    EXPECT_EQ(PinControlWidgetProbe::noPinLabel(*panel)->text(), QString::fromUtf8("当前光谱仪没有可配置的引脚"));
    EXPECT_EQ(PinControlWidgetProbe::pageStack(*panel)->count(), 3);
    EXPECT_EQ(PinControlWidgetProbe::pageStack(*panel)->currentIndex(), 0);
    // Four-pin rows first, then the eight-pin rows.
    ASSERT_EQ(PinControlWidgetProbe::adcValueLabels(*panel).size(), 3);
    ASSERT_EQ(PinControlWidgetProbe::dacSpinBoxes(*panel).size(), 3);
    // For ADC and DAC, index 0 is the four-pin page and 1 and 2 the eight-pin page; for GPIO, 0
    // and 1 are four-pin and 2 to 5 eight-pin. The other tests address rows by these numbers, so a
    // row added or moved in the tables shifts their targets.
    ASSERT_EQ(PinControlWidgetProbe::gpioSwitches(*panel).size(), 6);
    ASSERT_EQ(PinControlWidgetProbe::gpioStateLabels(*panel).size(), 6);
    const QStringList adc = {"引脚 14 ADC1:", "引脚 2 ADC1:", "引脚 4 ADC2:"};
    const QStringList dac = {"引脚 15 DAC1:", "引脚 1 DAC1:", "引脚 3 DAC2:"};
    const QStringList gpio = {"引脚 12 GPIO2:", "引脚 13 GPIO1:", "引脚 7 GPIO1:",
                              "引脚 8 GPIO2:",  "引脚 9 GPIO3:",  "引脚 10 GPIO4:"};
    // PIN_ID holds the channel number that is sent to the device, not the pin number printed in
    // the label: "引脚 14 ADC1:" carries 1. Channels therefore repeat across the two pages.
    const QList<int> adcPins = {1, 1, 2};
    const QList<int> gpioPins = {2, 1, 1, 2, 3, 4};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rowLabelOf(PinControlWidgetProbe::adcValueLabels(*panel)[i])->text(), adc[i]);
        EXPECT_EQ(PinControlWidgetProbe::adcValueLabels(*panel)[i]->text(), "-");
        EXPECT_EQ(PinControlWidgetProbe::adcValueLabels(*panel)[i]->property("PIN_ID").toInt(), adcPins[i]);
        QDoubleSpinBox *spin = PinControlWidgetProbe::dacSpinBoxes(*panel)[i];
        EXPECT_EQ(rowLabelOf(spin)->text(), dac[i]);
        EXPECT_DOUBLE_EQ(spin->maximum(), 3.3);
        EXPECT_DOUBLE_EQ(spin->singleStep(), 0.1);
        EXPECT_EQ(spin->suffix(), "V");
        QPushButton *confirm = inRow<QPushButton>(spin, QString::fromUtf8("确定"));
        ASSERT_NE(confirm, nullptr);
        // Unlike PIN_ID, this is the position in the list of spin boxes. Rows 0 and 1 both drive
        // DAC1, so the channel alone could not tell the confirm button which box to read.
        EXPECT_EQ(confirm->property("DAC_SPINBTN_INDEX").toInt(), i);
        EXPECT_FALSE(confirm->property("DAC_JOINT_CTRL").toBool());
        EXPECT_NE(inRow<QCheckBox>(spin, QString::fromUtf8("联控")), nullptr);
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(rowLabelOf(PinControlWidgetProbe::gpioSwitches(*panel)[i])->text(), gpio[i]);
        EXPECT_EQ(rowLabelOf(PinControlWidgetProbe::gpioSwitches(*panel)[i])->toolTip(), "0V/3.3V");
        EXPECT_EQ(PinControlWidgetProbe::gpioSwitches(*panel)[i]->property("PIN_ID").toInt(), gpioPins[i]);
        EXPECT_EQ(PinControlWidgetProbe::gpioStateLabels(*panel)[i]->text(), QString::fromUtf8("状态: -"));
        EXPECT_FALSE(PinControlWidgetProbe::gpioSwitches(*panel)[i]->isChecked());
        QPushButton *output = inRow<QPushButton>(PinControlWidgetProbe::gpioSwitches(*panel)[i], QString::fromUtf8("输出"));
        ASSERT_NE(output, nullptr);
        EXPECT_TRUE(output->isChecked());
        EXPECT_EQ(output->size(), QSize(50, 20));
    }
}

TEST_F(PinControlWidgetTest, RefreshShowsVoltsAndLevelsOfTheVisibleRows)
{
    showEightPinPage();
    sdk->presetSetting(0, 0, "ADC/1", 1.234f);
    sdk->presetSetting(0, 0, "ADC/2", 0.5f);
    // GPIO1 of the eight-pin page becomes an input.
    QPushButton *input = inRow<QPushButton>(PinControlWidgetProbe::gpioSwitches(*panel)[2], QString::fromUtf8("输入"));
    // Choosing input swaps the row's switch for its state label. The click comes before the log is
    // cleared, so whatever it sends stays out of the lists compared below.
    input->click();
    EXPECT_TRUE(PinControlWidgetProbe::gpioStateLabels(*panel)[2]->isVisible());
    EXPECT_FALSE(PinControlWidgetProbe::gpioSwitches(*panel)[2]->isVisible());
    // Only a reading of 1 counts as high. The value 2 here and the 0 further down both show the
    // low text, so the level must not be treated as a plain true or false.
    sdk->presetSetting(0, 0, "GPIO/1", 2);
    sdk->clearCallLog();
    panel->refresh();
    EXPECT_EQ(PinControlWidgetProbe::adcValueLabels(*panel)[1]->text(), "1.23 V");
    EXPECT_EQ(PinControlWidgetProbe::adcValueLabels(*panel)[2]->text(), "0.50 V");
    EXPECT_EQ(PinControlWidgetProbe::adcValueLabels(*panel)[0]->text(), "-"); // four-pin page, not shown
    EXPECT_EQ(PinControlWidgetProbe::gpioStateLabels(*panel)[2]->text(), QString::fromUtf8("状态: 低电平"));
    // Only the visible rows were read: two ADC channels and the one input.
    EXPECT_EQ(sdkCalls("getADCParam"), QStringList({"getADCParam channel=1", "getADCParam channel=2"}));
    EXPECT_EQ(sdkCalls("getGPIOX"), QStringList({"getGPIOX pin=1"}));
    sdk->presetSetting(0, 0, "GPIO/1", 1);
    panel->refresh();
    EXPECT_EQ(PinControlWidgetProbe::gpioStateLabels(*panel)[2]->text(), QString::fromUtf8("状态: 高电平"));
    sdk->presetSetting(0, 0, "GPIO/1", 0);
    panel->refresh();
    EXPECT_EQ(PinControlWidgetProbe::gpioStateLabels(*panel)[2]->text(), QString::fromUtf8("状态: 低电平"));
}

TEST_F(PinControlWidgetTest, TheTimerRefreshesWhileShownAndStopsWhenHidden)
{
    // An id of 0 stands for no running timer, as startTimer does not return 0 for a timer it has
    // started. The panel must set it back to 0 when it kills the timer, which the check after
    // hide() relies on.
    EXPECT_EQ(panel->refreshTimerId, 0);
    sdk->presetSetting(0, 0, "ADC/1", 2.0f);
    showEightPinPage();
    EXPECT_GT(panel->refreshTimerId, 0);
    // The test has not called refresh() up to here, so the text has to come from the panel itself.
    // The value was preset before showing, so the first reading already finds it.
    EXPECT_TRUE(TestSupport::waitFor([this] { return PinControlWidgetProbe::adcValueLabels(*panel)[1]->text() == "2.00 V"; }));
    panel->hide();
    EXPECT_EQ(panel->refreshTimerId, 0);
    sdk->clearCallLog();
    // A hidden panel reads nothing, even when asked.
    panel->refresh();
    // Runs the event loop for a while, so that a timer left alive would get its chance to fire and
    // show up in the counts.
    QTest::qWait(50);
    EXPECT_EQ(sdk->callCount("getADCParam"), 0);
    EXPECT_EQ(sdk->callCount("getGPIOX"), 0);
}

TEST_F(PinControlWidgetTest, AFailedReadMarksTheLabelForGood)
{
    showEightPinPage();
    sdk->presetSetting(0, 0, "ADC/1", 1.0f);
    // Both devices could deliver channel 1. That the label stays marked after the change to the
    // second device shows that the mark belongs to the label and not to the device that failed.
    sdk->presetSetting(1, 0, "ADC/1", 1.0f);
    // Fails just the next read. Channel 1 is read before channel 2, so it takes the failure and
    // channel 2 reads normally in the same pass.
    sdk->failNext(0, "getADCParam", ZelSDKWrapper::ErrBadArgument);
    clearLog();
    panel->refresh();
    EXPECT_EQ(PinControlWidgetProbe::adcValueLabels(*panel)[1]->text(), QString::fromUtf8("设备不支持"));
    EXPECT_TRUE(PinControlWidgetProbe::adcValueLabels(*panel)[1]->property("no_support").toBool());
    EXPECT_TRUE(logContains("ADC update failed: 1"));
    // The second channel read on as before.
    EXPECT_EQ(PinControlWidgetProbe::adcValueLabels(*panel)[2]->text(), "0.00 V");
    // Cleared before the device is changed, not after. The single call expected below thus shows
    // two things: the marked channel 1 is skipped, and choosing a device does not read by itself.
    sdk->clearCallLog();
    PinControlWidgetProbe::deviceCombo(*panel)->setCurrentText(otherKey);
    ASSERT_EQ(panel->currentKey, otherKey);
    panel->refresh();
    EXPECT_EQ(PinControlWidgetProbe::adcValueLabels(*panel)[1]->text(), QString::fromUtf8("设备不支持"));
    EXPECT_EQ(sdkCalls("getADCParam"), QStringList({"getADCParam channel=2"}));

    // The same for an input row.
    inRow<QPushButton>(PinControlWidgetProbe::gpioSwitches(*panel)[3], QString::fromUtf8("输入"))->click();
    // The failure is now set on simulator index 1, as otherKey is the current device. Row 3 is
    // GPIO2 of the eight-pin page, hence the 2 in the expected log line.
    sdk->failNext(1, "getGPIOX", ZelSDKWrapper::ErrTimeout);
    panel->refresh();
    EXPECT_EQ(PinControlWidgetProbe::gpioStateLabels(*panel)[3]->text(), QString::fromUtf8("设备不支持"));
    EXPECT_TRUE(logContains("GPIO update failed: 2"));
    sdk->clearCallLog();
    panel->refresh();
    EXPECT_EQ(sdk->callCount("getGPIOX"), 0);
}

// Follows one DAC row through its states: a plain write, joint control on, a failed write, joint
// control off, and a failed plain write. The steps build on each other, as the signal count and
// the tips are kept throughout and only the call log is cleared in between.
TEST_F(PinControlWidgetTest, DacConfirmWritesOrHandsTheVoltageToJointControl)
{
    showEightPinPage();
    QDoubleSpinBox *spin = PinControlWidgetProbe::dacSpinBoxes(*panel)[1];
    QPushButton *confirm = inRow<QPushButton>(spin, QString::fromUtf8("确定"));
    QCheckBox *joint = inRow<QCheckBox>(spin, QString::fromUtf8("联控"));
    spin->setValue(3.3);
    sdk->clearCallLog();
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_EQ(sdkCalls("setDACParam"), QStringList({"setDACParam channel=1 value=3.3"}));
    EXPECT_EQ(tips.texts, QStringList({QString::fromUtf8("DAC 已开启")}));
    EXPECT_EQ(tips.holds, QList<int>({500}));
    EXPECT_EQ(spy->count(), 0);

    // Joint control on: the pin rests at 0 V and the acquisition gets the voltage.
    sdk->clearCallLog();
    joint->setChecked(true);
    EXPECT_TRUE(confirm->property("DAC_JOINT_CTRL").toBool());
    // Checking the box acts at once, without a click on confirm. The arguments are device key,
    // kind of pin, channel, on or off, and voltage. The voltage is the box's 3.3 although the pin
    // itself was written to 0.
    ASSERT_EQ(spy->count(), 1);
    EXPECT_EQ(spy->at(0).at(0).toString(), key);
    EXPECT_EQ(spy->at(0).at(1).value<PinControl::EIOType>(), PinControl::DAC);
    EXPECT_EQ(spy->at(0).at(2).value<uchar>(), 1);
    EXPECT_TRUE(spy->at(0).at(3).toBool());
    EXPECT_FLOAT_EQ(spy->at(0).at(4).toFloat(), 3.3f);
    spin->setValue(2.5);
    QTest::mouseClick(confirm, Qt::LeftButton);
    // One write of 0 comes from checking the box and one from the confirm click. The 2.5 V never
    // reaches the pin here; it travels only in the second signal.
    EXPECT_EQ(sdkCalls("setDACParam"), QStringList({"setDACParam channel=1 value=0", "setDACParam channel=1 value=0"}));
    ASSERT_EQ(spy->count(), 2);
    EXPECT_TRUE(spy->at(1).at(3).toBool());
    EXPECT_FLOAT_EQ(spy->at(1).at(4).toFloat(), 2.5f);
    // Still the one tip of the first plain write: successful writes under joint control stay
    // silent.
    EXPECT_EQ(tips.texts.size(), 1);

    // A failed write under joint control tells the operator and hands nothing on.
    sdk->failNext(0, "setDACParam", ZelSDKWrapper::ErrTimeout);
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_EQ(spy->count(), 2);
    EXPECT_EQ(tips.texts.last(), QString::fromUtf8("设备不支持此功能。"));

    // Leaving joint control sets the box's voltage at once.
    sdk->clearCallLog();
    joint->setChecked(false);
    EXPECT_EQ(sdkCalls("setDACParam"), QStringList({"setDACParam channel=1 value=2.5"}));
    ASSERT_EQ(spy->count(), 3);
    EXPECT_FALSE(spy->at(2).at(3).toBool());
    EXPECT_FALSE(confirm->property("DAC_JOINT_CTRL").toBool());

    // Off and failing: the failure tip.
    sdk->failNext(0, "setDACParam", ZelSDKWrapper::ErrTimeout);
    QTest::mouseClick(confirm, Qt::LeftButton);
    // The text differs from the one for a failure under joint control, so it also tells which of
    // the two paths the click took.
    EXPECT_EQ(tips.texts.last(), QString::fromUtf8("DAC 开启失败, 设备可能不支持此功能。"));
}

TEST_F(PinControlWidgetTest, AFailingDacJointBoxUnchecksAndWritesTheVoltageAgain)
{
    showEightPinPage();
    QDoubleSpinBox *spin = PinControlWidgetProbe::dacSpinBoxes(*panel)[2];
    QCheckBox *joint = inRow<QCheckBox>(spin, QString::fromUtf8("联控"));
    spin->setValue(1.5);
    // Two failures are needed. Checking the box writes 0 and fails, so the box unchecks itself;
    // that runs the same path as an operator leaving joint control, which writes 1.5 and fails as
    // well. This gives two writes and two tips, and no signal because neither write succeeded.
    sdk->failNext(0, "setDACParam", ZelSDKWrapper::ErrTimeout, 2);
    sdk->clearCallLog();
    joint->setChecked(true);
    EXPECT_FALSE(joint->isChecked());
    EXPECT_EQ(sdkCalls("setDACParam"), QStringList({"setDACParam channel=2 value=0", "setDACParam channel=2 value=1.5"}));
    EXPECT_EQ(tips.texts, QStringList({QString::fromUtf8("设备不支持此功能。"), QString::fromUtf8("设备不支持此功能。")}));
    EXPECT_EQ(spy->count(), 0);
    EXPECT_FALSE(inRow<QPushButton>(spin, QString::fromUtf8("确定"))->property("DAC_JOINT_CTRL").toBool());
}

TEST_F(PinControlWidgetTest, GpioJointControlIsRefusedOnAnInputRow)
{
    showEightPinPage();
    SwitchButton *level = PinControlWidgetProbe::gpioSwitches(*panel)[4];
    inRow<QPushButton>(level, QString::fromUtf8("输入"))->click();
    QCheckBox *joint = inRow<QCheckBox>(level, QString::fromUtf8("联控"));
    joint->setChecked(true);
    // The box takes its own check back after the warning. The exact counts of one prompt and no
    // signal show that this second toggle neither warns again nor announces the end of a joint
    // control that never began.
    EXPECT_FALSE(joint->isChecked());
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "warning");
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("警告"));
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("输入态不支持联控"));
    EXPECT_EQ(spy->count(), 0);
}

TEST_F(PinControlWidgetTest, GpioJointControlLowersTheLevelAndHidesTheManualControls)
{
    showEightPinPage();
    SwitchButton *level = PinControlWidgetProbe::gpioSwitches(*panel)[5];
    QPushButton *output = inRow<QPushButton>(level, QString::fromUtf8("输出"));
    QPushButton *input = inRow<QPushButton>(level, QString::fromUtf8("输入"));
    QCheckBox *joint = inRow<QCheckBox>(level, QString::fromUtf8("联控"));
    sdk->clearCallLog();
    // Raises the pin first, so that joint control has a high level to lower: the click writes 1
    // and checking the box writes 0. Starting from low would not show that the second write
    // belongs to the box.
    QTest::mouseClick(level, Qt::LeftButton);
    EXPECT_TRUE(level->isChecked());
    waitReady(level);
    joint->setChecked(true);
    EXPECT_EQ(sdkCalls("setGPIOX"), QStringList({"setGPIOX pin=4 level=1", "setGPIOX pin=4 level=0"}));
    ASSERT_EQ(spy->count(), 1);
    EXPECT_EQ(spy->at(0).at(1).value<PinControl::EIOType>(), PinControl::GPIO);
    EXPECT_EQ(spy->at(0).at(2).value<uchar>(), 4);
    EXPECT_TRUE(spy->at(0).at(3).toBool());
    EXPECT_FLOAT_EQ(spy->at(0).at(4).toFloat(), 0.0f);
    EXPECT_FALSE(output->isVisible());
    EXPECT_FALSE(input->isVisible());
    EXPECT_FALSE(level->isVisible());
    joint->setChecked(false);
    ASSERT_EQ(spy->count(), 2);
    EXPECT_FALSE(spy->at(1).at(3).toBool());
    EXPECT_TRUE(output->isVisible());
    EXPECT_TRUE(input->isVisible());
    EXPECT_TRUE(level->isVisible());
}

// The pin is driven low while it is still an output, and the switch goes back to off with it. When
// the row returns to output, the switch thus shows the level last written, and no write is needed.
TEST_F(PinControlWidgetTest, TurningAnOutputThatIsOnToInputWritesLowFirst)
{
    showEightPinPage();
    SwitchButton *level = PinControlWidgetProbe::gpioSwitches(*panel)[3];
    QLabel *state = PinControlWidgetProbe::gpioStateLabels(*panel)[3];
    sdk->clearCallLog();
    QTest::mouseClick(level, Qt::LeftButton);
    waitReady(level);
    inRow<QPushButton>(level, QString::fromUtf8("输入"))->click();
    EXPECT_EQ(sdkCalls("setGPIOX"), QStringList({"setGPIOX pin=2 level=1", "setGPIOX pin=2 level=0"}));
    EXPECT_FALSE(level->isChecked());
    EXPECT_FALSE(level->isVisible());
    EXPECT_TRUE(state->isVisible());
    EXPECT_EQ(state->text(), QString::fromUtf8("状态: -"));
    // Back to output: the switch again, and nothing is sent for the direction.
    sdk->clearCallLog();
    inRow<QPushButton>(level, QString::fromUtf8("输出"))->click();
    EXPECT_TRUE(level->isVisible());
    EXPECT_FALSE(state->isVisible());
    EXPECT_TRUE(sdkCalls("setGPIOX").isEmpty());
}

TEST_F(PinControlWidgetTest, RowsKeepJointControlAcrossDeviceChanges)
{
    showEightPinPage();
    QCheckBox *joint = inRow<QCheckBox>(PinControlWidgetProbe::dacSpinBoxes(*panel)[1], QString::fromUtf8("联控"));
    // The row's state lives in its widgets, which survive the pass through the page without pins.
    // The one signal stems from this line: neither change of device announces joint control again,
    // so otherKey gets no signal although the box still shows it as on.
    joint->setChecked(true);
    panel->setSpectrometerList({"Simulated Spectrometer"});
    EXPECT_EQ(PinControlWidgetProbe::pageStack(*panel)->currentIndex(), PinControl::NoPinPage);
    panel->setSpectrometerList({otherKey});
    EXPECT_EQ(PinControlWidgetProbe::pageStack(*panel)->currentIndex(), PinControl::EightPinPage);
    EXPECT_TRUE(joint->isChecked());
    EXPECT_EQ(spy->count(), 1);
}

} // namespace

