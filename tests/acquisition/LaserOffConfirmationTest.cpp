// A laser counts as switched off only when it said so: each laser kind on a pseudo-terminal,
// answering its off in every way a laser can (done, a failure status, a failure value, nothing,
// a state still emitting), and what the log and the tips make of it.
#include "CategoryLog.h"
#include "CollectThreadProbe.h"
#include "OneShotFixture.h"
#include "SerialDeviceSimulator.h"
#include "accessories/It6322aSupply.h"
#include "accessories/lasers/LaserSerialPort.h"
#include "accessories/lasers/SerialLaser.h"
#include "acquisition/LightSource.h"
#include "acquisition/LightSourceSession.h"
#include "acquisition/LightsOut.h"
#include "acquisition/SerialLaserDrivers.h"
#include "platform/serialport/LineOffCommands.h"
#include "platform/serialport/SerialPort.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QThread>

#include <functional>
#include <vector>

namespace {

const char *kSerialLaserScript = "tests/accessories/serial_laser_device.py";
const char *kPortLaserScript = "tests/accessories/laser532_device.py";
const char *kSupplyScript = "tests/accessories/it6322a_supply_device.py";

const QString kOff532 = QStringLiteral("81100000008111");
const QString kQuery532 = QStringLiteral("811002028111");
const QString kFoundOnTip = QStringLiteral("激光器在启动时处于开启状态，已关闭/8000");
const QString kFoundOnUnconfirmedTip = QStringLiteral("激光器在启动时处于开启状态，已发送关闭命令，但激光器没有确认/8000");
const QString kUnreadUnconfirmedTip = QStringLiteral("已向激光器发送关闭命令，但激光器没有确认/8000");

class LaserOffConfirmationTest : public OneShotFixture
{
protected:
    // The lasers are live processes that must answer within the drivers' line time-outs.
    LaserOffConfirmationTest() : OneShotFixture(1.0) {}

    void TearDown() override
    {
        serialLaser.switchOffAndCloseAll();
        laserSerialPort.switchOffAndClose();
        OneShotFixture::TearDown();
    }
    CollectThread::LaserDrivers drivers() { return CollectThread::LaserDrivers {nullptr, &portAdapter, &stmAdapter}; }

