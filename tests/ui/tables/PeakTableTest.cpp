/*
 * Checks the peak table page: titles and cell formats by axis, the threshold and width fields, row
 * deletion, CSV export, and the marks drawn on the plot. The simpler tests push made-up
 * PeakRecords straight into updatePeakTable; the later ones add a computed spectrum to the record
 * panel and let the page find the peaks. The ConfigManager singleton holds the axis type and
 * thresholds, so a test sets the axis before it builds or updates the page. Dialogs go through the
 * fixture's prompter: path answers are queued before a click, and the messages are read
 * afterwards.
 */
#include <QCoreApplication>
#include <QTranslator>
#include "app/Translation.h"
#include "ui/tables/PeakTableWidget.h"
#include "ui/widgets/WrappingHeaderView.h"

#include "../records/RecordTestHost.h"
#include "TestSupport.h"
#include "WriterTargetChecks.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPolygonF>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

class PeakTableTest : public RecordPageFixture
{
protected:
    // The base class goes first because makePage builds the page on the host that the base
    // provides.
    void SetUp() override
    {
        RecordPageFixture::SetUp();
        makePage();
    }
    // Runs in the reverse order of SetUp. The host's pointer to the page is cleared before the
    // page is deleted, so the host is not left with a dangling one, and the base class follows
    // last because the page was built on its host.
    void TearDown() override
    {
        host->controls = nullptr;
        delete page;
        RecordPageFixture::TearDown();
    }
    // Tests also call this midway to see what a newly built page reads from the stored settings.
    // On the first call page is null, and deleting null does nothing. The host has to be pointed
    // at the new page, as the old one is gone.
    void makePage()
    {
        delete page;
        page = new PeakTableWidget(host.get());
        host->controls = page;
    }
    QStringList headers() const
    {
        QStringList out;
        for (int c = 0; c < page->findChild<QTableWidget *>("table")->columnCount(); ++c)
            out << page->findChild<QTableWidget *>("table")->horizontalHeaderItem(c)->text();
        return out;
    }
    // Expects r to be a row the page has filled: QTableWidget::item returns null for a cell
    // without an item, and the text is read without a check.
    QStringList row(int r) const
    {
        QStringList out;
        for (int c = 0; c < page->findChild<QTableWidget *>("table")->columnCount(); ++c)
            out << page->findChild<QTableWidget *>("table")->item(r, c)->text();
        return out;
    }
    // The three axis positions share one value, so the same record serves whichever axis is set.
    // The three widths differ (1.25, 1.5 and 7), as do centre and centroid, so the text in a cell
    // tells which field it came from. The index is cut to a whole number: 532.25 gives 532.
    static PeakRecord peak(double position, double intensity)
    {
        PeakRecord p;
        p.peakWavelength = p.peakRamanShift = p.peakWavenumber = position;
        p.peakIndex = int(position);
        p.peakIntensity = intensity;
        p.fwhm = 1.25;
        p.crossingWidth = 1.5;
        p.indexWidth = 7;
        p.area = 2.5;
        p.centre = position + 0.1;
        p.centroid = position + 0.2;
        return p;
    }

    // The export as a writer of the target checks: the failure prompt's second line is the cause.
    WriterTargetChecks::WriteFn exportTo()
    {
        // The lambda holds the fixture's this pointer, so it must not be kept beyond the test. It
        // returns true unless the last prompt is the failure one; then it returns false and sets
        // cause to the text after the first line break.
        return [this](const QString &path, QString *cause) {
            page->updatePeakTable({peak(100, 10), peak(200, 20)});
            // Earlier prompts are dropped so that the last one, read below, belongs to this
            // export. The table is refilled on each call as well, since an empty table is refused
            // before a file is touched.
            prompter.prompts.clear();
            prompter.pathAnswers << path;
            page->findChild<QPushButton *>("exportButton")->click();
            if (prompter.prompts.isEmpty() || prompter.prompts.last().title != "保存失败")
                return true;
            const QString text = prompter.prompts.last().text;
            // The first line must name the path that was asked for. section('\n', 1) then takes
            // everything from the second line on, so a cause of several lines stays complete.
            EXPECT_TRUE(text.startsWith("无法写入文件：" + path + "\n")) << text.toStdString();
            *cause = text.section('\n', 1);
            return false;
        };
    }

    PeakTableWidget *page = nullptr;
};

} // namespace

