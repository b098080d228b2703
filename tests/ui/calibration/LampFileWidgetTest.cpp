// The single-lamp calibration-file widget: segment times, smoothing, the file, the list, the
// acquisition wait and its countdown, refusals and the import.
#include "RadioCalibrationFixture.h"
#include "NewRadiaFileWidgetProbe.h"
#include "TestSpectrometers.h"

#include "app/CalibrationFolders.h"
#include "devices/spectrometer/DataSyncManager.h"
#include "app/WorkbenchCodes.h"
#include "calibration/LampCalibrationFile.h"
#include "ui/calibration/NewRadiaFileWidget.h"
#include "measurement/ReferenceSpectra.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {
// The window's host that also keeps a real radiometric calibration of the device panel.
class InstallingHost : public FakeRadiometryHost
{
public:
    // Parses the file for real, so a test can read back the wavelengths, coefficients and area
    // that an import leaves behind.
    ReferenceSpectra panel;
    // The base call comes first so that the fake still records the path; its own answer is
    // dropped. What the widget gets back is the result of the real parse, so a malformed file
    // counts as a failed import here.
    bool importCalibrationFile(const QString &path) override
    {
        FakeRadiometryHost::importCalibrationFile(path);
        return panel.importRadiometricCalibration(path);
    }
};

// Holds one widget and the host it talks to. Tests drive the widget by clicking buttons through
// the probe, script the user's answers in the prompter, and sometimes write the measured spectra
// straight into the widget's fields to skip the acquisition.
class LampFileWidgetTest : public RadioCalibrationFixture
{
protected:
    // The widget goes first, while the host and everything the base fixture provides still exist.
    // The wait scale is static and outlives a test, so it is put back here for the test that
    // lowers it to 0.001.
    void TearDown() override
    {
        widget.reset();
        FixedWaits::setScale(0.01);
        RadioCalibrationFixture::TearDown();
    }

    // The fixture keeps ownership: the returned pointer is valid until the next call or TearDown.
    // Settings that the constructor should pick up must be in the store before this call.
    NewRadiaFileWidget *makeWidget()
    {
        widget = std::make_unique<NewRadiaFileWidget>(testSpectrometers(), &lampHost);
        return widget.get();
    }

    // Declared before the widget because the widget is given its address; members are destroyed in
    // reverse order, so the host outlives the widget even without TearDown.
    InstallingHost lampHost;
    std::unique_ptr<NewRadiaFileWidget> widget;
};

// Evenly spaced wavelengths: pixelAxis(4, 400, 1) gives 400, 401, 402, 403. Each value is computed
// from the index instead of by repeated addition, so rounding errors do not build up along the
// axis.
QVector<double> pixelAxis(int n, double first, double step)
{
    QVector<double> a(n);
    for (int i = 0; i < n; ++i)
        a[i] = first + step * i;
    return a;
}
}

// Arguments are the integration time in µs, the segmentation state and the slice in ms. With
// 2500000 µs and slices of 1000 ms only two slices are complete, so 2000000 µs count. State 0
// keeps the full time. A time of 999 µs does not fill one slice of 1 ms and gives 0. A slice of 0
// would mean a division by zero, so the full time is kept.
TEST(LampCalibrationFile, CountsWholeSlicesInSegmentedIntegration)
{
    EXPECT_EQ(LampCalibrationFile::segmentTime(2500000, 1, 1000), 2000000.0);
    EXPECT_EQ(LampCalibrationFile::segmentTime(2500000, 0, 1000), 2500000.0);
    EXPECT_EQ(LampCalibrationFile::segmentTime(999, 2, 1), 0.0);
    EXPECT_EQ(LampCalibrationFile::segmentTime(50000, 1, 0), 50000.0);
}

// The area is a text and is copied as it stands, while the numbers are cut to six significant
// digits: 1234.5678 becomes 1234.57, and 1e-7 takes the exponent form. Trailing zeros are not
// written.
TEST(LampCalibrationFile, WritesAreaThenTabSeparatedLinesWithSixDigits)
{
    EXPECT_EQ(LampCalibrationFile::fileText("2.5", {400, 401.5, 1234.5678}, {0.123456789, 1e-7, 25}),
              QByteArray("#area 2.5\n400\t0.123457\n401.5\t1e-07\n1234.57\t25\n"));
}