    SerialDeviceSimulator stm;
    SerialDeviceSimulator port532;
    SerialLaser serialLaser {[this] { return QStringList {stm.portName()}; }};
    LaserSerialPort laserSerialPort {[this] { return QStringList {port532.portName()}; }};
    SerialLaserAdapter stmAdapter {serialLaser};
    LaserSerialPortAdapter portAdapter {laserSerialPort};
};

// The "532" laser: the off is confirmed by a reply with the emission command's own status (1 or
// 0) and a state read after it that says "not emitting" (the query's status 0).
struct Reply532
{
    const char *what;
    QJsonObject config;
    bool confirmed;
    // Texts the log of an unconfirmed off holds: what came back and why it is no confirmation.
    QStringList told;
    // The state query's reply tells nothing: the scan cannot read the state before its off.
    bool unreadAtScan = false;
};

const QList<Reply532> &replies532()
{
    static const QList<Reply532> table {
        {"done (status 1), read not emitting", {}, true, {}},
        {"done (status 0), read not emitting", {{"off_status", 0}}, true, {}},
        {"error status 2", {{"off_status", 2}}, false, {"81 10 00 02 00 81 11", "failure status"}},
        {"error status 3", {{"off_status", 3}}, false, {"81 10 00 03 00 81 11", "failure status"}},
        {"error status 4", {{"off_status", 4}}, false, {"81 10 00 04 00 81 11", "failure status"}},
        {"error status 7", {{"off_status", 7}}, false, {"81 10 00 07 00 81 11", "failure status"}},
        {"undocumented status 9", {{"off_status", 9}}, false, {"81 10 00 09 00 81 11", "unknown status"}},
        {"a reply of 8 bytes", {{"off_reply_hex", "8110000100811100"}}, false, {"81 10 00 01 00 81 11 00", "no laser frame"}},
        {"a foreign frame", {{"off_reply_hex", "55aa0001008111"}}, false, {"55 aa 00 01 00 81 11", "no laser frame"}},
        {"no reply", {{"silent_commands", QJsonArray {0}}}, false, {"off answered nothing", "no reply to the off"}},
        {"still emitting", {{"stuck", true}}, false, {"81 10 02 01", "says emitting"}},
        {"the frame cut short", {{"off_reply_hex", "81100001"}}, false, {"off answered 81 10 00 01,", "no laser frame"}},
        {"unframed bytes", {{"off_reply_hex", "0101"}}, false, {"off answered 01 01,", "no laser frame"}},
        {"a frame whose end is missing", {{"off_reply_hex", "81100001000000"}}, false,
         {"81 10 00 01 00 00 00", "no whole laser frame"}},
        {"the query's frame in answer to the off", {{"off_reply_hex", "8110020004d202378111"}}, false,
         {"81 10 02 00 04 d2 02 37 81 11", "no laser frame"}},
        {"the state read cut short", {{"query_reply_hex", "81100200"}}, false,
         {"state read 81 10 02 00:", "state read after the off is no whole laser frame"}, true},
    };
    return table;
}

QJsonObject emitting(QJsonObject config)
{
    config.insert("emitting", true);
    return config;
}

TEST_F(LaserOffConfirmationTest, TheSerialPortLaserIsOffOnlyWhenItsAnswerAndItsStateSaySo)
{
    for (const Reply532 &c : replies532()) {
        SCOPED_TRACE(c.what);
        port532.stop();
        ASSERT_TRUE(port532.start(emitting(c.config), kPortLaserScript));
        const std::unique_ptr<LightSource> light = createLightSource(2, drivers(), LightSourceContext::none());
        ASSERT_EQ(light->holdOn(100).kind, HeldSwitch::Switched);
        const int before = port532.requests().size();

        const HeldSwitch off = light->releaseHeld(1.0);
        EXPECT_EQ(off.kind, HeldSwitch::Switched);
        EXPECT_EQ(off.confirmed, c.confirmed);
        for (const QString &told : c.told)
            EXPECT_TRUE(off.reply.contains(told)) << off.reply.toStdString();
        // Sent, then read back after it.
        const QStringList sent = port532.waitForRequests(before + 2).mid(before);
        ASSERT_GE(sent.size(), 2);
        EXPECT_EQ(sent[0], kOff532);
        EXPECT_EQ(sent[1], kQuery532);
        EXPECT_FALSE(laserSerialPort.isPortOpen());

        CategoryLog log("tarvex.lights", false);
        LightsOut::reportRelease(light->name(), off);
        ASSERT_EQ(log.lines().size(), 1);
        if (c.confirmed) {
            EXPECT_TRUE(log.lines()[0].endsWith("switched off")) << log.lines()[0].toStdString();
        } else {
            EXPECT_FALSE(log.lines()[0].contains("switched off")) << log.lines()[0].toStdString();
            EXPECT_TRUE(log.lines()[0].contains("not confirmed")) << log.lines()[0].toStdString();
            EXPECT_TRUE(log.lines()[0].contains("81 10 00 00 00 81 11")) << log.lines()[0].toStdString();
            for (const QString &told : c.told)
                EXPECT_TRUE(log.lines()[0].contains(told)) << log.lines()[0].toStdString();
        }
    }
}

// The same answers to the off the start-up scan sends a laser found emitting: the tip says
// "switched off" only for a confirmed off, and the log says what came back otherwise.
TEST_F(LaserOffConfirmationTest, TheScanTellsAnUnconfirmedOffOfTheSerialPortLaserAsSuch)
{
    config->setLaser(2);
    for (const Reply532 &c : replies532()) {
        SCOPED_TRACE(c.what);
        port532.stop();
        ASSERT_TRUE(port532.start(emitting(c.config), kPortLaserScript));
        host.clearTips();
        CollectThread thread(&host, drivers());
        int unconfirmedSignals = 0;
        QObject::connect(&thread, &CollectThread::laserOffNotConfirmed, [&] { ++unconfirmedSignals; });
        CategoryLog log("tarvex.lights.found", false);
        thread.scanLasers();
        ASSERT_EQ(log.lines().size(), 1);
        const QString line = log.lines()[0];
        if (c.confirmed) {
            EXPECT_TRUE(line.contains("was emitting when opened: switched off")) << line.toStdString();
            EXPECT_EQ(host.tips(), QStringList {kFoundOnTip});
            EXPECT_EQ(unconfirmedSignals, 0);
        } else {
            EXPECT_TRUE(line.contains("not confirmed")) << line.toStdString();
            EXPECT_FALSE(line.contains("switched off")) << line.toStdString();
            for (const QString &told : c.told)
                EXPECT_TRUE(line.contains(told)) << line.toStdString();
            EXPECT_EQ(host.tips(), QStringList {c.unreadAtScan ? kUnreadUnconfirmedTip : kFoundOnUnconfirmedTip});
            EXPECT_EQ(unconfirmedSignals, 1);
        }
        EXPECT_FALSE(laserSerialPort.isPortOpen());
    }
}

// The USB-to-serial module cannot tell its state: its off is confirmed by the acknowledgement
// bd 01 be alone; any other value, or none, is not.
struct ReplyModule
{
    const char *what;
    QJsonObject config;
    bool confirmed;
    QString cameBack;
};

const QList<ReplyModule> &moduleReplies()
{
    static const QList<ReplyModule> table {
        {"acknowledged", {}, true, {}},
        {"failure value 0", {{"raw", QJsonObject {{"162", "bd00be"}}}}, false, "bd 00 be"},
        {"failure value 2", {{"raw", QJsonObject {{"162", "bd02be"}}}}, false, "bd 02 be"},
        {"error value 3", {{"raw", QJsonObject {{"162", "bd03be"}}}}, false, "bd 03 be"},
        {"the request echoed", {{"raw", QJsonObject {{"162", "bda2be"}}}}, false, "bd a2 be"},
        {"no reply", {{"silent", QJsonArray {0xA2}}}, false, "answered nothing"},
        {"the frame cut short", {{"raw", QJsonObject {{"162", "bd01"}}}}, false, "answered bd 01,"},
        {"unframed bytes", {{"raw", QJsonObject {{"162", "0101"}}}}, false, "answered 01 01,"},
        {"a frame with more in it", {{"raw", QJsonObject {{"162", "bd0101be"}}}}, false, "answered bd 01 01,"},
        {"bytes before the frame", {{"raw", QJsonObject {{"162", "01bd01be"}}}}, false, "answered 01 bd 01,"},
    };
    return table;
}

TEST_F(LaserOffConfirmationTest, TheUsbToSerialModuleIsOffOnlyWhenItAcknowledgesTheOff)
{
    for (const ReplyModule &c : moduleReplies()) {
        SCOPED_TRACE(c.what);
        stm.stop();
        ASSERT_TRUE(stm.start(emitting(c.config), kSerialLaserScript));
        ASSERT_EQ(serialLaser.enumerateDevices(), 1);
        const std::unique_ptr<LightSource> light = createLightSource(3, drivers(), LightSourceContext::none());
        const HeldSwitch off = light->releaseHeld(1.0);
        EXPECT_EQ(off.kind, HeldSwitch::Switched);
        EXPECT_EQ(off.confirmed, c.confirmed);
        EXPECT_EQ(stm.requests(0xA2).size(), 1);
        if (!c.confirmed) {
            EXPECT_TRUE(off.reply.contains(c.cameBack)) << off.reply.toStdString();
        }
        EXPECT_FALSE(serialLaser.isDeviceOpen(0));

        // At the scan: the tip and the window's signal for an off nobody confirmed.
        config->setLaser(3);
        host.clearTips();
        CollectThread thread(&host, drivers());
        int unconfirmedSignals = 0;
        QObject::connect(&thread, &CollectThread::laserOffNotConfirmed, [&] { ++unconfirmedSignals; });
        CategoryLog log("tarvex.lights.found", false);
        thread.scanLasers();
        ASSERT_EQ(log.lines().size(), 1);
        const QString line = log.lines()[0];
        if (c.confirmed) {
            EXPECT_TRUE(line.contains("sent and confirmed")) << line.toStdString();
            EXPECT_TRUE(host.tips().isEmpty());
            EXPECT_EQ(unconfirmedSignals, 0);
        } else {
            EXPECT_TRUE(line.contains("not confirmed") && line.contains(c.cameBack)) << line.toStdString();
            EXPECT_EQ(host.tips(), QStringList {kUnreadUnconfirmedTip});
            EXPECT_EQ(unconfirmedSignals, 1);
        }
    }
}

// The end of an acquisition tells its off as the device answered it.
TEST_F(LaserOffConfirmationTest, AnAcquisitionsEndTellsAnOffTheLaserDidNotConfirm)
{
    for (bool stuck : {false, true}) {
        SCOPED_TRACE(stuck);
        port532.stop();
        ASSERT_TRUE(port532.start(QJsonObject {{"stuck", stuck}, {"emitting", stuck}}, kPortLaserScript));
        CategoryLog log("tarvex.lights.session", false);
        {
            LightSourceSession session(createLightSource(2, drivers(), LightSourceContext::none()));
            session.switchOn(100);
        }
        ASSERT_EQ(log.lines().size(), 1);
        if (stuck)
            EXPECT_TRUE(log.lines()[0].contains("not confirmed") && log.lines()[0].contains("says emitting"))
                << log.lines()[0].toStdString();
        else
            EXPECT_TRUE(log.lines()[0].endsWith("switched off: the acquisition ended")) << log.lines()[0].toStdString();
    }
}

// An acquisition that switches the laser itself: an off it could not confirm at its end is told
// to the operator (a tip, and the window's signal), one it confirmed is not.
TEST_F(LaserOffConfirmationTest, AnAcquisitionsUnconfirmedOffIsToldToTheOperator)
{
    config->setLaser(2);
    const QVector<double> off = ramp(Pixels, 1000.0, 10.0);
    const QVector<double> on = ramp(Pixels, 3000.0, 20.0);
    auto thread = makeOneShotThread(drivers());
    CollectThreadProbe::laserMode(*thread).store(CollectThread::LaserAuto);
    CollectThreadProbe::laserPower(*thread).store(100);
    int told = 0;
    QObject::connect(thread.get(), &CollectThread::acquisitionLaserOffNotConfirmed, [&] { ++told; });
    for (bool stuck : {false, true}) {
        SCOPED_TRACE(stuck);
        port532.stop();
        ASSERT_TRUE(port532.start(QJsonObject {{"stuck", stuck}, {"emitting", stuck}}, kPortLaserScript));
        host.clearTips();
        told = 0;
        sdk->queueFrames(0, {off, on});
        runTask(thread.get(), CollectThread::TaskSingle);
        QCoreApplication::processEvents();
        EXPECT_EQ(told, stuck ? 1 : 0);
        EXPECT_EQ(host.tips().contains(kUnreadUnconfirmedTip), stuck) << host.tips().join('|').toStdString();
        EXPECT_FALSE(laserSerialPort.isPortOpen());
    }
}

// Every answer of the table through an acquisition's end: told "switched off" only when the
// laser's whole frame said so.
TEST_F(LaserOffConfirmationTest, EveryAnswerToAnAcquisitionsOffIsJudgedAsItsFrameSays)
{
    for (const Reply532 &c : replies532()) {
        SCOPED_TRACE(c.what);
        port532.stop();
        ASSERT_TRUE(port532.start(emitting(c.config), kPortLaserScript));
        CategoryLog log("tarvex.lights.session", false);
        {
            LightSourceSession session(createLightSource(2, drivers(), LightSourceContext::none()));
            session.switchOn(100);
        }
        ASSERT_EQ(log.lines().size(), 1);
        const QString line = log.lines()[0];
        if (c.confirmed) {
            EXPECT_TRUE(line.endsWith("switched off: the acquisition ended")) << line.toStdString();
        } else {
            EXPECT_TRUE(line.contains("not confirmed")) << line.toStdString();
            for (const QString &told : c.told)
                EXPECT_TRUE(line.contains(told)) << line.toStdString();
        }
        EXPECT_EQ(laserSerialPort.unconfirmedOffPort().isEmpty(), c.confirmed);
    }
    for (const ReplyModule &c : moduleReplies()) {
        SCOPED_TRACE(c.what);
        stm.stop();
        ASSERT_TRUE(stm.start(c.config, kSerialLaserScript));
        ASSERT_EQ(serialLaser.enumerateDevices(), 1);
        CategoryLog log("tarvex.lights.session", false);
        {
            LightSourceSession session(createLightSource(3, drivers(), LightSourceContext::none()));
            session.switchOn(100);
        }
        ASSERT_EQ(log.lines().size(), 1);
        const QString line = log.lines()[0];
        if (c.confirmed)
            EXPECT_TRUE(line.endsWith("switched off: the acquisition ended")) << line.toStdString();
        else
            EXPECT_TRUE(line.contains("not confirmed") && line.contains(c.cameBack)) << line.toStdString();
        EXPECT_FALSE(serialLaser.isDeviceOpen(0));
    }
}

// The driver itself: an acknowledgement is one whole short frame whose value is 1; the value 1
// in any other bytes acknowledges nothing.
TEST_F(LaserOffConfirmationTest, TheModuleDriverTakesOnlyAWholeFrameAsAnAcknowledgement)
{
    for (const ReplyModule &c : moduleReplies()) {
        SCOPED_TRACE(c.what);
        stm.stop();
        ASSERT_TRUE(stm.start(c.config, kSerialLaserScript));
        ASSERT_EQ(serialLaser.enumerateDevices(), 1);
        ASSERT_EQ(serialLaser.openDevice(0), 1);
        EXPECT_EQ(serialLaser.setLaserEnable(0, false), c.confirmed ? 1 : 3);
        // At the program's last switch-off too.
        const std::vector<SerialLaser::SlotOff> offs = serialLaser.switchOffEveryOpenSlot();
        ASSERT_EQ(offs.size(), 1u);
        EXPECT_EQ(offs[0].confirmed, c.confirmed);
    }
}

// ---- the program's last switch-off -----------------------------------------------------------

// LightsOut runs on the program's own drivers, which find their lasers among the listed ports.
class LightsOutTest : public OneShotFixture
{
protected:
    LightsOutTest() : OneShotFixture(1.0) {}
    void SetUp() override
    {
        OneShotFixture::SetUp();
        previousExtra = qgetenv("TARVEX_EXTRA_SERIAL_PORTS");
    }
    void TearDown() override
    {
        SerialLaser::instance().switchOffAndCloseAll();
        LaserSerialPort::instance().switchOffAndClose();
        // An off left unconfirmed by a test is no laser of the next one.
        LaserSerialPort::instance().setOffUnconfirmed(false);
        qputenv("TARVEX_EXTRA_SERIAL_PORTS", previousExtra);
        OneShotFixture::TearDown();
    }
    // Only these pseudo-terminals are listed.
    void listOnly(const QStringList &ports) { qputenv("TARVEX_EXTRA_SERIAL_PORTS", ports.join(':').toLocal8Bit()); }

