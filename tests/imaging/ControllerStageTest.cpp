/*
 * Runs MovingPlatform against a simulated motion controller and compares the exact command texts,
 * return codes and positions. A move passes through two commands, one that writes the axis target
 * and one that runs the axis task; the platform thread then polls the speeds and emits
 * signal_moveFinish once the axes stand still. The simulator's call log is shared by the whole
 * test, so it is cleared wherever a later check must see new entries alone. The scenario has to be
 * loaded before the stage is opened. Tests that leave an axis moving wait for idle before they
 * end.
 */
#include "StageFixture.h"
#include "app/WorkbenchCodes.h"

#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>

#include <cmath>

namespace {

// Builds the simulator's settings from key and value pairs; if a key is given twice, the later
// value replaces the earlier one.
QJsonObject scenario(std::initializer_list<QPair<QString, QJsonValue>> entries)
{
    QJsonObject o;
    for (const auto &e : entries)
        o.insert(e.first, e.second);
    return o;
}

} // namespace

class ControllerStageTest : public StageFixture
{
};

TEST_F(ControllerStageTest, NoStageConnectsNothingAndMovesNothing)
{
    config()->setMotorAxisType(0);
    MovingPlatform *stage = theStage();
    QSignalSpy opened(stage, &MovingPlatform::openFinished);
    // Success is 1 for open but 0 for the motion calls. With axis type 0 they all report success
    // without a connection, a signal or a logged call.
    EXPECT_EQ(stage->open(), 1);
    EXPECT_FALSE(stage->isConnected());
    EXPECT_EQ(stage->moveTo(0, 100.0f), 0);
    EXPECT_EQ(stage->moveBy(1, 100.0f), 0);
    EXPECT_EQ(stage->moveByDistance(2, 1.0f), 0);
    EXPECT_EQ(stage->home(0), 0);
    EXPECT_EQ(stage->getPosition(0), 0.0f);
    EXPECT_FALSE(stage->isMoving());
    EXPECT_EQ(opened.count(), 0);
    EXPECT_TRUE(ZMotionSim::callLog().isEmpty());
}

TEST_F(ControllerStageTest, UnreachableControllerFailsOnceWithOneSignal)
{
    config()->setMotorAxisType(3);
    config()->setControllerAddress("10.9.9.9");
    // The simulator answers at a different address from the configured one, which makes the
    // connection fail.
    ASSERT_TRUE(ZMotionSim::loadScenario(R"({"address":"192.168.0.11"})"));
    MovingPlatform *stage = theStage();
    QSignalSpy opened(stage, &MovingPlatform::openFinished);
    EXPECT_EQ(stage->open(), StageConnectFailed);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_FALSE(stage->isConnected());
    // A single entry means one attempt: a failed connection is not retried.
    EXPECT_EQ(ZMotionSim::callLog(), QStringList{"ZMC_OpenEth|10.9.9.9"});
    // Without a connection nothing is sent, and the move is not reported as made.
    EXPECT_EQ(stage->moveTo(0, 10.0f), StageMoveFailed);
    EXPECT_EQ(stage->moveBy(0, 10.0f), StageMoveFailed);
    EXPECT_EQ(stage->moveByDistance(0, 1.0f), StageMoveFailed);
    EXPECT_EQ(stage->jog(0, 0), 0);
    QVector<float> speeds;
    EXPECT_FALSE(stage->getCurrentSpeeds(speeds));
    // Still the one entry from the failed open, so none of the calls above got as far as the
    // controller.
    EXPECT_EQ(ZMotionSim::callLog().size(), 1);
}

