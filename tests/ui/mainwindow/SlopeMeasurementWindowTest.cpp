// The concentration mode's slope measurement in the real window with the one-axis stage: stepper
// controllers played on a pseudo-terminal, the SDK stand-in with a xenon lamp that lights the
// frames only while the device is triggered. The project dialog prepares the stage panel's grid;
// the automatic sequence's coarse and fine scans run on the stage panel and move the stage; a
// scan that ends stopped stops the sequence.
#include "MotorComWidgetProbe.h"
#include "ChildWidget.h"
#include "MicroscopeWidgetProbe.h"
#include "MainWindowFixture.h"

#include "acquisition/CollectThread.h"
#include "records/DataSource.h"
#include "measurement/DeviceSession.h"
#include "ui/imaging/MicroscopeWidget.h"
#include "ui/imaging/MotorNewProjectWidget.h"
#include "ui/imaging/MotorComWidget.h"
#include "platform/serialport/SerialPort.h"
#include "imaging/stage/MovingPlatform.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "SerialDeviceSimulator.h"
#include "ui/imaging/SlopeGraphWidget.h"
#include "imaging/stage/StepperMotor.h"
#include "platform/zmotion/ZMotionSim.h"
#include "platform/zelsdk/ZelSimDeviceScript.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include "ui/plots/QcpInclude.h"

#include <algorithm>
#include <cmath>
#include "MainWindowProbe.h"

namespace {

// The scan file of a scan folder: its header lines and the number of point lines.
struct ScanFile
{
    QStringList header;
    int points = 0;
};

ScanFile readScanFile(const QString &folder)
{
    ScanFile out;
    const QStringList files = QDir(folder).entryList({"ALL_*.mic"}, QDir::Files);
    if (files.size() != 1)
        return out;
    QFile file(QDir(folder).filePath(files.first()));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    out.header = lines.mid(0, 4);
    // The axis line follows the header; every other line is a point.
    out.points = std::max(0, int(lines.size()) - 5);
    return out;
}

// The step counts of the X controller's forward moves (slave 1, registers 2004-2005), in order,
// from the request `from` on.
QStringList forwardMoves(const SerialDeviceSimulator &device, int from)
{
    QStringList out;
    for (const QString &r : device.requests().mid(from))
        if (r.startsWith("011007d40002"))
            out << QString::number(r.mid(14, 8).toUInt(nullptr, 16));
    return out;
}

// The forward moves the sequence must make, from the stage's 3200 steps per mm (160000 steps of
// travel over a 50 mm screw) in single precision as the controller's steps are counted: the
// zeroing's 10 mm, 19 steps of the coarse grid (5 mm over 20 points), the zeroing twice more,
// then 49 steps of the fine grid over its length.
const char *const movesOracle = R"(
import sys
import numpy as np
fine_length = np.float32(sys.argv[1])
per_mm = np.float32(160000 // 50)
def steps(mm):
    return str(int(np.trunc(np.float32(mm) * per_mm)))
zero = steps(np.float32(10))
coarse = steps(np.float32(5) / np.float32(19))
fine = steps(fine_length / np.float32(49))
print(' '.join([zero] + [coarse] * 19 + [zero, zero] + [fine] * 49))
)";

class SlopeMeasurementWindowTest : public SimulatedSdkWindowTest
{
protected:
    void SetUp() override
    {
        SimulatedSdkWindowTest::SetUp();
        StepperMotor::setReplyCeiling(30000);
        previousPorts = qgetenv("TARVEX_EXTRA_SERIAL_PORTS");
        // Moves end within the first poll: the sequence's pauses are scaled down, the stage is not.
        ASSERT_TRUE(stepper.start(QJsonObject{{"speed", 100000000}}, "tests/imaging/stepper_controller_device.py"));
        qputenv("TARVEX_EXTRA_SERIAL_PORTS", stepper.portName().toLocal8Bit());
        store->setMotorAxisType(MOTOR_AXIS_SINGLE);
        store->setMotorGeneration(1);
        store->setMotorCom(stepper.portName());
        store->setRunningMode(RUNNING_MODE_CONCENTRATION);

        ZelSimDeviceScript device;
        device.pixelCount = 512;
        device.wavelengthPolynomial = {200.0, 0.25};
        // The xenon lamp: bright around 280 nm, and above the dark level across the whole axis.
        device.flashPeaks = {ZelSimDeviceScript::Peak{280.0, 40.0, 2000.0}};
        sdk->attachUsbDevice(0, device);
    }
    void TearDown() override
    {
        MainWindow::resetInstance();
        stepper.stop();
        qputenv("TARVEX_EXTRA_SERIAL_PORTS", previousPorts);
        StepperMotor::setReplyCeiling(0);
        SimulatedSdkWindowTest::TearDown();
    }