    QStringList lightsOutLines()
    {
        CategoryLog log("tarvex.lights", false);
        LightsOut::switchEverythingOff();
        return log.lines();
    }

    QByteArray previousExtra;
};

// Nothing connected: a laser or supply that was never connected is not mentioned; a manual laser
// has nothing to switch.
TEST_F(LightsOutTest, NothingConnectedIsNotMentioned)
{
    listOnly({});
    LightsOut::setSpectrometer(QString(), false);
    for (int laser : {0, 2, 3, 5, 6, 7}) {
        SCOPED_TRACE(laser);
        config->setLaser(laser);
        EXPECT_EQ(lightsOutLines(), QStringList());
    }
    config->setLaser(4);
    const QStringList manual = lightsOutLines();
    ASSERT_EQ(manual.size(), 1);
    EXPECT_TRUE(manual[0].endsWith("manual: nothing to switch")) << manual[0].toStdString();
}

// Each device connected is told once, with what happened to it and nothing else.
TEST_F(LightsOutTest, EachConnectedDeviceIsToldWhatHappenedToIt)
{
    SerialDeviceSimulator port532;
    SerialDeviceSimulator stm;
    SerialDeviceSimulator supplyLine;
    ASSERT_TRUE(port532.start(QJsonObject(), kPortLaserScript));
    ASSERT_TRUE(stm.start(QJsonObject(), kSerialLaserScript));
    ASSERT_TRUE(supplyLine.start(QJsonObject(), kSupplyScript));
    const CollectThread::LaserDrivers program = CollectThread::programLaserDrivers();

    // The "532" laser held on.
    listOnly({port532.portName()});
    config->setLaser(2);
    ASSERT_EQ(createLightSource(2, program, LightSourceContext::none())->holdOn(50).kind, HeldSwitch::Switched);
    QStringList lines = lightsOutLines();
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].endsWith("switched off")) << lines[0].toStdString();
    // The off, the state read after it, and the port's closing off.
    EXPECT_EQ(port532.requests().mid(port532.requests().size() - 3), (QStringList {kOff532, kQuery532, kOff532}));

    // The USB-to-serial module held on, as the configured laser and as a line another setting left open.
    listOnly({stm.portName()});
    for (int configured : {3, 2}) {
        SCOPED_TRACE(configured);
        config->setLaser(configured);
        ASSERT_EQ(SerialLaser::instance().enumerateDevices(), 1);
        ASSERT_EQ(createLightSource(3, program, LightSourceContext::none())->holdOn(50).kind, HeldSwitch::Switched);
        const int offs = stm.requests(0xA2).size();
        lines = lightsOutLines();
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        if (configured == 3)
            EXPECT_TRUE(lines[0].endsWith("switched off")) << lines[0].toStdString();
        else
            EXPECT_TRUE(lines[0].contains("serial laser on " + stm.portName()
                                          + " emission off (bd a2 be) sent and confirmed (came back: bd 01 be)"))
                << lines[0].toStdString();
        EXPECT_EQ(stm.requests(0xA2).size(), offs + 1);
        EXPECT_FALSE(SerialLaser::instance().isDeviceOpen(0));
    }

    // The supply: its off goes out, and it does not answer it.
    listOnly({});
    config->setLaser(2);
    SerialPort line;
    It6322aSupply supply(line);
    ASSERT_TRUE(supply.connectTo(supplyLine.portName()));
    const int supplyBefore = supplyLine.waitForRequests(7).size();
    lines = lightsOutLines();
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], "power supply on " + supplyLine.portName() + " every output off sent (set-points 0, outputs 0)");
    EXPECT_EQ(supplyLine.waitForRequests(supplyBefore + 3).mid(supplyBefore),
              (QStringList {"APP:VOLT 0,0,0", "APP:CURR 0,0,0", "APP:OUT 0,0,0"}));
    supply.disconnectFrom();
}

