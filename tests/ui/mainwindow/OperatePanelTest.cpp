// The operations page and the window's calibration-file commands on the real window, device panel
// and record store, with the settings and the program folder in temporary folders.
#include "ChildWidget.h"
#include "OperatePanelProbe.h"
#include "DevicePanelProbe.h"
#include "MainWindowFixture.h"
#include "ui/timeseries/TimeSequenceDialog.h"

#include "app/AppPaths.h"
#include "app/CalibrationFolders.h"
#include "ui/processing/CollectSettingWidget.h"
#include "acquisition/CollectThread.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/calibration/NewRadiaFileWidget.h"
#include "ui/calibration/NewRadioCalibration.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/calibration/NonlinearCalibrationDataManager.h"
#include "ui/mainwindow/OperatePanel.h"
#include "fileformats/StdFileReader.h"
#include "ui/plots/VisualizePanel.h"
#include "ui/calibration/WavelengthCalibration.h"
#include "app/WorkbenchCodes.h"
#include "PlotOf.h"

#include "ui/plots/QcpInclude.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <cmath>
#include <numeric>
#include "MainWindowProbe.h"

namespace {

// Drives the operations page and the calibration-file commands through their slots, probes and
// menu actions, then checks widget texts, stored settings, reference spectra and the files on
// disk. The fixture points TARVEX_APP_DIR at a temporary folder before the window is opened, so
// files the commands write there start out absent. A spectrum gets in without a measurement:
// setLastAcquisition puts it in the record store, and a test may fill the device panel's reference
// spectra directly. The shared prompter records messages and dialogs and hands out queued answers,
// so a test clears it before it counts prompts.
class OperatePanelTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        // The environment belongs to the whole process, so the old value is kept for TearDown;
        // otherwise later tests would inherit this test's folder.
        previousAppDir = qgetenv("TARVEX_APP_DIR");
        appDir = TestSupport::makeTempDir("app");
        // Set before the base set-up, so that whatever is resolved from the variable from then on
        // already lands in the temporary folder.
        qputenv("TARVEX_APP_DIR", appDir.toLocal8Bit());
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        // The base is torn down while the variable still names the temporary folder; with the two
        // steps swapped, anything resolved late would go to the previous folder.
        MainWindowTest::TearDown();
        qputenv("TARVEX_APP_DIR", previousAppDir);
    }

    // Gives an empty array both for a file that cannot be opened and for an empty one, so a caller
    // that must tell them apart has to check existence itself.
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Truncates a file that is already there, but does not create its folder. The QFile closes
    // when the function returns, so the bytes are flushed before the code under test opens the
    // same path.
    static bool writeAll(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    // The record store's last acquisition, as an acquisition leaves it.
    static void setLastAcquisition(MainWindow *w, const QVector<double> &x, const QVector<double> &y)
    {
        {
            // Works on a local copy of the arrays, changes two of them and hands the copy back
            // with the record already stored, so the other arrays and the record keep their
            // values.
            SpectrumArraySet a = panelsOf(w).dataSource->lastAcquisitionArrays();
            a.wavelengths = x;
            a.rawSpectra = y;
            panelsOf(w).dataSource->setLastAcquisition(a, panelsOf(w).dataSource->lastAcquisitionRecord());
        }
    }

    QByteArray previousAppDir;
    QString appDir;
};

// Each point is computed from its index and not by repeated adding, so rounding does not build up.
// The last point is first + step * (n - 1): axis(400, 1, 300) ends at 699. With n = 0 the axis is
// empty.
QVector<double> axis(double first, double step, int n)
{
    QVector<double> x;
    for (int i = 0; i < n; ++i)
        x.append(first + step * i);
    return x;
}

} // namespace

TEST_F(OperatePanelTest, StartStatesAndTexts)
{
    // Set before open(), because the page takes its starting radio from the stored value; 1 goes
    // with the absorbance radio checked below.
    store->setRITMode(1);
    MainWindow *w = open();
    OperatePanel *p = panelsOf(w).operatePanel;
    EXPECT_EQ(p->findChild<QGroupBox *>("standardFileBox")->title(), "透射反射[标准文件]");
    EXPECT_EQ(p->findChild<QGroupBox *>("radiationBox")->title(), "辐射测量");
    EXPECT_EQ(p->findChild<QGroupBox *>("displayModeBox")->title(), "显示模式");
    EXPECT_EQ(p->findChild<QGroupBox *>("advancedBox")->title(), "高级设置");
    EXPECT_EQ(p->findChild<QGroupBox *>("radiationCalcBox")->title(), "计算辐射测量");
    EXPECT_TRUE(p->findChild<QRadioButton *>("absorbanceRadio")->isChecked());
    EXPECT_EQ(p->findChild<QComboBox *>("calibrationIntervalCombo")->count(), 1);
    EXPECT_EQ(p->findChild<QComboBox *>("calibrationIntervalCombo")->itemText(0), "1");
    EXPECT_EQ(p->findChild<QSpinBox *>("lampPowerSpin")->value(), 5000);
    EXPECT_EQ(p->findChild<QSpinBox *>("lampPowerSpin")->minimum(), 1);
    // The largest 32-bit signed integer, which is as far as a QSpinBox can go.
    EXPECT_EQ(p->findChild<QSpinBox *>("lampPowerSpin")->maximum(), 2147483647);
    EXPECT_EQ(p->findChild<QDoubleSpinBox *>("lampTemperatureSpin")->value(), 3200.0);
    EXPECT_EQ(p->findChild<QDoubleSpinBox *>("lampTemperatureSpin")->maximum(), 2147483647.0);
    EXPECT_EQ(p->findChild<QPushButton *>("previewButton")->text(), "预览计算辐射曲线");
    EXPECT_EQ(p->findChild<QPushButton *>("blackbodyAdjustButton")->text(), "生成校准文件");
    EXPECT_EQ(p->findChild<QPushButton *>("importBlackbodyButton")->text(), "导入计算校准文件");
    EXPECT_TRUE(p->findChild<QLabel *>("blackbodyStatusLabel")->text().isEmpty());
    // The window-wide search, the probe's pointer and the count of one together show that the
    // window holds a single calibration widget; the ancestor check then places it inside the
    // radiation box.
    EXPECT_EQ(w->findChild<NewRadioCalibration *>(), OperatePanelProbe::radioCalibration(*p));
    EXPECT_EQ(w->findChildren<NewRadioCalibration *>().size(), 1);
    EXPECT_TRUE(p->findChild<QGroupBox *>("radiationBox")->isAncestorOf(OperatePanelProbe::radioCalibration(*p)));
}

