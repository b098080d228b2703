// What the window says of a laser follows what the laser answered, in each of the three
// languages, on the shipped simulated scene (resources/sim/default.json) with the laser played by
// a device script on a pseudo-terminal: the laser's status and tip say "not confirmed" where the
// log does, and the start-up laser tip and the Raman start's own tip, raised together, are both
// shown whole, neither over the other.
#include "ChildWidget.h"
#include "MainWindowFixture.h"
#include "SerialDeviceSimulator.h"

#include "accessories/lasers/LaserSerialPort.h"
#include "accessories/lasers/SerialLaser.h"
#include "app/FixedWaits.h"
#include "app/Translation.h"
#include "app/WorkbenchCodes.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/Toast.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QRadioButton>
#include <QTranslator>

#include "MainWindowProbe.h"

namespace {

const char *kTruthModuleScript = "tests/accessories/serial_laser_device.py";
const char *kTruth532Script = "tests/accessories/laser532_device.py";

QList<Toast *> shownTips()
{
    return TestSupport::liveWidgets<Toast>();
}

QStringList shownTipTexts()
{
    QStringList texts;
    for (Toast *t : shownTips())
        texts << t->label()->text();
    return texts;
}

class LaserTruthWindowTest : public SimulatedSdkWindowTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        SimulatedSdkWindowTest::SetUp();
        // The laser scripts answer within the drivers' line time-outs as they are.
        FixedWaits::setScale(1.0);
        previousExtra = qgetenv("TARVEX_EXTRA_SERIAL_PORTS");
        for (Toast *t : shownTips())
            delete t;
        language = GetParam();
        ASSERT_TRUE(Translation::load(translator, language));
        QCoreApplication::installTranslator(&translator);
        Translation::setInterfaceLanguage(language);
        QString error;
        ASSERT_TRUE(sdk->loadScenarioFile(TestSupport::sourceDir() + "/resources/sim/default.json", &error))
            << error.toStdString();
    }
    void TearDown() override
    {
        SimulatedSdkWindowTest::TearDown();
        for (Toast *t : shownTips())
            delete t;
        SerialLaser::instance().switchOffAndCloseAll();
        LaserSerialPort::instance().switchOffAndClose();
        qputenv("TARVEX_EXTRA_SERIAL_PORTS", previousExtra);
        QCoreApplication::removeTranslator(&translator);
        Translation::setInterfaceLanguage(1);
    }

    QString in(const char *context, const char *source) const { return Translation::translated(language, context, source); }

    // The window on the scene, its laser on the line given, once the start-up scan listed it.
    void openWith(const QString &laserLine, int laser, int mode)
    {
        qputenv("TARVEX_EXTRA_SERIAL_PORTS", laserLine.toLocal8Bit());
        store->setLaser(laser);
        store->setRunningMode(mode);
        open();
        panel = panelsOf(window).devicePanel;
        auto *lasers = childNamed<NoWheelComboBox>(*panel, "laserDeviceCombo");
        ASSERT_TRUE(waitFor([&] {
            QCoreApplication::sendPostedEvents();
            return lasers->count() > 0 && !panel->session().status().acquisitionRunning();
        }));
        QCoreApplication::processEvents();
    }
    QString laserStatus() const { return childNamed<QLabel>(*panel, "laserStatusLabel")->text(); }

    QTranslator translator;
    int language = 1;
    QByteArray previousExtra;
    DevicePanel *panel = nullptr;
};

