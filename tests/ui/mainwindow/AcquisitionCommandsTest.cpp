// The window's acquisition commands on the simulated spectrometer: the collection state through
// single, continuous and reference commands, refusals, the laser-use time, the remote roles, the
// cached-spectra wait and the small commands around them.
#include "ChildWidget.h"
#include "CollectThreadProbe.h"
#include "DevicePanelProbe.h"
#include "ui/acquisition/CollectEfficiencyPanel.h"
#include "acquisition/CollectThread.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "DeviceSessionProbe.h"
#include "acquisition/Fastsave.h"
#include "acquisition/IdleAcquisitionHost.h"
#include "processing/KarlmanFilter.h"
#include "MainWindowFixture.h"
#include "SerialDeviceSimulator.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "measurement/AcquisitionThreadHost.h"
#include "ui/widgets/Toast.h"
#include "ui/widgets/WaitingSpinner.h"
#include "app/WorkbenchState.h"
#include "identification/PythonProcess.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QTreeWidgetItem>
#include <QTimer>

#include <algorithm>
#include "MainWindowProbe.h"

namespace {

class AcquisitionCommandsTest : public MainWindowTest
{
protected:
    void TearDown() override
    {
        if (window && panelsOf(window).devicePanel) {
            panelsOf(window).devicePanel->stopCollect();
            panelsOf(window).devicePanel->session().waitForAcquisitionEnd(20000);
        }
        FixedWaits::setScale(1.0);
        MainWindowTest::TearDown();
    }

    // The window after its start-up scan listed the simulated spectrometer.
    MainWindow *ready()
    {
        MainWindow *w = open();
        DevicePanel *panel = panelsOf(w).devicePanel;
        EXPECT_TRUE(waitFor([&] { return childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() > 0 && !panel->session().status().acquisitionRunning(); }));
        QCoreApplication::processEvents();
        clock = 0;
        MainWindowProbe(w).setAcquisitionClock([this] { return clock; });
        return w;
    }
    bool idleAgain(MainWindow *w)
    {
        return waitFor([&] {
            return MainWindowProbe(w).workbenchState().collectState() == COLLECT_IDLE && !panelsOf(w).devicePanel->session().status().acquisitionRunning()
                   && w->action("singleCollectAct")->isEnabled();
        });
    }

    qint64 clock = 0;
};

} // namespace

// Started with no USB spectrometer: beside the simulated spectrometer the list offers the serial
// line on which a serial spectrometer answered, not the line where nothing did, and the status line
// names them as what they are; the line offered opens as the serial spectrometer.
TEST_F(AcquisitionCommandsTest, TheStartUpScanOffersOnlyTheSerialLineWhereASpectrometerAnswered)
{
    SerialDeviceSimulator answering;
    ASSERT_TRUE(answering.start(QJsonObject{{"serial", "K0042"}}));
    SerialDeviceSimulator silent;
    ASSERT_TRUE(silent.start(QJsonObject{{"silent", QJsonArray{"0x1C"}}}));
    const QByteArray previousPorts = qgetenv("TARVEX_EXTRA_SERIAL_PORTS");
    qputenv("TARVEX_EXTRA_SERIAL_PORTS", (silent.portName() + ":" + answering.portName()).toLocal8Bit());
    store->setLaser(LaserInterfaceManual);
    MainWindow *w = ready();
    DevicePanel *panel = panelsOf(w).devicePanel;
    QLabel *status = MainWindowProbe(w).statusLine().statusTextLabel();
    NoWheelComboBox *devices = childNamed<NoWheelComboBox>(*panel, "deviceCombo");
    QStringList listed;
    for (int i = 0; i < devices->count(); ++i)
        listed << devices->itemText(i);
    EXPECT_EQ(listed, (QStringList{"Simulated Spectrometer", answering.portName()}));
    EXPECT_FALSE(silent.requests(0x1C).isEmpty()) << "the silent line was asked";
    EXPECT_TRUE(waitFor([&] { return status->text().contains(QString::fromUtf8("列出的是模拟光谱仪")); }))
        << status->text().toStdString();
    EXPECT_TRUE(status->text().endsWith(QString::fromUtf8("没有找到USB光谱仪，列出的是模拟光谱仪和1台应答的串口光谱仪")))
        << status->text().toStdString();

    devices->setCurrentIndex(1);
    w->serialConnectMenuFunc();
    EXPECT_TRUE(status->text().startsWith(QString::fromUtf8("串口光谱仪已打开：") + answering.portName()))
        << status->text().toStdString();
    EXPECT_TRUE(DevicePanelProbe::isSerialSpectrometerOpen(*panel));
    w->serialConnectMenuFunc();
    EXPECT_EQ(status->text(), QString::fromUtf8("串口光谱仪已关闭"));
    qputenv("TARVEX_EXTRA_SERIAL_PORTS", previousPorts);
}

