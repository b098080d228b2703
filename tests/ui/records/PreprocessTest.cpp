/*
 * Runs records through the panel's preprocessSpectrum and checks the arrays it leaves in the
 * host's store. A test adds a record, sets the excitation wavelength, processing chain, rounding
 * or axis type, runs the panel and reads the result back by store position. Expected values come
 * from hand arithmetic or from numpy and scipy working on the same numbers. Two text files in the
 * application folder count as input too, so the fixture deletes them before and after each test.
 */
#include "RecordTestHost.h"

#include "app/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include <cmath>

namespace {

class PreprocessTest : public RecordPageFixture
{
protected:
    void SetUp() override
    {
        RecordPageFixture::SetUp();
        host->centreWavelength = "785";
        // A leftover newWave.txt with as many values as the record has points would replace the
        // axis computed from 785 nm. QFile::remove just returns false when the file is absent, so
        // no check is needed first.
        QFile::remove(QDir(AppPaths::applicationDir()).filePath("newWave.txt"));
        QFile::remove(QDir(AppPaths::applicationDir()).filePath("newIntensity.txt"));
    }
    void TearDown() override
    {
        // The application folder outlives the test, so a file left here would reach whatever runs
        // next.
        QFile::remove(QDir(AppPaths::applicationDir()).filePath("newWave.txt"));
        QFile::remove(QDir(AppPaths::applicationDir()).filePath("newIntensity.txt"));
        RecordPageFixture::TearDown();
    }

