#include "app/Crc16Modbus.h"
#include "StepperFixture.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTimer>

namespace {

QString hex(const QByteArray &b)
{
    return QString::fromLatin1(b.toHex());
}

// The frame with the CRC python's crcmod computes over its body.
QString withPythonCrc(const QString &bodyHex)
{
    bool ok = false;
    const QString out = TestSupport::runPython(
        "import sys, crcmod.predefined\n"
        "b = bytes.fromhex(sys.argv[1])\n"
        "c = crcmod.predefined.mkCrcFun('modbus')(b)\n"
        "print((b + bytes([c & 0xFF, c >> 8])).hex())\n",
        {bodyHex}, &ok);
    EXPECT_TRUE(ok);
    return out.trimmed();
}

} // namespace

class StepperMotorTest : public StepperFixture
{
};

TEST_F(StepperMotorTest, ALateReplyIsTakenUpToTheCeilingOnly)
{
    // The controller answers 0.5 s late, after the working window.
    ASSERT_TRUE(startDevice(QJsonObject{{"positions", QJsonObject{{"1", 700}}}, {"reply_delay", 0.5}}));
    StepperMotor x(port.get(), 1);
    int position = -1;
    EXPECT_EQ(x.readStatus(&position), 0x0500);
    EXPECT_EQ(position, 700);
    // With the working window alone the late reply counts as missing.
    StepperMotor::setReplyCeiling(0);
    QByteArray reply;
    EXPECT_EQ(x.readRegisters(1000, 5, &reply), StepperMotor::TransferShort);
    EXPECT_TRUE(reply.isEmpty());
}