TEST_F(AcquisitionCommandsTest, SingleGoesOneAndBackToIdle)
{
    MainWindow *w = ready();
    EXPECT_TRUE(w->action("singleCollectAct")->isEnabled());
    w->singleCollect();
    EXPECT_EQ(MainWindowProbe(w).workbenchState().collectState(), int(COLLECT_SINGLE));
    EXPECT_FALSE(w->action("singleCollectAct")->isEnabled());
    // "连续" stops the single while it runs.
    EXPECT_TRUE(w->action("continueCollectAct")->isEnabled());
    EXPECT_EQ(w->action("continueCollectAct")->text(), QString("停止"));
    EXPECT_FALSE(w->action("darkCollectAct")->isEnabled());
    ASSERT_TRUE(idleAgain(w));
    EXPECT_TRUE(w->action("continueCollectAct")->isEnabled());
    EXPECT_EQ(w->action("continueCollectAct")->text(), QString("连续"));
    EXPECT_TRUE(w->action("darkCollectAct")->isEnabled());
    EXPECT_EQ(MainWindowProbe(w).statusLine().progressBar()->value(), 100);
    EXPECT_EQ(MainWindowProbe(w).statusLine().statusTextLabel()->text(), QString("单次：完成"));
    EXPECT_FALSE(childNamed<WaitingSpinner>(*panelsOf(w).devicePanel->window(), "waitingSpinner")->isSpinning());
    EXPECT_FALSE(panelsOf(w).dataSource->lastAcquisitionArrays().rawSpectra.isEmpty());
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

// Each command leaves its own outcome on the status line, never the report of the one before.
TEST_F(AcquisitionCommandsTest, EveryCommandReportsItsOwnOutcome)
{
    store->setRunningMode(RUNNING_MODE_SPECTROMETER);
    store->setLaser(LaserInterfaceManual);
    MainWindow *w = ready();
    DevicePanel *panel = panelsOf(w).devicePanel;
    QLabel *status = MainWindowProbe(w).statusLine().statusTextLabel();
    auto stale = [&] { status->setText(QString::fromUtf8("操作完成")); };

    // The scan names itself while it runs and reports what it found.
    stale();
    w->scanDevice();
    EXPECT_EQ(status->text(), QString::fromUtf8("USB驱动光谱仪扫描"));
    ASSERT_TRUE(idleAgain(w));
    ASSERT_TRUE(waitFor([&] { return status->text() != QString::fromUtf8("USB驱动光谱仪扫描"); }));
    // The report counts the spectrometers found: the simulated spectrometer listed in their place
    // and the serial spectrometers that answered beside it are named as such.
    const int listed = childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count();
    ASSERT_GE(listed, 1);
    const QStringList keys = {childNamed<NoWheelComboBox>(*panel, "deviceCombo")->itemText(0)};
    ASSERT_EQ(keys[0], QString("Simulated Spectrometer"));
    if (listed == 1)
        EXPECT_EQ(status->text(), QString::fromUtf8("USB驱动光谱仪扫描：没有找到光谱仪，列出的是模拟光谱仪"));
    else
        EXPECT_EQ(status->text(),
                  QString::fromUtf8("USB驱动光谱仪扫描：没有找到USB光谱仪，列出的是模拟光谱仪和%1台应答的串口光谱仪").arg(listed - 1));
    Q_EMIT DeviceSessionProbe::thread(panel->session())->deviceSpecFound(QStringList());
    EXPECT_EQ(status->text(), QString::fromUtf8("没有找到合适的光谱仪器设备"));
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("没有找到合适的光谱仪器设备"));
    prompter.prompts.clear();
    Q_EMIT DeviceSessionProbe::thread(panel->session())->deviceSpecFound(keys);
    EXPECT_EQ(status->text(), QString::fromUtf8("USB驱动光谱仪扫描：没有找到光谱仪，列出的是模拟光谱仪"));
    Q_EMIT DeviceSessionProbe::thread(panel->session())->deviceSpecFound(keys + QStringList{"/dev/ttyUSB96", "/dev/ttyUSB97"});
    EXPECT_EQ(status->text(), QString::fromUtf8("USB驱动光谱仪扫描：没有找到USB光谱仪，列出的是模拟光谱仪和2台应答的串口光谱仪"));


    // The serial spectrometer's command reports its outcome instead of leaving the last line: with
    // the simulated spectrometer selected it counts the serial ports listed; a port that does not
    // open is told; with no port listed it says so.
    stale();
    w->serialConnectMenuFunc();
    EXPECT_EQ(status->text(), QString::fromUtf8("找到2个串口，请在设备列表中选择串口光谱仪"));
    childNamed<NoWheelComboBox>(*panel, "deviceCombo")->setCurrentIndex(2);
    stale();
    w->serialConnectMenuFunc();
    EXPECT_EQ(status->text(), QString::fromUtf8("串口光谱仪打开失败，请检查串口"));
    EXPECT_FALSE(DevicePanelProbe::isSerialSpectrometerOpen(*panel));
    prompter.prompts.clear();
    Q_EMIT DeviceSessionProbe::thread(panel->session())->deviceSpecFound(keys);
    stale();
    w->serialConnectMenuFunc();
    EXPECT_EQ(status->text(), QString::fromUtf8("没有找到串口光谱仪"));

    // Acquisitions report when their spectrum has arrived.
    const struct { const char *name; std::function<void()> command; const char *running; const char *done; } commands[] = {
        {"single", [&] { w->singleCollect(); }, "单次", "单次：完成"},
        {"background", [&] { w->darkCollect(); }, "保存背景", "保存背景：完成"},
        {"dark reference", [&] { w->signalDarkCollect(); }, "保存暗光谱", "保存暗光谱：完成"},
        {"bright reference", [&] { w->lightCollect(); }, "保存明光谱", "保存明光谱：完成"},
    };
    for (const auto &c : commands) {
        stale();
        c.command();
        ASSERT_TRUE(idleAgain(w)) << c.name;
        QCoreApplication::processEvents();
        EXPECT_EQ(status->text(), QString::fromUtf8(c.done)) << c.name;
    }
    EXPECT_TRUE(prompter.prompts.isEmpty());

    // A continuous run says so while it runs, also after its frames; the stop reports itself, and
    // a frame that ends after it repeats the stop.
    stale();
    w->continueCollect();
    EXPECT_EQ(status->text(), QString::fromUtf8("连续：采集中"));
    QSignalSpy frames(panelsOf(w).dataSource, &DataSource::lastAcquisitionChanged);
    ASSERT_TRUE(waitFor([&] { return frames.count() >= 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(status->text(), QString::fromUtf8("连续：采集中"));
    w->continueCollect();
    EXPECT_EQ(status->text(), QString::fromUtf8("停止：完成"));
    ASSERT_TRUE(panel->session().waitForAcquisitionEnd(20000));
    ASSERT_TRUE(waitFor([&] { return w->action("continueCollectAct")->isEnabled(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(status->text(), QString::fromUtf8("停止：完成"));

    // A refusal is the outcome: the previous report does not stand in for it.
    childNamed<NoWheelComboBox>(*panel, "deviceCombo")->clear();
    stale();
    w->singleCollect();
    EXPECT_EQ(status->text(), QString::fromUtf8("没有找到合适的光谱仪器设备"));

    // A spectrometer lost during an acquisition is reported as lost, not as done (checked before
    // the simulated spectrometer's frame, which a lost one would not send, can arrive).
    childNamed<NoWheelComboBox>(*panel, "deviceCombo")->addItems(keys);
    w->singleCollect();
    EXPECT_EQ(status->text(), QString::fromUtf8("单次"));
    panel->onSpectrometerNoFound();
    EXPECT_EQ(status->text(), QString::fromUtf8("设备访问异常, 请检查设备!"));
}

TEST_F(AcquisitionCommandsTest, ContinuousStartsAndASecondPressStopsIt)
{
    // A light switched by the operator: the frames do not wait for a light source.
    store->setLaser(LaserInterfaceManual);
    MainWindow *w = ready();
    w->continueCollect();
    EXPECT_EQ(MainWindowProbe(w).workbenchState().collectState(), int(COLLECT_CONTINUOUS));
    EXPECT_EQ(w->action("continueCollectAct")->text(), QString("停止"));
    for (QAction *a : {w->action("darkCollectAct"), w->action("signalDarkCollectAct"), w->action("lightCollectAct"), w->action("singleCollectAct")})
        EXPECT_FALSE(a->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !panelsOf(w).dataSource->lastAcquisitionArrays().rawSpectra.isEmpty(); }));

    // The dark reference during the run keeps it running.
    w->signalDarkCollect();
    EXPECT_EQ(MainWindowProbe(w).workbenchState().collectState(), int(COLLECT_CONTINUOUS));

    clock = 90000;
    w->continueCollect();
    EXPECT_EQ(MainWindowProbe(w).workbenchState().collectState(), int(COLLECT_IDLE));
    EXPECT_EQ(MainWindowProbe(w).workbenchState().laserUseSeconds(), 90);
    // "连续" waits for the last frame to finish: greyed while the thread still ends, back at once
    // when the stop already ended it.
    const bool backAtOnce = w->action("continueCollectAct")->isEnabled();
    EXPECT_FALSE(backAtOnce && panelsOf(w).devicePanel->session().status().acquisitionRunning());
    ASSERT_TRUE(panelsOf(w).devicePanel->session().waitForAcquisitionEnd(20000));
    ASSERT_TRUE(waitFor([&] { return w->action("continueCollectAct")->isEnabled(); }));
    EXPECT_EQ(w->action("continueCollectAct")->text(), QString("连续"));
}

TEST_F(AcquisitionCommandsTest, LaserTimeOfContinuousRunsAndSingles)
{
    const struct { qint64 ms; int seconds; } runs[] = {{500, 0}, {90000, 90}, {3600000, 3600}};
    MainWindow *w = ready();
    for (const auto &r : runs) {
        MainWindowProbe(w).workbenchState().setLaserUseSeconds(0);
        clock = 1000000;
        w->continueCollect();
        ASSERT_EQ(MainWindowProbe(w).workbenchState().collectState(), int(COLLECT_CONTINUOUS));
        clock += r.ms;
        w->continueCollect();
        EXPECT_EQ(MainWindowProbe(w).workbenchState().laserUseSeconds(), r.seconds) << r.ms;
        ASSERT_TRUE(panelsOf(w).devicePanel->session().waitForAcquisitionEnd(20000));
        ASSERT_TRUE(waitFor([&] { return w->action("continueCollectAct")->isEnabled(); }));
    }

    // A single of 2.5 s counts 2 s, also when the panel refuses it (a closed serial port).
    DevicePanel *panel = panelsOf(w).devicePanel;
    // A serial key offers the serial scan.
    w->action("serialConnectAct")->setEnabled(false);
    panel->updateSpecDevice({"COM3"});
    EXPECT_TRUE(w->action("serialConnectAct")->isEnabled());
    panel->setIntegrationTimeUS(2500000);
    MainWindowProbe(w).workbenchState().setLaserUseSeconds(0);
    w->singleCollect();
    EXPECT_EQ(MainWindowProbe(w).workbenchState().laserUseSeconds(), 2);
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].text, QString("串口没有打开"));
    EXPECT_EQ(MainWindowProbe(w).workbenchState().collectState(), int(COLLECT_IDLE));
    EXPECT_TRUE(w->action("singleCollectAct")->isEnabled());
    EXPECT_TRUE(w->action("continueCollectAct")->isEnabled());
}

TEST_F(AcquisitionCommandsTest, RefusalsKeepStateModeAndActions)
{
    MainWindow *w = ready();
    DevicePanel *panel = panelsOf(w).devicePanel;
    struct Case
    {
        const char *name;
        std::function<void()> setup;
        std::function<void()> command;
        const char *title;
        const char *text;
    };
    const QList<Case> cases = {
        {"single without device", [&] { childNamed<NoWheelComboBox>(*panel, "deviceCombo")->clear(); }, [&] { w->singleCollect(); }, "问题",
         "没有找到合适的光谱仪器设备"},
        {"continuous without device", [&] { childNamed<NoWheelComboBox>(*panel, "deviceCombo")->clear(); }, [&] { w->continueCollect(); }, "问题",
         "没有找到合适的光谱仪器设备"},
        {"background without device", [&] { childNamed<NoWheelComboBox>(*panel, "deviceCombo")->clear(); }, [&] { w->darkCollect(); }, "问题",
         "没有找到合适的光谱仪器设备"},
        {"dark without device", [&] { childNamed<NoWheelComboBox>(*panel, "deviceCombo")->clear(); }, [&] { w->signalDarkCollect(); }, "问题",
         "没有找到合适的光谱仪器设备"},
        {"raman single without laser",
         [&] {
             MainWindowProbe(w).workbenchState().chooseRunningMode(RUNNING_MODE_RAMAN);
             childNamed<NoWheelComboBox>(*panel, "laserDeviceCombo")->clear();
             {
                 // The row as the laser list leaves it (a chosen row would rescan in Raman mode).
                 const QSignalBlocker rowOnly(childNamed<NoWheelComboBox>(*panel, "laserInterfaceCombo"));
                 childNamed<NoWheelComboBox>(*panel, "laserInterfaceCombo")->setCurrentIndex(LaserInterfaceUsb);
             }
         },
         [&] { w->singleCollect(); }, "问题", "没有找到合适的激光器设备"},
        {"raman continuous without laser",
         [&] {
             MainWindowProbe(w).workbenchState().chooseRunningMode(RUNNING_MODE_RAMAN);
             childNamed<NoWheelComboBox>(*panel, "laserDeviceCombo")->clear();
             {
                 // The row as the laser list leaves it (a chosen row would rescan in Raman mode).
                 const QSignalBlocker rowOnly(childNamed<NoWheelComboBox>(*panel, "laserInterfaceCombo"));
                 childNamed<NoWheelComboBox>(*panel, "laserInterfaceCombo")->setCurrentIndex(LaserInterfaceManual);
             }
         },
         [&] { w->continueCollect(); }, "错误", "没有找到合适的激光器设备"},
        {"raman single bad wavelength",
         [&] {
             MainWindowProbe(w).workbenchState().chooseRunningMode(RUNNING_MODE_RAMAN);
             childNamed<NoWheelComboBox>(*panel, "laserDeviceCombo")->addItem("Manual Laser");
             childNamed<QLineEdit>(*panel, "laserWavelengthEdit")->setText("90");
         },
         [&] { w->singleCollect(); }, "问题", "激光器波长不正确"},
        {"period without laser in raman mode",
         [&] {
             MainWindowProbe(w).workbenchState().chooseRunningMode(RUNNING_MODE_RAMAN);
             childNamed<NoWheelComboBox>(*panel, "laserDeviceCombo")->clear();
         },
         [&] { w->periodCollect("p", COLLECT_PERIODIC); }, "问题", "没有找到合适的激光器设备"},
        {"period refused by the panel",
         [&] {
             // A text the field holds (typing it would be refused at once by the wavelength check).
             const QSignalBlocker heldText(childNamed<QLineEdit>(*panel, "laserWavelengthEdit"));
             childNamed<QLineEdit>(*panel, "laserWavelengthEdit")->setText("");
         },
         [&] { w->periodCollect("p", COLLECT_PERIODIC); }, "错误", "周期采集失败"},
        {"background with nothing acquired", [&] {
             DataSource *store = panelsOf(w).dataSource;
             SpectrumArraySet arrays = store->lastAcquisitionArrays();
             arrays.rawSpectra.clear();
             store->setLastAcquisition(arrays, store->lastAcquisitionRecord());
         },
         [&] { w->darkCollect(); }, "失败", "请先采集图谱后才能保存背景"},
    };
    for (const Case &c : cases) {
        const QStringList keys = {childNamed<NoWheelComboBox>(*panel, "deviceCombo")->itemText(0)};
        prompter.prompts.clear();
        MainWindowProbe(w).workbenchState().chooseRunningMode(RUNNING_MODE_SPECTROMETER);
        childNamed<QLineEdit>(*panel, "laserWavelengthEdit")->setText("785");
        c.setup();
        const RUNNING_MODE mode = RUNNING_MODE(MainWindowProbe(w).workbenchState().runningMode());
        QMap<QAction *, bool> before;
        for (QAction *a : {w->action("singleCollectAct"), w->action("continueCollectAct"), w->action("darkCollectAct"), w->action("signalDarkCollectAct"),
                           w->action("lightCollectAct"), w->action("jointControlAct")})
            before[a] = a->isEnabled();
        c.command();
        EXPECT_EQ(MainWindowProbe(w).workbenchState().collectState(), int(COLLECT_IDLE)) << c.name;
        EXPECT_EQ(MainWindowProbe(w).workbenchState().runningMode(), mode) << c.name;
        for (auto it = before.begin(); it != before.end(); ++it)
            EXPECT_EQ(it.key()->isEnabled(), it.value()) << c.name << " " << it.key()->text().toStdString();
        ASSERT_EQ(prompter.prompts.size(), 1) << c.name;
        EXPECT_EQ(prompter.prompts[0].title, QString(c.title)) << c.name;
        EXPECT_EQ(prompter.prompts[0].text, QString(c.text)) << c.name;
        ASSERT_FALSE(panel->session().status().acquisitionRunning()) << c.name;
        if (childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() == 0 && !keys[0].isEmpty())
            childNamed<NoWheelComboBox>(*panel, "deviceCombo")->addItems(keys);
    }
}

TEST_F(AcquisitionCommandsTest, RamanModeWithAManualLaserSingleProceeds)
{
    store->setRunningMode(RUNNING_MODE_RAMAN);
    MainWindow *w = ready();
    DevicePanel *panel = panelsOf(w).devicePanel;
    childNamed<NoWheelComboBox>(*panel, "laserDeviceCombo")->clear();
    {
        // The row as the laser list leaves it (a chosen row would rescan in Raman mode).
        const QSignalBlocker rowOnly(childNamed<NoWheelComboBox>(*panel, "laserInterfaceCombo"));
        childNamed<NoWheelComboBox>(*panel, "laserInterfaceCombo")->setCurrentIndex(LaserInterfaceManual);
    }
    childNamed<QLineEdit>(*panel, "laserWavelengthEdit")->setText("785");
    w->singleCollect();
    EXPECT_EQ(MainWindowProbe(w).workbenchState().collectState(), int(COLLECT_SINGLE));
    EXPECT_TRUE(prompter.prompts.isEmpty());
    ASSERT_TRUE(idleAgain(w));
}

TEST_F(AcquisitionCommandsTest, BackgroundWithoutShutterUsesTheLastSpectrumAndRestoresAtOnce)
{
    // A light the program does not switch: the spectrum is not known to be lit, so nothing is asked.
    store->setLaser(LaserInterfaceManual);
    MainWindow *w = ready();
    w->singleCollect();
    ASSERT_TRUE(idleAgain(w));
    const QVector<double> raw = panelsOf(w).dataSource->lastAcquisitionArrays().rawSpectra;
    ASSERT_FALSE(raw.isEmpty());
    w->darkCollect();
    EXPECT_EQ(panelsOf(w).devicePanel->session().spectra().darkSpectrum(), raw);
    EXPECT_EQ(DeviceSessionProbe::fastSave(panelsOf(w).devicePanel->session())->background(), raw);
    EXPECT_EQ(MainWindowProbe(w).workbenchState().collectState(), int(COLLECT_IDLE));
    // (A hidden action reads as disabled; this mode hides the dark and bright references.)
    for (QAction *a : {w->action("singleCollectAct"), w->action("continueCollectAct"), w->action("darkCollectAct"), w->action("signalDarkCollectAct"),
                       w->action("lightCollectAct")})
        EXPECT_TRUE(a->isEnabled() || !a->isVisible()) << a->text().toStdString();
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

// "保存背景" without a shutter takes the last spectrum off every later frame as its dark: one
// taken with a light on is kept only when the operator says so; any other answer keeps the
// background as it was and gives the commands back.
TEST_F(AcquisitionCommandsTest, ALitSpectrumBecomesTheBackgroundOnlyWhenTheOperatorSaysSo)
{
    MainWindow *w = ready();
    DevicePanel *panel = panelsOf(w).devicePanel;
    w->singleCollect();
    ASSERT_TRUE(idleAgain(w));
    const QVector<double> raw = panelsOf(w).dataSource->lastAcquisitionArrays().rawSpectra;
    ASSERT_FALSE(raw.isEmpty());
    const QVector<double> before(raw.size(), 800.0);
    struct Case
    {
        const char *name;
        bool lit;
        QList<QMessageBox::StandardButton> answers;
        bool asked;
        bool taken;
    };
    const Case cases[] = {
        {"taken without a light", false, {}, false, true},
        {"lit, refused", true, {QMessageBox::No}, true, false},
        {"lit, dismissed", true, {QMessageBox::Cancel}, true, false},
        {"lit, confirmed", true, {QMessageBox::Yes}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        panel->session().spectra().setDarkSpectrum(before);
        panelsOf(w).dataSource->setLastAcquisitionFacts({}, 0, c.lit);
        prompter.prompts.clear();
        prompter.buttonAnswers = c.answers;
        w->darkCollect();
        ASSERT_EQ(prompter.prompts.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(prompter.prompts.first().kind, QString("question"));
            EXPECT_EQ(prompter.prompts.first().text,
                      QString::fromUtf8("最后一帧光谱是在激光（或LED）打开时采集的，含有光信号，不是暗光谱。仍要保存为暗背景吗？"));
        }
        EXPECT_EQ(panel->session().spectra().darkSpectrum(), c.taken ? raw : before);
        EXPECT_EQ(MainWindowProbe(w).workbenchState().collectState(), int(COLLECT_IDLE));
        for (QAction *a : {w->action("singleCollectAct"), w->action("continueCollectAct"), w->action("darkCollectAct")})
            EXPECT_TRUE(a->isEnabled() || !a->isVisible()) << a->text().toStdString();
    }
}

TEST_F(AcquisitionCommandsTest, ServerRepliesOncePerReferenceRequest)
{
    MainWindow *w = ready();
    RemoteManager *remote = &MainWindowProbe(w).remoteManager();
    remote->simulateConnectedPeer(RemoteRoleServer, &remotePeer);
    {
        SpectrumArraySet a = panelsOf(w).dataSource->lastAcquisitionArrays();
        a.rawSpectra.clear();
        panelsOf(w).dataSource->setLastAcquisition(a, panelsOf(w).dataSource->lastAcquisitionRecord());
    }

    remotePeer.calls.clear();
    w->signalDarkCollect();
    EXPECT_EQ(remotePeer.calls, QStringList({"TcpServer::replySaveDarkSpectrum(2,请先采集图谱后才能保存背景)"}));
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_EQ(MainWindowProbe(w).workbenchState().collectState(), int(COLLECT_IDLE));

    remotePeer.calls.clear();
    w->lightCollect();
    EXPECT_EQ(remotePeer.calls, QStringList({"TcpServer::replySaveLightSpectrum(2,请先采集图谱后才能保存背景)"}));

    {
        SpectrumArraySet a = panelsOf(w).dataSource->lastAcquisitionArrays();
        a.rawSpectra = {1.0, 2.0, 3.0};
        panelsOf(w).dataSource->setLastAcquisition(a, panelsOf(w).dataSource->lastAcquisitionRecord());
    }
    remotePeer.calls.clear();
    w->lightCollect();
    EXPECT_EQ(remotePeer.calls, QStringList({"TcpServer::replySaveLightSpectrum(0,success)"}));
    remotePeer.calls.clear();
    w->signalDarkCollect();
    EXPECT_EQ(remotePeer.calls, QStringList({"TcpServer::replySaveDarkSpectrum(0,success)"}));
    EXPECT_EQ(panelsOf(w).devicePanel->session().spectra().darkSpectrum(), QVector<double>({1.0, 2.0, 3.0}));

    // No spectrometer: the reply names it.
    childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo")->clear();
    remotePeer.calls.clear();
    w->signalDarkCollect();
    EXPECT_EQ(remotePeer.calls, QStringList({"TcpServer::replySaveDarkSpectrum(2,没有找到合适的光谱仪器设备)"}));
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

TEST_F(AcquisitionCommandsTest, ClientRoleForwardsAndRestoresWhenThePeerIsNotReached)
{
    MainWindow *w = ready();
    RemoteManager *remote = &MainWindowProbe(w).remoteManager();
    remote->simulateConnectedPeer(RemoteRoleClient, &remotePeer);

    remotePeer.calls.clear();
    w->singleCollect();
    EXPECT_EQ(remotePeer.calls, QStringList({"RemoteManager::collectSpectrum()"}));
    EXPECT_EQ(MainWindowProbe(w).workbenchState().collectState(), int(COLLECT_IDLE));
    EXPECT_TRUE(w->action("singleCollectAct")->isEnabled());
    EXPECT_FALSE(childNamed<WaitingSpinner>(*panelsOf(w).devicePanel->window(), "waitingSpinner")->isSpinning());

    remotePeer.calls.clear();
    w->continueCollect();
    EXPECT_EQ(remotePeer.calls, QStringList({"RemoteManager::continueCollectSpectrum()"}));
    EXPECT_FALSE(MainWindowProbe(w).workbenchState().remoteRunActive());
    EXPECT_EQ(w->action("continueCollectAct")->text(), QString("连续"));
    EXPECT_EQ(MainWindowProbe(w).workbenchState().collectState(), int(COLLECT_IDLE));

    // A run the peer reports: a second press asks it to stop, its report restores the window.
    MainWindowProbe(w).workbenchState().setRemoteRunActive(true);
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_CONTINUOUS);
    remotePeer.calls.clear();
    w->continueCollect();
    EXPECT_EQ(remotePeer.calls, QStringList({"RemoteManager::stopContinueCollectSpectrum()"}));
    EXPECT_FALSE(MainWindowProbe(w).workbenchState().remoteRunActive());
    EXPECT_EQ(MainWindowProbe(w).workbenchState().collectState(), int(COLLECT_IDLE));

    // The peer's own report of a stopped run restores the window as well.
    MainWindowProbe(w).workbenchState().setRemoteRunActive(true);
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_CONTINUOUS);
    w->action("continueCollectAct")->setText(QString("停止"));
    Q_EMIT remote->continueCollectStoped();
    EXPECT_FALSE(MainWindowProbe(w).workbenchState().remoteRunActive());
    EXPECT_EQ(MainWindowProbe(w).workbenchState().collectState(), int(COLLECT_IDLE));
    EXPECT_EQ(w->action("continueCollectAct")->text(), QString("连续"));

    // References: without a last spectrum a box; with one the peer and the local slots get it.
    {
        SpectrumArraySet a = panelsOf(w).dataSource->lastAcquisitionArrays();
        a.rawSpectra.clear();
        panelsOf(w).dataSource->setLastAcquisition(a, panelsOf(w).dataSource->lastAcquisitionRecord());
    }
    const struct { std::function<void()> command; const char *text; } refusals[] = {
        {[&] { w->darkCollect(); }, "请先采集图谱后才能保存背景"},
        {[&] { w->signalDarkCollect(); }, "请先采集图谱后才能保存暗光谱"},
        {[&] { w->lightCollect(); }, "请先采集图谱后才能保存明光谱"}};
    for (const auto &r : refusals) {
        prompter.prompts.clear();
        r.command();
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].title, QString("失败"));
        EXPECT_EQ(prompter.prompts[0].text, QString(r.text));
    }
    {
        SpectrumArraySet a = panelsOf(w).dataSource->lastAcquisitionArrays();
        a.rawSpectra = {7.0, 8.0};
        panelsOf(w).dataSource->setLastAcquisition(a, panelsOf(w).dataSource->lastAcquisitionRecord());
    }
    remotePeer.calls.clear();
    w->darkCollect();
    w->signalDarkCollect();
    EXPECT_EQ(remotePeer.calls, QStringList({"RemoteManager::setBackgroundSpectrum(2)",
                                                "RemoteManager::setBackgroundSpectrum(2)"}));
    EXPECT_EQ(panelsOf(w).devicePanel->session().spectra().darkSpectrum(), QVector<double>({7.0, 8.0}));
    EXPECT_EQ(DeviceSessionProbe::fastSave(panelsOf(w).devicePanel->session())->background(), QVector<double>({7.0, 8.0}));
    MainWindowProbe(w).workbenchState().setRunningMode(RUNNING_MODE_TRANSMISSION);
    w->lightCollect();
    EXPECT_EQ(panelsOf(w).devicePanel->referenceSpectra().references(RUNNING_MODE_TRANSMISSION).white, QVector<double>({7.0, 8.0}));
}

namespace {
// A writer that holds its queue until the test drains it (or the writer is stopped).
class HeldWriter : public Fastsave
{
protected:
    void run() override
    {
        while (!stopRequested())
            QThread::msleep(5);
    }
};

// Toasts of earlier tests may still be fading.
void clearToasts()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<Toast *>(top))
            delete top;
}

QStringList toastTexts()
{
    QStringList texts;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *toast = qobject_cast<Toast *>(top))
            texts << toast->label()->text();
    return texts;
}
}