TEST_F(OperatePanelTest, ReferenceCodes)
{
    MainWindow *w = open();
    struct Case
    {
        RUNNING_MODE mode;
        // Expected results of referenceCode(2), referenceCode(1) and referenceCode(3), in that
        // order.
        int dark, whiteDark, bright;
    };
    // From transmission to concentration the tens digit runs from 1 to 5 and the units are 2, 4
    // and 3, as in 22, 24, 23 for reflection. Raman shares all three codes with transmission. The
    // spectrometer and laser gauge modes share only 14 and 13 with it and have their own dark
    // codes, 0 and 62.
    const std::vector<Case> cases = {
        {RUNNING_MODE_SPECTROMETER, 0, 14, 13},  {RUNNING_MODE_RAMAN, 12, 14, 13},
        {RUNNING_MODE_TRANSMISSION, 12, 14, 13}, {RUNNING_MODE_REFLECTION, 22, 24, 23},
        {RUNNING_MODE_RADIOMETRY, 32, 34, 33},   {RUNNING_MODE_ABSORBANCE, 42, 44, 43},
        {RUNNING_MODE_CONCENTRATION, 52, 54, 53}, {RUNNING_MODE_LASER_GAUGE, 62, 14, 13},
    };
    for (const Case &c : cases) {
        // The mode changes under a page that is already open, so the code has to follow the
        // current mode at the time of the call.
        MainWindowProbe(w).workbenchState().setRunningMode(c.mode);
        EXPECT_EQ(panelsOf(w).operatePanel->referenceCode(2), c.dark) << int(c.mode);
        // The argument is not the units digit of the result: 1 yields a code ending in 4, for
        // example 24 in reflection, while 2 and 3 yield codes ending in 2 and 3, apart from the
        // spectrometer's dark code 0.
        EXPECT_EQ(panelsOf(w).operatePanel->referenceCode(1), c.whiteDark) << int(c.mode);
        EXPECT_EQ(panelsOf(w).operatePanel->referenceCode(3), c.bright) << int(c.mode);
    }
}

TEST_F(OperatePanelTest, DisplayRadiosWriteTheModeAndTheLabel)
{
    // Start from the other choice, since a radio button emits toggled only when its state really
    // changes; starting at 1 would leave nothing to observe below.
    store->setRITMode(0);
    // The choice is the transmission mode's.
    store->setRunningMode(RUNNING_MODE_TRANSMISSION);
    MainWindow *w = open();
    OperatePanel *p = panelsOf(w).operatePanel;
    p->findChild<QRadioButton *>("absorbanceRadio")->setChecked(true);
    EXPECT_EQ(store->getRITMode(), 1);
    EXPECT_EQ(MainWindowProbe(w).workbenchState().displayMode(), int(DISPLAY_PROCESSED));
    EXPECT_EQ(plotOf(*w->visualizePanel())->yAxis->label(), "Absorb (log)");
    // Going back as well shows that both radios write the setting and the label, not just the
    // first one used.
    p->findChild<QRadioButton *>("transmittanceRadio")->setChecked(true);
    EXPECT_EQ(store->getRITMode(), 0);
    EXPECT_EQ(plotOf(*w->visualizePanel())->yAxis->label(), "Trans %");
}

TEST_F(OperatePanelTest, PreviewDrawsOneNamedGraph)
{
    MainWindow *w = open();
    OperatePanel *p = panelsOf(w).operatePanel;
    p->onPreviewBlackbodyRadiationBtnClicked(); // no axis: nothing
    // 300 points from 400 to 699; the axis is what the preview lacked in the call above.
    setLastAcquisition(w, axis(400, 1, 300), QVector<double>(300, 1.0));
    p->onPreviewBlackbodyRadiationBtnClicked();
    // Called twice on purpose: a preview that added a graph on every click would leave two with
    // the same name.
    p->onPreviewBlackbodyRadiationBtnClicked();
    QCustomPlot *plot = plotOf(*w->visualizePanel());
    int named = 0;
    QCPGraph *graph = nullptr;
    // The graph is found by its name, as its index depends on what else the plot holds.
    for (int i = 0; i < plot->graphCount(); ++i) {
        if (plot->graph(i)->name() == "计算辐射曲线") {
            ++named;
            graph = plot->graph(i);
        }
    }
    ASSERT_EQ(named, 1);
    EXPECT_EQ(graph->data()->size(), 300);
    EXPECT_EQ(plot->xAxis->range().lower, 400.0);
    // 400 + 299 * 1, the last wavelength of the axis, so the plot is ranged to the previewed
    // curve.
    EXPECT_EQ(plot->xAxis->range().upper, 699.0);
    double sum = 0;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        sum += it->value;
    // The curve is scaled so that its samples add up to the lamp power, which starts at 5000. The
    // allowed error is relative, here 5e-9, and leaves room only for floating-point summing.
    EXPECT_NEAR(sum, 5000.0, 5000.0 * 1e-12);
}