// A line counts only if a split gives exactly two parts. "header", the empty line, "340,5,6" and
// "350,," therefore leave no point, and the carriage return after 1.5 does no harm. A part that is
// no number still yields a point, with 0 in its place.
TEST(LampCalibrationFile, ReadsTheLampFileSplittingAtCommasThenBlanks)
{
    QVector<double> wl, values;
    LampCalibrationFile::parseLampData("header\n300,1.5\r\n310\t2.5\n320 3.5\n330, 4.5\n340,5,6\n\n350,,\n", wl,
                                       values);
    // "330, 4.5" holds a blank: the blank split gives two parts "330," and "4.5"; "330," is no number.
    EXPECT_EQ(wl, (QVector<double>{300, 310, 320, 0}));
    EXPECT_EQ(values, (QVector<double>{1.5, 2.5, 3.5, 4.5}));
}

TEST(LampCalibrationFile, ListsOnlyTxtFilesDirectlyInTheFolder)
{
    const QString dir = TestSupport::makeTempDir("list") + "/";
    // The names are created out of order to show that the list is sorted. "c.TXT" must be left out
    // because the match is case-sensitive, and "d.txt.bak" because the suffix has to stand at the
    // end.
    for (const char *name : {"b.txt", "a.txt", "c.TXT", "d.txt.bak", "e.csv.txt", "f"})
        ASSERT_TRUE(LampModel::writeFile(dir + name, "#area 1\n"));
    // A folder whose name ends in .txt must not be taken for a calibration file, and the file
    // inside "pair" must not be found, since the search does not descend.
    ASSERT_TRUE(QDir().mkpath(dir + "folder.txt"));
    ASSERT_TRUE(QDir().mkpath(dir + "pair"));
    ASSERT_TRUE(LampModel::writeFile(dir + "pair/g.txt", "#area 1\n"));
    EXPECT_EQ(LampCalibrationFile::listCalibrationFiles(dir), (QStringList{"a.txt", "b.txt", "e.csv.txt"}));
}

TEST(LampCalibrationFile, StopsWhenTheSpliceRangesHoldMorePixelsThanMeasured)
{
    // The value 42 marks the output: it must survive the refusal, so a caller keeps its earlier
    // coefficients when the ranges ask for three pixels and only two were measured.
    QVector<double> coefficients{42};
    EXPECT_EQ(LampCalibrationFile::computeRadiometricCoefficients({1, 1, 1}, {0, 0}, {1, 1}, {{400, 401, 402}},
                                                                  {1000}, false, coefficients),
              LampCalibrationFile::RangesOverflow);
    EXPECT_EQ(coefficients, QVector<double>{42});
    // Pixels outside the ranges are skipped; segments divide by their own times; zero counts give 0.
    EXPECT_EQ(LampCalibrationFile::computeRadiometricCoefficients({6, 6, 6, 6}, {0, 0, 0, 0}, {3, 6, 12, 0},
                                                                  {{500, 0, 501}, {0, 600, 601}}, {2, 4}, false,
                                                                  coefficients),
              LampCalibrationFile::Computed);
    // A 0 in a range marks a pixel that the segment does not use, and it consumes no measured
    // value. The first segment has time 2: 6 / (3 / 2) = 4 and 6 / (6 / 2) = 2. The second has
    // time 4: 6 / (12 / 4) = 2, and the last pixel has no counts, so its coefficient is 0 instead
    // of an infinite one.
    EXPECT_EQ(coefficients, (QVector<double>{4, 2, 2, 0}));
}