TEST_F(AcquisitionCommandsTest, CachedSpectraAreWaitedForAfterAnExternalTriggerRun)
{
    MainWindow *w = ready();
    clearToasts();
    FixedWaits::setScale(0.01);
    DevicePanel *panel = panelsOf(w).devicePanel;
    auto held = std::make_unique<HeldWriter>();
    HeldWriter *writer = held.get();
    DeviceSessionProbe::fastSave(panel->session()) = std::move(held);
    DeviceSessionProbe::threadHost(panel->session())->values.fastSave = writer;
    writer->start();
    panel->workbenchState().setTriggerMode(TriggerHighSpeedExternal);
    childNamed<QComboBox>(*panelsOf(w).dataSourcePanel, "autoSaveCombo")->setCurrentIndex(1);
    for (int i = 0; i < 3; ++i)
        writer->enqueue(i, {double(i)});
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_CONTINUOUS);
    bool disabledWhileWaiting = false;
    int drains = 0;
    QTimer drain;
    QObject::connect(&drain, &QTimer::timeout, [&] {
        disabledWhileWaiting = disabledWhileWaiting || !w->isEnabled();
        writer->clearQueue();
        ++drains;
    });
    drain.start(30);
    w->continueCollect();
    drain.stop();
    EXPECT_GE(drains, 1);
    EXPECT_TRUE(disabledWhileWaiting);
    EXPECT_EQ(writer->continuousState(), 0);
    // One toast per wait period while frames remain, then the end.
    const QStringList texts = toastTexts();
    EXPECT_EQ(texts.count("缓存数据保存完成"), 1);
    EXPECT_TRUE(texts.contains("缓存数据保存中剩余:3"));
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(writer->queuedCount(), 0);
    writer->setStop(true);
    ASSERT_TRUE(writer->wait(20000));
}

