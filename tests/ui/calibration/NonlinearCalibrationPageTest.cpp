/*
 * Drives the nonlinearity calibration page against a simulated spectrometer and checks what it
 * shows, stores, saves and writes to the device. The fixture opens the device, fills in the fields
 * and clicks the buttons; sweeps, fit, verification and saving then run in the page, and results
 * are read from its table, its plots and its public data. Order matters: sweeps fill the data, the
 * fit fills the table, and verification, the saved file and the device slots build on that.
 * Several tests recompute the correction separately and compare it with the page, the acquisition
 * thread and the device manager.
 */
#include "acquisition/CollectThread.h"
#include "NonlinearCalibrationDataManagerProbe.h"
#include "TestSpectrometers.h"
#include "app/ConfigManager.h"
#include "ui/devicepanel/DeviceControlTables.h"
#include "acquisition/IdleAcquisitionHost.h"
#include "ui/calibration/NonlinearCalibrationDataManager.h"
#include "ui/calibration/NonlinearCalibrationHost.h"
#include "calibration/nonlinear/NonlinearCalibrationStore.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"
#include "TestSupport.h"
#include "ui/widgets/WaitingSpinner.h"
#include "platform/zelsdk/ZelSimDeviceScript.h"
#include "platform/zelsdk/ZelSimScenario.h"

#include "ui/plots/QcpInclude.h"

#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QFile>
#include <QProgressBar>
#include <QTimer>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Stands in for the window around the page. The selected device is whatever key the test stored,
// so it stays an empty string until openDevice() or a test sets it.
class FakeNonlinearHost : public NonlinearCalibrationHost
{
public:
    QString selectedDevice() const override { return device; }
    QString device;
};

// Evaluates a polynomial whose coefficients run from the highest power down, the order of a row in
// the saved file. Each pass multiplies the running sum by v and adds the next coefficient: {2, 3,
// 4} at v = 10 goes 2, 23, 234. An empty row gives 0.
double hornerFileOrder(const QVector<double> &row, double v)
{
    double sum = 0.0;
    for (double c : row)
        sum = sum * v + c;
    return sum;
}

} // namespace

// A simulated spectrometer whose counts fall behind the exposure as s · (1 − e^(−E/s)), private
// settings and a scripted prompter; the page's pauses are recorded.
class NonlinearPageTest : public SimulatedSdkFixture
{
protected:
    // Sets how strongly the counts bend. By the formula above, an exposure of 20000 reads about
    // 19033, nearly 5 % low, and the shortfall grows with exposure.
    static constexpr double ResponseScale = 200000.0;
    static constexpr int Pixels = 256;

    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        // The sandbox and the scripted prompter are installed before the page is built, so
        // whatever the page reads or asks from its construction on goes to them and not to real
        // settings or a blocking dialog.
        settings = std::make_unique<SettingsSandbox>("nonlincal");
        Prompter::setInstance(&prompter);
        page = std::make_unique<NonlinearCalibrationDataManager>(testSpectrometers(), host);
        page->resize(1400, 900);
        // Both pause hooks record the nominal length and return at once, so sweeps and slot writes
        // do not wait. The slot hook also passes on the number of pauses so far, counting from 1,
        // which lets a test step in after a chosen write.
        page->data.setPause([this](int nominal) { sweepPauses << nominal; });
        page->setSlotPause([this](int nominal) {
            slotPauses << nominal;
            if (onSlotPause)
                onSlotPause(slotPauses.size());
        });
    }

    void TearDown() override
    {
        // The page goes first, while the prompter, the simulated SDK and the settings it was built
        // with still exist. The prompter pointer is cleared next because it refers to a member of
        // this fixture.
        page.reset();
        Prompter::setInstance(nullptr);
        SimulatedSdkFixture::TearDown();
        settings.reset();
    }

    // 200 … 1092.5 nm, no dark, no noise, old coefficients in slots 6 to 13.
    QString openDevice(bool curved = true)
    {
        ZelSimDeviceScript s;
        s.channels = {ZelSimDeviceScript::Channel{"SIM256", "SIB~NLC0001"}};
        s.pixelCount = Pixels;
        s.wavelengthPolynomial = {200.0, 3.5};
        s.darkLevel = 0;
        s.darkSlope = 0;
        s.responseScale = curved ? ResponseScale : 0.0;
        s.peaks = deuteriumLamp();
        // Each slot gets a different text, from "0.56" in slot 6 to "0.513" in slot 13, so a slot
        // restored with another slot's content would be noticed.
        for (int slot = 6; slot <= 13; ++slot)
            s.eeprom.insert(slot, QByteArray("0.5") + QByteArray::number(slot));
        host.device = openUsb(0, s);
        return host.device;
    }
    static QVector<ZelSimDeviceScript::Peak> deuteriumLamp() { return {{260.0, 90.0, 400.0}}; }
    static QVector<ZelSimDeviceScript::Peak> tungstenLamp() { return {{800.0, 350.0, 300.0}}; }

    // Types the sweep settings into the page's own widgets. They stay there between sweeps, so one
    // call can serve both lamps.
    void fields(double split, double start, double end, double step, int average = 1)
    {
        NonlinearCalibrationDataManagerProbe::splitSpin(*page)->setValue(split);
        NonlinearCalibrationDataManagerProbe::startSpin(*page)->setValue(start);
        NonlinearCalibrationDataManagerProbe::endSpin(*page)->setValue(end);
        NonlinearCalibrationDataManagerProbe::stepSpin(*page)->setValue(step);
        NonlinearCalibrationDataManagerProbe::averageSpin(*page)->setValue(average);
    }

    // Both lamps, split at 450 nm, 4 … 200 ms by 4 ms.
    void sweepBoth()
    {
        // From 4 to 200 in steps of 4 makes (200 − 4) / 4 + 1 = 50 steps, the number the tests
        // expect as the merged step count.
        fields(450, 4, 200, 4);
        NonlinearCalibrationDataManagerProbe::deuteriumButton(*page)->click();
        // The click above returns only when the first sweep is over, so the light can be swapped
        // here on the open device before the second sweep starts.
        sdk->setPeaks(0, tungstenLamp());
        NonlinearCalibrationDataManagerProbe::tungstenButton(*page)->click();
    }

    QString cell(int row, int column) const
    {
        const QTableWidgetItem *item = NonlinearCalibrationDataManagerProbe::coefficientTable(*page)->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }

    // Reduces the SDK log to the calls whose method name contains EEPROM, reads as well as writes,
    // in the order they were made, so a test can compare the whole sequence.
    QStringList slotCalls() const
    {
        QStringList out;
        for (const SdkCall &call : sdk->callLog())
            if (call.method.contains("EEPROM"))
                out << call.method + " " + call.args;
        return out;
    }

    // Opens the context menu over a cell and answers it.
    void menuAt(int row, int column, const QStringList &answers)
    {
        QTableWidgetItem *item = NonlinearCalibrationDataManagerProbe::coefficientTable(*page)->item(row, column);
        // A fatal assertion inside a helper leaves only the helper; the calling test carries on
        // and has to notice the missing prompts itself.
        ASSERT_NE(item, nullptr);
        // visualItemRect() works in viewport coordinates, so a row far down, such as 100, must be
        // scrolled into view before its centre is a usable click position.
        NonlinearCalibrationDataManagerProbe::coefficientTable(*page)->scrollToItem(item);
        // The answers must be in place before the request, because the menu is answered within
        // that call. An empty list dismisses it.
        prompter.menuAnswers = answers;
        page->ondataCablibContextMenuRequested(NonlinearCalibrationDataManagerProbe::coefficientTable(*page)->visualItemRect(item).center());
    }

    std::unique_ptr<SettingsSandbox> settings;
    ScriptedPrompter prompter;
    FakeNonlinearHost host;
    std::unique_ptr<NonlinearCalibrationDataManager> page;
    QList<int> sweepPauses;
    QList<int> slotPauses;
    // Empty by default, in which case slot pauses are only recorded. When set, it gets the running
    // number of the pause, starting at 1.
    std::function<void(int)> onSlotPause;
};

