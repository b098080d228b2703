#include "imaging/stage/MotorPortName.h"
#include "imaging/stage/MovingPlatform.h"
#include "imaging/stage/PlatformThread.h"
#include "imaging/stage/StageFailure.h"
#include "app/WorkbenchCodes.h"
#include "StepperFixture.h"
#include "platform/zmotion/ZMotionSim.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

#include <functional>

namespace {

// Offers a pseudo-terminal in the machine's port list for one test.
class ExtraPorts
{
public:
    explicit ExtraPorts(const QString &ports) : previous(qgetenv("TARVEX_EXTRA_SERIAL_PORTS"))
    {
        qputenv("TARVEX_EXTRA_SERIAL_PORTS", ports.toLocal8Bit());
    }
    ~ExtraPorts() { qputenv("TARVEX_EXTRA_SERIAL_PORTS", previous); }

private:
    QByteArray previous;
};

} // namespace

class StepperStageTest : public StepperFixture
{
protected:
    void TearDown() override
    {
        dropStage();
        StepperFixture::TearDown();
    }
    MovingPlatform *openStepperStage(const QJsonObject &deviceConfig)
    {
        EXPECT_TRUE(device.start(deviceConfig, "tests/imaging/stepper_controller_device.py"));
        extra = std::make_unique<ExtraPorts>(device.portName());
        sandbox->store()->setMotorAxisType(2);
        sandbox->store()->setMotorGeneration(1);
        sandbox->store()->setMotorCom(device.portName());
        dropStage();
        MovingPlatform *stage = theStage();
        EXPECT_EQ(stage->open(), 1);
        return stage;
    }
    std::unique_ptr<ExtraPorts> extra;
};

TEST_F(StepperStageTest, MillimetresBecomeStepsOfTheAxisController)
{
    // The unreadable travel is never answered: the working window must expire.
    StepperMotor::setReplyCeiling(0);
    MovingPlatform *stage = openStepperStage(QJsonObject{{"unreadable_travel", true}, {"speed", 100000}});
    ASSERT_TRUE(stage->isConnected());
    EXPECT_EQ(stage->motorLine()->baudRate(), 9600);
    EXPECT_EQ(stage->moveByDistance(0, 1.5f), 0);
    // 1.5 mm × 3200 steps/mm = 4800 = 0x12C0 forward, to slave 1.
    EXPECT_EQ(requestsOf(1, 0x10), QStringList{StepperMotor::writeMultipleRequest(1, 2004, {0, 0x12C0}).toHex()});
    EXPECT_FLOAT_EQ(stage->getPosition(0), 4800.0f);
    EXPECT_FALSE(stage->isMoving());
}

TEST_F(StepperStageTest, BaudRateFromTheSetting)
{
    sandbox->store()->setMotorBaudrate(19200);
    MovingPlatform *stage = openStepperStage(QJsonObject());
    EXPECT_EQ(stage->motorLine()->baudRate(), 19200);
    sandbox->store()->setMotorBaudrate(38400);
    EXPECT_EQ(stage->open(), 1);
    EXPECT_EQ(stage->motorLine()->baudRate(), 9600);
}

TEST_F(StepperStageTest, ConnectedIsTheResultOfOpeningThePort)
{
    ExtraPorts offered("/dev/nonexistent-motor-port");
    sandbox->store()->setMotorAxisType(1);
    sandbox->store()->setMotorCom("/dev/nonexistent-motor-port");
    MovingPlatform *stage = theStage();
    EXPECT_EQ(stage->open(), 1);
    EXPECT_FALSE(stage->isConnected());
    // The controllers exist but send nothing on a line that is not open: every move fails.
    EXPECT_EQ(stage->moveTo(0, 100.0f), StageMoveFailed);
    EXPECT_EQ(stage->moveBy(0, 100.0f), StageMoveFailed);
    EXPECT_EQ(stage->moveByDistance(0, 1.5f), StageMoveFailed);
    EXPECT_EQ(stage->home(0), StageMoveFailed);
    EXPECT_EQ(stage->getPosition(0), 0.0f);
    // A stop there asks the window for its notice through the stage.
    QSignalSpy tips(stage, &MovingPlatform::tipRequested);
    EXPECT_EQ(stage->cancelAxis(1), 0);
    ASSERT_EQ(tips.count(), 1);
    EXPECT_EQ(tips[0][0].toString(), QStringLiteral("未找到电机"));
}