TEST_F(AcquisitionCommandsTest, WithoutARunningWriterTheDrainDoesNotWait)
{
    MainWindow *w = ready();
    clearToasts();
    DevicePanel *panel = panelsOf(w).devicePanel;
    panel->workbenchState().setTriggerMode(TriggerExternal);
    childNamed<QComboBox>(*panelsOf(w).dataSourcePanel, "autoSaveCombo")->setCurrentIndex(1);
    DeviceSessionProbe::fastSave(panel->session())->enqueue(1, {1.0});
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_CONTINUOUS);
    w->continueCollect();
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(toastTexts(), QStringList({"缓存数据保存完成"}));
}

TEST_F(AcquisitionCommandsTest, AnExternalTriggerRunWithAutomaticSavingWritesEveryFrame)
{
    const QString folder = TestSupport::makeTempDir("fastsave");
    store->setFastSavePath(folder);
    store->setLaser(LaserInterfaceManual);
    // The files number their pixels: the pixel axis (a first start in Raman mode would show the
    // Raman axis).
    store->setXAxisType(XAXIS_PIXEL);
    MainWindow *w = ready();
    clearToasts();
    FixedWaits::setScale(0.05);
    DevicePanel *panel = panelsOf(w).devicePanel;
    childNamed<QComboBox>(*panelsOf(w).dataSourcePanel, "autoSaveCombo")->setCurrentIndex(1);
    panelsOf(w).dataSourcePanel->findChild<QComboBox *>("saveFileModeCombo")->setCurrentIndex(0);
    panel->workbenchState().setTriggerMode(TriggerExternal);
    MainWindowProbe(w).workbenchState().setTriggerMode(TriggerExternal);
    // The pixels are numbered by the axis of the last acquisition the window holds.
    constexpr int pixels = 16;
    {
        SpectrumArraySet a = panelsOf(w).dataSource->lastAcquisitionArrays();
        a.wavelengths.resize(pixels);
        panelsOf(w).dataSource->setLastAcquisition(a, panelsOf(w).dataSource->lastAcquisitionRecord());
    }
    constexpr int frames = 40;

    w->continueCollect();
    ASSERT_EQ(MainWindowProbe(w).workbenchState().collectState(), int(COLLECT_CONTINUOUS));
    ASSERT_TRUE(waitFor([&] { return panel->session().fastSave().fastSaveRunning(); }));
    ASSERT_TRUE(waitFor([&] { return DeviceSessionProbe::fastSave(panel->session())->counts().written >= frames; }));
    w->continueCollect();
    ASSERT_TRUE(panel->session().waitForAcquisitionEnd(20000));
    ASSERT_TRUE(DeviceSessionProbe::fastSave(panel->session())->wait(20000));
    EXPECT_EQ(toastTexts().count("缓存数据保存完成"), 1);

    // One complete file per frame taken from the queue, numbered from 1 without a gap.
    const Fastsave::RunCounts counts = DeviceSessionProbe::fastSave(panel->session())->counts();
    EXPECT_GE(counts.written, frames);
    EXPECT_EQ(counts.failed + counts.refused + counts.zeroDropped, 0);
    const QFileInfoList folders = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(folders.size(), 1);
    const QString runFolder = folders[0].filePath();
    EXPECT_EQ(QDir(runFolder).entryList({"*.csv"}, QDir::Files).size(), counts.written);
    const QString base = QFileInfo(DeviceSessionProbe::fastSave(panel->session())->basePath()).completeBaseName();
    EXPECT_TRUE(base.endsWith("_0")) << qPrintable(base);
    for (int f = 1; f <= counts.written; ++f) {
        QFile file(runFolder + QString("/%1_%2.csv").arg(base).arg(f));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        ASSERT_GE(lines.size(), pixels + 2) << qPrintable(file.fileName());
        EXPECT_EQ(lines.first(), "像素,Count");
        EXPECT_EQ(lines.last(), "");
        for (int k = 1; k + 1 < lines.size(); ++k) {
            bool ok = false;
            EXPECT_EQ(lines[k].section(',', 0, 0), QString::number(k));
            lines[k].section(',', 1).toDouble(&ok);
            EXPECT_TRUE(ok) << qPrintable(lines[k]);
        }
    }
}