TEST_F(OperatePanelTest, BlackbodyFileWrittenImportedAndReplacedByTheTwoLampFile)
{
    MainWindow *w = open();
    OperatePanel *p = panelsOf(w).operatePanel;
    DevicePanel *panel = panelsOf(w).devicePanel;
    const int n = 256;
    // 256 points from 450 to 654.
    const QVector<double> x = axis(450, 0.8, n);
    // The bright curve stays 2000 to 8000 above the dark 900, since the sine moves by 3000 around
    // 5000. The difference is therefore positive at every point, as the file calculation needs.
    QVector<double> dark(n, 900.0), bright;
    for (int i = 0; i < n; ++i)
        bright.append(900.0 + 5000.0 + 3000.0 * std::sin(i / 40.0));
    // The adjustment takes its pair from the radiometry slots, whiteDark being the dark that
    // belongs to white; the dark slot is not filled here.
    panel->referenceSpectra().references(RUNNING_MODE_RADIOMETRY).white = bright;
    panel->referenceSpectra().references(RUNNING_MODE_RADIOMETRY).whiteDark = dark;
    setLastAcquisition(w, x, bright);
    // The integration setting is stored per device name, so it is written under the name the combo
    // shows at this moment.
    store->setUsIntegration(100000, childNamed<NoWheelComboBox>(*panel, "deviceCombo")->currentText());
    p->onBlackbodyAdjustBtnClicked();
    // Stops the test here, because last() must not be called on an empty list.
    ASSERT_FALSE(prompter.prompts.isEmpty());
    EXPECT_EQ(prompter.prompts.last().title, "成功");
    EXPECT_EQ(prompter.prompts.last().text, "标准文件已生成！");
    const QByteArray file = readAll(OperatePanel::blackbodyFilePath());
    ASSERT_TRUE(file.startsWith("#area 1\n"));
    // One header line and one line per point: 257 line ends for 256 points.
    EXPECT_EQ(file.count('\n'), n + 1);

    // Imported back: the pair is the file's, the area 1, the blackbody flag set.
    panel->referenceSpectra().radiaCalibrationArea = 0;
    p->onImportBlackbodyAdjustFileClicked();
    EXPECT_EQ(p->findChild<QLabel *>("blackbodyStatusLabel")->text(), "计算辐射校准文件导入成功");
    EXPECT_TRUE(panel->referenceSpectra().blackbodyCalibration);
    EXPECT_EQ(panel->referenceSpectra().radiaCalibrationArea, 1.0);
    // Must hold before the loop below indexes the arrays.
    ASSERT_EQ(panel->referenceSpectra().radiaCalibrationX.size(), n);
    // Element 0 is the "#area" header, so point i is element i + 1. The final line end leaves one
    // more, empty element that the loop does not reach.
    const QList<QByteArray> lines = file.split('\n');
    for (int i = 0; i < n; ++i) {
        const QList<QByteArray> fields = lines.at(i + 1).split(',');
        // Compared with the numbers in the file and not with x, so digits dropped when the file
        // was written do not count as a difference. Exact equality is then a fair demand.
        EXPECT_EQ(panel->referenceSpectra().radiaCalibrationX[i], fields.at(0).toDouble());
        EXPECT_EQ(panel->referenceSpectra().radiaCalibrationY[i], fields.at(1).toDouble());
    }

    // The two-lamp file afterwards clears the flag; without it the label tells the failure.
    p->radiaFileFunc();
    // No two-lamp file has been written to the temporary folder yet, so this first call has to
    // fail.
    EXPECT_EQ(p->findChild<QLabel *>("blackbodyStatusLabel")->text(), "导入失败 原因：未生成校准文件");
    // An area of 2 and a single point differ from everything the blackbody import left, so
    // leftovers of that import would show in the checks below.
    ASSERT_TRUE(writeAll(OperatePanel::twoLampFilePath(), "#area 2\n500,0.5\n"));
    p->radiaFileFunc();
    EXPECT_EQ(p->findChild<QLabel *>("blackbodyStatusLabel")->text(), "校准文件导入成功");
    EXPECT_FALSE(panel->referenceSpectra().blackbodyCalibration);
    EXPECT_EQ(panel->referenceSpectra().radiaCalibrationX, (QVector<double>{500}));
    EXPECT_EQ(panel->referenceSpectra().radiaCalibrationArea, 2.0);
}

