// From certified lamps to irradiance: spectrometers measure scripted lamp spectra, a calibration is
// generated and installed, and a fresh measurement of the lamp then gives back its certified values.
#include "NewRadioCalibrationProbe.h"
#include "RadioCalibrationFixture.h"
#include "NewRadiaFileWidgetProbe.h"
#include "TestSpectrometers.h"

#include "devices/spectrometer/DataSyncManager.h"
#include "measurement/Irradiance.h"
#include "processing/LinearInterpolation.h"
#include "ui/calibration/NewRadiaFileWidget.h"
#include "measurement/ReferenceSpectra.h"
#include "app/WorkbenchCodes.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {
// Adds the closing steps the tests share: irradiance() turns a measured light and dark pair into
// values using the installed calibration, and expectCertified() holds those values against the
// lamp's table. Both work index by index, so wavelengths, sample, dark and values must have the
// same length and order.
class EndToEndTest : public RadioCalibrationFixture
{
protected:
    // Irradiance of one spliced measurement with the calibration the host holds.
    QVector<double> irradiance(const QVector<double> &wavelengths, const QVector<double> &sample,
                               const QVector<double> &dark, const QList<QVector<double>> &ranges,
                               const QVector<double> &times, const QVector<double> &calibrationX,
                               const QVector<double> &calibrationY)
    {
        IrradianceInput in;
        in.wavelengths = wavelengths;
        in.sample = sample;
        in.dark = dark;
        in.haveWhiteDark = true;
        in.calibrationX = calibrationX;
        IrradianceState state;
        // The calibration is split: its wavelengths travel in the input, its values in the state.
        // Both have to come from the same import.
        state.calibrationY = calibrationY;
        // Ranges, times and subsection states are parallel lists with one entry per device. The
        // spliced pair passes two ranges and two times, a lone device passes {axis} and one time;
        // a different order would pair a device with another's integration time.
        state.gathering.deviceCount = ranges.size();
        state.gathering.ranges = ranges;
        state.gathering.integrationTimes = times;
        state.gathering.subsectionStates = QVector<int>(ranges.size(), 0);
        state.gatheringCaptured = true;
        const IrradianceResult result = computeIrradiance(in, state, nullptr);
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_EQ(result.status, IrradianceStatus::Computed);
        return result.values;
    }

    // Compares the irradiance with the certified table where the predicate holds; answers the count.
    int expectCertified(const QVector<double> &wavelengths, const QVector<double> &values, double from, double to,
                        double step, double (*lamp)(double), const std::function<bool(double)> &compared)
    {
        // The arguments must repeat those given for the lamp's certificate, so that both tables
        // have the same points.
        QVector<double> wl, certified;
        LampModel::table(from, to, step, lamp, wl, certified);
        // Expected values are read off the table by linear interpolation and not taken from lamp()
        // directly. With a 10 nm step, a pixel at 605 nm is held to the midpoint of the 600 and
        // 610 nm entries.
        const QVector<double> expected = interpolateLinear(wl, certified, wavelengths);
        int checked = 0;
        for (int i = 0; i < wavelengths.size(); ++i) {
            if (!compared(wavelengths[i]))
                continue;
            ++checked;
            // The tolerance is one percent of the certified value, so it follows the lamp's curve:
            // 50 allows 49.5 to 50.5.
            EXPECT_NEAR(values[i], expected[i], 0.01 * expected[i]) << "at " << wavelengths[i] << " nm";
        }
        // Callers check this count, because a predicate that let nothing through would otherwise
        // make the comparison pass without testing a pixel.
        return checked;
    }
};
}

