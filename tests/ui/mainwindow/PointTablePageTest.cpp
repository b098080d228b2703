// The page "坐标" in the real window: peak stepping on the current plot panel with the peak
// table's list, the value read-out, the axis switch, the peak area and the CSV export.
#include "records/DataSource.h"
#include "VisualizePanelProbe.h"
#include "ui/records/DataSourcePanel.h"
#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "ui/tables/PeakTableWidget.h"
#include "ui/tables/PointTableWidget.h"
#include "records/SpectrumArraySet.h"
#include "ui/plots/SpectrumPlotter.h"
#include "records/SpectrumRecord.h"
#include "ui/widgets/Toast.h"
#include "ui/widgets/WrappingHeaderView.h"
#include "ui/plots/VisualizePanel.h"
#include "ChildWidget.h"
#include "PlotOf.h"

#include "ui/plots/QcpInclude.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include "MainWindowProbe.h"
#include "PointTableWidgetProbe.h"
#include <QTabWidget>

namespace {

// Derives the wavelength from the shift, so one call places a peak on both axes: a shift of 500
// gives 532 + 500 / 100 = 537 nm and 1200 gives 544 nm. The intensity, 1000 plus the shift, is
// kept far from the curve heights the tests plot, so the two cannot be mistaken for each other.
PeakRecord ramanPeak(double shift, double fwhm, double wavenumberWidth)
{
    PeakRecord peak;
    peak.peakRamanShift = shift;
    peak.peakWavelength = 532.0 + shift / 100.0;
    peak.peakIntensity = 1000 + shift;
    peak.fwhm = fwhm;
    peak.wavenumberWidth = wavenumberWidth;
    return peak;
}

// Gathers the text of every toast alive at the moment of the call. The tests ask only whether a
// text is among them, so other toasts do no harm, but a toast still alive from an earlier step
// would satisfy the check too.
QStringList tipTexts()
{
    QStringList texts;
    for (Toast *toast : TestSupport::liveWidgets<Toast>())
        texts << toast->label()->text();
    return texts;
}

// The tests call openOnAxis() first, which sets page and panel; setPeaks(), showCurve() and
// markerLineX() work on the window it opened. The two tests about the first showing call open()
// themselves, because openOnAxis() would already have made the controls, and for them page and
// panel stay null.
class PointTablePageTest : public MainWindowTest
{
protected:
    // The axis is stored before the window opens, so the page is built with it. The numbers are 0
    // for pixels, 1 for wavelength, 2 for Raman shift and 3 for wavenumber.
    MainWindow *openOnAxis(int axis)
    {
        store->setXAxisType(axis);
        MainWindow *w = open();
        page = panelsOf(w).pointTableWidget;
        panel = w->visualizePanel();
        // The page makes its controls when it is first shown, as the operator opens its tab.
        QTabWidget *side = panelsOf(w).rightTabWidget;
        // indexOf() gives -1 when the page is in no tab. Selecting it would then show nothing, and
        // every later lookup of a control by name would fail, so the controls are made directly.
        if (side->indexOf(page) >= 0)
            side->setCurrentWidget(page);
        else
            PointTableWidgetProbe::makeControls(*page);
        return w;
    }
    // Replaces the whole list by plain assignment and tells the page nothing: a search has to read
    // the list when its button is clicked.
    void setPeaks(const QVector<PeakRecord> &peaks) { panelsOf(window).peakTableWidget->peakList = peaks; }
    // One curve alone on the current plot, as the window shows calibration data.
    void showCurve(const QVector<double> &x, const QVector<double> &y, const QString &name)
    {
        // Without the clearing, curves already on the plot would add rows to the value table, and
        // the tests expect exactly one.
        MainWindowProbe(window).recordLinks().spectrumPlotter().clearPlot(plotOf(*panel));
        MainWindowProbe(window).recordLinks().spectrumPlotter().setOverlay(plotOf(*panel), name, x, y);
    }
    double markerLineX() const
    {
        // Gives -1 when the plot has no marker line. The tests expect no such position, so a
        // missing line cannot pass for one standing at 0.
        const QCPItemStraightLine *line = VisualizePanelProbe::markerLine(*panel);
        return line ? line->point1->coords().x() : -1;
    }