// The stage's configured serial line is left out of the laser scans' free ports from the stage's
// creation on, connected or not, and only while a serial stage kind is chosen.
TEST_F(StepperStageTest, TheConfiguredStageLineIsNoFreePort)
{
    const QStringList ports {"/dev/configured-motor-line", "/dev/other-line"};
    sandbox->store()->setMotorCom("/dev/configured-motor-line");
    const struct
    {
        int axes;
        QStringList free;
    } cases[] = {{MOTOR_AXIS_SINGLE, {"/dev/other-line"}}, {MOTOR_AXIS_TWO, {"/dev/other-line"}},
                 {MOTOR_AXIS_NONE, ports}, {MOTOR_AXIS_MICROSCOPE, ports}};
    theStage();
    for (const auto &c : cases) {
        sandbox->store()->setMotorAxisType(c.axes);
        EXPECT_EQ(SerialPort::withoutPortsInUse(ports), c.free) << c.axes;
    }
    sandbox->store()->setMotorAxisType(MOTOR_AXIS_SINGLE);
    dropStage();
    EXPECT_EQ(SerialPort::withoutPortsInUse(ports), ports);
}

// With no port stored, the line left out is the one the stage opens, not the stored default.
TEST_F(StepperStageTest, TheStageKeepsTheLineItOpensWhenNoneIsStored)
{
    ExtraPorts offered("/dev/offered-motor-line:/dev/offered-other-line");
    ASSERT_FALSE(sandbox->store()->hasMotorCom());
    sandbox->store()->setMotorAxisType(MOTOR_AXIS_SINGLE);
    theStage();
    const QString opened = motorDevicePath(motorPortSetting());
    const QString stored = motorDevicePath(sandbox->store()->getMotorCom());
    ASSERT_NE(opened, stored);
    QStringList ports{opened, stored};
    for (const QString &name : QStringList{"/dev/offered-motor-line", "/dev/offered-other-line"})
        if (!ports.contains(name))
            ports << name;
    QStringList others = ports;
    others.removeAll(opened);
    EXPECT_EQ(SerialPort::withoutPortsInUse(ports), others);
    dropStage();
}

TEST_F(StepperStageTest, AConnectionMadeForAnotherStageKindIsNotTheChosenStages)
{
    // The motion controller connected first, then the one-axis stage chosen over the stepper line.
    ZMotionSim::reset();
    sandbox->store()->setMotorAxisType(MOTOR_AXIS_MICROSCOPE);
    sandbox->store()->setMotorGeneration(2);
    MovingPlatform *stage = theStage();
    ASSERT_EQ(stage->open(), 1);
    ASSERT_TRUE(stage->isConnected());
    ASSERT_TRUE(device.start(QJsonObject{{"speed", 100000000}}, "tests/imaging/stepper_controller_device.py"));
    ExtraPorts offered(device.portName());
    sandbox->store()->setMotorCom(device.portName());
    sandbox->store()->setMotorAxisType(MOTOR_AXIS_SINGLE);
    // Not opened for this kind yet: not connected, and its move is not made.
    EXPECT_FALSE(stage->isConnected());
    EXPECT_EQ(stage->moveByDistance(0, 1.0f), StageMoveFailed);
    EXPECT_TRUE(requestsOf(1, 0x10).isEmpty());
    // The generation chosen in the port dialog after the stage was made is the one opened.
    sandbox->store()->setMotorGeneration(1);
    EXPECT_EQ(stage->open(), 1);
    ASSERT_TRUE(stage->isConnected());
    EXPECT_EQ(stage->moveByDistance(0, 1.0f), StageOk);
    // 1 mm x 3200 steps/mm = 3200 = 0x0C80 forward, to slave 1.
    EXPECT_EQ(requestsOf(1, 0x10), QStringList{StepperMotor::writeMultipleRequest(1, 2004, {0, 0x0C80}).toHex()});
    // The two-axis stage shares the line: still connected; the controller is not.
    sandbox->store()->setMotorAxisType(MOTOR_AXIS_TWO);
    EXPECT_TRUE(stage->isConnected());
    sandbox->store()->setMotorAxisType(MOTOR_AXIS_MICROSCOPE);
    EXPECT_FALSE(stage->isConnected());
}

