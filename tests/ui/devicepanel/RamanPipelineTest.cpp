// The Raman processing of the device panel with a real record store, record page, plot and files
// in a temporary program folder: the saturation rule, "off_dark" and the ambient background, the
// axes from the excitation, the offsets and the X-axis table, the intensity and radiometric
// calibrations, the chain's interpolation per x-axis type and its baselines, the follow-ups and
// a pending X-axis calibration.
#include "ChildWidget.h"
#include "measurement/MeasurementStack.h"
#include "measurement/FrameConductor.h"
#include "CollectThreadProbe.h"
#include "DevicePanelProbe.h"
#include "processing/Baselines.h"
#include "app/CalibrationFolders.h"
#include "acquisition/CollectThread.h"
#include "app/ConfigManager.h"
#include "ui/devicepanel/DevicePanel.h"
#include "DeviceSessionProbe.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "measurement/AcquisitionThreadHost.h"
#include "PipelineTestHosts.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"
#include "TestSupport.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QSignalSpy>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Writes one number per line with CRLF ends, the form in which the tests supply the X-axis table
// and the intensity factors. The ASSERT leaves only this helper: if the file cannot be opened the
// test is marked failed, but its body goes on.
void writeColumn(const QString &path, const QVector<double> &values)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Seventeen significant digits bring a double back from text unchanged, which is what lets a
    // table read by the processing be compared with EXPECT_EQ.
    for (double v : values)
        f.write(QByteArray::number(v, 'g', 17) + "\r\n");
}

// The size check is an ASSERT because the loop indexes both vectors; a mismatch leaves the helper
// before any element is read. Elements use EXPECT, so one run reports all that differ.
void expectNear(const QVector<double> &actual, const QVector<double> &expected, double tolerance, const char *what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (int i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " at " << i;
}

// The Map only views the vector's memory, but the return type forces a copy, so the result stays
// valid when v changes or goes away.
Eigen::VectorXd toEigen(const QVector<double> &v)
{
    return Eigen::Map<const Eigen::VectorXd>(v.constData(), v.size());
}

// Gives each test a fresh program folder, settings store, prompter and pipeline, plus a 16-pixel
// frame that is linear in the pixel index i: 800 + 2i nm, dark 100 + i, signal 1000 + 10i. Without
// the dark that leaves 900 + 9i, for example 1030 - 103 = 927 at pixel 3.
class RamanPipelineTest : public SimulatedSdkFixture
{
protected:
    // The order counts: the program folder and the settings sandbox are in place before
    // openPipeline() builds the panel, so nothing read during its construction comes from the real
    // installation.
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        previousAppDir = qgetenv("TARVEX_APP_DIR");
        appDir = TestSupport::makeTempDir("ramanapp");
        qputenv("TARVEX_APP_DIR", appDir.toLocal8Bit());
        sandbox = std::make_unique<SettingsSandbox>("raman");
        // The prompter is installed as a raw pointer to a fixture member, so TearDown has to
        // withdraw it before the fixture is destroyed.
        Prompter::setInstance(&prompter);
        panel = openPipeline(page, host);
        panel->workbenchState().setCollectState(COLLECT_SINGLE);
        host.hooks.windowCollectFinished = [this] { ++finished; };
        // The excitation in nm that shiftsOf() repeats as 785.0; changing one without the other
        // breaks the expected shifts.
        childNamed<QLineEdit>(*panel, "laserWavelengthEdit")->setText("785");
        // The choice is made with the combo's signals blocked, so nothing passes it on; the
        // workbench is told separately on the next step.
        choosePipelineDevice(*panel, "Sim-1");
        panel->workbenchState().setSelectedSpectrometer("Sim-1");
        // Type 2 puts the interpolation grid on the Raman shifts, as type 0 does; tests that
        // interpolate without setting a type rely on this.
        store()->setXAxisType(2);
        for (int i = 0; i < 16; ++i) {
            x << 800.0 + 2.0 * i;
            d << 100.0 + i;
            s << 1000.0 + 10.0 * i;
        }
    }
    // Panel and page close first, while the prompter and the settings they may still use exist.
    // The environment belongs to the whole process, so the old folder is put back for the tests
    // that follow.
    void TearDown() override
    {
        closePipeline(panel, page);
        Prompter::setInstance(nullptr);
        sandbox.reset();
        qputenv("TARVEX_APP_DIR", previousAppDir);
        SimulatedSdkFixture::TearDown();
    }
    ConfigManager *store() const { return sandbox->store(); }
    // Passes one frame straight to the Raman processing, without an acquisition thread, so a test
    // can check the results as soon as this returns. It reads x and d from the fixture, and only
    // the spectrum is an argument: a test with another pixel count must replace both members
    // first.
    void run(const QVector<double> &spectrum, int code = CollectTaskSingle)
    {
        // Raised by hand, because no thread delivers the frame; only then does finding the flag
        // down afterwards show that the pass has released it.
        DeviceSessionProbe::threadHost(panel->session())->sink.markSpectrumInProcessing();
        // Handed over before each frame, so a change a test makes to host.chain.settings takes
        // effect with its next run().
        panel->setChainSettings(host.chain.settings);
        panel->measurementStack().conductor().conductRaman(x, d, spectrum, code);
    }
    // Automatic saving on, a separate file per frame under folder, and two frames of a continuous run.
    void runSavingSeparateFiles(const QString &folder)
    {
        // The folder is stored before the combos change: their signals are not blocked, so
        // whatever reacts to them finds the folder already set.
        store()->setFastSavePath(folder);
        childNamed<QComboBox>(*page->panel, "autoSaveCombo")->setCurrentIndex(1);
        page->panel->findChild<QComboBox *>("saveFileModeCombo")->setCurrentIndex(0);
        panel->workbenchState().setCollectState(COLLECT_CONTINUOUS);
        run(s, CollectTaskContinuous);
        run(s, CollectTaskContinuous);
    }
    SpectrumArraySet last() const { return page->store.lastAcquisitionArrays(); }
    QString tablePath() const { return QDir(appDir).filePath("newWave.txt"); }
    // Named after the device chosen in SetUp; a file for another key would not belong to the
    // frames that run() sends.
    QString intensityPath() const { return ramanCalibrationFilePath("Sim-1"); }
    // The shift in cm-1 is 1e7 / laser minus 1e7 / wavelength, both in nm. For 800 nm that is
    // 12738.85 - 12500 = 238.85, and with an offset of 0.5 nm it is 246.66. A missing offset
    // counts as zero, so the default argument means no correction.
    QVector<double> shiftsOf(const QVector<double> &wavelengths, const QVector<double> &offsets = {}) const
    {
        QVector<double> out;
        for (int i = 0; i < wavelengths.size(); ++i)
            out << 1e7 / 785.0 - 1e7 / (wavelengths[i] + offsets.value(i, 0.0));
        return out;
    }

    QByteArray previousAppDir;
    QString appDir;
    std::unique_ptr<SettingsSandbox> sandbox;
    ScriptedPrompter prompter;
    // Members are destroyed in reverse order, so page and host, declared before the panel, outlive
    // it even where closePipeline() has not run.
    std::unique_ptr<PageHost> page;
    PipelineHost host;
    std::unique_ptr<DevicePanel> panel;
    // Counts the panel's requests to finish a collection, so a test can tell one finish from none
    // or from two.
    int finished = 0;
    QVector<double> x, d, s;
};

