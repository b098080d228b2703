// The device panel's light sources: the laser switches per interface over the fake lasers and the
// simulated SDK, the refusals while acquiring, power and wavelength rules, the lamps, the LED, the
// shutter choice, the panel's half of the light presets, and that no path leaves a laser on.
#include "ChildWidget.h"
#include "CollectThreadProbe.h"
#include "DevicePanelProbe.h"
#include "PanelControlsFixture.h"

#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "measurement/AcquisitionThreadHost.h"
#include "app/WorkbenchCodes.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

namespace {

// Fixture for the light source tests: laserPanel() builds a panel already set for one laser
// interface, and the helpers read back what reached the lasers. Commands leave through three fakes
// (usb, port, module) or the simulated SDK, and each of them keeps a call log. The tests press the
// panel's own widgets, then compare these logs with the prompts, the stored settings and the
// thread's values. The logs also hold setup traffic, so they are cleared right before the step
// under test. Calls that reset the spectrometer manager come after dropPanel(), because a panel
// that goes away while holding a laser still sends an off.
class DevicePanelLightControlsTest : public PanelControlsFixture
{
protected:
    // A panel whose laser list found a laser on the interface, at the power (mW) given.
    DevicePanel &laserPanel(int laser, int power = 120)
    {
        // The setting is written after the panel is built, so the panel's own interface member is
        // not changed by it: the refusal test still finds the on-board value there while the store
        // says USB.
        DevicePanel &p = makePanel();
        store()->setLaser(laser);
        childNamed<NoWheelSpinBox>(p, "laserPowerSpin")->setValue(power);
        // Marks a laser as found without running a scan. A test about a missing laser or an empty
        // list has to change this or the fake afterwards.
        DevicePanelProbe::setLaserReady(p, true);
        // Last on purpose: the power change above may itself send commands or raise prompts, and
        // the tests compare whole logs from here on.
        clearLogs();
        return p;
    }
    void clearLogs()
    {
        // The on-board laser has no log of its own, so sdk->clearCallLog() also wipes what
        // emitting() reads for it. After a clear, emitting(LaserInterfaceOnBoard) is false until
        // the next switch command, even with the laser on.
        usb.log.clear();
        port.log.clear();
        module.log.clear();
        sdk->clearCallLog();
        prompter.prompts.clear();
        // With the map emptied, value() gives false for an action nobody has reported since, so
        // referenceActionsEnabled() needs fresh reports after each clear.
        actions.clear();
    }
    // Returns the commands one interface received, in order. A number without a case of its own,
    // such as -1, gives the three fakes' logs joined together; the SDK is not among them and has
    // to be checked through sdkCalls().
    QStringList laserCalls(int laser) const
    {
        switch (laser) {
        case LaserInterfaceOnBoard: {
            QStringList out;
            // The SDK log covers the whole spectrometer, so just the two laser methods are kept,
            // rebuilt as "method(args)" to read like the fakes' entries.
            for (const SdkCall &call : sdk->callLog())
                if (call.method == "setLaserSwitch" || call.method == "setLaserPower")
                    out << call.method + "(" + call.args + ")";
            return out;
        }
        case LaserInterfaceUsb:
            return usb.log.calls();
        case LaserInterfaceSerialPort:
            return port.log.calls();
        case LaserInterfaceUsbToSerial:
            return module.log.calls();
        default:
            return usb.log.calls() + port.log.calls() + module.log.calls();
        }
    }
    // Tells whether the laser was left on. The fakes track this themselves; for the on-board laser
    // it is the argument of the last setLaserSwitch sent. That is the command, not its outcome: a
    // refused on=1 is logged too, so the refusal tests ask the manager's laser state instead.
    bool emitting(int laser) const
    {
        switch (laser) {
        case LaserInterfaceOnBoard:
            return !sdkCalls("setLaserSwitch").isEmpty() && sdkCalls("setLaserSwitch").last() == "on=1";
        case LaserInterfaceUsb:
            return usb.log.emitting();
        case LaserInterfaceSerialPort:
            return port.log.emitting();
        case LaserInterfaceUsbToSerial:
            return module.log.emitting();
        default:
            return false;
        }
    }
    bool referenceActionsEnabled() const
    {
        // True when the three actions were all reported as enabled since the last clear; one
        // missing report is enough for false.
        return actions.value("保存背景") && actions.value("单次") && actions.value("保存明光谱");
    }
};

// The exact commands expected from one interface for on, off and automatic. They are compared as
// ordered lists, so an extra, missing or swapped command fails the case.
struct InterfaceCase
{
    int laser;
    QStringList on;
    QStringList off;
    QStringList automatic;
};

} // namespace