TEST_F(AcquisitionCommandsTest, JointControlTriggerResetAndSmallCommands)
{
    MainWindow *w = ready();
    MainWindowProbe(w).workbenchState().setJointControlPinCount(0);
    w->action("jointControlAct")->setChecked(true);
    EXPECT_FALSE(w->action("jointControlAct")->isChecked());
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, QString("提示"));
    EXPECT_EQ(prompter.prompts[0].text, QString("请在'控制面板'中至少勾选一个联控引脚。"));
    EXPECT_FALSE(CollectThreadProbe::jointControlEnabled(*DeviceSessionProbe::thread(panelsOf(w).devicePanel->session())).load());
    MainWindowProbe(w).workbenchState().setJointControlPinCount(1);
    w->action("jointControlAct")->setChecked(true);
    EXPECT_TRUE(CollectThreadProbe::jointControlEnabled(*DeviceSessionProbe::thread(panelsOf(w).devicePanel->session())).load());
    w->action("jointControlAct")->setChecked(false);
    EXPECT_FALSE(CollectThreadProbe::jointControlEnabled(*DeviceSessionProbe::thread(panelsOf(w).devicePanel->session())).load());

    // The reset acts only in the external-trigger modes.
    for (int mode : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
        MainWindowProbe(w).workbenchState().setCollectState(COLLECT_CONTINUOUS);
        CollectThreadProbe::taskType(*DeviceSessionProbe::thread(panelsOf(w).devicePanel->session())).store(CollectThread::TaskContinuous);
        MainWindowProbe(w).workbenchState().setTriggerMode(mode);
        w->onExternalTriggerReset();
        const bool resets = mode == 2 || mode == 3 || mode == 6 || mode == 7 || mode == 8;
        EXPECT_EQ(MainWindowProbe(w).workbenchState().collectState() == COLLECT_IDLE, resets) << mode;
        EXPECT_EQ(CollectThreadProbe::taskType(*DeviceSessionProbe::thread(panelsOf(w).devicePanel->session())).load() == CollectThread::TaskScan, resets) << mode;
    }
    MainWindowProbe(w).workbenchState().setTriggerMode(0);
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_IDLE);

    // "连续高速200帧" both ways.
    store->setBatchCollect(false);
    w->BatchCollect200Func();
    EXPECT_TRUE(store->getBatchCollect());
    EXPECT_TRUE(w->action("batchCollect200Act")->isChecked());
    w->BatchCollect200Func();
    EXPECT_FALSE(store->getBatchCollect());
    EXPECT_FALSE(w->action("batchCollect200Act")->isChecked());

    // The synchronisation bar only grows; every 99 ends it.
    QSignalSpy ended(w, &MainWindow::synEnd);
    w->setUploadvalue(60);
    w->setUploadvalue(50);
    EXPECT_EQ(MainWindowProbe(w).statusLine().syncProgressBar()->value(), 60);
    w->setUploadvalue(99);
    w->setUploadvalue(99);
    EXPECT_EQ(MainWindowProbe(w).statusLine().syncProgressBar()->value(), 99);
    EXPECT_EQ(ended.size(), 2);

    // Automatic integration: only idle; then its dialog opens.
    prompter.prompts.clear();
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_CONTINUOUS);
    w->onAutoIntegrationTriggered();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, QString("warning"));
    EXPECT_EQ(prompter.prompts[0].text, QString("仅支持在空闲状态操作!"));
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_IDLE);
    prompter.prompts.clear();
    w->onAutoIntegrationTriggered();
    const int dialogs = int(std::count_if(prompter.prompts.cbegin(), prompter.prompts.cend(), [](const auto &p) {
        return p.kind == QString("dialog") && p.title == QString("自动曝光");
    }));
    EXPECT_EQ(dialogs, 1);
    childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo")->clear();
    prompter.prompts.clear();
    w->onAutoIntegrationTriggered();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, QString("未发现设备"));
}