TEST_F(ControllerStageTest, OpenSendsSpeedsThenAsksEachResolution)
{
    config()->setMotorAxisType(3);
    // The axis index 1 in failResolution makes the Y query fail; X and Z keep answering.
    ASSERT_TRUE(ZMotionSim::loadScenario(R"({"resolution":[1000,2500.5,400],"failResolution":[1]})"));
    MovingPlatform *stage = theStage();
    QSignalSpy opened(stage, &MovingPlatform::openFinished);
    EXPECT_EQ(stage->open(), 1);
    EXPECT_TRUE(stage->isConnected());
    EXPECT_EQ(opened.count(), 1);
    // The order is part of the check. For each axis the speed is written before the task that
    // applies it is started, and the resolutions are asked after the speeds are done. Task numbers
    // are the axis index plus two, so X, Y and Z use 2, 3 and 4.
    const QStringList expected = {
        "ZMC_OpenEth|192.168.0.11",
        "ZMC_DirectCommand|pSPX=20|49", "ZMC_ExecuteNoAck|RUNTASK 2,SPX|1024",
        "ZMC_DirectCommand|pSPY=20|49", "ZMC_ExecuteNoAck|RUNTASK 3,SPY|1024",
        "ZMC_DirectCommand|pSPZ=1|49", "ZMC_ExecuteNoAck|RUNTASK 4,SPZ|1024",
        "ZMC_Execute|?pRESX|1024|256", "ZMC_Execute|?pRESY|1024|256", "ZMC_Execute|?pRESZ|1024|256"};
    EXPECT_EQ(ZMotionSim::callLog(), expected);
    // Three entries even though one query failed, so that the index stays the axis number and Z is
    // not shifted into Y's place.
    ASSERT_EQ(stage->resolution.size(), 3);
    EXPECT_FLOAT_EQ(stage->resolution[0], 1000.0f);
    EXPECT_FLOAT_EQ(stage->resolution[1], 0.0f); // the failing query leaves 0
    EXPECT_FLOAT_EQ(stage->resolution[2], 400.0f);
}

TEST_F(ControllerStageTest, OpenQueuedRunsInTheStageThread)
{
    config()->setMotorAxisType(3);
    MovingPlatform *stage = theStage();
    QSignalSpy opened(stage, &MovingPlatform::openFinished);
    // Finds open by name through the meta-object system, so renaming the method breaks this at run
    // time and not when compiling. Queued delivery runs it in the thread the stage lives in, which
    // the last check shows is not the test's.
    ASSERT_TRUE(QMetaObject::invokeMethod(stage, "open", Qt::QueuedConnection));
    ASSERT_TRUE(TestSupport::waitFor([&] { return opened.count() == 1; }));
    EXPECT_TRUE(stage->isConnected());
    EXPECT_NE(stage->thread(), QThread::currentThread());
}

TEST_F(ControllerStageTest, HomingChoices)
{
    MovingPlatform *stage = openControllerStage();
    // Choice 3 stands for X and Y together and leaves Z alone; 0 to 2 select a single axis. Values
    // on either side of 0 to 3 are refused before a command is sent.
    EXPECT_EQ(stage->home(3), 0);
    EXPECT_EQ(ZMotionSim::commands(), (QStringList{"RUNTASK 2, HOMEX", "RUNTASK 3, HOMEY"}));
    ZMotionSim::clearLog();
    EXPECT_EQ(stage->home(4), StageBadAxis);
    EXPECT_EQ(stage->home(-1), StageBadAxis);
    EXPECT_TRUE(ZMotionSim::commands().isEmpty());
    EXPECT_EQ(stage->home(2), 0);
    EXPECT_EQ(ZMotionSim::commands(), QStringList{"RUNTASK 4, HOMEZ"});
}

