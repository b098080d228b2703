// Every curve on the window's plot holds the quantity its intensity axis is titled with, on the
// shipped simulated scene: records of every quantity are checked in the record tree and the
// running mode goes from every mode to every other, by the menu, with both display choices
// (透射率, 吸光度), in each view; a curve that cannot be shown in the new quantity leaves the plot
// and its record stays. A controller's mode change ends where the menu's does.
#include "ShippedSceneWindowTest.h"

#include "PlotOf.h"
#include "records/DataSource.h"
#include "records/SpectrumArraySet.h"
#include "records/SpectrumRecord.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/mainwindow/OperatePanel.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/plots/VisualizePanel.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/tables/PeakTableWidget.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "measurement/ReferenceSlots.h"
#include "app/WorkbenchState.h"
#include "remote/RemoteManager.h"
#include "remote/TcpServer.h"
#include "RemoteTestSupport.h"

#include "ui/plots/QcpInclude.h"

#include <QJsonArray>
#include <QJsonObject>

#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

#include "MainWindowProbe.h"

namespace {

// The quantities, as the test knows them (not the program's table).
enum class Q { Counts, Intensity, Trans, Absorb, Reflex, Irradiance, KubelkaMunk };

QString titleOf(Q q)
{
    switch (q) {
    case Q::Trans: return "Trans %";
    case Q::Absorb: return "Absorb (log)";
    case Q::Reflex: return "Reflex %";
    case Q::Irradiance: return "W/cm2/nm";
    default: return "Intensity";
    }
}

// What a view of a running mode shows: counts in the raw and dark-subtracted views; in the
// processed one what the mode computes (with the absorbance choice the transmission and
// absorbance modes form absorbances, the concentration mode always does).
Q viewQuantity(int mode, int kind, bool absorbance)
{
    if (kind != DISPLAY_PROCESSED)
        return Q::Counts;
    switch (mode) {
    case RUNNING_MODE_TRANSMISSION:
    case RUNNING_MODE_ABSORBANCE: return absorbance ? Q::Absorb : Q::Trans;
    case RUNNING_MODE_CONCENTRATION: return Q::Absorb;
    case RUNNING_MODE_REFLECTION: return Q::Reflex;
    case RUNNING_MODE_RADIOMETRY:
    case RUNNING_MODE_LASER_GAUGE: return Q::Irradiance;
    default: return Q::Intensity;
    }
}

bool countsLike(Q q)
{
    return q == Q::Counts || q == Q::Intensity;
}

// A record of the test: a measured one counts in its raw and dark-subtracted lists and holds its
// quantity in its processed list; an imported one holds its file's quantity in every list.
struct Sample
{
    const char *name;
    bool imported;
    bool raman;         // measured with an excitation: it has Raman shifts of its own
    const char *yUnit;  // the record's kept quantity text, empty for none
    Q quantity;         // of its processed list (an imported one: of every list)
    double value;       // of its processed list (an imported one: of every list)
};

const Sample Samples[] = {
    {"transmittance", false, false, "TRANSMITTANCE", Q::Trans, 40.0},
    {"absorbance", false, false, "ABSORBANCE", Q::Absorb, 0.4},
    {"reflectance", false, false, "REFLECTANCE", Q::Reflex, 55.0},
    {"irradiance", false, false, "IRRADIANCE", Q::Irradiance, 2.5e-6},
    {"spectrometer", false, false, "Intensity", Q::Intensity, 5000.0},
    {"raman", false, true, "Intensity", Q::Intensity, 7000.0},
    {"imported absorbance", true, false, "ABSORBANCE", Q::Absorb, 0.7},
    {"imported unnamed", true, false, "", Q::Intensity, 1234.0},
    {"imported km", true, false, "KUBELKA-MUNK", Q::KubelkaMunk, 3.0},
};
constexpr double RawCounts = 3131.0;
constexpr double DarkSubtractedCounts = 2900.0;
constexpr int Points = 16;

// What a sample's curve shows in a view, computed here: false when it must not be drawn.
bool expectedCurve(const Sample &s, Q view, int kind, bool ramanAxis, double *value)
{
    if (ramanAxis && !s.imported && !s.raman)
        return false;
    Q list = s.quantity;
    double v = s.value;
    if (!s.imported && kind != DISPLAY_PROCESSED) {
        list = Q::Counts;
        v = kind == DISPLAY_RAW ? RawCounts : DarkSubtractedCounts;
    }
    if (countsLike(list) && countsLike(view)) {
        *value = v;
        return true;
    }
    if (list == view) {
        *value = v;
        return true;
    }
    if (list == Q::Trans && view == Q::Absorb) {
        *value = -std::log10(v / 100.0);
        return true;
    }
    if (list == Q::Absorb && view == Q::Trans) {
        *value = 100.0 * std::pow(10.0, -v);
        return true;
    }
    return false;
}

class PlotQuantityWindowTest : public ShippedSceneWindowTest
{
protected:
    // Appends the samples to the store, each checked in the record tree.
    void addSamples()
    {
        otherRecords = panelsOf(window).dataSource->count();
        for (const Sample &s : Samples) {
            SpectrumArraySet a;
            for (int i = 0; i < Points; ++i) {
                const double nm = 500.0 + 10.0 * i;
                a.wavelengths << nm;
                a.processedWavelengths << nm;
                // A measured record without excitation keeps its wavelengths in its shift slots.
                const double shift = s.raman || s.imported ? 200.0 + 50.0 * i : nm;
                a.ramanShifts << shift;
                a.processedRamanShifts << shift;
                a.wavenumbers << 1e7 / nm;
                a.processedWavenumbers << 1e7 / nm;
                const bool lists = s.imported;
                a.rawSpectra << (lists ? s.value : RawCounts);
                a.darkSubtractedSpectra << (lists ? s.value : DarkSubtractedCounts);
                a.darkSpectra << 0.0;
                a.resampledDarkSpectra << 0.0;
                a.resampledSpectra << s.value;
                a.processedSpectra << s.value;
            }
            SpectrumRecord r;
            const QUuid id = QUuid::createUuid();
            r[RecordKey::Id] = id;
            r[RecordKey::Name] = QString::fromUtf8(s.name);
            r[RecordKey::PlotColor] = QColor(Qt::red);
            // Told apart in a report by their integration times.
            r[RecordKey::IntgrTime] = QString::number(100 * (1 + int(&s - Samples)));
            if (*s.yUnit)
                r[RecordKey::YUnit] = QString::fromUtf8(s.yUnit);
            if (s.imported)
                r[RecordKey::ImportedFilePath] = QString("/data/%1.dx").arg(s.name);
            else
                r[RecordKey::LaserLength] = s.raman ? QString("785") : QString("-");
            panelsOf(window).dataSource->append(a, r);
            panelsOf(window).dataSourcePanel->addSpectrumItem(r, true);
            ids.insert(QString::fromUtf8(s.name), id);
        }
    }