// A termination signal writes the off without any lock before the shutdown: the laser's answer
// to it waits on the line. The shutdown's own off is then judged on its own answer, and the
// laser is told switched off, never "no device answered".
TEST_F(LightsOutTest, AnOffTheLaserAcknowledgedWithoutTheLockIsNotToldAsNoDevice)
{
    SerialDeviceSimulator port532;
    ASSERT_TRUE(port532.start(QJsonObject(), kPortLaserScript));
    listOnly({port532.portName()});
    config->setLaser(2);
    const CollectThread::LaserDrivers program = CollectThread::programLaserDrivers();
    ASSERT_EQ(createLightSource(2, program, LightSourceContext::none())->holdOn(50).kind, HeldSwitch::Switched);
    const int before = port532.requests().size();
    EXPECT_EQ(LineOffCommands::writeAll(), 1);
    ASSERT_EQ(port532.waitForRequests(before + 1).mid(before), QStringList {kOff532});
    // The acknowledgement reaches this end of the line, as it does before a shutdown that the
    // signal has to wake begins; it is left unread there.
    QThread::msleep(300);
    const QStringList lines = lightsOutLines();
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].endsWith("switched off")) << lines[0].toStdString();
    EXPECT_FALSE(lines[0].contains("no device answered"));
    EXPECT_FALSE(LaserSerialPort::instance().isPortOpen());
}