    // The window with its spectrometer listed and idle and the stage up.
    void openReady()
    {
        open();
        stage = panelsOf(window).microscopeWidget;
        page = panelsOf(window).slopeGraphWidget;
        ASSERT_GE(panelsOf(window).leftTabWidget->indexOf(stage), 0);
        ASSERT_GE(panelsOf(window).rightTabWidget->indexOf(page), 0);
        DevicePanel *panel = panelsOf(window).devicePanel;
        ASSERT_TRUE(waitFor([&] {
            return childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() > 0
                   && !panel->session().status().acquisitionRunning();
        }));
        ASSERT_TRUE(waitFor([&] { return MicroscopeWidgetProbe::scanButton(*stage)->text() == QString("开始显微平台扫描"); }))
            << MicroscopeWidgetProbe::scanButton(*stage)->text().toStdString();
        // The collection tick before each point; the stepper's own reply windows stay.
        stage->setScanTickInterval(1);
    }

    // The project through its dialog: sample A at 280 nm, absorbance 0.1 to 1, 30 points.
    void confirmProject()
    {
        page->mAdminFunc();
        MotorNewProjectWidget *dialog = page->projectDialog();
        const QList<QPair<const char *, QString>> fields = {
            {"sampleNameEdit", "A"}, {"leSlopeIntTime", "10"}, {"leSlopeAvg", "1"}, {"wavelengthEdit", "280"},
            {"leBeginAbs", "0.1"},   {"leEndAbs", "1"},        {"lePixelCount", "30"}, {"leSlopeXNeon", "2"},
        };
        for (const auto &f : fields)
            dialog->findChild<QLineEdit *>(f.first)->setText(f.second);
        dialog->findChild<QPushButton *>("okButton")->click();
        // The thresholds are the ones the dialog holds when it is shown.
        page->mAdminFunc();
        dialog->hide();
    }

    // The operator's own settings on the device panel before a sequence: 30 ms, 3 flashes, the
    // lamp box off.
    void chooseOwnSettings()
    {
        DevicePanel *panel = panelsOf(window).devicePanel;
        panel->setIntegrationTimeUS(30000);
        panel->triggerModes().showXenonFlashCount(3);
        panel->triggerModes().setXenonFlashBoxChecked(false);
        ASSERT_EQ(ownSettings(), QString("30000 3 off"));
    }
    QString ownSettings() const
    {
        DevicePanel *panel = panelsOf(window).devicePanel;
        return QString("%1 %2 %3")
            .arg(panel->getIntegrationTimeUs())
            .arg(panel->triggerModes().xenonFlashCount())
            .arg(panel->triggerModes().xenonFlashBoxChecked() ? "on" : "off");
    }

    QString grid() const
    {
        return QStringList{MicroscopeWidgetProbe::countXEdit(*stage)->text(), MicroscopeWidgetProbe::countYEdit(*stage)->text(), MicroscopeWidgetProbe::areaXEdit(*stage)->text(),
                           MicroscopeWidgetProbe::areaYEdit(*stage)->text()}
            .join(' ');
    }

    QStringList said() const
    {
        QStringList out;
        for (const auto &p : prompter.prompts)
            if (p.kind == "information" || p.kind == "warning")
                out << p.title + "|" + p.text;
        return out;
    }

    QByteArray previousPorts;
    SerialDeviceSimulator stepper;
    QTemporaryDir coarseFolder;
    QTemporaryDir fineFolder;
    MicroscopeWidget *stage = nullptr;
    SlopeGraphWidget *page = nullptr;
};

} // namespace

TEST_F(SlopeMeasurementWindowTest, TheProjectDialogPreparesTheStagePanelsGrid)
{
    openReady();
    stage->setScanGrid("7", "3", "2", "4");
    page->mAdminFunc();
    page->projectDialog()->findChild<QPushButton *>("cancelButton")->click();
    EXPECT_EQ(grid(), QString("7 3 2 4")) << "取消 leaves the grid";

    confirmProject();
    EXPECT_EQ(grid(), QString("30 1 5 1"));
    EXPECT_EQ(store->getConcentrationParam(), QString("A,280,0.1,1,30"));
}