TEST_F(NonlinearPageTest, ThePageOffersItsFieldsButtonsTableAndPlots)
{
    for (const char *text : {"分割波长nm:", "起始积分时间ms:", "结束积分时间ms:", "时间增量ms:", "平均次数:", "输入波长:"}) {
        bool found = false;
        for (QLabel *label : page->findChildren<QLabel *>())
            found = found || label->text() == QString::fromUtf8(text);
        EXPECT_TRUE(found) << text;
    }
    for (QDoubleSpinBox *spin : {NonlinearCalibrationDataManagerProbe::splitSpin(*page), NonlinearCalibrationDataManagerProbe::startSpin(*page), NonlinearCalibrationDataManagerProbe::endSpin(*page), NonlinearCalibrationDataManagerProbe::stepSpin(*page), NonlinearCalibrationDataManagerProbe::querySpin(*page)}) {
        EXPECT_EQ(spin->minimum(), 0.0);
        // The upper bound is the largest 32-bit signed integer, the same limit the average count
        // has below.
        EXPECT_EQ(spin->maximum(), 2147483647.0);
        EXPECT_EQ(spin->decimals(), 2);
    }
    EXPECT_EQ(NonlinearCalibrationDataManagerProbe::averageSpin(*page)->minimum(), 1);
    EXPECT_EQ(NonlinearCalibrationDataManagerProbe::averageSpin(*page)->maximum(), 2147483647);
    const QStringList texts{"采集氘灯光谱数据", "采集钨灯灯光谱数据", "生成校准数据", "保存数据", "验证", "清理数据", "查询"};
    QStringList shown;
    // The buttons are listed in the same order as the expected texts, since the two lists are
    // compared as a whole.
    for (QPushButton *b : {NonlinearCalibrationDataManagerProbe::deuteriumButton(*page), NonlinearCalibrationDataManagerProbe::tungstenButton(*page), NonlinearCalibrationDataManagerProbe::calibrateButton(*page), NonlinearCalibrationDataManagerProbe::saveButton(*page),
                           NonlinearCalibrationDataManagerProbe::verifyButton(*page), NonlinearCalibrationDataManagerProbe::clearButton(*page), NonlinearCalibrationDataManagerProbe::queryButton(*page)})
        shown << b->text();
    EXPECT_EQ(shown, texts);
    EXPECT_FALSE(NonlinearCalibrationDataManagerProbe::verifyButton(*page)->isEnabled()) << "verifying needs a fit";

    QStringList headers;
    for (int c = 0; c < NonlinearCalibrationDataManagerProbe::coefficientTable(*page)->columnCount(); ++c)
        headers << NonlinearCalibrationDataManagerProbe::coefficientTable(*page)->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{"波长", "X^7", "X^6", "X^5", "X^4", "X^3", "X^2", "X^1", "X^0", "原始线性度", "校准后线性度"}));
    EXPECT_EQ(NonlinearCalibrationDataManagerProbe::coefficientTable(*page)->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(NonlinearCalibrationDataManagerProbe::coefficientTable(*page)->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(NonlinearCalibrationDataManagerProbe::coefficientTable(*page)->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(NonlinearCalibrationDataManagerProbe::coefficientTable(*page)->contextMenuPolicy(), Qt::CustomContextMenu);

    EXPECT_EQ(NonlinearCalibrationDataManagerProbe::mainSplitter(*page)->orientation(), Qt::Vertical);
    EXPECT_EQ(NonlinearCalibrationDataManagerProbe::mainSplitter(*page)->widget(0), NonlinearCalibrationDataManagerProbe::coefficientTable(*page));
    EXPECT_EQ(NonlinearCalibrationDataManagerProbe::mainSplitter(*page)->widget(1), NonlinearCalibrationDataManagerProbe::verificationPlot(*page));
    EXPECT_EQ(NonlinearCalibrationDataManagerProbe::mainSplitter(*page)->widget(2), NonlinearCalibrationDataManagerProbe::lowerSplitter(*page));
    EXPECT_EQ(NonlinearCalibrationDataManagerProbe::lowerSplitter(*page)->widget(0), NonlinearCalibrationDataManagerProbe::linearityPlot(*page));
    // The response plot shares the second pane with other widgets, so it is looked for inside that
    // pane and not as the pane itself.
    EXPECT_TRUE(NonlinearCalibrationDataManagerProbe::lowerSplitter(*page)->widget(1)->isAncestorOf(NonlinearCalibrationDataManagerProbe::responsePlot(*page)));
    // The curves run over the pixels' wavelengths and the response over the counts, titled in
    // the interface's language.
    EXPECT_EQ(NonlinearCalibrationDataManagerProbe::verificationPlot(*page)->xAxis->label(), QString::fromUtf8("波长(nm)"));
    EXPECT_EQ(NonlinearCalibrationDataManagerProbe::linearityPlot(*page)->xAxis->label(), QString::fromUtf8("波长(nm)"));
    EXPECT_EQ(NonlinearCalibrationDataManagerProbe::responsePlot(*page)->xAxis->label(), QString::fromUtf8("强度"));
    EXPECT_TRUE(NonlinearCalibrationDataManagerProbe::linearityPlot(*page)->legend->visible());
    // The flags are compared for equality, so an additional interaction such as dragging the range
    // would fail here as much as a missing one.
    for (QCustomPlot *plot : {NonlinearCalibrationDataManagerProbe::verificationPlot(*page), NonlinearCalibrationDataManagerProbe::linearityPlot(*page), NonlinearCalibrationDataManagerProbe::responsePlot(*page)})
        EXPECT_EQ(plot->interactions(), QCP::iRangeZoom | QCP::iSelectPlottables | QCP::iSelectAxes | QCP::iSelectLegend);
    // The menu is created without a parent, so nothing else would delete it.
    std::unique_ptr<QMenu> menu(NonlinearCalibrationDataManager::makeWriteMenu(nullptr));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "写入设备");
    EXPECT_EQ(NonlinearCalibrationDataManagerProbe::spinner(*page)->numberOfLines, 12);
    EXPECT_EQ(NonlinearCalibrationDataManagerProbe::spinner(*page)->color, QColor(81, 4, 71));
}

TEST_F(NonlinearPageTest, UnusableFieldsAreRefusedBeforeTheDeviceIsAsked)
{
    openDevice();
    sdk->clearCallLog();
    // The three rows are a start equal to the end, a step of zero and a start above the end. The
    // split of 0 used with them is not the reason for the refusal: a sweep with that split is
    // accepted in a later test.
    const struct { double start, end, step; } rows[] = {{50, 50, 10}, {10, 50, 0}, {60, 50, 10}};
    for (const auto &row : rows) {
        prompter.prompts.clear();
        fields(0, row.start, row.end, row.step);
        NonlinearCalibrationDataManagerProbe::deuteriumButton(*page)->click();
        EXPECT_EQ(prompter.titles(), QStringList{"警告"});
        EXPECT_EQ(prompter.texts(), QStringList{"未输入数据或 数据输入错误"});
    }
    // The log was cleared after the device was opened, so an empty log means that none of the
    // three clicks reached the SDK.
    EXPECT_TRUE(sdk->callLog().isEmpty());
    EXPECT_TRUE(page->isEnabled());
}

TEST_F(NonlinearPageTest, TheTabIsDisabledWhileTheSweepRuns)
{
    openDevice();
    QList<bool> enabled;
    QList<bool> spinning;
    // Replaces the fixture's recording hook. It runs in the middle of the sweep, which is the only
    // point where a test on the same thread can see the page disabled and the spinner turning.
    page->data.setPause([&](int) {
        enabled << page->isEnabled();
        spinning << NonlinearCalibrationDataManagerProbe::spinner(*page)->isSpinning();
    });
    fields(450, 10, 30, 10);
    NonlinearCalibrationDataManagerProbe::deuteriumButton(*page)->click();
    // The sweep has three steps, 10, 20 and 30 ms, and pauses once for each, hence three samples.
    EXPECT_EQ(enabled, (QList<bool>{false, false, false}));
    EXPECT_EQ(spinning, (QList<bool>{true, true, true}));
    EXPECT_TRUE(page->isEnabled());
    EXPECT_FALSE(NonlinearCalibrationDataManagerProbe::spinner(*page)->isSpinning());
    EXPECT_EQ(prompter.titles(), QStringList{"成功"});
    EXPECT_EQ(prompter.texts(), QStringList{"氘灯数据采集成功"});
}

TEST_F(NonlinearPageTest, AFailedReadEndsTheSweepWithAWarningAndKeepsTheRows)
{
    openDevice();
    fields(450, 10, 50, 10);
    // Arms the failure before the click, so it hits a spectrum read of this sweep.
    sdk->failNext(0, "getFormattedSpectrum", 11);
    NonlinearCalibrationDataManagerProbe::deuteriumButton(*page)->click();
    EXPECT_EQ(prompter.titles(), QStringList{"错误！"});
    EXPECT_EQ(prompter.texts(), QStringList{"请重新采集光谱"});
    // The fields describe five steps, 10 to 50 ms by 10, and five rows are present even though a
    // read failed.
    EXPECT_EQ(page->data.stepIntensities.size(), 5);
}

TEST_F(NonlinearPageTest, MessagesWithoutData)
{
    // Six calls follow but only five messages are expected: one of the first two stays silent, and
    // the other four each report their own problem. The lists below are in call order.
    page->Calibrations();
    page->Verification();
    // Clearing a spin box empties its text without setting a number, so the page has to tell
    // "nothing entered" from a wavelength of 0. The second query has a wavelength but no data and
    // gets a different message.
    NonlinearCalibrationDataManagerProbe::querySpin(*page)->clear();
    page->checkWaveforData();
    NonlinearCalibrationDataManagerProbe::querySpin(*page)->setValue(500);
    page->checkWaveforData();
    page->SaveDataTotxt();
    page->clearDataF();
    EXPECT_EQ(prompter.titles(), (QStringList{"错误！", "错误", "错误", "错误！", "错误！"}));
    EXPECT_EQ(prompter.texts(), (QStringList{"请先采集光谱数据", "请输入波长！！", "缺少校准数据请重新校准", "没有校准数据",
                                             "没有校准数据"}));
    // A right-click where there is no row opens no menu.
    page->ondataCablibContextMenuRequested(QPoint(5, 5));
    // Shown menus are recorded as prompts too, so an unchanged count of five proves that none was
    // opened.
    EXPECT_EQ(prompter.prompts.size(), 5);
}

// The whole calibration on the simulated detector: both lamps, the fit, the verification, the file
// read back by an independent reader and by the acquisition thread's correction.
TEST_F(NonlinearPageTest, BothLampsFitVerifySaveAndTheCorrectionReadsTheFile)
{
    openDevice();
    sweepBoth();
    EXPECT_EQ(prompter.texts(), (QStringList{"氘灯数据采集成功", "钨灯数据采集成功"}));
    const NonlinearCalibration &d = page->data;
    ASSERT_EQ(d.pixelCount, Pixels);
    EXPECT_EQ(d.mergedStepCount, 50);
    NonlinearCalibrationDataManagerProbe::calibrateButton(*page)->click();
    ASSERT_EQ(NonlinearCalibrationDataManagerProbe::coefficientTable(*page)->rowCount(), Pixels);
    EXPECT_TRUE(NonlinearCalibrationDataManagerProbe::verifyButton(*page)->isEnabled());
    EXPECT_EQ(cell(0, 0), "200");
    // The table shows the highest power first while the data stores the lowest first: column c
    // holds coefficient 8 − c, so column 8 is X^0 and column 1 is X^7.
    EXPECT_EQ(cell(3, 8), NonlinearCalibration::number(d.coefficients[3][0]));
    EXPECT_EQ(cell(3, 1), NonlinearCalibration::number(d.coefficients[3][7]));
    NonlinearCalibrationDataManagerProbe::verifyButton(*page)->click();

    int fitted = 0;
    double lowestUncorrected = 100.0;
    for (int p = 0; p < Pixels; ++p) {
        // A polynomial of degree 7 has eight coefficients, so a pixel with fewer than eight
        // recorded counts has no unique fit and is left out of the check.
        if (d.pointIntensities[p].size() < 8)
            continue;
        ++fitted;
        lowestUncorrected = std::min(lowestUncorrected, d.uncorrectedLinearities[p]);
        EXPECT_GE(d.correctedLinearities[p], 99.9) << p;
        EXPECT_GT(d.correctedLinearities[p], d.uncorrectedLinearities[p]) << p;
        EXPECT_EQ(cell(p, 10), NonlinearCalibration::number(d.correctedLinearities[p]));
    }
    // This bound and the next keep the loop above from passing emptily: more than half of the
    // pixels must have been fitted, and at least one must have been clearly off before correction.
    EXPECT_GT(fitted, Pixels / 2);
    EXPECT_LT(lowestUncorrected, 97.0) << "the detector is clearly non-linear";
    // Verification draws two graphs for each of the 50 merged steps.
    EXPECT_EQ(NonlinearCalibrationDataManagerProbe::verificationPlot(*page)->graphCount(), 2 * 50);
    EXPECT_EQ(NonlinearCalibrationDataManagerProbe::linearityPlot(*page)->graphCount(), 2);
    EXPECT_EQ(NonlinearCalibrationDataManagerProbe::linearityPlot(*page)->graph(0)->name(), "校准后");

    NonlinearCalibrationDataManagerProbe::querySpin(*page)->setValue(600);
    NonlinearCalibrationDataManagerProbe::queryButton(*page)->click();
    ASSERT_EQ(NonlinearCalibrationDataManagerProbe::responsePlot(*page)->graphCount(), 1);
    // The plot holds one point per recorded count of the pixel nearest to the query. Pixels lie at
    // 200 + 3.5·p nm, so 600 nm is closest to pixel 114 at 599 nm.
    EXPECT_EQ(NonlinearCalibrationDataManagerProbe::responsePlot(*page)->graph(0)->dataCount(), d.pointIntensities[d.nearestPixel(600)].size());

    prompter.prompts.clear();
    NonlinearCalibrationDataManagerProbe::saveButton(*page)->click();
    EXPECT_EQ(prompter.titles(), QStringList{"成功"});
    EXPECT_EQ(prompter.texts(), QStringList{"校准文件已生成！"});
    const QString path = ConfigManager::getInstance()->getDeviceDir(QString()) + "/IntensityCalibration.txt";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    EXPECT_EQ(bytes.count("\r\n"), Pixels);

    // An independent reader: list[0] is X^7; it corrects every recorded count and measures the
    // linearity of the pixels with a fit.
    std::vector<double> table;
    // Writes one triple of pixel, count and time per recorded value. A count of exactly 0 marks a
    // step that has no value for the pixel and is skipped.
    for (int p = 0; p < Pixels; ++p)
        for (int r = 0; r < d.mergedStepCount; ++r)
            if (d.stepIntensities[r][p] != 0.0)
                table.insert(table.end(), {double(p), d.stepIntensities[r][p], d.stepTimes[r][p]});
    const QString counts = TestSupport::writeNumbers(TestSupport::makeTempDir("nlcounts") + "/counts.txt", table);
    // The script prints one corrected count per triple, then the number of rows and the lowest
    // linearity. Linearity is 100 times one minus the root mean square deviation of count per time
    // from the pixel's mean: relative values of 0.999 and 1.001 give 99.9.
    const std::vector<double> out = TestSupport::pythonNumbers(
        "import sys, math\n"
        "rows = [[float(v) for v in line.split(',') if v.strip()] for line in open(sys.argv[1], newline='').read().splitlines() if line.strip()]\n"
        "vals = [float(v) for v in open(sys.argv[2]).read().split()]\n"
        "pts = {}\n"
        "for i in range(0, len(vals), 3):\n"
        "    p, v, t = int(vals[i]), vals[i + 1], vals[i + 2]\n"
        "    c = sum(rows[p][k] * v ** (7 - k) for k in range(8))\n"
        "    print(repr(c))\n"
        "    pts.setdefault(p, []).append((c, t))\n"
        "low = 100.0\n"
        "for p, l in pts.items():\n"
        "    if len(l) < 8: continue\n"
        "    m = sum(c / t for c, t in l) / len(l)\n"
        "    q = [c / (m * t) for c, t in l]\n"
        "    low = min(low, (1 - math.sqrt(sum((x - 1) ** 2 for x in q) / len(q))) * 100)\n"
        "print(len(rows), low)\n",
        {path, counts});
    // One number per triple plus the two from the last printed line. The loop below relies on this
    // when it indexes the output.
    ASSERT_EQ(out.size(), table.size() / 3 + 2);
    EXPECT_EQ(out[out.size() - 2], Pixels);
    EXPECT_GE(out.back(), 99.9);
    size_t i = 0;
    // Must visit pixels and steps in the same order, with the same skip of zeros, as the loop that
    // wrote the triples; otherwise index i would pair the wrong values.
    for (int p = 0; p < Pixels; ++p)
        for (int r = 0; r < d.mergedStepCount; ++r)
            if (d.stepIntensities[r][p] != 0.0) {
                // This local hides the fixture's page inside the loop; it is the page's own
                // corrected count for the step and pixel.
                const double page = d.correctedIntensities[r][p];
                // The file holds the fit's own coefficients: the correction read back is the
                // verified one, to rounding.
                EXPECT_NEAR(out[i], page, 1e-9 * std::max(1.0, std::abs(page))) << p << " " << r;
                ++i;
            }

    // The device panel's reader of the file, then the acquisition thread with its rows: they
    // correct as the independent reader does within each pixel's fitted range, and beyond it by
    // the correction's ratio at the range's nearer end.
    QVector<QVector<double>> parsed;
    // Starts at −1 so that the 0 expected below shows that the reader really set it.
    int ignored = -1;
    ASSERT_TRUE(readIntensityCalibration(path, Pixels, &parsed, &ignored));
    EXPECT_EQ(ignored, 0);
    ASSERT_EQ(parsed.size(), Pixels);
    QList<QVector<double>> own;
    ASSERT_TRUE(NonlinearCalibrationStore::parseFile(bytes, &own));
    for (int p = 0; p < Pixels; ++p) {
        // A row has ten values: eight coefficients from X^7 down to X^0, then the smallest and the
        // largest count the pixel was fitted on. A pixel without counts stores 0 for both limits.
        ASSERT_EQ(own[p].size(), 10) << p;
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(own[p][k], d.coefficients[p][7 - k]) << p << " " << k;
        const QVector<double> counts = d.pointIntensities[p];
        EXPECT_EQ(own[p][8], counts.isEmpty() ? 0.0 : *std::min_element(counts.begin(), counts.end())) << p;
        EXPECT_EQ(own[p][9], counts.isEmpty() ? 0.0 : *std::max_element(counts.begin(), counts.end())) << p;
    }
    EXPECT_EQ(QVector<QVector<double>>(own.begin(), own.end()), parsed);
    IdleAcquisitionHost idle;
    // The thread is never started here; its correction is called directly, so the comparison runs
    // on the test's own thread.
    CollectThread thread(&idle, CollectThread::LaserDrivers());
    thread.setLinearityCoefficients(parsed);
    for (int r : {0, 10, 30, 49}) {
        QVector<double> spectrum(Pixels);
        // Pixels without a value at this step get 3000 + p instead. That is above the 1000 below
        // which counts stay as they are, so these pixels are exercised too, including those with
        // an empty range.
        for (int p = 0; p < Pixels; ++p)
            spectrum[p] = d.stepIntensities[r][p] != 0.0 ? d.stepIntensities[r][p] : 3000.0 + p;
        QVector<double> corrected = spectrum;
        thread.correctNonlinearity(corrected);
        for (int p = 0; p < Pixels; ++p) {
            const double v = spectrum[p];
            const double low = parsed[p][8];
            const double high = parsed[p][9];
            const double end = std::clamp(v, low, high);
            // The ratio is taken at the limit of the fitted range nearest to the count. If the
            // range ends at 20000 and the polynomial gives 22000 there, the ratio is 1.1 and a
            // count of 30000 becomes 33000. A pixel with the range 0 to 0 gets a ratio of 1, which
            // also avoids dividing by zero.
            const double ratio = end > 0.0 ? hornerFileOrder(parsed[p].mid(0, 8), end) / end : 1.0;
            // Only counts strictly between 1000 and 54000 are corrected, and the result is capped
            // at 60000; the rest pass unchanged. A count of 50000 with a ratio of 1.3 would reach
            // 65000 and comes out as 60000.
            const double expected = v > 1000.0 && v < 54000.0
                                        ? std::min(60000.0, v == end ? hornerFileOrder(parsed[p].mid(0, 8), v) : v * ratio)
                                        : v;
            EXPECT_NEAR(corrected[p], expected, 1e-9 * std::abs(expected)) << r << " " << p;
        }
    }
}

TEST_F(NonlinearPageTest, AfterADeuteriumSweepWithoutSplitNoStepIsVerifiedOrDrawn)
{
    openDevice();
    fields(0, 10, 50, 10);
    NonlinearCalibrationDataManagerProbe::deuteriumButton(*page)->click();
    // With a split of 0 the merged count is −1 and not 0, although five integration times were
    // recorded. Code that uses the count has to cope with a negative value.
    EXPECT_EQ(page->data.mergedStepCount, -1);
    page->Calibrations();
    ASSERT_EQ(NonlinearCalibrationDataManagerProbe::coefficientTable(*page)->rowCount(), Pixels);
    // Columns 7 and 8 are X^1 and X^0, so 1 and 0 mean that the corrected count equals the raw
    // one.
    EXPECT_EQ(cell(7, 7), "1") << "no fitted rows: the identity";
    EXPECT_EQ(cell(7, 8), "0");
    page->Verification();
    EXPECT_EQ(page->data.integrationTimes.size(), 5);
    EXPECT_EQ(NonlinearCalibrationDataManagerProbe::verificationPlot(*page)->graphCount(), 0);
    EXPECT_EQ(cell(7, 10), "100");
}

TEST_F(NonlinearPageTest, ASweepOnAnotherDeviceAfterTheFitIsNotSaved)
{
    openDevice(false);
    sweepBoth();
    page->Calibrations();
    // The table still has the 256 rows of the fit while the data now claims 100 pixels. Saving
    // must notice the difference and leave no file behind.
    page->data.pixelCount = 100; // as after a sweep of a smaller spectrometer
    prompter.prompts.clear();
    page->SaveDataTotxt();
    EXPECT_EQ(prompter.texts(), QStringList{"校准数据与当前光谱仪不匹配"});
    EXPECT_FALSE(QFile::exists(ConfigManager::getInstance()->getDeviceDir(QString()) + "/IntensityCalibration.txt"));
}

TEST_F(NonlinearPageTest, ClearingEmptiesDataTableFieldsAndPlots)
{
    openDevice();
    sweepBoth();
    page->Calibrations();
    page->Verification();
    prompter.prompts.clear();
    NonlinearCalibrationDataManagerProbe::clearButton(*page)->click();
    EXPECT_TRUE(prompter.prompts.isEmpty()) << "rows existed: no warning";
    EXPECT_EQ(NonlinearCalibrationDataManagerProbe::coefficientTable(*page)->rowCount(), 0);
    // Clearing sets the counts to 0, the state of a page that has not swept yet, and not to the −1
    // seen after a sweep without split.
    EXPECT_EQ(page->data.pixelCount, 0);
    EXPECT_EQ(page->data.mergedStepCount, 0);
    EXPECT_TRUE(page->data.stepIntensities.isEmpty());
    EXPECT_EQ(NonlinearCalibrationDataManagerProbe::verificationPlot(*page)->graphCount(), 0);
    EXPECT_EQ(NonlinearCalibrationDataManagerProbe::linearityPlot(*page)->graphCount(), 0);
    // The fields must be blank, not show 0, so that the next query without input is recognised as
    // empty.
    EXPECT_TRUE(NonlinearCalibrationDataManagerProbe::startSpin(*page)->text().isEmpty());
    EXPECT_TRUE(NonlinearCalibrationDataManagerProbe::querySpin(*page)->text().isEmpty());
    EXPECT_FALSE(NonlinearCalibrationDataManagerProbe::verifyButton(*page)->isEnabled());
}

TEST_F(NonlinearPageTest, ARowGoesIntoSlotsThirteenToSixAndTheDeviceReadsItBack)
{
    const QString key = openDevice();
    sweepBoth();
    page->Calibrations();
    sdk->clearCallLog();
    prompter.prompts.clear();
    // Column 3 was clicked, yet the whole row is written: the cell under the cursor only selects
    // the row.
    menuAt(100, 3, {"写入设备"});
    ASSERT_FALSE(prompter.prompts.isEmpty());
    EXPECT_EQ(prompter.prompts[0].kind, "menu");
    EXPECT_EQ(prompter.prompts[0].text, "写入设备");
    // The menu itself is the first recorded prompt, so mid(1) leaves just the messages that
    // followed it.
    EXPECT_EQ(prompter.titles().mid(1), QStringList{"提示"});
    EXPECT_EQ(prompter.texts().mid(1), QStringList{"写入成功！"});

    QStringList expected;
    // All eight slots are read before the first one is written. Their old contents are what a
    // failed write is restored from, so reading must not be mixed in with writing.
    for (int slot = 13; slot >= 6; --slot)
        expected << QString("readEEPROMSlot slot=%1 length=16").arg(slot);
    QVector<double> c(8);
    for (int column = 1; column <= 8; ++column) {
        const QByteArray text = cell(100, column).toLatin1();
        // Column c goes to slot 14 − c, so X^7 lands in slot 13 and X^0 in slot 6. The cell's text
        // is padded with zero bytes to 15: "1" is sent as 31 followed by fourteen 00 bytes. Longer
        // text would not be cut by leftJustified().
        expected << QString("writeEEPROMSlot slot=%1 length=15 bytes=%2")
                        .arg(14 - column)
                        .arg(QString::fromLatin1(text.leftJustified(15, '\0').toHex()));
        // Taken from the text and not from the fit, because the text is all the device receives.
        // The index turns the order round, so c[0] is X^0.
        c[8 - column] = text.toDouble();
    }
    EXPECT_EQ(slotCalls(), expected);
    EXPECT_EQ(slotPauses, (QList<int>{200, 200, 200, 200, 200, 200, 200, 200}));

    // The coefficients must be read from the slots before the correction is switched on and
    // applied; this closes the loop from table to device and back.
    ASSERT_EQ(manager->readNonlinearCoefficients(key), 0);
    ASSERT_TRUE(manager->setNonlinearCorrectionEnabled(key, true));
    const QVector<double> x{6000.0, 20000.0, 41000.0};
    QVector<double> frame = x;
    manager->nonlinearCorrection(key, manager->getDeviceInfo(key), frame);
    for (int i = 0; i < x.size(); ++i) {
        double expect = 0.0;
        for (int k = 7; k >= 0; --k)
            expect = expect * x[i] + c[k];
        // The device manager caps at 65535, unlike the acquisition thread with its 60000, so the
        // two limits must not be confused.
        EXPECT_NEAR(frame[i], std::min(expect, 65535.0), 1e-9 * std::abs(expect)) << x[i];
    }
}

TEST_F(NonlinearPageTest, AFailedSlotWriteRestoresTheWrittenSlots)
{
    openDevice();
    sweepBoth();
    page->Calibrations();
    QList<QByteArray> before;
    // Saved in ascending order, so slot n is found at index n − 6 when the contents are compared
    // at the end.
    for (int slot = 6; slot <= 13; ++slot)
        before << sdk->eepromSlot(0, slot);
    // Slots 13, 12, 11 are written; slot 10 fails.
    onSlotPause = [this](int n) {
        // A pause follows each write, so the third one comes after slot 11. The failure armed
        // there hits the next write, which is slot 10, with three slots already changed.
        if (n == 3)
            sdk->failNext(0, "writeEEPROMSlot", 9);
    };
    prompter.prompts.clear();
    menuAt(100, 1, {"写入设备"});
    EXPECT_EQ(prompter.texts().mid(1), QStringList{"写入失败！"});
    EXPECT_EQ(prompter.titles().mid(1), QStringList{"写入设备"});
    // Only as many bytes as the slot held before are compared, so padding after the restored text
    // does not matter.
    for (int slot = 6; slot <= 13; ++slot)
        EXPECT_EQ(sdk->eepromSlot(0, slot).left(before[slot - 6].size()), before[slot - 6]) << slot;
}

TEST_F(NonlinearPageTest, ARowWithAnEmptyCellOrADismissedMenuWritesNothing)
{
    openDevice();
    sweepBoth();
    page->Calibrations();
    sdk->clearCallLog();
    menuAt(100, 1, {});
    // The three prompts are the two lamp messages and the menu; the fit in between reported
    // nothing.
    EXPECT_EQ(prompter.prompts.size(), 3) << "the menu was shown and dismissed";
    // The emptied cell is X^4 while the click is on column 1, so the whole row has to be checked
    // before it is written.
    NonlinearCalibrationDataManagerProbe::coefficientTable(*page)->item(100, 4)->setText(QString());
    prompter.prompts.clear();
    menuAt(100, 1, {"写入设备"});
    EXPECT_EQ(prompter.texts().mid(1), QStringList{"写入失败！"});
    // Reads count as slot calls as well, so the row is refused before even the old contents are
    // fetched. The log covers the dismissed menu too.
    EXPECT_TRUE(slotCalls().isEmpty());
}

// The default simulated spectrometer (its dark floor makes its counts far from proportional to
// the exposure at low counts): the file saved by the page, read back by the device panel's reader
// and applied by the acquisition thread, makes new frames of the same device linear to 99 % at
// every pixel the page fitted, and a count far beyond a pixel's sweep is scaled by the ratio at
// the sweep's end instead of running away with the polynomial.
TEST_F(NonlinearPageTest, TheSavedFileLinearisesTheDefaultSimulatedDevice)
{
    QFile scene(TestSupport::sourceDir() + "/resources/sim/default.json");
    ASSERT_TRUE(scene.open(QIODevice::ReadOnly));
    QMap<int, ZelSimDeviceScript> usb;
    QMap<QString, ZelSimDeviceScript> network;
    QString error;
    ASSERT_TRUE(ZelSimScenario::parse(scene.readAll(), &usb, &network, &error)) << error.toStdString();
    ZelSimDeviceScript script = usb.value(0);
    script.readLatencyFactor = 0.0; // the frames, not the waits, are under test
    host.device = openUsb(0, script);
    const int pixels = script.pixelCount;

    fields(450, 20, 1000, 20);
    // Both sweeps run with the light from the scene file; unlike in sweepBoth(), the peaks are not
    // changed in between.
    NonlinearCalibrationDataManagerProbe::deuteriumButton(*page)->click();
    NonlinearCalibrationDataManagerProbe::tungstenButton(*page)->click();
    ASSERT_EQ(prompter.texts(), (QStringList{"氘灯数据采集成功", "钨灯数据采集成功"}));
    // The fit runs beside the window's thread, which keeps handling events with the page
    // disabled and the bar shown.
    QList<bool> duringFit;
    // The timer can fire only if events are handled before the click returns, so a fit that
    // blocked the window would leave the list empty. isHidden() is asked instead of isVisible()
    // because the test does not show the page, and a child of an unshown window never counts as
    // visible.
    QTimer::singleShot(0, page.get(), [&] { duringFit << !NonlinearCalibrationDataManagerProbe::fitProgress(*page)->isHidden() << page->isEnabled(); });
    NonlinearCalibrationDataManagerProbe::calibrateButton(*page)->click();
    EXPECT_EQ(duringFit, (QList<bool>{true, false}));
    EXPECT_TRUE(NonlinearCalibrationDataManagerProbe::fitProgress(*page)->isHidden());
    EXPECT_EQ(NonlinearCalibrationDataManagerProbe::fitProgress(*page)->value(), pixels);
    EXPECT_TRUE(page->isEnabled());
    ASSERT_EQ(NonlinearCalibrationDataManagerProbe::coefficientTable(*page)->rowCount(), pixels);
    NonlinearCalibrationDataManagerProbe::verifyButton(*page)->click();
    NonlinearCalibrationDataManagerProbe::saveButton(*page)->click();
    ASSERT_EQ(prompter.texts().last(), "校准文件已生成！");
    const NonlinearCalibration &d = page->data;

    QVector<QVector<double>> rows;
    ASSERT_TRUE(readIntensityCalibration(ConfigManager::getInstance()->getDeviceDir(QString()) + "/IntensityCalibration.txt",
                                         pixels, &rows));
    IdleAcquisitionHost idle;
    CollectThread thread(&idle, CollectThread::LaserDrivers());
    thread.setLinearityCoefficients(rows);

    // New frames at the sweep's times, corrected as an acquisition corrects them; per pixel the
    // counts within the range its fit was made on (the noise moves a few counts at the range's
    // ends out of it).
    std::vector<std::vector<std::pair<double, double>>> points(pixels); // (corrected, ms)
    QVector<double> lowest(pixels);
    QVector<double> highest(pixels);
    for (int p = 0; p < pixels; ++p)
        d.countRange(p, &lowest[p], &highest[p]);
    for (double t = 20; t <= 1000; t += 20) {
        // The time is passed in microseconds: a step of 20 ms becomes 20000.
        ASSERT_EQ(manager->setIntegrationTime(host.device, uint32_t(t * 1000)), 0);
        QVector<double> frame;
        ASSERT_EQ(manager->getFormattedSpectrum(host.device, frame, false), pixels);
        QVector<double> corrected = frame;
        thread.correctNonlinearity(corrected);
        // The raw count decides whether the point belongs to the fitted range, while the corrected
        // one is kept for the check.
        for (int p = 0; p < pixels; ++p)
            if (frame[p] >= lowest[p] && frame[p] <= highest[p])
                points[p].push_back({corrected[p], t});
    }
    int verified = 0;
    int belowUncorrected = 0;
    for (int p = 0; p < pixels; ++p) {
        if (d.pointIntensities[p].size() < NonlinearCalibration::CoefficientCount)
            continue; // no fit: the identity
        ++verified;
        // Ends the test if too few frames fell into the range, which also keeps the divisions by
        // the number of points below from being divisions by zero.
        ASSERT_GE(points[p].size(), 4u) << p;
        double rate = 0.0;
        for (const auto &point : points[p])
            rate += point.first / point.second;
        rate /= double(points[p].size());
        double squares = 0.0;
        for (const auto &point : points[p]) {
            // Relates each corrected count to the mean rate of its pixel, so 1 is perfectly
            // proportional. Values of 0.99 and 1.01 have a root mean square deviation of 0.01 and
            // give a linearity of 99 %.
            const double q = point.first / (rate * point.second);
            squares += (q - 1.0) * (q - 1.0);
        }
        const double linearity = (1.0 - std::sqrt(squares / double(points[p].size()))) * 100.0;
        EXPECT_GE(linearity, 99.0) << "pixel " << p << " at " << d.wavelengths[p] << " nm";
        if (d.uncorrectedLinearities[p] < 99.0)
            ++belowUncorrected;
    }
    EXPECT_GT(verified, pixels / 2);
    EXPECT_GT(belowUncorrected, verified / 4) << "the dark floor leaves the raw counts far from linear";

    // Four times the sweep's longest exposure: pixels whose sweep stayed low now read counts far
    // beyond their range; each is scaled by its correction's ratio at the range's top.
    ASSERT_EQ(manager->setIntegrationTime(host.device, 4000 * 1000), 0);
    QVector<double> frame;
    ASSERT_EQ(manager->getFormattedSpectrum(host.device, frame, false), pixels);
    QVector<double> corrected = frame;
    thread.correctNonlinearity(corrected);
    int beyond = 0;
    for (int p = 0; p < pixels; ++p) {
        // Leaves out pixels without a fit, counts still inside the range, and counts from 54000
        // up, which the thread does not correct.
        if (d.pointIntensities[p].size() < NonlinearCalibration::CoefficientCount
            || !(frame[p] > highest[p] && frame[p] < 54000.0))
            continue;
        ++beyond;
        double top = 0.0;
        // The data stores the lowest power first, so 7 − k walks from X^7 down to X^0 as the
        // evaluation needs.
        for (int k = 0; k < 8; ++k)
            top = top * highest[p] + d.coefficients[p][7 - k];
        // With a range top of 10000 where the polynomial gives 10500, a count of 40000 is expected
        // as 42000, since the ratio at the top is 1.05.
        EXPECT_NEAR(corrected[p], std::min(60000.0, frame[p] * top / highest[p]), 1e-6 * frame[p]) << p;
    }
    // Without this the loop could pass with no pixel beyond its range.
    EXPECT_GT(beyond, 100);
}

// A pixel whose fit fails its own verification (a dead pixel whose counts do not follow the time)
// shows the identity in the table, from which the file and the device slots are written, and the
// page's summary counts it.
TEST_F(NonlinearPageTest, APixelWhoseFitFailsItsVerificationStaysUncorrectedAndIsCounted)
{
    const double jitter[] = {13, -7, 22, -15, 3, 9, -21, 17, -2, 5};
    // The data is filled by hand in place of the sweeps, so no device is opened and each pixel's
    // behaviour is known exactly.
    NonlinearCalibration &d = page->data;
    d.pixelCount = 3;
    d.wavelengths = {400.0, 401.0, 402.0};
    d.mergedStepCount = 10;
    for (int r = 0; r < 10; ++r) {
        const double t = 10.0 + 5.0 * r;
        const double exposure = 900.0 * t;
        d.integrationTimes << t;
        // Pixel 0 bends smoothly, from 8797.5 at 10 ms to about 43374 at 55 ms. Pixel 1 hovers
        // around 1500 whatever the time. Pixel 2 has zeros only and so no points. The ten distinct
        // counts of pixel 1 are enough for a fit, so it is rejected by verification and not for
        // lack of data.
        d.stepIntensities << QVector<double>{exposure * (1.0 - exposure / 400000.0), 1500.0 + jitter[r], 0.0};
        d.stepTimes << QVector<double>{t, t, 0.0};
    }
    page->Calibrations();
    ASSERT_EQ(NonlinearCalibrationDataManagerProbe::coefficientTable(*page)->rowCount(), 3);
    // Columns X^7 … X^0: the identity for the dead pixel and the pixel without valid steps.
    for (int row : {1, 2})
        for (int column = 1; column <= 8; ++column)
            EXPECT_EQ(cell(row, column), column == 7 ? "1" : "0") << row << " " << column;
    EXPECT_NE(cell(0, 7), "1");
    // The three numbers belong to pixels 0, 1 and 2 in turn: one corrected, one whose fit failed
    // verification, one without a unique fit.
    EXPECT_EQ(page->findChild<QLabel *>("fitSummaryLabel")->text(),
              QString::fromUtf8("1 个像素已校正；1 个像素的拟合未通过验证、1 个像素无唯一拟合，保持未校正"));
    page->Verification();
    // Columns 9 and 10 are the linearity before and after correction. The identity changes no
    // count, so the two must agree.
    EXPECT_EQ(cell(1, 9), cell(1, 10));
}