// Goes the whole way for two devices read together: measure both lamps light and dark, generate,
// import, then measure again at other integration times. Deuterium vouches for the short
// wavelengths and tungsten for the long ones.
TEST_F(EndToEndTest, ATwoLampCalibrationOfASplicedPairGivesBackTheCertifiedLamps)
{
    store->setSpecParallelMode(SyncSequential); // read in step: one spliced spectrum
    const QString lower = openDevice(0, "SIB~L001", 200, 0.45, 1024); // 200 .. 660 nm
    const QString upper = openDevice(1, "SIB~U001", 500, 0.6, 1024);  // 500 .. 1114 nm
    // The two devices get different times, so using one device's time for the other would show in
    // the result.
    ASSERT_EQ(manager->setIntegrationTime(lower, 4000), 0);
    ASSERT_EQ(manager->setIntegrationTime(upper, 5000), 0);
    // 600 nm lies inside the stretch that both devices cover, 500 to 660 nm. The splice point is
    // stored and also handed to the rebuild, and both devices are open by then.
    store->setSplicePoint(1, 600);
    manager->rebuildDataSyncManager({600});
    const std::shared_ptr<DataSyncManager> sync = manager->getDataSyncManager();
    ASSERT_TRUE(sync);
    // The order matters below: index 0 is the lower device and 1 the upper one in axes, times and
    // the queued frames.
    ASSERT_EQ(sync->getDeviceKeys(), (QStringList{lower, upper}));
    // Every cycle must complete, however busy the machine: the devices' threads get the generous ceiling.
    sync->setCycleMargin(int(TestSupport::waitCeilingMs / FixedWaits::scale()));
    const QVector<double> axes[2] = {axisOf(lower), axisOf(upper)};
    const double times[2] = {4000, 5000};

    NewRadioCalibration *p = makePanel();
    // Only one device is selected, yet a file for each is expected later: devices read in step are
    // calibrated together.
    host.selected = upper;
    NewRadioCalibrationProbe::lamp1Group(*p)->setChecked(true);
    NewRadioCalibrationProbe::lamp2Group(*p)->setChecked(true);
    // Answers are used in the order given, so the deuterium path must come first, as lamp 1 is
    // imported first.
    prompter.pathAnswers << lampFile("D2 cert.csv", 200, 400, 5, LampModel::deuterium, "mW/(m^2 nm)")
                         << lampFile("W cert.csv", 250, 1100, 10, LampModel::tungsten);
    NewRadioCalibrationProbe::lamp1ImportButton(*p)->click();
    NewRadioCalibrationProbe::lamp2ImportButton(*p)->click();

    // Queues one frame on each device and then clicks, since the click itself triggers the
    // reading. A null lamp stands for a dark frame, which depends on the pixel count alone; a
    // light frame also depends on the lamp and the integration time.
    auto measure = [&](QPushButton *button, double (*lamp)(double)) {
        for (int d = 0; d < 2; ++d) {
            sdk->queueFrames(d, {lamp ? LampModel::lightFrame(axes[d], lamp, times[d])
                                      : LampModel::darkFrame(axes[d].size())});
        }
        button->click();
    };
    measure(NewRadioCalibrationProbe::lamp1LightButton(*p), LampModel::deuterium);
    measure(NewRadioCalibrationProbe::lamp1DarkButton(*p), nullptr);
    measure(NewRadioCalibrationProbe::lamp2LightButton(*p), LampModel::tungsten);
    measure(NewRadioCalibrationProbe::lamp2DarkButton(*p), nullptr);
    // One tip for each of the four measurements; fewer would mean that a click had not completed.
    EXPECT_EQ(host.tips.size(), 4);

    prompter.textAnswers << "lamp pair";
    NewRadioCalibrationProbe::generateButton(*p)->click();
    ASSERT_EQ(prompter.texts().last(), QString("校准完成"));
    const QString folder = calibrationDir() + "lamp pair/";
    // The lower device's file carries the unit written in lamp 1's certificate, the upper device's
    // file a different one, so the unit is settled per file and not once per calibration.
    EXPECT_TRUE(LampModel::readFile(folder + lower + ".csv").startsWith("wave,mW/(m^2 nm)\n"));
    EXPECT_TRUE(LampModel::readFile(folder + upper + ".csv").startsWith("wave,W/(sr*m^2)\n"));

    // Generating does not install anything. The new calibration has to be picked in the list and
    // imported before the host holds it.
    NewRadioCalibrationProbe::calibrationList(*p)->setCurrentText("lamp pair");
    NewRadioCalibrationProbe::importButton(*p)->click();
    ASSERT_EQ(host.installs, 1);
    EXPECT_EQ(NewRadioCalibrationProbe::importStateLabel(*p)->text(), QString("导入成功lamp pair"));

    // A fresh measurement of each lamp at other integration times, read as one spliced spectrum.
    const double freshTimes[2] = {6000, 7000};
    // The calibration was taken at 4000 and 5000. If the times were ignored, counts proportional
    // to them would come out 1.5 and 1.4 times too high, far beyond the one percent allowed.
    ASSERT_EQ(manager->setIntegrationTime(lower, 6000), 0);
    ASSERT_EQ(manager->setIntegrationTime(upper, 7000), 0);
    QVector<double> wavelengths;
    sync->getWavelengths(wavelengths);
    // One getSpectrum() call reads both devices, so each needs exactly one frame queued before it.
    auto spliced = [&](double (*lamp)(double)) {
        for (int d = 0; d < 2; ++d) {
            sdk->queueFrames(d, {lamp ? LampModel::lightFrame(axes[d], lamp, freshTimes[d])
                                      : LampModel::darkFrame(axes[d].size())});
        }
        QVector<double> out;
        EXPECT_TRUE(sync->getSpectrum(out));
        return out;
    };
    const QVector<double> tungsten = spliced(LampModel::tungsten);
    const QVector<double> dark = spliced(nullptr);
    const QVector<double> deuterium = spliced(LampModel::deuterium);
    const QVector<double> dark2 = spliced(nullptr);
    // The values are compared by index, so a spectrum of another length must stop the test here.
    ASSERT_EQ(tungsten.size(), wavelengths.size());

    const QVector<double> w = irradiance(wavelengths, tungsten, dark, sync->getDeviceRanges(), {6000, 7000},
                                         host.installedX, host.installedY);
    // Leaves out 10 nm on either side of the splice point and the top end, where the table stops
    // at 1100 nm while the axis runs on to 1114. The two certificates overlap from 250 to 400 nm;
    // tungsten is checked above 360 and deuterium below 345, so the stretch between is not
    // compared.
    const int above = expectCertified(wavelengths, w, 250, 1100, 10, LampModel::tungsten, [](double nm) {
        return nm > 360 && std::abs(nm - 600) > 10 && nm < 1090;
    });
    // About 511 pixels of 0.45 nm from 360 to 590, and 800 of 0.6 nm from 610 to 1090, make some
    // 1310.
    EXPECT_GT(above, 1200);
    const QVector<double> d = irradiance(wavelengths, deuterium, dark2, sync->getDeviceRanges(), {6000, 7000},
                                         host.installedX, host.installedY);
    const int below = expectCertified(wavelengths, d, 200, 400, 5, LampModel::deuterium,
                                      [](double nm) { return nm > 205 && nm < 345; });
    // 140 nm at 0.45 nm a pixel is about 311 pixels.
    EXPECT_GT(below, 250);
}