// With no table, offsets, calibration or chain step in force, the processed arrays must equal
// their sources. Copied or merely subtracted values are compared exactly; axes that went through a
// division get a tolerance.
TEST_F(RamanPipelineTest, TheRecordHoldsTheTwelveArraysAndTheRamanKeys)
{
    childNamed<NoWheelSpinBox>(*panel, "laserPowerSpin")->setValue(120);
    run(s);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(DeviceSessionProbe::threadHost(panel->session())->view.spectrumInProcessing());
    const SpectrumArraySet a = last();
    QVector<double> l, wn;
    for (int i = 0; i < 16; ++i) {
        l << s[i] - d[i];
        wn << 1e7 / x[i];
    }
    EXPECT_EQ(a.wavelengths, x);
    EXPECT_EQ(a.processedWavelengths, x);
    expectNear(a.wavenumbers, wn, 1e-9, "wavenumbers");
    EXPECT_EQ(a.processedWavenumbers, a.wavenumbers);
    expectNear(a.ramanShifts, shiftsOf(x), 1e-9, "shifts");
    EXPECT_EQ(a.processedRamanShifts, a.ramanShifts);
    EXPECT_EQ(a.darkSpectra, d);
    EXPECT_EQ(a.resampledDarkSpectra, d);
    EXPECT_EQ(a.rawSpectra, s);
    EXPECT_EQ(a.resampledSpectra, s);
    EXPECT_EQ(a.darkSubtractedSpectra, l);
    EXPECT_EQ(a.processedSpectra, l);

    const SpectrumRecord r = page->store.lastAcquisitionRecord();
    EXPECT_EQ(r.value(RecordKey::LaserLength).toString(), QString("785"));
    EXPECT_EQ(r.value(RecordKey::LaserLevel).toString(), QString("120"));
    // Milliseconds, from the 100000 us that openPipeline() put in force.
    EXPECT_EQ(r.value(RecordKey::IntgrTime).toString(), QString("100"));
    EXPECT_EQ(r.value(RecordKey::DataLength).toString(), QString("16"));
    // The extremes belong to the raw spectrum, 1000 to 1150; without the dark they would be 900
    // and 1035.
    EXPECT_EQ(r.value(RecordKey::MinVal).toString(), QString("1000"));
    EXPECT_EQ(r.value(RecordKey::MaxVal).toString(), QString("1150"));
    EXPECT_EQ(r.value(RecordKey::OrgLength).toString(), QString("16"));
    EXPECT_EQ(r.value(RecordKey::Id).toUuid(), page->live);
    EXPECT_EQ(r.value(RecordKey::IndexX).toInt(), 0);
    EXPECT_TRUE(r.contains(RecordKey::IndexY));
    EXPECT_EQ(r.value(RecordKey::OffDark).value<QVector<double>>(), l);
    EXPECT_EQ(r.value(RecordKey::Name).toString(), QString("采集图谱"));
    // The live acquisition is drawn.
    EXPECT_GE(page->plot.graphCount(), 1);
}