TEST_F(StepperMotorTest, CrcCheckValueAndFramesMatchAnIndependentCrc)
{
    const QByteArray check("123456789");
    EXPECT_EQ(crc16Modbus(reinterpret_cast<const uint8_t *>(check.constData()), 9), 0x4B37);
    struct Case { QByteArray frame; const char *body; };
    const Case cases[] = {
        {StepperMotor::readRequest(0, 1000, 5), "000303e80005"},
        {StepperMotor::readRequest(1, 3010, 2), "01030bc20002"},
        {StepperMotor::writeRequest(2, 2001, 1), "020607d10001"},
        {StepperMotor::writeRequest(0, 4003, 1), "00060fa30001"},
        {StepperMotor::writeMultipleRequest(1, 2004, {0x0001, 0x2C00}), "011007d4000204" "00012c00"},
        {StepperMotor::writeMultipleRequest(0, 2002, {0xFFFF, 0xFF9C}), "001007d2000204" "ffffff9c"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hex(c.frame), withPythonCrc(c.body)) << c.body;
}

TEST_F(StepperMotorTest, ZAxisRequestsCarrySlaveZero)
{
    ASSERT_TRUE(startDevice(QJsonObject{{"positions", QJsonObject{{"0", 1234}}}}));
    StepperMotor z(port.get(), 0);
    int position = -1;
    const quint16 status = z.readStatus(&position);
    EXPECT_EQ(position, 1234);
    EXPECT_EQ(status, 0x0500);
    EXPECT_TRUE(z.isIdle());
    EXPECT_FALSE(z.isHomed());
    const QStringList requests = device.requests();
    ASSERT_EQ(requests.size(), 2); // travel at construction, then the status
    EXPECT_EQ(requests[0], withPythonCrc("00030bc20002"));
    EXPECT_EQ(requests[1], withPythonCrc("000303e80005"));
}

TEST_F(StepperMotorTest, TransferResults)
{
    // Replies that never complete: the working window must expire.
    StepperMotor::setReplyCeiling(0);
    struct Case { const char *fault; int readResult; int writeResult; };
    const Case cases[] = {
        {"none", StepperMotor::TransferOk, StepperMotor::TransferOk},
        {"short", StepperMotor::TransferShort, StepperMotor::TransferShort},
        {"silent", StepperMotor::TransferShort, StepperMotor::TransferShort},
        {"bad_crc", StepperMotor::TransferCrc, StepperMotor::TransferCrc},
        {"wrong_length", StepperMotor::TransferCrc, StepperMotor::TransferLength},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        port.reset();
        device.stop();
        ASSERT_TRUE(startDevice(QJsonObject{{c.fault, true}}));
        StepperMotor x(port.get(), 1);
        QByteArray reply;
        EXPECT_EQ(x.readRegisters(1000, 5, &reply), c.readResult);
        // After a failed check nothing of the reply is left on the line.
        EXPECT_EQ(port->bytesAvailable(), 0);
        EXPECT_EQ(x.writeRegister(2001, 1), c.writeResult);
    }
}

TEST_F(StepperMotorTest, StatusTableEndsOrKeepsPolling)
{
    ASSERT_TRUE(startDevice(QJsonObject{{"positions", QJsonObject{{"0", 0}, {"1", 500}, {"2", 500}}},
                                        {"status", QJsonObject{{"1", 0x60}, {"2", 0x0A}}}}));
    StepperMotor z(port.get(), 0), x(port.get(), 1), y(port.get(), 2);
    int p = -1;
    z.readStatus(&p);
    EXPECT_TRUE(z.isHomed()); // idle at 0

    // The upper switch ends the polling at its first poll.
    EXPECT_EQ(x.moveTo(1000), StepperMotor::Finished);
    EXPECT_EQ(requestsOf(1, 0x03).size(), 1 + 2); // travel, before, one poll
    EXPECT_TRUE(x.isIdle());

    // Homing in progress keeps it polling; after its polls the move is stopped and failed.
    EXPECT_EQ(y.moveTo(1000), StepperMotor::TimedOut);
    EXPECT_EQ(requestsOf(2, 0x03).size(), 1 + 1 + StepperMotor::maxPolls);
    EXPECT_EQ(requestsOf(2, 0x06), QStringList{withPythonCrc("020607d10001")});
}

TEST_F(StepperMotorTest, RelativeMoveRegisters)
{
    ASSERT_TRUE(startDevice(QJsonObject{{"positions", QJsonObject{{"1", 1000}, {"2", 0}}}, {"speed", 200000}}));
    StepperMotor x(port.get(), 1), y(port.get(), 2);
    // 0.5 steps truncates to 0: the axis stands where it is asked to be, done with nothing written.
    EXPECT_EQ(x.moveBy(0.5f), StepperMotor::Finished);
    EXPECT_TRUE(requestsOf(1, 0x10).isEmpty());
    // 70000 forward: high word first.
    EXPECT_EQ(x.moveBy(70000.0f), StepperMotor::Finished);
    EXPECT_EQ(requestsOf(1, 0x10).value(0), withPythonCrc("011007d4000204" "00011170"));
    // Backward from 0 is refused before anything is written, with the target it would have had.
    EXPECT_EQ(y.moveBy(-100.0f), StepperMotor::Refused);
    EXPECT_EQ(y.refusedTarget, -100);
    EXPECT_TRUE(requestsOf(2, 0x10).isEmpty());
    // Beyond the travel (160000 by default) likewise.
    EXPECT_EQ(y.moveBy(170000.0f), StepperMotor::Refused);
    EXPECT_EQ(y.refusedTarget, 170000);
    EXPECT_EQ(y.moveTo(160001), StepperMotor::Refused);
    EXPECT_EQ(y.refusedTarget, 160001);
    // The position it holds: done at once, from 0 as from anywhere.
    EXPECT_EQ(y.moveTo(0), StepperMotor::Finished);
    EXPECT_EQ(y.moveBy(0.0f), StepperMotor::Finished);
    EXPECT_EQ(x.moveTo(71000), StepperMotor::Finished);
    EXPECT_TRUE(requestsOf(2, 0x10).isEmpty());
    EXPECT_EQ(requestsOf(1, 0x10).size(), 1);
}

TEST_F(StepperMotorTest, BackwardMoveReachingZeroIsStopped)
{
    // A slipping axis runs 300 steps further than asked.
    ASSERT_TRUE(startDevice(QJsonObject{{"positions", QJsonObject{{"1", 50}}}, {"overshoot", 300}, {"speed", 100}}));
    StepperMotor x(port.get(), 1);
    EXPECT_EQ(x.moveBy(-40.0f), StepperMotor::Stopped);
    const QStringList stops = requestsOf(1, 0x06);
    EXPECT_EQ(stops, QStringList{withPythonCrc("010607d10001")});
    int p = 1;
    x.readStatus(&p);
    EXPECT_LE(p, 0);
}

TEST_F(StepperMotorTest, TravelFromTheControllerOrTheSettings)
{
    // The unreadable travel is never answered: the working window must expire.
    StepperMotor::setReplyCeiling(0);
    ASSERT_TRUE(startDevice(QJsonObject{{"travel", QJsonObject{{"1", 320000}}}}));
    StepperMotor x(port.get(), 1);
    EXPECT_EQ(x.maxSteps, 320000u);
    EXPECT_EQ(x.stepsPerMm, 6400);
    port.reset();
    device.stop();
    ASSERT_TRUE(startDevice(QJsonObject{{"unreadable_travel", true}}));
    StepperMotor y(port.get(), 2);
    EXPECT_EQ(y.maxSteps, 160000u);
    EXPECT_EQ(y.stepsPerMm, 3200);
    sandbox->store()->setMotorScrewRodLen(0.0f);
    StepperMotor z(port.get(), 0);
    EXPECT_EQ(z.stepsPerMm, 3200); // a length of 0 counts as the default 50 mm
}

TEST_F(StepperMotorTest, HomingPollsUntilZeroAndSendsNothingWhenHomed)
{
    ASSERT_TRUE(startDevice(QJsonObject{{"positions", QJsonObject{{"1", 3000}}}, {"speed", 10000}}));
    StepperMotor x(port.get(), 1);
    EXPECT_EQ(x.home(true), StepperMotor::Finished);
    EXPECT_TRUE(x.isHomed());
    const int before = device.requests().size();
    EXPECT_EQ(x.home(true), StepperMotor::Finished);
    EXPECT_EQ(device.requests().size(), before);
}

TEST_F(StepperMotorTest, ResetHomesWithTheResetCommand)
{
    ASSERT_TRUE(startDevice(QJsonObject{{"positions", QJsonObject{{"2", 3000}}}, {"speed", 10000}}));
    StepperMotor y(port.get(), 2);
    EXPECT_EQ(y.reset(), StepperMotor::Finished);
    const QStringList writes = requestsOf(2, 0x06);
    ASSERT_GE(writes.size(), 2);
    EXPECT_EQ(writes[0], withPythonCrc("02060fa30001"));
    EXPECT_EQ(writes[1], withPythonCrc("020607d00001"));
    EXPECT_TRUE(y.isHomed());
}

TEST_F(StepperMotorTest, StopRepeatsUnacknowledgedWrites)
{
    // Ignored stops are never answered: the working window must expire.
    StepperMotor::setReplyCeiling(0);
    ASSERT_TRUE(startDevice(QJsonObject{{"ignore_stop", 2}}));
    StepperMotor x(port.get(), 1);
    EXPECT_TRUE(x.stop());
    EXPECT_EQ(requestsOf(1, 0x06).size(), 3);
    port.reset();
    device.stop();
    ASSERT_TRUE(startDevice(QJsonObject{{"ignore_stop", 10}}));
    StepperMotor y(port.get(), 2);
    EXPECT_FALSE(y.stop());
    EXPECT_EQ(requestsOf(2, 0x06).size(), 5);
}

TEST_F(StepperMotorTest, NeverIdleMoveIsStoppedAndFailed)
{
    ASSERT_TRUE(startDevice(QJsonObject{{"never_idle", true}, {"positions", QJsonObject{{"1", 100}}}}));
    StepperMotor x(port.get(), 1);
    EXPECT_EQ(x.moveTo(200), StepperMotor::TimedOut);
    EXPECT_EQ(requestsOf(1, 0x06), QStringList{withPythonCrc("010607d10001")});
}

TEST_F(StepperMotorTest, StopDuringAReplyWaitFollowsTheTransferAndEndsTheMove)
{
    ASSERT_TRUE(startDevice(QJsonObject{{"positions", QJsonObject{{"1", 100}}}, {"speed", 10}}));
    StepperMotor x(port.get(), 1);
    // Runs in the first wait of the move: the reply window of its status read.
    QTimer::singleShot(0, [&x] { x.stop(); });
    EXPECT_EQ(x.moveTo(5000), StepperMotor::Stopped);
    const QStringList requests = device.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[1], withPythonCrc("010303e80005"));
    EXPECT_EQ(requests[2], withPythonCrc("010607d10001"));
    EXPECT_TRUE(requestsOf(1, 0x10).isEmpty());
}

TEST_F(StepperMotorTest, NothingHappensWithoutAnOpenPort)
{
    StepperMotor x(nullptr, 1);
    QSignalSpy tips(&x, &StepperMotor::tipRequested);
    EXPECT_EQ(x.readStatus(nullptr), 0);
    EXPECT_EQ(x.moveBy(10.0f), StepperMotor::NoPort);
    EXPECT_EQ(x.moveTo(10), StepperMotor::NoPort);
    EXPECT_EQ(x.home(true), StepperMotor::NoPort);
    EXPECT_TRUE(tips.isEmpty());
    // Only the stop tells the operator.
    EXPECT_FALSE(x.stop());
    ASSERT_EQ(tips.count(), 1);
    EXPECT_EQ(tips[0][0].toString(), QStringLiteral("未找到电机"));
    EXPECT_EQ(tips[0][1].toInt(), 1000);
}