TEST_F(OperatePanelTest, BlackbodyWarningsWriteNothing)
{
    MainWindow *w = open();
    OperatePanel *p = panelsOf(w).operatePanel;
    DevicePanel *panel = panelsOf(w).devicePanel;
    const QString path = OperatePanel::blackbodyFilePath();
    // Known contents to compare with after every refusal; a file that was emptied or rewritten
    // before the checks ran would be noticed.
    ASSERT_TRUE(writeAll(path, "#area 1\n1,2\n"));
    const QVector<double> x = axis(400, 1, 20);
    struct Case
    {
        QVector<double> bright, dark, axis;
        const char *text;
    };
    // In order: no bright, no dark, no axis, an axis of 19 points against 20, a bright equal to
    // the dark so that the difference is zero, and a dark of 19 points against 20. Each row breaks
    // one condition and keeps the others, so its text names the check that caught it.
    const std::vector<Case> cases = {
        {{}, QVector<double>(20, 1), x, "明光谱尚未保存!"},
        {QVector<double>(20, 5), {}, x, "暗光谱尚未保存!"},
        {QVector<double>(20, 5), QVector<double>(20, 1), {}, "波长获取错误!"},
        {QVector<double>(20, 5), QVector<double>(20, 1), axis(400, 1, 19), "波长获取错误!"},
        {QVector<double>(20, 5), QVector<double>(20, 5), x, "明光谱或暗光谱有误,请重新保存明光谱或暗光谱。"},
        {QVector<double>(20, 5), QVector<double>(19, 1), x, "明光谱或暗光谱有误,请重新保存明光谱或暗光谱。"},
    };
    for (const Case &c : cases) {
        panel->referenceSpectra().references(RUNNING_MODE_RADIOMETRY).white = c.bright;
        panel->referenceSpectra().references(RUNNING_MODE_RADIOMETRY).whiteDark = c.dark;
        // The spectrum is given the length of the axis, so a wrong axis length disagrees only with
        // the reference pair.
        setLastAcquisition(w, c.axis, QVector<double>(c.axis.size(), 1));
        p->onBlackbodyAdjustBtnClicked();
        ASSERT_FALSE(prompter.prompts.isEmpty());
        EXPECT_EQ(prompter.prompts.last().title, "警告");
        EXPECT_EQ(prompter.prompts.last().text, c.text);
        EXPECT_EQ(readAll(path), "#area 1\n1,2\n");
    }

    // A target that cannot be replaced (a folder in its place) fails and says so.
    ASSERT_TRUE(QFile::remove(path));
    // The inner folder keeps the target from being empty, so it cannot simply be removed to make
    // room for the file.
    ASSERT_TRUE(QDir().mkpath(path + "/inner"));
    // A valid pair with a matching axis: 5 over 1 at 20 points. All the checks above pass, and
    // only the writing can fail.
    panel->referenceSpectra().references(RUNNING_MODE_RADIOMETRY).white = QVector<double>(20, 5);
    panel->referenceSpectra().references(RUNNING_MODE_RADIOMETRY).whiteDark = QVector<double>(20, 1);
    setLastAcquisition(w, x, QVector<double>(20, 1));
    p->onBlackbodyAdjustBtnClicked();
    EXPECT_EQ(prompter.prompts.last().title, "失败");
    EXPECT_EQ(prompter.prompts.last().text, "标准文件生成失败！");
    EXPECT_TRUE(QFileInfo(path + "/inner").isDir());
}

TEST_F(OperatePanelTest, StandardFilesAndTheDarkOfThePage)
{
    MainWindow *w = open();
    OperatePanel *p = panelsOf(w).operatePanel;
    DevicePanel *panel = panelsOf(w).devicePanel;
    const QString file = QDir(TestSupport::makeTempDir("std")).filePath("t.csv");
    ASSERT_TRUE(writeAll(file, "500,0.9\n510,0.8\n"));
    // Queues the path that the file dialog will return; each of the two imports uses up one
    // answer, hence the second one further down.
    prompter.pathAnswers << file;
    p->transFileFunc();
    EXPECT_EQ(panel->referenceSpectra().transStandardX, (QVector<double>{500, 510}));
    EXPECT_EQ(panel->referenceSpectra().transStandardY, (QVector<double>{0.9, 0.8}));
    prompter.pathAnswers << file;
    p->reflexFileFunc();
    EXPECT_EQ(panel->referenceSpectra().reflexStandardY, (QVector<double>{0.9, 0.8}));

    // The background of the page: refused without a spectrum, else the thread's dark and the
    // mode's dark slot.
    p->signalDarkFunc();
    EXPECT_EQ(prompter.prompts.last().text, "请先采集图谱后才能保存背景");
    // The mode is chosen before saving, because it decides which mode's dark slot receives the
    // spectrum.
    MainWindowProbe(w).workbenchState().chooseRunningMode(RUNNING_MODE_REFLECTION);
    setLastAcquisition(w, axis(400, 1, 3), {7, 8, 9});
    p->signalDarkFunc();
    // The same values must reach both places: the session's dark and the reference slot of the
    // chosen mode.
    EXPECT_EQ(panel->session().spectra().darkSpectrum(), (QVector<double>{7, 8, 9}));
    EXPECT_EQ(panel->referenceSpectra().references(RUNNING_MODE_REFLECTION).dark, (QVector<double>{7, 8, 9}));
}

TEST_F(OperatePanelTest, NewCalibrationFileWidgetClosesAway)
{
    MainWindow *w = open();
    panelsOf(w).operatePanel->newRadiaFileFunc();
    NewRadiaFileWidget *widget = nullptr;
    // The widget opens as a window of its own, so it is looked up by type among the application's
    // top-level widgets.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *candidate = qobject_cast<NewRadiaFileWidget *>(top))
            widget = candidate;
    }
    ASSERT_TRUE(widget);
    EXPECT_TRUE(widget->testAttribute(Qt::WA_DeleteOnClose));
    // A QPointer turns null when its object is destroyed, whereas the plain pointer would dangle.
    // After close() only the guard may be looked at.
    QPointer<NewRadiaFileWidget> guard(widget);
    widget->close();
    // Delete-on-close is deferred to the event loop, so the widget can outlive close() for a
    // moment and the test has to wait for it.
    EXPECT_TRUE(waitFor([&] { return guard.isNull(); }));
}

