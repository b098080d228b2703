// The peak detection panel on the real window's record store, record page and plot.
#include "PeakDetWidgetProbe.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "MainWindowFixture.h"
#include "ui/tables/PeakDetWidget.h"
#include "records/SpectrumArraySet.h"
#include "records/SpectrumRecord.h"
#include "SyntheticPeaks.h"
#include "ui/plots/VisualizePanel.h"
#include "PlotOf.h"

#include "ui/plots/QcpInclude.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTreeWidget>

#include <cmath>
#include "MainWindowProbe.h"

namespace {

using TestSupport::threeGaussians;

// Each test gets an opened window and a fresh panel working on that window's record links.
class PeakDetPanelTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The axis type has to be in the store before open(), so that the window starts with it.
        store->setXAxisType(2);
        open();
        panel = new PeakDetWidget(window, &MainWindowProbe(window).recordLinks(), window);
    }
    // A record of n points: Raman shifts 100 + i, intensities y (a ramp when empty).
    int addRecord(const QString &name, QVector<double> y, bool checked, int n = 16)
    {
        // An empty y becomes the ramp 0, 1, ... n - 1. With a filled y the parameter n has no
        // effect, and the record is as long as y.
        if (y.isEmpty()) {
            y.resize(n);
            for (int i = 0; i < n; ++i)
                y[i] = i;
        }
        SpectrumArraySet arrays;
        QVector<double> x(y.size());
        for (int i = 0; i < x.size(); ++i)
            x[i] = 100 + i;
        arrays.ramanShifts = arrays.processedRamanShifts = x;
        arrays.wavelengths = arrays.processedWavelengths = x;
        arrays.wavenumbers = arrays.processedWavenumbers = x;
        // The four intensity arrays are equal and the dark ones zero, so subtracting the dark
        // changes nothing and the table can be compared with y directly.
        arrays.rawSpectra = arrays.darkSubtractedSpectra = arrays.resampledSpectra = arrays.processedSpectra = y;
        arrays.darkSpectra = arrays.resampledDarkSpectra = QVector<double>(y.size(), 0.0);
        SpectrumRecord record;
        record.insert(RecordKey::Id, QUuid::createUuid());
        record.insert(RecordKey::Name, name);
        record.insert(RecordKey::PlotColor, QColor(10, 120, 230));
        panelsOf(window).dataSource->append(arrays, record);
        panelsOf(window).dataSourcePanel->addSpectrumItem(record, checked);
        // The record was appended at the end, so its index is the new count less one: with only
        // the live record present, the first one added gets 1.
        return panelsOf(window).dataSource->count() - 1;
    }
    // Null until SetUp has opened the window, since the constructor needs the window and its
    // links.
    PeakDetWidget *panel = nullptr;
};

} // namespace

TEST_F(PeakDetPanelTest, WidgetsAndTexts)
{
    EXPECT_EQ(PeakDetWidgetProbe::snrSpin(*panel)->minimum(), 0.0);
    EXPECT_EQ(PeakDetWidgetProbe::snrSpin(*panel)->maximum(), 10000000.0);
    EXPECT_EQ(PeakDetWidgetProbe::snrSpin(*panel)->value(), 250.0);
    EXPECT_EQ(PeakDetWidgetProbe::resetButton(*panel)->text(), "重置");
    EXPECT_EQ(PeakDetWidgetProbe::previewButton(*panel)->text(), "开始检测");
    EXPECT_EQ(PeakDetWidgetProbe::exportButton(*panel)->text(), "导出");
    // Buttons in the action role do not make the box emit accepted or rejected, so a click on one
    // does not end a dialog through the box.
    for (QPushButton *button : {PeakDetWidgetProbe::resetButton(*panel), PeakDetWidgetProbe::previewButton(*panel), PeakDetWidgetProbe::exportButton(*panel)})
        EXPECT_EQ(PeakDetWidgetProbe::buttonBox(*panel)->buttonRole(button), QDialogButtonBox::ActionRole);
    QStringList headers;
    for (int c = 0; c < PeakDetWidgetProbe::table(*panel)->columnCount(); ++c)
        headers << PeakDetWidgetProbe::table(*panel)->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{"点数", "拉曼位移", "强度"}));
    QStringList labels;
    for (QLabel *label : panel->findChildren<QLabel *>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("信噪比："));
}

