// The automatic slope measurement driven step by step over a host that records what the
// workbench was asked, in order: settings, stage moves, references, acquisitions and scans.
#include "RecordingSlopeHost.h"
#include "imaging/slope/SlopeSequence.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

class SlopeSequenceTest : public ::testing::Test
{
protected:
    RecordingSlopeHost host;
    SlopeProject project;
    SlopeSequence sequence { host.hosts(), project };
};

TEST_F(SlopeSequenceTest, StartZeroesTheStageAndTakesTheFirstAcquisition)
{
    host.average = 1;
    EXPECT_EQ(sequence.start(), 3000);
    EXPECT_EQ(sequence.sequenceStep, 1);
    EXPECT_EQ(host.take(), (QStringList { "time 10000", "pause 100", "flashes 2", "pause 500", "move 10", "pause 1000",
                                          "home", "pause 1000", "processed", "ranges 200 320 -0.5 3", "normal on",
                                          "pause 1000", "collect", "uncheck" }));
}

TEST_F(SlopeSequenceTest, LongAcquisitionsLengthenTheStepPeriod)
{
    host.average = 300;
    EXPECT_EQ(sequence.start(), 4500);  // 1.5 × 10 ms × 300
    EXPECT_EQ(sequence.runStep().nextTimerMs, 9000);
}

TEST_F(SlopeSequenceTest, WholeSequenceInItsOrder)
{
    sequence.lowThreshold = 0.1;
    sequence.highThreshold = 1.0;
    project.wavelength = 280;
    ASSERT_EQ(sequence.start(), 3000);
    host.take();

    SlopeStepResult r = sequence.runStep();  // 1: dark reference, xenon on
    EXPECT_EQ(r.nextTimerMs, 6000);
    EXPECT_EQ(host.take(), (QStringList { "dark 1", "xenon on", "pause 500", "collect" }));
    r = sequence.runStep();  // 2: bright reference
    EXPECT_EQ(host.take(), (QStringList { "bright 2", "collect" }));
    r = sequence.runStep();  // 3: zero check passed, coarse scan
    EXPECT_EQ(r.nextTimerMs, 0);
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_EQ(host.take(), (QStringList { "grid 20 1 5 1", "scan" }));
    EXPECT_TRUE(sequence.awaitingScan);
    EXPECT_EQ(project.pointCount, 20);
    EXPECT_EQ(project.pathLength, 5.0);
    EXPECT_EQ(sequence.sequenceStep, 4);

    // The coarse scan: 20 members, values rising 0.1 per member; 1.0 is first reached by member 10.
    QVector<double> coarse;
    for (int p = 0; p < 20; ++p)
        coarse << (p - 1) / 10.0;
    host.group = slopeScanGroup(coarse);
    ASSERT_TRUE(sequence.readScanGroup(280));
    ASSERT_EQ(sequence.values.size(), 19);
    EXPECT_DOUBLE_EQ(sequence.positions[0], 0.25);
    EXPECT_DOUBLE_EQ(sequence.positions[18], 4.75);

    r = sequence.runStep();  // 4: coarse analysis, fine grid, raw display, xenon off
    EXPECT_EQ(r.nextTimerMs, 6000);
    EXPECT_NEAR(project.pathLength, 0.25 * 11 + 0.2, 1e-12);
    EXPECT_EQ(project.pointCount, 50);
    EXPECT_EQ(host.take(), (QStringList { "move 10", "pause 1000", "home", "pause 1000", "grid 50 1 2.95 1", "raw",
                                          "xenon off", "pause 500", "collect" }));
    EXPECT_EQ(sequence.highCount, 3);  // 1.6, 1.7, 1.8
    r = sequence.runStep();  // 5: zero again, dark reference, xenon on
    EXPECT_EQ(host.take(), (QStringList { "move 10", "pause 1000", "home", "pause 1000", "dark 4", "pause 1000",
                                          "xenon on", "pause 1000", "collect" }));
    r = sequence.runStep();  // 6
    EXPECT_EQ(host.take(), (QStringList { "bright 5", "collect" }));
    r = sequence.runStep();  // 7: fine scan
    EXPECT_EQ(host.take(), (QStringList { "processed", "scan" }));
    EXPECT_EQ(r.nextTimerMs, 0);

    QVector<double> fine;
    for (int p = 0; p < 50; ++p)
        fine << 0.03 * p - 0.06;
    host.group = slopeScanGroup(fine);
    ASSERT_TRUE(sequence.readScanGroup(280));
    ASSERT_EQ(sequence.values.size(), 49);
    EXPECT_DOUBLE_EQ(sequence.positions[48], 2.95 / 50 * 49);
    r = sequence.runStep();  // 8: final analysis
    EXPECT_TRUE(r.finalScan);
    EXPECT_EQ(sequence.sequenceStep, 8);
    EXPECT_EQ(sequence.exportPositions.size(), 49);
    // Member 1 reads -0.03: exported as 0, excluded by the project window 0.1 .. 1.
    EXPECT_DOUBLE_EQ(sequence.unadjustedValues[0], 0.0);
    EXPECT_DOUBLE_EQ(sequence.values[0], 0.0);
    EXPECT_DOUBLE_EQ(sequence.values[10], 0.03 * 11 - 0.06);
}

