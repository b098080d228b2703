// The dark-noise calibration fits the selected spectrometer only when it was
// made for as many pixels as the device delivers.
#include "ChildWidget.h"
#include "TestSpectrometers.h"
#include "MainWindowFixture.h"

#include "ui/acquisition/DarkCalibrateDialog.h"
#include "acquisition/DarkCalibrationFile.h"
#include "ui/mainwindow/DarkFileCheck.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "measurement/SessionSpectrometers.h"
#include "platform/zelsdk/ZelSDKWrapper.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include "MainWindowProbe.h"

namespace {

// Replaces newdark.txt in deviceDir: WriteOnly truncates, so a test can call this again with
// another text. The local QFile closes on return, which flushes the text before the caller runs a
// check. ASSERT_TRUE leaves only this helper, so after a failed open the calling test carries on
// with the file as it was.
void writeDarkFile(const QString &deviceDir, const QByteArray &text)
{
    // QFile creates no missing directories, so without this the open below fails in a fresh store.
    // mkpath also succeeds when the directory already exists.
    QDir().mkpath(deviceDir);
    QFile f(deviceDir + "/newdark.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

// Ties each test to one simulated device behind the SpectrometerManager singleton. Both singletons
// outlive a test, so they are reset before and after it; otherwise a device opened by one test
// would still be there for the next.
class DarkFileCheckTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ZelSDKWrapper::getInstance()->resetSimulation();
        SpectrometerManager::resetInstance();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the manager goes while the simulated device is still attached,
        // then the simulation is cleared, and the base fixture comes last.
        SpectrometerManager::resetInstance();
        ZelSDKWrapper::getInstance()->resetSimulation();
        MainWindowTest::TearDown();
    }

    // Opens a simulated USB spectrometer of the given pixel count; returns its key.
    QString openDevice(int pixels)
    {
        // The device must be attached at index 0 before openSpectrometer(0) can find it. The check
        // on the result is EXPECT because ASSERT needs a function returning void. keys.value(0)
        // gives an empty string for an empty list, so a failed open reaches the caller as an empty
        // key.
        ZelSimDeviceScript s;
        s.channels = {{"DKM", "DK~0007"}};
        s.pixelCount = pixels;
        s.wavelengthPolynomial = {400.0, 0.25};
        ZelSDKWrapper::getInstance()->attachUsbDevice(0, s);
        QStringList keys;
        EXPECT_EQ(SpectrometerManager::getInstance()->openSpectrometer(0, keys), 0);
        return keys.value(0);
    }
};

TEST_F(DarkFileCheckTest, StoredPixelCountIsTheFirstIntegerOfTheFile)
{
    // Leading blanks are skipped and the number ends at the first character that is not a digit,
    // so "  1024 7" gives 1024. Text in front of the number gives 0; the reader does not search on
    // to the 2048 behind "pixels".
    const struct { QByteArray text; int expected; } cases[] = {
        {"2048\n1.5,2.5\n", 2048},
        {"  1024 7\r\n", 1024},
        {"512", 512},
        {"pixels 2048\n", 0},
        {"", 0},
    };
    for (const auto &c : cases) {
        writeDarkFile(store->getDeviceDir(QString()), c.text);
        EXPECT_EQ(readDarkCalibrationPixelCount(), c.expected) << c.text.constData();
    }
    // A missing file reads as 0, the same as one without a leading number, so no real pixel count
    // can match it.
    QFile::remove(store->getDeviceDir(QString()) + "/newdark.txt");
    EXPECT_EQ(readDarkCalibrationPixelCount(), 0);
}

TEST_F(DarkFileCheckTest, MatchesOnlyTheSelectedDevicesPixelCount)
{
    const QString key = openDevice(2048);
    ASSERT_FALSE(key.isEmpty());
    const SessionSpectrometers devices;
    store->setCurrentDevice(key);
    EXPECT_FALSE(isDarkFileMatchingDevice(devices, key)) << "no calibration yet";

    // The same devices object serves all the checks while only the file changes, so the answer
    // must come from the file's present content: 2048 against 2048 matches, 1024 against 2048 does
    // not.
    writeDarkFile(store->getDeviceDir(QString()), "2048\n");
    EXPECT_TRUE(isDarkFileMatchingDevice(devices, key));
    // The file still holds 2048 and the device is still open, so only the unknown key can make
    // this false.
    EXPECT_FALSE(isDarkFileMatchingDevice(devices, "NOT-A-DEVICE"));

    writeDarkFile(store->getDeviceDir(QString()), "1024\n");
    EXPECT_FALSE(isDarkFileMatchingDevice(devices, key));
}

TEST_F(DarkFileCheckTest, CurrentDeviceIsTheDevicePanelsSelection)
{
    const QString key = openDevice(1024);
    store->setCurrentDevice(key);
    writeDarkFile(store->getDeviceDir(QString()), "1024\n");
    MainWindow *w = open();
    ASSERT_NE(panelsOf(w).devicePanel, nullptr);
    // The file and the open device already agree on 1024, so the combo box alone decides between
    // the false result here and the true one below.
    childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo")->clear();
    EXPECT_FALSE(isDarkFileMatchingCurrentDevice(MainWindowProbe(w).workbenchState(), panelsOf(w).devicePanel->session().spectrometers()));
    childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo")->addItem(key);
    childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo")->setCurrentText(key);
    EXPECT_TRUE(isDarkFileMatchingCurrentDevice(MainWindowProbe(w).workbenchState(), panelsOf(w).devicePanel->session().spectrometers()));
}

// The dark-noise calibration dialog sees the window through this host: the
// workbench's acquisition state and selection, the panel's shown integration time.
TEST_F(DarkFileCheckTest, CalibrationHostReadsTheWindowAndThePanel)
{
    const QString key = openDevice(512);
    store->setCurrentDevice(key);
    MainWindow *w = open();
    ASSERT_NE(panelsOf(w).devicePanel, nullptr);
    childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo")->clear();
    childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo")->addItem(key);
    childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo")->setCurrentText(key);
    panelsOf(w).devicePanel->setIntegrationTimeUS(25000);
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_SINGLE);