// A termination signal's off, answered late, and then the laser gone (unplugged): the shutdown's
// own off gets no answer, and the end says so. The answer to the signal's off, still on its way
// when the shutdown's off goes out, is not that off's answer: taken as one, the log would show
// the laser as answering an off it never received.
TEST_F(LightsOutTest, ALaserGoneAfterASignalsOffIsToldUnconfirmedAtTheEnd)
{
    const CollectThread::LaserDrivers program = CollectThread::programLaserDrivers();
    const struct
    {
        const char *name;
        int laser;
        const char *script;
        int offCode;
        const char *nothingBack;
    } cases[] = {
        {"the 532 laser", 2, kPortLaserScript, 0x00, "came back: off answered nothing, state read nothing"},
        {"the USB-to-serial module", 3, kSerialLaserScript, 0xA2, "came back: answered nothing"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SerialDeviceSimulator device;
        ASSERT_TRUE(device.start(QJsonObject {{"late", QJsonObject {{QString::number(c.offCode), 0.1}}},
                                              {"gone_after_offs", 1}},
                                 c.script));
        listOnly({device.portName()});
        config->setLaser(c.laser);
        if (c.laser == 3)
            ASSERT_EQ(SerialLaser::instance().enumerateDevices(), 1);
        ASSERT_EQ(createLightSource(c.laser, program, LightSourceContext::none())->holdOn(50).kind, HeldSwitch::Switched);
        ASSERT_EQ(LineOffCommands::writeAll(), 1);
        const QStringList lines = lightsOutLines();
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines[0].contains("not confirmed")) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(c.nothingBack)) << lines[0].toStdString();
        EXPECT_FALSE(lines[0].contains("switched off")) << lines[0].toStdString();
        // The line of the off left unconfirmed is gone with its laser: no laser of the next case.
        LaserSerialPort::instance().setOffUnconfirmed(false);
    }
}

