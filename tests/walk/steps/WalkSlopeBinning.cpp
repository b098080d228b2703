// The concentration tab "浓度" with its project dialog and fit, and the area-sensor window
// "面阵Binning" reading the simulated spectrometer's 64 columns into binned lines.
#include "MotorComWidgetProbe.h"
#include "../WalkDriver.h"
#include "MicroscopeWidgetProbe.h"

#include "ui/imaging/BinningWidget.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "app/FixedWaits.h"
#include "ui/imaging/MicroscopeWidget.h"
#include "ui/imaging/MotorComWidget.h"
#include "imaging/stage/MovingPlatform.h"
#include "imaging/stage/StepperMotor.h"
#include "ui/imaging/MotorNewProjectWidget.h"
#include "startup/SimulatedScene.h"
#include "ui/imaging/SlopeGraphWidget.h"
#include "ui/plots3d/WT3DPlotBase.h"

#include <QDir>
#include <algorithm>
#include <QPointer>
#include <QRegularExpression>
#include <QTableWidget>
#include "MainWindowProbe.h"

namespace {

// scipy's straight line through the typed points, with the instrument's correction of a slope
// below 1 (× 0.9) and the concentration slope / extinction × 10.
const char *const fitOracle = R"(
import sys
from scipy.stats import linregress
x = [float(v) for v in sys.argv[1].split(';')]
y = [float(v) for v in sys.argv[2].split(';')]
r = linregress(x, y)
slope = r.slope * 0.9
shown = sys.argv[3].split(';')
want = ['%.6f' % slope, '%.6f' % (r.rvalue ** 2), '%.3f' % (slope / float(sys.argv[4]) * 10)]
print(('ok ' if shown == want else '') + 'page %s, scipy %s' % (shown, want))
)";

// Types into a field of the project dialog without Return, which would confirm the dialog.
void typeField(QWidget *dialog, const char *name, const QString &text)
{
    // The field is found by its object name, so renaming it in the dialog ends the walk here with
    // a Failure that carries the name, before the null pointer is used.
    auto *edit = dialog->findChild<QLineEdit *>(name);
    if (!edit)
        throw Walk::Failure(QString("typing into ") + name, "the field in the dialog", "none");
    edit->setFocus();
    // Ctrl+A selects the old content, so the typed text replaces it and is not added to it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

} // namespace

