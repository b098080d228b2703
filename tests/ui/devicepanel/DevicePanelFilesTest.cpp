// The device panel's files: the five text layouts, the automatic file names, the separate,
// appended, periodic and time-series spectrum files, the output folders of a continuous run, the
// colour files and the start of the fast-save writer.
#include "app/ConfigManager.h"
#include "DevicePanelProbe.h"
#include "ui/devicepanel/DevicePanel.h"
#include "DeviceSessionProbe.h"
#include "measurement/MeasurementHub.h"
#include "PanelHookHosts.h"
#include "acquisition/Fastsave.h"
#include "measurement/AcquisitionThreadHost.h"
#include "measurement/FollowUpFileText.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"
#include "TestSupport.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "records/DataSource.h"
#include "records/RecordQuantity.h"
#include "measurement/FrameFollowUpRunner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <memory>

namespace {

// A missing file and an empty one both come back as an empty string, so a test that compares
// contents fails on a missing file instead of stopping.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Gives bare names, without the folder, sorted by name. Subfolders are left out, so the folders of
// a continuous run have to be listed one by one.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

// ---- the layouts as plain text ----------------------------------------------------------------

TEST(FollowUpFileText, CaptionsByXUnit)
{
    EXPECT_EQ(FollowUpFileText::xCaption(2), "拉曼位移,");
    EXPECT_EQ(FollowUpFileText::xCaption(0), "像素,");
    EXPECT_EQ(FollowUpFileText::xCaption(3), "波数,");
    EXPECT_EQ(FollowUpFileText::xCaption(1), "波长,");
    // A unit number with no caption of its own falls back to the wavelength caption. The comma
    // belongs to the caption, so the next cell can be joined on directly.
    EXPECT_EQ(FollowUpFileText::xCaption(9), "波长,");
}

TEST(FollowUpFileText, SpectrumLayouts)
{
    EXPECT_EQ(FollowUpFileText::separateSpectrum("拉曼位移,", {100.5, 200}, {1.5e-05, 65535}),
              "拉曼位移,Count\n100.5,1.5e-05\n200,65535\n");
    // Numbers keep six significant digits, so 400.123 is written in full and 1234567 becomes
    // 1.23457e+06.
    EXPECT_EQ(FollowUpFileText::appendedSpectrumHeader("波长,", {400.123, 1234567}, false), "波长,400.123,1.23457e+06,\n");
    // The flag adds an empty cell after the caption. Periodic rows begin with two cells, counter
    // and time, and without the extra cell each x value would stand one column too far left.
    EXPECT_EQ(FollowUpFileText::appendedSpectrumHeader("波长,", {1, 2}, true), "波长,,1,2,\n");
    const QDateTime t(QDate(2024, 5, 1), QTime(10, 2, 3));
    EXPECT_EQ(FollowUpFileText::appendedSpectrumRow(t, {7, 8.25}), "2024/05/01 10:02:03,7,8.25,\n");
    EXPECT_EQ(FollowUpFileText::appendedSpectrumRow(t, {7}, "12"), "12,2024/05/01 10:02:03,7,\n");
}

TEST(FollowUpFileText, TimeSeriesRowTakesTheLastSeriesWithData)
{
    // The stamp is in seconds, made from a local date and time. The row prints local time again,
    // so the expected text holds in any time zone.
    const double stamp = QDateTime(QDate(2024, 5, 1), QTime(10, 2, 3)).toMSecsSinceEpoch() / 1000.0;
    const double later = stamp + 62;
    using S = FollowUpFileText::TimedSeries;
    EXPECT_EQ(FollowUpFileText::timeSeriesRow({}), "");
    // The second series is empty, so the row falls back to the first one and takes its last point:
    // value 2 at the stamp, not value 1 from a second earlier.
    EXPECT_EQ(FollowUpFileText::timeSeriesRow({S{{1, 2}, {stamp - 1, stamp}}, S{{}, {}}}), "05-01 10:02:03,2\n");
    // Both series have data, so the later one in the list wins. Its point lies 62 seconds after
    // 10:02:03, which prints as 10:03:05.
    EXPECT_EQ(FollowUpFileText::timeSeriesRow({S{{1, 2}, {stamp - 1, stamp}}, S{{3.5}, {later}}}), "05-01 10:03:05,3.5\n");
    // Values without times do not count.
    EXPECT_EQ(FollowUpFileText::timeSeriesRow({S{{1}, {}}}), "");
}

TEST(FollowUpFileText, ColourLayouts)
{
    QVariantMap results;
    // The map sorts by key, so the number at the start of each key sets the column order, whatever
    // the order of insertion.
    results["1:测量标准："] = QVariantList{QString("CIE 1931")};
    results["3:XYZ"] = QVariantList{95.04712, 100.0, 108.883};
    results["4:CCT"] = QVariantList{6504};
    EXPECT_EQ(FollowUpFileText::colourHeader(results, false, false), "1:测量标准：,3:XYZ,4:CCT,\n");
    EXPECT_EQ(FollowUpFileText::colourHeader(results, true, true), "序号,1:测量标准：,3:XYZ,4:CCT,温度(℃),\n");
    // Several values of one result share a cell, joined by ": " because a comma would split the
    // column. Fractional numbers get two decimals (95.04712 becomes 95.05), while the integer 6504
    // and text stay as they are.
    EXPECT_EQ(FollowUpFileText::colourRow(results, false, 0.0), "CIE 1931,95.05: 100.00: 108.88,6504,\n");
    // The float 23.4f is really about 23.3999996, yet the cell must read 23.4. The sample counter
    // goes in front, under the header's extra first column.
    EXPECT_EQ(FollowUpFileText::colourRow(results, true, 23.4f, "7"), "7,CIE 1931,95.05: 100.00: 108.88,6504,23.4,\n");
    // With one result per line there are no columns to keep aligned, so the values are joined by
    // ", " here.
    EXPECT_EQ(FollowUpFileText::colourPerResult(results, false, 0.0),
              "1:测量标准：,CIE 1931\n3:XYZ,95.05, 100.00, 108.88\n4:CCT,6504\n");
    // The temperature is not cut to two decimals like the results: -5.125 keeps all three.
    EXPECT_EQ(FollowUpFileText::colourPerResult(results, true, -5.125),
              "1:测量标准：,CIE 1931\n3:XYZ,95.05, 100.00, 108.88\n4:CCT,6504\n温度(℃),-5.125\n");
    // A single value that is not a list is one value.
    EXPECT_EQ(FollowUpFileText::colourValueTexts(QVariant(2.0)), QStringList({"2.00"}));
}

// ---- the panel's files ------------------------------------------------------------------------

class DevicePanelFilesTest : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        // The settings sandbox comes first because the save folder and the axis type are put into
        // its store before the panel is built.
        sandbox = std::make_unique<SettingsSandbox>("panelfiles");
        Prompter::setInstance(&prompter);
        dir = TestSupport::makeTempDir("panelfiles");
        sandbox->store()->setFastSavePath(dir);
        // Axis type 1 gives the wavelength caption that the expected file texts below begin with.
        sandbox->store()->setXAxisType(1);
        panel = std::make_unique<DevicePanel>();
        panel->skipStartupScan();
        DevicePanel &p = *panel;
        // Single collection is the base state. Tests of periodic, continuous and time-series files
        // switch to their own state before saving.
        p.workbenchState().setCollectState(COLLECT_SINGLE);
        hookHosts.install(*panel);
        // The hooks are filled in after the install, and some tests replace or clear them later.
        // That works only as long as the hosts look them up in this object at the time of the
        // call.
        hooks.countSavedFrame = [this] { ++saved; };
        // The files are written from the live record of the store the panel's frames go to.
        store = std::make_unique<DataSource>(p.workbenchState());
        DevicePanelProbe::attachRecordStore(p, store.get());
        // The processed list is shown (and written) unless a test says otherwise.
        p.workbenchState().setDisplayMode(DISPLAY_PROCESSED);
        choose();
        // The path is read at each call, so a test can set periodPath after SetUp and still have
        // it used.
        hooks.periodSavePath = [this] { return periodPath; };
        // The counter is fixed, so periodic rows must begin with "5,".
        hooks.periodCounterText = [] { return QString("5"); };
        hooks.colourResults = [this] { return colours; };
        hooks.windowShowTip = [this](const QString &text, int) { tips << text; };
        colours["1:测量标准："] = QVariantList{QString("CIE 1931")};
        colours["3:XYZ"] = QVariantList{1.0, 2.0, 3.0};
    }
    void TearDown() override
    {
        // The panel lets go of the record store before it is destroyed. The check covers a SetUp
        // that ended before the panel was built.
        if (panel)
            DevicePanelProbe::attachRecordStore(*panel, nullptr);
        panel.reset();
        Prompter::setInstance(nullptr);
        SimulatedSdkFixture::TearDown();
        // The sandbox goes last, so the panel and the SDK fixture are taken down while the test
        // settings are still in place.
        sandbox.reset();
    }

    std::unique_ptr<SettingsSandbox> sandbox;
    ScriptedPrompter prompter;
    PanelHooks hooks;
    // Must stay declared after hooks, because members are initialised in order of declaration and
    // this one is built on it.
    PanelHookHosts hookHosts{hooks};
    std::unique_ptr<DevicePanel> panel;
    QString dir;
    // 0 writes a file per spectrum, 1 appends rows to one file. The runner sees a change only
    // after choose(), which putLive() also calls.
    int fileMode = 0;
    bool autoSave = true;
    int saved = 0;
    QVector<double> liveX{100, 200, 300};
    QVector<double> liveY{1, 2, 3};
    // What the live record says its processed list holds (the measurement's text), and the
    // pixels of it that hold no measurement.
    QString liveUnit = "Intensity";
    QVector<int> unmeasured;
    // The clip reaches the panel through putLive(), so it has to be set before the save that
    // should use it.
    bool clip = false;
    double clipStart = 0, clipEnd = 0;
    std::unique_ptr<DataSource> store;

    // The live record as a frame leaves it: its raw list the counts liveY + 1000, its processed
    // list liveY, and the export clip in force.
    void putLive()
    {
        SpectrumArraySet a;
        a.wavelengths = a.processedWavelengths = liveX;
        a.processedSpectra = liveY;
        // The offset of 1000 shows in a file which list was written: the pixel at 100 reads 1 from
        // the processed list and 1001 from the others.
        for (double v : liveY)
            a.rawSpectra << v + 1000;
        a.darkSubtractedSpectra = a.rawSpectra;
        SpectrumRecord r;
        r[RecordKey::Name] = "采集图谱";
        r[RecordKey::YUnit] = liveUnit;
        RecordQuantity::keepUnmeasured(r, unmeasured);
        // The store is emptied first, so the live record is the only one and a second save in the
        // same test cannot pick up older values.
        store->clear();
        store->append(a, r);
        choose();
        // The settings are copied, changed and put back whole, so writer settings other than the
        // clip keep their values.
        WriterSettings writers = panel->workbenchState().writerSettings();
        writers.exportXClipEnabled = clip;
        writers.exportXClipStart = clipStart;
        writers.exportXClipEnd = clipEnd;
        panel->workbenchState().setWriterSettings(writers);
    }
    // The record page's saving choices, as the runner holds them.
    void choose()
    {
        // This is a reference to the runner's own choices, so the assignments take effect at once.
        FollowUpChoices &saving = panel->measurementStack().followUpRunner().choices();
        saving.autoSaving = autoSave;
        saving.saveFileLayout = fileMode;
    }
    bool save(int mode, const QString &path, bool header)
    {
        // The record is rebuilt for each save, so a test only has to change liveY, liveUnit or the
        // clip between two calls. The header argument matters for appended files; separate files
        // carry their header line even when it is false.
        putLive();
        return panel->saveSpectrumCsv(mode, path, header);
    }
    // What a processing pass does with an automatic file: name it, write it, then the colour file.
    void saveLikeThePipeline(DevicePanel &p)
    {
        putLive();
        // Naming comes first because the path, the layout and the header flag of the write all
        // come from it. The colour file follows last and is expected under the same number as the
        // spectrum just written.
        const DevicePanel::FastSaveFile file = p.nextFastSaveFile();
        p.saveSpectrumCsv(file.mode, file.path, file.header);
        p.measurementHub().saveColourFile();
    }
    QString periodPath;
    QVariantMap colours;
    QStringList tips;
};