// A pixel at full scale has lost its true count, so subtracting the dark would make it look like
// an ordinary value. In state 0 it stays at 65536; in states 1 and 2 the dark goes as usual, 65536
// - 103 = 65433.
TEST_F(RamanPipelineTest, ASaturatedPixelKeepsItsRawCountUnlessTheSlicesWereSummed)
{
    // This device has to be opened for its data type to be found by key; it raises the full scale
    // from 65536 to 262144. The other case uses a key that was not opened here and gets the
    // smaller scale.
    ZelSimDeviceScript wide;
    wide.pixelCount = 16;
    wide.dataType = 1;
    const QString wideKey = openUsb(0, wide);
    struct Case
    {
        QString key;
        double fullScale;
    };
    for (const Case &c : {Case{QString("NOPE-1"), 65536.0}, Case{wideKey, 262144.0}}) {
        DeviceSessionProbe::thread(panel->session())->setDeviceKey(c.key);
        for (int state : {0, 1, 2}) {
            DevicePanelProbe::setSegmentedIntegrationState(*panel, state);
            QVector<double> raw = s;
            raw[3] = c.fullScale;
            // One count below full scale is an ordinary pixel in each state, which pins the limit
            // to the full scale itself.
            raw[4] = c.fullScale - 1;
            run(raw);
            const QVector<double> l = last().darkSubtractedSpectra;
            EXPECT_EQ(l[3], state == 0 ? c.fullScale : c.fullScale - d[3]) << c.fullScale << " state " << state;
            EXPECT_EQ(l[4], c.fullScale - 1 - d[4]);
            EXPECT_EQ(l[5], s[5] - d[5]);
        }
    }
    // A 16-bit device's 65535 lies below the full scale and loses its dark.
    DeviceSessionProbe::thread(panel->session())->setDeviceKey("NOPE-1");
    // The loop ends in state 2, where the dark is subtracted in any case; back in state 0 the
    // check depends on the full-scale limit.
    DevicePanelProbe::setSegmentedIntegrationState(*panel, 0);
    QVector<double> raw = s;
    raw[0] = 65535;
    run(raw);
    EXPECT_EQ(last().darkSubtractedSpectra[0], 65535 - d[0]);
}

// OffDark is taken before the ambient background goes off. Pixel 3 stores 927 in the first frame;
// with that array as background the second frame gives 927 - 927 = 0, while its own OffDark is 927
// again. If OffDark followed the background, saving it a second time would store zeros.
TEST_F(RamanPipelineTest, OffDarkExcludesTheAmbientBackgroundWhichThenCancelsTheScene)
{
    run(s);
    const QVector<double> offDark = page->store.lastAcquisitionRecord().value(RecordKey::OffDark).value<QVector<double>>();
    // The record page's "保存光谱为环境背景" keeps that array as the background.
    DevicePanelProbe::setAmbientBackground(*panel, offDark);
    run(s);
    expectNear(last().darkSubtractedSpectra, QVector<double>(16, 0.0), 1e-9, "L");
    expectNear(last().processedSpectra, QVector<double>(16, 0.0), 1e-9, "Y");
    EXPECT_EQ(page->store.lastAcquisitionRecord().value(RecordKey::OffDark).value<QVector<double>>(), offDark);
}

// Table, intensity factors and background have 15 values for 16 pixels, so none may touch the
// frame, not even for the first 15. The offsets do have 16 and must still shift the axis that is
// used in place of the table.
TEST_F(RamanPipelineTest, FilesOfAnotherLengthAreIgnored)
{
    const QVector<double> short15(15, 3.0);
    writeColumn(tablePath(), short15);
    writeColumn(intensityPath(), short15);
    DevicePanelProbe::setAmbientBackground(*panel, short15);
    DevicePanelProbe::setWavelengthOffsets(*panel, QVector<double>(16, 0.5));
    run(s);
    const SpectrumArraySet a = last();
    // Offsets enter the shifts but leave the recorded wavelengths as measured.
    EXPECT_EQ(a.wavelengths, x);
    QVector<double> shifted;
    for (double w : x)
        shifted << w + 0.5;
    expectNear(a.ramanShifts, shiftsOf(shifted), 1e-9, "shifts");
    // A factor of 3 or a background of 3 would show here: pixel 3 has to stay at 927.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(a.darkSubtractedSpectra[i], s[i] - d[i]);
    EXPECT_EQ(a.resampledSpectra, s);

    // Offsets of another length are not used, and stay as they are for the frames they fit.
    DevicePanelProbe::setWavelengthOffsets(*panel, QVector<double>(15, 1.0));
    run(s);
    EXPECT_EQ(DevicePanelProbe::wavelengthOffsetTable(*panel), QVector<double>(15, 1.0));
    expectNear(last().ramanShifts, shiftsOf(x), 1e-9, "shifts");
}