// The start-up scan finds the laser emitting and sends it the off; the window says "switched off"
// only when the laser confirmed it.
TEST_P(LaserTruthWindowTest, TheLasersStatusAndTipSayNotConfirmedWhereTheLogDoes)
{
    struct Case
    {
        const char *what;
        const char *script;
        QJsonObject peer;
        int laser;
        bool confirmed;
        const char *tip;
    };
    const Case cases[] = {
        {"532 laser, off confirmed", kTruth532Script, {{"emitting", true}}, 2, true, "激光器在启动时处于开启状态，已关闭"},
        {"532 laser, off answered with status 2", kTruth532Script, {{"emitting", true}, {"off_status", 2}}, 2, false,
         "激光器在启动时处于开启状态，已发送关闭命令，但激光器没有确认"},
        {"532 laser, still emitting after the off", kTruth532Script, {{"emitting", true}, {"stuck", true}}, 2, false,
         "激光器在启动时处于开启状态，已发送关闭命令，但激光器没有确认"},
        {"USB-to-serial module, off unanswered", kTruthModuleScript, {{"emitting", true}, {"silent", QJsonArray {0xA2}}}, 3,
         false, "已向激光器发送关闭命令，但激光器没有确认"},
        // The value 1 in bytes that are no frame acknowledges nothing.
        {"USB-to-serial module, off answered with unframed bytes 01 01", kTruthModuleScript,
         {{"emitting", true}, {"raw", QJsonObject {{"162", "0101"}}}}, 3, false, "已向激光器发送关闭命令，但激光器没有确认"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SerialDeviceSimulator laser;
        ASSERT_TRUE(laser.start(c.peer, c.script));
        openWith(laser.portName(), c.laser, RUNNING_MODE_RAMAN);
        ASSERT_TRUE(waitFor([&] { return shownTipTexts().contains(in("CollectThread", c.tip)); }))
            << shownTipTexts().join('|').toStdString();
        const QString connected = in("QObject", "已连接");
        const QString notConfirmed = in("DevicePanel", "关闭未确认");
        EXPECT_NE(connected, notConfirmed);
        EXPECT_EQ(laserStatus(), c.confirmed ? connected : notConfirmed);
        // Never "已关闭" of an off nobody confirmed.
        if (!c.confirmed) {
            EXPECT_FALSE(shownTipTexts().contains(in("CollectThread", "激光器在启动时处于开启状态，已关闭")));
        }

        // The operator's "激光关闭" on a laser that still does not confirm its off is told the same way.
        if (c.laser == 3 && !c.confirmed) {
            for (Toast *t : shownTips())
                delete t;
            childNamed<QRadioButton>(*panel, "laserOffRadio")->click();
            ASSERT_TRUE(waitFor([&] { return shownTipTexts().contains(in("DevicePanel", "已向激光器发送关闭命令，但激光器没有确认")); }));
            EXPECT_EQ(laserStatus(), notConfirmed);
        }
        MainWindow::resetInstance();
        window = nullptr;
        for (Toast *t : shownTips())
            delete t;
    }
}

// A start in Raman mode with a laser left emitting raises the laser's tip and the tip that names
// the Raman spectrometer at the same moment: both are shown whole for their full time.
TEST_P(LaserTruthWindowTest, TheStartUpLaserTipAndTheRamanTipAreBothReadable)
{
    SerialDeviceSimulator laser;
    ASSERT_TRUE(laser.start(QJsonObject {{"emitting", true}}, kTruth532Script));
    openWith(laser.portName(), 2, RUNNING_MODE_RAMAN);
    const QString laserTip = in("CollectThread", "激光器在启动时处于开启状态，已关闭");
    const QString ramanPrefix =
        in("DevicePanel", "拉曼模式使用光谱仪 %1（拉曼位移 %2 至 %3 cm⁻¹）；%4 的范围 %5 至 %6 nm 不是拉曼光谱仪的范围")
            .section("%1", 0, 0);
    ASSERT_FALSE(ramanPrefix.isEmpty());
    Toast *laserToast = nullptr;
    Toast *ramanToast = nullptr;
    ASSERT_TRUE(waitFor([&] {
        laserToast = ramanToast = nullptr;
        for (Toast *t : shownTips()) {
            if (t->label()->text() == laserTip)
                laserToast = t;
            else if (t->label()->text().startsWith(ramanPrefix))
                ramanToast = t;
        }
        return laserToast && ramanToast;
    })) << shownTipTexts().join('|').toStdString();
    EXPECT_TRUE(laserToast->isVisible());
    EXPECT_TRUE(ramanToast->isVisible());
    EXPECT_FALSE(laserToast->frameGeometry().intersects(ramanToast->frameGeometry()))
        << "laser tip at " << laserToast->frameGeometry().y() << ", Raman tip at " << ramanToast->frameGeometry().y();
    // Each keeps its own time.
    EXPECT_EQ(laserToast->holdMilliseconds(), 8000);
    EXPECT_EQ(ramanToast->holdMilliseconds(), 5000);
    // No other tip of the start covers either.
    for (Toast *t : shownTips()) {
        for (Toast *u : shownTips())
            if (t != u && t->isVisible() && u->isVisible()) {
                EXPECT_FALSE(t->frameGeometry().intersects(u->frameGeometry()))
                    << t->label()->text().toStdString() << " / " << u->label()->text().toStdString();
            }
    }
}

INSTANTIATE_TEST_SUITE_P(EachLanguage, LaserTruthWindowTest, ::testing::Values(1, 2, 3));

} // namespace

namespace {
// The laser's status as the operator reads it, and whether its switches can be used.
QString laserReading(DevicePanel *panel)
{
    return childNamed<QLabel>(*panel, "laserStatusLabel")->text()
        + (childNamed<QRadioButton>(*panel, "laserAutoRadio")->isEnabled() ? " switches on" : "");
}
}

// With no spectrometer (the scan lists its stand-in) and no laser on any line, neither the start
// in any mode on any interface, nor a mode change after it, nor the operator's laser switches let
// the laser's status say it is connected: there is nothing to switch.
// A suite of its own: the shared suite's place in the run order stays where it was.
using NoSpectrometerWindowTest = SimulatedSdkWindowTest;

TEST_F(NoSpectrometerWindowTest, LeavesTheLaserNotConnected)
{
    const QString connected = QString::fromUtf8("已连接");
    const int lasers[] = {LaserInterfaceOnBoard, LaserInterfaceUsb, LaserInterfaceUsbToSerial};
    const int modes[] = {0, 1, 11, 21, 31, 41, 51, 61};
    for (int laser : lasers) {
        for (int mode : modes) {
            store->setLaser(laser);
            store->setRunningMode(mode);
            open();
            DevicePanel *panel = panelsOf(window).devicePanel;
            auto *interfaces = childNamed<NoWheelComboBox>(*panel, "laserInterfaceCombo");
            ASSERT_TRUE(waitFor([&] {
                QCoreApplication::sendPostedEvents();
                return interfaces->isEnabled() && !panel->session().status().acquisitionRunning();
            })) << laser << " " << mode;
            QCoreApplication::processEvents();
            EXPECT_FALSE(laserReading(panel).startsWith(connected)) << laser << " " << mode << " at start";
            for (int to : modes) {
                triggerRunningModeAction(window, to);
                QCoreApplication::processEvents();
                EXPECT_FALSE(laserReading(panel).startsWith(connected)) << laser << " " << mode << " -> " << to ;
                for (const char *radio : {"laserOnRadio", "laserAutoRadio", "laserOffRadio"}) {
                    childNamed<QRadioButton>(*panel, radio)->click();
                    QCoreApplication::processEvents();
                    EXPECT_FALSE(laserReading(panel).startsWith(connected))
                        << laser << " " << mode << " -> " << to << " " << radio;
                }
            }
            MainWindow::resetInstance();
        }
    }
}