// A refused "一机多光谱模式" leaves no empty "Binning" group on the record page and no
// acquisition state behind.
TEST_F(AcquisitionCommandsTest, RefusedSeveralSpectraPerDeviceLeavesNoEmptyGroup)
{
    // The count 1 (the other test stores 2).
    store->setMultiSpectrum(1);
    MainWindow *w = ready();
    w->singleCollect();
    w->continueCollect();
    EXPECT_EQ(MainWindowProbe(w).workbenchState().collectState(), int(COLLECT_IDLE));
    EXPECT_EQ(MainWindowProbe(w).multiSpectrumGroup(), nullptr);
    EXPECT_FALSE(panelsOf(w).devicePanel->session().status().acquisitionRunning());
}

// The group a multi-spectrum acquisition makes is named in the interface's language and keeps its
// integration time in the milliseconds its page names ("积分时间：50ms" for 50 ms, not 50000ms).
TEST_F(AcquisitionCommandsTest, TheMultiSpectrumGroupNamesItsIntegrationTimeInMilliseconds)
{
    MainWindow *w = ready();
    panelsOf(w).devicePanel->setIntegrationTimeUS(50000);
    MainWindowProbe(w).multiSpectrumCollect();
    QTreeWidgetItem *group = MainWindowProbe(w).multiSpectrumGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->text(0), QString("面阵光谱"));
    QStringList facts;
    for (int i = 0; i < group->childCount(); ++i)
        facts << group->child(i)->text(0);
    EXPECT_TRUE(facts.contains(QString("积分时间：50ms"))) << facts.join(" | ").toStdString();
    ASSERT_TRUE(panelsOf(w).devicePanel->session().waitForAcquisitionEnd(20000));
    QCoreApplication::processEvents();
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_IDLE);
}

TEST_F(AcquisitionCommandsTest, TimeSeriesStatesKeepTheReferenceActionsLocked)
{
    MainWindow *w = ready();
    const struct { int state; bool unlocked; int after; } cases[] = {
        {COLLECT_INTENSITY_SERIES, false, COLLECT_INTENSITY_SERIES},
        {COLLECT_PEAK_SERIES, false, COLLECT_PEAK_SERIES},
        {COLLECT_PERIODIC, true, COLLECT_PERIODIC},
        {COLLECT_CONTINUOUS, true, COLLECT_CONTINUOUS},
        {COLLECT_SINGLE, true, COLLECT_IDLE},
        {COLLECT_REFERENCE, true, COLLECT_IDLE}};
    for (const auto &c : cases) {
        w->action("darkCollectAct")->setEnabled(false);
        w->action("continueCollectAct")->setEnabled(false);
        w->action("continueCollectAct")->setText("停止");
        MainWindowProbe(w).statusLine().progressBar()->setValue(10);
        childNamed<WaitingSpinner>(*panelsOf(w).devicePanel->window(), "waitingSpinner")->start();
        MainWindowProbe(w).workbenchState().setCollectState(c.state);
        w->collectFinished();
        EXPECT_EQ(w->action("darkCollectAct")->isEnabled(), c.unlocked) << c.state;
        EXPECT_EQ(MainWindowProbe(w).workbenchState().collectState(), c.after) << c.state;
        const bool restored = c.after == COLLECT_IDLE;
        EXPECT_EQ(w->action("continueCollectAct")->isEnabled(), restored) << c.state;
        EXPECT_EQ(w->action("continueCollectAct")->text(), restored ? QString("连续") : QString("停止")) << c.state;
        EXPECT_EQ(MainWindowProbe(w).statusLine().progressBar()->value(), 100);
        EXPECT_FALSE(childNamed<WaitingSpinner>(*panelsOf(w).devicePanel->window(), "waitingSpinner")->isSpinning());
    }
}

TEST_F(AcquisitionCommandsTest, OnlyTheSingleActionResetsTheKalmanFilter)
{
    MainWindow *w = ready();
    KarlmanFilter *filter = &panelsOf(w).devicePanel->liveFilter();
    // Noise values under which a filtered frame differs from the one given.
    filter->Q = 0.01;
    filter->R = 0.01;
    QVector<double> first {1.0, 2.0};
    // A frame right after a reset passes unchanged; with a state it is filtered.
    auto passesUnchanged = [filter] {
        QVector<double> frame {10.0, 10.0};
        return filter->update(frame) == QVector<double>({10.0, 10.0});
    };
    filter->reset();
    filter->update(first);
    // By name (as the remote server does): the filter keeps its state.
    QMetaObject::invokeMethod(w, "singleCollect");
    ASSERT_TRUE(idleAgain(w));
    EXPECT_FALSE(passesUnchanged());
    filter->reset();
    filter->update(first);
    w->action("singleCollectAct")->trigger();
    ASSERT_TRUE(idleAgain(w));
    EXPECT_TRUE(passesUnchanged());
}