    // A record on the wavelengths whose Raman shifts at 785 nm run from first to last shift.
    int addShiftRecord(double firstShift, double lastShift, int n)
    {
        // n must be at least 2, because the spacing divides by n - 1. The points are even in
        // shift, which makes the wavelengths uneven.
        SpectrumArraySet a;
        for (int k = 0; k < n; ++k) {
            const double shift = firstShift + (lastShift - firstShift) * k / (n - 1);
            // Solves shift = 1e7/785 - 1e7/nm for nm. Shift 150 gives 1e7 / 12588.85 = 794.35 nm
            // and shift 3200 gives 1048.34 nm; the shift has to stay below 12738.85 for a positive
            // wavelength.
            const double nm = 1e7 / (1e7 / 785.0 - shift);
            a.wavelengths.append(nm);
            a.rawSpectra.append(1000 + 500 * std::sin(k / 20.0) + 0.3 * k);
            a.darkSpectra.append(100 + 0.01 * k);
        }
        a.darkSubtractedSpectra = a.rawSpectra;
        for (int k = 0; k < n; ++k)
            a.darkSubtractedSpectra[k] -= a.darkSpectra[k];
        // These axes all start as plain copies of the wavelengths, so until preprocessSpectrum has
        // run, processedRamanShifts holds nanometres and not shifts.
        a.processedWavelengths = a.processedRamanShifts = a.wavenumbers = a.ramanShifts = a.processedWavenumbers =
            a.wavelengths;
        a.resampledSpectra = a.processedSpectra = a.resampledDarkSpectra = a.rawSpectra;
        addRecord(a, makeRecord("record"));
        return host->store.count() - 1;
    }
    // A failed ASSERT_TRUE returns from this helper alone; the calling test carries on. Values go
    // one to a line with 17 significant digits, enough for a double to parse back unchanged.
    void writeAppFile(const QString &name, const QVector<double> &values)
    {
        QFile f(QDir(AppPaths::applicationDir()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (double v : values)
            f.write(QByteArray::number(v, 'g', 17) + "\n");
    }

};

} // namespace

TEST_F(PreprocessTest, axesFromTheExcitationWavelength)
{
    SpectrumArraySet a;
    a.wavelengths = {790, 800, 810};
    a.rawSpectra = {1, 2, 3};
    const QUuid id = addRecord(a, makeRecord("three"));
    const int i = host->store.indexOfId(id);
    ASSERT_TRUE(panel->preprocessSpectrum(i));
    // 1e7/785 = 12738.85 and 1e7/800 = 12500, so the middle point lies at 238.85. The looser check
    // after this one pins that number independently of the formula.
    EXPECT_NEAR(host->store.arraysOf(i).processedRamanShifts[1], 1e7 / 785 - 1e7 / 800, 1e-9);
    EXPECT_NEAR(host->store.arraysOf(i).processedRamanShifts[1], 238.85, 0.005);
    EXPECT_DOUBLE_EQ(host->store.arraysOf(i).processedWavenumbers[1], 12500);
    EXPECT_TRUE(host->notices.isEmpty());

    // A calibration one value short is ignored.
    writeAppFile("newWave.txt", {100, 200});
    // The same record is processed again after the file changed, so the calibration has to be
    // looked up at each run and the axis rebuilt from the record's own wavelengths.
    ASSERT_TRUE(panel->preprocessSpectrum(i));
    EXPECT_NEAR(host->store.arraysOf(i).processedRamanShifts[1], 238.85, 0.005);
    // One of the right length gives the shifts and the wavelengths behind them.
    writeAppFile("newWave.txt", {100, 200, 300});
    ASSERT_TRUE(panel->preprocessSpectrum(i));
    EXPECT_DOUBLE_EQ(host->store.arraysOf(i).processedRamanShifts[1], 200);
    // The wavelengths follow the calibrated shifts: 200 gives 1e7 / 12538.85 = 797.52 nm, where
    // the record itself has 800.
    EXPECT_NEAR(host->store.arraysOf(i).processedWavelengths[1], 1e7 / (1e7 / 785 - 200), 1e-9);

    // No excitation wavelength: 785 nm and the tip.
    QFile::remove(QDir(AppPaths::applicationDir()).filePath("newWave.txt"));
    // The calibration file has to be gone by now, or it would still supply the shifts and hide the
    // fallback to 785.
    host->centreWavelength.clear();
    ASSERT_TRUE(panel->preprocessSpectrum(i));
    ASSERT_EQ(host->notices.size(), 1);
    EXPECT_EQ(host->notices[0], "未知的中心波长,将使用'785.0'nm计算.");
    EXPECT_EQ(host->noticeDurations[0], 500);
    EXPECT_NEAR(host->store.arraysOf(i).processedRamanShifts[1], 238.85, 0.005);
}

// With autoProcess off, the enabled rounding has no effect and the result is raw minus dark. With
// it on, rounding mode 1 floors the values: at k = 1, 1025.2896 - 100.01 = 925.2796 becomes 925.
TEST_F(PreprocessTest, masterBoxAloneAndOff)
{
    const int i = addShiftRecord(150, 3200, 200);
    const QVector<double> raw = host->store.arraysOf(i).rawSpectra;
    QVector<double> darkFree = raw;
    for (int k = 0; k < raw.size(); ++k)
        darkFree[k] -= host->store.arraysOf(i).darkSpectra[k];
    host->roundingEnabled = true;
    host->roundingMode = 1;

    host->processing.chain.autoProcess = false;
    ASSERT_TRUE(panel->preprocessSpectrum(i));
    // Exact equality of doubles is fair here, since the test does the same single subtraction on
    // the same numbers.
    EXPECT_EQ(host->store.arraysOf(i).processedSpectra, darkFree);
    EXPECT_EQ(host->store.arraysOf(i).resampledSpectra, raw);

    host->processing.chain.autoProcess = true;
    // The second run must start from the raw spectrum again; starting from the first result would
    // take the dark off twice.
    ASSERT_TRUE(panel->preprocessSpectrum(i));
    QVector<double> floored = darkFree;
    for (double &v : floored)
        v = std::floor(v);
    EXPECT_EQ(host->store.arraysOf(i).processedSpectra, floored);
    EXPECT_EQ(host->store.arraysOf(i).resampledSpectra, raw);
}

TEST_F(PreprocessTest, interpolationGridByAxis)
{
    const int i = addShiftRecord(150, 3200, 800);
    host->processing.chain.autoProcess = true;
    host->processing.chain.interpolate = true;
    host->processing.chain.interpStart = 200;
    host->processing.chain.interpEnd = 3100;
    host->processing.chain.interpStep = 0.5;
    ConfigManager::getInstance()->setXAxisType(2);
    ASSERT_TRUE(panel->preprocessSpectrum(i));
    for (auto member : {&SpectrumArraySet::processedRamanShifts, &SpectrumArraySet::processedWavelengths,
                        &SpectrumArraySet::processedWavenumbers, &SpectrumArraySet::resampledDarkSpectra,
                        &SpectrumArraySet::processedSpectra})
        EXPECT_EQ((host->store.arraysOf(i).*member).size(), 5801);
    // Unlike the dark, the raw spectrum stays on the record's 800 pixels, so resampledSpectra and
    // resampledDarkSpectra differ in length after interpolation.
    EXPECT_EQ(host->store.arraysOf(i).resampledSpectra.size(), 800);
    EXPECT_DOUBLE_EQ(host->store.arraysOf(i).processedRamanShifts.first(), 200);
    EXPECT_NEAR(host->store.arraysOf(i).processedRamanShifts.last(), 3100, 1e-9);

    // Pixel axis: no Raman or wavenumber arrays, the wavelengths of the record.
    ConfigManager::getInstance()->setXAxisType(0);
    ASSERT_TRUE(panel->preprocessSpectrum(i));
    EXPECT_TRUE(host->store.arraysOf(i).processedRamanShifts.isEmpty());
    EXPECT_TRUE(host->store.arraysOf(i).processedWavenumbers.isEmpty());
    EXPECT_EQ(host->store.arraysOf(i).processedWavelengths, host->store.arraysOf(i).wavelengths);

    // Wavenumber axis (descending along the pixels): numpy.interp on the reversed axis.
    ConfigManager::getInstance()->setXAxisType(3);
    // These bounds lie far outside the record's wavenumbers, about 9538.85 to 12588.85, so the
    // grid is read back from the result below instead of being predicted.
    host->processing.chain.interpStart = 0;
    host->processing.chain.interpEnd = 1e9;
    host->processing.chain.interpStep = 1;
    ASSERT_TRUE(panel->preprocessSpectrum(i));
    const QString dir = TestSupport::makeTempDir("interp");
    QVector<double> nu;
    for (double nm : host->store.arraysOf(i).wavelengths)
        nu.append(1e7 / nm);
    std::vector<double> xs(nu.cbegin(), nu.cend()), ys, ds;
    for (int k = 0; k < nu.size(); ++k) {
        ys.push_back(host->store.arraysOf(i).rawSpectra[k]);
        ds.push_back(host->store.arraysOf(i).darkSpectra[k]);
    }
    const QVector<double> grid = host->store.arraysOf(i).processedWavenumbers;
    TestSupport::writeNumbers(dir + "/x", xs);
    TestSupport::writeNumbers(dir + "/y", ys);
    TestSupport::writeNumbers(dir + "/d", ds);
    TestSupport::writeNumbers(dir + "/g", std::vector<double>(grid.cbegin(), grid.cend()));
    // np.interp needs ascending x, hence the [::-1] on all three arrays. Raw (y) and dark (k, from
    // file d) are interpolated separately and then subtracted.
    const std::vector<double> expected = TestSupport::pythonNumbers(
        "import numpy as np,sys\nd=sys.argv[1]\nx,y,k,g=[np.loadtxt(d+'/'+n) for n in 'xydg']\n"
        "r=np.interp(g,x[::-1],y[::-1])-np.interp(g,x[::-1],k[::-1])\nprint(' '.join(repr(v) for v in r))",
        {dir});
    ASSERT_EQ(int(expected.size()), grid.size());
    for (int k = 0; k < grid.size(); ++k)
        EXPECT_NEAR(host->store.arraysOf(i).processedSpectra[k], expected[k], 1e-9 * std::max(1.0, std::fabs(expected[k])));
}

// A window of 20 is even, so smoothing is skipped, the user is told once and 19 is offered to the
// host. The record is still processed, with the dark taken off.
TEST_F(PreprocessTest, evenSavitzkyGolayWindowIsRefusedOnce)
{
    const int i = addShiftRecord(150, 3200, 300);
    host->processing.chain.autoProcess = true;
    host->processing.chain.smooth = true;
    host->processing.chain.smoothMethod = 1;
    host->processing.chain.smoothLambda = 20;
    host->processing.chain.smoothOrder = 2;
    QVector<double> darkFree = host->store.arraysOf(i).rawSpectra;
    for (int k = 0; k < darkFree.size(); ++k)
        darkFree[k] -= host->store.arraysOf(i).darkSpectra[k];
    ASSERT_TRUE(panel->preprocessSpectrum(i));
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, "错误");
    EXPECT_EQ(prompter.prompts[0].text, "平滑功能被跳过，因为 lambda 必须为奇数");
    EXPECT_EQ(host->correctedLambdaTexts, QStringList{"19"});
    EXPECT_EQ(host->store.arraysOf(i).processedSpectra, darkFree);