// ---- calibration-file commands ----------------------------------------------------------------

TEST_F(OperatePanelTest, RemovalsTellAndEmptyTheOffsetsOnlyAfterADeletion)
{
    MainWindow *w = open();
    DevicePanel *panel = panelsOf(w).devicePanel;
    childNamed<NoWheelComboBox>(*panel, "deviceCombo")->clear();
    struct Case
    {
        std::function<QString()> path;
        std::function<void(bool)> remove;
        const char *done;
        const char *missing;
        // The dark removal takes no verbose argument and reports both times; the other two are
        // silent when passed false.
        bool alwaysVerbose;
    };
    const QString newWave = QDir(appDir).filePath("newWave.txt");
    const std::vector<Case> cases = {
        {[&] { return newWave; }, [&](bool v) { MainWindowProbe(w).calibrationFiles().removeStd(v); }, "移除拉曼校准文件成功", "此设备未做拉曼校准，不需要移除", false},
        {[&] { return QDir(appDir).filePath("RamanCalibration/default.txt"); }, [&](bool v) { MainWindowProbe(w).calibrationFiles().removeYStd(v); },
         "移除Y轴校准文件成功", "此设备未做拉曼校准，不需要移除", false},
        {[&] { return store->getDeviceDir(QString()) + "/newdark.txt"; }, [&](bool) { MainWindowProbe(w).calibrationFiles().removeDarkStd(); },
         "移除暗光谱校准文件成功", "此设备未做暗光谱校准，不需要移除", true},
    };
    for (const Case &c : cases) {
        for (bool verbose : {true, false}) {
            // Present.
            QDir().mkpath(QFileInfo(c.path()).absolutePath());
            // The folder is made just before, since writeAll fails when the folder does not exist.
            // The file is written anew in each round because the removal deletes it.
            ASSERT_TRUE(writeAll(c.path(), "1\n")) << c.path().toStdString();
            // Two entries, so that an emptied table and an untouched one can be told apart.
            DevicePanelProbe::setWavelengthOffsets(*panel, {1, 2});
            prompter.prompts.clear();
            c.remove(verbose);
            EXPECT_FALSE(QFile::exists(c.path()));
            EXPECT_TRUE(DevicePanelProbe::wavelengthOffsetTable(*panel).isEmpty());
            if (verbose || c.alwaysVerbose) {
                ASSERT_EQ(prompter.prompts.size(), 1);
                EXPECT_EQ(prompter.prompts[0].title, "成功");
                EXPECT_EQ(prompter.prompts[0].text, c.done);
            } else {
                EXPECT_TRUE(prompter.prompts.isEmpty());
            }
            // Missing: the offsets stay.
            DevicePanelProbe::setWavelengthOffsets(*panel, {1, 2});
            prompter.prompts.clear();
            c.remove(verbose);
            // Nothing was deleted, so both offsets must survive; they are dropped only together
            // with a calibration file.
            EXPECT_EQ(DevicePanelProbe::wavelengthOffsetTable(*panel).size(), 2);
            if (verbose || c.alwaysVerbose) {
                ASSERT_EQ(prompter.prompts.size(), 1);
                EXPECT_EQ(prompter.prompts[0].title, "失败");
                EXPECT_EQ(prompter.prompts[0].text, c.missing);
            } else {
                EXPECT_TRUE(prompter.prompts.isEmpty());
            }
        }
    }
}

TEST_F(OperatePanelTest, RemovalOfAnOutsideDeviceNameStaysInItsFolder)
{
    MainWindow *w = open();
    // One level above the RamanCalibration folder, which is where both keys would lead if they
    // were simply joined to it and given the ending ".txt".
    const QString outside = QDir(appDir).filePath("evil.txt");
    ASSERT_TRUE(writeAll(outside, "keep"));
    for (const QString &key : {QString("../evil"), QString("a/../../evil")}) {
        childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo")->clear();
        // The first item added to an empty combo becomes the current one, so the removal below
        // works with this key.
        childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo")->addItem(key);
        const QString path = ramanCalibrationFilePath(key);
        // Checks the path that is built, while the check after the removal looks at the disk; the
        // two together cover the name and its effect.
        EXPECT_TRUE(QFileInfo(path).absolutePath().startsWith(QDir(appDir).filePath("RamanCalibration")));
        MainWindowProbe(w).calibrationFiles().removeYStd(false);
        EXPECT_TRUE(QFile::exists(outside));
    }
}