TEST_F(DevicePanelFilesTest, SeparateFilesAreNumberedWithATagAndColourFilesFollowTheirNumbers)
{
    for (int i = 0; i < 3; ++i)
        saveLikeThePipeline(*panel);
    // The base name is one time stamp down to the second, shared by the whole run; only the number
    // and the tag differ from file to file.
    const QString base = QFileInfo(DeviceSessionProbe::fastSaveBasePath(panel->session())).completeBaseName();
    ASSERT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d$").match(base).hasMatch())
        << qPrintable(base);
    const QStringList files = filesIn(dir);
    // Three spectra and three colour files.
    ASSERT_EQ(files.size(), 6);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(files.contains(QString("%1_color_%2.csv").arg(base).arg(i)));
        // The tag of one to four digits cannot be predicted, so the name is matched by pattern,
        // and exactly one file must exist for each number.
        const QRegularExpression spectrum(QString("^%1_%2_\\d{1,4}\\.csv$").arg(base).arg(i));
        EXPECT_EQ(files.filter(spectrum).size(), 1) << i;
        const QString name = files.filter(spectrum).value(0);
        EXPECT_EQ(readText(dir + '/' + name), "波长,Count\n100,1\n200,2\n300,3\n");
    }
    EXPECT_EQ(readText(dir + '/' + base + "_color_1.csv"), "1:测量标准：,CIE 1931\n3:XYZ,1.00, 2.00, 3.00\n");
    // Only spectra count as saved frames: six files were written, but the count is 3.
    EXPECT_EQ(saved, 3);
    EXPECT_EQ(DeviceSessionProbe::fastSaveCounter(panel->session()), 3);
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