// Runs on, off, on again and automatic for each interface. Off and automatic are listed apart
// because USB tells them apart: off lowers the power to 1 before disabling, automatic to 0. The
// USB switch-on closes the device with false and the releases close it with true.
TEST_F(DevicePanelLightControlsTest, EachInterfaceSwitchesItsOwnLaser)
{
    const InterfaceCase cases[] = {
        {LaserInterfaceOnBoard,
         {"setLaserSwitch(on=1)", "setLaserPower(power=120)"},
         {"setLaserSwitch(on=0)", "setLaserPower(power=0)"},
         {"setLaserSwitch(on=0)", "setLaserPower(power=0)"}},
        {LaserInterfaceUsb,
         {"enumerateDevices", "openDevice(0)", "setEnable(0,true)", "setPower(0,120)", "closeDevice(0,false)"},
         {"openDevice(0)", "setPower(0,1)", "setEnable(0,false)", "closeDevice(0,true)"},
         {"openDevice(0)", "setPower(0,0)", "setEnable(0,false)", "closeDevice(0,true)"}},
        {LaserInterfaceSerialPort,
         {"scanPorts()", "setEmission(true)", "setPower(120)"},
         // The off, the state read after it that confirms it, the port closed.
         {"setEmission(false)", "queryState", "switchOffAndClose"},
         {"setEmission(false)", "queryState", "switchOffAndClose"}},
        {LaserInterfaceUsbToSerial,
         {"openDevice(0)", "setLaserEnable(0,true)", "setLaserPower(0,120)"},
         {"setLaserEnable(0,false)", "closeDevice(0)"},
         {"setLaserEnable(0,false)", "closeDevice(0)"}},
        {LaserInterfaceManual, {}, {}, {}},
    };
    for (const InterfaceCase &c : cases) {
        DevicePanel &p = laserPanel(c.laser);
        // The on-board laser belongs to the spectrometer, so one has to be listed first. Listing
        // brings the stored power into the spin box, hence the second setValue(120) that the
        // expected setLaserPower(power=120) relies on.
        if (c.laser == LaserInterfaceOnBoard) {
            listDevice();
            childNamed<NoWheelSpinBox>(p, "laserPowerSpin")->setValue(120);  // the device's stored power came with it
            clearLogs();
        }
        childNamed<QRadioButton>(p, "laserOnRadio")->setChecked(true);
        EXPECT_EQ(laserCalls(c.laser), c.on) << c.laser;
        // Holds for the manual interface as well: the switching mode changes although no command
        // is sent.
        EXPECT_EQ(DevicePanelProbe::laserSwitching(p), int(CollectThread::LaserHeld));
        EXPECT_TRUE(referenceActionsEnabled()) << c.laser;
        EXPECT_TRUE(prompter.prompts.isEmpty()) << c.laser;
        // The manual interface has nothing to command, so emitting() answers false for it even
        // with the switch on.
        if (c.laser != LaserInterfaceManual) {
            EXPECT_TRUE(emitting(c.laser)) << c.laser;
        }

        clearLogs();
        childNamed<QRadioButton>(p, "laserOffRadio")->setChecked(true);
        EXPECT_EQ(laserCalls(c.laser), c.off) << c.laser;
        EXPECT_FALSE(childNamed<QRadioButton>(p, "laserOnRadio")->isChecked());
        EXPECT_FALSE(emitting(c.laser)) << c.laser;

        // Switched on again so that automatic has a held laser to release; coming from off, its
        // release commands would prove less.
        childNamed<QRadioButton>(p, "laserOnRadio")->setChecked(true);
        clearLogs();
        childNamed<QRadioButton>(p, "laserAutoRadio")->setChecked(true);
        EXPECT_EQ(laserCalls(c.laser), c.automatic) << c.laser;
        EXPECT_EQ(DevicePanelProbe::laserSwitching(p), int(CollectThread::LaserAuto));
        EXPECT_FALSE(emitting(c.laser)) << c.laser;
        // The panel goes first, then the manager, then the simulation's state, and a new manager
        // is fetched for the next case. The fixture's manager pointer would otherwise still refer
        // to the instance that was reset.
        dropPanel();
        SpectrometerManager::resetInstance();
        sdk->resetSimulation();
        manager = SpectrometerManager::getInstance();
    }
}

// The panel believes a laser is ready, but the device behind the interface does not answer.
// Switching on must then show the prompt, leave the reference actions disabled and send nothing
// that turns a laser on.
TEST_F(DevicePanelLightControlsTest, InterfacesWithoutALaserAnswerThatNoneWasFound)
{
    struct Case { int laser; std::function<void()> absent; };
    const Case cases[] = {
        {LaserInterfaceOnBoard, [] {}},  // no spectrometer listed
        {LaserInterfaceUsb, [this] { usb.found.store(0); }},
        {LaserInterfaceSerialPort, [this] { port.answering.store(false); }},
        {LaserInterfaceUsbToSerial, [this] { module.found.store(0); }},
    };
    for (const Case &c : cases) {
        DevicePanel &p = laserPanel(c.laser);
        // Runs after laserPanel(), so the laser vanishes between the list and the switch. The
        // fakes stay absent for the later cases, which does no harm because each case uses a
        // different one.
        c.absent();
        childNamed<QRadioButton>(p, "laserOnRadio")->setChecked(true);
        EXPECT_EQ(prompter.titles(), QStringList{"未发现设备"}) << c.laser;
        EXPECT_EQ(prompter.texts(), QStringList{"未发现激光器设备"}) << c.laser;
        EXPECT_FALSE(referenceActionsEnabled()) << c.laser;
        EXPECT_TRUE(childNamed<QRadioButton>(p, "laserOnRadio")->isChecked()) << "the radio keeps the state already set";
        EXPECT_FALSE(emitting(c.laser)) << c.laser;
        dropPanel();
    }
}

// On these interface values a switch-on finds no laser, takes back the ready mark that
// laserPanel() set and prompts. Off and automatic then pass without a command.
TEST_F(DevicePanelLightControlsTest, TheTriggerFiredAndLedInterfacesHaveNoLaserToSwitchOn)
{
    for (int laser : {int(LaserInterfaceTriggerFired), int(LaserInterfaceLed), 5}) {
        DevicePanel &p = laserPanel(laser);
        childNamed<QRadioButton>(p, "laserOnRadio")->setChecked(true);
        EXPECT_FALSE(DevicePanelProbe::isLaserReady(p)) << laser;
        EXPECT_EQ(prompter.texts(), QStringList{"未发现激光器设备"}) << laser;
        EXPECT_TRUE(laserCalls(-1).isEmpty()) << laser;
        // Separates the two halves: what follows covers the off and automatic presses alone.
        clearLogs();
        childNamed<QRadioButton>(p, "laserOffRadio")->setChecked(true);
        childNamed<QRadioButton>(p, "laserAutoRadio")->setChecked(true);
        EXPECT_TRUE(laserCalls(-1).isEmpty()) << laser;
        // laserCalls(-1) leaves the SDK out, so the spectrometer's laser is checked separately.
        EXPECT_TRUE(sdkCalls("setLaserSwitch").isEmpty()) << laser;
        dropPanel();
    }
}