// A laser that refused its first off, after each way the program switches it off (the scan on
// opening, an acquisition's end, the operator's off): the program's last switch-off sends the
// off again, even though its line was closed since, and tells what went out and what came back.
TEST_F(LightsOutTest, ALaserThatRefusedItsOffIsSwitchedOffAgainAtTheEnd)
{
    const CollectThread::LaserDrivers program = CollectThread::programLaserDrivers();
    struct Path
    {
        const char *name;
        std::function<void(int laser)> run;
    };
    const std::vector<Path> paths {
        {"the scan on opening",
         [&](int laser) {
             CollectThread thread(&host, program);
             thread.scanLasers();
             (void)laser;
         }},
        {"an acquisition's end",
         [&](int laser) {
             LightSourceSession session(createLightSource(laser, program, LightSourceContext::none()));
             session.switchOn(100);
         }},
        {"the operator's off",
         [&](int laser) {
             const std::unique_ptr<LightSource> light = createLightSource(laser, program, LightSourceContext::none());
             ASSERT_EQ(light->holdOn(50).kind, HeldSwitch::Switched);
             EXPECT_FALSE(light->releaseHeld(1.0).confirmed);
         }},
    };
    for (const Path &path : paths) {
        SCOPED_TRACE(path.name);
        {
            SCOPED_TRACE("the 532 laser");
            SerialDeviceSimulator port532;
            ASSERT_TRUE(port532.start(QJsonObject {{"emitting", true}, {"refuse_offs", 1}}, kPortLaserScript));
            listOnly({port532.portName()});
            config->setLaser(2);
            path.run(2);
            EXPECT_FALSE(LaserSerialPort::instance().isPortOpen());
            EXPECT_EQ(LaserSerialPort::instance().unconfirmedOffPort(), port532.portName());
            // The configured laser, and one the setting no longer names (the spectrometer's own
            // laser of no spectrometer: nothing else to switch).
            LightsOut::setSpectrometer(QString(), false);
            for (int configured : {2, 0}) {
                SCOPED_TRACE(configured);
                if (configured == 0) {
                    ASSERT_TRUE(port532.start(QJsonObject {{"emitting", true}, {"refuse_offs", 1}}, kPortLaserScript));
                    listOnly({port532.portName()});
                    config->setLaser(2);
                    path.run(2);
                    ASSERT_FALSE(LaserSerialPort::instance().unconfirmedOffPort().isEmpty());
                }
                config->setLaser(configured);
                const int before = port532.requests().size();
                const QStringList lines = lightsOutLines();
                ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
                EXPECT_TRUE(lines[0].endsWith("switched off")) << lines[0].toStdString();
                EXPECT_TRUE(lines[0].contains("81 10 00 00 00 81 11")) << lines[0].toStdString();
                EXPECT_TRUE(lines[0].contains("came back: off answered 81 10 00 01 00 81 11")) << lines[0].toStdString();
                EXPECT_TRUE(port532.waitForRequests(before + 2).mid(before).contains(kOff532));
                EXPECT_TRUE(LaserSerialPort::instance().unconfirmedOffPort().isEmpty());
                EXPECT_FALSE(LaserSerialPort::instance().isPortOpen());
                // Confirmed once, it is not sent again.
                EXPECT_EQ(lightsOutLines(), QStringList());
                port532.stop();
            }
        }
        {
            SCOPED_TRACE("the USB-to-serial module");
            SerialDeviceSimulator stm;
            ASSERT_TRUE(stm.start(QJsonObject {{"emitting", true}, {"refuse_offs", 1}}, kSerialLaserScript));
            listOnly({stm.portName()});
            config->setLaser(3);
            ASSERT_EQ(SerialLaser::instance().enumerateDevices(), 1);
            path.run(3);
            const int offs = stm.requests(0xA2).size();
            const QStringList lines = lightsOutLines();
            ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
            EXPECT_TRUE(lines[0].endsWith("switched off")) << lines[0].toStdString();
            EXPECT_TRUE(lines[0].contains("emission off (bd a2 be) sent, came back: bd 01 be")) << lines[0].toStdString();
            EXPECT_EQ(stm.requests(0xA2).size(), offs + 1);
        }
    }
}

// A line of an unconfirmed off that no longer opens: nothing can go out, and the end says so
// instead of keeping quiet.
TEST_F(LightsOutTest, AnUnconfirmedOffWhoseLineIsGoneIsToldAtTheEnd)
{
    const CollectThread::LaserDrivers program = CollectThread::programLaserDrivers();
    SerialDeviceSimulator port532;
    ASSERT_TRUE(port532.start(QJsonObject {{"emitting", true}, {"refuse_offs", 5}}, kPortLaserScript));
    listOnly({port532.portName()});
    config->setLaser(2);
    const std::unique_ptr<LightSource> light = createLightSource(2, program, LightSourceContext::none());
    ASSERT_EQ(light->holdOn(50).kind, HeldSwitch::Switched);
    EXPECT_FALSE(light->releaseHeld(1.0).confirmed);
    const QString line = port532.portName();
    port532.stop();
    const QStringList lines = lightsOutLines();
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains("not confirmed") && lines[0].contains(line)) << lines[0].toStdString();
    EXPECT_FALSE(lines[0].contains("switched off")) << lines[0].toStdString();
}

} // namespace