TEST(LampCalibrationFile, SmoothsEachSegmentAsAWhittakerSmootherDoes)
{
    QVector<double> bright, dark;
    // A sine with a ripple computed from the index, so the noise is the same in every run. The net
    // counts stay at 700 or more, which keeps the division by the smoothed rate well away from
    // zero.
    for (int i = 0; i < 120; ++i) {
        dark << 100 + (i % 3);
        bright << dark.last() + 1000 + 300 * std::sin(i * 0.2) + ((i * 7919) % 13) * 10;
    }
    const QVector<double> lamp(120, 50.0);
    QVector<double> coefficients;
    ASSERT_EQ(LampCalibrationFile::computeRadiometricCoefficients(lamp, dark, bright, {pixelAxis(120, 400, 1)}, {250}, true,
                                                                  coefficients),
              LampCalibrationFile::Computed);
    const QString dir = TestSupport::makeTempDir("whittaker");
    // The reference solution starts from the net counts, because the dark is subtracted before the
    // smoothing.
    std::vector<double> net;
    for (int i = 0; i < 120; ++i)
        net.push_back(bright[i] - dark[i]);
    // Solves (I + 500 DᵀD) z = y directly, where D takes second differences, and then forms lamp /
    // (z / time) with lamp 50 and time 250. It shares no code with the function under test.
    // Seventeen digits are printed so that each double survives the trip through text.
    const char *script = R"(
import sys
import numpy as np
y = np.loadtxt(sys.argv[1])
n = len(y)
D = np.diff(np.eye(n), 2, axis=0)
z = np.linalg.solve(np.eye(n) + 500.0 * D.T @ D, y)
print(' '.join('%.17g' % v for v in 50.0 / (z / 250.0)))
)";
    const std::vector<double> oracle = TestSupport::pythonNumbers(script, {TestSupport::writeNumbers(dir + "/y", net)});
    ASSERT_EQ(int(oracle.size()), coefficients.size());
    // The tolerance is relative: two different solvers round differently, but they have to agree
    // to about nine digits at each pixel, including both ends, where a smoother is easiest to get
    // wrong.
    for (int i = 0; i < coefficients.size(); ++i)
        EXPECT_NEAR(coefficients[i], oracle[i], 1e-9 * std::abs(oracle[i])) << i;
}

TEST(BrightDelayCountdown, TwoMinutesCountFrom0159DownTo0001OnceASecond)
{
    BrightDelayCountdown countdown;
    // The clock starts at 5000 and not at 0, so a countdown that took the clock's reading for
    // elapsed time would be caught.
    std::chrono::milliseconds now{5000};
    int pauses = 0;
    // Taken through FixedWaits, so the check on the pause length holds at whatever scale is in
    // force.
    const int second = FixedWaits::ms(1000);
    // Clock and pause are played together: each pause moves the clock on by exactly its own
    // length, so no real time passes and no second is lost.
    countdown.setClock([&] { return now; }, [&](int ms) {
        EXPECT_EQ(ms, second);
        ++pauses;
        now += std::chrono::milliseconds(ms);
    });
    QStringList shown;
    countdown.run(2, [&](int remaining) { shown << LampCalibrationFile::remainingText(remaining); });
    // Two minutes make 120 pauses but 119 texts: the first text comes after one second, as 01:59,
    // and reaching zero ends the run without showing 00:00. Entry 59 is therefore 119 - 59 = 60
    // seconds.
    ASSERT_EQ(shown.size(), 119);
    EXPECT_EQ(shown.first(), QString("[01:59]"));
    EXPECT_EQ(shown[59], QString("[01:00]"));
    EXPECT_EQ(shown.last(), QString("[00:01]"));
    EXPECT_EQ(pauses, 120);
}

TEST(BrightDelayCountdown, ALateWakeUpSkipsSecondsInsteadOfStretchingTheDelay)
{
    BrightDelayCountdown countdown;
    std::chrono::milliseconds now{0};
    // Each pause lasts 25 times as long as asked. The remaining time is worked out from the clock
    // and not from the number of pauses: 60 - 25 = 35, then 60 - 50 = 10, and the third wake-up is
    // past the end and shows nothing.
    countdown.setClock([&] { return now; }, [&](int ms) { now += std::chrono::milliseconds(ms * 25); });
    QList<int> shown;
    countdown.run(1, [&](int remaining) { shown << remaining; });
    EXPECT_EQ(shown, (QList<int>{35, 10}));
}