TEST_F(SlopeMeasurementWindowTest, TheOneAxisStageChosenAfterTheControllerIsOpenedOnTheStepperLine)
{
    // The three-axis controller's stage comes up first, as an operator had it before this session.
    ZMotionSim::reset();
    store->setControllerAddress("192.168.0.11");
    store->setMotorAxisType(MOTOR_AXIS_MICROSCOPE);
    store->setRunningMode(RUNNING_MODE_SPECTROMETER);
    open();
    stage = panelsOf(window).microscopeWidget;
    MovingPlatform *platform = &MainWindowProbe(MainWindow::getInstance()).movingPlatform();
    ASSERT_TRUE(waitFor([&] { return MicroscopeWidgetProbe::scanButton(*stage)->text() == QString("开始显微平台扫描"); }))
        << MicroscopeWidgetProbe::scanButton(*stage)->text().toStdString();
    // The start-up opens the controller more than once; each open is unconnected until it is done.
    ASSERT_TRUE(waitFor([&] { return platform->isConnected(); }));
    ASSERT_EQ(platform->motorLine(), nullptr);

    window->action("singleMotorAct")->trigger();
    ASSERT_EQ(store->getMotorAxisType(), int(MOTOR_AXIS_SINGLE));
    // The controller's connection is not the one-axis stage's.
    EXPECT_FALSE(platform->isConnected());
    ASSERT_TRUE(waitFor([&] {
        return platform->isConnected() && MicroscopeWidgetProbe::scanButton(*stage)->text() == QString("开始显微平台扫描");
    })) << MicroscopeWidgetProbe::scanButton(*stage)->text().toStdString();
    ASSERT_NE(platform->motorLine(), nullptr);
    // The stage's X move is made over the stepper line: 1 mm is 3200 steps forward.
    const int before = stepper.requests().size();
    EXPECT_EQ(platform->moveByDistance(0, 1.0f), StageOk);
    EXPECT_EQ(forwardMoves(stepper, before), QStringList{"3200"});
    ZMotionSim::reset();
}

TEST_F(SlopeMeasurementWindowTest, TheSequenceScansCoarseThenFineOnTheStagePanel)
{
    openReady();
    confirmProject();
    chooseOwnSettings();
    prompter.pathAnswers << coarseFolder.path() << fineFolder.path();
    const int requestsBefore = stepper.requests().size();
    page->findChild<QPushButton *>("quickCheckButton")->click();
    ASSERT_TRUE(waitFor([&] { return said().contains("完成|采集完成") || page->measurement().sequenceStep == 0; },
                        4 * TestSupport::waitCeilingMs))
        << said().join("\n").toStdString();
    EXPECT_EQ(page->measurement().sequenceStep, 8) << said().join("\n").toStdString();
    EXPECT_EQ(said(), (QStringList{"提示|高光谱采集成功", "提示|高光谱采集成功", "完成|采集完成"}));

    // Both scans ran on the stage panel: one row of 20 points over 5 mm, then 50 over the length
    // the coarse scan chose. The lamp zeroes the absorbance everywhere, below the start threshold:
    // the length is 5 + 0.2.
    const ScanFile coarse = readScanFile(coarseFolder.path());
    EXPECT_EQ(coarse.header, (QStringList{"##ROW:20", "##COLUMN:1", "##X_AXIS:WAVELENGTH", "##BEGIN"}));
    EXPECT_EQ(coarse.points, 20);
    const ScanFile fine = readScanFile(fineFolder.path());
    EXPECT_EQ(fine.header, (QStringList{"##ROW:50", "##COLUMN:1", "##X_AXIS:WAVELENGTH", "##BEGIN"}));
    EXPECT_EQ(fine.points, 50);
    EXPECT_EQ(grid(), QString("50 1 5.2 1"));
    EXPECT_EQ(stage->progress(), 100);
    // The measurement is over: the operator's settings are back, and the fit is what the plot shows.
    EXPECT_EQ(ownSettings(), QString("30000 3 off"));
    QCustomPlot *plot = MainWindowProbe(window).recordLinks().currentPlot();
    ASSERT_NE(plot, nullptr);
    ASSERT_EQ(plot->graphCount(), 1);
    EXPECT_TRUE(plot->graph(0)->name().startsWith("y = ")) << plot->graph(0)->name().toStdString();

    // The stage moved by the grids' steps, between the zeroing moves.
    QStringList expected;
    for (double steps : TestSupport::pythonNumbers(movesOracle, {MicroscopeWidgetProbe::areaXEdit(*stage)->text()}))
        expected << QString::number(steps, 'f', 0);
    ASSERT_EQ(expected.size(), 71);
    EXPECT_EQ(forwardMoves(stepper, requestsBefore), expected);

    // The fine scan's table: its members from the second at L/50 × p, the absorbance zeroed.
    QTableWidget *table = page->table();
    ASSERT_EQ(table->rowCount(), 49);
    EXPECT_EQ(table->item(0, 0)->text(), QString("0.104"));
    EXPECT_EQ(table->item(48, 0)->text(), QString("5.096"));
    for (int r = 0; r < table->rowCount(); ++r)
        EXPECT_LT(std::fabs(table->item(r, 3)->text().toDouble()), 1e-4) << r;
}