TEST_F(StepperStageTest, JogStopsTheAxisAndHomingMovesXThenY)
{
    MovingPlatform *stage = openStepperStage(QJsonObject{{"positions", QJsonObject{{"1", 200}, {"2", 300}}},
                                                         {"speed", 10000}});
    EXPECT_EQ(stage->jog(1, 0), 0);
    EXPECT_EQ(requestsOf(2, 0x06), QStringList{StepperMotor::writeRequest(2, 2001, 1).toHex()});
    QSignalSpy finished(stage->platformThread, &PlatformThread::signal_moveFinish);
    EXPECT_EQ(stage->home(3), 0);
    EXPECT_TRUE(TestSupport::waitFor([&] { return finished.count() >= 1; }));
    EXPECT_FLOAT_EQ(stage->getPosition(0), 0.0f);
    EXPECT_FLOAT_EQ(stage->getPosition(1), 0.0f);
    const QStringList all = device.requests();
    const int xHome = all.indexOf(StepperMotor::writeRequest(1, 2000, 1).toHex());
    const int yHome = all.indexOf(StepperMotor::writeRequest(2, 2000, 1).toHex());
    ASSERT_GE(xHome, 0);
    EXPECT_GT(yHome, xHome);
}

TEST_F(StepperStageTest, AMoveThatNeverEndsIsStoppedAndFails)
{
    MovingPlatform *stage = openStepperStage(QJsonObject{{"never_idle", true}, {"positions", QJsonObject{{"1", 10}}}});
    EXPECT_EQ(stage->moveTo(0, 500.0f), StageMoveFailed);
    EXPECT_EQ(requestsOf(1, 0x06), QStringList{StepperMotor::writeRequest(1, 2001, 1).toHex()});
}

// With no line stored the stage opens the first line offered on which its X controller answers:
// not a machine line listed before it where nothing answers, not a line another instrument holds.
TEST_F(StepperStageTest, WithNoStoredLineTheFirstLineOnWhichTheMotorAnswersIsOpened)
{
    // The silent line's reply never comes: its wait ends at this ceiling, the answering
    // controllers' replies come well within it.
    StepperMotor::setReplyCeiling(10000);
    SerialDeviceSimulator held, silent;
    ASSERT_TRUE(held.start(QJsonObject{{"speed", 1000000}}, "tests/imaging/stepper_controller_device.py"));
    ASSERT_TRUE(silent.start(QJsonObject{{"silent", true}}, "tests/imaging/stepper_controller_device.py"));
    ASSERT_TRUE(device.start(QJsonObject{{"speed", 1000000}}, "tests/imaging/stepper_controller_device.py"));
    ExtraPorts offered(held.portName() + ":" + silent.portName() + ":" + device.portName());
    // Another instrument's line: answering or not, the stage never writes to it. The machine's own
    // lines are held so too: the test writes to none of them.
    SerialPort::claimPort(held.portName());
    const QStringList listed = SerialPort::listPortNames();
    const QStringList machineLines = listed.mid(0, listed.indexOf(held.portName()));
    for (const QString &line : machineLines)
        SerialPort::claimPort(line);
    sandbox->store()->setMotorAxisType(MOTOR_AXIS_SINGLE);
    sandbox->store()->setMotorGeneration(1);
    ASSERT_FALSE(sandbox->store()->hasMotorCom());
    MovingPlatform *stage = theStage();
    EXPECT_EQ(stage->open(), 1);
    SerialPort::releasePort(held.portName());
    ASSERT_TRUE(stage->isConnected());
    EXPECT_EQ(stage->motorLine()->portName(), device.portName());
    EXPECT_EQ(motorPortSetting(), device.portName());
    EXPECT_TRUE(held.requests().isEmpty());
    EXPECT_FALSE(silent.requests().isEmpty()) << "the silent line was asked";
    // Nothing stored: the next start looks again.
    EXPECT_FALSE(sandbox->store()->hasMotorCom());
    // The stage moves at the first try.
    EXPECT_EQ(stage->moveByDistance(0, 1.0f), StageOk);
    EXPECT_EQ(requestsOf(1, 0x10), QStringList{StepperMotor::writeMultipleRequest(1, 2004, {0, 0x0C80}).toHex()});
    // Opened again (the port dialog's Apply), it finds the same line, first.
    const int silentAsked = silent.requests().size();
    EXPECT_EQ(stage->open(), 1);
    EXPECT_EQ(stage->motorLine()->portName(), device.portName());
    EXPECT_EQ(silent.requests().size(), silentAsked);
    // No line answering: not connected, and the move says so. Nothing answers at all: the
    // working window must expire.
    StepperMotor::setReplyCeiling(0);
    dropStage();
    EXPECT_TRUE(motorPortSetting().isEmpty());
    device.stop();
    ExtraPorts onlySilent(silent.portName());
    stage = theStage();
    EXPECT_EQ(stage->open(), 1);
    EXPECT_FALSE(stage->isConnected());
    EXPECT_EQ(stage->moveByDistance(0, 1.0f), StageMoveFailed);
    EXPECT_EQ(stageFailureText(stage->lastFailure()),
              QString::fromUtf8("移动平台未连接：没有串口上的电机应答，请检查电机连线和端口设置"));
    dropStage();
    for (const QString &line : machineLines)
        SerialPort::releasePort(line);
}