TEST_F(ControllerStageTest, ArgumentsOutsideTheirRangeSendNothing)
{
    MovingPlatform *stage = openControllerStage();
    // The calls are made while the array is being filled, from top to bottom, so they have all run
    // before the first comparison and the empty command list at the end covers every row.
    struct Case { const char *what; int result; int expected; };
    const Case cases[] = {
        {"jog(0,2)", stage->jog(0, 2), StageBadDirection},
        {"jog(3,0)", stage->jog(3, 0), StageBadAxis},
        {"cancelAxis(3)", stage->cancelAxis(3), StageBadAxis},
        {"moveByDistance(2,0.0)", stage->moveByDistance(2, 0.0f), 0},
        {"moveByDistance(5,1.0)", stage->moveByDistance(5, 1.0f), StageBadDistanceAxis},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
    // A distance of zero counts as success, yet like the refused arguments it must not send a
    // command.
    EXPECT_TRUE(ZMotionSim::commands().isEmpty());
}

TEST_F(ControllerStageTest, MoveToTruncatesAndRunsTheAxisTask)
{
    MovingPlatform *stage = openControllerStage();
    // Attached before the move, so that a quick finish cannot be missed.
    QSignalSpy finished(stage->platformThread, &PlatformThread::signal_moveFinish);
    // The fraction is cut off, not rounded: 1234.9 is sent as 1234, and that is also the position
    // reached.
    EXPECT_EQ(stage->moveTo(0, 1234.9f), 0);
    EXPECT_EQ(ZMotionSim::commands(), (QStringList{"pPOSX=1234", "RUNTASK 2, MOVEX"}));
    EXPECT_TRUE(ZMotionSim::callLog().contains("ZMC_Execute|pPOSX=1234|1024|256"));
    ASSERT_TRUE(TestSupport::waitFor([&] { return finished.count() == 1; }));
    EXPECT_DOUBLE_EQ(ZMotionSim::demandPosition(0), 1234.0);
    EXPECT_FLOAT_EQ(stage->getPosition(0), 1234.0f);
}

TEST_F(ControllerStageTest, MillimetreMovesUseTheResolutionFromTheCurrentPosition)
{
    MovingPlatform *stage = openControllerStage(scenario({{"resolution", QJsonArray{1000, 2000, 500}},
                                                          {"positions", QJsonArray{100, 50, 10}}}));
    // The distance is scaled by the axis resolution and added to the present position: 50 + 0.25 *
    // 2000 = 550.
    EXPECT_EQ(stage->moveByDistance(1, 0.25f), 0);
    EXPECT_EQ(ZMotionSim::commands(), (QStringList{"pPOSY=550", "RUNTASK 3, MOVEY"}));
    ZMotionSim::clearLog();
    // moveBy takes controller units, so the resolution of 1000 plays no part: 100 - 40.5 = 59.5,
    // cut to 59.
    EXPECT_EQ(stage->moveBy(0, -40.5f), 0);
    EXPECT_EQ(ZMotionSim::commands(), (QStringList{"pPOSX=59", "RUNTASK 2, MOVEX"}));
}

TEST_F(ControllerStageTest, ARelativeMoveTheControllerRefusesIsAFailure)
{
    // The controller answers a refused command with a positive code of its own.
    MovingPlatform *stage = openControllerStage(scenario({{"refuse", QJsonArray{"RUNTASK 2, MOVEX", "RUNTASK 4, MOVEZ"}}}));
    // The refused texts are the run commands, not the target writes before them, so the failure
    // has to come from the result of the second step. The two Y rows show that a refusal on X or Z
    // does not carry over to another axis.
    struct Case { const char *what; int result; int expected; };
    const Case cases[] = {
        {"moveByDistance X refused", stage->moveByDistance(0, 1.0f), StageMoveFailed},
        {"moveBy X refused", stage->moveBy(0, 10.0f), StageMoveFailed},
        {"moveByDistance Z refused", stage->moveByDistance(2, -0.5f), StageMoveFailed},
        {"moveByDistance Y carried out", stage->moveByDistance(1, 1.0f), StageOk},
        {"moveBy Y carried out", stage->moveBy(1, 10.0f), StageOk},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
    // The Y moves were accepted and may still be running, so the test waits for them before it
    // ends.
    EXPECT_TRUE(waitIdle(stage));
}

TEST_F(ControllerStageTest, PositionsAreDemandForXYAndMeasuredForZ)
{
    // The offset of 7 separates the two kinds of position: X would read 107 if it were measured,
    // and Z would read 300 if it were the demand value.
    MovingPlatform *stage = openControllerStage(scenario({{"positions", QJsonArray{100, 200, 300}},
                                                          {"mposOffset", QJsonArray{7, 7, 7}}}));
    EXPECT_FLOAT_EQ(stage->getPosition(0), 100.0f);
    EXPECT_FLOAT_EQ(stage->getPosition(1), 200.0f);
    EXPECT_FLOAT_EQ(stage->getPosition(2), 307.0f);
    EXPECT_EQ(ZMotionSim::callLog(), (QStringList{"ZAux_GetDpos|0", "ZAux_GetDpos|1", "ZAux_GetMpos|2"}));
}

TEST_F(ControllerStageTest, CancelAxisRetargetsZWhereItStopped)
{
    MovingPlatform *stage = openControllerStage(scenario({{"positions", QJsonArray{0, 0, 100}},
                                                          {"defaultSpeed", QJsonArray{1000, 1000, 200}}}));
    EXPECT_EQ(stage->jog(2, 0), 0);
    // Lets the axis travel at least 10 units from its start at 100, so that the stopping point
    // differs clearly from the starting one.
    ASSERT_TRUE(TestSupport::waitFor([] { return ZMotionSim::measuredPosition(2) > 110.0; }));
    ZMotionSim::clearLog();
    EXPECT_EQ(stage->cancelAxis(2), 0);
    const QStringList log = ZMotionSim::callLog();
    ASSERT_GE(log.size(), 4);
    // The cancel has to come before the position is read. A value read while the axis still moved
    // would lie behind the stopping point, and the new target would pull the axis back.
    EXPECT_EQ(log[0], "ZMC_Execute|CANCEL AXIS(2) |1024|256");
    EXPECT_EQ(log[1], "ZAux_GetMpos|2");
    EXPECT_TRUE(waitIdle(stage));
    // Held where it stopped: the measured position read then is the axis' target.
    const QStringList commands = ZMotionSim::commands();
    // Cancel, new target, run task. Asserted because the lines below index into the list.
    ASSERT_EQ(commands.size(), 3);
    EXPECT_EQ(commands[1], QString("pPOSZ=%1").arg(int(ZMotionSim::demandPosition(2))));
    EXPECT_EQ(commands[2], "RUNTASK 4, MOVEZ");
    EXPECT_GE(ZMotionSim::demandPosition(2), 110.0);
    EXPECT_DOUBLE_EQ(ZMotionSim::speed(2), 0.0);
}

TEST_F(ControllerStageTest, TwoQuickMovesGiveOneFinish)
{
    MovingPlatform *stage = openControllerStage(scenario({{"defaultSpeed", QJsonArray{1000, 1000, 1000}}}));
    QSignalSpy finished(stage->platformThread, &PlatformThread::signal_moveFinish);
    // With equal speeds and targets at 400 and 600, X is due to stop first. A wait that looked at
    // X alone would report a finish there and a second one for Y.
    EXPECT_EQ(stage->moveTo(0, 400.0f), 0);
    EXPECT_EQ(stage->moveTo(1, 600.0f), 0);
    ASSERT_TRUE(TestSupport::waitFor([&] { return finished.count() >= 1; }));
    // The count is taken after the stage is idle, so a second finish would have had time to show
    // up.
    ASSERT_TRUE(waitIdle(stage));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_DOUBLE_EQ(ZMotionSim::speed(0), 0.0);
    EXPECT_DOUBLE_EQ(ZMotionSim::speed(1), 0.0);
    EXPECT_DOUBLE_EQ(ZMotionSim::demandPosition(1), 600.0);
}

TEST_F(ControllerStageTest, MovingWhileAnyAxisHasSpeedAndAFailingReadEndsTheWait)
{
    MovingPlatform *stage = openControllerStage();
    ZMotionSim::setNeverStops(1, true);
    EXPECT_TRUE(stage->isMoving());
    // Filled with 9 so that untouched entries can be told from ones that were read.
    QVector<float> speeds{9.0f, 9.0f, 9.0f};
    EXPECT_TRUE(stage->getCurrentSpeeds(speeds));
    EXPECT_EQ(speeds[0], 0.0f);
    // The limit is far below any real speed, so this amounts to asking for a value other than
    // zero.
    EXPECT_GT(std::fabs(speeds[1]), 1e-11f);
    EXPECT_EQ(speeds[2], 9.0f); // reading ended at the moving axis
    QSignalSpy finished(stage->platformThread, &PlatformThread::signal_moveFinish);
    EXPECT_EQ(stage->moveTo(0, 10.0f), 0);
    // The wait goes on while Y reports a speed; a failing read ends it.
    ASSERT_TRUE(TestSupport::waitFor([] {
        return ZMotionSim::callLog().filter("ZAux_GetCurSpeed").size() > 20;
    }));
    EXPECT_EQ(finished.count(), 0);
    // A failing read has to count as standing still. If it counted as moving, a lost controller
    // would keep the wait going without end.
    ZMotionSim::setFailSpeedRead(true);
    ASSERT_TRUE(TestSupport::waitFor([&] { return finished.count() == 1; }));
    EXPECT_FALSE(stage->isMoving());
}

TEST_F(ControllerStageTest, RefusedCommandResultIsReturned)
{
    // The trailing space in the FORWARD text is part of the command, as it is in the CANCEL text;
    // without it the entry would not match what is sent. jog(1, 1) goes the other way and is
    // therefore not refused.
    MovingPlatform *stage = openControllerStage(scenario({{"refuse", QJsonArray{"RUNTASK 2, MOVEX", "FORWARD AXIS(1) "}}}));
    EXPECT_NE(stage->moveTo(0, 10.0f), 0);
    EXPECT_NE(stage->jog(1, 0), 0);
    EXPECT_EQ(stage->jog(1, 1), 0);
    EXPECT_EQ(stage->cancelAxis(1), 0);
    EXPECT_TRUE(waitIdle(stage));
}

TEST_F(ControllerStageTest, CloseReleasesTheConnection)
{
    MovingPlatform *stage = openControllerStage();
    EXPECT_EQ(ZMotionSim::openConnections(), 1);
    EXPECT_EQ(stage->close(), 0);
    EXPECT_EQ(ZMotionSim::openConnections(), 0);
    EXPECT_EQ(stage->controllerHandle, nullptr);
    // The order is checked too: pending communication is cancelled and the card handle released
    // before the connection itself is closed.
    EXPECT_EQ(ZMotionSim::callLog(), (QStringList{"ZMC_CancelOnline", "ZAux_Spec_UnSetCardHandle|0", "ZMC_Close"}));
}

TEST_F(ControllerStageTest, ScenarioFileNamedByTheEnvironment)
{
    const QString path = TestSupport::makeTempDir("zmotion") + "/scenario.json";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"address":"10.1.2.3","resolution":[250,500,125]})");
    file.close();
    const QByteArray previous = qgetenv("TARVEX_SIM_ZMOTION");
    qputenv("TARVEX_SIM_ZMOTION", path.toLocal8Bit());
    // Comes after the variable is set, so that the simulator starts again with the file in place.
    ZMotionSim::reset();
    config()->setMotorAxisType(3);
    config()->setControllerAddress("10.1.2.3");
    MovingPlatform *stage = theStage();
    EXPECT_EQ(stage->open(), 1);
    // Put back once the open is done, since the variable belongs to the process and would reach
    // later tests.
    qputenv("TARVEX_SIM_ZMOTION", previous);
    EXPECT_EQ(stage->resolution, (QVector<float>{250.0f, 500.0f, 125.0f}));
}
