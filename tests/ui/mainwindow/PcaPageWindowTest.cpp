// The page "主成分" in the real window: the tab it sits in and a run over the window's records,
// drawn on the window's current spectrum plot.
#include "MainWindowFixture.h"

#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/quantitative/PCAWidget.h"
#include "quantitative/pca/PcaResult.h"
#include "PlotOf.h"
#include "records/SpectrumArraySet.h"
#include "records/SpectrumRecord.h"
#include "ui/plots/VisualizePanel.h"

#include "ui/plots/QcpInclude.h"

#include <QColor>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include "MainWindowProbe.h"

namespace {

// The tests open the window before calling the helper, because it reaches the data source and the
// record panel through `window`.
class PcaPageWindowTest : public MainWindowTest
{
protected:
    // Every intensity array gets the same y and all three axes run 100, 101, 102 and so on, so the
    // outcome does not depend on which array or unit the code under test reads.
    void addRecord(const QString &name, const QVector<double> &y)
    {
        SpectrumArraySet arrays;
        QVector<double> x(y.size());
        for (int i = 0; i < x.size(); ++i)
            x[i] = 100 + i;
        arrays.ramanShifts = arrays.processedRamanShifts = x;
        arrays.wavelengths = arrays.processedWavelengths = x;
        arrays.wavenumbers = arrays.processedWavenumbers = x;
        arrays.rawSpectra = arrays.darkSubtractedSpectra = arrays.resampledSpectra = arrays.processedSpectra = y;
        arrays.darkSpectra = arrays.resampledDarkSpectra = QVector<double>(y.size(), 0.0);
        SpectrumRecord record;
        record.insert(RecordKey::Id, QUuid::createUuid());
        record.insert(RecordKey::Name, name);
        record.insert(RecordKey::PlotColor, QColor(10, 120, 230));
        panelsOf(window).dataSource->append(arrays, record);
        // The same record goes to the data source first and then to the panel, so both hold one
        // id. It is added unticked.
        panelsOf(window).dataSourcePanel->addSpectrumItem(record, false);
    }
};

} // namespace

TEST_F(PcaPageWindowTest, TheRamanTabRunsOverTheRecordsAndDrawsOnTheCurrentPlot)
{
    store->setRunningMode(1);
    MainWindow *w = open();
    ASSERT_NE(panelsOf(w).pcaWidget, nullptr);
    EXPECT_EQ(panelsOf(w).pcaWidget->minimumWidth(), 260);
    int tab = -1;
    // The tab is found by its text, so moving it among the others does not break the test; -1
    // survives when no text matches and the assertion below stops the run.
    for (int i = 0; i < panelsOf(w).rightTabWidget->count(); ++i)
        if (panelsOf(w).rightTabWidget->tabText(i) == QString("主成分"))
            tab = i;
    ASSERT_GE(tab, 0);
    QWidget *page = panelsOf(w).rightTabWidget->widget(tab);
    // The widget may be the tab page itself or sit inside a wrapper.
    EXPECT_TRUE(page == panelsOf(w).pcaWidget || page->isAncestorOf(panelsOf(w).pcaWidget));
    panelsOf(w).rightTabWidget->setCurrentIndex(tab);

    // The two records differ only in their first two points, by 3 and 4, so they lie 5 apart.
    addRecord("a", {1, 2, 3, 4});
    addRecord("b", {4, 6, 3, 4});
    QTest::mouseClick(panelsOf(w).pcaWidget->findChild<QPushButton *>("runButton"), Qt::LeftButton);

    ASSERT_NE(panelsOf(w).pcaWidget->result(), nullptr);
    EXPECT_EQ(panelsOf(w).pcaWidget->result()->scores.rows(), 2);
    QCustomPlot *plot = MainWindowProbe(w).recordLinks().currentPlot();
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot, plotOf(*w->visualizePanel()));
    ASSERT_EQ(plot->graphCount(), 1);
    QList<double> keys;
    for (auto it = plot->graph(0)->data()->constBegin(); it != plot->graph(0)->data()->constEnd(); ++it) {
        keys << it->key;
        EXPECT_NEAR(it->value, 0.0, 1e-12);
    }
    ASSERT_EQ(keys.size(), 2);
    // The mean is (2.5, 4, 3, 4). Record a is (-1.5, -2, 0, 0) from it, of length sqrt(2.25 + 4) =
    // 2.5, and b is the mirror image, so the first scores are -2.5 and 2.5. Two centred points lie
    // on one line, which leaves the second score at zero. The graph keeps its data sorted by key,
    // so the check does not fix which record gets the negative side.
    EXPECT_NEAR(keys[0], -2.5, 1e-12);
    EXPECT_NEAR(keys[1], 2.5, 1e-12);
    QStringList labels;
    for (int i = 0; i < plot->itemCount(); ++i)
        // The plot panel's own read-out sits on the tracer's layer.
        if (auto *text = qobject_cast<QCPItemText *>(plot->item(i)); text && text->layer()->name() != "TracerLayer")
            labels << text->text();
    // Sorted so that the order in which the labels were added to the plot does not matter.
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (QStringList{"1", "2"}));
    EXPECT_EQ(plot->xAxis->label(), QString("PC 1"));
    EXPECT_EQ(plot->yAxis->label(), QString("PC 2"));
    EXPECT_TRUE(panelsOf(w).pcaWidget->findChild<QPushButton *>("scorePlotButton")->isEnabled());
    EXPECT_TRUE(panelsOf(w).pcaWidget->findChild<QPushButton *>("loadingPlotButton")->isEnabled());
}