// The table replaces the frame's own axis: the wavelengths are computed back from its shifts, so
// 250 cm-1 at pixel 0 becomes 1e7 / (12738.85 - 250) = 800.71 nm instead of 800. The offsets are
// added only on the way to the wavenumbers.
TEST_F(RamanPipelineTest, AValidTableIsTheShiftAxisWhileTheWavenumbersTakeTheOffsets)
{
    QVector<double> table, offsets;
    for (int i = 0; i < 16; ++i) {
        table << 250.0 + 31.5 * i;
        offsets << 0.1 * i;
    }
    writeColumn(tablePath(), table);
    DevicePanelProbe::setWavelengthOffsets(*panel, offsets);
    run(s);
    const SpectrumArraySet a = last();
    EXPECT_EQ(a.ramanShifts, table);
    EXPECT_EQ(a.processedRamanShifts, table);
    QVector<double> wl, wn;
    for (int i = 0; i < 16; ++i) {
        wl << 1e7 / (1e7 / 785.0 - table[i]);
        wn << 1e7 / (wl[i] + offsets[i]);
    }
    expectNear(a.wavelengths, wl, 1e-9, "wavelengths");
    expectNear(a.processedWavelengths, wl, 1e-9, "processed wavelengths");
    expectNear(a.wavenumbers, wn, 1e-9, "wavenumbers");

    // A replaced table takes effect with the next spectrum, a removed one too.
    for (double &v : table)
        v += 1.0;
    writeColumn(tablePath(), table);
    run(s);
    EXPECT_EQ(last().ramanShifts, table);
    // The offsets are still set, so without the table the shifts come from x plus offsets, not
    // from x alone.
    ASSERT_TRUE(QFile::remove(tablePath()));
    run(s);
    expectNear(last().ramanShifts, shiftsOf(x, offsets), 1e-9, "shifts without the table");
}

// The factor applies after the dark is gone: pixel 3 becomes 927 * 1.3 = 1205.1, not 1030 * 1.3 -
// 103. The radiometric factor comes later and reaches the processed spectrum alone.
TEST_F(RamanPipelineTest, IntensityCalibrationScalesTheDarkFreeSpectrumAndRadiometryOnlyY)
{
    QVector<double> k;
    for (int i = 0; i < 16; ++i)
        k << 1.0 + 0.1 * i;
    writeColumn(intensityPath(), k);
    run(s);
    QVector<double> l;
    for (int i = 0; i < 16; ++i)
        l << (s[i] - d[i]) * k[i];
    expectNear(last().darkSubtractedSpectra, l, 1e-9, "L");
    // With an intensity calibration the resampled spectrum is already free of the dark, while
    // without one it equals the raw spectrum, as the second half checks. Interpolation has to know
    // the difference.
    expectNear(last().resampledSpectra, l, 1e-9, "I");
    expectNear(last().processedSpectra, l, 1e-9, "Y");

    // A replaced file takes effect with the next spectrum; a removed one too.
    ASSERT_TRUE(QFile::remove(intensityPath()));
    // Both halves of the reference are set on the frame's own wavelengths, so the factor is 2 at
    // each pixel: pixel 3 gives 1854 in the processed spectrum and stays 927 in the
    // dark-subtracted one.
    panel->referenceSpectra().radiaCalibrationX = x;
    panel->referenceSpectra().radiaCalibrationY = QVector<double>(16, 2.0);
    run(s);
    QVector<double> plain, doubled;
    for (int i = 0; i < 16; ++i) {
        plain << s[i] - d[i];
        doubled << 2.0 * (s[i] - d[i]);
    }
    EXPECT_EQ(last().darkSubtractedSpectra, plain);
    EXPECT_EQ(last().resampledSpectra, s);
    EXPECT_EQ(last().processedSpectra, doubled);
}

// The step and the limits are read in the unit of the chosen axis. For type 1 the limits 805.3 and
// 826.1 nm lie inside the data, and a step of 5 gives 805.3, 810.3, 815.3, 820.3 and 825.3. For
// type 3 the lower limit of 12000 lies outside, so the grid starts at the axis end, 1e7 / 830 =
// 12048.19.
TEST_F(RamanPipelineTest, InterpolationBuildsTheGridOnTheAxisOfTheXType)
{
    // A reference into the host's settings, not a copy, so the changes below reach the panel
    // through run().
    ProcessingChainSettings &c = host.chain.settings;
    c.autoProcess = true;
    c.interpolate = true;
    c.splineInterpolation = false;
    c.interpStep = 5.0;
    const double laser = 1e7 / 785.0;
    struct Case
    {
        int type;
        double start, end;
    };
    // Raw limits: the larger of the axis start and the box, the smaller of the axis end and the box.
    for (const Case cs : {Case{0, 300.0, 600.0}, Case{2, 300.0, 600.0}, Case{1, 805.3, 826.1}, Case{3, 12000.0, 12400.0}}) {
        SCOPED_TRACE(cs.type);
        store()->setXAxisType(cs.type);
        c.interpStart = cs.start;
        c.interpEnd = cs.end;
        run(s);
        const SpectrumArraySet a = last();
        const QVector<double> &source = cs.type == 1 ? x : cs.type == 3 ? QVector<double>() : shiftsOf(x);
        double lo, hi;
        // Wavenumbers fall as wavelengths rise, so the smallest belongs to the last pixel and the
        // largest to the first.
        if (cs.type == 3) {
            lo = std::max(1e7 / x.last(), cs.start);
            hi = std::min(1e7 / x.first(), cs.end);
        } else {
            lo = std::max(*std::min_element(source.begin(), source.end()), cs.start);
            hi = std::min(*std::max_element(source.begin(), source.end()), cs.end);
        }
        const QVector<double> &grid = cs.type == 1 ? a.processedWavelengths
                                      : cs.type == 3 ? a.processedWavenumbers
                                                     : a.processedRamanShifts;
        ASSERT_FALSE(grid.isEmpty());
        EXPECT_DOUBLE_EQ(grid.first(), lo);
        EXPECT_LE(grid.last(), hi);
        // Together with the line above, this places the last point less than one step below the
        // limit: the grid neither overshoots nor stops early.
        EXPECT_GT(grid.last() + 5.0, hi);
        const int m = grid.size();
        for (int i = 0; i < m; ++i) {
            // The other two axes have to describe the same points as the grid, so both are
            // recomputed from its wavelengths instead of being resampled separately.
            const double wl = a.processedWavelengths[i];
            EXPECT_NEAR(a.processedRamanShifts[i], laser - 1e7 / wl, 1e-6);
            EXPECT_NEAR(a.processedWavenumbers[i], 1e7 / wl, 1e-6);
        }
        EXPECT_EQ(a.resampledDarkSpectra.size(), m);
        EXPECT_EQ(a.resampledSpectra.size(), m);
        EXPECT_EQ(a.processedSpectra.size(), m);
        // Linear resampling of a spectrum and dark linear in the wavelength: their difference.
        for (int i = 0; i < m; ++i) {
            // The fractional pixel index of a grid point: 805.3 nm gives t = 2.65 and an expected
            // 1026.5 - 102.65 = 923.85. The tolerance is needed because a straight line over
            // shifts or wavenumbers is slightly bent over wavelengths.
            const double t = (a.processedWavelengths[i] - 800.0) / 2.0;
            EXPECT_NEAR(a.processedSpectra[i], (1000.0 + 10.0 * t) - (100.0 + t), 0.05) << i;
        }
        EXPECT_EQ(a.wavelengths, x);
        // The stored length counts grid points, not the 16 pixels of the detector.
        EXPECT_EQ(page->store.lastAcquisitionRecord().value(RecordKey::DataLength).toString(), QString::number(m));
    }
}