TEST_F(PeakTableTest, pageIsBuiltWithItsControls)
{
    EXPECT_TRUE(page->findChild<QGroupBox *>("dynamicPeakBox")->isHidden());
    EXPECT_TRUE(page->findChild<QGroupBox *>("dynamicPeakBox")->isCheckable());
    EXPECT_FALSE(page->findChild<QGroupBox *>("dynamicPeakBox")->isChecked());
    for (QLabel *label : {page->findChild<QLabel *>("peakIntensityLabel"), page->findChild<QLabel *>("peakPositionLabel"), page->findChild<QLabel *>("centreLabel"),
                          page->findChild<QLabel *>("fwhmValueLabel"), page->findChild<QLabel *>("width10Label"), page->findChild<QLabel *>("fsLabel")})
        EXPECT_EQ(label->text(), "0");
    EXPECT_EQ(page->findChild<QGroupBox *>("findPeakBox")->title(), "标峰");
    EXPECT_FALSE(page->findChild<QGroupBox *>("findPeakBox")->isChecked());
    EXPECT_TRUE(page->findChild<QRadioButton *>("snrRadio")->isChecked());
    EXPECT_EQ(page->findChild<QRadioButton *>("minPeakRadio")->text(), "最小峰Y值");
    // Fields inside the unticked box are greyed with it; their own state shows once it is ticked.
    page->findChild<QGroupBox *>("findPeakBox")->setChecked(true);
    EXPECT_TRUE(page->findChild<QLineEdit *>("snrEdit")->isEnabled());
    EXPECT_FALSE(page->findChild<QLineEdit *>("minPeakEdit")->isEnabled());
    EXPECT_EQ(page->findChild<QTableWidget *>("table")->columnCount(), 6);
    EXPECT_EQ(page->findChild<QTableWidget *>("table")->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The columns fit their titles and values, the titles wrapping in a narrow side.
    EXPECT_NE(qobject_cast<WrappingHeaderView *>(page->findChild<QTableWidget *>("table")->horizontalHeader()), nullptr);
    EXPECT_EQ(page->findChild<QPushButton *>("exportButton")->text(), "导出");
    EXPECT_EQ(page->findChild<QPushButton *>("deleteButton")->text(), "删除");
    EXPECT_EQ(page->findChild<QPushButton *>("recalcButton")->text(), "重算");
}

// On a narrow page, in English, every header still shows whole: in lines, each within its column,
// the letters all there (a word wider than its column broken inside); the columns share the
// table's width. With room, each title is one line.
TEST_F(PeakTableTest, headersAreWholeInEnglishOnANarrowPage)
{
    QTranslator english;
    ASSERT_TRUE(Translation::load(english, 3));
    // Installed before the pages below are built, because the column titles are already set when a
    // page is constructed.
    QCoreApplication::installTranslator(&english);
    for (int width : {280, 1400}) {
        SCOPED_TRACE(width);
        // A separate page that hides the fixture's member of the same name. It is shown at its own
        // width and deleted at the end of the round, while the host's controls still point to the
        // fixture's page.
        auto *page = new PeakTableWidget(host.get());
        page->resize(width, 600);
        page->show();
        // Showing and laying out a widget is partly done through posted events. A few rounds let
        // the sections reach their final sizes before they are measured.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        auto *table = page->findChild<QTableWidget *>("table");
        auto *header = qobject_cast<WrappingHeaderView *>(table->horizontalHeader());
        ASSERT_NE(header, nullptr);
        const QFontMetrics metrics(header->font());
        int columns = 0;
        for (int c = 0; c < table->columnCount(); ++c) {
            const QString text = table->horizontalHeaderItem(c)->text();
            const QStringList lines = header->titleLines(c);
            // The lines are joined with nothing between them, so a lost letter, a dropped space or
            // an added hyphen would break the comparison. The blank left at a line's end is
            // trimmed only for the width check below.
            EXPECT_EQ(lines.join(QString()), text);
            for (const QString &line : lines)
                EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), header->titleRoom(c)) << line.toStdString();
            EXPECT_LE(header->titleRoom(c), header->sectionSize(c));
            if (width > 1000) {
                EXPECT_EQ(lines.size(), 1) << text.toStdString();
            }
            columns += header->sectionSize(c);
        }
        // A narrow page: the columns take the table's width, or their values' widths where even
        // those do not fit.
        if (width < 1000) {
            // The larger of the two widths counts. With fitted sizes adding up to 300 in a
            // viewport 260 wide, the sections must total 300 and the table scrolls; with fitted
            // sizes of 200 they must fill the 260.
            int least = 0;
            for (int size : header->fittedSizes(0))
                least += size;
            EXPECT_EQ(columns, std::max(least, table->viewport()->width()));
        }
        delete page;
    }
    // The other tests compare the Chinese texts, so the translator must not stay installed in the
    // application they share.
    QCoreApplication::removeTranslator(&english);
}