// While a single acquisition runs, the on switch, the automatic switch and the interface choice
// are each answered with the same error prompt, three in all, and neither the laser nor the stored
// interface changes.
TEST_F(DevicePanelLightControlsTest, SwitchingIsRefusedWhileAnAcquisitionRuns)
{
    DevicePanel &p = laserPanel(LaserInterfaceUsb);
    startThread(CollectThread::TaskSingle);

    childNamed<QRadioButton>(p, "laserOnRadio")->setChecked(true);
    childNamed<QRadioButton>(p, "laserAutoRadio")->setChecked(true);
    // Raman is chosen because the interface choice writes the setting in that mode alone; in
    // another mode the check that the store still says USB would pass without any refusal.
    p.workbenchState().chooseRunningMode(RUNNING_MODE_RAMAN);
    childNamed<NoWheelComboBox>(p, "laserInterfaceCombo")->setCurrentIndex(LaserInterfaceSerialPort);
    EXPECT_EQ(prompter.titles(), (QStringList{"错误", "错误", "错误"}));
    EXPECT_EQ(prompter.texts(), (QStringList{"采集数据还没有完成", "采集数据还没有完成", "采集数据还没有完成"}));
    EXPECT_TRUE(usb.log.calls().isEmpty());
    EXPECT_EQ(store()->getLaser(), int(LaserInterfaceUsb)) << "the interface stays";
    // Still the on-board value the panel started with, since laserPanel() writes the store and not
    // this member. A choice let through would show the serial port here.
    EXPECT_EQ(DevicePanelProbe::laserInterfaceInUse(p), int(LaserInterfaceOnBoard));
    // The test thread is held in its task by this semaphore. It has to be released and waited for,
    // or the fixture would be torn down around a running thread.
    thread->release.release();
    ASSERT_TRUE(thread->wait(TestSupport::waitCeilingMs));
}

// Off is the one switch that is not refused during an acquisition: it stops the run, waits for it,
// reports the collection as finished once and then switches the laser off, without a prompt.
TEST_F(DevicePanelLightControlsTest, LaserOffStopsARunningAcquisitionAndSwitchesOff)
{
    DevicePanel &p = laserPanel(LaserInterfaceUsb);
    int finished = 0;
    hooks.windowCollectFinished = [&finished] { ++finished; };
    // The laser goes on before the thread starts, because switching on is refused once an
    // acquisition runs.
    childNamed<QRadioButton>(p, "laserOnRadio")->setChecked(true);
    ASSERT_TRUE(usb.log.emitting());
    // The production bound on the wait for the stop; the loop ends within a millisecond.
    FixedWaits::setScale(1.0);
    startThread(CollectThread::TaskContinuous);
    ASSERT_TRUE(thread->isRunning());

    childNamed<QRadioButton>(p, "laserOffRadio")->setChecked(true);
    EXPECT_FALSE(thread->isRunning()) << "the continuous run was stopped and waited for";
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(usb.log.emitting());
    // The log was not cleared after the switch-on, so its commands still stand at the front. Just
    // the last four entries, the USB off sequence, are compared.
    EXPECT_EQ(usb.log.calls().mid(usb.log.calls().size() - 4),
              (QStringList{"openDevice(0)", "setPower(0,1)", "setEnable(0,false)", "closeDevice(0,true)"}));
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

// Off must not depend on the ready mark: a laser that was switched on and then dropped out of the
// list would stay lit.
TEST_F(DevicePanelLightControlsTest, LaserOffIsSentEvenWhenTheListFoundNoLaser)
{
    DevicePanel &p = laserPanel(LaserInterfaceUsbToSerial);
    childNamed<QRadioButton>(p, "laserOnRadio")->setChecked(true);
    DevicePanelProbe::setLaserReady(p, false);
    module.log.clear();
    // Forgets the reports made by the switch-on, so the check below sees what the off alone told
    // the actions.
    actions.clear();
    childNamed<QRadioButton>(p, "laserOffRadio")->setChecked(true);
    EXPECT_EQ(module.log.calls(), (QStringList{"setLaserEnable(0,false)", "closeDevice(0)"}));
    EXPECT_FALSE(module.log.emitting());
    EXPECT_FALSE(referenceActionsEnabled()) << "the actions follow a laser the list found";
}

// Crosses four switchable interfaces with six ways out, 24 runs on fresh panels. A new way to
// leave the laser controls belongs in this list as well.
TEST_F(DevicePanelLightControlsTest, NoPathLeavesALaserOn)
{
    enum Way { OffButton, ManualPreset, ConcentrationPreset, LedPreset, PanelClosed, SpectrometerLost };
    for (int laser : {int(LaserInterfaceOnBoard), int(LaserInterfaceUsb), int(LaserInterfaceSerialPort),
                      int(LaserInterfaceUsbToSerial)}) {
        for (Way way : {OffButton, ManualPreset, ConcentrationPreset, LedPreset, PanelClosed, SpectrometerLost}) {
            DevicePanel &p = laserPanel(laser);
            // Listed for every interface, not just the on-board one, so that losing the
            // spectrometer means the same in each run.
            listDevice();
            childNamed<QRadioButton>(p, "laserOnRadio")->setChecked(true);
            // Without this the final check could pass with a laser that never went on.
            ASSERT_TRUE(emitting(laser)) << laser << " " << way;
            switch (way) {
            case OffButton:
                childNamed<QRadioButton>(p, "laserOffRadio")->setChecked(true);
                break;
            case ManualPreset:
                p.changeRunningMode(RUNNING_MODE_TRANSMISSION);
                break;
            case ConcentrationPreset:
                p.changeRunningMode(RUNNING_MODE_CONCENTRATION);
                break;
            case LedPreset:
                p.lightControls().switchToLedMode();
                break;
            case PanelClosed:
                // p refers to a destroyed panel from here on. The check after the switch is still
                // fine, as emitting() reads the fakes' and the SDK's logs and not the panel.
                dropPanel();
                break;
            case SpectrometerLost:
                p.onSpectrometerNoFound();
                EXPECT_TRUE(childNamed<QRadioButton>(p, "laserOffRadio")->isChecked());
                break;
            }
            EXPECT_FALSE(emitting(laser)) << laser << " " << way;
            // Runs a second time after PanelClosed, so dropPanel() has to accept that there is no
            // panel left.
            dropPanel();
            SpectrometerManager::resetInstance();
            sdk->resetSimulation();
            manager = SpectrometerManager::getInstance();
            usb.log.clear();
            port.log.clear();
            module.log.clear();
        }
    }
}

// Each row gives a wavelength and what must follow with 20 in the spin box: the level from
// getLaserPower() and the spin box's maximum. The two are separate rules. At 620 the box allows up
// to 30 while the level is 320, so the level is neither read from the box nor capped by it. At 532
// the level is 100 with the adjustment on and the box's own 20 with it off.
TEST_F(DevicePanelLightControlsTest, PowerLevelFollowsTheWavelengthBands)
{
    DevicePanel &p = laserPanel(LaserInterfaceManual, 20);
    struct Case { const char *wavelength; bool adjust532; int level; int maximum; };
    const Case cases[] = {
        {"532", true, 100, 100},  {"532", false, 20, 100}, {"405", true, 100, 100}, {"605", true, 320, 500},
        {"620", true, 320, 30},   {"550", true, 20, 100},  {"500", true, 20, 100},  {"785", true, 20, 500},
        {"1.2.3", true, 20, 500}, {"650", true, 20, 30},   {"600", true, 20, 500},
    };
    for (const Case &c : cases) {
        store()->set532LaserPowerAdjust(c.adjust532);
        // The row before may have lowered the maximum to 30 or 100, so the full range is restored
        // before the new wavelength is applied.
        childNamed<NoWheelSpinBox>(p, "laserPowerSpin")->setRange(1, 500);
        childNamed<NoWheelSpinBox>(p, "laserPowerSpin")->setValue(20);
        {
            // setText() signals nothing when the text stays the same, and the first two rows both
            // enter 532. Clearing the field makes the next entry a change; the blocker keeps the
            // cleared text itself from being taken as an entry. It ends with the block, before the
            // real text is set.
            const QSignalBlocker blocker(childNamed<QLineEdit>(p, "laserWavelengthEdit"));
            childNamed<QLineEdit>(p, "laserWavelengthEdit")->clear();
        }
        childNamed<QLineEdit>(p, "laserWavelengthEdit")->setText(c.wavelength);
        EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "laserPowerSpin")->maximum(), c.maximum) << c.wavelength;
        EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "laserPowerSpin")->minimum(), 1) << c.wavelength;
        // The box keeps 20 in every row, since none of the maxima lies below it. Lowering the box
        // itself is covered by the next test, which starts at 300.
        EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "laserPowerSpin")->value(), 20) << c.wavelength;
        EXPECT_EQ(p.getLaserPower(), c.level) << c.wavelength;
    }
    // The wavelength of the last row, so reordering the table changes this value.
    EXPECT_DOUBLE_EQ(p.lightControls().excitationWavelength(), 600.0);
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

