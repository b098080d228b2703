// What follows a measured frame, without a window: the follow-up decided by acquisition code and
// collection state (period samples skipped and written, time-sequence samples, scan points, kept
// spectra), the files it writes read back against hand-written text, the pipeline reporting it
// in its result, the colour and radiometry hand-over of a quantity, and the record of a spectrum
// stored without processing.
#include "measurement/AcquisitionFollowUp.h"
#include "measurement/MeasurementPipeline.h"
#include "measurement/ModeGathering.h"
#include "measurement/ReferenceSlots.h"
#include "TestSupport.h"
#include "app/WorkbenchCodes.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// The pages as a follow-up sees them, each call written down in order.
class RecordingPages : public FollowUpHost
{
public:
    // Read as a file path by period and sequence samples, but as a folder by a Raman scan point.
    QString periodPath;
    // In a run of one file, the sample with counter 1 writes the header and later ones add just
    // their row.
    int runCounter = 1;
    bool accumulate = false;
    bool firstSample = true;
    FollowUpScanPoint point;
    // Points to the fixture's list, which the pages and the files share, so the order of calls
    // across both hosts can be checked. It has to be set before the first follow-up, because the
    // overrides use it without a null check.
    QStringList *calls = nullptr;
    SpectrumRecord added;
    QString periodSavePath() const override { return periodPath; }
    int periodRunCounter() const override { return runCounter; }
    bool sequenceAccumulates(int) const override { return accumulate; }
    void sampleSequenceSpectrum(int state) override { *calls << QString("sample %1").arg(state); }
    bool sequenceFirstSample(int) const override { return firstSample; }
    FollowUpScanPoint scanPoint() const override { return point; }
    QVariant nextPlotColor() override { return QColor(1, 2, 3); }
    void addScanPointRecord(const SpectrumArraySet &, const SpectrumRecord &record, bool first) override
    {
        // The record is kept for the tests to inspect, and the next scan point overwrites it. The
        // flag is written as 1 for the first point and 0 for a later one.
        added = record;
        *calls << QString("point record %1").arg(first);
    }
};

// The live record and the window's state as the files read them.
class RecordingFiles : public SpectrumFileHost
{
public:
    int state = COLLECT_IDLE;
    // Together with y, these values show the number format of six significant digits: 1e-7 becomes
    // 1e-07, 0.1234567 becomes 0.123457 and 12345678 becomes 1.23457e+07.
    QVector<double> x{500.0, 502.5, 1e-7};
    QVector<double> y{1000.0, 0.1234567, 12345678.0};
    // Appears as the first column of a row when a period run goes into one file.
    QString counter = "7";
    // Each series holds its values first and then their times in seconds since the epoch.
    QList<FollowUpFileText::TimedSeries> series;
    QStringList *calls = nullptr;
    int collectState() const override { return state; }
    QString periodCounterText() const override { return counter; }
    QList<FollowUpFileText::TimedSeries> timeSeries(int) const override { return series; }
    void fileFailed(const QString &) override { *calls << "failed"; }
    void fileWritten() override { *calls << "written"; }
};

// A file that cannot be opened gives a text naming its path, which matches no expected content, so
// the failed comparison tells the reason itself.
QString textOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString("<missing %1>").arg(path);
    return QString::fromUtf8(file.readAll());
}

// Lists plain files sorted by name; subfolders are left out, so the size is the number of files
// written there.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The separate file of the live record above, as written by hand.
const char *const SeparateText = "波长,Count\n500,1000\n502.5,0.123457\n1e-07,1.23457e+07\n";

class AcquisitionFollowUpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both hosts write into the same list, and this has to happen before the hosts are used by
        // a run.
        pages.calls = &calls;
        files.calls = &calls;
        followUp.setHosts(pages, files);
        folder = TestSupport::makeTempDir("follow-up");
        pages.periodPath = QDir(folder).filePath("run.csv");
        record[RecordKey::Name] = "采集图谱";
        record[RecordKey::DataLength] = "3";
    }
    // Performs one follow-up and returns its decision, leaving the rest in detail. The state is
    // set in the file host as well as in the request, so the two agree. The request is a member,
    // so whatever a test set in it before, such as the skip count, stays in force over several
    // runs.
    FrameFollowUp run(int code, int state, bool raman = false)
    {
        files.state = state;
        request.code = code;
        request.collectState = state;
        request.raman = raman;
        // The live record's displayed list: counts on the wavelength axis.
        request.live.present = true;
        request.live.xAxisType = 1;
        request.live.x = files.x;
        request.live.y = files.y;
        return followUp.run(request, arrays, record, &detail);
    }
    RecordingPages pages;
    RecordingFiles files;
    QStringList calls;
    // One object serves all runs of a test, and it carries state between them: the number of the
    // next kept spectrum, whether a scan has begun and the time of the last row.
    AcquisitionFollowUp followUp;
    FollowUpRequest request;
    FollowUpDetail detail;
    SpectrumArraySet arrays;
    SpectrumRecord record;
    QString folder;
};

// ---- the decisions ----------------------------------------------------------------------------------