TEST_F(DevicePanelFilesTest, OneFileHasOneHeaderAndATimedRowPerSpectrum)
{
    fileMode = 1;
    for (int i = 0; i < 3; ++i) {
        // The first value runs 0, 1, 2, so the rows can be checked for order as well as for
        // number.
        liveY = {double(i), 2, 3};
        saveLikeThePipeline(*panel);
    }
    const QString path = DeviceSessionProbe::fastSaveBasePath(panel->session());
    const QStringList lines = readText(path).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "波长,100,200,300,");
    const QRegularExpression row("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d,(\\d),2,3,$");
    for (int i = 0; i < 3; ++i) {
        const QRegularExpressionMatch m = row.match(lines[i + 1]);
        ASSERT_TRUE(m.hasMatch()) << qPrintable(lines[i + 1]);
        EXPECT_EQ(m.captured(1).toInt(), i);
    }
    // The first 19 characters are the date and time cell. It must equal the time the panel
    // remembers for its last row.
    EXPECT_EQ(lines[3].left(19), DevicePanelProbe::lastSpectrumRowTime(*panel).toString("yyyy/MM/dd hh:mm:ss"));
    // The colour rows go to "_color.csv" with one header.
    const QString colour = path.left(path.size() - 4) + "_color.csv";
    EXPECT_EQ(readText(colour), "1:测量标准：,3:XYZ,\nCIE 1931,1.00: 2.00: 3.00,\nCIE 1931,1.00: 2.00: 3.00,\n"
                                "CIE 1931,1.00: 2.00: 3.00,\n");
    EXPECT_EQ(saved, 3);
}