    // The test does not touch smoothLambda in between, so a run without a second prompt shows that
    // the corrected window is in force.
    ASSERT_TRUE(panel->preprocessSpectrum(i));
    EXPECT_EQ(prompter.prompts.size(), 1);
    EXPECT_NE(host->store.arraysOf(i).processedSpectra, darkFree);

    // The 11-tap kernel keeps the length.
    host->processing.chain.smoothMethod = 2;
    ASSERT_TRUE(panel->preprocessSpectrum(i));
    // Convolving only where 11 taps fit would leave 300 - 11 + 1 = 290 points, so the ends have to
    // be handled as well.
    EXPECT_EQ(host->store.arraysOf(i).processedSpectra.size(), 300);
}

TEST_F(PreprocessTest, menuMessages)
{
    commitLive();
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(panel->findChild<QTreeWidget *>("treeWidget")->topLevelItem(0));
    panel->preHandlingSingleMenu();
    ASSERT_EQ(host->notices.size(), 1);
    EXPECT_EQ(host->notices[0], "数据异常,请检查选中的光谱");

    SpectrumRecord group = makeRecord("scan");
    // This adds a tree item but no record, so the group has nothing in the store to process.
    QTreeWidgetItem *groupItem = panel->addSpectrumItem(group, false);
    panel->addDataItem(groupItem, makeRecord("missing point"), Qt::Checked, "", "");
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(groupItem);
    panel->preHandlingSingleMenu();
    ASSERT_EQ(host->notices.size(), 2);
    EXPECT_EQ(host->notices[1], "尚未选中任何光谱");

    const int i = addShiftRecord(150, 3200, 100);
    // Tree and store positions part here: the group takes top-level place 1, so the new record is
    // item 2 but store position 1.
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(panel->findChild<QTreeWidget *>("treeWidget")->topLevelItem(2));
    panel->preHandlingSingleMenu();
    EXPECT_EQ(prompter.prompts.last().title, "Information");
    EXPECT_EQ(prompter.prompts.last().text, "谱图处理完毕");
    EXPECT_EQ(i, 1);

    panel->preHandlingAllMenu();
    EXPECT_EQ(prompter.prompts.last().title, "信息");
    EXPECT_EQ(prompter.prompts.last().text, "全部谱图处理完毕");
}

// Compares interpolation, dark subtraction and smoothing in one run with scipy: natural cubic
// splines of raw and dark on the grid 300 to 2900 by 1 (2601 points), their difference, then a
// Savitzky-Golay filter of window 11 and order 2 with polynomial fits at the ends.
TEST_F(PreprocessTest, wholeChainAgainstScipy)
{
    const int i = addShiftRecord(150, 3200, 600);
    host->processing.chain.autoProcess = true;
    host->processing.chain.interpolate = true;
    host->processing.chain.splineInterpolation = true;
    host->processing.chain.interpStart = 300;
    host->processing.chain.interpEnd = 2900;
    host->processing.chain.interpStep = 1;
    host->processing.chain.smooth = true;
    host->processing.chain.smoothMethod = 1;
    host->processing.chain.smoothLambda = 11;
    host->processing.chain.smoothOrder = 2;
    ConfigManager::getInstance()->setXAxisType(2);
    ASSERT_TRUE(panel->preprocessSpectrum(i));

    const QString dir = TestSupport::makeTempDir("chain");
    std::vector<double> nm(host->store.arraysOf(i).wavelengths.cbegin(), host->store.arraysOf(i).wavelengths.cend());
    std::vector<double> raw(host->store.arraysOf(i).rawSpectra.cbegin(), host->store.arraysOf(i).rawSpectra.cend());
    std::vector<double> dark(host->store.arraysOf(i).darkSpectra.cbegin(), host->store.arraysOf(i).darkSpectra.cend());
    TestSupport::writeNumbers(dir + "/nm", nm);
    TestSupport::writeNumbers(dir + "/raw", raw);
    TestSupport::writeNumbers(dir + "/dark", dark);
    const std::vector<double> expected = TestSupport::pythonNumbers(
        "import numpy as np,sys\nfrom scipy.interpolate import CubicSpline\nfrom scipy.signal import savgol_filter\n"
        "d=sys.argv[1]\nnm,raw,dark=[np.loadtxt(d+'/'+n) for n in ('nm','raw','dark')]\n"
        "x=1e7/785.0-1e7/nm\n"
        "g=[300.0]\nwhile g[-1]+1.0<=2900.0: g.append(g[-1]+1.0)\ng=np.array(g)\n"
        "y=CubicSpline(x,raw,bc_type='natural')(g)-CubicSpline(x,dark,bc_type='natural')(g)\n"
        "s=savgol_filter(y,11,2,mode='interp')\nprint(' '.join(repr(v) for v in s))",
        {dir});
    const QVector<double> &got = host->store.arraysOf(i).processedSpectra;
    ASSERT_EQ(int(expected.size()), got.size());
    // The tolerance is relative, with a floor of 1e-6 for values below 1, so points near zero do
    // not fail on rounding noise.
    for (int k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], expected[k], 1e-6 * std::max(1.0, std::fabs(expected[k]))) << k;
}