    // Both belong to the window; the fixture only borrows them, and they are null until
    // openOnAxis() has run.
    PointTableWidget *page = nullptr;
    VisualizePanel *panel = nullptr;
};

} // namespace

TEST_F(PointTablePageTest, WidgetsAndTexts)
{
    openOnAxis(1);
    EXPECT_EQ(childNamed<QGroupBox>(*page, "peakBox")->title(), "峰位 [右键选择]");
    EXPECT_EQ(childNamed<QGroupBox>(*page, "areaBox")->title(), "计算峰面积");
    // The spaces at the ends of the two button texts are part of what is compared.
    EXPECT_EQ(childNamed<QPushButton>(*page, "leftButton")->text(), "<<-- 向左寻峰 ");
    EXPECT_EQ(childNamed<QPushButton>(*page, "rightButton")->text(), " 向右寻峰 -->>");
    EXPECT_EQ(childNamed<QPushButton>(*page, "gotoButton")->text(), "查看");
    EXPECT_EQ(childNamed<QPushButton>(*page, "calcButton")->text(), "计算");
    EXPECT_EQ(childNamed<QAction>(*page, "saveAction")->text(), "导出数据");
    QStringList labels;
    // The labels are looked up by type and not by object name, so this proves that each text is
    // somewhere on the page, not which field it stands beside.
    for (QLabel *label : page->findChildren<QLabel *>())
        labels << label->text();
    for (const char *text : {"波长:", "拉曼位移:", "半峰宽（nm）:", "半峰宽（cm-1）:", "起始拉曼", "结束拉曼", "峰面积",
                             "查看指定坐标数值"})
        EXPECT_TRUE(labels.contains(QString(text))) << text;
    EXPECT_EQ(childNamed<QTableWidget>(*page, "table")->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(childNamed<QTableWidget>(*page, "table")->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(childNamed<QTableWidget>(*page, "table")->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(childNamed<QTableWidget>(*page, "table")->contextMenuPolicy(), Qt::CustomContextMenu);
    // Wavelength axis: the nm rows, the wavelength header.
    EXPECT_EQ(page->headerTitles(), (QStringList{"名称", "波长(nm)", "峰强"}));
    // isHidden() tells whether the field itself was hidden. isVisible() would also be false
    // whenever a parent is not on screen, and would mix up the two.
    EXPECT_FALSE(childNamed<QLineEdit>(*page, "wavelengthEdit")->isHidden());
    EXPECT_FALSE(childNamed<QLineEdit>(*page, "widthNmEdit")->isHidden());
    EXPECT_TRUE(childNamed<QLineEdit>(*page, "ramanEdit")->isHidden());
    EXPECT_TRUE(childNamed<QLineEdit>(*page, "widthCmEdit")->isHidden());

    // The prompter records the menu as a prompt of kind "menu" with its entry as the text, so the
    // test can read it back.
    page->showSaveMenu(QPoint());
    ASSERT_FALSE(prompter.prompts.isEmpty());
    EXPECT_EQ(prompter.prompts.last().kind, "menu");
    EXPECT_EQ(prompter.prompts.last().text, "导出数据");
}

TEST_F(PointTablePageTest, RamanAxisAtConstructionAndTheAxisSwitch)
{
    openOnAxis(2);
    EXPECT_EQ(page->headerTitles(), (QStringList{"名称", "拉曼位移(cm-1)", "峰强"}));
    EXPECT_FALSE(childNamed<QLineEdit>(*page, "ramanEdit")->isHidden());
    EXPECT_TRUE(childNamed<QLineEdit>(*page, "wavelengthEdit")->isHidden());
    // Four different numbers, so a mix-up of the arguments would show: wavelength, Raman shift,
    // width in nm, width in cm-1. The second one lands in ramanEdit with three decimals.
    page->showPeakInfo(1, 2, 3, 4);
    EXPECT_EQ(childNamed<QLineEdit>(*page, "ramanEdit")->text(), "2.000");
    // The plot panel current at construction reports its unit change.
    ASSERT_NE(PointTableWidgetProbe::axisPanel(*page), nullptr);
    // The test leaves the stored axis at 2 and only emits the signal, so the fields must follow
    // the number the signal carries.
    emit PointTableWidgetProbe::axisPanel(*page)->viewModeChange(1);
    EXPECT_TRUE(childNamed<QLineEdit>(*page, "ramanEdit")->isHidden());
    EXPECT_FALSE(childNamed<QLineEdit>(*page, "wavelengthEdit")->isHidden());
    EXPECT_FALSE(childNamed<QLineEdit>(*page, "widthNmEdit")->isHidden());
    EXPECT_TRUE(childNamed<QLineEdit>(*page, "widthCmEdit")->isHidden());
    // The values of showPeakInfo() above were still in the fields. A switch empties all four, the
    // hidden ones included, so no value of the old axis reappears when its field is shown again.
    for (const char *field : {"wavelengthEdit", "ramanEdit", "widthNmEdit", "widthCmEdit"})
        EXPECT_TRUE(childNamed<QLineEdit>(*page, field)->text().isEmpty()) << field;
    emit PointTableWidgetProbe::axisPanel(*page)->viewModeChange(2);
    EXPECT_FALSE(childNamed<QLineEdit>(*page, "ramanEdit")->isHidden());
    EXPECT_FALSE(childNamed<QLineEdit>(*page, "widthCmEdit")->isHidden());
}

TEST_F(PointTablePageTest, HeadersFollowTheStoredAxis)
{
    openOnAxis(1);
    // The index is the stored axis number, so the order of the rows matters.
    const QStringList expected[] = {{"名称", "像素", "峰强"},
                                    {"名称", "波长(nm)", "峰强"},
                                    {"名称", "拉曼位移(cm-1)", "峰强"},
                                    {"名称", "波数(cm-1)", "峰强"}};
    for (int axis = 0; axis < 4; ++axis) {
        // Only the stored number changes here and no signal is emitted; the headers must be
        // brought up to date by the next call that shows values. Both such calls are checked on
        // each axis.
        store->setXAxisType(axis);
        page->showPeakInfo(532.1234, 1000.5, 0.25, 12);
        EXPECT_EQ(page->headerTitles(), expected[axis]) << axis;
        page->showPointValues({"a"}, {1}, {2}, {3});
        EXPECT_EQ(page->headerTitles(), expected[axis]) << axis;
    }
    // All four fields are filled whichever axis is stored, here 3 after the last pass, and rounded
    // to three decimals: 532.1234 becomes 532.123.
    EXPECT_EQ(childNamed<QLineEdit>(*page, "wavelengthEdit")->text(), "532.123");
    EXPECT_EQ(childNamed<QLineEdit>(*page, "ramanEdit")->text(), "1000.500");
    EXPECT_EQ(childNamed<QLineEdit>(*page, "widthNmEdit")->text(), "0.250");
    EXPECT_EQ(childNamed<QLineEdit>(*page, "widthCmEdit")->text(), "12.000");
}

TEST_F(PointTablePageTest, PointValuesShowTheSecondPositionsOnTheRamanAxis)
{
    openOnAxis(2);
    // The first list holds wavelengths and the second Raman shifts. On axis 2 the position column
    // takes the second list, so row 0 shows 1500.123 and not 500.100.
    page->showPointValues({"one", "two"}, {500.1, 600.2}, {1500.12345, 1600}, {123456789.0, 0.5});
    ASSERT_EQ(childNamed<QTableWidget>(*page, "table")->rowCount(), 2);
    EXPECT_EQ(childNamed<QTableWidget>(*page, "table")->item(0, 0)->text(), "one");
    EXPECT_EQ(childNamed<QTableWidget>(*page, "table")->item(0, 1)->text(), "1500.123");
    // Intensities are written with six significant digits and not with fixed decimals, so
    // 123456789 turns into exponent form while 10 stays "10".
    EXPECT_EQ(childNamed<QTableWidget>(*page, "table")->item(0, 2)->text(), "1.23457e+08");
    EXPECT_EQ(childNamed<QTableWidget>(*page, "table")->item(1, 1)->text(), "1600.000");
    QTableWidgetItem *cell = childNamed<QTableWidget>(*page, "table")->item(1, 2);
    EXPECT_EQ(cell->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    EXPECT_EQ(cell->font().family(), "Tahoma");
    EXPECT_EQ(cell->font().pointSize(), 8);
    // The columns fill the table's width, sharing it.
    auto *header = qobject_cast<WrappingHeaderView *>(childNamed<QTableWidget>(*page, "table")->horizontalHeader());
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->fillsWidth());

    // Changing the stored axis is enough for the next call to take its positions from the first
    // list.
    store->setXAxisType(1);
    page->showPointValues({"one"}, {500.1}, {1500}, {1});
    EXPECT_EQ(childNamed<QTableWidget>(*page, "table")->item(0, 1)->text(), "500.100");
}

TEST_F(PointTablePageTest, PeakSearchStepsTheMarkerOfTheCurrentPlot)
{
    MainWindow *w = openOnAxis(2);
    setPeaks({ramanPeak(500, 0.5, 17), ramanPeak(800, 0.75, 25), ramanPeak(1200, 1.25, 40)});
    showCurve({400, 500, 800, 1200, 1300}, {1, 10, 20, 30, 2}, "curve");

    // The peak at 800 lies only 0.4 to the left, within one unit of the position, so it counts as
    // the peak already reached and the search goes on to 500.
    panel->selectPosition(800.4);
    childNamed<QPushButton>(*page, "leftButton")->click();
    EXPECT_EQ(panel->selectedPosition(), 500.0);
    // The drawn line is checked apart from the selected position, because the two are set by
    // separate calls and a search must move both.
    EXPECT_EQ(markerLineX(), 500.0);
    EXPECT_EQ(childNamed<QLineEdit>(*page, "ramanEdit")->text(), "500.000");
    EXPECT_EQ(childNamed<QLineEdit>(*page, "widthNmEdit")->text(), "0.500");
    EXPECT_EQ(childNamed<QLineEdit>(*page, "widthCmEdit")->text(), "17.000");
    ASSERT_EQ(childNamed<QTableWidget>(*page, "table")->rowCount(), 1);
    EXPECT_EQ(childNamed<QTableWidget>(*page, "table")->item(0, 0)->text(), "curve");
    // The 10 is the curve's height at 500. The peak record's own intensity would be 1500, so the
    // table reads the plotted curve and not the peak list.
    EXPECT_EQ(childNamed<QTableWidget>(*page, "table")->item(0, 2)->text(), "10");

    panel->selectPosition(800.4);
    childNamed<QPushButton>(*page, "rightButton")->click();
    EXPECT_EQ(panel->selectedPosition(), 1200.0);
    // The mirror case of the first search: 800 is 0.4 to the right of 799.6 and is skipped, which
    // leaves 1200.
    panel->selectPosition(799.6);
    childNamed<QPushButton>(*page, "rightButton")->click();
    EXPECT_EQ(panel->selectedPosition(), 1200.0);
    EXPECT_EQ(childNamed<QLineEdit>(*page, "widthCmEdit")->text(), "40.000");

    // Successive searches continue from the peak reached.
    panel->selectPosition(100);
    childNamed<QPushButton>(*page, "rightButton")->click();
    EXPECT_EQ(panel->selectedPosition(), 500.0);
    childNamed<QPushButton>(*page, "rightButton")->click();
    EXPECT_EQ(panel->selectedPosition(), 800.0);
    childNamed<QPushButton>(*page, "leftButton")->click();
    EXPECT_EQ(panel->selectedPosition(), 500.0);

    // The point index the plot panel stores is not what the search reads.
    MainWindowProbe(w).recordLinks().setCurrentPointIndex(3);
    EXPECT_EQ(page->currentIndex, 3);
    // Index 3 is the curve point at 1200, and no peak lies to the right of that. Reaching 800
    // shows that the search started from the selected position, 500.
    childNamed<QPushButton>(*page, "rightButton")->click();
    EXPECT_EQ(panel->selectedPosition(), 800.0);
}

TEST_F(PointTablePageTest, APeakWithinOneUnitRightOfTheMarkerIsPassedOver)
{
    openOnAxis(2);
    setPeaks({ramanPeak(800.5, 1, 1), ramanPeak(900, 1, 1)});
    // The peak at 800.5 is only 0.5 away and is skipped, so the next one, 900, is taken.
    panel->selectPosition(800);
    childNamed<QPushButton>(*page, "rightButton")->click();
    EXPECT_EQ(panel->selectedPosition(), 900.0);
}

TEST_F(PointTablePageTest, NoPeakThatWayMovesNothingAndTips)
{
    openOnAxis(2);
    setPeaks({ramanPeak(500, 1, 2), ramanPeak(800, 1, 2)});
    // The line is placed as well as the position selected, so the later check that the line stayed
    // at 850 has something to compare with.
    panel->setMarkerLine(850);
    panel->selectPosition(850);
    // A text no search would write: if it survives, the failed search left the peak fields alone.
    childNamed<QLineEdit>(*page, "ramanEdit")->setText("keep");
    childNamed<QPushButton>(*page, "rightButton")->click();
    EXPECT_EQ(panel->selectedPosition(), 850.0);
    EXPECT_EQ(markerLineX(), 850.0);
    EXPECT_EQ(childNamed<QLineEdit>(*page, "ramanEdit")->text(), "keep");
    EXPECT_TRUE(tipTexts().contains("未找到峰信息"));
}

TEST_F(PointTablePageTest, AnEmptyListTipsAndThePixelAxisIsRefused)
{
    openOnAxis(2);
    panel->selectPosition(800);
    childNamed<QPushButton>(*page, "leftButton")->click();
    EXPECT_TRUE(tipTexts().contains("未找到峰信息"));
    // An empty list is told by a toast only; no dialog interrupts the operator.
    EXPECT_TRUE(prompter.prompts.isEmpty());

    // With a peak at 500, left of the position 800, the left search would succeed on the Raman
    // axis. The refusal below therefore comes from the pixel axis and not from an empty list.
    setPeaks({ramanPeak(500, 1, 2)});
    store->setXAxisType(0);
    childNamed<QPushButton>(*page, "leftButton")->click();
    childNamed<QPushButton>(*page, "rightButton")->click();
    // Each click brings its own message, so two clicks give two prompts.
    ASSERT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts.at(0).title, "问题");
    EXPECT_EQ(prompter.prompts.at(0).text, "不支持在PIXEL坐标轴下进行寻峰");
    EXPECT_EQ(panel->selectedPosition(), 800.0);
}

TEST_F(PointTablePageTest, TheWavelengthAxisSearchesByWavelength)
{
    openOnAxis(1);
    setPeaks({ramanPeak(500, 1, 2), ramanPeak(800, 1, 2)}); // at 537 and 540 nm
    // Compared by Raman shift, the next peak to the right of 538.5 would be the one at 800;
    // landing on 540.0 shows that the wavelengths were compared.
    panel->selectPosition(538.5);
    childNamed<QPushButton>(*page, "rightButton")->click();
    EXPECT_EQ(panel->selectedPosition(), 540.0);
    EXPECT_EQ(childNamed<QLineEdit>(*page, "wavelengthEdit")->text(), "540.000");
}

TEST_F(PointTablePageTest, LookupMovesTheMarkerAndListsTheValues)
{
    openOnAxis(1);
    showCurve({500, 510, 520}, {5, 6, 7}, "c");
    // The typed position lies between two points of the curve. The marker goes to exactly 511,
    // while the table lists the curve's own point at 510, which is 1 away against 9 for 520.
    childNamed<QLineEdit>(*page, "gotoEdit")->setText("511");
    childNamed<QPushButton>(*page, "gotoButton")->click();
    EXPECT_EQ(markerLineX(), 511.0);
    ASSERT_EQ(childNamed<QTableWidget>(*page, "table")->rowCount(), 1);
    EXPECT_EQ(childNamed<QTableWidget>(*page, "table")->item(0, 1)->text(), "510.000");
    childNamed<QLineEdit>(*page, "gotoEdit")->setText("no number");
    childNamed<QPushButton>(*page, "gotoButton")->click();
    // Text that is not a number counts as 0, and the marker moves there. Had the line been
    // missing, markerLineX() would give -1.
    EXPECT_EQ(markerLineX(), 0.0);
}

TEST_F(PointTablePageTest, AreaOfTheCurrentRecord)
{
    MainWindow *w = openOnAxis(2);
    // Raw and processed arrays hold the same values and the dark ones are zero, so the expected
    // areas do not depend on which of them is read. The Raman points are 10 apart and the
    // wavelengths only 1, so the areas below come out only on the Raman axis.
    SpectrumArraySet arrays;
    arrays.ramanShifts = arrays.processedRamanShifts = {100, 110, 120, 130, 140};
    arrays.wavelengths = arrays.processedWavelengths = {540, 541, 542, 543, 544};
    arrays.wavenumbers = arrays.processedWavenumbers = {5, 4, 3, 2, 1};
    arrays.rawSpectra = arrays.darkSubtractedSpectra = arrays.resampledSpectra = {1, 5, 9, 5, 1};
    arrays.processedSpectra = {1, 5, 9, 5, 1};
    arrays.darkSpectra = arrays.resampledDarkSpectra = {0, 0, 0, 0, 0};
    SpectrumRecord record;
    record.insert(RecordKey::Id, QUuid::createUuid());
    record.insert(RecordKey::Name, "area");
    record.insert(RecordKey::PlotColor, QColor(Qt::blue));
    // The data goes into the source first, then the record gets its entry in the panel, and
    // selecting that entry by name makes it the record whose area is calculated.
    panelsOf(w).dataSource->append(arrays, record);
    panelsOf(w).dataSourcePanel->addSpectrumItem(record, true);
    panelsOf(w).dataSourcePanel->setCurrentItemByName("area");

    childNamed<QLineEdit>(*page, "startEdit")->setText("105");
    childNamed<QLineEdit>(*page, "endEdit")->setText("135");
    childNamed<QPushButton>(*page, "calcButton")->click();
    // The points inside the range, each times the spacing, give (5 + 9 + 5) * 10 = 190. The base
    // under them uses the heights of the points just outside, at 100 and 140, over the typed
    // width: (1 + 1) * 30 / 2 = 30. That leaves 160.
    EXPECT_EQ(childNamed<QLineEdit>(*page, "areaEdit")->text(), "160.000");
    // A start before the first point: 5*10 + 9*10 = 140 minus (1 + 5) * 75 / 2.
    childNamed<QLineEdit>(*page, "startEdit")->setText("50");
    childNamed<QLineEdit>(*page, "endEdit")->setText("125");
    childNamed<QPushButton>(*page, "calcButton")->click();
    // The base spans the typed width, 125 - 50 = 75, although the curve begins at 100. It comes to
    // 225, more than the 140 above it, so the area is negative.
    EXPECT_EQ(childNamed<QLineEdit>(*page, "areaEdit")->text(), "-85.000");
}

TEST_F(PointTablePageTest, ExportWritesTheTableAsCsv)
{
    openOnAxis(2);
    page->showPointValues({"first", "second"}, {1, 2}, {1500.5, 1600.25}, {10, 20.5});
    const QString dir = TestSupport::makeTempDir("points");
    const QString path = dir + "/points.csv";
    // Queues the answer to the file dialog. Answers are used up in order, one for each save.
    prompter.pathAnswers << path;
    childNamed<QAction>(*page, "saveAction")->trigger();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The data rows end with a comma and the header does not, and the positions are written as the
    // table shows them, with three decimals.
    EXPECT_EQ(text, "名称,拉曼位移(cm-1),峰强\nfirst,1500.500,10,\nsecond,1600.250,20.5,\n");
    const QString out = TestSupport::runPython(
        "import csv,sys\nrows=list(csv.reader(open(sys.argv[1],encoding='utf-8',newline='')))\n"
        "print(len(rows)); print('|'.join(rows[1])); print(len(rows[2]))",
        {path});
    // A standard CSV reader sees the closing comma as a fourth, empty field, hence the trailing
    // bar and the count of 4.
    EXPECT_EQ(out.trimmed(), "3\nfirst|1500.500|10|\n4");
    EXPECT_TRUE(prompter.prompts.size() == 1 && prompter.prompts.at(0).kind == "save"); // silent success

    // A target that cannot be written is reported.
    prompter.pathAnswers << dir + "/missing/points.csv";
    page->savePointTable();
    // One save dialog from the first export, then a second dialog and the failure message.
    ASSERT_EQ(prompter.prompts.size(), 3);
    EXPECT_EQ(prompter.prompts.last().title, "保存失败");
    EXPECT_TRUE(prompter.prompts.last().text.contains(dir + "/missing/points.csv"));

    // No name: nothing written, nothing said.
    page->savePointTable();
    // With no answer left the dialog returns no name, as when the operator cancels. Only the
    // dialog itself is added to the three prompts before.
    EXPECT_EQ(prompter.prompts.size(), 4);
}

// ---- controls made on the first showing ---------------------------------------------------

namespace {
// The names of the page's widgets the Tab key stops at, in the window's order.
QStringList pointTabStops(QWidget &page)
{
    QStringList names;
    // The Tab order belongs to the whole window, so it is walked from there and cut down to the
    // page's descendants. Widgets without an object name are left out, as the expected list could
    // not name them.
    for (QWidget *w : TestSupport::tabStopWidgets(*page.window()))
        if (page.isAncestorOf(w) && !w->objectName().isEmpty())
            names.append(w->objectName());
    return names;
}
} // namespace

TEST_F(PointTablePageTest, ThePageIsMadeWhenFirstShownWithTheTitlesAndRowsSetSince)
{
    store->setXAxisType(2);
    MainWindow *w = open();
    PointTableWidget *points = panelsOf(w).pointTableWidget;
    QTabWidget *side = panelsOf(w).rightTabWidget;
    ASSERT_NE(side->indexOf(points), -1);
    // The page must be in a tab that is not the current one; otherwise its controls could exist
    // already and the checks below would prove nothing.
    ASSERT_NE(side->currentWidget(), points);
    EXPECT_TRUE(points->findChildren<QLineEdit *>().isEmpty());
    EXPECT_TRUE(points->findChildren<QTableWidget *>().isEmpty());
    EXPECT_FALSE(PointTableWidgetProbe::controlsMade(*points));
    // What the window and the axis switch set before the first showing is what the page shows.
    points->setTitles({"名称", "波长(nm)", "辐照度"});
    // The stored axis is still 2, so the wavelength fields found after the showing can only come
    // from this call being remembered.
    points->axisChanged(1);
    EXPECT_FALSE(PointTableWidgetProbe::controlsMade(*points));
    // Selecting the tab shows the page, and that makes the controls.
    side->setCurrentWidget(points);
    ASSERT_TRUE(PointTableWidgetProbe::controlsMade(*points));
    EXPECT_TRUE(points->isVisible());
    EXPECT_EQ(points->headerTitles(), (QStringList{"名称", "波长(nm)", "辐照度"}));
    EXPECT_FALSE(childNamed<QLineEdit>(*points, "wavelengthEdit")->isHidden());
    EXPECT_TRUE(childNamed<QLineEdit>(*points, "ramanEdit")->isHidden());
    // The Tab key goes through the page where the page made whole had its controls: after the
    // scroll area the window put its layout in, in the order the page lays them out.
    EXPECT_EQ(pointTabStops(*points),
              (QStringList{"pageScrollArea", "table", "gotoEdit", "gotoButton", "leftButton", "rightButton",
                           "wavelengthEdit", "ramanEdit", "widthNmEdit", "widthCmEdit", "startEdit", "endEdit", "areaEdit",
                           "calcButton", "qt_tabwidget_tabbar", "ScrollLeftButton", "ScrollRightButton"}));
}

TEST_F(PointTablePageTest, AValueShownBeforeTheFirstShowingMakesTheControls)
{
    MainWindow *w = open();
    PointTableWidget *points = panelsOf(w).pointTableWidget;
    ASSERT_FALSE(PointTableWidgetProbe::controlsMade(*points));
    // Unlike setTitles() and axisChanged(), this call needs the table at once, so it makes the
    // controls itself although the tab was never selected, and its row is kept.
    points->showPointValues({"only"}, {500}, {1500}, {7});
    ASSERT_TRUE(PointTableWidgetProbe::controlsMade(*points));
    EXPECT_EQ(childNamed<QTableWidget>(*points, "table")->rowCount(), 1);
}