TEST_F(LampFileWidgetTest, BuildsItsFormAndRestoresTheLamps)
{
    // The two lamps get different states, so a widget that mixed them up or fell back to a common
    // default would fail. Both settings precede the constructor, which reads them.
    store->setDeuteriumTungstenEnable(false, true);
    store->setTungstenPath("/data/lamps/W.txt");
    NewRadiaFileWidget *w = makeWidget();
    const QMetaObject *meta = w->metaObject();
    QStringList own;
    // Starting at methodOffset leaves out what is inherited from QWidget. The meta-object lists
    // signals before slots, each in order of declaration, so a method added, renamed or moved
    // changes this list.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        own << QString::fromLatin1(meta->method(i).name());
    EXPECT_EQ(own, (QStringList{"CalibrationImported", "importCalibration", "dealCalibration", "Collect", "ImportFile",
                                "Calibration"}));
    EXPECT_FALSE(NewRadiaFileWidgetProbe::deuteriumGroup(*w)->isChecked());
    EXPECT_TRUE(NewRadiaFileWidgetProbe::tungstenGroup(*w)->isChecked());
    EXPECT_EQ(NewRadiaFileWidgetProbe::tungstenPathEdit(*w)->text(), QString("/data/lamps/W.txt"));
    EXPECT_EQ(NewRadiaFileWidgetProbe::deuteriumGroup(*w)->title(), QString("标准光源(一)[氘灯]"));
    EXPECT_EQ(NewRadiaFileWidgetProbe::tungstenGroup(*w)->title(), QString("标准光源(二)[钨灯]"));
    EXPECT_EQ(NewRadiaFileWidgetProbe::tungstenStatusLabel(*w)->text(), QString("未采集"));
    EXPECT_EQ(NewRadiaFileWidgetProbe::statusLabel(*w)->text(), QString("当前校准文件未导入"));
    EXPECT_EQ(NewRadiaFileWidgetProbe::areaEdit(*w)->text(), QString("1"));
    EXPECT_EQ(NewRadiaFileWidgetProbe::delaySpin(*w)->maximum(), 99);
    EXPECT_EQ(NewRadiaFileWidgetProbe::calibrateButton(*w)->text(), QString("校准并生成文件"));

    // A tick is written to the store at once, without a confirming step. The tungsten lamp was
    // already on and must stay on.
    NewRadiaFileWidgetProbe::deuteriumGroup(*w)->setChecked(true);
    bool d = false, t = false;
    store->getDeuteriumTungstenEnable(&d, &t);
    EXPECT_TRUE(d && t);

    // The file dialog is answered with this path. It must reach both the field and the store, and
    // it is taken even though the test creates no file there.
    prompter.pathAnswers << "/data/lamps/D2.txt";
    NewRadiaFileWidgetProbe::deuteriumImportButton(*w)->click();
    EXPECT_EQ(NewRadiaFileWidgetProbe::deuteriumPathEdit(*w)->text(), QString("/data/lamps/D2.txt"));
    EXPECT_EQ(store->getDeuteriumPath(), QString("/data/lamps/D2.txt"));
}

TEST_F(LampFileWidgetTest, RamanModeWithTheLaserOnRefusesToAcquire)
{
    NewRadiaFileWidget *w = makeWidget();
    // Mode 1 is the Raman mode; together with a laser that is not off it has to block the
    // acquisition.
    lampHost.mode = 1;
    lampHost.laserOff = false;
    // An unchecked QGroupBox disables its children, and click() on a disabled button does nothing.
    // Without this tick the test would see no acquisition for the wrong reason.
    NewRadiaFileWidgetProbe::tungstenGroup(*w)->setChecked(true);
    NewRadiaFileWidgetProbe::tungstenBrightButton(*w)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, QString("提示"));
    EXPECT_EQ(prompter.prompts[0].text, QString("拉曼模式请先将激光器调整为关闭模式"));
    // The refusal has to come before the host is asked for a spectrum, not after.
    EXPECT_EQ(lampHost.collects, 0);
}

TEST_F(LampFileWidgetTest, DarksSwitchTheAutomaticIntegrationOffAndBack)
{
    // The stored pair is what the widget must hand back after the dark; true and 30000 differ from
    // the pair it sends to switch the automatic integration off.
    store->setAutoIntegralTime(true, 30000);
    NewRadiaFileWidget *w = makeWidget();
    NewRadiaFileWidgetProbe::deuteriumGroup(*w)->setChecked(true);
    lampHost.acquisition = [] { return QVector<double>{1, 2, 3}; };
    NewRadiaFileWidgetProbe::deuteriumDarkButton(*w)->click();
    EXPECT_EQ(w->deuteriumDark, (QVector<double>{1, 2, 3}));
    // One dark makes two calls, in this order: off for the acquisition, then the stored setting
    // again. The size is asserted first because both entries are indexed below.
    ASSERT_EQ(lampHost.autoIntegration.size(), 2);
    EXPECT_EQ(lampHost.autoIntegration[0], qMakePair(false, 40000u));
    EXPECT_EQ(lampHost.autoIntegration[1], qMakePair(true, 30000u));
    NewRadiaFileWidgetProbe::deuteriumBrightButton(*w)->click();
    // A bright spectrum leaves the automatic integration alone: the count of calls stays at two
    // while the count of acquisitions rises to two.
    EXPECT_EQ(lampHost.autoIntegration.size(), 2);
    EXPECT_EQ(lampHost.collects, 2);
}