// A reference taken before at another integration time does not scale the sequence's own
// references: the absorbance of the lamp against them is zero and the coarse scan starts.
TEST_F(SlopeMeasurementWindowTest, AnEarlierReferencesTimeDoesNotSpoilTheZeroCheck)
{
    openReady();
    panelsOf(window).devicePanel->referenceSpectra().referenceIntegrationUs = 3000;
    confirmProject();
    prompter.pathAnswers << coarseFolder.path();
    page->findChild<QPushButton *>("quickCheckButton")->click();
    ASSERT_TRUE(waitFor([&] { return page->measurement().sequenceStep >= 4 || !said().isEmpty(); },
                        4 * TestSupport::waitCeilingMs));
    EXPECT_TRUE(said().isEmpty()) << said().join("\n").toStdString();
    // The references' time is the one they were acquired at.
    EXPECT_EQ(panelsOf(window).devicePanel->referenceSpectra().referenceIntegrationUs,
              panelsOf(window).devicePanel->integrationTimeInForceUs());
    // Ended on the stage panel, as the operator would.
    ASSERT_TRUE(waitFor([&] { return stage->isScanning(); }, 4 * TestSupport::waitCeilingMs));
    MicroscopeWidgetProbe::scanButton(*stage)->click();
    ASSERT_TRUE(waitFor([&] { return !stage->isScanning() && MicroscopeWidgetProbe::scanButton(*stage)->isEnabled(); }));
}

// The folder dialog of the coarse scan cancelled: the measurement is told as cancelled, not as a
// failed move, and what it had changed is put back.
TEST_F(SlopeMeasurementWindowTest, ACancelledFolderDialogCancelsTheMeasurement)
{
    openReady();
    confirmProject();
    chooseOwnSettings();
    prompter.pathAnswers.clear();
    page->findChild<QPushButton *>("quickCheckButton")->click();
    ASSERT_TRUE(waitFor([&] { return !said().isEmpty(); }, 4 * TestSupport::waitCeilingMs));
    EXPECT_EQ(said(), QStringList{QString::fromUtf8("提示|未选择扫描文件夹，测量已取消")});
    EXPECT_EQ(page->measurement().sequenceStep, 0);
    EXPECT_FALSE(stage->isScanning());
    EXPECT_EQ(page->stepTimer, 0);
    EXPECT_EQ(ownSettings(), QString("30000 3 off"));
}

TEST_F(SlopeMeasurementWindowTest, AScanThatEndsStoppedStopsTheSequence)
{
    openReady();
    confirmProject();
    chooseOwnSettings();
    prompter.pathAnswers << coarseFolder.path();
    page->findChild<QPushButton *>("quickCheckButton")->click();
    // The operator stops the coarse scan on the stage panel after its first points.
    ASSERT_TRUE(waitFor([&] { return stage->isScanning() && stage->progress() >= 10; }, 4 * TestSupport::waitCeilingMs))
        << said().join("\n").toStdString();
    MicroscopeWidgetProbe::scanButton(*stage)->click();
    ASSERT_TRUE(waitFor([&] { return !stage->isScanning() && MicroscopeWidgetProbe::scanButton(*stage)->isEnabled(); }));
    EXPECT_EQ(ownSettings(), QString("30000 3 off"));
    EXPECT_EQ(page->measurement().sequenceStep, 0);
    EXPECT_EQ(said(), QStringList{"错误|扫描未完成，测量已停止"});
    // Nothing follows: no step timer, no further acquisition or scan.
    EXPECT_EQ(page->stepTimer, 0);
    const int records = panelsOf(window).dataSource->getYDataList(1).size();
    QTest::qWait(200);
    EXPECT_EQ(panelsOf(window).dataSource->getYDataList(1).size(), records);
    EXPECT_LT(readScanFile(coarseFolder.path()).points, 20);
}