// After an intensity calibration the spectrum handed to the interpolation has already lost its
// dark. Subtracting it once more would give 800 + 8t instead of 900 + 9t, at least 100 counts off
// and far beyond the tolerance.
TEST_F(RamanPipelineTest, InterpolationAfterTheIntensityCalibrationTakesNoDarkTwice)
{
    // Factors of one switch the calibration path on without changing a value, so a deviation can
    // only come from the path itself.
    writeColumn(intensityPath(), QVector<double>(16, 1.0));
    ProcessingChainSettings &c = host.chain.settings;
    c.autoProcess = true;
    c.interpolate = true;
    // Limits wider than the data leave the ends of the axis to bound the grid.
    c.interpStart = 0.0;
    c.interpEnd = 5000.0;
    c.interpStep = 10.0;
    run(s);
    const SpectrumArraySet a = last();
    ASSERT_FALSE(a.processedSpectra.isEmpty());
    for (int i = 0; i < a.processedSpectra.size(); ++i) {
        const double t = (a.processedWavelengths[i] - 800.0) / 2.0;
        EXPECT_NEAR(a.processedSpectra[i], 900.0 + 9.0 * t, 0.05) << i;
    }
}

// Without the dark the spectrum is a slope of 2000 + 3i with a peak of 4000 at pixel 90. The
// expected baseline comes from the same toolbox function, so the test pins the arguments the
// processing passes on and the subtraction, while the two loose limits check that the outcome
// makes sense.
TEST_F(RamanPipelineTest, BaselinesGiveTheSpectrumMinusTheToolboxBaseline)
{
    QVector<double> x2, d2, s2;
    for (int i = 0; i < 200; ++i) {
        x2 << 800.0 + 0.5 * i;
        d2 << 100.0;
        s2 << 100.0 + 2000.0 + 3.0 * i + 4000.0 * std::exp(-std::pow((i - 90) / 4.0, 2));
    }
    // run() takes the axis and the dark from the fixture, so both must grow to 200 points along
    // with the spectrum.
    x = x2;
    d = d2;
    QVector<double> l;
    for (int i = 0; i < 200; ++i)
        l << s2[i] - d2[i];
    ProcessingChainSettings &c = host.chain.settings;
    c.autoProcess = true;
    c.baseline = true;
    c.baselineLambda = 100000.0;

    c.baselineMethod = 0;
    c.baselineOrder = 2.7; // truncated to 2
    run(s2);
    const Eigen::VectorXd air = computeAirPlsBaseline(toEigen(l), 100000.0, 2, 0.1, 0.05);
    expectNear(last().processedSpectra, QVector<double>(air.data(), air.data() + air.size()), 1e-9, "airPLS");
    // The peak stands, the sloping background is gone.
    EXPECT_GT(last().processedSpectra[90], 3000.0);
    EXPECT_LT(std::abs(last().processedSpectra[10]), 200.0);

    c.baselineMethod = 1;
    // The same field now carries a fraction that goes to psalsa as its last argument; truncating
    // it as for airPLS would turn it into 0.
    c.baselineOrder = 0.01;
    run(s2);
    const Eigen::VectorXd ps = computePsalsaBaseline(toEigen(l), 100000.0, 0.01);
    expectNear(last().processedSpectra, QVector<double>(ps.data(), ps.data() + ps.size()), 1e-9, "psalsa");

    // A method number with no baseline behind it leaves the dark-free spectrum as it is.
    c.baselineMethod = 2;
    run(s2);
    EXPECT_EQ(last().processedSpectra, l);
}