TEST_F(DevicePanelFilesTest, PeriodicRowsCarryTheSampleCounter)
{
    panel->workbenchState().setCollectState(COLLECT_PERIODIC);
    periodPath = dir + "/period.csv";
    // Only the first write asks for the header; the second must add a row beneath it without
    // repeating it.
    save(1, periodPath, true);
    save(1, periodPath, false);
    const QStringList lines = readText(periodPath).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "波长,,100,200,300,");
    EXPECT_TRUE(lines[1].startsWith("5,")) << qPrintable(lines[1]);
    EXPECT_TRUE(lines[2].endsWith(",1,2,3,"));

    // Colour files of a periodic run: one appended file, or one per sample named by the start.
    panel->files().setPeriodLayout(true, panel->files().periodSamplesToSkip());
    panel->workbenchState().setShowDeviceTemperature(true);
    panel->workbenchState().setDeviceTemperature(23.5f);
    // In a periodic run the colour file takes its name from the period path, period.csv giving
    // period-color.csv, and not from the fast-save base name.
    panel->measurementHub().saveColourFile();
    panel->measurementHub().saveColourFile();
    EXPECT_EQ(readText(dir + "/period-color.csv"), "序号,1:测量标准：,3:XYZ,温度(℃),\n"
                                                   "5,CIE 1931,1.00: 2.00: 3.00,23.5,\n"
                                                   "5,CIE 1931,1.00: 2.00: 3.00,23.5,\n");
    // Only the layout flag changes; the number of samples to skip is handed back as it was.
    panel->files().setPeriodLayout(false, panel->files().periodSamplesToSkip());
    // A fixed start makes the name predictable: day, hour, minute and second give "01-10-02-03".
    DevicePanelProbe::setPeriodStart(*panel, QDateTime(QDate(2024, 5, 1), QTime(10, 2, 3)));
    panel->measurementHub().saveColourFile();
    EXPECT_EQ(readText(dir + "/period-01-10-02-03-color.csv"),
              "1:测量标准：,CIE 1931\n3:XYZ,1.00, 2.00, 3.00\n温度(℃),23.5\n");
}