TEST_F(DevicePanelLightControlsTest, TheWavelengthFieldStoresOnlyNumericText)
{
    // Starts at 300 so that the limit of 100 at 532 visibly pulls the box down.
    DevicePanel &p = laserPanel(LaserInterfaceManual, 300);
    childNamed<QLineEdit>(p, "laserWavelengthEdit")->setText("1.2.3");
    EXPECT_DOUBLE_EQ(p.lightControls().excitationWavelength(), 0.0) << "two points pass and convert to 0";
    EXPECT_DOUBLE_EQ(store()->getLaserWavelength(QString()), 0.0);
    EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "laserPowerSpin")->maximum(), 500);
    childNamed<QLineEdit>(p, "laserWavelengthEdit")->setText("532");
    EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "laserPowerSpin")->value(), 100) << "min(100, 300)";
    EXPECT_EQ(excitations.last(), 532.0) << "the serial laser port scales for it";
    // Emptied so that the check at the end proves no rejected text was passed on to the serial
    // laser port.
    excitations.clear();
    for (const char *text : {"", " ", "53a", "-532", "5 32"}) {
        prompter.prompts.clear();
        childNamed<QLineEdit>(p, "laserWavelengthEdit")->setText(text);
        EXPECT_EQ(prompter.titles(), QStringList{"参数错误"}) << text;
        EXPECT_EQ(prompter.texts(), QStringList{"激光器波长参数错误"}) << text;
    }
    // The last accepted wavelength survives the rejected texts, both in the panel and in the
    // store.
    EXPECT_DOUBLE_EQ(p.lightControls().excitationWavelength(), 532.0);
    EXPECT_DOUBLE_EQ(store()->getLaserWavelength(QString()), 532.0);
    EXPECT_TRUE(excitations.isEmpty());
}