// A window of 20 is lowered to 19 and reported, but this frame is not smoothed with the new value:
// it passes through unchanged. The corrected value arrives by the signal that openPipeline()
// connected, which also writes it to the settings for the next frame.
TEST_F(RamanPipelineTest, AnEvenSavitzkyGolayWindowIsReportedAndTheChainGoesOn)
{
    ProcessingChainSettings &c = host.chain.settings;
    c.autoProcess = true;
    c.smooth = true;
    c.smoothMethod = 1;
    c.smoothLambda = 20;
    c.smoothOrder = 2;
    c.normalize = false;
    run(s);
    EXPECT_EQ(host.chain.lambdaText, QString("19"));
    // An ASSERT, because the next check indexes the first prompt.
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].text, QString("平滑功能被跳过，因为 lambda 必须为奇数"));
    QVector<double> l;
    for (int i = 0; i < 16; ++i)
        l << s[i] - d[i];
    EXPECT_EQ(last().processedSpectra, l);
}

// With automatic integration on, a frame that is too strong is turned away before the processing.
// No record, drawing, finish or spectrum signal may follow, yet the in-processing flag has to come
// down on this early way out too.
TEST_F(RamanPipelineTest, TheGateEndsThePassWithoutOtherEffect)
{
    childNamed<QCheckBox>(*panel, "autoIntegrationCheck")->setChecked(true);
    panel->workbenchState().setCollectState(COLLECT_CONTINUOUS);
    panel->setIntegrationTimeUS(400000);
    QVector<double> raw(16, 1000.0);
    raw[3] = 65535; // too strong
    QSignalSpy passed(panel.get(), &DevicePanel::spectrumArrived);
    run(raw);
    EXPECT_TRUE(page->store.lastAcquisitionArrays().rawSpectra.isEmpty());
    EXPECT_EQ(page->plot.graphCount(), 0);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(DeviceSessionProbe::threadHost(panel->session())->view.spectrumInProcessing());
    EXPECT_EQ(passed.count(), 0) << "the Raman processing never saw the spectrum";
}

// Calls the conductor directly, since run() would supply 16 wavelengths and darks. An empty frame
// must still finish the collection and lower the flag, but leaves no record.
TEST_F(RamanPipelineTest, EmptyInputOnlyFinishes)
{
    DeviceSessionProbe::threadHost(panel->session())->sink.markSpectrumInProcessing();
    panel->measurementStack().conductor().conductRaman({}, {}, {}, CollectTaskSingle);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(DeviceSessionProbe::threadHost(panel->session())->view.spectrumInProcessing());
    EXPECT_TRUE(page->store.lastAcquisitionArrays().rawSpectra.isEmpty());
}

// The idle frame is processed but neither sampled nor drawn; the same spectrum during a continuous
// collection does both.
TEST_F(RamanPipelineTest, TheTimeSeriesAndTheRedrawFollowACollection)
{
    host.timeSeries = true;
    panel->workbenchState().setCollectState(COLLECT_IDLE);
    run(s);
    EXPECT_FALSE(host.calls.contains("timeSeries"));
    EXPECT_EQ(page->plot.graphCount(), 0);
    panel->workbenchState().setCollectState(COLLECT_CONTINUOUS);
    run(s, CollectTaskContinuous);
    EXPECT_TRUE(host.calls.contains("timeSeries"));
    EXPECT_GE(page->plot.graphCount(), 1);
}

// Two samples are to be skipped, so of three frames only the last makes a file. The timer is
// restarted after skipped frames as well, or the series would stop; only the first restart is
// immediate, shown as 1.
TEST_F(RamanPipelineTest, PeriodCollectionSkipsThenWritesWithTheTimeAppended)
{
    panel->workbenchState().setCollectState(COLLECT_PERIODIC);
    panel->files().setPeriodLayout(false, 2);
    const QString folder = TestSupport::makeTempDir("period");
    host.periodPath = QDir(folder).filePath("run.csv");
    for (int i = 0; i < 3; ++i)
        run(s);
    EXPECT_EQ(host.calls, (QStringList{"restart 1", "restart 0", "restart 0"}));
    // Only the third sample is written; the time follows the name directly.
    const QStringList files = pipelineFilesUnder(folder);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegularExpression("^run\\d\\d-\\d\\d-\\d\\d-\\d\\d(_\\d+)?\\.csv$").match(files.first()).hasMatch())
        << files.first().toStdString();
    // A header and one line for each of the 16 pixels, 17 in all.
    EXPECT_EQ(pipelineLinesOf(QDir(folder).filePath(files.first())).size(), 1 + x.size());
}

TEST_F(RamanPipelineTest, TheProgressTimerStopsWithASingleFrameOnly)
{
    // The timer runs for 100 s, far longer than the test, so it does not fire and alter the
    // elapsed time.
    DevicePanelProbe::setProgressState(*panel, panel->startTimer(100000), 1200);
    panel->workbenchState().setCollectState(COLLECT_CONTINUOUS);
    run(s, CollectTaskContinuous);
    EXPECT_NE(panel->progressTimer(), 0);
    // A continuous run keeps its timer, but the 1200 already elapsed start again from zero for the
    // next frame.
    EXPECT_EQ(DevicePanelProbe::progressElapsed(*panel), 0);
    panel->workbenchState().setCollectState(COLLECT_SINGLE);
    run(s, CollectTaskSingle);
    EXPECT_EQ(panel->progressTimer(), 0);
}