    // Empty when the shown plot is right: its title is the view's quantity, every sample that
    // can be shown in it is drawn at its values in it, no other is drawn, and the intensity axis
    // shows every drawn curve.
    QString plotWrong(int mode, bool absorbance, bool rangeChecked = true) const
    {
        const int kind = MainWindowProbe(window).workbenchState().displayMode();
        const Q view = viewQuantity(mode, kind, absorbance);
        QCustomPlot *plot = shownPlot();
        const bool ramanAxis = store->getXAxisType() == XAXIS_RAMAN_SHIFT;
        QStringList wrong;
        double largest = 0.0;
        if (plot->yAxis->label() != titleOf(view))
            wrong << QString("title %1, not %2").arg(plot->yAxis->label(), titleOf(view));
        for (const Sample &s : Samples) {
            const QString name = QString::fromUtf8(s.name);
            QCPGraph *graph = SpectrumPlotter::recordGraph(plot, ids.value(name));
            double value = 0.0;
            const bool expected = expectedCurve(s, view, kind, ramanAxis, &value);
            if (!graph) {
                if (expected)
                    wrong << name + " not drawn";
                continue;
            }
            if (!expected) {
                wrong << name + " drawn";
                continue;
            }
            QVector<double> x, y;
            SpectrumPlotter::curvePoints(graph, x, y);
            if (y.size() != Points) {
                wrong << QString("%1 has %2 points").arg(name).arg(y.size());
                continue;
            }
            for (double v : y) {
                if (!(std::abs(v - value) <= 1e-9 * std::max(1.0, std::abs(value)))) {
                    wrong << QString("%1 drawn at %2, not %3").arg(name).arg(v).arg(value);
                    break;
                }
            }
            if (rangeChecked && !countsLike(view)) {
                const QCPRange range = plot->yAxis->range();
                if (!(range.lower <= value && value <= range.upper))
                    wrong << QString("%1 at %2 outside the axis %3..%4").arg(name).arg(value).arg(range.lower).arg(range.upper);
                largest = std::max(largest, std::abs(value));
            }
        }
        // A computed quantity is shown on an axis fitted to it, not on a count range.
        if (rangeChecked && !countsLike(view) && plot->yAxis->range().size() > 20.0 * std::max(1.0, largest))
            wrong << QString("the axis spans %1..%2").arg(plot->yAxis->range().lower).arg(plot->yAxis->range().upper);
        // The records taken off the plot are kept.
        if (panelsOf(window).dataSource->count() != int(sizeof Samples / sizeof *Samples) + otherRecords)
            wrong << QString("%1 records").arg(panelsOf(window).dataSource->count());
        return wrong.join("; ");
    }