namespace {

// The one-axis stage as a new operator meets it: no motor port stored yet, the stepper line the
// only serial line offered besides the machine's own.
class StageFirstTryWindowTest : public SimulatedSdkWindowTest
{
protected:
    void SetUp() override
    {
        SimulatedSdkWindowTest::SetUp();
        StepperMotor::setReplyCeiling(30000);
        previousPorts = qgetenv("TARVEX_EXTRA_SERIAL_PORTS");
        ASSERT_TRUE(stepper.start(QJsonObject{{"speed", 100000000}}, "tests/imaging/stepper_controller_device.py"));
        qputenv("TARVEX_EXTRA_SERIAL_PORTS", stepper.portName().toLocal8Bit());
        store->setMotorGeneration(1);
        store->setRunningMode(RUNNING_MODE_SPECTROMETER);
    }
    void TearDown() override
    {
        MainWindow::resetInstance();
        stepper.stop();
        qputenv("TARVEX_EXTRA_SERIAL_PORTS", previousPorts);
        StepperMotor::setReplyCeiling(0);
        SimulatedSdkWindowTest::TearDown();
    }
    QStringList warnings() const
    {
        QStringList out;
        for (const auto &p : prompter.prompts)
            if (p.kind == "warning")
                out << p.text;
        return out;
    }

    SerialDeviceSimulator stepper;
    QByteArray previousPorts;
};

} // namespace