// A title list is checked twice, after construction and after an empty update. Only the width
// title of axis 0 differs between the two: it gains its unit, from "半峰宽" to "半峰宽(像素)". The empty
// update must also leave no rows and an empty peakList.
TEST_F(PeakTableTest, headersByAxis)
{
    struct Case {
        int axis;
        QStringList construction;
        QString widthAfterUpdate;
    };
    const std::vector<Case> cases = {
        {2, {"拉曼位移(cm-1)", "峰强", "半峰宽(cm-1)", "峰面积(cm-1)", "中心波长(cm-1)", "质心波长(cm-1)"}, "半峰宽(cm-1)"},
        {3, {"波数(cm-1)", "峰强", "半峰宽(cm-1)", "峰面积(cm-1)", "中心波长(cm-1)", "质心波长(cm-1)"}, "半峰宽(cm-1)"},
        {0, {"像素", "峰强", "半峰宽", "峰面积", "中心波长(nm)", "质心波长(nm)"}, "半峰宽(像素)"},
        {1, {"波长(nm)", "峰强", "半峰宽(nm)", "峰面积(nm)", "中心波长(nm)", "质心波长(nm)"}, "半峰宽(nm)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.axis);
        ConfigManager::getInstance()->setXAxisType(c.axis);
        makePage();
        EXPECT_EQ(headers(), c.construction);
        page->updatePeakTable({});
        EXPECT_EQ(page->findChild<QTableWidget *>("table")->rowCount(), 0);
        EXPECT_TRUE(page->peakList.isEmpty());
        EXPECT_EQ(headers()[2], c.widthAfterUpdate);
    }
}

// The width column takes a different field on each axis: fwhm 1.25 becomes "1.250" on axis 1,
// crossingWidth 1.5 becomes "1.500" on axis 2, and indexWidth stays the whole number 7 on axis 0,
// where the position is the index 532. The intensity 12345678 is cut to six significant digits,
// 1.23457e+07. The page is not rebuilt between cases, so an update has to read the axis anew.
TEST_F(PeakTableTest, cellFormats)
{
    struct Case {
        int axis;
        QStringList cells;
    };
    const std::vector<Case> cases = {
        {1, {"532.25", "1.23457e+07", "1.250", "2.500", "532.350", "532.450"}},
        {2, {"532.25", "1.23457e+07", "1.500", "2.500", "532.350", "532.450"}},
        {0, {"532", "1.23457e+07", "7", "2.500", "532.350", "532.450"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.axis);
        ConfigManager::getInstance()->setXAxisType(c.axis);
        page->updatePeakTable({peak(532.25, 12345678)});
        ASSERT_EQ(page->findChild<QTableWidget *>("table")->rowCount(), 1);
        EXPECT_EQ(row(0), c.cells);
        EXPECT_EQ(page->findChild<QTableWidget *>("table")->item(0, 3)->textAlignment(), int(Qt::AlignCenter));
        EXPECT_EQ(page->findChild<QTableWidget *>("table")->item(0, 3)->font().family(), "Tahoma");
        EXPECT_EQ(page->findChild<QTableWidget *>("table")->item(0, 3)->font().pointSize(), 8);
    }
}

TEST_F(PeakTableTest, maximumWidthFieldShowsAndSavesTheSameSetting)
{
    ConfigManager *settings = ConfigManager::getInstance();
    // Construction shows the defaults while nothing is stored; an update shows the stored 0.
    settings->setXAxisType(2);
    makePage();
    EXPECT_EQ(page->findChild<QLabel *>("maxFwhmLabel")->text(), "最大半峰宽(cm-1):");
    EXPECT_EQ(page->findChild<QLineEdit *>("maxFwhmEdit")->text(), "50");
    page->updatePeakTable({});
    EXPECT_EQ(page->findChild<QLineEdit *>("maxFwhmEdit")->text(), "0.000");
    settings->setXAxisType(1);
    makePage();
    EXPECT_EQ(page->findChild<QLabel *>("maxFwhmLabel")->text(), "最大半峰宽(nm):");
    EXPECT_EQ(page->findChild<QLineEdit *>("maxFwhmEdit")->text(), "20");

    for (int axis : {0, 1, 2, 3}) {
        SCOPED_TRACE(axis);
        settings->setXAxisType(axis);
        makePage();
        // The box is ticked first because typed keys do not reach a disabled field.
        page->findChild<QGroupBox *>("findPeakBox")->setChecked(true);
        page->findChild<QLineEdit *>("maxFwhmEdit")->clear();
        QTest::keyClicks(page->findChild<QLineEdit *>("maxFwhmEdit"), QString::number(10 + axis) + ".5");
        page->updatePeakTable({});
        // An update writes the value with three decimals, while a new page shows the stored number
        // in its short form: for axis 1 the typed 11.5 reads "11.500" here and "11.5" after
        // makePage.
        EXPECT_EQ(page->findChild<QLineEdit *>("maxFwhmEdit")->text(), QString::number(10 + axis) + ".500");
        makePage();
        EXPECT_EQ(page->findChild<QLineEdit *>("maxFwhmEdit")->text(), QString::number(10 + axis) + ".5");
    }
    // The axes typed 10.5, 11.5, 12.5 and 13.5 in turn. Axis 2 keeps its 12.5 in the shift
    // setting, untouched by the later axis 3, whose 13.5 ends up in the wavelength setting as the
    // last value written. Another order of axes would change these expectations.
    EXPECT_DOUBLE_EQ(settings->getFwhmShift(), 12.5);
    EXPECT_DOUBLE_EQ(settings->getFwhmWavelength(), 13.5);
}

TEST_F(PeakTableTest, thresholdFieldsAndRadios)
{
    page->findChild<QGroupBox *>("findPeakBox")->setChecked(true);
    page->findChild<QLineEdit *>("snrEdit")->clear();
    QTest::keyClicks(page->findChild<QLineEdit *>("snrEdit"), "25");
    // No Return key has been pressed yet: both the page's own value and the stored setting follow
    // the typing.
    EXPECT_EQ(page->snr, 25);
    EXPECT_EQ(ConfigManager::getInstance()->getSnr(), 25);
    page->findChild<QRadioButton *>("minPeakRadio")->setChecked(true);
    EXPECT_FALSE(page->findChild<QLineEdit *>("snrEdit")->isEnabled());
    EXPECT_TRUE(page->findChild<QLineEdit *>("minPeakEdit")->isEnabled());
    page->findChild<QLineEdit *>("minPeakEdit")->clear();
    // Letters must not end up as a threshold. The setting reads 0 after them, and the valid 700
    // typed next replaces it.
    QTest::keyClicks(page->findChild<QLineEdit *>("minPeakEdit"), "abc");
    EXPECT_EQ(ConfigManager::getInstance()->getMinPeak(), 0);
    page->findChild<QLineEdit *>("minPeakEdit")->clear();
    QTest::keyClicks(page->findChild<QLineEdit *>("minPeakEdit"), "700");
    EXPECT_EQ(ConfigManager::getInstance()->getMinPeak(), 700);
    page->findChild<QRadioButton *>("snrRadio")->setChecked(true);
    EXPECT_TRUE(page->findChild<QLineEdit *>("snrEdit")->isEnabled());
    EXPECT_FALSE(page->findChild<QLineEdit *>("minPeakEdit")->isEnabled());
    // The new page can know 25 and 700 only from the stored settings, so this checks that they
    // survive the page.
    makePage();
    EXPECT_EQ(page->findChild<QLineEdit *>("snrEdit")->text(), "25");
    EXPECT_EQ(page->findChild<QLineEdit *>("minPeakEdit")->text(), "700");
}

// Deletion takes the row from the table and leaves peakList alone: after row 1 (position 200) is
// gone there are 2 rows but still 3 records. The file holds 100 and 300, so the export follows the
// table and not the list. The first click, made with no current cell, must only raise a prompt.
TEST_F(PeakTableTest, deletedRowLeavesTheExportButNotTheList)
{
    ConfigManager::getInstance()->setXAxisType(2);
    page->updatePeakTable({peak(100, 10), peak(200, 20), peak(300, 30)});
    page->findChild<QPushButton *>("deleteButton")->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, "问题");
    EXPECT_EQ(prompter.prompts[0].text, "当前未选择任何峰位");

    page->findChild<QTableWidget *>("table")->setCurrentCell(1, 0);
    page->findChild<QPushButton *>("deleteButton")->click();
    EXPECT_EQ(page->findChild<QTableWidget *>("table")->rowCount(), 2);
    EXPECT_EQ(page->peakList.size(), 3);

    const QString file = root + "/peaks.csv";
    // Queued before the click, because the export asks for its path while the click is being
    // handled.
    prompter.pathAnswers << file;
    page->findChild<QPushButton *>("exportButton")->click();
    EXPECT_EQ(prompter.prompts.last().title, "成功");
    EXPECT_EQ(prompter.prompts.last().text, "图谱导出成功");
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // Compared byte for byte: the header names keep their leading blanks, the lines end in a bare
    // line feed, and the values have the same text as the cells.
    EXPECT_EQ(bytes, QByteArray(" Raman Shift, Intensity, Half-Peak Width, Peak Area, Center, Centroid\n"
                                "100,10,1.500,2.500,100.100,100.200\n"
                                "300,30,1.500,2.500,300.100,300.200\n"));
    // Python's csv module reads the same rows.
    const QString rows = TestSupport::runPython(
        "import csv,sys\nfor r in csv.reader(open(sys.argv[1], newline='')): print('|'.join(r))", {file});
    EXPECT_EQ(rows, " Raman Shift| Intensity| Half-Peak Width| Peak Area| Center| Centroid\n"
                    "100|10|1.500|2.500|100.100|100.200\n300|30|1.500|2.500|300.100|300.200\n");
}

TEST_F(PeakTableTest, exportRefusals)
{
    page->findChild<QPushButton *>("exportButton")->click();
    EXPECT_EQ(prompter.prompts.last().text, "当前选择的光谱没有数据");
    page->updatePeakTable({peak(100, 10)});
    // No path answer is queued here, so the export gets an empty name. The click before it had no
    // rows, and was refused for that reason first.
    page->findChild<QPushButton *>("exportButton")->click();
    EXPECT_EQ(prompter.prompts.last().title, "问题");
    EXPECT_EQ(prompter.prompts.last().text, "文件名为空");

    // A folder that does not exist, and a device, cannot take the file.
    for (const QString &target : {root + "/missing/peaks.csv", QString("/dev/null")}) {
        prompter.pathAnswers << target;
        page->findChild<QPushButton *>("exportButton")->click();
        EXPECT_EQ(prompter.prompts.last().title, "保存失败");
        EXPECT_TRUE(prompter.prompts.last().text.contains(target));
    }
    EXPECT_FALSE(QFile::exists(root + "/missing/peaks.csv"));
}

TEST_F(PeakTableTest, dynamicBoxAndFindPeakSwitch)
{
    page->showDynamicPeakInfo(800.123456, 799.5, 65535, 10.0001, 18.2321, 94.1456);
    // The labels use up to six significant digits, which shortens 800.123456 to "800.123" and
    // leaves 10.0001 as it is.
    EXPECT_EQ(page->findChild<QLabel *>("centreLabel")->text(), "800.123");
    EXPECT_EQ(page->findChild<QLabel *>("peakPositionLabel")->text(), "799.5");
    EXPECT_EQ(page->findChild<QLabel *>("peakIntensityLabel")->text(), "65535");
    EXPECT_EQ(page->findChild<QLabel *>("fwhmValueLabel")->text(), "10.0001");
    EXPECT_EQ(page->findChild<QLabel *>("width10Label")->text(), "18.2321");
    EXPECT_EQ(page->findChild<QLabel *>("fsLabel")->text(), "94.1456");

    page->setFindPeakBoxDisabled(true);
    EXPECT_FALSE(page->findChild<QGroupBox *>("findPeakBox")->isEnabled());
    EXPECT_FALSE(page->isPeakMarkingChecked());
    page->setFindPeakBoxDisabled(false);
    EXPECT_TRUE(page->findChild<QGroupBox *>("findPeakBox")->isEnabled());
    // The box starts unticked, as the first test shows, and nothing here ticks it. Marking still
    // reads as checked after this call, so enabling the box again also switches marking on; while
    // it is disabled, marking reads as off.
    EXPECT_TRUE(page->isPeakMarkingChecked());
}

TEST_F(PeakTableTest, recalculateRedrawsTheCurrentRecordAndRefillsTheTable)
{
    ConfigManager::getInstance()->setXAxisType(1);
    SpectrumArraySet arrays;
    // Three Gaussian peaks, 3000 high and 6 pixels wide, stand on a level of 200. The first is
    // centred at pixel 500, which is 400 + 0.25 * 500 = 525 nm, the position expected in the first
    // row below.
    for (int i = 0; i < 2048; ++i) {
        arrays.wavelengths.append(400 + 0.25 * i);
        double v = 200;
        for (double centre : {500.0, 1000.0, 1500.0})
            v += 3000 * std::exp(-0.5 * std::pow((i - centre) / 6, 2));
        arrays.rawSpectra.append(v);
    }
    // The same data stands in for the processed and resampled arrays, so the result does not
    // depend on which of these the page reads.
    arrays.processedWavelengths = arrays.processedRamanShifts = arrays.wavelengths;
    arrays.processedSpectra = arrays.resampledSpectra = arrays.rawSpectra;
    addRecord(arrays, makeRecord("peaks"));
    page->findChild<QGroupBox *>("findPeakBox")->setChecked(true);
    page->findChild<QPushButton *>("recalcButton")->click();
    EXPECT_EQ(page->findChild<QTableWidget *>("table")->rowCount(), 3);
    EXPECT_EQ(page->peakList.size(), 3);
    EXPECT_EQ(row(0)[0], "525");
    // The operator's click on "标峰" redraws the ticked records: marks vanish with it.
    panel->findChild<QTreeWidget *>("treeWidget")->topLevelItem(0)->setCheckState(0, Qt::Checked);
    page->findChild<QGroupBox *>("findPeakBox")->setChecked(false);
    // QGroupBox::setChecked emits toggled but not clicked. The signal of an operator's click is
    // therefore emitted by hand, after the box has its new state.
    Q_EMIT page->findChild<QGroupBox *>("findPeakBox")->clicked(false);
    int labels = 0;
    for (int i = 0; i < host->plot.itemCount(); ++i)
        labels += qobject_cast<QCPItemText *>(host->plot.item(i)) ? 1 : 0;
    EXPECT_EQ(labels, 0);
    EXPECT_EQ(host->plot.graphCount(), 1);
}

TEST_F(PeakTableTest, exportToADeviceOrPipeIsRefusedWithItsCause)
{
    WriterTargetChecks::expectDeviceNodesRefused(exportTo());
}

TEST_F(PeakTableTest, exportOnAFullDiskKeepsTheOldFile)
{
    // Two rows and the header line are longer than 16 bytes.
    WriterTargetChecks::expectFullDiskKeepsOldFile(exportTo(), 16, "peaks.csv");
}

TEST_F(PeakTableTest, exportIntoAReadOnlyFolderKeepsTheOldFile)
{
    // A process that overrides file permissions could write into the read-only folder, and the
    // refusal would not happen. The test then runs itself again without those privileges, and that
    // run's result counts.
    if (TestSupport::overridesFilePermissions()) {
        EXPECT_TRUE(TestSupport::rerunCurrentTestWithoutPrivileges());
        return;
    }
    WriterTargetChecks::expectReadOnlyFolderRefused(exportTo(), "peaks.csv");
}

namespace {
// The first device of the simulated scene resources/sim/default.json.
QJsonObject defaultSimulatedDevice()
{
    QFile file(TestSupport::sourceDir() + "/resources/sim/default.json");
    // EXPECT and not ASSERT: the fatal form returns without a value, which a function returning an
    // object does not allow. If the file cannot be opened the test is marked failed and goes on.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object()["devices"].toArray()[0].toObject();
}

// The wavelength of a pixel by the device's axis polynomial (ascending powers).
double pixelWavelength(const QJsonObject &device, int pixel)
{
    const QJsonArray poly = device["wavelengthPolynomial"].toArray();
    double nm = 0.0;
    // Coefficient k is multiplied by the pixel to the power k. With the coefficients 400 and 0.25,
    // pixel 100 gives 400 + 25 = 425 nm; an empty list gives 0.
    for (int k = 0; k < poly.size(); ++k)
        nm += poly[k].toDouble() * std::pow(double(pixel), k);
    return nm;
}
} // namespace

// The simulated spectrometer's lamp spectrum (resources/sim/default.json) at 50 ms, the default
// integration time: its lines, and noise of the simulator's spread on top.
namespace {
struct SimulatedLamp
{
    SpectrumArraySet arrays;
    QVector<double> lines; // nm
};

SimulatedLamp simulatedLamp()
{
    const QJsonObject device = defaultSimulatedDevice();
    const QJsonArray peaks = device["peaks"].toArray();
    const double t = 50.0;
    // The fixed seed repeats the same noise on each run. The engine's sequence is set by the
    // standard, but the normal distribution's is not, so another standard library may give other
    // noise and the checks leave some room for it.
    std::mt19937 random(20261216);
    std::normal_distribution<double> noise(0.0, device["noise"].toDouble());
    SimulatedLamp lamp;
    for (const QJsonValue &p : peaks)
        if (p.toObject()["width"].toDouble() < 10.0) // the narrow lines; the broad band is no peak
            lamp.lines << p.toObject()["nm"].toDouble();
    for (int i = 0; i < device["pixelCount"].toInt(); ++i) {
        const double nm = pixelWavelength(device, i);
        double counts = device["darkLevel"].toDouble() + device["darkSlope"].toDouble() * t + noise(random);
        for (const QJsonValue &v : peaks) {
            const QJsonObject p = v.toObject();
            // The rate times t is the height at the centre, and the width is the standard
            // deviation: 20 counts per ms over 50 ms give 1000 at the centre and about 607 one
            // width away.
            counts += p["countsPerMs"].toDouble() * t * std::exp(-0.5 * std::pow((nm - p["nm"].toDouble()) / p["width"].toDouble(), 2));
        }
        lamp.arrays.wavelengths << nm;
        lamp.arrays.rawSpectra << counts;
    }
    SpectrumArraySet &a = lamp.arrays;
    a.processedWavelengths = a.processedRamanShifts = a.ramanShifts = a.wavelengths;
    a.processedSpectra = a.resampledSpectra = a.darkSubtractedSpectra = a.rawSpectra;
    return lamp;
}
} // namespace

// A threshold the operator finishes typing marks the shown spectrum again at once: at 100 the lamp's
// lines and no noise (the 577.0 / 579.1 nm pair is one peak at this resolution), higher fewer.
TEST_F(PeakTableTest, aTypedThresholdMarksThePeaksAgainAtOnce)
{
    ConfigManager::getInstance()->setXAxisType(1);
    const SimulatedLamp lamp = simulatedLamp();
    addRecord(lamp.arrays, makeRecord("lamp"), true);
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(panel->findChild<QTreeWidget *>("treeWidget")->topLevelItem(0));
    auto *box = page->findChild<QGroupBox *>("findPeakBox");
    box->setChecked(true);
    auto *snr = page->findChild<QLineEdit *>("snrEdit");
    // Selecting the old text first makes the typed digits replace it. Return ends the edit, the
    // point at which the shown spectrum has to be marked again.
    auto type = [&](const QString &value) {
        snr->setFocus();
        snr->selectAll();
        QTest::keyClicks(snr, value);
        QTest::keyClick(snr, Qt::Key_Return);
    };
    auto labels = [&] {
        int n = 0;
        for (int i = 0; i < host->plot.itemCount(); ++i)
            n += qobject_cast<QCPItemText *>(host->plot.item(i)) ? 1 : 0;
        return n;
    };
    // Distance from a marked position to the closest lamp line. The starting value of 1e9 remains
    // if there are no lines, which then fails the check that uses it.
    auto nearestLine = [&](double nm) {
        double best = 1e9;
        for (double line : lamp.lines)
            best = std::min(best, std::abs(nm - line));
        return best;
    };

    // Threshold 0 marks the noise too.
    type("0");
    EXPECT_GT(page->peakList.size(), 20);

    type("100");
    EXPECT_EQ(ConfigManager::getInstance()->getSnr(), 100);
    ASSERT_EQ(page->peakList.size(), 7);
    EXPECT_EQ(labels(), 7);
    for (const PeakRecord &p : page->peakList)
        EXPECT_LT(nearestLine(p.peakWavelength), 1.5) << p.peakWavelength;
    // The loop above shows that no mark is far from a line; this one shows that no line lacks a
    // mark. For the merged pair at 577.0 and 579.1 nm a single mark passes for both if it lies
    // between 577.6 and 578.5.
    for (double line : lamp.lines) {
        bool marked = false;
        for (const PeakRecord &p : page->peakList)
            marked = marked || std::abs(p.peakWavelength - line) < 1.5;
        EXPECT_TRUE(marked) << line;
    }

    // A higher threshold keeps only the strong lines.
    type("5000");
    EXPECT_LT(page->peakList.size(), 7);
    EXPECT_GT(page->peakList.size(), 0);
    EXPECT_EQ(labels(), page->peakList.size());

    // Choosing the minimum peak marks again with its own threshold.
    page->findChild<QLineEdit *>("minPeakEdit")->setText("12000");
    // The value was written before the mode is chosen, so the marking set off by this choice
    // already finds 12000.
    page->findChild<QRadioButton *>("minPeakRadio")->setChecked(true);
    for (const PeakRecord &p : page->peakList)
        EXPECT_GE(p.peakIntensity, 12000.0);
    EXPECT_FALSE(page->peakList.isEmpty());
}

// The simulated spectrometer's Raman frame (resources/sim/default.json, 50 ms): the frame with the
// laser on less the one with it off, as the Raman mode subtracts its background, so the Raman
// lines and the broad fluorescence over the noise of two frames.
namespace {
struct SimulatedRaman
{
    SpectrumArraySet arrays;
    QVector<double> lines; // cm⁻¹
};

SimulatedRaman simulatedRaman()
{
    const QJsonObject device = defaultSimulatedDevice();
    const QString eeprom = device["eeprom"].toObject()["16"].toString();
    // The conversion takes everything after "L:", so the laser wavelength must be the last thing
    // in the string: "L:785" gives 785. Text that is no number converts to 0, which the check
    // below reports.
    const double laserNm = eeprom.mid(eeprom.indexOf("L:") + 2).toDouble();
    EXPECT_GT(laserNm, 700.0);
    QJsonArray raman = device["ramanPeaks"].toArray();
    // The fluorescence is added to the copy used for the counts. The expected lines are taken from
    // the device's own list below, so a mark on the broad hump would count as wrong.
    raman.append(device["fluorescence"].toObject());
    const double t = 50.0;
    std::mt19937 random(20261216);
    std::normal_distribution<double> noise(0.0, device["noise"].toDouble());
    SimulatedRaman frame;
    for (const QJsonValue &p : device["ramanPeaks"].toArray())
        frame.lines << p.toObject()["shift"].toDouble();
    for (int i = 0; i < device["pixelCount"].toInt(); ++i) {
        const double nm = pixelWavelength(device, i);
        // 1e7 / nm turns a wavelength into cm⁻¹, and the shift is the laser's value less the
        // pixel's. For a laser at 785 nm, a pixel at 852 nm lies at 12738.9 - 11737.1, about
        // 1001.8 cm⁻¹. Pixels below the laser wavelength get negative shifts.
        const double shift = 1e7 / laserNm - 1e7 / nm;
        // Two separate draws stand for the two frames. The dark level cancels in the difference
        // and so is not added, while the spread of the noise grows by the square root of two.
        double counts = noise(random) - noise(random);
        for (const QJsonValue &v : raman) {
            const QJsonObject p = v.toObject();
            counts += p["countsPerMs"].toDouble() * t
                      * std::exp(-0.5 * std::pow((shift - p["shift"].toDouble()) / p["width"].toDouble(), 2));
        }
        frame.arrays.wavelengths << nm;
        frame.arrays.ramanShifts << shift;
        frame.arrays.rawSpectra << counts;
    }
    SpectrumArraySet &a = frame.arrays;
    a.processedWavelengths = a.wavelengths;
    a.processedRamanShifts = a.ramanShifts;
    a.processedSpectra = a.resampledSpectra = a.darkSubtractedSpectra = a.rawSpectra;
    return frame;
}
} // namespace

// The starting threshold marks the Raman lines of the simulated scene and none of its noise, and
// no two drawn labels overlap (a label that would is left out, its peak still in the table).
TEST_F(PeakTableTest, TheStartingThresholdMarksTheSimulatedRamanLinesAndLabelsDoNotOverlap)
{
    ConfigManager::getInstance()->setXAxisType(2);
    const SimulatedRaman frame = simulatedRaman();
    addRecord(frame.arrays, makeRecord("raman"), true);
    panel->findChild<QTreeWidget *>("treeWidget")->setCurrentItem(panel->findChild<QTreeWidget *>("treeWidget")->topLevelItem(0));
    // The whole frame in view on a plot of a window's size, as the automatic range shows it.
    host->plot.resize(1200, 500);
    host->plot.xAxis->setRange(frame.arrays.ramanShifts.first(), frame.arrays.ramanShifts.last());
    host->plot.yAxis->setRange(-100, 11000);
    // Label places depend on pixels, so the plot takes on its new size and ranges here, before the
    // peaks are marked. The height check that follows makes sure there is a real plot area to
    // place labels in.
    host->plot.replot();
    ASSERT_GT(host->plot.axisRect()->height(), 100);
    auto *snr = page->findChild<QLineEdit *>("snrEdit");
    EXPECT_EQ(snr->text(), "100") << "the starting threshold";
    page->findChild<QGroupBox *>("findPeakBox")->setChecked(true);
    // The operator confirms the threshold as it stands.
    snr->setFocus();
    QTest::keyClick(snr, Qt::Key_Return);
    ASSERT_FALSE(page->peakList.isEmpty());
    for (const PeakRecord &p : page->peakList) {
        double nearest = 1e9;
        for (double line : frame.lines)
            nearest = std::min(nearest, std::abs(p.peakRamanShift - line));
        EXPECT_LT(nearest, 15.0) << "a mark off every Raman line: " << p.peakRamanShift;
    }
    // The strong lines are marked (the weak 1583 cm⁻¹ shoulder of 1602 may merge with it).
    for (double line : {620.0, 1001.0, 1031.0, 1155.0, 1602.0}) {
        bool marked = false;
        for (const PeakRecord &p : page->peakList)
            marked = marked || std::abs(p.peakRamanShift - line) < 15.0;
        EXPECT_TRUE(marked) << line;
    }
    // The marks may be fewer than the lines, since neighbours can merge, but not more. This
    // catches lines marked twice, which the distance checks above would let pass.
    EXPECT_LE(page->peakList.size(), frame.lines.size());

    // The drawn labels, each checked against those before it.
    auto drawnLabels = [&] {
        QList<QRectF> boxes;
        for (int i = 0; i < host->plot.itemCount(); ++i) {
            auto *label = qobject_cast<QCPItemText *>(host->plot.item(i));
            if (!label)
                continue;
            QPolygonF corners;
            for (QCPItemAnchor *corner : {label->topLeft, label->topRight, label->bottomLeft, label->bottomRight})
                corners << corner->pixelPosition();
            const QRectF box = corners.boundingRect();
            // An empty box intersects nothing, so without this check labels that had not been laid
            // out would pass the overlap test.
            EXPECT_GT(box.width() * box.height(), 0.0);
            // Comparing with the boxes gathered so far covers each pair once: the third label is
            // checked against the first two, then joins the list.
            for (const QRectF &other : boxes)
                EXPECT_FALSE(other.intersects(box)) << label->text().toStdString();
            boxes << box;
        }
        return boxes.size();
    };
    // The lines crowd into a few dozen pixels; a label rising from a lower peak may still fit
    // below a taller one's. The tallest keeps its label.
    const int mainLabels = drawnLabels();
    EXPECT_GE(mainLabels, 2);
    EXPECT_LE(mainLabels, page->peakList.size());
    bool tallestLabelled = false;
    for (int i = 0; i < host->plot.itemCount(); ++i)
        if (auto *label = qobject_cast<QCPItemText *>(host->plot.item(i)))
            tallestLabelled = tallestLabelled || label->text().startsWith("100");
    EXPECT_TRUE(tallestLabelled);

    // Threshold 0 marks the noise as well: dozens of peaks side by side, far fewer labels, none
    // over another.
    snr->setFocus();
    // The old threshold is selected so that the typed 0 replaces it. Appended to the existing text
    // it would give 1000 and mark fewer peaks instead of more.
    snr->selectAll();
    QTest::keyClicks(snr, "0");
    QTest::keyClick(snr, Qt::Key_Return);
    ASSERT_GT(page->peakList.size(), 20);
    // The helper repeats the overlap check on this crowded set as it counts. The count must stay
    // above zero, so leaving out labels to avoid overlaps does not go as far as dropping them all.
    const int labels = drawnLabels();
    EXPECT_GT(labels, 0);
    EXPECT_LT(labels, page->peakList.size());
}
