// The grid of a hyperspectral scan and its sequence: the steps and their bounds, the visiting
// order, the progress, the stops; over a recording stage and over the real stage on the simulated
// motion controller.
#include "imaging/scan/GridScanFiles.h"
#include "imaging/scan/GridScanPlan.h"
#include "imaging/scan/GridScanRun.h"
#include "imaging/scan/PlatformScanStage.h"
#include "StageFixture.h"
#include "app/WorkbenchCodes.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPointF>
#include <QSignalSpy>
#include <QTimer>

#include <functional>

using namespace GridScan;

namespace {

// A serial stage: moves return when done. Records every move; a move may be made to fail.
class RecordingStage : public GridScanStage
{
public:
    // The move is written down before the failure test, so a failing move still shows in the list
    // while the position stays as it was. The zero-based index in failAt counts every recorded
    // move, of either kind: with failAt 1 the second entry fails.
    int moveByDistance(int axis, double mm) override
    {
        moves << QString("by %1 %2").arg(axis).arg(mm);
        if (failAt >= 0 && moves.size() - 1 == failAt)
            return StageMoveFailed;
        pos[axis] += mm;
        return StageOk;
    }
    // Absolute moves cannot be made to fail here, so the return to the start succeeds even in the
    // test where a step is refused.
    int moveTo(int axis, double p) override
    {
        moves << QString("to %1 %2").arg(axis).arg(p);
        pos[axis] = p;
        return StageOk;
    }
    double position(int axis) override { return pos[axis]; }
    // The position is already updated when a move returns, so there is nothing to wait for between
    // a move and the next point.
    bool movesFinishLater() const override { return false; }

    // X and Y start away from zero and differ from each other, so a return to the start cannot be
    // mistaken for a return to zero or for swapped axes.
    double pos[3] = {7.0, 9.0, 0.0};
    QStringList moves;
    // A negative index means that no move fails.
    int failAt = -1;
};

// The window's acquisition: records the grid point and the stage position, and reports the point
// stored a moment later (as the device panel does once the spectrum is processed).
class RecordingCollector : public GridScanCollector
{
public:
    // The visit and position are recorded before the refusal, so a refused point still counts as
    // one visit. Tests rely on that to see how often the run asked.
    bool collectPoint(int x, int y) override
    {
        visits << Visit{x, y};
        if (where)
            positions << where();
        if (refuse)
            return false;
        // Completion is posted through the event loop, so the run hears of it only after this call
        // has returned. With the run as context object, a pending call is dropped if the run is
        // destroyed first.
        if (run && !holdPoint)
            QTimer::singleShot(0, run, &GridScanRun::pointCollected);
        return true;
    }
    GridScanRun *run = nullptr;
    bool refuse = false;
    bool holdPoint = false;
    QVector<Visit> visits;
    // Optional position source, set by each test. It lets the same collector report stage
    // millimetres in one test and controller units in another.
    std::function<QPointF()> where;
    QList<QPointF> positions;
};

QList<int> ints(const QSignalSpy &spy)
{
    QList<int> out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toInt();
    return out;
}

} // namespace