// No port stored, and a line like a PC's own /dev/ttyS0 offered first, where nothing answers: the
// stage comes up on the line its motor answers on and moves at the first try from its home.
TEST_F(StageFirstTryWindowTest, TheStageComesUpOnTheLineItsMotorAnswersOn)
{
    ASSERT_FALSE(store->hasMotorCom());
    // The silent line's wait ends at this ceiling; the controller answers well within it.
    StepperMotor::setReplyCeiling(10000);
    SerialDeviceSimulator silent;
    ASSERT_TRUE(silent.start(QJsonObject{{"silent", true}}, "tests/imaging/stepper_controller_device.py"));
    qputenv("TARVEX_EXTRA_SERIAL_PORTS", (silent.portName() + ":" + stepper.portName()).toLocal8Bit());
    // The machine's own lines are held as another instrument's: the test writes to none of them.
    const QStringList machineLines = SerialPort::listPortNames().mid(0, SerialPort::listPortNames().indexOf(silent.portName()));
    for (const QString &line : machineLines)
        SerialPort::claimPort(line);
    open();
    window->action("singleMotorAct")->trigger();
    MicroscopeWidget *stagePanel = panelsOf(window).microscopeWidget;
    MovingPlatform *platform = &MainWindowProbe(MainWindow::getInstance()).movingPlatform();
    ASSERT_TRUE(waitFor([&] {
        return platform->isConnected() && MicroscopeWidgetProbe::scanButton(*stagePanel)->text() == QString("开始显微平台扫描");
    })) << MicroscopeWidgetProbe::scanButton(*stagePanel)->text().toStdString();
    for (const QString &line : machineLines)
        SerialPort::releasePort(line);
    EXPECT_EQ(platform->motorLine()->portName(), stepper.portName());
    EXPECT_FALSE(silent.requests().isEmpty()) << "the line listed first was asked";

    // The port dialog shows the line the stage is on, among lines that exist only.
    window->openMotorComWidget();
    MotorComWidget *dialog = TestSupport::liveWidgets<MotorComWidget>().value(0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(MotorComWidgetProbe::portBox(*dialog)->currentText(), stepper.portName());
    EXPECT_EQ(MotorComWidgetProbe::portBox(*dialog)->findText("COM1"), -1);
    dialog->close();

    // From its home: X左 moves X by +1 mm (3200 steps) at once, with nothing to tell.
    prompter.prompts.clear();
    const int before = stepper.requests().size();
    stagePanel->buttonLeftPressed();
    stagePanel->buttonLeftReleased();
    EXPECT_EQ(forwardMoves(stepper, before), QStringList{"3200"});
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join("\n").toStdString();
    // Back to the saved position 0: done, nothing to tell.
    window->action("button1ComeBackSaveAct")->trigger();
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join("\n").toStdString();
    EXPECT_FLOAT_EQ(platform->getPosition(0), 0.0f);
    // Already there: still done at once.
    window->action("button1ComeBackSaveAct")->trigger();
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join("\n").toStdString();
    // X右 from 0 would leave the travel: refused, with the limit.
    stagePanel->buttonRightPressed();
    stagePanel->buttonRightReleased();
    EXPECT_EQ(warnings(), QStringList{QString::fromUtf8("目标位置超出移动平台行程：X轴目标-3200步，行程0–160000步")});
}

// A wrong port stored: Apply of the right one connects the stage, without choosing its kind again.
TEST_F(StageFirstTryWindowTest, ApplyConnectsTheStageOnThePortApplied)
{
    store->setMotorCom(TestSupport::makeTempDir("wrongport") + "/motor-line");
    store->setMotorAxisType(MOTOR_AXIS_SINGLE);
    open();
    MicroscopeWidget *stagePanel = panelsOf(window).microscopeWidget;
    MovingPlatform *platform = &MainWindowProbe(MainWindow::getInstance()).movingPlatform();
    ASSERT_TRUE(waitFor([&] { return MicroscopeWidgetProbe::scanButton(*stagePanel)->text() == QString("显微平台[未连接]"); },
                        4 * TestSupport::waitCeilingMs))
        << MicroscopeWidgetProbe::scanButton(*stagePanel)->text().toStdString();
    ASSERT_FALSE(platform->isConnected());

    window->openMotorComWidget();
    MotorComWidget *dialog = TestSupport::liveWidgets<MotorComWidget>().value(0);
    ASSERT_NE(dialog, nullptr);
    MotorComWidgetProbe::portBox(*dialog)->setCurrentIndex(MotorComWidgetProbe::portBox(*dialog)->findText(stepper.portName()));
    ASSERT_EQ(MotorComWidgetProbe::portBox(*dialog)->currentText(), stepper.portName());
    dialog->findChild<QPushButton *>("applyButton")->click();
    EXPECT_EQ(store->getMotorCom(), stepper.portName());
    ASSERT_TRUE(waitFor([&] {
        return platform->isConnected() && MicroscopeWidgetProbe::scanButton(*stagePanel)->text() == QString("开始显微平台扫描");
    })) << MicroscopeWidgetProbe::scanButton(*stagePanel)->text().toStdString();
    const int before = stepper.requests().size();
    EXPECT_EQ(platform->moveByDistance(0, 1.0f), StageOk);
    EXPECT_EQ(forwardMoves(stepper, before), QStringList{"3200"});
    dialog->close();
}

TEST_F(StageFirstTryWindowTest, MovesThatCannotBeMadeAreTold)
{
    const QString missing = TestSupport::makeTempDir("noport") + "/motor-line";
    store->setMotorCom(missing);
    store->setMotorAxisType(MOTOR_AXIS_SINGLE);
    open();
    MicroscopeWidget *stagePanel = panelsOf(window).microscopeWidget;
    ASSERT_TRUE(waitFor([&] { return MicroscopeWidgetProbe::scanButton(*stagePanel)->text() != QString("移动平台初始化"); }));
    const QString told = QString::fromUtf8("移动平台未连接(电机通信端口：%1)，请检查端口设置").arg(missing);

    prompter.prompts.clear();
    window->action("button1ComeBackSaveAct")->trigger();
    EXPECT_EQ(warnings(), QStringList{told});

    prompter.prompts.clear();
    stagePanel->buttonLeftPressed();
    stagePanel->buttonLeftReleased();
    EXPECT_EQ(warnings(), QStringList{told});

    // No stage kind: nothing to move, and the operator is told so.
    store->setMotorAxisType(MOTOR_AXIS_NONE);
    prompter.prompts.clear();
    stagePanel->buttonComeBackSaveClicked(1);
    EXPECT_EQ(warnings(), QStringList{QString::fromUtf8("未选择移动平台类型")});
}