TEST_F(OperatePanelTest, OpenersCheckTheirPreconditions)
{
    MainWindow *w = open();
    DevicePanel *panel = panelsOf(w).devicePanel;
    // A measurement in progress must block the dark calibration; the idle state set afterwards
    // shows that nothing else was in its way.
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_SINGLE);
    MainWindowProbe(w).calibrationFiles().collectDarkCalibrate();
    EXPECT_EQ(prompter.prompts.last().title, "错误");
    EXPECT_EQ(prompter.prompts.last().text, "请先停止测量");
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_IDLE);
    prompter.prompts.clear();
    MainWindowProbe(w).calibrationFiles().collectDarkCalibrate();
    ASSERT_EQ(prompter.prompts.size(), 1);
    // The prompter notes a dialog under this kind, so its being run is visible without anyone
    // having to close it.
    EXPECT_EQ(prompter.prompts[0].kind, "dialog");

    // Intensity calibration: no device, then the simulated one; the boxes stay as they were.
    panelsOf(w).collectSettingWidget->findChild<QGroupBox *>("autoProcessBox")->setChecked(true);
    panelsOf(w).collectSettingWidget->findChild<QGroupBox *>("interpBox")->setChecked(true);
    childNamed<NoWheelComboBox>(*panel, "deviceCombo")->clear();
    MainWindowProbe(w).calibrationFiles().collectIntensityCalbrate();
    EXPECT_EQ(prompter.prompts.last().title, "未发现设备");
    EXPECT_EQ(prompter.prompts.last().text, "没有找到合适的光谱仪器设备");
    // The item's text alone makes the command treat the device as the simulated one; nothing is
    // connected here.
    childNamed<NoWheelComboBox>(*panel, "deviceCombo")->addItem("Simulated Spectrometer");
    MainWindowProbe(w).calibrationFiles().collectIntensityCalbrate();
    EXPECT_EQ(prompter.prompts.last().title, "错误");
    EXPECT_EQ(prompter.prompts.last().text, "模拟光谱仪不支持此功能");
    EXPECT_TRUE(panelsOf(w).collectSettingWidget->findChild<QGroupBox *>("autoProcessBox")->isChecked());
    EXPECT_TRUE(panelsOf(w).collectSettingWidget->findChild<QGroupBox *>("interpBox")->isChecked());
    // A real device: the boxes are unchecked and the calibration dialog runs.
    childNamed<NoWheelComboBox>(*panel, "deviceCombo")->clear();
    // Another name is enough to count as a real device, so the command gets past both refusals
    // without hardware.
    childNamed<NoWheelComboBox>(*panel, "deviceCombo")->addItem("SN123");
    prompter.prompts.clear();
    MainWindowProbe(w).calibrationFiles().collectIntensityCalbrate();
    EXPECT_FALSE(panelsOf(w).collectSettingWidget->findChild<QGroupBox *>("autoProcessBox")->isChecked());
    EXPECT_FALSE(panelsOf(w).collectSettingWidget->findChild<QGroupBox *>("interpBox")->isChecked());
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts.last().kind, "dialog");
    EXPECT_EQ(prompter.prompts.last().title, "拉曼Y轴校正");

    // Light calibration needs the dark-noise removal switch.
    store->setSwitchAutobasing(false);
    MainWindowProbe(w).calibrationFiles().collectLightCalibrate();
    EXPECT_EQ(prompter.prompts.last().text, "请先开启去暗噪后，在进行光谱校准");
    store->setSwitchAutobasing(true);
    prompter.prompts.clear();
    MainWindowProbe(w).calibrationFiles().collectLightCalibrate();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts.last().kind, "dialog");
    EXPECT_EQ(prompter.prompts.last().title, "明光谱校正");
}

TEST_F(OperatePanelTest, CalibrationTabs)
{
    MainWindow *w = open();
    QTabWidget *plots = panelsOf(w).plotTabWidget;
    const int before = plots->count();
    // The command reads the action's checked state to decide between showing and removing the tab.
    // The state is set by hand because the command is called directly and not through the menu.
    w->action("intensityCalibrationAct")->setChecked(true);
    MainWindowProbe(w).calibrationFiles().IntensityCalibrationFunc();
    EXPECT_EQ(plots->count(), before + 1);
    EXPECT_EQ(plots->currentWidget(), MainWindowProbe(w).nonlinearCalibrationDataManager());
    EXPECT_EQ(plots->tabText(plots->currentIndex()), "非线性校准");
    w->action("intensityCalibrationAct")->setChecked(false);
    MainWindowProbe(w).calibrationFiles().IntensityCalibrationFunc();
    EXPECT_EQ(plots->count(), before);
    EXPECT_EQ(plots->indexOf(MainWindowProbe(w).nonlinearCalibrationDataManager()), -1);

    QTabWidget *right = panelsOf(w).rightTabWidget;
    w->action("wavelengthCalibrationAct")->setChecked(true);
    MainWindowProbe(w).calibrationFiles().wavelengthCalibrationFunc();
    // Kept to compare with after the tab has been closed and opened again.
    QWidget *tool = MainWindowProbe(w).wavelengthCalibrationTool();
    ASSERT_TRUE(tool);
    EXPECT_EQ(right->currentWidget(), tool);
    EXPECT_EQ(right->tabText(right->currentIndex()), "校准");
    w->action("wavelengthCalibrationAct")->setChecked(false);
    MainWindowProbe(w).calibrationFiles().wavelengthCalibrationFunc();
    // Closing takes the tool out of the tabs but does not destroy it; the same pointer is expected
    // back below.
    EXPECT_EQ(right->indexOf(tool), -1);
    w->action("wavelengthCalibrationAct")->setChecked(true);
    MainWindowProbe(w).calibrationFiles().wavelengthCalibrationFunc();
    EXPECT_EQ(MainWindowProbe(w).wavelengthCalibrationTool(), tool); // made once
}

TEST_F(OperatePanelTest, NonLinearSwitchFlipsTheSetting)
{
    MainWindow *w = open();
    EXPECT_EQ(store->getUsingYAxisNonlinear(), 0);
    // The command takes no value and inverts the stored one, so two calls lead from 0 to 1 and
    // back to 0.
    MainWindowProbe(w).calibrationFiles().usingNonLinear();
    EXPECT_EQ(store->getUsingYAxisNonlinear(), 1);
    MainWindowProbe(w).calibrationFiles().usingNonLinear();
    EXPECT_EQ(store->getUsingYAxisNonlinear(), 0);
}