// The steps run in this order because each leaves state for the next: the first connects the motor
// port and brings the tab, the second stores the 600 nm project and the scan grid, and the quick
// check scans with them. The last step undoes the stage and mode settings.
void walkSlopeBinning(Walk::Driver &d)
{
    using namespace Walk;
    // Read before the first step stores axis type 1, so that the last step can put the earlier
    // value back.
    const int previousAxis = ConfigManager::getInstance()->getMotorAxisType();
    SlopeGraphWidget *page = panelsOf(d.window).slopeGraphWidget;

    d.step("浓度: the one-axis stage in the concentration mode brings the tab", [&](QJsonObject &s) {
        // The scene's stepper line is the motor port, chosen in its dialog before the stage connects.
        const QString port = SimulatedScene::stepperPort();
        if (port.isEmpty())
            throw Failure("the default scene", "a stepper line offered as a port", "none started");
        d.pressInMenu(d.action("motorComAct", "电机通信端口设置"));
        MotorComWidget *ports = nullptr;
        // The condition has a side effect: it fills ports with the visible dialog it finds. The
        // lines after it dereference ports, so they depend on this check having passed.
        expect("电机通信端口设置", "the motor port dialog shown", [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<MotorComWidget *>(top))
                    if (dialog->isVisible())
                        ports = dialog;
            return ports != nullptr;
        }, [] { return QString("not shown"); });
        // Only lines the machine has are offered: no "COM" names of lines that are not there.
        QStringList offered;
        for (int i = 0; i < MotorComWidgetProbe::portBox(*ports)->count(); ++i)
            offered << MotorComWidgetProbe::portBox(*ports)->itemText(i);
        // The pattern is anchored at both ends, so it catches whole names such as "COM3" and
        // leaves longer device names that merely contain those letters alone. The scene's port has
        // to be in the list as well, or choosing it below could not work.
        expect("电机通信端口号:", "the machine's lines with the scene's stepper line, no COM names", [&] {
            return offered.contains(port) && offered.filter(QRegularExpression("^COM[0-9]+$")).isEmpty();
        }, [&] { return offered.join(", "); });
        s["offered"] = offered.join(", ");
        d.chooseText(MotorComWidgetProbe::generationBox(*ports), "第一代", "电机类型");
        d.chooseText(MotorComWidgetProbe::portBox(*ports), port, "通信端口");
        QTest::mouseClick(ports->findChild<QPushButton *>("applyButton"), Qt::LeftButton);
        // The stored configuration is compared, not the box, which shows that the apply button has
        // passed the choice on.
        expect("应  用", "the port stored", [&] { return ConfigManager::getInstance()->getMotorCom() == port; },
               [&] { return ConfigManager::getInstance()->getMotorCom(); });
        d.screenshot("motor-port");
        ports->close();
        s["port"] = port;
        // The stage kind chosen in the microscope menu, stored as the one-axis stage.
        QAction *oneAxis = d.action("singleMotorAct", "开启一轴单电机平台");
        // The action is a toggle. Pressing it while it is already checked would switch the
        // one-axis stage off.
        if (!oneAxis->isChecked())
            d.pressInMenu(oneAxis);
        expect("开启一轴单电机平台", "\"motoraxistype\" 1 stored", [&] { return ConfigManager::getInstance()->getMotorAxisType() == 1; },
               [&] { return QString::number(ConfigManager::getInstance()->getMotorAxisType()); });
        // The concentration mode is entered only after axis type 1 is stored, as the tab is
        // expected for the two together.
        d.pressInMenu(d.action("concentrationRunningModeAct", "微量紫外"));
        QTabWidget *right = panelsOf(d.window).rightTabWidget;
        expect("微量紫外 with the one-axis stage", "the right tab \"浓度\"",
               [&] { return right->indexOf(page) >= 0; }, [&] { return QString("%1 right tabs").arg(right->count()); });
        // The page is brought to the front because the next steps click its buttons, and a mouse
        // click needs a shown widget.
        right->setCurrentWidget(page);
        s["tab"] = right->tabText(right->currentIndex());
    });

    d.step("浓度: the project dialog stores the project", [&](QJsonObject &s) {
        QTest::mouseClick(d.widget<QPushButton>("projectButton"), Qt::LeftButton);
        auto *dialog = d.widget<QDialog>("MotorNewProjectWidget");
        expect("项目设置", "the dialog \"设置测试参数\" shown", [&] { return dialog->isVisible(); },
               [] { return QString("hidden"); });
        // Five of these eight values return in the stored parameter, in the order name,
        // wavelength, begin, end, count. The integration time is checked on the device panel
        // instead, where the typed 100 appears as 100000 us.
        typeField(dialog, "sampleNameEdit", "walk");
        typeField(dialog, "leSlopeIntTime", "100");
        typeField(dialog, "leSlopeAvg", "1");
        typeField(dialog, "wavelengthEdit", "600");
        typeField(dialog, "leBeginAbs", "0.1");
        typeField(dialog, "leEndAbs", "1");
        typeField(dialog, "lePixelCount", "30");
        typeField(dialog, "leSlopeXNeon", "2");
        QTest::mouseClick(dialog->findChild<QPushButton *>("okButton"), Qt::LeftButton);
        expect("确定", "the dialog closed and \"concentrationparam\" = walk,600,0.1,1,30",
               [&] { return !dialog->isVisible() && ConfigManager::getInstance()->getConcentrationParam() == "walk,600,0.1,1,30"; },
               [&] { return ConfigManager::getInstance()->getConcentrationParam(); });
        expect("确定", "the device panel at 100000 us", [&] { return d.panel()->getIntegrationTimeUs() == 100000; },
               [&] { return QString::number(d.panel()->getIntegrationTimeUs()); });
        // The measurement's scans are the stage panel's: its grid becomes one row of the points.
        MicroscopeWidget *stage = panelsOf(d.window).microscopeWidget;
        // Reads the four fields afresh on each call, so the same lambda serves as the condition,
        // as the text of a failure and as the recorded value. The order is count X, count Y, area
        // X, area Y; the 30 is the point count typed above.
        const auto grid = [stage] {
            return QStringList{MicroscopeWidgetProbe::countXEdit(*stage)->text(), MicroscopeWidgetProbe::countYEdit(*stage)->text(), MicroscopeWidgetProbe::areaXEdit(*stage)->text(),
                               MicroscopeWidgetProbe::areaYEdit(*stage)->text()}
                .join(' ');
        };
        expect("确定", "the stage panel's scan grid 30 1 5 1", [&] { return grid() == "30 1 5 1"; }, grid);
        s["setting"] = ConfigManager::getInstance()->getConcentrationParam();
        s["stageGrid"] = grid();
    });

    d.step("浓度: 分析 fits the typed points", [&](QJsonObject &s) {
        QTableWidget *table = page->table();
        QStringList xs, ys;
        // Rows from earlier use are dropped, so the fit sees only the ten points written below.
        table->setRowCount(0);
        for (int i = 0; i < 10; ++i) {
            const double x = 0.5 * (i + 1);
            // A line of slope 0.42 with a repeating offset of -0.01, 0, +0.01. The first points
            // are (0.5, 0.25), (1.0, 0.47) and (1.5, 0.69). The offset keeps R² below 1, and a
            // slope under 1 is the case in which the × 0.9 correction applies.
            const double y = 0.05 + 0.42 * x + ((i % 3) - 1) * 0.01;
            table->insertRow(i);
            // The table takes ownership of the items. The lists below keep the same rounded text
            // as the cells, so scipy fits exactly what the page was given.
            table->setItem(i, 0, new QTableWidgetItem(QString::number(x, 'f', 3)));
            table->setItem(i, 1, new QTableWidgetItem(QString::number(y, 'f', 4)));
            xs << QString::number(x, 'f', 3);
            ys << QString::number(y, 'f', 4);
        }
        d.typeInto(page->findChild<QLineEdit *>("extinctionEdit"), "2");
        QTest::mouseClick(d.widget<QPushButton>("analyzeButton"), Qt::LeftButton);
        // The order slope, R², concentration is the order in which the oracle builds its own list.
        // For these points the fit gives 0.420364, shown as 0.378327 after the correction, and the
        // concentration is 0.378327 / 2 × 10 = 1.892.
        const QStringList shown { page->findChild<QLineEdit *>("slopeEdit")->text(),
                                  page->findChild<QLineEdit *>("rSquaredEdit")->text(),
                                  page->findChild<QLabel *>("concentrationLabel")->text() };
        QCustomPlot *plot = MainWindowProbe(d.window).recordLinks().currentPlot();
        expect("分析", "one graph named by the fit", [&] {
            return plot && plot->graphCount() == 1 && plot->graph(0)->name().startsWith("y = ");
        }, [&] { return QString("%1 graphs").arg(plot ? plot->graphCount() : -1); });
        s["legend"] = plot->graph(0)->name();
        // The arguments are the x values, the y values, the three shown texts and the extinction.
        // The last must stay equal to the "2" typed into the page, or the concentrations differ.
        s["python"] = d.pythonCheck("分析", fitOracle, { xs.join(';'), ys.join(';'), shown.join(';'), "2" });
    });

    d.step("浓度: 快速检测 scans coarse then fine over the scene's stepper line", [&](QJsonObject &s) {
        MicroscopeWidget *stage = panelsOf(d.window).microscopeWidget;
        expect("开启一轴单电机平台", "the one-axis stage connected over the stepper line",
               [&] { return MainWindowProbe(d.window).movingPlatform().isConnected(); }, [] { return QString("not connected"); });
        const QString coarse = d.file("slope-coarse"), fine = d.file("slope-fine");
        // Files of an earlier run are removed, as the later check counts whatever lies in the two
        // folders.
        for (const QString &folder : {coarse, fine}) {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
        }
        // The answers are used in the order they are queued, so the scan that asks first gets the
        // coarse folder.
        d.prompter->pathAnswers << coarse << fine;
        const int before = d.prompter->prompts.size();
        // Collects the message boxes raised since the step began as "title|text". Prompts of other
        // kinds, such as the two folder questions, are left out, so the list can be compared as a
        // whole further down.
        const auto said = [&] {
            QStringList out;
            for (int i = before; i < d.prompter->prompts.size(); ++i) {
                const auto &p = d.prompter->prompts[i];
                if (p.kind == "information" || p.kind == "warning" || p.kind == "critical")
                    out << p.title + "|" + p.text;
            }
            return out;
        };
        // The sequence's own pauses (settling after each move and flash, the stage's polls, the
        // stepper controllers' reply window, the collection tick of each scan point) run at a
        // tenth: the walk checks the sequence and its results, not its pace, and at full length
        // its 70 scan points took half the walk. The scene's controllers answer at once and move
        // a scan's length in milliseconds.
        struct ShortWaits {
            // The reference has to be declared before keptTick: members are initialised in order
            // of declaration, and keptTick reads the interval through it. Both old values are
            // taken before the constructor's body changes them.
            MicroscopeWidget &stage;
            double kept = FixedWaits::scale();
            int keptTick = stage.scanTickInterval();
            explicit ShortWaits(MicroscopeWidget &stage) : stage(stage)
            {
                FixedWaits::setScale(0.1);
                StepperMotor::setReplyWindow(20);
                // The integer division would give 0 for a tick below 10 ms, so 1 is the lower
                // bound; a tick of 200 would become 20.
                stage.setScanTickInterval(std::max(1, keptTick / 10));
            }
            // Runs when the step ends, also when a Failure is thrown out of it, so the shortened
            // pauses do not reach the steps that follow.
            ~ShortWaits()
            {
                stage.setScanTickInterval(keptTick);
                StepperMotor::setReplyWindow(0);
                FixedWaits::setScale(kept);
            }
        } shortWaits(*stage);
        QTest::mouseClick(page->findChild<QPushButton *>("quickCheckButton"), Qt::LeftButton);
        // The spectra are shown within the device's range, around the project's 600 nm.
        {
            QVector<double> axis;
            SpectrometerManager::getInstance()->getWavelengths(d.panel()->selectedDeviceKey(), axis);
            QCustomPlot *plot = MainWindowProbe(d.window).recordLinks().currentPlot();
            const QCPRange shown = plot ? plot->xAxis->range() : QCPRange();
            // For an empty axis both results are the end iterator. The emptiness test therefore
            // stands first in the condition below, and the text for the failure tests it again
            // before dereferencing.
            const auto ends = std::minmax_element(axis.constBegin(), axis.constEnd());
            const bool within = !axis.isEmpty() && shown.lower >= *ends.first - 1e-9 && shown.upper <= *ends.second + 1e-9
                                && shown.contains(600.0);
            const QString range = QString("%1 .. %2 nm on a device of %3 .. %4 nm")
                                      .arg(shown.lower).arg(shown.upper)
                                      .arg(axis.isEmpty() ? 0.0 : *ends.first).arg(axis.isEmpty() ? 0.0 : *ends.second);
            if (!within)
                throw Failure("快速检测", "the spectra shown within the device's range around 600 nm", range);
            s["spectrumRange"] = range;
        }
        // A message containing 错误 also ends the wait, so a failed scan is reported at once and not
        // after the full time. The exact comparison that follows then tells the two outcomes
        // apart.
        expect("快速检测", "the coarse and the fine scan done (\"采集完成\")",
               [&] { return said().contains("完成|采集完成") || said().join(' ').contains("错误"); },
               [&] { return said().join(" / ") + QString(", step %1").arg(page->measurement().sequenceStep); },
               4 * hangCeilingMs);
        // Order and number both count: one success for each scan and then the end. An extra
        // warning in between fails the step too.
        if (said() != QStringList{"提示|高光谱采集成功", "提示|高光谱采集成功", "完成|采集完成"})
            throw Failure("快速检测", "two scans and the end told", said().join(" / "));
        const QStringList coarseFiles = QDir(coarse).entryList(QDir::Files), fineFiles = QDir(fine).entryList(QDir::Files);
        if (coarseFiles.isEmpty() || fineFiles.isEmpty() || page->table()->rowCount() == 0)
            throw Failure("快速检测", "a scan file in each folder and the fine scan's table",
                          QString("%1 / %2 files, %3 rows").arg(coarseFiles.size()).arg(fineFiles.size()).arg(page->table()->rowCount()));
        d.screenshot("slope-quick-check");
        s["grid"] = QStringList{MicroscopeWidgetProbe::countXEdit(*stage)->text(), MicroscopeWidgetProbe::countYEdit(*stage)->text(), MicroscopeWidgetProbe::areaXEdit(*stage)->text(),
                                MicroscopeWidgetProbe::areaYEdit(*stage)->text()}.join(' ');
        s["rows"] = page->table()->rowCount();
        s["said"] = said().join(" / ");
    });

    d.step("面阵模式(Binning): the area readout binned into 8 lines", [&](QJsonObject &s) {
        d.pressInMenu(d.action("binningmodeAct", "面阵模式(Binning)"));
        // QPointer turns null if the window is destroyed while the readout runs, and for this
        // reason the conditions below test window before using it.
        QPointer<BinningWidget> window = d.widget<BinningWidget>("binningWidget");
        expect("面阵模式(Binning)", "the window shown", [&] { return window && window->isVisible(); },
               [] { return QString("not shown"); });
        window->move(60, 40);
        window->resize(1100, 760);
        d.chooseText(window->findChild<QComboBox *>("lineCountCombo"), "x8", "垂直Binning");
        // The default scene's spectrometer is an area sensor: it answers the area-mode request itself.
        QTest::mouseClick(window->findChild<QPushButton *>("startButton"), Qt::LeftButton);
        // Three signs are needed together: the window enabled again, its log ending with the
        // completion line, and a model of 8 lines. The log alone would not show that the lines
        // have reached the plot.
        expect("面阵采集", "the readout done, 8 lines drawn", [&] {
            return window && window->isEnabled() && window->logText().endsWith("采集完成") &&
                   window->plot()->model().lineCount() == 8;
        }, [&] { return window ? window->logText().right(80) : QString("window gone"); });
        // The lines reach the GL frame buffer, and the window has drawn them before its screenshot.
        const QImage image = window->plot()->frameImage();
        // Black, white and grey have saturation 0 on Qt's scale of 0 to 255, so background, axes
        // or text in such tones are not counted. Only clearly coloured pixels above 100 count, and
        // 50 of them are enough.
        int coloured = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                coloured += image.pixelColor(x, y).saturation() > 100 ? 1 : 0;
        if (coloured < 50)
        {
            const WT3DPlotBase *plot = window->plot();
            const WaterfallFrame &f = plot->shownFrame();
            // value(0) returns an empty line when the model has none, so the report gives 0 x and
            // 0 y instead of reading past the end.
            throw Failure("面阵采集", "coloured lines on the 3-D plot",
                          QString("%1 coloured pixels in %2x%3; line 0 %4 x %5 y; box %6..%7 x %8..%9; replots %10; valid %11")
                              .arg(coloured).arg(image.width()).arg(image.height())
                              .arg(plot->model().lines().value(0).x.size()).arg(plot->model().lines().value(0).y.size())
                              .arg(f.spectralFrom).arg(f.spectralTo).arg(f.heightFrom).arg(f.heightTo)
                              .arg(plot->replotCount()).arg(plot->isValid()));
        }
        window->plot()->update();
        // qWait keeps the event loop running, which lets the repaint requested by update take
        // place; a plain sleep would hold it back.
        QTest::qWait(300);
        s["colouredPixels"] = coloured;
        s["progress"] = window->progressValue();
        s["lines"] = window->plot()->model().lineCount();
    });

    d.step("面阵模式(Binning): closed, the stage off and the spectrometer mode back", [&](QJsonObject &) {
        if (auto *window = d.widget<BinningWidget>("binningWidget"))
            window->close();
        if (auto *dialog = page->projectDialog())
            dialog->hide();
        QAction *oneAxis = d.action("singleMotorAct", "开启一轴单电机平台");
        if (oneAxis->isChecked())
            d.pressInMenu(oneAxis);
        // Compared after the toggle, because switching the stage off may already have changed the
        // stored type. It is written only if it still differs from the one the walk began with.
        if (ConfigManager::getInstance()->getMotorAxisType() != previousAxis)
            ConfigManager::getInstance()->setMotorAxisType(previousAxis);
        d.pressInMenu(d.action("normalRunningModeAct", "仅光谱仪"));
        // indexOf gives -1 once the page is no longer one of the tabs, whatever its title.
        expect("仅光谱仪", "no tab \"浓度\"", [&] { return panelsOf(d.window).rightTabWidget->indexOf(page) < 0; },
               [] { return QString("still there"); });
    });
}

// Static construction registers the walk under this name; the file contains no direct call of
// walkSlopeBinning.
static Walk::WalkSteps registeredSlopeBinning("58-slope-binning", &walkSlopeBinning);