// The counterpart of the spliced test: the same two devices with a splice point set, but working
// independently. Only the selected one may be read, get a file and be installed.
TEST_F(EndToEndTest, WorkingIndependentlyTheSelectedDeviceIsCalibratedAndMeasuredAlone)
{
    const QString lower = openDevice(0, "SIB~L001", 200, 0.45, 1024); // 200 .. 660 nm
    const QString upper = openDevice(1, "SIB~U001", 500, 0.6, 1024);  // 500 .. 1114 nm
    ASSERT_EQ(manager->setIntegrationTime(upper, 5000), 0);
    store->setSplicePoint(1, 600);
    manager->rebuildDataSyncManager({600});
    ASSERT_TRUE(manager->getDataSyncManager()); // a spliced set exists, but it is not in use
    store->setSpecParallelMode(SyncIndependent);
    const QVector<double> axis = axisOf(upper);

    NewRadioCalibration *p = makePanel();
    host.selected = upper;
    // Checked before measuring, because the rest of the test relies on the panel using the
    // selected device alone.
    EXPECT_EQ(p->devicesInUse(), QStringList{upper});
    NewRadioCalibrationProbe::lamp2Group(*p)->setChecked(true);
    prompter.pathAnswers << lampFile("W cert.csv", 250, 1100, 10, LampModel::tungsten);
    NewRadioCalibrationProbe::lamp2ImportButton(*p)->click();
    // Only the selected device is read; the other one has nothing queued.
    sdk->queueFrames(1, {LampModel::lightFrame(axis, LampModel::tungsten, 5000)});
    NewRadioCalibrationProbe::lamp2LightButton(*p)->click();
    sdk->queueFrames(1, {LampModel::darkFrame(axis.size())});
    NewRadioCalibrationProbe::lamp2DarkButton(*p)->click();
    EXPECT_EQ(host.tips.size(), 2);

    prompter.textAnswers << "upper alone";
    NewRadioCalibrationProbe::generateButton(*p)->click();
    ASSERT_EQ(prompter.texts().last(), QString("校准完成"));
    const QString folder = calibrationDir() + "upper alone/";
    // A file for the lower device would mean that the panel had still worked on the whole set.
    EXPECT_TRUE(QFileInfo::exists(folder + upper + ".csv"));
    EXPECT_FALSE(QFileInfo::exists(folder + lower + ".csv"));

    NewRadioCalibrationProbe::calibrationList(*p)->setCurrentText("upper alone");
    NewRadioCalibrationProbe::importButton(*p)->click();
    ASSERT_EQ(host.installs, 1);
    EXPECT_FALSE(prompter.texts().contains("文件导入失败"));
    EXPECT_EQ(NewRadioCalibrationProbe::importStateLabel(*p)->text(), QString("导入成功upper alone"));
    // The device's whole axis, not cut at the splice point of the set.
    ASSERT_EQ(host.installedX.size(), axis.size());
    // The device's axis starts at 500 nm; one cut for splicing would start near 600.
    EXPECT_DOUBLE_EQ(host.installedX.first(), axis.first());
    EXPECT_LT(host.installedX.first(), 600.0);

    // A fresh measurement of the selected device alone gives back the certified lamp.
    ASSERT_EQ(manager->setIntegrationTime(upper, 8000), 0);
    QVector<double> sample, dark;
    // Both frames are queued at once and read in order, so the light reading has to come before
    // the dark one.
    sdk->queueFrames(1, {LampModel::lightFrame(axis, LampModel::tungsten, 8000), LampModel::darkFrame(axis.size())});
    ASSERT_GT(manager->getFormattedSpectrum(upper, sample, true), 0);
    ASSERT_GT(manager->getFormattedSpectrum(upper, dark, true), 0);
    // One device means one range and one time. The time is 8000 against 5000 at calibration, so
    // scaling by time is tested here too.
    const QVector<double> w = irradiance(axis, sample, dark, {axis}, {8000}, host.installedX, host.installedY);
    const int checked = expectCertified(axis, w, 250, 1100, 10, LampModel::tungsten,
                                        [](double nm) { return nm > 505 && nm < 1090; });
    // 505 to 1090 nm at 0.6 nm a pixel is about 975 pixels.
    EXPECT_GT(checked, 900);
}