TEST_F(DevicePanelFilesTest, TheHundredAndFirstFileOfAContinuousRunGoesToANewFolder)
{
    panel->workbenchState().setCollectState(COLLECT_CONTINUOUS);
    int made = 0;
    // The clock moves on one second per reading. The folders must end in 03 and 04, which shows it
    // is read once per new folder; one reading per file would put the second folder at 10:03:43.
    DevicePanelProbe::setFileClock(*panel, [&made] { return QDateTime(QDate(2024, 5, 1), QTime(10, 2, 3)).addSecs(made++); });
    for (int i = 0; i < 101; ++i) {
        ASSERT_TRUE(save(0, dir + QString("/run_%1.csv").arg(i), false));
    }
    // Files 0 to 99 fill the first folder, and run_100 is the first in the second.
    EXPECT_EQ(filesIn(dir + "/2024-05-01_10-02-03").size(), 100);
    const QStringList second = filesIn(dir + "/2024-05-01_10-02-04");
    ASSERT_EQ(second.size(), 1);
    EXPECT_TRUE(second[0].startsWith("run_100_"));
    EXPECT_EQ(saved, 101);

    // A folder that cannot be made is not used: nothing written, nothing counted, told once.
    QFile blocker(dir + "/blocked");
    // A plain file now stands where a folder is needed, so no output folder can be made beneath
    // it.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(save(0, dir + "/blocked/x_0.csv", false));
    EXPECT_FALSE(save(0, dir + "/blocked/x_1.csv", false));
    EXPECT_EQ(saved, 101);
    // Both failures are counted, but the operator gets a single tip.
    EXPECT_EQ(panel->files().failedFiles(), 2);
    EXPECT_EQ(tips.size(), 1);
}

// Values that are no measurements are written "NaN" in both layouts (inside the clip too), and
// the operator is told once a run.
TEST_F(DevicePanelFilesTest, UnmeasuredValuesAreWrittenNaNAndToldOnce)
{
    liveUnit = "TRANSMITTANCE";
    // Index 1 is the pixel at 200.
    unmeasured = {1};
    ASSERT_TRUE(save(0, dir + "/nan.csv", false));
    EXPECT_EQ(readText(dir + '/' + filesIn(dir).value(0)), "波长,Transmittance(%)\n100,1\n200,NaN\n300,3\n");
    ASSERT_TRUE(save(1, dir + "/nan-rows.txt", true));
    const QStringList lines = readText(dir + "/nan-rows.txt").split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(",1,NaN,3,")) << qPrintable(lines[1]);
    // The clip keeps the mark on its pixel.
    clip = true;
    // The clip drops the pixel at 100, so the one at 200 moves from index 1 to index 0. The mark
    // has to move with it, or NaN would land on 300.
    clipStart = 150;
    clipEnd = 300;
    ASSERT_TRUE(save(1, dir + "/nan-clip.txt", true));
    EXPECT_TRUE(readText(dir + "/nan-clip.txt").split('\n').value(1).endsWith(",NaN,3,"));
    // Three files with NaN were written, and only one tip speaks of it.
    EXPECT_EQ(tips.filter("NaN").size(), 1) << qPrintable(tips.join(" | "));
}