// Follows a power change through the three switching modes. Automatic hands it to the thread, held
// on sends it to the laser at once, and off just stores it. The stored gear moves along with it:
// 50 gives 0, 120 gives 1 and 500 gives 9.
TEST_F(DevicePanelLightControlsTest, PowerChangesStoreTheGearAndReachTheLaserByMode)
{
    DevicePanel &p = laserPanel(LaserInterfaceUsb, 300);
    const QString key = listDevice();
    for (int value : {50, 120, 500}) {
        childNamed<NoWheelSpinBox>(p, "laserPowerSpin")->setValue(value);
        EXPECT_EQ(CollectThreadProbe::laserPower(*thread).load(), value) << "automatic: the thread's level";
    }
    // The device's file, read back by an independent ini reader.
    bool ok = false;
    const QString ini = store()->getDeviceDir(key) + "/device.ini";
    // Python's parser reads the file, so a mistake shared by the program's own writer and reader
    // cannot hide. Key case is kept and percent signs stay literal. The sections are merged into
    // one table, so the check does not depend on which section holds the keys. After the loop's
    // last value, 500, the output is "9 500".
    const QString out = TestSupport::runPython(
        "import configparser,sys\n"
        "c=configparser.ConfigParser(interpolation=None); c.optionxform=str; c.read(sys.argv[1])\n"
        "v={k:c[s][k] for s in c.sections() for k in c[s]}\n"
        "print(v['laser_power_gear'], v['laser_power'])\n",
        {ini}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(out.trimmed(), QString("9 500"));
    // A change the other way lowers the gear again; it is not a maximum that sticks.
    childNamed<NoWheelSpinBox>(p, "laserPowerSpin")->setValue(120);
    EXPECT_EQ(store()->getLaserPowerGear(QString()), 1);
    childNamed<NoWheelSpinBox>(p, "laserPowerSpin")->setValue(50);
    EXPECT_EQ(store()->getLaserPowerGear(QString()), 0);

    // Held on: the level goes to the laser at once, which goes on again at the new level.
    childNamed<QRadioButton>(p, "laserOnRadio")->setChecked(true);
    usb.log.clear();
    childNamed<NoWheelSpinBox>(p, "laserPowerSpin")->setValue(200);
    // Two steps in one list: the first three calls set the level on the open device, the rest is a
    // complete switch-on as in the interface table, at 200. The final close with false leaves the
    // laser emitting.
    EXPECT_EQ(usb.log.calls(), (QStringList{"openDevice(0)", "setPower(0,200)", "closeDevice(0,true)", "enumerateDevices",
                                            "openDevice(0)", "setEnable(0,true)", "setPower(0,200)",
                                            "closeDevice(0,false)"}));
    EXPECT_TRUE(usb.log.emitting());

    // Off: stored only.
    childNamed<QRadioButton>(p, "laserOffRadio")->setChecked(true);
    usb.log.clear();
    childNamed<NoWheelSpinBox>(p, "laserPowerSpin")->setValue(250);
    EXPECT_TRUE(usb.log.calls().isEmpty());
    EXPECT_EQ(store()->getLaserPower(QString()), 250);
}

// On the on-board laser a power change while held on sends the new level alone, unlike USB, which
// runs its whole switch-on again.
TEST_F(DevicePanelLightControlsTest, PowerChangesOnTheSpectrometersLaser)
{
    DevicePanel &p = laserPanel(LaserInterfaceOnBoard, 100);
    childNamed<QRadioButton>(p, "laserOnRadio")->setChecked(true);  // no spectrometer: the box, the radio stays
    // Drops the prompt of the failed switch-on. The radio stays on, so the power change below
    // counts as one on a held laser and must prompt by itself.
    prompter.prompts.clear();
    childNamed<NoWheelSpinBox>(p, "laserPowerSpin")->setValue(110);
    EXPECT_EQ(prompter.texts(), QStringList{"未发现激光器设备"});
    listDevice();
    sdk->clearCallLog();
    childNamed<NoWheelSpinBox>(p, "laserPowerSpin")->setValue(130);
    EXPECT_EQ(sdkCalls("setLaserPower"), QStringList{"power=130"});
    EXPECT_TRUE(sdkCalls("setLaserSwitch").isEmpty()) << "the laser stays on";
}

// The interface choice does different things by mode. Outside Raman it changes the panel's member
// and nothing else; in Raman it also stores the setting, resets the status label and starts a
// scan. While the laser list is being rebuilt the choice is ignored, because filling a combo box
// can move its current row without the operator.
TEST_F(DevicePanelLightControlsTest, InterfaceChoice)
{
    DevicePanel &p = laserPanel(LaserInterfaceUsb);
    childNamed<NoWheelComboBox>(p, "laserInterfaceCombo")->setCurrentIndex(LaserInterfaceSerialPort);
    EXPECT_EQ(DevicePanelProbe::laserInterfaceInUse(p), int(LaserInterfaceSerialPort));
    EXPECT_EQ(store()->getLaser(), int(LaserInterfaceUsb)) << "outside Raman only the member";
    EXPECT_FALSE(thread->isRunning());

    DevicePanelProbe::setLaserListRebuilding(p, true);
    childNamed<NoWheelComboBox>(p, "laserInterfaceCombo")->setCurrentIndex(LaserInterfaceUsbToSerial);
    EXPECT_EQ(DevicePanelProbe::laserInterfaceInUse(p), int(LaserInterfaceSerialPort)) << "ignored while the list is rebuilt";
    DevicePanelProbe::setLaserListRebuilding(p, false);

    p.workbenchState().chooseRunningMode(RUNNING_MODE_RAMAN);
    // Set by hand so that the reset to "未连接" is seen as a change and not as the label's starting
    // text.
    childNamed<QLabel>(p, "laserStatusLabel")->setText("已连接");
    childNamed<NoWheelComboBox>(p, "laserInterfaceCombo")->setCurrentIndex(LaserInterfaceManual);
    EXPECT_EQ(store()->getLaser(), int(LaserInterfaceManual));
    EXPECT_EQ(childNamed<QLabel>(p, "laserStatusLabel")->text(), QString("未连接"));
    // wait() also returns true for a thread that was never started, so the task type checked next
    // is what shows that a scan was asked for.
    EXPECT_TRUE(thread->wait(TestSupport::waitCeilingMs));
    EXPECT_EQ(CollectThreadProbe::taskType(*thread).load(), int(CollectThread::TaskScan)) << "the scan ran";
}

// A lamp switch drives a pin of the local spectrometer, or becomes a request to the peer while a
// client is connected, never both.
TEST_F(DevicePanelLightControlsTest, LampsSwitchPinOneOrAskThePeer)
{
    DevicePanel &p = makePanel();
    const QString key = listDevice();
    // Each press as the operator makes it: the other button released first, which does nothing.
    auto press = [&p](QRadioButton *radio) {
        (radio == childNamed<QRadioButton>(p, "tungstenOnRadio") ? childNamed<QRadioButton>(p, "tungstenOffRadio") : childNamed<QRadioButton>(p, "tungstenOnRadio"))->setChecked(false);
        // setChecked(true) on a radio that is already checked signals nothing; releasing it first
        // makes every press a change.
        radio->setChecked(false);
        radio->setChecked(true);
    };
    sdk->clearCallLog();
    press(childNamed<QRadioButton>(p, "tungstenOnRadio"));
    press(childNamed<QRadioButton>(p, "tungstenOffRadio"));
    EXPECT_EQ(sdkCalls("setGPIOX"), (QStringList{"pin=1 level=1", "pin=1 level=0"}));

    clientConnected = true;
    sdk->clearCallLog();
    press(childNamed<QRadioButton>(p, "tungstenOnRadio"));
    press(childNamed<QRadioButton>(p, "tungstenOffRadio"));
    EXPECT_EQ(lampRequests, (QList<bool>{true, false}));
    EXPECT_TRUE(sdkCalls("setGPIOX").isEmpty()) << "nothing switches locally";

    clientConnected = false;
    sdk->clearCallLog();
    // The online pair drives pin 1, the same pin as the tungsten pair, and the offline pair drives
    // pin 2.
    childNamed<QRadioButton>(p, "onlineLampOnRadio")->click();
    childNamed<QRadioButton>(p, "onlineLampOffRadio")->click();
    childNamed<QRadioButton>(p, "offlineLampOnRadio")->click();
    childNamed<QRadioButton>(p, "offlineLampOffRadio")->click();
    // Called without a sender the handlers must do nothing; the list below holds exactly the four
    // clicks' commands, so a fifth would show.
    p.lightControls().ControlTungstenLampSwitch_one(nullptr);  // no sender: nothing
    p.lightControls().ControlTungstenLampSwitch_two(nullptr);
    EXPECT_EQ(sdkCalls("setGPIOX"),
              (QStringList{"pin=1 level=1", "pin=1 level=0", "pin=2 level=1", "pin=2 level=0"}));
}

// Choosing an LED mode makes the LED the stored light source and sends state and brightness
// together. Mode 1 sends state 1; modes 0 and 2 both send state 0 but differ in the spin box,
// which mode 0 disables and mode 2 leaves enabled.
TEST_F(DevicePanelLightControlsTest, LedModesAndBrightness)
{
    DevicePanel &p = makePanel();
    listDevice();
    childNamed<NoWheelSpinBox>(p, "ledBrightnessSpin")->setValue(40);
    struct Case { int index; bool enabled; const char *call; };
    const Case cases[] = {{1, true, "state=1 brightness=40"}, {0, false, "state=0 brightness=40"},
                          {2, true, "state=0 brightness=40"}};
    for (const Case &c : cases) {
        // Put back to USB in each round, so that every mode is shown to store the LED interface
        // and does not just inherit it from the round before.
        store()->setLaser(LaserInterfaceUsb);
        sdk->clearCallLog();
        childNamed<NoWheelComboBox>(p, "ledModeCombo")->setCurrentIndex(c.index);
        EXPECT_EQ(store()->getLaser(), int(LaserInterfaceLed)) << c.index;
        EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "ledBrightnessSpin")->isEnabled(), c.enabled) << c.index;
        EXPECT_EQ(sdkCalls("setLEDLightControl"), QStringList{c.call}) << c.index;
    }
    // Brightness is sent with the state of the current mode, so mode 1 is chosen again to get
    // state=1 with the new value.
    childNamed<NoWheelComboBox>(p, "ledModeCombo")->setCurrentIndex(1);
    sdk->clearCallLog();
    childNamed<NoWheelSpinBox>(p, "ledBrightnessSpin")->setValue(200);
    EXPECT_EQ(sdkCalls("setLEDLightControl"), QStringList{"state=1 brightness=200"});
}