TEST_F(AcquisitionCommandsTest, ReadTimesReachTheEfficiencyPageAndTheExposureDialogOpens)
{
    MainWindow *w = ready();
    CollectEfficiencyPanel *efficiency = panelsOf(w).collectEfficiencyPanel;
    ASSERT_NE(efficiency, nullptr);
    const int before = efficiency->writePosition();

    // A received spectrum brings its read time; a super-speed run a block of bus times.
    panelsOf(w).devicePanel->exportHost().addReadTime(4.5);
    DeviceSessionProbe::threadHost(panelsOf(w).devicePanel->session())->sink.addReadTimes({1.0, 2.0, 3.0});
    EXPECT_EQ(efficiency->writePosition(), before + 4);
    const QVector<double> times = efficiency->readTimes();
    ASSERT_GE(times.size(), 4);
    EXPECT_EQ(times.mid(times.size() - 4), (QVector<double> {4.5, 1.0, 2.0, 3.0}));

    // A spectrum from the acquisition thread adds the thread's last read time.
    const int beforeSingle = efficiency->writePosition();
    w->singleCollect();
    ASSERT_TRUE(idleAgain(w));
    EXPECT_GE(efficiency->writePosition(), beforeSingle + 1);

    // The command opens the automatic-exposure dialog modally.
    prompter.prompts.clear();
    w->onAutoIntegrationTriggered();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, QString("dialog"));
    EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("自动曝光"));
}

// The window, its device panel and the acquisition thread's view hold one collect state: what
// one sets the others read, and a single run started by the window is idle again for all three
// once the thread has finished it.
TEST_F(AcquisitionCommandsTest, WindowPanelAndThreadShareOneCollectState)
{
    MainWindow *w = ready();
    DevicePanel *panel = panelsOf(w).devicePanel;
    WorkbenchState &state = MainWindowProbe(w).workbenchState();
    EXPECT_EQ(&panel->workbenchState(), &state);

    panel->workbenchState().setCollectState(COLLECT_CONTINUOUS);
    EXPECT_EQ(state.collectState(), int(COLLECT_CONTINUOUS));
    EXPECT_EQ(DeviceSessionProbe::threadHost(panel->session())->view.collectState(), int(COLLECT_CONTINUOUS));
    QThread *worker = QThread::create([panel] { DeviceSessionProbe::threadHost(panel->session())->sink.setCollectState(COLLECT_IDLE); });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_EQ(state.collectState(), int(COLLECT_IDLE));

    // Received on the window's thread, queued from any other.
    QList<int> changes;
    QObject::connect(&state, &WorkbenchState::collectStateChanged, w, [&changes](int s) { changes << s; });
    w->action("singleCollectAct")->trigger();
    EXPECT_EQ(panel->workbenchState().collectState(), int(COLLECT_SINGLE));
    ASSERT_TRUE(idleAgain(w));
    QCoreApplication::processEvents();
    EXPECT_EQ(DeviceSessionProbe::threadHost(panel->session())->view.collectState(), int(COLLECT_IDLE));
    ASSERT_GE(changes.size(), 2);
    EXPECT_EQ(changes.first(), int(COLLECT_SINGLE));
    EXPECT_EQ(changes.last(), int(COLLECT_IDLE));
}

// "一机多光谱模式": the spectrometer reads one spectrum at a time, so the mode is refused with its
// reason when it is ticked, and a mode an earlier run stored on refuses Single and Continuous with
// that reason on the status line instead of acquiring nothing and saying "操作完成".
TEST_F(AcquisitionCommandsTest, SeveralSpectraPerDeviceIsRefusedWithItsReason)
{
    const QString refusal = QString::fromUtf8(
        "一机多光谱模式不可用：所选光谱仪每次读取只给出一条光谱，无法分成多条。请在“光谱仪设置”中取消“一机多光谱模式”。");
    store->setMultiSpectrum(2);
    MainWindow *w = ready();
    QLabel *status = MainWindowProbe(w).statusLine().statusTextLabel();
    // Stored on, shown on: the operator sees it and can switch it off.
    EXPECT_TRUE(w->action("multiSpectrumAct")->isChecked());
    for (const char *command : {"single", "continuous"}) {
        SCOPED_TRACE(command);
        prompter.prompts.clear();
        status->setText(QString::fromUtf8("操作完成"));
        if (std::string(command) == "single")
            w->singleCollect();
        else
            w->continueCollect();
        EXPECT_EQ(status->text(), refusal);
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].text, refusal);
        EXPECT_FALSE(panelsOf(w).devicePanel->session().status().acquisitionRunning());
        EXPECT_EQ(MainWindowProbe(w).workbenchState().collectState(), int(COLLECT_IDLE));
    }
    // Switched off, it stays off; ticked again, it is refused and not stored.
    w->action("multiSpectrumAct")->trigger();
    EXPECT_FALSE(w->action("multiSpectrumAct")->isChecked());
    EXPECT_EQ(store->getMultiSpectrum(), 0);
    prompter.prompts.clear();
    w->action("multiSpectrumAct")->trigger();
    EXPECT_FALSE(w->action("multiSpectrumAct")->isChecked());
    EXPECT_EQ(store->getMultiSpectrum(), 0);
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].text,
              QString::fromUtf8("一机多光谱模式不可用：光谱仪每次读取只给出一条光谱，无法分成多条。"));
    // Single acquires again.
    w->singleCollect();
    ASSERT_TRUE(idleAgain(w));
    QCoreApplication::processEvents();
    EXPECT_EQ(status->text(), QString::fromUtf8("单次：完成"));
}

// The analysis service that ended and came back by itself is told on the status line, with why it
// had ended; a service that comes up the first time is not.
TEST_F(AcquisitionCommandsTest, ARestartedAnalysisServiceIsToldOnTheStatusLine)
{
    MainWindow *w = ready();
    QLabel *status = MainWindowProbe(w).statusLine().statusTextLabel();
    PythonProcess *service = PythonProcess::getInstance();
    status->setText(QString::fromUtf8("单次：完成"));
    Q_EMIT service->serviceListening();
    EXPECT_EQ(status->text(), QString::fromUtf8("单次：完成"));
    Q_EMIT service->serviceFailed(QString::fromUtf8("分析服务已退出（退出码 9）"));
    Q_EMIT service->serviceListening();
    EXPECT_EQ(status->text(), QString::fromUtf8("分析服务已重新启动（分析服务已退出（退出码 9））"));
    // Told once: the next listening of the same start says nothing more.
    status->setText(QString::fromUtf8("单次：完成"));
    Q_EMIT service->serviceListening();
    EXPECT_EQ(status->text(), QString::fromUtf8("单次：完成"));
}