TEST_F(SlopeSequenceTest, AStepWaitsForTheAcquisitionItReads)
{
    ASSERT_EQ(sequence.start(), 3000);
    host.take();
    // The acquisition of the start is still under way twice: the dark reference waits for its record.
    host.busyChecks = 2;
    for (int i = 0; i < 2; ++i) {
        const SlopeStepResult r = sequence.runStep();
        EXPECT_TRUE(r.waited);
        EXPECT_EQ(r.nextTimerMs, SlopeSequence::acquisitionWaitMs);
        EXPECT_EQ(sequence.sequenceStep, 1);
    }
    EXPECT_TRUE(host.take().isEmpty());
    const SlopeStepResult r = sequence.runStep();
    EXPECT_FALSE(r.waited);
    EXPECT_EQ(r.nextTimerMs, 6000);
    EXPECT_EQ(host.take(), (QStringList { "dark 1", "xenon on", "pause 500", "collect" }));
    // Idle, nothing is waited for.
    sequence.sequenceStep = 0;
    host.busyChecks = 1;
    EXPECT_FALSE(sequence.runStep().waited);
}

TEST_F(SlopeSequenceTest, FlashRulesByHighCount)
{
    const struct { double value; int highCount; QStringList settings; } cases[] = {
        { 2.0, 19, { "time 40000", "pause 100", "flashes 15" } },
        { 0.5, 0, { "time 5000", "pause 100", "flashes 1" } },
    };
    for (const auto &c : cases) {
        sequence.sequenceStep = 4;
        sequence.highCount = 0;
        sequence.values = QVector<double>(19, c.value);
        sequence.positions = QVector<double>(19, 1.0);
        host.take();
        sequence.runStep();
        const QStringList calls = host.take();
        EXPECT_EQ(sequence.highCount, c.highCount);
        EXPECT_EQ(calls.mid(5, 3), c.settings) << c.value;
    }
}

TEST_F(SlopeSequenceTest, StopsOnAFailedZeroCheckTooFewValuesOrAFailedMove)
{
    sequence.sequenceStep = 3;
    host.processed = { 0.1, 0.51 };
    SlopeStepResult r = sequence.runStep();
    EXPECT_EQ(r.error, QString("数据归零失败，请重新插拔光纤，再次进行采集"));
    EXPECT_EQ(sequence.sequenceStep, 0);
    EXPECT_FALSE(host.take().contains("scan"));

    sequence.sequenceStep = 4;
    sequence.values = QVector<double>(18, 0.5);
    sequence.positions = QVector<double>(18, 1.0);
    r = sequence.runStep();
    EXPECT_EQ(r.error, QString("粗扫数据不足，请重新测量"));
    EXPECT_EQ(sequence.sequenceStep, 0);

    sequence.sequenceStep = 5;
    host.movesLeft = 0;
    host.take();
    r = sequence.runStep();
    EXPECT_EQ(r.error, QString("平台移动失败，测量已停止"));
    EXPECT_EQ(sequence.sequenceStep, 0);
    EXPECT_EQ(host.take(), QStringList { "move 10" });
}

TEST_F(SlopeSequenceTest, ScanGroupReadingLeavesTheValuesWithoutAGroup)
{
    sequence.values = { 1 };
    EXPECT_FALSE(sequence.readScanGroup(280));
    EXPECT_EQ(sequence.values, QVector<double> { 1 });

    project.pathLength = 4;
    project.pointCount = 4;
    host.group = slopeScanGroup({ 0.1, 0.2, 0.3, 0.4 });
    host.group[2].found = false;
    ASSERT_TRUE(sequence.readScanGroup(280));
    EXPECT_EQ(sequence.values, (QVector<double> { 0.2, 0.4 }));
    EXPECT_EQ(sequence.positions, (QVector<double> { 1, 3 }));
    // A wavelength at or below a record's second x, or above its last, gives no row.
    EXPECT_TRUE(sequence.readScanGroup(275));
    EXPECT_TRUE(sequence.values.isEmpty());
    EXPECT_TRUE(sequence.readScanGroup(290.5));
    EXPECT_TRUE(sequence.values.isEmpty());
}