TEST_F(OperatePanelTest, DarkSpectrumSavedAndLoadedAtStart)
{
    MainWindow *w = open();
    MainWindowProbe(w).calibrationFiles().saveDarkToDisk();
    EXPECT_EQ(prompter.prompts.last().text, "请先采集暗背景");
    const int n = 97;
    QVector<double> x, y;
    for (int i = 0; i < n; ++i) {
        // More digits than the file keeps: with six significant digits the first wavelength is
        // written as 350.123.
        x.append(350.123456789 + i * 1.0371);
        // Points 3 and 4 force the exponent form: 1.5e-7 becomes 1.5e-07 and 1234567 becomes
        // 1.23457e+06. The remaining points are ordinary values such as 1000 and 513.7.
        y.append(i == 3 ? 1.5e-7 : i == 4 ? 1234567.0 : 1000.0 / (i + 1) + i * 13.7);
    }
    setLastAcquisition(w, x, y);
    MainWindowProbe(w).calibrationFiles().saveDarkToDisk();
    EXPECT_EQ(prompter.prompts.last().title, "成功");
    EXPECT_EQ(prompter.prompts.last().text, "暗背景保存成功");
    const QString path = QDir(appDir).filePath("darkspec.spc");
    const QByteArray file = readAll(path);
    // Wavelength and value alternate in one flat list, because the script reads one number per
    // line and takes them two at a time.
    std::vector<double> xy;
    for (int i = 0; i < n; ++i) {
        xy.push_back(x[i]);
        xy.push_back(y[i]);
    }
    const QString dir = TestSupport::makeTempDir("dark");
    bool ok = false;
    // The expected text comes from Python's %g, so the file's number format is checked against a
    // second implementation and not against Qt itself.
    const QString expected = TestSupport::runPython(
        "import sys\nv=[float(l) for l in open(sys.argv[1])]\n"
        "sys.stdout.write(''.join('%g,%g\\n' % (v[i], v[i+1]) for i in range(0, len(v), 2)))\n",
        {TestSupport::writeNumbers(dir + "/xy", xy)}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(QString::fromUtf8(file), expected);
    // One line per point and no header, unlike the radiometry calibration file.
    EXPECT_EQ(file.count('\n'), n);

    // A tab-separated line is skipped on the next start.
    ASSERT_TRUE(writeAll(path, file + "900\t5\n"));
    // Loading happens when a window starts, so the first one is discarded and a new one opened.
    // From here on w must not be used.
    MainWindow::resetInstance();
    MainWindow *again = open();
    // The file now has 98 lines but only 97 may be loaded. The size also has to be right before
    // the loop indexes the array.
    ASSERT_EQ(panelsOf(again).devicePanel->referenceSpectra().references(RUNNING_MODE_TRANSMISSION).dark.size(), n);
    EXPECT_EQ(panelsOf(again).devicePanel->referenceSpectra().references(RUNNING_MODE_TRANSMISSION).whiteDark.size(), n);
    // The loaded values carry the file's six digits, not the full ones: 1234567 comes back as
    // 1234570. The expected value is rounded the same way before comparing.
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(panelsOf(again).devicePanel->referenceSpectra().references(RUNNING_MODE_TRANSMISSION).dark[i], QString::number(y[i], 'g', 6).toDouble());

    // A folder in the file's place: the failure is told.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path + "/inner"));
    // The acquisition given to the first window went with it, and without one the command would
    // stop at its request to acquire a dark first.
    setLastAcquisition(again, x, y);
    MainWindowProbe(again).calibrationFiles().saveDarkToDisk();
    EXPECT_EQ(prompter.prompts.last().title, "保存暗光谱至磁盘文件");
    EXPECT_EQ(prompter.prompts.last().text, "暗背景保存失败");
}

// A spectrum taken with the laser on is no dark: saving it asks first, and only "Yes" writes it.
TEST_F(OperatePanelTest, ALitSpectrumIsSavedAsTheDarkOnlyWhenTheOperatorSaysSo)
{
    MainWindow *w = open();
    const QString path = QDir(appDir).filePath("darkspec.spc");
    // The first two cases expect that no file exists after a refusal, so none may be there at the
    // start.
    QFile::remove(path);
    const QVector<double> x{800, 801, 802}, dark{900, 901, 902}, lit{11879, 12000, 9000};
    struct Case
    {
        const char *name;
        QVector<double> spectrum;
        bool lit;
        QList<QMessageBox::StandardButton> answers;
        bool asked;
        QVector<double> kept; // what the file holds after (empty: no file)
    };
    // The order matters, because the file carries over from case to case: two refusals with no
    // file, a dark that creates it, a refusal that must leave that dark in place, and a "Yes" that
    // overwrites it. Cancel counts as a refusal just like No.
    const Case cases[] = {
        {"lit, refused", lit, true, {QMessageBox::No}, true, {}},
        {"lit, dismissed", lit, true, {QMessageBox::Cancel}, true, {}},
        {"dark", dark, false, {}, false, dark},
        {"lit, refused, the dark stays", lit, true, {QMessageBox::No}, true, dark},
        {"lit, confirmed", lit, true, {QMessageBox::Yes}, true, lit},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setLastAcquisition(w, x, c.spectrum);
        // The last argument marks the spectrum as taken with the laser on; it follows the arrays
        // so that it describes the spectrum just stored.
        panelsOf(w).dataSource->setLastAcquisitionFacts({}, 0, c.lit);
        prompter.prompts.clear();
        // Assigned and not appended, so an answer left unused by one case cannot slip into the
        // next.
        prompter.buttonAnswers = c.answers;
        MainWindowProbe(w).calibrationFiles().saveDarkToDisk();
        ASSERT_FALSE(prompter.prompts.isEmpty());
        // Only the first prompt decides, since a confirmed save can be followed by its result
        // message. For the dark case the first prompt is already that message.
        EXPECT_EQ(prompter.prompts.first().kind == "question", c.asked);
        if (c.asked)
            EXPECT_TRUE(prompter.prompts.first().text.contains("激光")) << prompter.prompts.first().text.toStdString();
        if (c.kept.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(path));
            continue;
        }
        QString expected;
        // The values are whole numbers of at most five digits, so the default six-digit format
        // writes them in full, for example "800,900" for the first line of the dark.
        for (int i = 0; i < x.size(); ++i)
            expected += QString("%1,%2\n").arg(x[i]).arg(c.kept[i]);
        EXPECT_EQ(QString::fromUtf8(readAll(path)), expected);
    }
}