// Spacing is the area divided by the gaps between points, not by the points: 12 mm over 5 points
// gives 12 / 4 = 3. A single point takes the area itself as its spacing. For X that value is still
// checked, whereas a single row over 0 mm passes.
TEST(GridScanPlanTest, StepsAndTheirBounds)
{
    struct Case
    {
        const char *name;
        float areaX;
        float areaY;
        int countX;
        int countY;
        int kind;
        Refusal refusal;
        double spacingX;
        double spacingY;
    } cases[] = {
        {"X 5 points over 12 mm", 12.0f, 0.0f, 5, 1, MOTOR_AXIS_MICROSCOPE, Refusal::None, 3.0, 0.0},
        {"the serial stages count X the other way", 12.0f, 0.0f, 5, 1, MOTOR_AXIS_TWO, Refusal::None, -3.0, 0.0},
        {"kind 1 as well", 12.0f, 0.0f, 5, 1, MOTOR_AXIS_SINGLE, Refusal::None, -3.0, 0.0},
        {"X 1 point: the area itself", 5.0f, 0.0f, 1, 1, MOTOR_AXIS_MICROSCOPE, Refusal::None, 5.0, 0.0},
        {"X 1 point over nothing is checked", 0.0f, 0.0f, 1, 1, MOTOR_AXIS_MICROSCOPE, Refusal::SpacingX, 0.0, 0.0},
        {"Y 3 points over 0 mm", 1.0f, 0.0f, 2, 3, MOTOR_AXIS_MICROSCOPE, Refusal::SpacingY, 1.0, 0.0},
        {"0.0005 mm over 2 points", 0.0005f, 0.0f, 2, 1, MOTOR_AXIS_MICROSCOPE, Refusal::None, double(0.0005f), 0.0},
        {"20.5 mm over 2 points", 20.5f, 0.0f, 2, 1, MOTOR_AXIS_MICROSCOPE, Refusal::SpacingX, 20.5, 0.0},
        {"20 mm is allowed", 20.0f, 40.0f, 2, 3, MOTOR_AXIS_MICROSCOPE, Refusal::None, 20.0, 20.0},
        {"Y is checked first", 0.0f, 50.0f, 3, 2, MOTOR_AXIS_MICROSCOPE, Refusal::SpacingY, 0.0, 50.0},
        {"no points", 1.0f, 1.0f, 0, 1, MOTOR_AXIS_MICROSCOPE, Refusal::PointCount, 0.0, 0.0},
        {"more than 1000", 1.0f, 1.0f, 2, 1001, MOTOR_AXIS_MICROSCOPE, Refusal::PointCount, 0.0, 0.0},
    };
    for (const Case &c : cases) {
        const Plan p = plan(c.areaX, c.areaY, c.countX, c.countY, c.kind);
        EXPECT_EQ(p.refusal, c.refusal) << c.name;
        // The spacings are compared for every outcome except a bad point count, so a plan refused
        // for its spacing must still report the computed values, such as 20.5.
        if (c.refusal != Refusal::PointCount) {
            // The areas are floats, so the smallest case expects the float widened to double. The
            // literal 0.0005 as a double would differ by more than this comparison tolerates.
            EXPECT_DOUBLE_EQ(p.spacingX, c.spacingX) << c.name;
            EXPECT_DOUBLE_EQ(p.spacingY, c.spacingY) << c.name;
        }
    }
    EXPECT_STREQ(refusalText(Refusal::SpacingY), "点间距(Y轴)应在(0.001-20)之间");
    EXPECT_STREQ(refusalText(Refusal::SpacingX), "点间距(X轴)应在(0.001-20)之间");
    // An accepted plan gives an empty string rather than a null pointer, since EXPECT_STREQ tells
    // the two apart.
    EXPECT_STREQ(refusalText(Refusal::None), "");
}

