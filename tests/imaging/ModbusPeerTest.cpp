#include "imaging/stage/MovingPlatform.h"
#include "imaging/stage/PHSDMotor.h"
#include "app/WorkbenchCodes.h"
#include "StepperFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTimer>

namespace {

const char *slaveScript = "tests/imaging/modbus_slave_device.py";

// Register writes the pymodbus store received: "slave register value" lines.
QStringList storeWrites(const SerialDeviceSimulator &device)
{
    return device.requests();
}

} // namespace

// pymodbus, an independent Modbus implementation, as slaves 1 and 2: the
// stepper driver's standard frames are understood and answered by it.
class StepperAgainstModbusSlaveTest : public StepperFixture
{
};

TEST_F(StepperAgainstModbusSlaveTest, ReadsAndWritesReachTheSlaveStore)
{
    const QJsonObject registers{{"1", QJsonObject{{"1000", 0x0001}, {"1001", 0x86A0}, {"1004", 0x0300},
                                                  {"3010", 0x0002}, {"3011", 0x7100}}},
                                {"2", QJsonObject{{"1000", 0xFFFF}, {"1001", 0xFF38}, {"1004", 0x0000}}}};
    ASSERT_TRUE(startDevice(QJsonObject{{"slaves", QJsonArray{1, 2}}, {"registers", registers}}, slaveScript));
    StepperMotor x(port.get(), 1), y(port.get(), 2);
    EXPECT_EQ(x.maxSteps, 160000u); // 0x00027100 from the slave
    int p = 0;
    EXPECT_EQ(x.readStatus(&p), 0x0300);
    EXPECT_EQ(p, 100000);
    EXPECT_EQ(y.readStatus(&p), 0x0000);
    EXPECT_EQ(p, -200);
    EXPECT_EQ(x.writeRegister(2001, 1), StepperMotor::TransferOk);
    EXPECT_EQ(y.writeRegisters(2004, {0x0001, 0x2C00}), StepperMotor::TransferOk);
    EXPECT_EQ(storeWrites(device), (QStringList{"1 2001 1", "2 2004 1", "2 2005 11264"}));
}

// The second-generation drive against pymodbus slaves 1-3 through libmodbus, which
// opens its end at 115200 8E1. A pseudo-terminal carries no parity bits, and pyserial
// cannot receive on one set to even parity, so the slaves' end is opened without.
class DriveTest : public StepperFixture
{
protected:
    bool startDrive(const QJsonObject &registers)
    {
        return device.start(QJsonObject{{"slaves", QJsonArray{1, 2, 3}}, {"registers", registers},
                                        {"baudrate", 115200}, {"parity", "N"}},
                            slaveScript);
    }
    std::unique_ptr<PHSDMotor> openDrive()
    {
        return std::make_unique<PHSDMotor>(device.portName().toLocal8Bit().constData(), 115200);
    }
    // The last target written to a slave (registers 46-47), from the store's log.
    static qint32 lastTarget(const QStringList &writes, int slave)
    {
        quint32 high = 0, low = 0;
        for (const QString &w : writes) {
            const QStringList f = w.split(' ');
            if (f.size() == 3 && f[0].toInt() == slave && f[1] == "46")
                high = f[2].toUInt();
            if (f.size() == 3 && f[0].toInt() == slave && f[1] == "47")
                low = f[2].toUInt();
        }
        return qint32((high << 16) | low);
    }
};

TEST_F(DriveTest, OneMillimetreAtTheDefaultScale)
{
    // Scale registers read as 0 keep the default 10000 pulses per mm.
    ASSERT_TRUE(startDrive(QJsonObject{{"1", QJsonObject{{"44", 0}, {"45", 5000}}}}));
    auto drive = openDrive();
    ASSERT_TRUE(drive->connected);
    EXPECT_EQ(drive->pulsesPerMm, 10000u);
    EXPECT_EQ(drive->moveByDistance(1, 1.0f, true), PHSDMotor::Done);
    EXPECT_EQ(lastTarget(device.requests(), 1), 15000);
}

TEST_F(DriveTest, ScaleFromTheDriveAndRoundingHalvesUp)
{
    // 2 × 8 / 4 = 4 pulses per mm.
    const QJsonObject scale{{"80", 2}, {"40", 0}, {"41", 8}, {"42", 0}, {"43", 4}, {"44", 0}, {"45", 100}};
    ASSERT_TRUE(startDrive(QJsonObject{{"1", scale}, {"3", QJsonObject{{"44", 0}, {"45", 100}}}}));
    auto drive = openDrive();
    ASSERT_TRUE(drive->connected);
    EXPECT_EQ(drive->pulsesPerMm, 4u);
    EXPECT_EQ(PHSDMotor::pulsesFor(4, 0.375f), 2);
    EXPECT_EQ(PHSDMotor::pulsesFor(4, -0.375f), -1);
    EXPECT_EQ(PHSDMotor::pulsesFor(10000, 0.00025f), 3);
    EXPECT_EQ(drive->moveByDistance(1, 0.375f, true), PHSDMotor::Done);
    EXPECT_EQ(lastTarget(device.requests(), 1), 102);
    EXPECT_EQ(drive->moveByDistance(3, -0.375f, true), PHSDMotor::Done);
    EXPECT_EQ(lastTarget(device.requests(), 3), 99);
}