// A scan point becomes a record of its own under the group's tree item, gets a file and a row in
// the summary, and then tells the scan to move on. The name contains a path on purpose: the record
// keeps it as given, while the file must not leave the period folder.
TEST_F(RamanPipelineTest, AScanPointIsRecordedSavedAndMovesTheScanOn)
{
    // An ordinary frame comes first, so the store already holds the live record and the scan point
    // has to be added as the second.
    run(s);
    panel->workbenchState().setCollectState(COLLECT_SCAN_POINT);
    SpectrumRecord group;
    group[RecordKey::Name] = "scan";
    group[RecordKey::Id] = QUuid::createUuid();
    QTreeWidgetItem *groupItem = page->panel->addSpectrumItem(group, false);
    host.point = {0, 1, "a/../scan", group.value(RecordKey::Id).toUuid(), groupItem, QString()};
    host.periodPath = TestSupport::makeTempDir("points");
    panel->files().setScanSummaryFile(QDir(TestSupport::makeTempDir("points-all")).filePath("all.csv"));
    panel->files().setPeriodLayout(true, panel->files().periodSamplesToSkip());
    const int before = groupItem->childCount();
    run(s);
    ASSERT_EQ(page->store.count(), 2);
    const SpectrumRecord p = page->store.recordAt(page->store.count() - 1);
    EXPECT_EQ(p.value(RecordKey::Name).toString(), QString("DATA-a/../scan-X0-Y1"));
    EXPECT_EQ(p.value(RecordKey::Row).toString(), QString("1"));
    // The column counts from one, so an X index of 0 gives 1 here and an X index of 1 gives 2
    // further down; the row shows the Y index of 1 as it is.
    EXPECT_EQ(p.value(RecordKey::Column).toString(), QString("1"));
    EXPECT_EQ(p.value(RecordKey::GroupId).toUuid(), host.point.groupId);
    // The point needs its own id; sharing the live one would let the next live frame be taken for
    // it.
    EXPECT_NE(p.value(RecordKey::Id).toUuid(), page->live);
    EXPECT_TRUE(p.contains(RecordKey::OffDark));
    EXPECT_EQ(groupItem->childCount(), before + 1);
    // The point's file lies in the period folder itself, its name made safe; the summary file
    // has its header and a row.
    QStringList files = pipelineFilesUnder(host.periodPath);
    ASSERT_EQ(files.size(), 1);
    EXPECT_FALSE(files[0].contains('/')) << files[0].toStdString();
    EXPECT_TRUE(files[0].startsWith("DATA-")) << files[0].toStdString();
    EXPECT_TRUE(files[0].contains("-X0-Y1")) << files[0].toStdString();
    EXPECT_EQ(pipelineLinesOf(DevicePanelProbe::scanSummaryPath(*panel)).size(), 2);
    EXPECT_TRUE(host.calls.contains("hyperPoint"));

    // A later point only appends; as a remote client it is recorded and saved, the scan not told.
    host.calls.clear();
    host.point.indexX = 1;
    host.client = true;
    run(s);
    EXPECT_EQ(page->store.count(), 3);
    EXPECT_EQ(page->store.recordAt(page->store.count() - 1).value(RecordKey::Column).toString(), QString("2"));
    // The second point is in the store, but the tree gains no further child for it.
    EXPECT_EQ(groupItem->childCount(), before + 1);
    files = pipelineFilesUnder(host.periodPath);
    // The list is sorted and the two names differ first at the X index, so the new point's file is
    // the second.
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(files[1].contains("-X1-Y1")) << files[1].toStdString();
    EXPECT_EQ(pipelineLinesOf(DevicePanelProbe::scanSummaryPath(*panel)).size(), 3);
    EXPECT_FALSE(host.calls.contains("hyperPoint"));
}

// A calibration has to measure the axis the spectrometer gives by itself, so a valid table is set
// aside for that frame and used again for the next one.
TEST_F(RamanPipelineTest, APendingCalibrationMeasuresOnTheUncalibratedAxisAndRunsOnce)
{
    QVector<double> table;
    for (int i = 0; i < 16; ++i)
        table << 250.0 + 31.5 * i;
    writeColumn(tablePath(), table);
    // The standard is set in both places: the workbench carries it to the frame, and the host
    // reports it when the calibration runs. The host then clears both, which keeps the second
    // frame from calibrating again.
    host.calibrationStandard = 2;
    panel->workbenchState().setRamanCalibrationStandard(2);
    host.peakMarking = true;
    run(s);
    expectNear(last().ramanShifts, shiftsOf(x), 1e-9, "shifts");
    // The order is part of the check: the 16 points are shown before the calibration that works on
    // them is run.
    EXPECT_EQ(host.calls, (QStringList{"calibrationData 16", "calibration 2"}));
    EXPECT_EQ(host.calibrationStandard, 0);
    EXPECT_EQ(finished, 1);

    host.calls.clear();
    run(s);
    EXPECT_EQ(last().ramanShifts, table);
    EXPECT_TRUE(host.calls.isEmpty());
}