TEST_F(AcquisitionFollowUpTest, DecisionsByCodeAndState)
{
    // One row of the table: the inputs, then the decision and the details expected with it. The
    // number of files counts successful writes.
    struct Case
    {
        const char *what;
        int code, state;
        bool raman;
        int skip;
        bool accumulate;
        FrameFollowUp expected;
        // A period sample lowers the count by one until it reaches 0, and from then on samples are
        // written. The continuous case keeps its 3, as skipping belongs to period runs.
        int skipAfter;
        // True when the next period shot follows without waiting, which is so while samples remain
        // to be skipped: a count of 2 becomes 1 and is immediate, a count of 1 becomes 0 and is
        // not.
        bool immediate;
        int files;
        QStringList calls;
    };
    const Case cases[] = {
        {"period, two still skipped", CollectTaskSingle, COLLECT_PERIODIC, false, 2, false,
         FrameFollowUp::NextPeriodShot, 1, true, 0, {}},
        {"period, last skipped", CollectTaskSingle, COLLECT_PERIODIC, false, 1, false, FrameFollowUp::NextPeriodShot,
         0, false, 0, {}},
        {"period, written", CollectTaskSingle, COLLECT_PERIODIC, false, 0, false, FrameFollowUp::NextPeriodShot, 0,
         false, 1, {"written"}},
        {"period, Raman", CollectTaskSingle, COLLECT_PERIODIC, true, 0, false, FrameFollowUp::NextPeriodShot, 0, false,
         1, {"written"}},
        {"sequence kept in memory", CollectTaskSingle, COLLECT_INTENSITY_SERIES, false, 0, true,
         FrameFollowUp::NextSequenceSample, 0, false, 0, {}},
        {"sequence sampled then written", CollectTaskSingle, COLLECT_PEAK_SERIES, false, 0, false,
         FrameFollowUp::NextSequenceSample, 0, false, 1, {"sample 11", "written"}},
        {"scan point", CollectTaskSingle, COLLECT_SCAN_POINT, false, 0, false, FrameFollowUp::NextScanPoint, 0, false,
         2, {"point record 1", "written", "written"}},
        {"single shot", CollectTaskSingle, COLLECT_SINGLE, false, 0, false, FrameFollowUp::MarkPeaks, 0, false, 0, {}},
        {"idle single shot", CollectTaskSingle, COLLECT_IDLE, true, 0, false, FrameFollowUp::MarkPeaks, 0, false, 0, {}},
        {"continuous", CollectTaskContinuous, COLLECT_CONTINUOUS, false, 3, false, FrameFollowUp::RestartProgress, 3,
         false, 0, {}},
        {"kept", CollectTaskKeepAsRecord, COLLECT_SINGLE, false, 0, false, FrameFollowUp::KeepRecord, 0, false, 0, {}},
        {"kept in Raman", CollectTaskKeepAsRecord, COLLECT_SINGLE, true, 0, false, FrameFollowUp::None, 0, false, 0, {}},
        {"dark", CollectTaskDark, COLLECT_SINGLE, false, 0, false, FrameFollowUp::None, 0, false, 0, {}},
    };
    // The scan case writes two files, the point's own in this folder and a row in the summary file
    // named on the next line.
    pages.point = {0, 1, "scan", QUuid::createUuid(), folder};
    request.scanSummaryFile = QDir(folder).filePath("all.csv");
    // The sequence case that writes needs a sample to take its value from; without one it would
    // count as failed.
    files.series = {FollowUpFileText::TimedSeries{{1.5}, {1000.0}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The list is shared by all cases, so each has to start with an empty one for the exact
        // comparison below.
        calls.clear();
        request.periodSkipCount = c.skip;
        request.periodSingleFile = 1;
        pages.accumulate = c.accumulate;
        EXPECT_EQ(run(c.code, c.state, c.raman), c.expected);
        EXPECT_EQ(detail.periodSkipCount, c.skipAfter);
        EXPECT_EQ(detail.immediate, c.immediate);
        // In these cases the spectrum is kept exactly when the sequence accumulates in memory, and
        // then no file is written.
        EXPECT_EQ(detail.keepSpectrum, c.accumulate);
        EXPECT_EQ(detail.filesWritten, c.files);
        EXPECT_EQ(detail.filesFailed, 0);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(AcquisitionFollowUpTest, KeptSpectraAreNumberedFromOneWithTheNextColour)
{
    // The number comes from the follow-up object and the colour from the pages, which hand out the
    // same one each time. The second run therefore differs from the first in its name alone.
    run(CollectTaskKeepAsRecord, COLLECT_SINGLE);
    EXPECT_EQ(detail.keptItem.value(RecordKey::Name).toString(), QString("图谱1"));
    EXPECT_EQ(detail.keptItem.value(RecordKey::PlotColor).value<QColor>(), QColor(1, 2, 3));
    run(CollectTaskKeepAsRecord, COLLECT_SINGLE);
    EXPECT_EQ(detail.keptItem.value(RecordKey::Name).toString(), QString("图谱2"));
}

// ---- the files, read back ---------------------------------------------------------------------------

TEST_F(AcquisitionFollowUpTest, APeriodSampleOfSeparateFilesIsNamedByTheRunStart)
{
    request.periodSingleFile = 0;
    // A fixed time makes the 10-02-03 in the file names predictable.
    request.now = QDateTime(QDate(2024, 5, 1), QTime(10, 2, 3));
    for (bool raman : {false, true}) {
        SCOPED_TRACE(raman ? "Raman" : "not Raman");
        // A folder of its own for each pass, so that exactly one file is found in it.
        const QString sub = TestSupport::makeTempDir(raman ? "period-raman" : "period");
        pages.periodPath = QDir(sub).filePath("run.csv");
        run(CollectTaskSingle, COLLECT_PERIODIC, raman);
        // With separate files, the start of the run is taken from the request's time and handed
        // back in the detail.
        EXPECT_EQ(detail.periodStartTime, request.now);
        const QStringList names = filesIn(sub);
        ASSERT_EQ(names.size(), 1);
        // The Raman name lacks the dash after the stem of the chosen path. The digits at the end
        // differ from run to run, so they are matched by pattern.
        const QString stem = raman ? "run01-10-02-03_" : "run-01-10-02-03_";
        EXPECT_TRUE(QRegularExpression("^" + stem + "\\d{1,4}\\.csv$").match(names.first()).hasMatch())
            << names.first().toStdString();
        EXPECT_EQ(textOf(QDir(sub).filePath(names.first())), QString(SeparateText));
    }
}

TEST_F(AcquisitionFollowUpTest, APeriodRunOfOneFileAppendsCountedRowsUnderOneHeader)
{
    request.periodSingleFile = 1;
    const QDateTime before = QDateTime::currentDateTime();
    // A start one day back makes a renewed start time visible, since a renewed one could not equal
    // it.
    request.periodStartTime = before.addDays(-1);
    pages.runCounter = 1;
    run(CollectTaskSingle, COLLECT_PERIODIC);
    // One file for the run: the start time is not renewed.
    EXPECT_EQ(detail.periodStartTime, request.periodStartTime);
    // The time is taken from the writer and not from the test's clock, which could already show
    // the next second. It has to be read before the next run replaces it.
    const QString first = followUp.files().lastRowTime().toString("yyyy/MM/dd hh:mm:ss");
    pages.runCounter = 2;
    files.counter = "8";
    run(CollectTaskSingle, COLLECT_PERIODIC);
    const QString second = followUp.files().lastRowTime().toString("yyyy/MM/dd hh:mm:ss");
    // The header leaves an empty second column above the times of the rows. Header and rows end
    // with a comma, and the second sample adds no further header.
    EXPECT_EQ(textOf(pages.periodPath), QString("波长,,500,502.5,1e-07,\n"
                                                "7," + first + ",1000,0.123457,1.23457e+07,\n"
                                                "8," + second + ",1000,0.123457,1.23457e+07,\n"));
}

TEST_F(AcquisitionFollowUpTest, ASequenceSampleAppendsTheDialogsNewestValue)
{
    pages.periodPath = QDir(folder).filePath("series.csv");
    // The newest entry of the first series is written: 2.5, taken at second 1001. The second
    // series is empty and adds nothing to the row.
    files.series = {FollowUpFileText::TimedSeries{{1.5, 2.5}, {1000.0, 1001.0}},
                    FollowUpFileText::TimedSeries{{}, {}}};
    run(CollectTaskSingle, COLLECT_INTENSITY_SERIES);
    run(CollectTaskSingle, COLLECT_INTENSITY_SERIES);
    // Formatted in local time like the written row, so the expectation holds in any time zone.
    const QString stamp = QDateTime::fromSecsSinceEpoch(1001).toString("MM-dd hh:mm:ss");
    // The series did not change between the two runs, so the same row stands twice: each run
    // appends and does not look at what is already there.
    EXPECT_EQ(textOf(pages.periodPath), QString(stamp + ",2.5\n" + stamp + ",2.5\n"));
    // A dialog without a sample writes nothing and counts it as not written.
    files.series.clear();
    run(CollectTaskSingle, COLLECT_PEAK_SERIES);
    // The detail describes the latest run, so the two successful samples before it do not show
    // here.
    EXPECT_EQ(detail.filesFailed, 1);
}

TEST_F(AcquisitionFollowUpTest, AScanPointBecomesARecordWithItsOwnFileAndASummaryRow)
{
    const QUuid group = QUuid::createUuid();
    // Kept apart from the folder of the summary file, so that listing it finds the point's own
    // file alone.
    const QString scanFolder = TestSupport::makeTempDir("scan");
    pages.point = {0, 1, "scan/1", group, scanFolder};
    request.scanSummaryFile = QDir(folder).filePath("all.csv");
    request.periodSingleFile = 0;
    run(CollectTaskSingle, COLLECT_SCAN_POINT);
    // A reference to the record held by the pages. The second run below overwrites it, so these
    // checks have to come first.
    const SpectrumRecord &p = pages.added;
    EXPECT_EQ(p.value(RecordKey::Name).toString(), QString("DATA-scan/1-X0-Y1"));
    EXPECT_EQ(p.value(RecordKey::DataLength).toString(), QString("3"));
    EXPECT_EQ(p.value(RecordKey::Row).toString(), QString("1"));
    EXPECT_EQ(p.value(RecordKey::Column).toString(), QString("1"));
    EXPECT_EQ(p.value(RecordKey::IndexX).toInt(), 0);
    EXPECT_EQ(p.value(RecordKey::IndexY).toInt(), 1);
    EXPECT_EQ(p.value(RecordKey::GroupId).toUuid(), group);
    EXPECT_FALSE(p.value(RecordKey::Id).toUuid().isNull());
    EXPECT_EQ(p.value(RecordKey::PlotColor).value<QColor>(), QColor(1, 2, 3));
    const QStringList names = filesIn(scanFolder);
    ASSERT_EQ(names.size(), 1);
    // The slash in the scan's name stays in the record but becomes an underscore in the file name,
    // where it would otherwise separate folders.
    EXPECT_TRUE(QRegularExpression("^DATA-scan_1-X0-Y1_\\d{1,4}\\.csv$").match(names.first()).hasMatch())
        << names.first().toStdString();
    EXPECT_EQ(textOf(QDir(scanFolder).filePath(names.first())), QString(SeparateText));
    // Read now, because the second point replaces the time of the last row.
    const QString firstRow = followUp.files().lastRowTime().toString("yyyy/MM/dd hh:mm:ss");

    // The next point: no new group item, a summary row without a header; a Raman point's file
    // goes into the period folder.
    const QString periodFolder = TestSupport::makeTempDir("scan-raman");
    // Here the path is itself the folder that receives the Raman point's file.
    pages.periodPath = periodFolder;
    pages.point.indexX = 1;
    run(CollectTaskSingle, COLLECT_SCAN_POINT, true);
    // The calls were not cleared between the two runs, so the entry of the first point still leads
    // the list and that of the second follows later.
    EXPECT_EQ(calls.first(), "point record 1");
    EXPECT_TRUE(calls.contains("point record 0"));
    const QString secondRow = followUp.files().lastRowTime().toString("yyyy/MM/dd hh:mm:ss");
    // Both points share one summary file, whose single header comes from the first of them. Unlike
    // the period file, its rows have no counter column.
    EXPECT_EQ(textOf(request.scanSummaryFile), QString("波长,500,502.5,1e-07,\n"
                                                       + firstRow + ",1000,0.123457,1.23457e+07,\n"
                                                       + secondRow + ",1000,0.123457,1.23457e+07,\n"));
    // Still the one file of the first point, so the Raman point left nothing in the scan folder.
    EXPECT_EQ(filesIn(scanFolder).size(), 1);
    const QStringList ramanNames = filesIn(periodFolder);
    ASSERT_EQ(ramanNames.size(), 1);
    EXPECT_TRUE(ramanNames.first().startsWith("DATA-scan_1-X1-Y1_")) << ramanNames.first().toStdString();
}

TEST_F(AcquisitionFollowUpTest, AFileThatCannotBeWrittenIsToldAndCounted)
{
    // The folder named missing is not created, so the file cannot be opened for writing.
    pages.periodPath = QDir(folder).filePath("missing/run.csv");
    request.periodSingleFile = 1;
    run(CollectTaskSingle, COLLECT_PERIODIC);
    EXPECT_EQ(detail.filesFailed, 1);
    EXPECT_EQ(calls, QStringList{"failed"});
    // A failed write does not end the run: the decision is still to take the next period shot.
    EXPECT_EQ(run(CollectTaskSingle, COLLECT_PERIODIC), FrameFollowUp::NextPeriodShot);
}

// ---- through the pipeline ---------------------------------------------------------------------------

class PlainDevice : public MeasurementPipelineHost
{
public:
    int takePendingReference(const QVector<double> &) override { return RUNNING_MODE_SPECTROMETER; }
    DeviceGathering ratioDevices(const QVector<double> &) override { return DeviceGathering(); }
    DeviceGathering irradianceDevices(const QVector<double> &) override { return DeviceGathering(); }
    void joinSegments(QVector<double> &) override {}
};

TEST_F(AcquisitionFollowUpTest, ThePipelineReportsTheFollowUpOfItsLastFrame)
{
    ReferenceSlots references;
    ModeGathering gathering;
    PlainDevice device;
    MeasurementPipeline pipeline(references, gathering, device);
    // The pipeline gets the same recording hosts that the direct tests use.
    pipeline.setFollowUpHosts(pages, files);
    int sent = 0;
    QObject::connect(&pipeline, &MeasurementPipeline::followedUp, [&sent](const MeasurementResult &) { ++sent; });

    request.code = CollectTaskSingle;
    request.collectState = COLLECT_PERIODIC;
    request.periodSkipCount = 1;
    // A frame that was not measured has nothing to follow.
    MeasurementFrame empty;
    pipeline.measure(empty);
    // Even with a skip count waiting, an empty frame gives no decision, and the skip count in the
    // request is not what decides.
    EXPECT_EQ(pipeline.followUp(request).followUp, MeasurementResult::FollowUp::None);

    MeasurementFrame frame;
    frame.wavelengths = {500.0, 501.0, 502.0};
    frame.spectrum = {10.0, 20.0, 30.0};
    frame.code = CollectTaskSingle;
    frame.collectState = COLLECT_PERIODIC;
    pipeline.measure(frame);
    const MeasurementResult &result = pipeline.followUp(request);
    EXPECT_EQ(result.followUp, MeasurementResult::FollowUp::NextPeriodShot);
    // The single skipped sample is used up, 1 to 0, so the next shot is no longer immediate.
    EXPECT_EQ(result.followUpDetail.periodSkipCount, 0);
    EXPECT_FALSE(result.followUpDetail.immediate);
    // The signal was sent for the empty frame too, one for each of the two followUp calls so far.
    EXPECT_EQ(sent, 2);

    // The measured frame stays available, so a second follow-up with another code works on it
    // without measuring again.
    request.code = CollectTaskKeepAsRecord;
    EXPECT_EQ(pipeline.followUp(request).followUp, MeasurementResult::FollowUp::KeepRecord);
}

// ---- the hand-over of a quantity ------------------------------------------------------------------

TEST(QuantityHandOver, ColourAndRadiometryByModeAndQuantity)
{
    const QVector<double> x{400.0, 500.0, 600.0, 700.0};
    // One row of the table: a mode and a quantity over the four wavelengths of x, then what should
    // be handed on. The peak is a wavelength, and 0 stands where no radiometry is handed over.
    struct Case
    {
        const char *what;
        int mode;
        QVector<double> quantity;
        // Colour needs a mode that has one and a quantity that is not flat. Radiometry needs its
        // own mode and one value for each wavelength, so two values on four wavelengths give
        // colour without radiometry, and a flat quantity gives the reverse.
        bool colour, radiometry;
        double peak;
    };
    const Case cases[] = {
        {"transmittance", RUNNING_MODE_TRANSMISSION, {1.0, 3.0, 2.0, 3.0}, true, false, 0.0},
        {"flat transmittance", RUNNING_MODE_TRANSMISSION, {2.0, 2.0, 2.0, 2.0}, false, false, 0.0},
        {"empty", RUNNING_MODE_REFLECTION, {}, false, false, 0.0},
        {"spectrometer", RUNNING_MODE_SPECTROMETER, {1.0, 3.0, 2.0, 3.0}, false, false, 0.0},
        {"Raman", RUNNING_MODE_RAMAN, {1.0, 3.0, 2.0, 3.0}, false, false, 0.0},
        // The first of two equal maxima names the peak.
        {"radiometry", RUNNING_MODE_RADIOMETRY, {1.0, 3.0, 2.0, 3.0}, true, true, 500.0},
        {"flat radiometry", RUNNING_MODE_RADIOMETRY, {0.0, 0.0, 0.0, 0.0}, false, true, 400.0},
        {"radiometry off the axis", RUNNING_MODE_RADIOMETRY, {1.0, 3.0}, true, false, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QuantityHandOver to = FrameArrays::handOverOf(c.mode, x, c.quantity);
        EXPECT_EQ(to.colour, c.colour);
        EXPECT_EQ(to.radiometry, c.radiometry);
        // The peak is the wavelength at the first maximum: 3.0 stands at 500 and 700, so 500 is
        // taken. In the flat case all values are equal, and the first wavelength, 400, results.
        EXPECT_EQ(to.peakWavelength, c.peak);
    }
}

// ---- a spectrum stored unprocessed ----------------------------------------------------------------

TEST(UnprocessedAcquisition, TheRecordStatesTheControlsAndTheArraysTakeTheAxisAsItCame)
{
    UnprocessedFrame frame;
    // Both values divide 1e7 without a remainder, so the reciprocals below can be compared
    // exactly.
    frame.x = {500.0, 800.0};
    frame.spectrum = {7.0, 8.5};
    frame.softAverage = 3;
    frame.laserLevel = 40;
    frame.integrationValue = 150;
    frame.scanIndexX = 2;
    frame.scanIndexY = 5;
    frame.time = QDateTime(QDate(2024, 5, 1), QTime(10, 2, 3));
    const MeasurementResult r = FrameArrays::unprocessedAcquisition(frame);
    const SpectrumRecord &record = r.record;
    EXPECT_EQ(record.value(RecordKey::Name).toString(), QString("采集图谱"));
    // Checked first, because reading a missing key would also give an empty text and the next line
    // would pass without the entry.
    ASSERT_TRUE(record.contains("color"));
    EXPECT_EQ(record.value("color").toString(), QString());
    EXPECT_EQ(record.value(RecordKey::DataLength).toString(), QString("2"));
    EXPECT_EQ(record.value(RecordKey::AverageNumber).toString(), QString("3"));
    // The frame above sets no laser wavelength, and the record states 0 for it.
    EXPECT_EQ(record.value(RecordKey::LaserLength).toString(), QString("0"));
    EXPECT_EQ(record.value(RecordKey::LaserLevel).toString(), QString("40"));
    EXPECT_EQ(record.value(RecordKey::IntgrTime).toString(), QString("150"));
    // The original and processed lengths equal the data length, since nothing is cut or resampled.
    EXPECT_EQ(record.value(RecordKey::OrgLength).toString(), QString("2"));
    EXPECT_EQ(record.value(RecordKey::PreLength).toString(), QString("2"));
    // Both dates come from the frame's time and not from the clock, which is why they can be
    // compared with fixed text.
    EXPECT_EQ(record.value(RecordKey::ModifyDate).toString(), QString("2024-05-01 10:02:03"));
    EXPECT_EQ(record.value(RecordKey::CreateDate).toString(), QString("2024-05-01 10:02:03"));
    EXPECT_EQ(record.value(RecordKey::IndexX).toInt(), 2);
    EXPECT_EQ(record.value(RecordKey::IndexY).toInt(), 5);
    // The record is handed over without an id.
    EXPECT_FALSE(record.contains(RecordKey::Id));

    const SpectrumArraySet &a = r.arrays;
    // 1e7 / 500 = 20000 and 1e7 / 800 = 12500.
    const QVector<double> reciprocal{20000.0, 12500.0}; // 1e7 / x
    const QVector<double> zeros{0.0, 0.0};
    // The axis is stored unchanged as wavenumbers, and its reciprocal goes into both the
    // wavelengths and the Raman shifts.
    EXPECT_EQ(a.wavenumbers, frame.x);
    EXPECT_EQ(a.processedWavenumbers, frame.x);
    EXPECT_EQ(a.wavelengths, reciprocal);
    EXPECT_EQ(a.ramanShifts, reciprocal);
    // The dark arrays are zeros of the spectrum's length, which is consistent with the subtracted
    // spectrum being equal to the raw one.
    EXPECT_EQ(a.darkSpectra, zeros);
    EXPECT_EQ(a.rawSpectra, frame.spectrum);
    EXPECT_EQ(a.darkSubtractedSpectra, frame.spectrum);
    // The processed axes take x as it came, not the reciprocal used for their unprocessed
    // counterparts.
    EXPECT_EQ(a.processedWavelengths, frame.x);
    EXPECT_EQ(a.processedRamanShifts, frame.x);
    EXPECT_EQ(a.resampledDarkSpectra, zeros);
    EXPECT_EQ(a.resampledSpectra, frame.spectrum);
    EXPECT_EQ(a.processedSpectra, frame.spectrum);
}

} // namespace