TEST_F(PeakDetPanelTest, TheLastValidCheckedRecordWins)
{
    // Entry 0 stays unused, so that index[i] belongs to the record named r followed by i.
    int index[6] = {};
    for (int i = 1; i <= 5; ++i)
        index[i] = addRecord(QString("r%1").arg(i), {}, false);
    // Equal numbers here show that the live record holds index 0 and that the added ones follow
    // without a gap; the expected 5 below rests on this.
    ASSERT_EQ(index[2], 2);
    ASSERT_EQ(index[5], 5);
    // Only records 2 and 5 ticked, the live one too unticked.
    QTreeWidget *tree = panelsOf(window).dataSourcePanel->findChild<QTreeWidget *>();
    ASSERT_NE(tree, nullptr);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        const QString text = item->text(0);
        item->setCheckState(0, (text == "r2" || text == "r5") ? Qt::Checked : Qt::Unchecked);
    }
    // Records 2 and 5 both qualify, and the later one has to be taken.
    panel->updateIndex();
    EXPECT_EQ(panel->currentIndex, 5);
    // With nothing valid ticked the index stays.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tree->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    panel->updateIndex();
    EXPECT_EQ(panel->currentIndex, 5);
}

TEST_F(PeakDetPanelTest, NoDataShowsTheBox)
{
    // Only the live record, which holds no acquisition yet.
    panel->preview();
    // Fatal, because the next lines read the first entry of the list.
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts.at(0).title, "问题");
    EXPECT_EQ(prompter.prompts.at(0).text, "当前选择的光谱没有数据");
    EXPECT_EQ(PeakDetWidgetProbe::table(*panel)->rowCount(), 0);
    panel->exportTable();
    EXPECT_EQ(prompter.prompts.size(), 2);
    // Prompts pile up over the test, so the message from the export is the second entry. The
    // export makes its own check for data and does not just write an empty table.
    EXPECT_EQ(prompter.prompts.at(1).text, "当前选择的光谱没有数据");
}