TEST_F(DevicePanelFilesTest, TheExportClipCutsBothLayouts)
{
    liveX.clear();
    liveY.clear();
    for (double x = 100; x <= 3500; x += 100) {
        liveX << x;
        liveY << x / 100;
    }
    clip = true;
    // Both ends of the clip are kept: of the 35 points from 100 to 3500, the 30 from 200 to 3100
    // remain.
    clipStart = 200;
    clipEnd = 3100;
    ASSERT_TRUE(save(0, dir + "/clip.csv", false));
    const QString separate = readText(dir + '/' + filesIn(dir).value(0));
    QStringList expected{"波长,Count"};
    for (int x = 200; x <= 3100; x += 100)
        expected << QString("%1,%2").arg(x).arg(x / 100);
    EXPECT_EQ(separate, expected.join('\n') + '\n');
    ASSERT_TRUE(save(1, dir + "/clip-rows.txt", true));
    const QStringList lines = readText(dir + "/clip-rows.txt").split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    QString header = "波长,";
    QString values;
    for (int x = 200; x <= 3100; x += 100) {
        header += QString::number(x) + ',';
        values += QString::number(x / 100) + ',';
    }
    EXPECT_EQ(lines[0], header);
    // The row starts with the time of writing, which is not known beforehand, so only its end is
    // compared.
    EXPECT_TRUE(lines[1].endsWith(',' + values)) << qPrintable(lines[1]);
}

// A file says in its header what the values of the list it holds are, as the live record says
// it, whatever mode runs when it is written: the processed list its kept quantity, the raw and
// dark-subtracted lists counts; in the count modes the header stays as it always was.
TEST_F(DevicePanelFilesTest, TheHeaderNamesTheQuantityOfTheListWrittenNotTheRunningMode)
{
    const struct { const char *kept; int display; const char *quantity; } cases[] = {
        { "Intensity", DISPLAY_PROCESSED, "Count" },
        { "TRANSMITTANCE", DISPLAY_PROCESSED, "Transmittance(%)" },
        { "TRANSMITTANCE", DISPLAY_RAW, "Count" },
        { "REFLECTANCE", DISPLAY_PROCESSED, "Reflectance(%)" },
        { "REFLECTANCE", DISPLAY_DARK_SUBTRACTED, "Count" },
        { "ABSORBANCE", DISPLAY_PROCESSED, "Absorbance" },
        { "IRRADIANCE", DISPLAY_PROCESSED, "Irradiance" },
    };
    const int modes[] = {RUNNING_MODE_SPECTROMETER, RUNNING_MODE_TRANSMISSION, RUNNING_MODE_ABSORBANCE,
                         RUNNING_MODE_RADIOMETRY};
    int n = 0;
    for (const auto &c : cases) {
        // Each kept quantity is tried under each running mode, 28 saves of each layout. A header
        // taken from the mode instead of the record would fail here.
        for (int mode : modes) {
            SCOPED_TRACE(std::string(c.kept) + " display " + std::to_string(c.display) + " mode " + std::to_string(mode));
            panel->workbenchState().chooseRunningMode(mode);
            panel->workbenchState().setDisplayMode(c.display);
            liveUnit = c.kept;
            // A folder per combination leaves one file in it when the separate file is looked up,
            // so its random tag does not matter.
            const QString sub = dir + QString("/case%1").arg(n++);
            ASSERT_TRUE(QDir().mkpath(sub));
            ASSERT_TRUE(save(0, sub + "/one.csv", false));
            const QString values = c.display == DISPLAY_PROCESSED ? "100,1\n200,2\n300,3\n" : "100,1001\n200,1002\n300,1003\n";
            const QString separate = readText(sub + '/' + filesIn(sub).value(0));
            EXPECT_EQ(separate, QString("波长,%1\n").arg(c.quantity) + values);
            ASSERT_TRUE(save(1, sub + "/rows.txt", true));
            const QString header = readText(sub + "/rows.txt").split('\n').value(0);
            // The appended header names the quantity after the caption, as in "波长
            // Absorbance,100,200,300,", but leaves out "Count".
            const QString expected = QString(c.quantity) == "Count" ? QString("波长,100,200,300,")
                                                                    : QString("波长 %1,100,200,300,").arg(c.quantity);
            EXPECT_EQ(header, expected);
        }
    }
}