// The second-generation drive with no line stored is looked for the same way, with its own
// Modbus requests: the line listed first, where nothing answers, is passed over.
TEST_F(StepperStageTest, WithNoStoredLineTheDriveIsFoundWhereItAnswers)
{
    SerialDeviceSimulator silent;
    ASSERT_TRUE(silent.start(QJsonObject{{"silent", true}}, "tests/imaging/stepper_controller_device.py"));
    ASSERT_TRUE(device.start(QJsonObject{{"slaves", QJsonArray{1, 2, 3}}, {"baudrate", 115200},
                                         {"registers", QJsonObject{{"1", QJsonObject{{"45", 1234}}}}}},
                             "tests/imaging/modbus_slave_device.py"));
    ExtraPorts offered(silent.portName() + ":" + device.portName());
    const QStringList listed = SerialPort::listPortNames();
    const QStringList machineLines = listed.mid(0, listed.indexOf(silent.portName()));
    for (const QString &line : machineLines)
        SerialPort::claimPort(line);
    sandbox->store()->setMotorAxisType(MOTOR_AXIS_TWO);
    sandbox->store()->setMotorGeneration(2);
    MovingPlatform *stage = theStage();
    EXPECT_EQ(stage->open(), 1);
    for (const QString &line : machineLines)
        SerialPort::releasePort(line);
    ASSERT_TRUE(stage->isConnected());
    EXPECT_EQ(motorPortSetting(), device.portName());
    EXPECT_FALSE(sandbox->store()->hasMotorCom());
    // 1 mm forward on X: the position read and 1234 + 10000 pulses written to its target.
    EXPECT_EQ(stage->moveByDistance(0, 1.0f), StageOk);
    EXPECT_FALSE(device.requests().filter(QRegularExpression("^1 46 ")).isEmpty()) << device.requests().join("\n").toStdString();
    dropStage();
}