TEST_F(DevicePanelLightControlsTest, ShutterChoiceReachesTheThread)
{
    DevicePanel &p = makePanel();
    // Zero comes last so that it is a change from another row; a combo box signals nothing when
    // its index stays the same.
    for (int i : {1, 2, 3, 4, 5, 0}) {
        childNamed<NoWheelComboBox>(p, "shutterCombo")->setCurrentIndex(i);
        EXPECT_EQ(CollectThreadProbe::shutterInterface(*thread).load(), i);
    }
    p.lightControls().setShutterInterface(3);
    // 6 and -1 lie just outside the rows 0 to 5 tried above. They are ignored, not clamped:
    // clamping would leave 5 or 0 instead of 3.
    p.lightControls().setShutterInterface(6);
    p.lightControls().setShutterInterface(-1);
    EXPECT_EQ(CollectThreadProbe::shutterInterface(*thread).load(), 3);
}

namespace {
// One running mode, or the LED action, with the state the laser group must be in afterwards.
// Fields that a preset leaves alone hold the marker the test planted, such as "LASERON" or
// "VL785-SN0042".
struct PresetCase
{
    int mode;  // -2: the LED action
    LightPreset preset;
    bool autoChecked;
    bool radiosEnabled;
    int switchMode;
    QString onText;
    bool groupHidden;
    QString title;
    bool rowsHidden;
    // -1 means that no row is selected, which is how the concentration preset leaves the interface
    // combo.
    int interfaceRow;
    // The interface number in the store afterwards. For the manual and concentration presets the
    // interface in use must match it too.
    int laserSetting;
    QStringList laserItems;
    bool shutterHidden;
};
} // namespace