// A single in an external-trigger mode with automatic saving: the simulated spectrometer's reads
// do not wait for a trigger (its trigger mode only fires a flash lamp), so the single has its
// spectrum; no fast-save writer runs for a single, so the spectrum is written as in any mode.
TEST_F(AcquisitionCommandsTest, AnExternalTriggerSingleWithAutomaticSavingWritesItsSpectrum)
{
    const QString folder = TestSupport::makeTempDir("singlesave");
    store->setFastSavePath(folder);
    store->setLaser(LaserInterfaceManual);
    MainWindow *w = ready();
    DevicePanel *panel = panelsOf(w).devicePanel;
    childNamed<QComboBox>(*panelsOf(w).dataSourcePanel, "autoSaveCombo")->setCurrentIndex(1);
    panelsOf(w).dataSourcePanel->findChild<QComboBox *>("saveFileModeCombo")->setCurrentIndex(0);
    panel->workbenchState().setTriggerMode(TriggerExternal);
    MainWindowProbe(w).workbenchState().setTriggerMode(TriggerExternal);
    QSignalSpy frames(panelsOf(w).dataSource, &DataSource::lastAcquisitionChanged);
    w->singleCollect();
    ASSERT_TRUE(idleAgain(w));
    ASSERT_TRUE(waitFor([&] { return frames.count() >= 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(MainWindowProbe(w).statusLine().statusTextLabel()->text(), QString::fromUtf8("单次：完成"));
    QStringList written;
    QDirIterator files(folder, {"*.csv"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        written << files.next();
    EXPECT_EQ(written.size(), 1) << written.join(' ').toStdString();
}

// A single whose acquisition ended without a spectrum (neither stopped nor with a lost device) is
// reported as such, with the window back to idle, never as done.
TEST_F(AcquisitionCommandsTest, ASingleThatGaveNoSpectrumIsNotReportedDone)
{
    MainWindow *w = ready();
    DevicePanel *panel = panelsOf(w).devicePanel;
    QLabel *status = MainWindowProbe(w).statusLine().statusTextLabel();
    w->singleCollect();
    EXPECT_EQ(status->text(), QString::fromUtf8("单次"));
    // What the thread tells when its single ends without a spectrum.
    Q_EMIT DeviceSessionProbe::thread(panel->session())->endedWithoutSpectrum();
    EXPECT_EQ(status->text(), QString::fromUtf8("单次：光谱仪没有给出光谱"));
    EXPECT_TRUE(w->action("singleCollectAct")->isEnabled());
    ASSERT_TRUE(panel->session().waitForAcquisitionEnd(20000));
    QCoreApplication::processEvents();
}

// A continuous run whose loop ended by itself, with no stop (as a lost device's scan request ends
// it), is over: "停止" gives way to "连续" and a press of Continuous acquires again. Pressed
// after the thread has left but before its end reached the window, the stop gives the commands
// back at once.
TEST_F(AcquisitionCommandsTest, AContinuousRunThatEndedByItselfLeavesContinuousReadyToAcquire)
{
    store->setLaser(LaserInterfaceManual);
    MainWindow *w = ready();
    DevicePanel *panel = panelsOf(w).devicePanel;
    QAction *continuous = w->action("continueCollectAct");
    const auto ready = [&] {
        return MainWindowProbe(w).workbenchState().collectState() == COLLECT_IDLE && continuous->isEnabled()
               && continuous->text() == QString("连续") && w->action("singleCollectAct")->isEnabled();
    };
    for (const bool stopPressed : {false, true}) {
        SCOPED_TRACE(stopPressed ? "Stop pressed after the loop ended" : "nothing pressed");
        int frames = 0;
        const QMetaObject::Connection counting =
            QObject::connect(panelsOf(w).dataSource, &DataSource::lastAcquisitionChanged, [&] { ++frames; });
        w->continueCollect();
        ASSERT_EQ(MainWindowProbe(w).workbenchState().collectState(), int(COLLECT_CONTINUOUS));
        ASSERT_TRUE(waitFor([&] { return frames > 0; }));
        CollectThread *thread = DeviceSessionProbe::thread(panel->session());
        CollectThreadProbe::taskType(*thread).store(CollectThread::TaskScan);
        if (stopPressed) {
            // The thread has left; what it emitted last is still on its way.
            ASSERT_TRUE(thread->wait(20000));
            w->continueCollect();
            EXPECT_TRUE(ready());
        }
        ASSERT_TRUE(waitFor(ready));
        EXPECT_FALSE(panel->session().status().acquisitionRunning());
        // The next press acquires.
        const int before = frames;
        w->continueCollect();
        EXPECT_EQ(MainWindowProbe(w).workbenchState().collectState(), int(COLLECT_CONTINUOUS));
        EXPECT_TRUE(continuous->isEnabled());
        EXPECT_EQ(continuous->text(), QString("停止"));
        ASSERT_TRUE(waitFor([&] { return frames > before; }));
        w->continueCollect();
        ASSERT_TRUE(panel->session().waitForAcquisitionEnd(20000));
        ASSERT_TRUE(waitFor(ready));
        QObject::disconnect(counting);
    }
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

namespace {
// A thread whose task has ended and that is still leaving its run until released.
class LeavingThread : public CollectThread
{
public:
    explicit LeavingThread(AcquisitionHost *host) : CollectThread(host, LaserDrivers {}) {}
    QSemaphore left;
    QSemaphore release;

protected:
    void run() override
    {
        CollectThreadProbe::leavingRun(*this).store(true);
        left.release();
        release.acquire();
    }
};
} // namespace

// Continuous pressed while the thread of the run before has not finished: the start that
// would do nothing is told, and the window stays ready for the next press.
TEST_F(AcquisitionCommandsTest, AContinuousPressedWhileTheLastThreadStillEndsIsToldNotLost)
{
    store->setLaser(LaserInterfaceManual);
    MainWindow *w = ready();
    DevicePanel *panel = panelsOf(w).devicePanel;
    IdleAcquisitionHost host;
    LeavingThread leaving(&host);
    leaving.start();
    ASSERT_TRUE(leaving.left.tryAcquire(1, 20000));
    CollectThread *owned = DeviceSessionProbe::thread(panel->session());
    DeviceSessionProbe::thread(panel->session()) = &leaving;
    prompter.prompts.clear();
    w->continueCollect();
    DeviceSessionProbe::thread(panel->session()) = owned;
    leaving.release.release();
    ASSERT_TRUE(leaving.wait(20000));

    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts.first().text, QString::fromUtf8("正在采集光谱，请先停止采集后再进行操作"));
    EXPECT_EQ(MainWindowProbe(w).workbenchState().collectState(), int(COLLECT_IDLE));
    QAction *continuous = w->action("continueCollectAct");
    EXPECT_TRUE(continuous->isEnabled());
    EXPECT_EQ(continuous->text(), QString("连续"));
    EXPECT_TRUE(w->action("singleCollectAct")->isEnabled());

    // With the thread gone the next press acquires.
    w->continueCollect();
    EXPECT_EQ(MainWindowProbe(w).workbenchState().collectState(), int(COLLECT_CONTINUOUS));
    ASSERT_TRUE(waitFor([&] { return !panelsOf(w).dataSource->lastAcquisitionArrays().rawSpectra.isEmpty(); }));
    w->continueCollect();
    ASSERT_TRUE(panel->session().waitForAcquisitionEnd(20000));
}

namespace {
// A thread whose continuous loop gives up at once, with no stop and no frame; its end reaches
// the window through the session's own thread, as the real thread's would.
class GivingUpThread : public CollectThread
{
public:
    explicit GivingUpThread(AcquisitionHost *host) : CollectThread(host, LaserDrivers {}) {}

protected:
    void collectContinuous() override {}
    void collectContinuousWithLaser(bool) override {}
};
} // namespace

// A Continuous whose run gave nothing says so on the status line and leaves the window ready for
// the next press.
TEST_F(AcquisitionCommandsTest, AContinuousRunThatGaveNothingSaysSo)
{
    store->setLaser(LaserInterfaceManual);
    MainWindow *w = ready();
    DevicePanel *panel = panelsOf(w).devicePanel;
    QLabel *status = MainWindowProbe(w).statusLine().statusTextLabel();
    IdleAcquisitionHost host;
    GivingUpThread givingUp(&host);
    CollectThread *owned = DeviceSessionProbe::thread(panel->session());
    QObject::connect(&givingUp, &CollectThread::endedWithoutSpectrum, owned, &CollectThread::endedWithoutSpectrum);
    DeviceSessionProbe::thread(panel->session()) = &givingUp;
    w->continueCollect();
    ASSERT_TRUE(givingUp.wait(20000));
    ASSERT_TRUE(waitFor([&] { return MainWindowProbe(w).workbenchState().collectState() == COLLECT_IDLE; }));
    DeviceSessionProbe::thread(panel->session()) = owned;
    EXPECT_EQ(status->text(), QString::fromUtf8("连续：光谱仪没有给出光谱"));
    QAction *continuous = w->action("continueCollectAct");
    EXPECT_TRUE(continuous->isEnabled());
    EXPECT_EQ(continuous->text(), QString("连续"));
    EXPECT_TRUE(w->action("singleCollectAct")->isEnabled());

    w->continueCollect();
    ASSERT_TRUE(waitFor([&] { return !panelsOf(w).dataSource->lastAcquisitionArrays().rawSpectra.isEmpty(); }));
    w->continueCollect();
    ASSERT_TRUE(panel->session().waitForAcquisitionEnd(20000));
}