    void chooseAbsorbance(bool absorbance)
    {
        OperatePanel *page = panelsOf(window).operatePanel;
        page->findChild<QRadioButton *>(absorbance ? "absorbanceRadio" : "transmittanceRadio")->setChecked(true);
        QCoreApplication::processEvents();
    }

    int otherRecords = 0;
    QHash<QString, QUuid> ids;
};

const int Modes[] = {RUNNING_MODE_SPECTROMETER, RUNNING_MODE_RAMAN,      RUNNING_MODE_TRANSMISSION,
                     RUNNING_MODE_REFLECTION,   RUNNING_MODE_RADIOMETRY, RUNNING_MODE_ABSORBANCE,
                     RUNNING_MODE_CONCENTRATION, RUNNING_MODE_LASER_GAUGE};

TEST_F(PlotQuantityWindowTest, EveryDrawnCurveHoldsTheQuantityOfItsAxisThroughEveryModeChange)
{
    ASSERT_NO_FATAL_FAILURE(openShipped(RUNNING_MODE_SPECTROMETER));
    addSamples();
    for (bool absorbance : {false, true}) {
        chooseAbsorbance(absorbance);
        for (int from : Modes) {
            for (int to : Modes) {
                if (from == to)
                    continue;
                SCOPED_TRACE(testing::Message() << "absorbance " << absorbance << ", " << from << " -> " << to);
                ASSERT_TRUE(triggerRunningModeAction(window, from));
                window->action("currentReduceDarkModeAct")->trigger();
                ASSERT_TRUE(triggerRunningModeAction(window, to));
                QCoreApplication::processEvents();
                // The view the change leaves shown, then each view.
                EXPECT_EQ(plotWrong(to, absorbance), QString());
                if (from != RUNNING_MODE_SPECTROMETER)
                    continue;
                for (const char *view : {"originalModeAct", "originalReduceDarkModeAct", "currentReduceDarkModeAct"}) {
                    SCOPED_TRACE(view);
                    window->action(view)->trigger();
                    QCoreApplication::processEvents();
                    EXPECT_EQ(plotWrong(to, absorbance), QString());
                }
            }
        }
    }
}

// The display choice in the processed view of the transmission mode draws every shown curve
// again in the quantity chosen, both ways, and the axis is fitted to it.
TEST_F(PlotQuantityWindowTest, TheDisplayChoiceDrawsTheCurvesAgainInTheQuantityChosen)
{
    ASSERT_NO_FATAL_FAILURE(openShipped(RUNNING_MODE_TRANSMISSION));
    addSamples();
    window->action("currentReduceDarkModeAct")->trigger();
    for (bool absorbance : {true, false, true}) {
        SCOPED_TRACE(absorbance);
        chooseAbsorbance(absorbance);
        EXPECT_EQ(MainWindowProbe(window).workbenchState().displayMode(), int(DISPLAY_PROCESSED));
        EXPECT_EQ(plotWrong(RUNNING_MODE_TRANSMISSION, absorbance), QString());
    }
}

// A file read in is shown in its own quantity, under its title, while nothing of the view's
// quantity is checked; a frame of the mode then takes the plot, and the file leaves it.
TEST_F(PlotQuantityWindowTest, AFileReadInIsShownAsItIsUntilAMeasurementIs)
{
    ASSERT_NO_FATAL_FAILURE(openShipped(RUNNING_MODE_SPECTROMETER));
    addSamples();
    QTreeWidget *tree = panelsOf(window).dataSourcePanel->findChild<QTreeWidget *>("treeWidget");
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tree->topLevelItem(i)->setCheckState(
            0, tree->topLevelItem(i)->text(0) == QString::fromUtf8("imported absorbance") ? Qt::Checked : Qt::Unchecked);
    window->action("currentReduceDarkModeAct")->trigger();
    QCPGraph *file = SpectrumPlotter::recordGraph(shownPlot(), ids.value("imported absorbance"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->dataCount(), Points);
    EXPECT_EQ(shownPlot()->yAxis->label(), QString("Absorb (log)"));
    EXPECT_LE(shownPlot()->yAxis->range().lower, 0.7);
    EXPECT_GE(shownPlot()->yAxis->range().upper, 0.7);

    // The live record checked beside it, and a frame taken: counts of the spectrometer mode.
    tree->topLevelItem(0)->setCheckState(0, Qt::Checked);
    single();
    window->action("currentReduceDarkModeAct")->trigger();
    EXPECT_EQ(shownPlot()->yAxis->label(), QString("Intensity"));
    EXPECT_FALSE(SpectrumPlotter::recordGraph(shownPlot(), ids.value("imported absorbance")));
    EXPECT_TRUE(SpectrumPlotter::recordGraph(shownPlot(), panelsOf(window).dataSource->recordAt(0).value(RecordKey::Id).toUuid()));
}

// The live frames draw the checked records beside them in the frame's quantity too: a measured
// absorbance frame with every sample checked.
TEST_F(PlotQuantityWindowTest, ALiveFrameShowsTheCheckedRecordsInItsQuantity)
{
    ASSERT_NO_FATAL_FAILURE(openShipped(RUNNING_MODE_TRANSMISSION));
    ASSERT_NO_FATAL_FAILURE(saveTransmissionReferences());
    addSamples();
    chooseAbsorbance(true);
    single();
    ASSERT_TRUE(panelsOf(window).dataSourcePanel->overlaysRecords());
    EXPECT_EQ(panelsOf(window).dataSource->recordAt(0).value(RecordKey::YUnit).toString(), QString("ABSORBANCE"));
    // The first frame's axis is fitted to the frame itself.
    EXPECT_EQ(plotWrong(RUNNING_MODE_TRANSMISSION, true, false), QString());
}

// A measured absorbance, taken with 吸光度 chosen, is drawn as its transmittance when 透射率 is
// clicked (T = 100 * 10^-A of its own values), and as its absorbance again after.
TEST_F(PlotQuantityWindowTest, AMeasuredAbsorbanceIsShownAsItsTransmittance)
{
    ASSERT_NO_FATAL_FAILURE(openShipped(RUNNING_MODE_TRANSMISSION));
    ASSERT_NO_FATAL_FAILURE(saveTransmissionReferences());
    chooseAbsorbance(true);
    single();
    DataSource *records = panelsOf(window).dataSource;
    const QVector<double> a = records->arraysAt(0).processedSpectra;
    ASSERT_FALSE(a.isEmpty());
    EXPECT_EQ(records->recordAt(0).value(RecordKey::YUnit).toString(), QString("ABSORBANCE"));
    const QUuid live = records->recordAt(0).value(RecordKey::Id).toUuid();

    chooseAbsorbance(false);
    EXPECT_EQ(shownPlot()->yAxis->label(), QString("Trans %"));
    QCPGraph *graph = SpectrumPlotter::recordGraph(shownPlot(), live);
    ASSERT_TRUE(graph);
    QVector<double> x, t;
    SpectrumPlotter::curvePoints(graph, x, t);
    ASSERT_EQ(t.size(), a.size());
    // The record keeps its absorbances.
    EXPECT_EQ(records->arraysAt(0).processedSpectra, a);
    int finite = 0;
    for (int i = 0; i < a.size(); ++i) {
        if (!std::isfinite(a[i]))
            continue;
        ++finite;
        EXPECT_NEAR(t[i], 100.0 * std::pow(10.0, -a[i]), 1e-9 * 100.0) << i;
        EXPECT_GE(t[i], shownPlot()->yAxis->range().lower);
        EXPECT_LE(t[i], shownPlot()->yAxis->range().upper);
    }
    EXPECT_GT(finite, a.size() / 2);

    chooseAbsorbance(true);
    EXPECT_EQ(shownPlot()->yAxis->label(), QString("Absorb (log)"));
    graph = SpectrumPlotter::recordGraph(shownPlot(), live);
    ASSERT_TRUE(graph);
    QVector<double> back;
    SpectrumPlotter::curvePoints(graph, x, back);
    ASSERT_EQ(back.size(), a.size());
    for (int i = 0; i < a.size(); ++i)
        if (std::isfinite(a[i]))
            EXPECT_NEAR(back[i], a[i], 1e-12) << i;
}

// A controller's change to Raman mode (from the processed irradiance view) ends where the menu's
// does: on the Raman axis, titled by what it draws, every curve of that quantity; after a change
// out of it the peak table names wavelengths, as the axis does.
TEST_F(PlotQuantityWindowTest, AControllersModeChangeIsTheMenus)
{
    store->setRemoteListenAddress("127.0.0.1");
    ASSERT_NO_FATAL_FAILURE(openShipped(RUNNING_MODE_RADIOMETRY));
    addSamples();
    window->action("currentReduceDarkModeAct")->trigger();
    ASSERT_EQ(shownPlot()->yAxis->label(), QString("W/cm2/nm"));

    RemoteManager *remote = &MainWindowProbe(window).remoteManager();
    ASSERT_TRUE(remote->startListen(0));
    const QJsonArray steps{
        QJsonObject{{"op", "connect"}},
        QJsonObject{{"op", "send"}, {"id", 8}, {"msg", "SetRunModeReq"}, {"fields", QJsonObject{{"mode", 1}}}},
        QJsonObject{{"op", "read"}},
    };
    RemoteTest::PythonPeer peer;
    ASSERT_TRUE(peer.startClient(remote->tcpServer()->serverPort(), steps));
    ASSERT_TRUE(waitFor([&] { return peer.eventsOf("frame").size() == 1 || !peer.errors().isEmpty(); }, 120000))
        << peer.errors().toStdString();
    ASSERT_TRUE(peer.finish()) << peer.errors().toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(MainWindowProbe(window).workbenchState().runningMode(), int(RUNNING_MODE_RAMAN));
    EXPECT_EQ(store->getXAxisType(), int(XAXIS_RAMAN_SHIFT));
    EXPECT_EQ(shownPlot()->xAxis->label(), QString("Raman Shift(cm-1)"));
    EXPECT_EQ(plotWrong(RUNNING_MODE_RAMAN, false), QString());
    const QString remoteEnd = shownPlot()->xAxis->label() + "|" + shownPlot()->yAxis->label() + "|"
                              + QString::number(MainWindowProbe(window).workbenchState().displayMode());

    ASSERT_TRUE(triggerRunningModeAction(window, RUNNING_MODE_RADIOMETRY));
    window->action("currentReduceDarkModeAct")->trigger();
    ASSERT_TRUE(triggerRunningModeAction(window, RUNNING_MODE_RAMAN));
    QCoreApplication::processEvents();
    EXPECT_EQ(shownPlot()->xAxis->label() + "|" + shownPlot()->yAxis->label() + "|"
                  + QString::number(MainWindowProbe(window).workbenchState().displayMode()),
              remoteEnd);

    ASSERT_TRUE(triggerRunningModeAction(window, RUNNING_MODE_TRANSMISSION));
    QTableWidget *peaks = panelsOf(window).peakTableWidget->findChild<QTableWidget *>();
    ASSERT_TRUE(peaks);
    EXPECT_EQ(peaks->horizontalHeaderItem(0)->text(), QString::fromUtf8("波长(nm)"));
}

// The report tells of what the plot shows: the first checked record drawn (the first checked one,
// a transmittance, is not drawn in the reflection view), its quantity as the axis names it, and no
// laser for a spectrum taken without one.
TEST_F(PlotQuantityWindowTest, TheReportTellsOfTheFirstDrawnRecord)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    ASSERT_NO_FATAL_FAILURE(openShipped(RUNNING_MODE_REFLECTION));
    addSamples();
    QTreeWidget *tree = panelsOf(window).dataSourcePanel->findChild<QTreeWidget *>("treeWidget");
    // Only the samples are checked; the first of them is current.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->data(0, Qt::DisplayRole).toString() == QString::fromUtf8("采集图谱"))
            tree->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    tree->setCurrentItem(tree->topLevelItem(tree->topLevelItemCount() - int(sizeof Samples / sizeof *Samples)));
    window->action("currentReduceDarkModeAct")->trigger();
    ASSERT_EQ(plotWrong(RUNNING_MODE_REFLECTION, false), QString());
    ASSERT_FALSE(SpectrumPlotter::recordGraph(shownPlot(), ids.value("transmittance")));

    const QString pdf = TestSupport::makeTempDir("report") + "/report.pdf";
    prompter.pathAnswers = QStringList{pdf};
    window->savePDF();
    QProcess text;
    text.start("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    // pdftotext gives the "fl" of the font as its ligature.
    const QString report = QString::fromUtf8(text.readAllStandardOutput()).replace(QChar(0xFB02), QStringLiteral("fl"));
    for (const char *expected : {"积分时间：300 ms", "纵轴：Reflex %"})
        EXPECT_TRUE(report.contains(QString::fromUtf8(expected))) << expected << "\n" << report.toStdString();
    for (const char *absent : {"激光功率", "中心波长", "Intensity"})
        EXPECT_FALSE(report.contains(QString::fromUtf8(absent))) << absent << "\n" << report.toStdString();
}

// A start in another mode after a Raman session: the plot leaves the Raman axis, and the peak
// table's headers say what the axis says.
TEST_F(PlotQuantityWindowTest, ThePeakTableNamesTheAxisShownAfterARamanSession)
{
    store->setXAxisType(XAXIS_RAMAN_SHIFT);
    ASSERT_NO_FATAL_FAILURE(openShipped(RUNNING_MODE_TRANSMISSION));
    EXPECT_EQ(store->getXAxisType(), int(XAXIS_WAVELENGTH));
    EXPECT_EQ(shownPlot()->xAxis->label(), QString("Wavelength(nm)"));
    QTableWidget *peaks = panelsOf(window).peakTableWidget->findChild<QTableWidget *>();
    ASSERT_TRUE(peaks);
    EXPECT_EQ(peaks->horizontalHeaderItem(0)->text(), QString::fromUtf8("波长(nm)"));
}

// The absorbance mode without 吸光度 computes transmittance: its frames are titled so and shown on
// an axis fitted to them (the first frame, its own reference, reads 100 %), frame after frame.
TEST_F(PlotQuantityWindowTest, TheAbsorbanceModeShowsItsTransmittanceOnAFittedAxis)
{
    ASSERT_NO_FATAL_FAILURE(openShipped(RUNNING_MODE_ABSORBANCE));
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        single();
        window->action("currentReduceDarkModeAct")->trigger();
        QCoreApplication::processEvents();
        single();
        const QVector<double> t = panelsOf(window).dataSource->arraysAt(0).processedSpectra;
        ASSERT_FALSE(t.isEmpty());
        EXPECT_EQ(panelsOf(window).dataSource->recordAt(0).value(RecordKey::YUnit).toString(), QString("TRANSMITTANCE"));
        EXPECT_EQ(shownPlot()->yAxis->label(), QString("Trans %"));
        const auto span = std::minmax_element(t.begin(), t.end());
        const QCPRange range = shownPlot()->yAxis->range();
        EXPECT_LE(range.lower, *span.first);
        EXPECT_GE(range.upper, *span.second);
        EXPECT_LT(range.size(), 20.0 * std::max(1.0, *span.second - *span.first)) << range.lower << " " << range.upper;
        window->action("originalModeAct")->trigger();
        EXPECT_EQ(shownPlot()->yAxis->label(), QString("Intensity"));
    }
}

} // namespace
