#include "CategoryLog.h"
#include "app/FixedWaits.h"
#include "accessories/lasers/LaserSerialPort.h"
#include "SerialDeviceSimulator.h"
#include "platform/serialport/LineOffCommands.h"
#include "platform/serialport/SerialPort.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include <atomic>
#include <functional>
#include <thread>

namespace {

const char *kLaser532Script = "tests/accessories/laser532_device.py";
const QString kOn = "81100001018111";
const QString kOff = "81100000008111";

class LaserSerialPortTest : public ::testing::Test
{
protected:
    void startDevice(const QJsonObject &config = QJsonObject())
    {
        ASSERT_TRUE(sim.start(config, kLaser532Script));
        ports = QStringList {sim.portName()};
    }
    void openLaser(const QJsonObject &config = QJsonObject())
    {
        startDevice(config);
        int state = 99;
        laser.scanPorts(&state, std::string());
        ASSERT_EQ(state, 0);
    }
    QString lastEmission(const SerialDeviceSimulator &device) const
    {
        QString last;
        for (const QString &r : device.requests())
            if (r == kOn || r == kOff)
                last = r;
        return last;
    }

    SerialDeviceSimulator sim;
    QStringList ports;
    LaserSerialPort laser {[this] { return ports; }};
};

TEST_F(LaserSerialPortTest, NoPortsLeavesTheStateAtTwelve)
{
    int state = 0;
    testing::internal::CaptureStdout();
    laser.scanPorts(&state, std::string());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(state, 12);
    EXPECT_FALSE(laser.isPortOpen());
}

TEST_F(LaserSerialPortTest, ScanSkipsSilentPortsAndKeepsTheLaserOpen)
{
    startDevice();
    QProcess socat;
    QString silentEnd, farEnd;
    ASSERT_TRUE(TestSupport::startPtyPair(socat, TestSupport::makeTempDir("silent"), &silentEnd, &farEnd));
    ports = QStringList {silentEnd, sim.portName()};
    int state = 0;
    {
        // The ports tried are named in the laser log when it is asked for, and nowhere else.
        CategoryLog log("tarvex.lasers", true);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        laser.scanPorts(&state, std::string());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(log.lines(), (QStringList{silentEnd, sim.portName()}));
    }
    EXPECT_EQ(state, 0);
    EXPECT_TRUE(laser.isPortOpen());
    EXPECT_EQ(laser.portName(), sim.portName());
    EXPECT_EQ(sim.requests(), QStringList {"811002028111"});
    // A second scan finds the open port still answering and keeps it.
    state = 5;
    laser.scanPorts(&state, std::string());
    EXPECT_EQ(state, 0);
    EXPECT_EQ(sim.requests().size(), 2);
    socat.kill();
    socat.waitForFinished();
}

TEST_F(LaserSerialPortTest, ScanIsQuietUnlessTheLaserLogIsAskedFor)
{
    startDevice();
    CategoryLog log("tarvex.lasers", false);
    int state = 5;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    laser.scanPorts(&state, std::string());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(state, 0);
}

TEST_F(LaserSerialPortTest, ScanOfANamedPort)
{
    startDevice();
    ports.clear();
    int state = 0;
    laser.scanPorts(&state, sim.portName().toStdString());
    EXPECT_EQ(state, 0);
    LaserSerialPort other([] { return QStringList(); });
    other.scanPorts(&state, (TestSupport::makeTempDir("none") + "/no-tty").toStdString());
    EXPECT_EQ(state, 12);
}

TEST_F(LaserSerialPortTest, StateTable)
{
    using R = LaserSerialPort::Reply;
    // status: emission, power, output, state (-2: unchanged)
    const int table[8][4] = {
        {42, 0, 42, 41}, {41, 21, 0, 42}, {31, 31, 31, 31}, {32, 32, 32, 32},
        {33, 33, 33, 33}, {-2, -2, -2, -2}, {-2, -2, -2, -2}, {34, 34, 34, 34},
    };
    for (int status = 0; status < 8; ++status) {
        int i = 0;
        for (R op : {R::Emission, R::Power, R::Output, R::State}) {
            int state = -2;
            LaserSerialPort::stateFromStatus(op, status, &state);
            EXPECT_EQ(state, table[status][i]) << "status " << status << " op " << i;
            ++i;
        }
    }
    // The same through the laser, for each status byte.
    for (int status : {0, 1, 2, 7, 5}) {
        SerialDeviceSimulator device;
        ASSERT_TRUE(device.start(QJsonObject {{"status", status}, {"values", QJsonArray {0x0102, 0x0304}}}, kLaser532Script));
        LaserSerialPort one([&device] { return QStringList {device.portName()}; });
        int state = 0;
        one.scanPorts(&state, std::string());
        ASSERT_EQ(state, 0);
        const int row = status;
        state = -2;
        one.setEmission(&state, true);
        EXPECT_EQ(state, table[row][0]) << status;
        state = -2;
        EXPECT_EQ(one.setPower(&state, 100), status);
        EXPECT_EQ(state, table[row][1]) << status;
        state = -2;
        int second = -1;
        EXPECT_EQ(one.queryOutput(&state, &second), status == 1 ? 0x0102 : 0);
        EXPECT_EQ(state, table[row][2]) << status;
        EXPECT_EQ(second, status == 1 ? 0x0304 : -1);
        state = -2;
        EXPECT_EQ(one.queryState(&state), status == 1 ? 1 : 0);
        EXPECT_EQ(state, table[row][3]) << status;
    }
}

TEST_F(LaserSerialPortTest, RejectedReplies)
{
    struct Case
    {
        const char *name;
        QJsonObject config;
    };
    for (const Case &c : std::vector<Case> {{"8-byte reply", QJsonObject {{"extra_byte", true}}},
                                            {"foreign reply", QJsonObject {{"foreign", true}}}}) {
        SerialDeviceSimulator device;
        ASSERT_TRUE(device.start(c.config, kLaser532Script));
        LaserSerialPort one([&device] { return QStringList {device.portName()}; });
        int state = 0;
        one.scanPorts(&state, device.portName().toStdString());
        if (std::string(c.name) == "foreign reply") {
            EXPECT_EQ(state, 12) << c.name;  // the query answer is no laser's
            continue;
        }
        ASSERT_EQ(state, 0);
        one.setEmission(&state, true);
        EXPECT_EQ(state, -1) << c.name;
        state = 0;
        EXPECT_EQ(one.setPower(&state, 10), 8) << c.name;
        EXPECT_EQ(state, -1) << c.name;
    }
}

TEST_F(LaserSerialPortTest, SilentLaserAndLaserGoneMidCommand)
{
    openLaser();
    sim.killDevice();
    int state = 0;
    laser.setEmission(&state, true);
    EXPECT_EQ(state, -1);
    state = 0;
    EXPECT_EQ(laser.setPower(&state, 10), 0);
    EXPECT_EQ(state, -1);
    state = 7;
    int second = 0;
    EXPECT_EQ(laser.queryOutput(&state, &second), 0);
    EXPECT_EQ(state, 7);
    EXPECT_EQ(laser.queryState(&state), 0);
    EXPECT_EQ(state, -1);
    laser.switchOffAndClose();
    EXPECT_FALSE(laser.isPortOpen());
}

TEST_F(LaserSerialPortTest, ClosedPortSendsNothing)
{
    startDevice();
    int state = 3;
    laser.setEmission(&state, true);
    EXPECT_EQ(laser.setPower(&state, 100), 0);
    int second = 0;
    EXPECT_EQ(laser.queryOutput(&state, &second), 0);
    EXPECT_EQ(laser.queryState(&state), 0);
    laser.switchOffAndClose();
    EXPECT_EQ(state, 3);
    EXPECT_TRUE(sim.requests().isEmpty());
}

TEST_F(LaserSerialPortTest, PowerLimits)
{
    struct Case
    {
        int power;
        double wavelength;
        const char *frame;  // empty: refused
    };
    const std::vector<Case> cases = {
        {-5, 785.0, "8110010000018111"},
        {70000, 785.0, "811001ffff018111"},
        {3000, 632.8, "811001ffff018111"},       // 90000 clamped
        {2147483647, 632.8, "811001ffff018111"}, // scaled wide, no wrap
        {0x8100, 785.0, ""},                     // high byte 0x81 cannot be told from a mark
        {0x81FF, 785.0, ""},
        {0x8081, 785.0, "81100180810101 8111"},
    };
    for (const Case &c : cases) {
        QByteArray frame;
        const bool ok = LaserSerialPort::powerFrame(c.power, c.wavelength, &frame);
        EXPECT_EQ(ok, std::string(c.frame) != "") << c.power;
        EXPECT_EQ(frame.toHex().toStdString(), QByteArray::fromHex(c.frame).toHex().toStdString()) << c.power;
    }
    openLaser();
    int state = 5;
    const int before = sim.requests().size();
    EXPECT_EQ(laser.setPower(&state, 0x8100), 0);
    EXPECT_EQ(state, -1);
    EXPECT_EQ(sim.requests().size(), before);
    EXPECT_EQ(laser.excitationWavelength(), 785.0);
    laser.setExcitationWavelength(632.8);
    EXPECT_EQ(laser.excitationWavelength(), 632.8);
    EXPECT_EQ(laser.setPower(&state, 100), 1);
    EXPECT_EQ(sim.requests().last(), "8110010bb8b28111");
}

TEST_F(LaserSerialPortTest, EveryWayOutSwitchesTheLaserOff)
{
    for (const char *way : {"switchOffAndClose", "destruction"}) {
        SerialDeviceSimulator device;
        ASSERT_TRUE(device.start(QJsonObject(), kLaser532Script));
        {
            LaserSerialPort one([&device] { return QStringList {device.portName()}; });
            int state = 0;
            one.scanPorts(&state, std::string());
            ASSERT_EQ(state, 0);
            one.setEmission(&state, true);
            one.setPower(&state, 50);
            if (std::string(way) == "switchOffAndClose") {
                one.switchOffAndClose();
                EXPECT_FALSE(one.isPortOpen());
            }
        }
        EXPECT_EQ(lastEmission(device), kOff) << way;
    }
}

TEST_F(LaserSerialPortTest, TwoThreadsShareOnePort)
{
    openLaser();
    std::atomic<int> failures {0};
    auto work = [&](bool emission) {
        for (int i = 0; i < 4; ++i) {
            int state = -2;
            if (emission)
                laser.setEmission(&state, i % 2 == 0);
            else
                laser.setPower(&state, 10 + i);
            if (state == -1 || state == -2)
                ++failures;
        }
    };
    std::thread first(work, true);
    std::thread second(work, false);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
}

// The simulated laser's replies: 81 10 | command | status | data | 81 11, and the query's
// 81 10 02 | status | 1234 | 567 | 81 11.
const QByteArray kOffTaken = QByteArray::fromHex("81100001008111");
const QByteArray kOffRefused = QByteArray::fromHex("81100002008111");
const QByteArray kPowerTaken = QByteArray::fromHex("81100101008111");
const QByteArray kNotEmitting = QByteArray::fromHex("8110020004d202378111");

std::string hexOf(const QByteArray &bytes)
{
    return bytes.toHex().toStdString();
}

// The state read after: the laser says in its own whole reply that it does not emit.
void expectReadNotEmitting(LaserSerialPort &laser)
{
    int state = -2;
    EXPECT_EQ(laser.queryState(&state), 0);
    EXPECT_EQ(state, 41);
    EXPECT_EQ(hexOf(laser.lastReply()), hexOf(kNotEmitting));
}

// The off a termination signal's watcher writes on the open line without the driver's lock draws
// an answer nobody asked for. With the emission command answered late, that answer would arrive
// after the next request's flush and be read as that request's reply, or as the front of it; the
// request after would then take the request's own reply. The simulated laser answers with the
// command it was sent (emission 00, power 01, query 02), so each reply shows whose it is.
TEST(LaserSerialPortBesideADirectOff, EveryRequestTakesItsOwnReply)
{
    const struct
    {
        const char *name;
        std::function<void(LaserSerialPort &)> requests;
    } cases[] = {
        {"the off, then the state read",
         [](LaserSerialPort &laser) {
             int state = -2;
             laser.setEmission(&state, false);
             EXPECT_EQ(state, 41);
             EXPECT_EQ(hexOf(laser.lastReply()), hexOf(kOffTaken));
             expectReadNotEmitting(laser);
         }},
        {"the state read at once", expectReadNotEmitting},
        {"the power set, then the state read",
         [](LaserSerialPort &laser) {
             int state = -2;
             EXPECT_EQ(laser.setPower(&state, 50), 1);
             EXPECT_EQ(state, 21);
             EXPECT_EQ(hexOf(laser.lastReply()), hexOf(kPowerTaken));
             expectReadNotEmitting(laser);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SerialDeviceSimulator device;
        ASSERT_TRUE(device.start(QJsonObject {{"late", QJsonObject {{"0", 0.1}}}}, kLaser532Script));
        LaserSerialPort laser([&device] { return QStringList {device.portName()}; });
        int state = -2;
        laser.scanPorts(&state, std::string());
        ASSERT_EQ(state, 0);
        laser.setEmission(&state, true);
        ASSERT_EQ(state, 41);
        ASSERT_EQ(LineOffCommands::writeAll(), 1);
        c.requests(laser);
        laser.switchOffAndClose();
    }
}

// The off written while a request waits for its reply (the laser has the request and has not
// answered it yet): its answer comes as well as the request's, and neither is left for the next
// request. The test plays the laser on the far end of a pseudo-terminal pair and answers each
// request only once the off is on the line. Only the off itself takes the answers as its own,
// when they are one answer twice; any other request counts as unanswered.
TEST(LaserSerialPortBesideADirectOff, ARequestDuringADirectOffTakesBothAnswers)
{
    const struct
    {
        const char *name;
        // The request's frame as the laser gets it, the answers it gives once the off came.
        QByteArray request;
        QByteArray answers;
        std::function<void(LaserSerialPort &)> call;
    } cases[] = {
        {"the off, answered alike twice", LaserSerialPort::emissionFrame(false), kOffTaken + kOffTaken,
         [](LaserSerialPort &laser) {
             int state = -2;
             laser.setEmission(&state, false);
             EXPECT_EQ(state, 41);
             EXPECT_EQ(hexOf(laser.lastReply()), hexOf(kOffTaken));
         }},
        {"the off, one answer a refusal", LaserSerialPort::emissionFrame(false), kOffTaken + kOffRefused,
         [](LaserSerialPort &laser) {
             int state = -2;
             laser.setEmission(&state, false);
             EXPECT_EQ(state, -1);
             EXPECT_TRUE(laser.lastReply().isEmpty());
         }},
        {"the state read", LaserSerialPort::queryFrame(), kNotEmitting + kOffTaken,
         [](LaserSerialPort &laser) {
             int state = -2;
             EXPECT_EQ(laser.queryState(&state), 0);
             EXPECT_EQ(state, -1);
             EXPECT_TRUE(laser.lastReply().isEmpty());
         }},
        {"the power set", QByteArray::fromHex("8110010032338111"), kPowerTaken + kOffTaken,
         [](LaserSerialPort &laser) {
             int state = -2;
             EXPECT_EQ(laser.setPower(&state, 50), 0);
             EXPECT_EQ(state, -1);
         }},
    };
    QProcess socat;
    QString laserEnd, farEnd;
    ASSERT_TRUE(TestSupport::startPtyPair(socat, TestSupport::makeTempDir("beside"), &laserEnd, &farEnd));
    SerialPort far;
    far.setPortName(farEnd);
    far.setBaudRate(115200);
    far.setTimeouts(TestSupport::waitCeilingMs, 200);
    ASSERT_NO_THROW(far.open());
    // The laser takes a request, then answers it.
    const auto answer = [&far](const QByteArray &request, const QByteArray &reply) {
        EXPECT_EQ(hexOf(far.read(request.size())), hexOf(request));
        far.write(reply);
    };
    // Every request is answered, so no wait has to run out: the line's time-outs are made longer
    // than the wait's ceiling, and a busy machine cannot make one run out before its answer.
    FixedWaits::setScale(2.0 * TestSupport::waitCeilingMs / 200.0);
    {
        LaserSerialPort laser([&] { return QStringList {laserEnd}; });
        int state = -2;
        std::thread scan([&] { laser.scanPorts(&state, std::string()); });
        answer(LaserSerialPort::queryFrame(), kNotEmitting);
        scan.join();
        EXPECT_EQ(state, 0);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            std::thread caller([&] { c.call(laser); });
            EXPECT_EQ(hexOf(far.read(c.request.size())), hexOf(c.request));
            EXPECT_EQ(LineOffCommands::writeAll(), 1);
            answer(LaserSerialPort::emissionFrame(false), c.answers);
            caller.join();
            // The next request gets its own reply.
            std::thread next([&] { expectReadNotEmitting(laser); });
            answer(LaserSerialPort::queryFrame(), kNotEmitting);
            next.join();
        }
        std::thread last([&] { laser.switchOffAndClose(); });
        answer(LaserSerialPort::emissionFrame(false), kOffTaken);
        last.join();
    }
    FixedWaits::setScale(1.0);
    far.close();
    socat.kill();
    socat.waitForFinished();
}

} // namespace