TEST_F(DevicePanelFilesTest, TimeSeriesRowsComeFromTheDialogOfTheState)
{
    QList<FollowUpFileText::TimedSeries> series;
    int askedState = 0;
    // Notes the collect state it is asked for, so the test can tell that each kind of series asks
    // for its own source.
    hooks.timeSeriesSource = [&](int s) {
        askedState = s;
        return series;
    };
    panel->workbenchState().setCollectState(COLLECT_INTENSITY_SERIES);
    const QString path = dir + "/series.csv";
    // With no series the row text is empty. The save then reports failure, creates no file and
    // counts nothing.
    EXPECT_FALSE(save(1, path, true));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(askedState, COLLECT_INTENSITY_SERIES);

    const double stamp = QDateTime(QDate(2024, 5, 1), QTime(10, 2, 3)).toMSecsSinceEpoch() / 1000.0;
    series = {FollowUpFileText::TimedSeries{{4.5}, {stamp}}};
    panel->workbenchState().setCollectState(COLLECT_PEAK_SERIES);
    EXPECT_TRUE(save(1, path, true));
    EXPECT_EQ(askedState, COLLECT_PEAK_SERIES);
    // A header was asked for, yet a time-series file holds only its rows.
    EXPECT_EQ(readText(path), "05-01 10:02:03,4.5\n");
    EXPECT_EQ(saved, 1);

    // Without a provider nothing is written.
    hooks.timeSeriesSource = nullptr;
    EXPECT_FALSE(save(1, path, true));
    EXPECT_EQ(saved, 1);
}

TEST_F(DevicePanelFilesTest, AnEmptyFastSaveFolderIsToldOnceAndNothingIsWrittenOrStarted)
{
    sandbox->store()->setFastSavePath(QString());
    // An external trigger would normally start the writer, so it is the empty folder that keeps it
    // from running here.
    panel->workbenchState().setTriggerMode(TriggerExternal);
    panel->files().startFastSaveThread();
    for (int i = 0; i < 2; ++i) {
        const DevicePanel::FastSaveFile file = panel->nextFastSaveFile();
        EXPECT_TRUE(file.path.isEmpty());
    }
    panel->measurementHub().saveColourFile();
    // The start, two requests for a name and the colour file all meet the empty folder, but one
    // prompt covers all four.
    EXPECT_EQ(prompter.texts(), QStringList({"快速保存路径为空"}));
    EXPECT_EQ(prompter.titles(), QStringList({"错误"}));
    EXPECT_FALSE(panel->session().fastSave().fastSaveRunning());
    EXPECT_TRUE(DeviceSessionProbe::fastSaveBasePath(panel->session()).isEmpty());
    EXPECT_TRUE(filesIn(dir).isEmpty());
}

TEST_F(DevicePanelFilesTest, APathWithoutADotIsToldAndWrittenAllTheSame)
{
    ASSERT_TRUE(save(0, dir + "/nodot", false));
    EXPECT_EQ(prompter.texts(), QStringList({"周期保存文件名不正确"}));
    const QStringList files = filesIn(dir);
    ASSERT_EQ(files.size(), 1);
    // The tag goes in front of the dot and the extension. With neither in the path, the name ends
    // in a bare dot, such as "nodot_12.".
    EXPECT_TRUE(QRegularExpression("^nodot_\\d{1,4}\\.$").match(files[0]).hasMatch()) << qPrintable(files[0]);
    EXPECT_EQ(saved, 1);
}