// Each of the two frames gets its own file, and each file holds a header and the 16 displayed
// points.
TEST_F(RamanPipelineTest, AutomaticSavingWritesTheDisplayedSpectrum)
{
    const QString folder = TestSupport::makeTempDir("fast");
    runSavingSeparateFiles(folder);
    EXPECT_TRUE(DeviceSessionProbe::fastSaveBasePath(panel->session()).startsWith(folder + "/"));
    const QStringList files = pipelineFilesUnder(folder);
    ASSERT_EQ(files.size(), 2);
    for (const QString &file : files)
        EXPECT_EQ(pipelineLinesOf(QDir(folder).filePath(file)).size(), 1 + x.size()) << file.toStdString();
}

// The frame read as Stop ends a continuous run (the state idle by then, the final code) is the
// run's: its automatic file lands in the run's folder with the others, not beside it.
TEST_F(RamanPipelineTest, TheFrameAfterStopIsSavedInTheRunsFolder)
{
    const QString folder = TestSupport::makeTempDir("afterstop");
    runSavingSeparateFiles(folder);
    // Set to idle before the last frame, so the folder can no longer be derived from a running
    // collection and has to be remembered from the run.
    panel->workbenchState().setCollectState(COLLECT_IDLE);
    run(s, SpectrumCodeFinal);
    const QStringList files = pipelineFilesUnder(folder);
    ASSERT_GE(files.size(), 2);
    const QString runFolder = QFileInfo(files.first()).path();
    // QFileInfo gives "." for a file lying directly in the base folder, so this shows that the run
    // has a subfolder; the loop then shows that all files share it.
    EXPECT_NE(runFolder, ".");
    for (const QString &file : files)
        EXPECT_EQ(QFileInfo(file).path(), runFolder) << file.toStdString();
}

// A Raman measurement of the default simulated spectrometer, end to end: the panel's acquisition
// reads the dark with the on-board laser off and the sample with it switched on, and the Raman
// processing with the airPLS baseline leaves the strongest line at 1001 cm-1, while the lamp
// lines of the room (in both frames) cancel.
TEST_F(RamanPipelineTest, TheDefaultSimulatedSpectrometerGivesItsRamanLines)
{
    QString error;
    ASSERT_TRUE(sdk->loadScenarioFile(TestSupport::sourceDir() + "/resources/sim/default.json", &error))
        << error.toStdString();
    QStringList keys;
    ASSERT_EQ(manager->openSpectrometer(0, keys), 0);
    const QString key = keys.value(0);
    ASSERT_FALSE(key.isEmpty());
    // Replaces the device from SetUp with the opened one; the thread is given the same key below,
    // so that reading and processing refer to one spectrometer.
    panel->workbenchState().setSelectedSpectrometer(key);
    store()->setRunningMode(RUNNING_MODE_RAMAN);
    store()->setLaser(LaserInterfaceOnBoard);
    CollectThread *thread = DeviceSessionProbe::thread(panel->session());
    thread->setDeviceKey(key);
    CollectThreadProbe::deviceCount(*thread).store(1);
    CollectThreadProbe::laserMode(*thread).store(CollectThread::LaserAuto);
    ProcessingChainSettings &c = host.chain.settings;
    c.autoProcess = true;
    c.baseline = true;
    c.baselineMethod = 0;
    c.baselineLambda = 100000.0;
    c.baselineOrder = 2;
    // This test does not go through run(), so the chain settings have to be handed over here,
    // before the thread starts.
    panel->setChainSettings(c);

    thread->setTask(CollectThread::TaskSingle);
    thread->start();
    // The finish is counted at the end of the processing, not of the reading, so the record is
    // ready. Waiting for the thread as well makes sure that it makes no further calls while the
    // log is read.
    ASSERT_TRUE(TestSupport::waitFor([this] { return finished == 1; }));
    ASSERT_TRUE(thread->wait(TestSupport::waitCeilingMs));
    // The laser was switched on for the sample and is off again.
    QStringList switches;
    for (const SdkCall &call : sdk->callLog())
        if (call.method == "setLaserSwitch")
            switches << call.args;
    // Exactly one pair in this order: the dark was read without touching the laser, and the laser
    // did not stay on after the sample.
    EXPECT_EQ(switches, (QStringList{"on=1", "on=0"}));

    const SpectrumArraySet a = last();
    ASSERT_EQ(a.processedSpectra.size(), 2048);
    ASSERT_EQ(a.processedRamanShifts.size(), 2048);
    const int top = int(std::max_element(a.processedSpectra.begin(), a.processedSpectra.end()) -
                        a.processedSpectra.begin());
    // Pixels lie about 4.2 cm-1 apart near 852 nm: the top is the pixel nearest the line.
    EXPECT_NEAR(a.processedRamanShifts[top], 1001.0, 2.2);
    EXPECT_GT(a.processedSpectra[top], 3000.0);
    // The 546.1 nm lamp line, some 30000 counts in each frame, is gone after the dark.
    int lamp = 0;
    for (int i = 0; i < a.wavelengths.size(); ++i)
        if (std::abs(a.wavelengths[i] - 546.1) < std::abs(a.wavelengths[lamp] - 546.1))
            lamp = i;
    // The raw count has to be high, or the small remainder below would prove nothing: a line
    // missing from both frames would pass as well.
    EXPECT_GT(a.rawSpectra[lamp], 20000.0);
    EXPECT_LT(std::abs(a.darkSubtractedSpectra[lamp]), 40.0);
}

} // namespace