// The measurement is made within the device's range: a project wavelength it does not measure is
// told before anything moves, and the spectra are shown around the wavelength, on the axis.
TEST_F(SlopeSequenceTest, TheProjectWavelengthMustLieOnTheDevicesAxis)
{
    host.average = 1;
    for (int i = 0; i < 2048; ++i)
        host.axis << 340.0 + 0.3125 * i; // 340 … 979.7 nm
    project.wavelength = 263;
    EXPECT_EQ(sequence.start(), 0);
    EXPECT_EQ(sequence.startError,
              QString::fromUtf8("采集波长263nm不在光谱仪的波长范围(340.0–979.7nm)内，请在项目设置中修改"));
    EXPECT_TRUE(host.take().isEmpty());

    project.wavelength = 600;
    EXPECT_EQ(sequence.start(), 3000);
    EXPECT_TRUE(host.take().contains("ranges 540 660 -0.5 3"));
}

// However the sequence ends (its final analysis, a failed check or move, a cancelled folder
// dialog, a refused or abandoned scan), the integration time, lamp flashes and xenon box are back
// as the operator had them, and the end is told by its own cause.
TEST(SlopeSequenceEnds, EveryEndPutsBackTheOperatorsSettings)
{
    using Run = std::function<SlopeStepResult(SlopeSequence &, RecordingSlopeHost &)>;
    // Runs the steps up to the coarse scan's start (step 3 done).
    const auto toCoarseScan = [](SlopeSequence &s) {
        s.start();
        s.runStep();
        s.runStep();
        return s.runStep();
    };
    struct Case
    {
        const char *name;
        Run run;
        QString told;
        bool cancelled;
    };
    const Case cases[] = {
        {"finished", [&](SlopeSequence &s, RecordingSlopeHost &) {
             toCoarseScan(s);
             s.values = QVector<double>(19, 0.5);
             s.positions = QVector<double>(19, 1.0);
             for (int step = 4; step <= 7; ++step)
                 s.runStep();
             s.values = QVector<double>(49, 0.5);
             s.positions = QVector<double>(49, 1.0);
             return s.runStep();
         }, QString(), false},
        {"zero check failed", [&](SlopeSequence &s, RecordingSlopeHost &h) {
             h.processed = {0.9};
             return toCoarseScan(s);
         }, QString::fromUtf8("数据归零失败，请重新插拔光纤，再次进行采集"), false},
        {"zeroing move failed", [&](SlopeSequence &s, RecordingSlopeHost &h) {
             h.movesLeft = 0;
             h.moveFailure = QString::fromUtf8("移动平台未连接(电机通信端口：/dev/ttyS0)，请检查端口设置");
             SlopeStepResult r;
             EXPECT_EQ(s.start(), 0);
             r.error = s.startError;
             return r;
         }, QString::fromUtf8("平台移动失败，测量已停止：移动平台未连接(电机通信端口：/dev/ttyS0)，请检查端口设置"), false},
        {"folder dialog cancelled", [&](SlopeSequence &s, RecordingSlopeHost &h) {
             h.scanStart = SlopeStageHost::ScanStart::Cancelled;
             return toCoarseScan(s);
         }, QString::fromUtf8("未选择扫描文件夹，测量已取消"), true},
        {"scan refused", [&](SlopeSequence &s, RecordingSlopeHost &h) {
             h.scanStart = SlopeStageHost::ScanStart::Refused;
             h.scanRefusal = QString::fromUtf8("移动平台未就绪");
             return toCoarseScan(s);
         }, QString::fromUtf8("扫描未开始，测量已停止：移动平台未就绪"), false},
        {"coarse scan too short", [&](SlopeSequence &s, RecordingSlopeHost &) {
             toCoarseScan(s);
             s.values = QVector<double>(5, 0.5);
             s.positions = QVector<double>(5, 1.0);
             return s.runStep();
         }, QString::fromUtf8("粗扫数据不足，请重新测量"), false},
        {"scan abandoned", [&](SlopeSequence &s, RecordingSlopeHost &) {
             toCoarseScan(s);
             s.abandon();
             return SlopeStepResult();
         }, QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSlopeHost host;
        host.integration = 7000;
        host.flashes = 5;
        host.xenonBox = true;
        SlopeProject project;
        project.wavelength = 280;
        SlopeSequence sequence{host.hosts(), project};
        sequence.lowThreshold = 0.1;
        sequence.highThreshold = 1.0;
        const SlopeStepResult r = c.run(sequence, host);
        EXPECT_EQ(r.error, c.told);
        EXPECT_EQ(r.cancelled, c.cancelled);
        // The sequence had changed them; now they are the operator's again.
        EXPECT_TRUE(host.calls.contains("time 10000"));
        EXPECT_EQ(host.integration, 7000);
        EXPECT_EQ(host.flashes, 5);
        EXPECT_TRUE(host.xenonBox);
        EXPECT_FALSE(sequence.holdsSettings());
        EXPECT_EQ(sequence.sequenceStep == 8, QString(c.name) == "finished");
    }
}