TEST_F(DriveTest, DenominatorZeroKeepsTheDefault)
{
    ASSERT_TRUE(startDrive(QJsonObject{{"1", QJsonObject{{"80", 7}, {"41", 9}, {"43", 0}}}}));
    auto drive = openDrive();
    ASSERT_TRUE(drive->connected);
    EXPECT_EQ(drive->scaleFactor, 7);
    EXPECT_EQ(drive->pulsesPerMm, 10000u);
}

TEST_F(DriveTest, StageMovesYBackwardOnSlaveTwo)
{
    ASSERT_TRUE(startDrive(QJsonObject{{"2", QJsonObject{{"44", 0}, {"45", 30000}}}}));
    sandbox->store()->setMotorAxisType(2);
    sandbox->store()->setMotorGeneration(2);
    sandbox->store()->setMotorCom(device.portName());
    dropStage();
    MovingPlatform *stage = theStage();
    EXPECT_EQ(stage->open(), 1);
    ASSERT_TRUE(stage->isConnected());
    EXPECT_EQ(stage->moveByDistance(1, -2.0f), 0);
    EXPECT_EQ(lastTarget(device.requests(), 2), 10000);
    // Stop: the drive is sent to where it is.
    EXPECT_EQ(stage->cancelAxis(1), 0);
    const QStringList writes = device.requests();
    ASSERT_GE(writes.size(), 2);
    EXPECT_EQ(writes.mid(writes.size() - 2), (QStringList{"2 46 0", "2 47 30000"}));
    dropStage();
}

// The drive opened anew while a homing waits between its two commands (the stage page's start-up
// pause ending inside that wait): the homing ends on the drive it began with. That drive holds the
// line until then, so the stage connects on the next open.
TEST_F(DriveTest, OpeningAnewDuringAHomingLeavesThatHomingItsDrive)
{
    ASSERT_TRUE(startDrive(QJsonObject{{"2", QJsonObject{{"44", 0}, {"45", 30000}}}}));
    sandbox->store()->setMotorAxisType(2);
    sandbox->store()->setMotorGeneration(2);
    sandbox->store()->setMotorCom(device.portName());
    dropStage();
    MovingPlatform *stage = theStage();
    EXPECT_EQ(stage->open(), 1);
    ASSERT_TRUE(stage->isConnected());
    int reopenedDuring = 0;
    bool homing = false;
    QTimer::singleShot(0, [&] {
        reopenedDuring = homing ? 1 : 0;
        stage->open();
    });
    homing = true;
    EXPECT_EQ(stage->home(0), StageOk);
    homing = false;
    EXPECT_EQ(reopenedDuring, 1);
    // Both commands of the homing reached the drive: the search (32), then the return (1024).
    const QStringList homingWrites = device.requests().filter(QRegularExpression("^1 0 "));
    EXPECT_EQ(homingWrites, (QStringList{"1 0 32", "1 0 1024"}));
    EXPECT_EQ(stage->open(), 1);
    ASSERT_TRUE(stage->isConnected());
    EXPECT_EQ(stage->moveByDistance(1, -2.0f), StageOk);
    EXPECT_EQ(lastTarget(device.requests(), 2), 10000);
    dropStage();
}

TEST_F(DriveTest, ASlaveThatDoesNotAnswerRefusesTheMove)
{
    ASSERT_TRUE(startDrive(QJsonObject{{"1", QJsonObject{{"45", 10}}}}));
    auto drive = openDrive();
    ASSERT_TRUE(drive->connected);
    // Slave 4 is not on the line: its position cannot be read, and nothing is written.
    EXPECT_EQ(drive->moveByDistance(4, 1.0f, true), PHSDMotor::PositionUnreadable);
    EXPECT_TRUE(device.requests().isEmpty());
}

TEST_F(DriveTest, DriveThatCannotConnectIsDropped)
{
    sandbox->store()->setMotorAxisType(1);
    sandbox->store()->setMotorGeneration(2);
    sandbox->store()->setMotorCom(TestSupport::makeTempDir("nodrive") + "/missing");
    dropStage();
    MovingPlatform *stage = theStage();
    EXPECT_EQ(stage->open(), 1);
    EXPECT_FALSE(stage->isConnected());
    EXPECT_EQ(stage->phsdMotor, nullptr);
    // A move the missing drive cannot make fails.
    EXPECT_EQ(stage->moveByDistance(0, 1.0f), StageMoveFailed);
    EXPECT_EQ(stage->home(0), 0);
    PHSDMotor unconnected("/nonexistent/port", 115200);
    EXPECT_EQ(unconnected.home(), PHSDMotor::NotConnected);
    EXPECT_EQ(unconnected.moveByDistance(1, 1.0f, true), PHSDMotor::NotConnected);
    dropStage();
}