    // One host serves all the checks below, including those after the file and the collect state
    // change, so it has to ask the state, the panel and the file at each call instead of keeping
    // values from its construction.
    WindowDarkCalibrationHost host(MainWindowProbe(w).workbenchState(), *panelsOf(w).devicePanel);
    EXPECT_EQ(host.collectState(), int(COLLECT_SINGLE));
    EXPECT_EQ(host.selectedDeviceKey(), key);
    EXPECT_EQ(host.displayedIntegrationTimeUs(), 25000u);
    EXPECT_FALSE(host.darkFileMatchesSelectedDevice());
    // Only the leading 512 counts for the match; the values on the second line do not affect it.
    writeDarkFile(store->getDeviceDir(QString()), "512\n1 2 3");
    EXPECT_TRUE(host.darkFileMatchesSelectedDevice());
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_IDLE);
    EXPECT_EQ(host.collectState(), int(COLLECT_IDLE));
}

// The device panel's selection is the workbench's: the check follows the list without a window
// lookup, and an emptied list leaves no device to match.
TEST_F(DarkFileCheckTest, TheSelectionTheCheckReadsIsTheStatesOne)
{
    const QString key = openDevice(1024);
    store->setCurrentDevice(key);
    writeDarkFile(store->getDeviceDir(QString()), "1024\n");
    MainWindow *w = open();
    childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo")->clear();
    EXPECT_TRUE(MainWindowProbe(w).workbenchState().selectedSpectrometer().isEmpty());
    // Adding an item to an empty, non-editable QComboBox makes it current, so the selection
    // reaches the state without a setCurrentText call.
    childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo")->addItem(key);
    EXPECT_EQ(MainWindowProbe(w).workbenchState().selectedSpectrometer(), key);
    EXPECT_TRUE(isDarkFileMatchingCurrentDevice(MainWindowProbe(w).workbenchState(), panelsOf(w).devicePanel->session().spectrometers()));
}

// While the workbench collects, the calibration is refused, from the menu and from the dialog's
// OK, before any device is read.
TEST_F(DarkFileCheckTest, CalibrationIsRefusedWhileTheStateIsCollecting)
{
    const QString key = openDevice(512);
    store->setCurrentDevice(key);
    MainWindow *w = open();
    childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo")->clear();
    childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo")->addItem(key);
    for (int state : {COLLECT_SINGLE, COLLECT_CONTINUOUS, COLLECT_PERIODIC}) {
        // Cleared before each of the two routes, so a count of 1 means that this route prompted
        // exactly once. The ASSERT on the size also guards the prompts[0] access after it.
        prompter.prompts.clear();
        MainWindowProbe(w).workbenchState().setCollectState(state);
        MainWindowProbe(w).calibrationFiles().collectDarkCalibrate();
        ASSERT_EQ(prompter.prompts.size(), 1) << state;
        EXPECT_EQ(prompter.prompts[0].text, "请先停止测量") << state;

        prompter.prompts.clear();
        WindowDarkCalibrationHost host(MainWindowProbe(w).workbenchState(), *panelsOf(w).devicePanel);
        EXPECT_EQ(host.collectState(), state);
        DarkCalibrateDialog dialog(testSpectrometers(), host);
        // The spy has to be connected before okFunc runs, or a sweepStarted emitted inside it
        // would go uncounted.
        QSignalSpy started(&dialog, &DarkCalibrateDialog::sweepStarted);
        dialog.okFunc();
        ASSERT_EQ(prompter.prompts.size(), 1) << state;
        EXPECT_EQ(prompter.prompts[0].text, "请先停止测量") << state;
        EXPECT_EQ(started.count(), 0) << state;
    }
    // The loop ends in COLLECT_PERIODIC; the state goes back to idle before the fixture tears the
    // window down.
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_IDLE);
}