TEST_F(LampFileWidgetTest, NoSpectrumEndsTheWaitWithATimeOut)
{
    // The wait has to run to its end here, as the host is given no spectrum to deliver. A
    // thousandth of the normal length keeps the test short.
    FixedWaits::setScale(0.001);
    NewRadiaFileWidget *w = makeWidget();
    NewRadiaFileWidgetProbe::tungstenGroup(*w)->setChecked(true);
    NewRadiaFileWidgetProbe::tungstenDarkButton(*w)->click();
    ASSERT_FALSE(prompter.prompts.isEmpty());
    EXPECT_EQ(prompter.prompts.last().title, QString("辐射测量"));
    EXPECT_EQ(prompter.prompts.last().text, QString("光谱采集超时"));
    // A timed-out acquisition must leave the dark empty, so that a later generation still counts
    // it as not acquired.
    EXPECT_TRUE(w->tungstenDark.isEmpty());
    // The automatic integration is restored after a failed dark too.
    ASSERT_EQ(lampHost.autoIntegration.size(), 2);
    EXPECT_EQ(lampHost.autoIntegration[1], qMakePair(false, 30000u));
}

TEST_F(LampFileWidgetTest, ADelayedTungstenBrightCountsDownOnAWorkerAndThenAcquires)
{
    NewRadiaFileWidget *w = makeWidget();
    NewRadiaFileWidgetProbe::tungstenGroup(*w)->setChecked(true);
    NewRadiaFileWidgetProbe::delaySpin(*w)->setValue(1);
    // Both are atomic because the clock and the pause run on the countdown's worker thread, while
    // the test reads the results on its own.
    std::atomic<long long> now{0};
    std::atomic<int> seconds{0};
    // One delay minute passes in 60 calls without real waiting; each call is counted as one
    // second.
    w->countdown.setClock([&] { return std::chrono::milliseconds(now.load()); }, [&](int ms) {
        now += ms;
        ++seconds;
    });
    bool enabledAtCollect = false;
    // Starts as "unset" so that an acquisition that did not happen cannot be mistaken for a
    // cleared label.
    QString statusAtCollect = "unset";
    // Looks at the widget from inside the acquisition, the one moment when it shows whether the
    // countdown was fully wound up first: the widget enabled again and the remaining time removed
    // from the label.
    lampHost.acquisition = [&] {
        enabledAtCollect = w->isEnabled();
        statusAtCollect = NewRadiaFileWidgetProbe::tungstenStatusLabel(*w)->text();
        return QVector<double>{5, 6};
    };
    NewRadiaFileWidgetProbe::tungstenBrightButton(*w)->click();
    // The click returns only after the countdown and the acquisition are over, so the results can
    // be checked right away.
    EXPECT_EQ(seconds.load(), 60);
    EXPECT_TRUE(enabledAtCollect);
    EXPECT_TRUE(statusAtCollect.isEmpty());
    EXPECT_EQ(w->tungstenBright, (QVector<double>{5, 6}));
    EXPECT_EQ(NewRadiaFileWidgetProbe::tungstenStatusLabel(*w)->text(), QString("采集完成"));
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(LampFileWidgetTest, GenerationRefusalsAreToldInOrder)
{
    NewRadiaFileWidget *w = makeWidget();
    lampHost.devices = QStringList{"A"};
    lampHost.selected = "A";
    lampHost.latestAxis = pixelAxis(4, 400, 1);
    NewRadiaFileWidgetProbe::calibrateButton(*w)->click();
    EXPECT_EQ(prompter.texts().last(), QString("请勾选要校准的光源"));
    NewRadiaFileWidgetProbe::deuteriumGroup(*w)->setChecked(true);
    NewRadiaFileWidgetProbe::tungstenGroup(*w)->setChecked(true);
    // With both lamps ticked the widget stays silent, so the number of prompts is compared; the
    // last text alone would still be the one from the step before.
    const int asked = prompter.prompts.size();
    NewRadiaFileWidgetProbe::calibrateButton(*w)->click(); // both lamps: nothing at all
    EXPECT_EQ(prompter.prompts.size(), asked);
    NewRadiaFileWidgetProbe::tungstenGroup(*w)->setChecked(false);
    NewRadiaFileWidgetProbe::calibrateButton(*w)->click();
    EXPECT_EQ(prompter.prompts.last().title, QString("提示"));
    EXPECT_EQ(prompter.texts().last(), QString("请先采集氘灯光源"));
    NewRadiaFileWidgetProbe::deuteriumGroup(*w)->setChecked(false);
    NewRadiaFileWidgetProbe::tungstenGroup(*w)->setChecked(true);
    NewRadiaFileWidgetProbe::calibrateButton(*w)->click();
    EXPECT_EQ(prompter.texts().last(), QString("请先采集钨灯光源"));

    // Two devices listed, read in step, but no spliced set.
    store->setSpecParallelMode(SyncSequential);
    // The tungsten spectra are still missing at this point, yet the splice warning is what the
    // user reads: the segments are prepared before the spectra are looked at.
    lampHost.devices = QStringList{"A", "B"};
    NewRadiaFileWidgetProbe::calibrateButton(*w)->click();
    EXPECT_EQ(prompter.prompts.last().title, QString("警告"));
    EXPECT_EQ(prompter.texts().last(), QString("生成失败,拼接点修改后,请重新测量。"));
}

TEST_F(LampFileWidgetTest, MorePixelsInTheRangesThanMeasuredStopTheGeneration)
{
    const QString lamp = lampDir + "/W.txt";
    // A readable lamp file that covers the axis, so the refusal can only come from the pixel
    // count: the axis has five pixels and the spectra have four.
    ASSERT_TRUE(LampModel::writeFile(lamp, "400\t10\n500\t30\n"));
    NewRadiaFileWidget *w = makeWidget();
    lampHost.devices = QStringList{"A"};
    lampHost.latestAxis = pixelAxis(5, 400, 1);
    NewRadiaFileWidgetProbe::tungstenGroup(*w)->setChecked(true);
    NewRadiaFileWidgetProbe::tungstenPathEdit(*w)->setText(lamp);
    w->tungstenBright = {5, 5, 5, 5};
    w->tungstenDark = {1, 1, 1, 1};
    // An answer laid out as bait. If the generation got as far as asking for a name, it would be
    // used up and a file "never.txt" would appear.
    prompter.textAnswers << "never";
    NewRadiaFileWidgetProbe::calibrateButton(*w)->click();
    EXPECT_EQ(prompter.prompts.last().title, QString("警告"));
    EXPECT_EQ(prompter.prompts.last().text, QString("生成失败,拼接点修改后,请重新测量。"));
    EXPECT_EQ(prompter.textAnswers.size(), 1); // no name was asked
    EXPECT_FALSE(QFileInfo::exists(radiometricCalibrationDir() + "never.txt"));
}

TEST_F(LampFileWidgetTest, AMissingLampFileReplacesNoCalibration)
{
    // An earlier calibration under the very name that is answered below. Opening the target before
    // the coefficients are known would empty it.
    ASSERT_TRUE(LampModel::writeFile(radiometricCalibrationDir() + "FileName.txt", "#area 3\n400\t1\n"));
    NewRadiaFileWidget *w = makeWidget();
    lampHost.devices = QStringList{"A"};
    lampHost.selected = "A";
    lampHost.latestAxis = pixelAxis(4, 400, 1);
    NewRadiaFileWidgetProbe::tungstenGroup(*w)->setChecked(true);
    w->tungstenBright = {5, 5, 5, 5};
    w->tungstenDark = {1, 1, 1, 1};
    NewRadiaFileWidgetProbe::tungstenPathEdit(*w)->setText(lampDir + "/missing.txt");
    prompter.textAnswers << "FileName";
    NewRadiaFileWidgetProbe::calibrateButton(*w)->click();
    // The lamp file is reported first and the failed generation last; a name prompt may stand
    // between them, so only the two ends are checked.
    ASSERT_GE(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts[0].title, QString("警告"));
    EXPECT_EQ(prompter.prompts[0].text, QString("标定文件不存在或路径错误"));
    EXPECT_EQ(prompter.prompts.last().title, QString("失败"));
    EXPECT_EQ(prompter.prompts.last().text, QString("辐射标准文件生成失败！"));
    EXPECT_EQ(LampModel::readFile(radiometricCalibrationDir() + "FileName.txt"), QByteArray("#area 3\n400\t1\n"));
}

TEST_F(LampFileWidgetTest, SmoothsOnlyOutsideRamanMode)
{
    const QString lamp = lampDir + "/flat.txt";
    ASSERT_TRUE(LampModel::writeFile(lamp, "400,10\n500,10\n"));
    NewRadiaFileWidget *w = makeWidget();
    lampHost.devices = QStringList{"A"};
    lampHost.selected = "A";
    store->setUsIntegration(1000, "A");
    // All 40 pixels, 410 to 449 nm, lie within the lamp file's range, where the lamp value is 10
    // throughout. Differences between coefficients therefore come from the counts alone.
    lampHost.latestAxis = pixelAxis(40, 410, 1);
    NewRadiaFileWidgetProbe::tungstenGroup(*w)->setChecked(true);
    NewRadiaFileWidgetProbe::tungstenPathEdit(*w)->setText(lamp);
    w->tungstenDark = QVector<double>(40, 0.0);
    for (int i = 0; i < 40; ++i)
        w->tungstenBright << (i % 2 ? 300.0 : 100.0);
    lampHost.mode = 1;
    NewRadiaFileWidgetProbe::calibrateButton(*w)->click(); // the name is not given: nothing written
    // Raman mode: 10 / (counts / 1000) exactly.
    EXPECT_DOUBLE_EQ(w->coefficients[0], 100.0);
    // The coefficients are computed before the name is asked for, so they can be read although no
    // file is written. Odd pixels hold 300 counts: 10 / (300 / 1000) = 33.3.
    EXPECT_DOUBLE_EQ(w->coefficients[1], 10000.0 / 300.0);
    lampHost.mode = 31;
    NewRadiaFileWidgetProbe::calibrateButton(*w)->click();
    // Smoothed: the alternation is nearly gone (mean 200 counts).
    EXPECT_NEAR(w->coefficients[20], 50.0, 1.0);
    // One even and one odd pixel from the middle, away from the ends. Unsmoothed they would be 100
    // and 33.3; around the mean both come to 10 / (200 / 1000) = 50.
    EXPECT_NEAR(w->coefficients[21], 50.0, 1.0);
}

TEST_F(LampFileWidgetTest, WritesListsImportsAndDeletesTheFile)
{
    const QString lamp = lampDir + "/W.txt";
    ASSERT_TRUE(LampModel::writeFile(lamp, "400\t10\n404\t30\n"));
    NewRadiaFileWidget *w = makeWidget();
    lampHost.devices = QStringList{"A"};
    lampHost.selected = "A";
    lampHost.mode = 1; // no smoothing: the coefficients are plain ratios
    // With state 1 and slices of 1000 ms, 2500000 µs count as 2000000. The full time would give
    // 125000 instead of 100000 at the first pixel, so the file also proves that the segment time
    // was used.
    store->setUsIntegration(2500000, "A");
    store->setSubsectionIntegralState(1, "A");
    store->setMaximumTimeSlice(1000, "A");
    lampHost.latestAxis = {399, 401, 403, 405};
    NewRadiaFileWidgetProbe::tungstenGroup(*w)->setChecked(true);
    NewRadiaFileWidgetProbe::tungstenPathEdit(*w)->setText(lamp);
    w->tungstenDark = {100, 100, 100, 100};
    // Net counts of 200, 500, 500 and 0. The second pixel, for example: 15 / (500 / 2000000) =
    // 60000.
    w->tungstenBright = {300, 600, 600, 100};
    NewRadiaFileWidgetProbe::areaEdit(*w)->setText("12.5");
    // The slash makes the first name invalid and the widget asks again, taking the second answer.
    // The comma in that one is allowed and puts the later import to the test.
    prompter.textAnswers << "bad/name" << "lamp,1";
    NewRadiaFileWidgetProbe::calibrateButton(*w)->click();
    EXPECT_TRUE(prompter.texts().contains(QString("名称不合法")));
    EXPECT_EQ(prompter.prompts.last().title, QString("成功"));
    EXPECT_EQ(prompter.prompts.last().text, QString("辐射标准文件已生成！"));
    // rates per µs over 2000000 µs; lamp 10 below, 15 and 25 between, 30 above; last pixel 0 counts -> 0
    const QString file = radiometricCalibrationDir() + "lamp,1.txt";
    EXPECT_EQ(LampModel::readFile(file), QByteArray("#area 12.5\n399\t100000\n401\t60000\n403\t100000\n405\t0\n"));
    EXPECT_EQ(NewRadiaFileWidgetProbe::calibrationCombo(*w)->currentText(), QString("lamp,1.txt"));

    // The import hands the whole path over, comma and all.
    NewRadiaFileWidgetProbe::importButton(*w)->click();
    EXPECT_EQ(lampHost.importedFiles, QStringList{file});
    EXPECT_EQ(NewRadiaFileWidgetProbe::statusLabel(*w)->text(), QString("校准文件导入成功:lamp,1.txt"));
    // Read back from the written file by the real parser, which shows that writer and reader agree
    // on the format.
    EXPECT_EQ(lampHost.panel.radiaCalibrationX, (QVector<double>{399, 401, 403, 405}));
    EXPECT_EQ(lampHost.panel.radiaCalibrationY, (QVector<double>{100000, 60000, 100000, 0}));
    EXPECT_EQ(lampHost.panel.radiaCalibrationArea, 12.5);
    EXPECT_EQ(lampHost.yLabel, QString::fromUtf8("W/m²-sr-nm"));

    // Saving under the same name replaces the file.
    NewRadiaFileWidgetProbe::areaEdit(*w)->setText("2");
    prompter.textAnswers << "lamp,1";
    NewRadiaFileWidgetProbe::calibrateButton(*w)->click();
    EXPECT_TRUE(LampModel::readFile(file).startsWith("#area 2\n"));
    // The replaced file must not appear in the list a second time.
    EXPECT_EQ(NewRadiaFileWidgetProbe::calibrationCombo(*w)->count(), 1);

    NewRadiaFileWidgetProbe::deleteButton(*w)->click();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(NewRadiaFileWidgetProbe::calibrationCombo(*w)->count(), 0);
    // With the list empty there is nothing to import, and the widget says so in its status label.
    NewRadiaFileWidgetProbe::importButton(*w)->click();
    EXPECT_EQ(NewRadiaFileWidgetProbe::statusLabel(*w)->text(), QString("导入失败 原因：未生成校准文件"));
}

TEST_F(LampFileWidgetTest, UsesTheSplicedSetsRangesAndEachDevicesTime)
{
    store->setSpecParallelMode(SyncSequential);
    const QString lower = openDevice(0, "SIB~L001", 200, 1.0, 100);
    const QString upper = openDevice(1, "SIB~U001", 280, 1.0, 100);
    // The value 290 is the one splice point between the two devices; the spliced set built from it
    // supplies the expected ranges and axis.
    manager->rebuildDataSyncManager({290});
    const std::shared_ptr<DataSyncManager> sync = manager->getDataSyncManager();
    ASSERT_TRUE(sync);
    NewRadiaFileWidget *w = makeWidget();
    lampHost.devices = QStringList{upper, lower};
    // Two different times, so that an exchanged pair would show.
    store->setUsIntegration(3000, upper);
    store->setUsIntegration(7000, lower);
    QVector<double> spliced;
    sync->getWavelengths(spliced);
    lampHost.latestAxis = spliced;
    // Called directly, since only the prepared segments matter here; no spectra or lamp file are
    // needed.
    ASSERT_TRUE(w->prepareSpliceSegments());
    EXPECT_EQ(w->deviceCount, 2);
    EXPECT_EQ(w->spliceRanges, sync->getDeviceRanges());
    EXPECT_EQ(w->segmentTimes, (QVector<double>{3000, 7000})); // in the order of the device list
    EXPECT_EQ(w->wavelengths, spliced);
}

TEST_F(LampFileWidgetTest, WorkingIndependentlyTheSelectedDeviceIsOneSegment)
{
    const QString lower = openDevice(0, "SIB~L001", 200, 1.0, 100);
    const QString upper = openDevice(1, "SIB~U001", 280, 1.0, 100);
    manager->rebuildDataSyncManager({290});
    ASSERT_TRUE(manager->getDataSyncManager()); // built, but the devices do not work in step
    // The mode decides, not the existence of a spliced set: the set from above is still there and
    // must be ignored.
    store->setSpecParallelMode(SyncIndependent);
    NewRadiaFileWidget *w = makeWidget();
    lampHost.devices = QStringList{upper, lower};
    lampHost.selected = upper;
    store->setUsIntegration(3000, upper);
    store->setUsIntegration(7000, lower);
    lampHost.latestAxis = axisOf(upper);
    ASSERT_TRUE(w->prepareSpliceSegments());
    EXPECT_EQ(w->spliceRanges, QList<QVector<double>>{axisOf(upper)});
    // The time of the device that is not selected, 7000, must not turn up.
    EXPECT_EQ(w->segmentTimes, QVector<double>{3000});
    EXPECT_EQ(w->wavelengths, axisOf(upper));
}