// Every failed move names its cause, the one the operator must put right, and sends nothing the
// controller could act on; a move to where the axis stands is done at once. One stepper line per
// case, each controller set up as the case needs.
TEST_F(StepperStageTest, EveryFailedMoveNamesItsCause)
{
    struct Case
    {
        const char *name;
        QJsonObject device;    // the controllers' set-up; a missing line when "missing" is set
        bool missing;
        std::function<int(MovingPlatform *)> move;
        int code;
        QString told;          // %1: the line the stage opened
        bool writesMove;       // a move request (0x10) reaches slave 1
    };
    const Case cases[] = {
        {"no answer on the line", QJsonObject{{"silent", true}}, false,
         [](MovingPlatform *s) { return s->moveByDistance(0, 1.0f); }, StageNoAnswer,
         QString::fromUtf8("电机无应答(电机通信端口：%1)，请检查电机电源、连线和端口设置"), false},
        {"below the travel from home", QJsonObject{{"speed", 1000000}}, false,
         [](MovingPlatform *s) { return s->moveByDistance(0, -1.0f); }, StageLimitRefused,
         QString::fromUtf8("目标位置超出移动平台行程：X轴目标-3200步，行程0–160000步"), false},
        {"beyond the travel", QJsonObject{{"speed", 1000000}, {"positions", QJsonObject{{"1", 150000}}}}, false,
         [](MovingPlatform *s) { return s->moveTo(0, 170000.0f); }, StageLimitRefused,
         QString::fromUtf8("目标位置超出移动平台行程：X轴目标170000步，行程0–160000步"), false},
        {"not homed", QJsonObject{{"status", QJsonObject{{"1", 0xFF}}}}, false,
         [](MovingPlatform *s) { return s->moveByDistance(0, 1.0f); }, StageNotHomed,
         QString::fromUtf8("X轴尚未回零，请先复位移动平台"), false},
        {"homing found no zero", QJsonObject{{"status", QJsonObject{{"1", 0x12}}}}, false,
         [](MovingPlatform *s) { return s->moveTo(0, 500.0f); }, StageNotHomed,
         QString::fromUtf8("X轴尚未回零，请先复位移动平台"), false},
        {"line not there", QJsonObject(), true,
         [](MovingPlatform *s) { return s->moveByDistance(0, 1.0f); }, StageMoveFailed,
         QString::fromUtf8("移动平台未连接(电机通信端口：%1)，请检查端口设置"), false},
        {"to 0 from home", QJsonObject{{"speed", 1000000}}, false,
         [](MovingPlatform *s) { return s->moveTo(0, 0.0f); }, StageOk, QString(), false},
        {"to where X stands", QJsonObject{{"speed", 1000000}, {"positions", QJsonObject{{"1", 4800}}}}, false,
         [](MovingPlatform *s) { return s->moveTo(0, 4800.0f); }, StageOk, QString(), false},
        {"by 0 mm from home", QJsonObject{{"speed", 1000000}}, false,
         [](MovingPlatform *s) { return s->moveByDistance(0, 0.0f); }, StageOk, QString(), false},
        {"a move that can be made", QJsonObject{{"speed", 1000000}}, false,
         [](MovingPlatform *s) { return s->moveByDistance(0, 1.0f); }, StageOk, QString(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A silent line's replies never come: its working window must expire.
        StepperMotor::setReplyCeiling(c.device.value("silent").toBool() ? 0 : 30000);
        QString line;
        if (c.missing) {
            line = TestSupport::makeTempDir("noline") + "/motor-line";
            extra = std::make_unique<ExtraPorts>(line);
            sandbox->store()->setMotorAxisType(MOTOR_AXIS_SINGLE);
            sandbox->store()->setMotorGeneration(1);
            sandbox->store()->setMotorCom(line);
            dropStage();
            EXPECT_EQ(theStage()->open(), 1);
        } else {
            openStepperStage(c.device);
            line = device.portName();
        }
        MovingPlatform *stage = theStage();
        EXPECT_EQ(c.move(stage), c.code);
        const StageFailure why = stage->lastFailure();
        if (c.code == StageOk) {
            EXPECT_EQ(why.code, 0);
        } else {
            EXPECT_EQ(why.code, c.code);
            EXPECT_EQ(stageFailureText(why), c.told.contains("%1") ? c.told.arg(line) : c.told);
        }
        if (!c.missing) {
            EXPECT_EQ(!requestsOf(1, 0x10).isEmpty(), c.writesMove);
        }
        dropStage();
        device.stop();
        extra.reset();
    }
    StepperMotor::setReplyCeiling(30000);
}

// The texts of the causes the stage panel and its neighbours tell, one per cause.
TEST(StageFailureTextTest, OneSentencePerCause)
{
    struct Case
    {
        StageFailure failure;
        const char *told;
    };
    auto f = [](int code, int axis, bool connected, const char *port, bool controller = false) {
        StageFailure out;
        out.code = code;
        out.axis = axis;
        out.connected = connected;
        out.port = QString::fromUtf8(port);
        out.controller = controller;
        return out;
    };
    StageFailure zLimit = f(StageLimitRefused, 2, true, "");
    zLimit.target = 6000;
    zLimit.highest = 5000;
    zLimit.upperOnly = true;
    const Case cases[] = {
        {f(StageNoStage, -1, false, ""), "未选择移动平台类型"},
        {f(StageBadAxis, 2, true, "/dev/ttyUSB0"), "移动平台没有该轴"},
        {f(StageNotHomed, 1, true, "/dev/ttyUSB0"), "Y轴尚未回零，请先复位移动平台"},
        {f(StageNoAnswer, 0, true, "/dev/ttyS0"), "电机无应答(电机通信端口：/dev/ttyS0)，请检查电机电源、连线和端口设置"},
        {f(StageMoveFailed, 0, false, "/dev/ttyS0"), "移动平台未连接(电机通信端口：/dev/ttyS0)，请检查端口设置"},
        {f(StageMoveFailed, 0, false, ""), "移动平台未连接：没有串口上的电机应答，请检查电机连线和端口设置"},
        {f(StageMoveFailed, 0, false, "192.168.0.11", true), "移动平台未连接(控制器地址：192.168.0.11)，请检查网络和控制器地址"},
        {f(StageMoveFailed, 0, true, "/dev/ttyS0"), "移动平台没有移动：电机无应答(错误码-8)"},
        {zLimit, "目标位置超出移动平台行程：Z轴目标6000，上限5000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.told);
        EXPECT_EQ(stageFailureText(c.failure), QString::fromUtf8(c.told));
    }
}

// The stage page opens the stage anew when its start-up pause ends, which may be inside the wait
// of a move on the same thread (a transfer keeps the thread's events going): the move ends on the
// controllers it began with, and the stage goes on with those opened anew.
TEST_F(StepperStageTest, OpeningAnewDuringAMovesWaitLeavesThatMoveItsControllers)
{
    MovingPlatform *stage = openStepperStage(QJsonObject{{"positions", QJsonObject{{"1", 100}}}, {"speed", 100000}});
    ASSERT_TRUE(stage->isConnected());
    int reopened = 0;
    int reopenedDuring = 0;
    bool moving = false;
    QTimer::singleShot(0, [&] {
        reopenedDuring = moving ? 1 : 0;
        reopened = stage->open();
    });
    moving = true;
    EXPECT_EQ(stage->moveTo(0, 3200.0f), StageOk);
    moving = false;
    EXPECT_EQ(reopenedDuring, 1);
    EXPECT_EQ(reopened, 1);
    EXPECT_TRUE(stage->isConnected());
    EXPECT_FLOAT_EQ(stage->getPosition(0), 3200.0f);
    EXPECT_EQ(stage->moveByDistance(0, -0.5f), StageOk);
    EXPECT_FLOAT_EQ(stage->getPosition(0), 1600.0f);
}

// The stored maximum Z and the stop, over the three back ends.
class SoftLimitTest : public StepperFixture
{
protected:
    void TearDown() override
    {
        dropStage();
        ZMotionSim::reset();
        StepperFixture::TearDown();
    }
};

TEST_F(SoftLimitTest, ZTowardTheObjectiveStopsAtTheStoredMaximumOnEveryBackEnd)
{
    struct BackEnd
    {
        const char *name;
        std::function<MovingPlatform *()> open;
        std::function<int()> sent; // requests that move Z so far
        std::function<bool()> stopSent;
        float millimetresBeyond;   // from Z = 4000 past 5000
        bool absoluteMoves;
    };
    std::unique_ptr<ExtraPorts> extra;
    const BackEnd backEnds[] = {
        {"controller",
         [&] {
             sandbox->store()->setMotorAxisType(3);
             ZMotionSim::loadScenario(R"({"positions":[0,0,4000],"resolution":[1000,1000,1000]})");
             MovingPlatform *stage = theStage();
             stage->open();
             ZMotionSim::clearLog();
             return stage;
         },
         [] { return ZMotionSim::commands().filter("Z").size(); },
         [] { return ZMotionSim::commands().contains("CANCEL AXIS(2) "); }, 1.5f, true},
        {"steppers",
         [&] {
             EXPECT_TRUE(device.start(QJsonObject{{"positions", QJsonObject{{"0", 4000}}}, {"speed", 100000}},
                                      "tests/imaging/stepper_controller_device.py"));
             extra = std::make_unique<ExtraPorts>(device.portName());
             sandbox->store()->setMotorAxisType(2);
             sandbox->store()->setMotorGeneration(1);
             sandbox->store()->setMotorCom(device.portName());
             MovingPlatform *stage = theStage();
             stage->open();
             return stage;
         },
         [&] { return requestsOf(0, 0x10).size(); },
         [&] { return requestsOf(0, 0x06).contains(StepperMotor::writeRequest(0, 2001, 1).toHex()); }, 0.5f, true},
        {"drive",
         [&] {
             EXPECT_TRUE(device.start(QJsonObject{{"slaves", QJsonArray{1, 2, 3}}, {"baudrate", 115200},
                                                  {"registers", QJsonObject{{"3", QJsonObject{{"45", 4000}}}}}},
                                      "tests/imaging/modbus_slave_device.py"));
             sandbox->store()->setMotorAxisType(2);
             sandbox->store()->setMotorGeneration(2);
             sandbox->store()->setMotorCom(device.portName());
             MovingPlatform *stage = theStage();
             stage->open();
             return stage;
         },
         [&] { return device.requests().filter(QRegularExpression("^3 4[67] ")).size(); },
         [&] { return !device.requests().filter(QRegularExpression("^3 46 ")).isEmpty(); }, 0.15f, false},
    };
    for (const BackEnd &b : backEnds) {
        SCOPED_TRACE(b.name);
        sandbox->store()->setMaxZPosition(5000.0);
        MovingPlatform *stage = b.open();
        ASSERT_TRUE(stage->isConnected());
        if (b.absoluteMoves) {
            EXPECT_EQ(stage->moveTo(2, 6000.0f), StageLimitRefused);
            EXPECT_EQ(stage->moveBy(2, 1001.0f), StageLimitRefused);
        }
        EXPECT_EQ(stage->moveByDistance(2, b.millimetresBeyond), StageLimitRefused);
        EXPECT_EQ(b.sent(), 0);
        // Away from the objective, and up to the maximum, moves go out.
        EXPECT_EQ(stage->moveByDistance(2, -0.05f), 0);
        const int afterDown = b.sent();
        EXPECT_GT(afterDown, 0);
        // Without a stored maximum Z is not limited here.
        sandbox->store()->setMaxZPosition(0.0);
        EXPECT_EQ(stage->moveByDistance(2, b.millimetresBeyond), 0);
        EXPECT_GT(b.sent(), afterDown);
        // The stop is honoured.
        EXPECT_EQ(stage->cancelAxis(2), 0);
        EXPECT_TRUE(b.stopSent());
        EXPECT_TRUE(TestSupport::waitFor([stage] { return !stage->platformThread->isRunning(); }));
        dropStage();
        device.stop();
        extra.reset();
    }
}

TEST_F(SoftLimitTest, ForwardZJogIsCancelledAtTheMaximum)
{
    sandbox->store()->setMotorAxisType(3);
    sandbox->store()->setMaxZPosition(5000.0);
    ASSERT_TRUE(ZMotionSim::loadScenario(R"({"positions":[0,0,4700],"defaultSpeed":[1000,1000,1000]})"));
    MovingPlatform *stage = theStage();
    ASSERT_EQ(stage->open(), 1);
    EXPECT_EQ(stage->jog(2, 0), 0);
    ASSERT_TRUE(TestSupport::waitFor([] { return ZMotionSim::commands().contains("CANCEL AXIS(2) "); }));
    EXPECT_TRUE(TestSupport::waitFor([] { return ZMotionSim::speed(2) == 0.0; }));
    EXPECT_GE(ZMotionSim::measuredPosition(2), 5000.0);
    EXPECT_LT(ZMotionSim::measuredPosition(2), 5100.0);
    // At the maximum a forward jog is refused; reverse still goes.
    ZMotionSim::clearLog();
    EXPECT_EQ(stage->jog(2, 0), StageLimitRefused);
    EXPECT_TRUE(ZMotionSim::commands().isEmpty());
    EXPECT_EQ(stage->jog(2, 1), 0);
    EXPECT_EQ(stage->cancelAxis(2), 0);
}