TEST_F(PeakDetPanelTest, ARunListsLabelsAndExportsThePeaks)
{
    QTreeWidget *tree = panelsOf(window).dataSourcePanel->findChild<QTreeWidget *>();
    // The record is added ticked and the loop below unticks the others, so it is the only
    // candidate for updateIndex and the only curve drawn.
    const int index = addRecord("peaks", threeGaussians(1000), true);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0) != "peaks")
            tree->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    }
    // Export before any run: the header alone.
    panel->updateIndex();
    ASSERT_EQ(panel->currentIndex, index);
    const QString dir = TestSupport::makeTempDir("peakdet");
    // The answer to the file question is queued before the call that asks it.
    prompter.pathAnswers << dir + "/before.csv";
    panel->exportTable();
    QFile before(dir + "/before.csv");
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // The file is read without text translation, so the blanks after the commas and the single
    // line feed are compared byte for byte.
    EXPECT_EQ(before.readAll(), QByteArray("Pixel, Raman Shift, Intensity\n"));

    QCustomPlot *plot = plotOf(*window->visualizePanel());
    // Old marks are cleared before counting, so ownItems holds just what the plot keeps for itself
    // and the later difference is due to the run.
    window->visualizePanel()->resetItems();
    const int ownItems = plot->itemCount();
    PeakDetWidgetProbe::previewButton(*panel)->click();
    ASSERT_EQ(PeakDetWidgetProbe::table(*panel)->rowCount(), 3);
    const int centres[] = {200, 450, 750};
    for (int p = 0; p < 3; ++p) {
        // The other two cells are derived from the pixel the table reports, not from the nominal
        // centre, which may be off by one. Pixel 200, for instance, has to show the shift 300,
        // because the axis is 100 + i.
        const int k = PeakDetWidgetProbe::table(*panel)->item(p, 0)->text().toInt();
        EXPECT_LE(std::abs(k - centres[p]), 1) << p;
        EXPECT_EQ(PeakDetWidgetProbe::table(*panel)->item(p, 1)->text(), QString::number(100 + k));
        // Six significant digits, the form in which the table writes an intensity.
        EXPECT_EQ(PeakDetWidgetProbe::table(*panel)->item(p, 2)->text(), QString::number(threeGaussians(1000).at(k), 'g', 6));
        EXPECT_EQ(PeakDetWidgetProbe::table(*panel)->item(p, 0)->textAlignment(), int(Qt::AlignCenter));
    }
    EXPECT_EQ(plot->itemCount(), ownItems + 6); // a label and an arrow per peak
    int labels = 0;
    int arrows = 0;
    for (int i = 0; i < plot->itemCount(); ++i) {
        if (auto *arrow = qobject_cast<QCPItemLine *>(plot->item(i))) {
            ++arrows;
            EXPECT_EQ(arrow->head().style(), QCPLineEnding::esSpikeArrow);
            EXPECT_EQ(arrow->head().width(), 8.0);
            EXPECT_EQ(arrow->head().length(), 10.0);
        } else if (qobject_cast<QCPItemText *>(plot->item(i)) && plot->item(i)->property("name").toString().isEmpty()) {
            // The filter takes any text item without a name property, so an unnamed one belonging
            // to the plot itself would be counted too. That is why the labels have only a lower
            // bound while the arrows are counted exactly.
            ++labels;
        }
    }
    EXPECT_EQ(arrows, 3);
    EXPECT_GE(labels, 3);
    ASSERT_EQ(plot->graphCount(), 1);
    // The curve takes the colour stored in the record by addRecord.
    EXPECT_EQ(plot->graph(0)->pen().color(), QColor(10, 120, 230));
    const QString status = window->statusBar()->currentMessage();
    // The time taken differs from run to run, so only the text around it is compared.
    EXPECT_TRUE(status.startsWith("谱峰识别算法已经完成，耗时： ")) << status.toStdString();
    EXPECT_TRUE(status.endsWith("ms"));

    prompter.pathAnswers << dir + "/peaks.csv";
    PeakDetWidgetProbe::exportButton(*panel)->click();
    // An independent CSV reader parses the file. It prints the header, the number of rows and the
    // first column on one line each, which gives the three lines checked next; the 4 rows are the
    // header and three peaks. The reader keeps the blank after a comma, hence ' Raman Shift'.
    const QString out = TestSupport::runPython(
        "import csv,sys\nrows=list(csv.reader(open(sys.argv[1],newline='')))\n"
        "print(rows[0]); print(len(rows)); print(' '.join(r[0] for r in rows[1:]))",
        {dir + "/peaks.csv"});
    const QStringList lines = out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0), "['Pixel', ' Raman Shift', ' Intensity']");
    EXPECT_EQ(lines.at(1), "4");
    EXPECT_EQ(lines.at(2), QStringList({PeakDetWidgetProbe::table(*panel)->item(0, 0)->text(), PeakDetWidgetProbe::table(*panel)->item(1, 0)->text(),
                                        PeakDetWidgetProbe::table(*panel)->item(2, 0)->text()})
                               .join(' '));

    // A target that cannot be written is reported.
    prompter.pathAnswers << dir + "/missing/peaks.csv";
    panel->exportTable();
    EXPECT_EQ(prompter.prompts.last().title, "保存失败");

    // Reset empties the table; the marks stay until the next plot reset.
    PeakDetWidgetProbe::resetButton(*panel)->click();
    EXPECT_EQ(PeakDetWidgetProbe::table(*panel)->rowCount(), 0);
    EXPECT_EQ(plot->itemCount(), ownItems + 6);
}