// Takes the other route, through the single-lamp widget: it reads a plain table, writes one text
// file and has the host import it.
TEST_F(EndToEndTest, ASingleLampFileOnOneDeviceGivesBackTheCertifiedLamp)
{
    const QString key = openDevice(0, "SIB~A001", 300, 0.5, 512); // 300 .. 555.5 nm
    ASSERT_EQ(manager->setIntegrationTime(key, 6000), 0);
    // The settings store gets the same time as the device, so the two agree whichever is read.
    store->setUsIntegration(6000, key);
    const QVector<double> axis = axisOf(key);

    // The lamp's standard data: one point a line, no header.
    QByteArray table;
    // Seventeen significant digits carry a double through text without loss, so rounding in the
    // file adds no error.
    for (double nm = 250; nm <= 1100; nm += 10)
        table += QByteArray::number(nm) + '\t' + QByteArray::number(LampModel::tungsten(nm), 'g', 17) + '\n';
    const QString lampPath = lampDir + "/tungsten.txt";
    ASSERT_TRUE(LampModel::writeFile(lampPath, table));

    // The fake host would not load a calibration by itself. This override passes the file to a
    // real ReferenceSpectra, whose arrays are then used to compute the irradiance.
    struct Host : FakeRadiometryHost
    {
        ReferenceSpectra panel;
        bool importCalibrationFile(const QString &path) override { return panel.importRadiometricCalibration(path); }
    } lampHost;
    lampHost.devices = QStringList{key};
    lampHost.selected = key;
    lampHost.acquisitionWavelengths = axis;
    // An acquisition by the widget ends in a real read of the simulated device, so a frame must be
    // queued before each click.
    lampHost.acquisition = [this, key] {
        QVector<double> spectrum;
        manager->getFormattedSpectrum(key, spectrum, true);
        return spectrum;
    };
    // The widget keeps to a host declared before it, and so destroyed after it.
    NewRadiaFileWidget widget(testSpectrometers(), &lampHost);
    NewRadiaFileWidgetProbe::tungstenGroup(widget)->setChecked(true);
    NewRadiaFileWidgetProbe::tungstenPathEdit(widget)->setText(lampPath);
    sdk->queueFrames(0, {LampModel::lightFrame(axis, LampModel::tungsten, 6000)});
    NewRadiaFileWidgetProbe::tungstenBrightButton(widget)->click();
    sdk->queueFrames(0, {LampModel::darkFrame(axis.size())});
    NewRadiaFileWidgetProbe::tungstenDarkButton(widget)->click();
    // The name is given without an ending; the list then offers it as "tungsten A.txt".
    prompter.textAnswers << "tungsten A";
    NewRadiaFileWidgetProbe::calibrateButton(widget)->click();
    ASSERT_EQ(prompter.texts().last(), QString("辐射标准文件已生成！"));
    NewRadiaFileWidgetProbe::calibrationCombo(widget)->setCurrentText("tungsten A.txt");
    NewRadiaFileWidgetProbe::importButton(widget)->click();
    // An import that failed would leave the arrays at another length, and the comparison below
    // would mean nothing.
    ASSERT_EQ(lampHost.panel.radiaCalibrationX.size(), axis.size());
    EXPECT_EQ(lampHost.panel.radiaCalibrationArea, 1.0);

    // 9000 against 6000 at calibration: ignoring the time would put the values off by half.
    ASSERT_EQ(manager->setIntegrationTime(key, 9000), 0);
    QVector<double> sample, dark;
    sdk->queueFrames(0, {LampModel::lightFrame(axis, LampModel::tungsten, 9000), LampModel::darkFrame(axis.size())});
    ASSERT_GT(manager->getFormattedSpectrum(key, sample, true), 0);
    ASSERT_GT(manager->getFormattedSpectrum(key, dark, true), 0);
    const QVector<double> w = irradiance(axis, sample, dark, {axis}, {9000}, lampHost.panel.radiaCalibrationX,
                                         lampHost.panel.radiaCalibrationY);
    const int checked = expectCertified(axis, w, 250, 1100, 10, LampModel::tungsten,
                                        [](double nm) { return nm > 310 && nm < 545; });
    // 310 to 545 nm in steps of 0.5 nm is about 470 pixels.
    EXPECT_GT(checked, 400);
}