TEST_F(OperatePanelTest, StandardOffsetImportsWavelengthRecordsWithoutQuestion)
{
    MainWindow *w = open();
    const QString dir = TestSupport::makeTempDir("offset");
    const QString a = QDir(dir).filePath("a.csv");
    const QString b = QDir(dir).filePath("b.csv");
    ASSERT_TRUE(writeAll(a, "500,1\n501,2\n502,3\n"));
    ASSERT_TRUE(writeAll(b, "600,4\n601,5\n"));
    const int before = panelsOf(w).dataSource->count();
    // A choice of several files is given as one answer with the paths separated by line ends.
    prompter.pathAnswers << a + "\n" + b;
    prompter.prompts.clear();
    MainWindowProbe(w).calibrationFiles().standardOffsetFunc();
    // One record for each of the two files.
    EXPECT_EQ(panelsOf(w).dataSource->count(), before + 2);
    // Messages may appear, but none of them may ask the operator to decide something.
    for (const auto &prompt : prompter.prompts)
        EXPECT_NE(prompt.kind, "question") << prompt.text.toStdString();
    // The last record is the second file's, so the records are added in the order of the paths.
    EXPECT_EQ(panelsOf(w).dataSource->arraysOf(panelsOf(w).dataSource->count() - 1).wavelengths, (QVector<double>{600, 601}));
}

TEST_F(OperatePanelTest, SequenceCommandsShowTheirDialogsWithoutBlocking)
{
    MainWindow *w = open();
    prompter.prompts.clear();
    MainWindowProbe(w).calibrationFiles().sequenceIntensityOpen();
    MainWindowProbe(w).calibrationFiles().sequenceXOffsetOpen();
    // A dialog run through the prompter would have left an entry, so an empty list shows that
    // these two were opened another way.
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_TRUE(panelsOf(w).sequenceIntensityDialog->isVisible());
    // Not modal, so the operator can go on using the main window while the dialog is open.
    EXPECT_FALSE(panelsOf(w).sequenceIntensityDialog->isModal());
    EXPECT_TRUE(panelsOf(w).sequenceXOffsetDialog->isVisible());
    EXPECT_FALSE(panelsOf(w).sequenceXOffsetDialog->isModal());
}

TEST_F(OperatePanelTest, CalibrationMenuEntriesReachTheCommands)
{
    MainWindow *w = open();
    struct Case
    {
        QAction *action;
        const char *title;
        const char *text;
    };
    // Together with the switch, the empty combo and the untouched folders, this makes all six
    // commands refuse. Each menu entry then answers with one message and opens no calibration
    // dialog.
    MainWindowProbe(w).workbenchState().setCollectState(COLLECT_SINGLE);
    store->setSwitchAutobasing(false);
    childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo")->clear();
    const std::vector<Case> cases = {
        {w->action("removeStdAct"), "失败", "此设备未做拉曼校准，不需要移除"},
        {w->action("removeYStdAct"), "失败", "此设备未做拉曼校准，不需要移除"},
        {w->action("removeDarkStdAct"), "失败", "此设备未做暗光谱校准，不需要移除"},
        {w->action("collectDarkCalibrateAct"), "错误", "请先停止测量"},
        {w->action("collectIntensityCalbrateAct"), "未发现设备", "没有找到合适的光谱仪器设备"},
        {w->action("collectLightCalibrateAct"), "错误", "请先开启去暗噪后，在进行光谱校准"},
    };
    for (const Case &c : cases) {
        prompter.prompts.clear();
        // trigger() does nothing on a disabled action, so the entry is enabled first, whatever
        // state the window left it in.
        c.action->setEnabled(true);
        c.action->trigger();
        // Exactly one prompt: none would mean an entry that is not connected, two an entry
        // connected twice.
        ASSERT_EQ(prompter.prompts.size(), 1) << c.text;
        EXPECT_EQ(prompter.prompts[0].title, c.title);
        EXPECT_EQ(prompter.prompts[0].text, c.text);
    }
    w->action("intensityCalibrationAct")->setEnabled(true);
    // Triggering a checkable action flips its checked state before the command runs, so setChecked
    // is not needed here as it is in the tab test.
    w->action("intensityCalibrationAct")->trigger();
    EXPECT_EQ(panelsOf(w).plotTabWidget->currentWidget(), MainWindowProbe(w).nonlinearCalibrationDataManager());
    w->action("wavelengthCalibrationAct")->setEnabled(true);
    w->action("wavelengthCalibrationAct")->trigger();
    EXPECT_EQ(panelsOf(w).rightTabWidget->currentWidget(), MainWindowProbe(w).wavelengthCalibrationTool());
}