TEST_F(DevicePanelFilesTest, TheWriterStartsForExternalTriggerRunsOnly)
{
    struct Case
    {
        int trigger;
        int fileMode;
        bool starts;
        // The layout expected in the writer afterwards: the file mode if it started, or the 1 set
        // beforehand if it did not.
        int layout;
    };
    const Case cases[] = {
        {TriggerNormal, 0, false, 1}, {TriggerExternal, 0, true, 0},          {TriggerAsyncResetExternal, 1, true, 1},
        {TriggerHighSpeedExternal, 0, true, 0}, {TriggerExternalFlash, 0, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.trigger);
        // Starting from 1 makes both outcomes visible: a start with file mode 0 has to change it,
        // and a run that does not start has to leave it alone.
        DeviceSessionProbe::fastSave(panel->session())->setLayout(1);
        DeviceSessionProbe::fastSave(panel->session())->setBasePath(QString());
        // The session's own base path is cleared too, so a name left from the previous case cannot
        // be reused.
        DeviceSessionProbe::fastSaveBasePath(panel->session()).clear();
        panel->workbenchState().setTriggerMode(c.trigger);
        fileMode = c.fileMode;
        choose();
        DeviceSessionProbe::fastSave(panel->session())->setContinuousState(COLLECT_CONTINUOUS);
        panel->files().startFastSaveThread();
        EXPECT_EQ(panel->session().fastSave().fastSaveRunning(), c.starts);
        EXPECT_EQ(DeviceSessionProbe::fastSave(panel->session())->layout(), c.layout);
        if (c.starts) {
            const QString base = DeviceSessionProbe::fastSave(panel->session())->basePath();
            EXPECT_TRUE(base.startsWith(dir + '/'));
            // A base path for separate files carries a number, and _0 to _2 are accepted; for one
            // appended file it must not end that way.
            EXPECT_EQ(base.endsWith("_0.csv") || base.endsWith("_1.csv") || base.endsWith("_2.csv"), c.fileMode == 0);
        }
        DeviceSessionProbe::fastSave(panel->session())->setContinuousState(COLLECT_IDLE);
        // The thread has to finish before the next case changes its layout and paths. It gets up
        // to 20 seconds after the state goes idle.
        ASSERT_TRUE(DeviceSessionProbe::fastSave(panel->session())->wait(20000));
    }
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

TEST_F(DevicePanelFilesTest, AppendedColourFileWithTheTemperature)
{
    fileMode = 1;
    // No spectrum is saved in this test, so putLive() never runs and the file mode has to be
    // handed to the runner here.
    choose();
    panel->workbenchState().setShowDeviceTemperature(true);
    panel->workbenchState().setDeviceTemperature(-3.25f);
    panel->measurementHub().saveColourFile();
    panel->measurementHub().saveColourFile();
    // Cuts the four characters of ".csv" before adding the colour ending.
    const QString path = DeviceSessionProbe::fastSaveBasePath(panel->session()).left(DeviceSessionProbe::fastSaveBasePath(panel->session()).size() - 4) + "_color.csv";
    EXPECT_EQ(readText(path), "1:测量标准：,3:XYZ,温度(℃),\nCIE 1931,1.00: 2.00: 3.00,-3.25,\n"
                              "CIE 1931,1.00: 2.00: 3.00,-3.25,\n");
    // Nothing without automatic saving, and nothing without the colour panel's results.
    autoSave = false;
    choose();
    panel->measurementHub().saveColourFile();
    // Still the header and two rows, so the third call added nothing.
    EXPECT_EQ(readText(path).count('\n'), 3);
    hooks.colourResults = nullptr;
    // Writing directly, past the automatic-saving choice, also fails when there is no source of
    // results.
    EXPECT_FALSE(panel->measurementHub().writeColourFile(1, path));
}

} // namespace