// Applies one preset per fresh panel and compares the whole group. The rows show several modes
// sharing a preset: 0, -1, 22 and 64 all end in the manual laser, storing 4 and replacing the
// device list with "Manual Laser". Mode 51 stores 6 and hides the group but not its rows, and it
// is the one preset that keeps the planted radio text.
TEST_F(DevicePanelLightControlsTest, PresetsShapeTheLaserGroup)
{
    const PresetCase cases[] = {
        {RUNNING_MODE_RAMAN, LightPresetLaser, true, true, 1, "激光常亮", false, "激光器", false, 0,
         LaserInterfaceUsb, {"VL785-SN0042"}, true},
        {2, LightPresetLaser, true, true, 1, "激光常亮", false, "激光器", false, 0, LaserInterfaceUsb,
         {"VL785-SN0042"}, true},
        {0, LightPresetManualLaser, false, false, 2, "激光常亮", true, "激光器", true, 4, 4, {"Manual Laser"}, false},
        {-1, LightPresetManualLaser, false, false, 2, "激光常亮", true, "激光器", true, 4, 4, {"Manual Laser"}, false},
        {22, LightPresetManualLaser, false, false, 2, "激光常亮", true, "激光器", true, 4, 4, {"Manual Laser"}, false},
        {64, LightPresetManualLaser, false, false, 2, "激光常亮", true, "激光器", true, 4, 4, {"Manual Laser"}, false},
        {51, LightPresetConcentration, false, false, 2, "LASERON", true, "激光器", false, -1, 6, {"Manual Laser"},
         true},
        {-2, LightPresetLed, true, true, 1, "开LED", false, "LED", true, 0, 0, {"VL785-SN0042"}, false},
    };
    for (const PresetCase &c : cases) {
        DevicePanel &p = makePanel();
        store()->setLaser(LaserInterfaceUsb);
        QList<int> windowPresets;
        hooks.applyWindowLightPreset = [&windowPresets](int preset) { windowPresets << preset; };
        // A state no preset leaves as it is.
        childNamed<NoWheelComboBox>(p, "laserInterfaceCombo")->setCurrentIndex(LaserInterfaceUsb);
        // A device name to tell presets that keep the list from those that replace it.
        childNamed<NoWheelComboBox>(p, "laserDeviceCombo")->addItem("VL785-SN0042");
        childNamed<QRadioButton>(p, "laserOnRadio")->setText("LASERON");
        // Starts as not ready, so the ready laser expected after the LED preset must come from the
        // preset itself.
        DevicePanelProbe::setLaserReady(p, false);
        childNamed<NoWheelSpinBox>(p, "expectedIntensitySpin")->show();
        // Starts on off, so a preset that ends on automatic has really moved the switch.
        childNamed<QRadioButton>(p, "laserOffRadio")->setChecked(true);
        if (c.mode == -2)
            p.lightControls().switchToLedMode();
        else
            p.changeRunningMode(c.mode);

        // Exactly one entry: the window is told the preset once per change, not once per widget.
        EXPECT_EQ(windowPresets, QList<int>{int(c.preset)}) << c.mode;
        EXPECT_EQ(childNamed<QRadioButton>(p, "laserAutoRadio")->isChecked(), c.autoChecked) << c.mode;
        EXPECT_EQ(childNamed<QRadioButton>(p, "laserOffRadio")->isChecked(), !c.autoChecked) << c.mode;
        EXPECT_EQ(childNamed<QRadioButton>(p, "laserOnRadio")->isEnabled(), c.radiosEnabled) << c.mode;
        EXPECT_EQ(DevicePanelProbe::laserSwitching(p), c.switchMode) << c.mode;
        EXPECT_EQ(childNamed<QRadioButton>(p, "laserOnRadio")->text(), c.onText) << c.mode;
        // The group is reached through the combo's parent, so moving the combo into another
        // container breaks this test.
        auto *group = qobject_cast<QGroupBox *>(childNamed<NoWheelComboBox>(p, "laserDeviceCombo")->parentWidget());
        ASSERT_NE(group, nullptr);
        // isHidden() reports an explicit hide and works on a panel that was never shown, where
        // isVisible() would be false for everything.
        EXPECT_EQ(group->isHidden(), c.groupHidden) << c.mode;
        EXPECT_EQ(group->title(), c.title) << c.mode;
        auto *form = qobject_cast<QFormLayout *>(group->layout());
        for (QWidget *field : std::initializer_list<QWidget *>{childNamed<NoWheelComboBox>(p, "laserDeviceCombo"), childNamed<NoWheelComboBox>(p, "laserInterfaceCombo"),
                                                               childNamed<QLineEdit>(p, "laserWavelengthEdit"), childNamed<QLabel>(p, "laserStatusLabel")}) {
            EXPECT_EQ(field->isHidden(), c.rowsHidden) << c.mode;
            // A form row hides in two parts: hiding the field alone would leave its label
            // standing.
            EXPECT_EQ(form->labelForField(field)->isHidden(), c.rowsHidden) << c.mode;
        }
        EXPECT_EQ(childNamed<NoWheelComboBox>(p, "laserInterfaceCombo")->currentIndex(), c.interfaceRow) << c.mode;
        EXPECT_EQ(store()->getLaser(), c.laserSetting) << c.mode;
        if (c.preset == LightPresetManualLaser || c.preset == LightPresetConcentration) {
            EXPECT_EQ(DevicePanelProbe::laserInterfaceInUse(p), c.laserSetting) << c.mode;
        }
        QStringList items;
        for (int i = 0; i < childNamed<NoWheelComboBox>(p, "laserDeviceCombo")->count(); ++i)
            items << childNamed<NoWheelComboBox>(p, "laserDeviceCombo")->itemText(i);
        EXPECT_EQ(items, c.laserItems) << c.mode;
        EXPECT_EQ(DevicePanelProbe::isLaserReady(p), c.preset == LightPresetLed) << c.mode;
        EXPECT_EQ(childNamed<NoWheelComboBox>(p, "shutterCombo")->isHidden(), c.shutterHidden) << c.mode;
        // The expected intensity was shown on purpose above; the laser preset alone hides it
        // again.
        EXPECT_EQ(childNamed<NoWheelSpinBox>(p, "expectedIntensitySpin")->isHidden(), c.preset == LightPresetLaser) << c.mode;
        EXPECT_TRUE(childNamed<QRadioButton>(p, "tungstenOnRadio")->isHidden());
        EXPECT_TRUE(childNamed<QCheckBox>(p, "autoIntegrationCheck")->isHidden());
        dropPanel();
    }
}

// The panel can change mode before the window has installed its hooks. The first change must pass
// quietly and is not replayed later, so just the second mode is recorded.
TEST_F(DevicePanelLightControlsTest, PresetsLeaveTheWindowAloneUntilItExists)
{
    DevicePanel &p = makePanel();
    QList<int> modes;
    p.changeRunningMode(RUNNING_MODE_TRANSMISSION);  // no window yet: no hooks
    hooks.applyWindowModePages = [&modes](int mode) { modes << mode; };
    p.changeRunningMode(RUNNING_MODE_REFLECTION);
    EXPECT_EQ(modes, QList<int>{RUNNING_MODE_REFLECTION});
}

// A refused command must not change what the panel believes. A refused on leaves nothing held and
// the reference actions disabled; a refused off leaves the laser held, so that a later way out
// tries again.
TEST_F(DevicePanelLightControlsTest, ALaserSwitchTheSpectrometerRefusesIsReportedAndNotHeld)
{
    DevicePanel &p = laserPanel(LaserInterfaceOnBoard);
    const QString key = listDevice();
    clearLogs();
    // The next setLaserSwitch fails with code 7, and the same number has to appear in the warning.
    // Different codes are used for the on and the off, so the prompts cannot be mixed up.
    sdk->failNext(0, "setLaserSwitch", 7);
    childNamed<QRadioButton>(p, "laserOnRadio")->setChecked(true);
    EXPECT_EQ(prompter.titles(), QStringList{"警告"});
    // first() needs at least one element, so an empty list has to end the test here.
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().first().contains("错误码7"));
    EXPECT_FALSE(p.lightControls().laserHeldOn());
    EXPECT_FALSE(referenceActionsEnabled());
    EXPECT_EQ(manager->getLaserState(key), 0);

    // Taken the next time.
    childNamed<QRadioButton>(p, "laserOffRadio")->setChecked(true);
    // The off press moves the radio away from on, so that the next on is a change; its own
    // commands and prompts are cleared before the second try.
    clearLogs();
    childNamed<QRadioButton>(p, "laserOnRadio")->setChecked(true);
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_TRUE(p.lightControls().laserHeldOn());
    EXPECT_EQ(manager->getLaserState(key), 1);

    // An off the spectrometer refuses leaves the laser held, so the panel's way out tries again.
    clearLogs();
    sdk->failNext(0, "setLaserSwitch", 9);
    childNamed<QRadioButton>(p, "laserOffRadio")->setChecked(true);
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().first().contains("错误码9"));
    EXPECT_TRUE(p.lightControls().laserHeldOn());
    EXPECT_EQ(manager->getLaserState(key), 1);
    clearLogs();
    dropPanel();
    // Closing the panel sends the off again because the laser was still held. The log was cleared
    // before, so the entry cannot stem from the refused attempt.
    EXPECT_TRUE(sdkCalls("setLaserSwitch").contains("on=0"));
}