TEST(GridScanPlanTest, RowsFromTheirStartAndTheProgress)
{
    const Plan p = plan(2.0f, 1.0f, 3, 2, MOTOR_AXIS_MICROSCOPE);
    ASSERT_TRUE(p.accepted());
    // The column counts from 0 and the row from 1. Every row starts again at column 0, with no
    // turning back and forth.
    EXPECT_EQ(visitingOrder(p), (QVector<Visit>{{0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}));
    QList<int> progress;
    for (int done = 1; done <= 6; ++done)
        progress << progressAfter(done, p);
    // Percentages are cut off, not rounded: 1 of 6 is 16.67 and gives 16, 4 of 6 is 66.67 and
    // gives 66. Only the last point reaches 100.
    EXPECT_EQ(progress, (QList<int>{16, 33, 50, 66, 83, 100}));
    // Two rows over 0 mm make a refused plan, and a refused plan has no points to visit.
    EXPECT_TRUE(visitingOrder(plan(0.0f, 0.0f, 3, 2, 3)).isEmpty());
}

class GridScanRunTest : public ::testing::Test
{
protected:
    // The run is built from the collector, so the collector's pointer back to the run can only be
    // set once both exist. The short tick keeps the tests quick.
    void SetUp() override
    {
        run.setTickInterval(1);
        collector.run = &run;
    }
    // The stage and the collector must stay declared before the run: its initialiser uses them,
    // and members are destroyed in reverse order, so the run goes first.
    RecordingStage stage;
    RecordingCollector collector;
    GridScanRun run{stage, collector};
};

TEST_F(GridScanRunTest, AWholeScanOnASerialStage)
{
    // The spies are connected before the start so that no signal of the scan is missed.
    QSignalSpy progress(&run, &GridScanRun::progressChanged);
    QSignalSpy finished(&run, &GridScanRun::finished);
    collector.where = [&] { return QPointF(stage.pos[0], stage.pos[1]); };
    // Three points over 2 mm give a step of 1 mm, and two rows over 0.5 mm a step of 0.5 mm.
    ASSERT_TRUE(run.start(plan(2.0f, 0.5f, 3, 2, MOTOR_AXIS_TWO)));
    EXPECT_TRUE(run.isScanning());
    ASSERT_TRUE(TestSupport::waitFor([&] { return finished.count() == 1; }));
    EXPECT_EQ(collector.visits, (QVector<Visit>{{0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}));
    // Kind 2 steps towards larger X (spacing −1, moved by +1), each row from the start X 7.
    EXPECT_EQ(collector.positions, (QList<QPointF>{{7, 9}, {8, 9}, {9, 9}, {7, 9.5}, {8, 9.5}, {9, 9.5}}));
    EXPECT_EQ(ints(progress), (QList<int>{16, 33, 50, 66, 83, 100}));
    // At a row change Y steps first, then X goes back to its absolute start. After the last point
    // both axes return to the start, X before Y.
    EXPECT_EQ(stage.moves, (QStringList{"by 0 1", "by 0 1", "by 1 0.5", "to 0 7", "by 0 1", "by 0 1", "to 0 7", "to 1 9"}));
    EXPECT_FALSE(run.isScanning());
    // The counter keeps its final value after the scan has ended.
    EXPECT_EQ(run.pointCounter(), 6);
}

TEST_F(GridScanRunTest, AStopAtATickCollectsNothingMore)
{
    QSignalSpy stopped(&run, &GridScanRun::stopped);
    ASSERT_TRUE(run.start(plan(2.0f, 0.0f, 3, 1, MOTOR_AXIS_MICROSCOPE)));
    // The event loop has not run since the start, so the stop is in place before the first tick is
    // handled. The scanning state ends at once, but the stopped signal comes only with that tick.
    run.requestStop();
    EXPECT_FALSE(run.isScanning());
    EXPECT_TRUE(run.isStopping());
    ASSERT_TRUE(TestSupport::waitFor([&] { return stopped.count() == 1; }));
    EXPECT_TRUE(collector.visits.isEmpty());
    // The return to the start is commanded even though the stage never left it.
    EXPECT_EQ(stage.moves, (QStringList{"to 0 7", "to 1 9"}));
    EXPECT_FALSE(run.isStopping());
    // A new scan may start.
    EXPECT_TRUE(run.start(plan(2.0f, 0.0f, 3, 1, MOTOR_AXIS_MICROSCOPE)));
}

TEST_F(GridScanRunTest, AStopDuringAPointEndsWhenThePointArrives)
{
    QSignalSpy stopped(&run, &GridScanRun::stopped);
    // Without the posted completion the run stays waiting inside the first point, which gives the
    // test time to ask for a stop there.
    collector.holdPoint = true;
    ASSERT_TRUE(run.start(plan(2.0f, 0.0f, 3, 1, MOTOR_AXIS_MICROSCOPE)));
    ASSERT_TRUE(TestSupport::waitFor([&] { return collector.visits.size() == 1; }));
    run.requestStop();
    EXPECT_EQ(stopped.count(), 0);
    // The test delivers the point itself. The stopped signal must come within this call, as no
    // event loop runs before the next check.
    run.pointCollected();
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(collector.visits.size(), 1);
    // Back to the start, no step to the next point.
    EXPECT_EQ(stage.moves, (QStringList{"to 0 7", "to 1 9"}));
}

TEST_F(GridScanRunTest, ARefusedAcquisitionEndsTheScanAtTheNextTick)
{
    QSignalSpy stopped(&run, &GridScanRun::stopped);
    collector.refuse = true;
    ASSERT_TRUE(run.start(plan(2.0f, 0.0f, 3, 1, MOTOR_AXIS_MICROSCOPE)));
    ASSERT_TRUE(TestSupport::waitFor([&] { return stopped.count() == 1; }));
    EXPECT_EQ(collector.visits.size(), 1);
    EXPECT_FALSE(run.isScanning());
}

TEST_F(GridScanRunTest, AFailedMoveEndsTheScan)
{
    QSignalSpy stopped(&run, &GridScanRun::stopped);
    QSignalSpy failed(&run, &GridScanRun::moveFailed);
    // Index 1 is the second step. The first step succeeds, so two points are collected before the
    // step towards the third fails.
    stage.failAt = 1;
    ASSERT_TRUE(run.start(plan(2.0f, 0.0f, 3, 1, MOTOR_AXIS_MICROSCOPE)));
    ASSERT_TRUE(TestSupport::waitFor([&] { return stopped.count() == 1; }));
    ASSERT_EQ(failed.count(), 1);
    // The stage's own error code reaches the signal unchanged.
    EXPECT_EQ(failed.at(0).at(0).toInt(), int(StageMoveFailed));
    EXPECT_EQ(collector.visits.size(), 2);
    // The first two entries are the steps, including the failed one. What follows shows that the
    // stage goes back to the start after a failure too.
    EXPECT_EQ(stage.moves.mid(2), (QStringList{"to 0 7", "to 1 9"}));
    EXPECT_FALSE(run.isScanning());
}

TEST_F(GridScanRunTest, ARefusedPlanDoesNotStart)
{
    EXPECT_FALSE(run.start(plan(0.0f, 0.0f, 3, 2, MOTOR_AXIS_MICROSCOPE)));
    EXPECT_FALSE(run.isScanning());
    ASSERT_TRUE(run.start(plan(1.0f, 0.0f, 2, 1, MOTOR_AXIS_MICROSCOPE)));
    // No events are processed between the two calls, so the first scan is certain to be still
    // running.
    EXPECT_FALSE(run.start(plan(1.0f, 0.0f, 2, 1, MOTOR_AXIS_MICROSCOPE))) << "a second start while one runs";
}

class GridScanStageTest : public StageFixture
{
};

TEST_F(GridScanStageTest, AWholeScanOverTheMotionController)
{
    // 1000 units per mm; the stage starts at (500, 800).
    MovingPlatform *platform = openControllerStage(QJsonObject{{"positions", QJsonArray{500, 800, 0}},
                                                               {"defaultSpeed", QJsonArray{200000, 200000, 1000}}});
    RecordingCollector collector;
    PlatformScanStage stage(*platform);
    GridScanRun run(stage, collector);
    // The run takes the stage in its constructor, so the stage can be told about the run only
    // afterwards, and this has to happen before the start.
    stage.attach(&run);
    run.setTickInterval(1);
    collector.run = &run;
    // The simulator reports controller units, not millimetres, so a step of 1 mm shows as 1000.
    collector.where = [] { return QPointF(ZMotionSim::demandPosition(0), ZMotionSim::demandPosition(1)); };
    QSignalSpy progress(&run, &GridScanRun::progressChanged);
    QSignalSpy finished(&run, &GridScanRun::finished);
    // 3 × 2 points over 2 × 1 mm: X steps of −1 mm, one row 1 mm further in Y.
    ASSERT_TRUE(run.start(plan(2.0f, 1.0f, 3, 2, MOTOR_AXIS_MICROSCOPE)));
    ASSERT_TRUE(TestSupport::waitFor([&] { return finished.count() == 1; }));
    EXPECT_EQ(collector.visits, (QVector<Visit>{{0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}));
    EXPECT_EQ(collector.positions,
              (QList<QPointF>{{500, 800}, {-500, 800}, {-1500, 800}, {500, 1800}, {-500, 1800}, {-1500, 1800}}));
    EXPECT_EQ(ints(progress), (QList<int>{16, 33, 50, 66, 83, 100}));
    // The controller was told each step and finally the start again.
    const QStringList commands = ZMotionSim::commands();
    // The controller receives absolute targets: one X step from 500 is sent as -500, not as a
    // distance.
    EXPECT_TRUE(commands.contains("pPOSX=-500"));
    EXPECT_TRUE(commands.contains("pPOSY=1800"));
    // Fewer than four commands would make the start index of mid() below negative, so the test
    // ends here instead.
    ASSERT_GE(commands.size(), 4);
    EXPECT_EQ(commands.mid(commands.size() - 4),
              (QStringList{"pPOSX=500", "RUNTASK 2, MOVEX", "pPOSY=800", "RUNTASK 3, MOVEY"}));
    // Both axes must be at rest before their positions are compared exactly.
    ASSERT_TRUE(TestSupport::waitFor([] { return ZMotionSim::speed(0) == 0.0 && ZMotionSim::speed(1) == 0.0; }));
    EXPECT_DOUBLE_EQ(ZMotionSim::demandPosition(0), 500.0);
    EXPECT_DOUBLE_EQ(ZMotionSim::demandPosition(1), 800.0);
    // The platform is idle before the local stage and run go out of scope.
    ASSERT_TRUE(waitIdle(platform));
}

TEST(GridScanFilesTest, GroupRecordScanFileAndRemoteFolder)
{
    const QUuid id = QUuid::createUuid();
    const SpectrumRecord g = groupRecord("显微图谱", "134501", 250, 120999, id);
    EXPECT_EQ(g.value(RecordKey::Name).toString(), "显微图谱134501");
    EXPECT_EQ(g.value(RecordKey::LaserLevel).toString(), "250");
    // The integration time is divided by 1000 and cut off: 120999 becomes 120, not 121.
    EXPECT_EQ(g.value(RecordKey::IntgrTime).toString(), "120");
    EXPECT_EQ(g.value(RecordKey::GroupId).toUuid(), id);
    // The group's record carries the same id as its own id and as its group id.
    EXPECT_EQ(g.value(RecordKey::Id).toUuid(), id);
    EXPECT_EQ(scanFilePath("/data/scan", "134501"), "/data/scan/ALL_134501.mic");
    EXPECT_EQ(scanFileHeader("3", "2", 2), "##ROW:3\n##COLUMN:2\n##X_AXIS:RAMAN\n##BEGIN\n");
    // The counts are passed as text and written as given, so a leading zero stays. The last
    // argument picks the axis name: 2 gives RAMAN and 1 gives WAVELENGTH.
    EXPECT_EQ(scanFileHeader("03", "2", 1), "##ROW:03\n##COLUMN:2\n##X_AXIS:WAVELENGTH\n##BEGIN\n");
    // Hours, minutes and seconds are padded to two digits: 9:05:07 becomes 090507.
    EXPECT_EQ(remoteScanFolder("/opt/tarvex", QDateTime(QDate(2026, 12, 18), QTime(9, 5, 7))),
              "/opt/tarvex/remoteScan/20261218-090507");
}