// The panel's switches on the spectrometer's laser of the simulated SDK, command by command: on,
// off, a refused on, an off the spectrometer refuses twice (the light stays held each time) and
// the next way out, a running mode without the laser, which takes it.
TEST_F(DevicePanelLightControlsTest, TheSpectrometersLaserIsHeldUntilAReleaseIsTaken)
{
    DevicePanel &p = laserPanel(LaserInterfaceOnBoard);
    const QString key = listDevice();
    // Listing the device loads its stored power, so 120 is set again for the command lists below.
    childNamed<NoWheelSpinBox>(p, "laserPowerSpin")->setValue(120);
    clearLogs();

    childNamed<QRadioButton>(p, "laserOnRadio")->setChecked(true);
    EXPECT_EQ(laserCalls(LaserInterfaceOnBoard), (QStringList{"setLaserSwitch(on=1)", "setLaserPower(power=120)"}));
    EXPECT_TRUE(p.lightControls().laserHeldOn());
    EXPECT_EQ(manager->getLaserState(key), 1);

    clearLogs();
    childNamed<QRadioButton>(p, "laserOffRadio")->setChecked(true);
    EXPECT_EQ(laserCalls(LaserInterfaceOnBoard), (QStringList{"setLaserSwitch(on=0)", "setLaserPower(power=0)"}));
    EXPECT_FALSE(p.lightControls().laserHeldOn());
    EXPECT_EQ(manager->getLaserState(key), 0);
    EXPECT_TRUE(prompter.prompts.isEmpty());

    // A refused switch-on: no level follows it, and nothing is held.
    clearLogs();
    sdk->failNext(0, "setLaserSwitch", 5);
    childNamed<QRadioButton>(p, "laserOnRadio")->setChecked(true);
    // No setLaserPower follows a refused switch-on, whereas a refused off further down still sends
    // its level of 0.
    EXPECT_EQ(laserCalls(LaserInterfaceOnBoard), QStringList{"setLaserSwitch(on=1)"});
    EXPECT_FALSE(p.lightControls().laserHeldOn());
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().first().contains("错误码5"));

    // Off and on again: the refused attempt left nothing held, and the radio has to change for the
    // switch to act.
    childNamed<QRadioButton>(p, "laserOffRadio")->setChecked(true);
    childNamed<QRadioButton>(p, "laserOnRadio")->setChecked(true);
    ASSERT_EQ(manager->getLaserState(key), 1);
    clearLogs();
    // Two refusals in a row: one for the radio, one for the direct call after it. The third off,
    // from the mode change, is then accepted.
    sdk->failNext(0, "setLaserSwitch", 9, 2);
    childNamed<QRadioButton>(p, "laserOffRadio")->setChecked(true);
    // Called directly, as a second attempt that does not rely on the radio changing state.
    p.lightControls().setLaserOff(true);
    EXPECT_EQ(laserCalls(LaserInterfaceOnBoard),
              (QStringList{"setLaserSwitch(on=0)", "setLaserPower(power=0)", "setLaserSwitch(on=0)",
                           "setLaserPower(power=0)"}));
    EXPECT_EQ(prompter.texts().size(), 2);
    EXPECT_TRUE(p.lightControls().laserHeldOn());
    EXPECT_TRUE(childNamed<QRadioButton>(p, "laserOnRadio")->isChecked()) << "the switch shows the laser still on";
    EXPECT_EQ(manager->getLaserState(key), 1);
    clearLogs();
    // Transmission uses no laser, so the mode change releases the held one. With the refusals used
    // up the command is taken, and panel, radio and manager agree that it is off.
    p.changeRunningMode(RUNNING_MODE_TRANSMISSION);
    EXPECT_EQ(laserCalls(LaserInterfaceOnBoard), (QStringList{"setLaserSwitch(on=0)", "setLaserPower(power=0)"}));
    EXPECT_FALSE(p.lightControls().laserHeldOn());
    EXPECT_TRUE(childNamed<QRadioButton>(p, "laserOffRadio")->isChecked());
    EXPECT_EQ(manager->getLaserState(key), 0);
}

// A laser held on one interface would be out of reach once another is switched on: it goes off
// first, with the off switch's commands.
TEST_F(DevicePanelLightControlsTest, SwitchingOnAnotherInterfaceReleasesTheHeldLaserFirst)
{
    DevicePanel &p = laserPanel(LaserInterfaceUsb);
    childNamed<QRadioButton>(p, "laserOnRadio")->setChecked(true);
    ASSERT_TRUE(usb.log.emitting());
    // Written straight to the store, so the panel gets no interface change and still holds the USB
    // laser when the next switch-on comes.
    store()->setLaser(LaserInterfaceUsbToSerial);
    clearLogs();
    p.lightControls().setLaserOn(true);
    // The release uses the off sequence with power 1, not the automatic one with power 0.
    EXPECT_EQ(usb.log.calls(), (QStringList{"openDevice(0)", "setPower(0,1)", "setEnable(0,false)", "closeDevice(0,true)"}));
    EXPECT_FALSE(usb.log.emitting());
    // The new laser starts with 120, the default that laserPanel() put in the spin box.
    EXPECT_EQ(module.log.calls(), (QStringList{"openDevice(0)", "setLaserEnable(0,true)", "setLaserPower(0,120)"}));
    EXPECT_TRUE(module.log.emitting());
    clearLogs();
    childNamed<QRadioButton>(p, "laserOffRadio")->setChecked(true);
    // The USB laser was already released, so the off goes to the interface that holds the light
    // now and to no other.
    EXPECT_TRUE(usb.log.calls().isEmpty());
    EXPECT_EQ(module.log.calls(), (QStringList{"setLaserEnable(0,false)", "closeDevice(0)"}));
    EXPECT_FALSE(p.lightControls().laserHeldOn());
}
