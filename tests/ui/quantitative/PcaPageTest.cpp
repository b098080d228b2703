// The page "主成分" over a real record store and an offscreen plot: what a run, the score plot
// and the loading plot draw, and what they leave alone.
#include "ui/quantitative/PCAWidget.h"

#include "../records/RecordTestHost.h"
#include "CategoryLog.h"
#include "ChildWidget.h"
#include "quantitative/pca/PcaResult.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

struct Point
{
    double x, y;
};

class PcaPageTest : public RecordPageFixture
{
protected:
    void SetUp() override
    {
        RecordPageFixture::SetUp();
        page = new PCAWidget(host.get());
    }
    void TearDown() override
    {
        delete page;
        RecordPageFixture::TearDown();
    }

    void addSpectrum(const QVector<double> &y)
    {
        addRecord(makeArrays(y.size(), 500.0, 1.0, [&](int i) { return y[i]; }),
                  makeRecord(QString("r%1").arg(host->store.count())));
    }
    void addRandomSpectra(int count, int points, unsigned seed)
    {
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> dist(0.0, 1000.0);
        for (int r = 0; r < count; ++r) {
            QVector<double> y(points);
            for (double &v : y)
                v = dist(gen);
            addSpectrum(y);
        }
    }

    void click(const char *button) { QTest::mouseClick(childNamed<QPushButton>(*page, button), Qt::LeftButton); }
    void choose(const char *box, int component) { childNamed<QComboBox>(*page, box)->setCurrentIndex(component - 1); }
    bool plotButtonsEnabled() const
    {
        return childNamed<QPushButton>(*page, "scorePlotButton")->isEnabled()
               && childNamed<QPushButton>(*page, "loadingPlotButton")->isEnabled();
    }

    // The scatter's points in the order of the labels' numbers (the plot keeps its own data
    // sorted by x, so the points are read from the labels' y and the graph together).
    QList<QCPItemText *> labels() const
    {
        QList<QCPItemText *> found;
        for (int i = 0; i < host->plot.itemCount(); ++i)
            if (auto *t = qobject_cast<QCPItemText *>(host->plot.item(i)))
                found << t;
        return found;
    }
    QList<Point> graphPoints() const
    {
        QList<Point> points;
        if (host->plot.graphCount() != 1)
            return points;
        for (auto it = host->plot.graph(0)->data()->constBegin(); it != host->plot.graph(0)->data()->constEnd(); ++it)
            points << Point{it->key, it->value};
        return points;
    }

    // The graph holds exactly these points (in any order), and label i + 1 sits offset pixels to
    // the right of point i, at its height.
    void expectDrawn(const QList<Point> &expected, int offset, const QString &xLabel, const QString &yLabel)
    {
        ASSERT_EQ(host->plot.graphCount(), 1);
        QCPGraph *graph = host->plot.graph(0);
        EXPECT_EQ(graph->lineStyle(), QCPGraph::lsNone);
        EXPECT_EQ(graph->scatterStyle().shape(), QCPScatterStyle::ssCircle);
        EXPECT_EQ(graph->scatterStyle().size(), 6.0);
        QList<Point> drawn = graphPoints();
        ASSERT_EQ(drawn.size(), expected.size());
        QList<Point> sorted = expected;
        auto byX = [](const Point &a, const Point &b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
        std::sort(sorted.begin(), sorted.end(), byX);
        std::sort(drawn.begin(), drawn.end(), byX);
        for (int i = 0; i < drawn.size(); ++i) {
            EXPECT_DOUBLE_EQ(drawn[i].x, sorted[i].x) << "point " << i;
            EXPECT_DOUBLE_EQ(drawn[i].y, sorted[i].y) << "point " << i;
        }
        const QList<QCPItemText *> items = labels();
        ASSERT_EQ(items.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCPItemText *label = items[i];
            EXPECT_EQ(label->text(), QString::number(i + 1));
            const int px = int(host->plot.xAxis->coordToPixel(expected[i].x));
            EXPECT_DOUBLE_EQ(label->position->coords().x(), host->plot.xAxis->pixelToCoord(px + offset)) << "label " << i + 1;
            EXPECT_DOUBLE_EQ(label->position->coords().y(), expected[i].y) << "label " << i + 1;
            // The offset is to the right, offset pixels but for the truncation of the point's pixel.
            const double shift = host->plot.xAxis->coordToPixel(label->position->coords().x())
                                 - host->plot.xAxis->coordToPixel(expected[i].x);
            EXPECT_LT(std::abs(shift - offset), 1.0) << "label " << i + 1;
        }
        EXPECT_EQ(host->plot.xAxis->label(), xLabel);
        EXPECT_EQ(host->plot.yAxis->label(), yLabel);
    }

    QList<Point> columns(bool scores, int first, int second) const
    {
        const Eigen::MatrixXd &m = scores ? page->result()->scores : page->result()->loadings;
        QList<Point> points;
        for (Eigen::Index r = 0; r < m.rows(); ++r)
            points << Point{m(r, first), m(r, second)};
        return points;
    }

    // A curve the page must leave alone when it draws nothing.
    void showMarkerCurve()
    {
        host->spectrumPlotter().setOverlay(&host->plot, "marker", {1, 2, 3}, {4, 5, 6});
        host->plot.xAxis->setLabel("before x");
    }
    void expectMarkerCurveKept()
    {
        ASSERT_EQ(host->plot.graphCount(), 1);
        EXPECT_EQ(host->plot.graph(0)->name(), QString("marker"));
        EXPECT_EQ(host->plot.graph(0)->dataCount(), 3);
        EXPECT_EQ(host->plot.xAxis->label(), QString("before x"));
        EXPECT_TRUE(labels().isEmpty());
    }

    PCAWidget *page = nullptr;
};

} // namespace

TEST_F(PcaPageTest, GroupsBoxesAndButtons)
{
    EXPECT_EQ(childNamed<QGroupBox>(*page, "pcaGroup")->title(), QString("主成分分析(PCA)"));
    EXPECT_EQ(childNamed<QPushButton>(*page, "runButton")->text(), QString("开始"));
    EXPECT_EQ(childNamed<QGroupBox>(*page, "scoreGroup")->title(), QString("得分矩阵"));
    EXPECT_EQ(childNamed<QGroupBox>(*page, "loadingGroup")->title(), QString("载荷矩阵"));
    struct Box
    {
        const char *name, *group, *label;
        int initial;
    };
    for (const Box &b : {Box{"scorePc1Box", "scoreGroup", "PC1: ", 0}, Box{"scorePc2Box", "scoreGroup", "PC2: ", 1},
                         Box{"loadingPc1Box", "loadingGroup", "PC1: ", 0},
                         Box{"loadingPc2Box", "loadingGroup", "PC2: ", 1}}) {
        QComboBox *box = childNamed<QComboBox>(*page, b.name);
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        EXPECT_EQ(items, (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"})) << b.name;
        EXPECT_EQ(box->currentIndex(), b.initial) << b.name;
        auto *form = qobject_cast<QFormLayout *>(childNamed<QGroupBox>(*page, b.group)->layout());
        ASSERT_NE(form, nullptr) << b.group;
        auto *label = qobject_cast<QLabel *>(form->labelForField(box));
        ASSERT_NE(label, nullptr) << b.name;
        EXPECT_EQ(label->text(), QString(b.label));
    }
    for (const char *button : {"scorePlotButton", "loadingPlotButton"}) {
        EXPECT_EQ(childNamed<QPushButton>(*page, button)->text(), QString("绘图"));
        EXPECT_FALSE(childNamed<QPushButton>(*page, button)->isEnabled()) << button;
    }
    EXPECT_EQ(page->result(), nullptr);
}

// Two records: the mean lies halfway between them, so they sit at ±|difference| / 2 on component 1
// and have no spread on component 2.
TEST_F(PcaPageTest, TwoRecordsLieOppositeOnTheFirstComponent)
{
    addSpectrum({1, 2, 3, 4});
    addSpectrum({4, 6, 3, 4});
    host->plot.xAxis->setRange(-10, 10);
    host->plot.yAxis->setRange(-1, 1);
    click("runButton");
    ASSERT_NE(page->result(), nullptr);
    ASSERT_EQ(page->result()->components(), 2);
    const double s0 = page->result()->scores(0, 0);
    EXPECT_NEAR(std::abs(s0), 2.5, 1e-12);
    EXPECT_NEAR(page->result()->scores(1, 0), -s0, 1e-12);
    EXPECT_NEAR(page->result()->scores(0, 1), 0.0, 1e-12);
    EXPECT_NEAR(page->result()->scores(1, 1), 0.0, 1e-12);
    expectDrawn(columns(true, 0, 1), 20, "PC 1", "PC 2");
    EXPECT_TRUE(plotButtonsEnabled());
    // The points in view: the axes span them with a tenth of their spread on each side (the
    // second component is zero for both, so its axis takes ±1 around them).
    EXPECT_NEAR(host->plot.xAxis->range().lower, -3.0, 1e-9);
    EXPECT_NEAR(host->plot.xAxis->range().upper, 3.0, 1e-9);
    EXPECT_NEAR(host->plot.yAxis->range().lower, -1.0, 1e-9);
    EXPECT_NEAR(host->plot.yAxis->range().upper, 1.0, 1e-9);
    EXPECT_EQ(host->itemResets, 1);
}

TEST_F(PcaPageTest, RecordsAreCutToTheShortest)
{
    // Up to the shortest record's three points only the first column varies, around a mean of 0;
    // the points beyond it would change every component.
    addSpectrum({2, 0, 0, 50, 60});
    addSpectrum({-2, 0, 0});
    addSpectrum({0, 0, 0, 7, 8, 9});
    click("runButton");
    ASSERT_NE(page->result(), nullptr);
    ASSERT_EQ(page->result()->components(), 3);
    EXPECT_EQ(page->result()->loadings.rows(), 3);
    const double sign = page->result()->scores(0, 0) < 0 ? -1.0 : 1.0;
    EXPECT_NEAR(sign * page->result()->scores(0, 0), 2.0, 1e-12);
    EXPECT_NEAR(sign * page->result()->scores(1, 0), -2.0, 1e-12);
    EXPECT_NEAR(page->result()->scores(2, 0), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(page->result()->loadings(0, 0)), 1.0, 1e-12);
    expectDrawn(columns(true, 0, 1), 20, "PC 1", "PC 2");

    // One point, and one numbered label, per spectral point.
    click("loadingPlotButton");
    expectDrawn(columns(false, 0, 1), 10, "PC 1", "PC 2");
}

TEST_F(PcaPageTest, RecordsWithoutPointsAreLeftOutAndTheRestNumberedOnward)
{
    addSpectrum({1, 2, 3});
    addSpectrum({});
    addSpectrum({3, 2, 1});
    click("runButton");
    ASSERT_NE(page->result(), nullptr);
    EXPECT_EQ(page->result()->scores.rows(), 2);
    EXPECT_NEAR(std::abs(page->result()->scores(0, 0)), std::sqrt(2.0), 1e-12);
    expectDrawn(columns(true, 0, 1), 20, "PC 1", "PC 2");
    QStringList texts;
    for (QCPItemText *t : labels())
        texts << t->text();
    EXPECT_EQ(texts, (QStringList{"1", "2"}));
}

TEST_F(PcaPageTest, TheLowerChosenComponentGoesOnTheXAxis)
{
    addRandomSpectra(5, 12, 3);
    click("runButton");
    ASSERT_NE(page->result(), nullptr);
    ASSERT_EQ(page->result()->components(), 5);
    struct Case
    {
        bool scores;
        int pc1, pc2, x, y;
    };
    for (const Case &c : {Case{true, 3, 1, 0, 2}, Case{true, 1, 3, 0, 2}, Case{true, 2, 2, 1, 1},
                          Case{false, 5, 4, 3, 4}, Case{false, 2, 2, 1, 1}}) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.scores ? "scores" : "loadings").arg(c.pc1).arg(c.pc2).toStdString());
        choose(c.scores ? "scorePc1Box" : "loadingPc1Box", c.pc1);
        choose(c.scores ? "scorePc2Box" : "loadingPc2Box", c.pc2);
        click(c.scores ? "scorePlotButton" : "loadingPlotButton");
        expectDrawn(columns(c.scores, c.x, c.y), 10, QString("PC %1").arg(c.x + 1), QString("PC %1").arg(c.y + 1));
        if (c.x == c.y) {
            for (const Point &p : graphPoints())
                EXPECT_EQ(p.x, p.y);
        }
    }
}

TEST_F(PcaPageTest, EveryPointIsWrittenToTheDebugLogWithItsPixels)
{
    addSpectrum({1, 2, 3, 4});
    addSpectrum({4, 6, 3, 4});
    addSpectrum({0, 1, 0, 1});
    CategoryLog log("tarvex.quantitative.pca", true);
    click("runButton");
    ASSERT_NE(page->result(), nullptr);
    QStringList expected;
    for (int i = 0; i < 3; ++i)
        expected << QString("%1- X:%2, Y:%3")
                        .arg(i)
                        .arg(int(host->plot.xAxis->coordToPixel(page->result()->scores(i, 0))))
                        .arg(int(host->plot.yAxis->coordToPixel(page->result()->scores(i, 1))));
    EXPECT_EQ(log.lines(), expected);
    // The plots of the buttons write nothing.
    click("scorePlotButton");
    EXPECT_EQ(log.lines(), expected);
}

TEST_F(PcaPageTest, FewerThanTwoRecordsChangeNothing)
{
    showMarkerCurve();
    click("runButton");
    expectMarkerCurveKept();
    addSpectrum({1, 2, 3});
    click("runButton");
    expectMarkerCurveKept();
    EXPECT_EQ(page->result(), nullptr);
    EXPECT_FALSE(childNamed<QPushButton>(*page, "scorePlotButton")->isEnabled());
    EXPECT_FALSE(childNamed<QPushButton>(*page, "loadingPlotButton")->isEnabled());
    EXPECT_EQ(host->itemResets, 0);
    EXPECT_TRUE(host->notices.isEmpty());
}

// Only k = min(records, points) components exist: a plot of another draws nothing and says why.
TEST_F(PcaPageTest, AComponentThatDoesNotExistDrawsNothing)
{
    // One record with points: component 2, which the run draws, does not exist.
    addSpectrum({1, 2, 3});
    addSpectrum({});
    showMarkerCurve();
    click("runButton");
    expectMarkerCurveKept();
    EXPECT_EQ(host->notices, QStringList{"所选主成分不存在"});
    EXPECT_FALSE(childNamed<QPushButton>(*page, "scorePlotButton")->isEnabled());
    EXPECT_FALSE(childNamed<QPushButton>(*page, "loadingPlotButton")->isEnabled());

    // Two records: components 1 and 2 exist, 3 to 8 do not.
    addSpectrum({3, 2, 1});
    click("runButton");
    ASSERT_EQ(page->result()->components(), 2);
    const QList<Point> drawn = graphPoints();
    ASSERT_EQ(drawn.size(), 2);
    struct Case
    {
        const char *pc1, *pc2, *button;
        int first, second;
    };
    for (const Case &c : {Case{"scorePc1Box", "scorePc2Box", "scorePlotButton", 1, 3},
                          Case{"loadingPc1Box", "loadingPc2Box", "loadingPlotButton", 8, 8}}) {
        host->notices.clear();
        choose(c.pc1, c.first);
        choose(c.pc2, c.second);
        click(c.button);
        EXPECT_EQ(host->notices, QStringList{"所选主成分不存在"}) << c.button;
        const QList<Point> after = graphPoints();
        ASSERT_EQ(after.size(), drawn.size()) << c.button;
        for (int i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].x, drawn[i].x);
            EXPECT_EQ(after[i].y, drawn[i].y);
        }
        EXPECT_EQ(host->plot.xAxis->label(), QString("PC 1"));
        EXPECT_TRUE(plotButtonsEnabled());
    }
}

TEST_F(PcaPageTest, ARecordWithAValueThatIsNotANumberIsRefused)
{
    addSpectrum({1, 2, 3});
    addSpectrum({3, std::numeric_limits<double>::quiet_NaN(), 1});
    showMarkerCurve();
    click("runButton");
    expectMarkerCurveKept();
    EXPECT_EQ(host->notices, QStringList{"谱图中有无效数值，无法计算主成分"});
    EXPECT_EQ(page->result(), nullptr);
    EXPECT_FALSE(plotButtonsEnabled());
}

// The plots use the result of the last run, also after the records changed.
TEST_F(PcaPageTest, PlotsUseTheStoredResult)
{
    addSpectrum({1, 2, 3, 4});
    addSpectrum({4, 6, 3, 4});
    click("runButton");
    const QList<Point> scores = columns(true, 0, 1);
    addSpectrum({9, 9, 9, 9});
    click("scorePlotButton");
    expectDrawn(scores, 10, "PC 1", "PC 2");
}

// The page analyses the kind of spectrum the window shows.
TEST_F(PcaPageTest, AnalysesTheShownKindOfSpectrum)
{
    // Processed spectra differ in the first point, raw spectra in the last.
    for (double last : {0.0, 10.0}) {
        SpectrumArraySet a = makeArrays(4, 500.0, 1.0, [&](int i) { return i == 0 ? last : 1.0; });
        a.rawSpectra = {7, 7, 7, last};
        addRecord(a, makeRecord("r"));
    }
    struct Case
    {
        int displayMode, varyingPoint;
    };
    for (const Case &c : {Case{3, 0}, Case{1, 3}}) {
        host->workbench.setDisplayMode(c.displayMode);
        click("runButton");
        ASSERT_NE(page->result(), nullptr);
        EXPECT_NEAR(std::abs(page->result()->scores(0, 0)), 5.0, 1e-12) << "display mode " << c.displayMode;
        EXPECT_NEAR(std::abs(page->result()->loadings(c.varyingPoint, 0)), 1.0, 1e-12) << "display mode " << c.displayMode;
    }
}

// Points millions of pixels outside a narrow axis range are labelled at the nearest pixel the
// conversion holds, not by an overflowing one.
TEST_F(PcaPageTest, PointsFarOutsideTheAxisRangeAreBroughtIntoView)
{
    addSpectrum({1, 2, 3, 4});
    addSpectrum({4, 6, 3, 4});
    addSpectrum({0, 9, 1, 7});
    host->plot.xAxis->setRange(0, 1e-12);
    host->plot.yAxis->setRange(0, 1e-12);
    CategoryLog log("tarvex.quantitative.pca", true);
    click("runButton");
    ASSERT_EQ(labels().size(), 3);
    const QList<Point> points = columns(true, 0, 1);
    for (const Point &p : points) {
        EXPECT_TRUE(host->plot.xAxis->range().contains(p.x)) << p.x;
        EXPECT_TRUE(host->plot.yAxis->range().contains(p.y)) << p.y;
    }
    for (QCPItemText *label : labels())
        EXPECT_TRUE(std::isfinite(label->position->coords().x()));
    // Every point's pixels lie inside the axis rect.
    const QRect rect = host->plot.axisRect()->rect();
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 3);
    for (const QString &line : lines) {
        const int px = line.section("X:", 1).section(',', 0, 0).toInt();
        const int py = line.section("Y:", 1).trimmed().toInt();
        EXPECT_TRUE(px >= rect.left() && px <= rect.right()) << line.toStdString();
        EXPECT_TRUE(py >= rect.top() && py <= rect.bottom()) << line.toStdString();
    }
}

// Leaving the page gives the spectrum plot back its own axis titles and ranges; drawing again
// afterwards saves them anew.
TEST_F(PcaPageTest, LeavingThePageRestoresTheSpectrumAxes)
{
    addSpectrum({1, 2, 3, 4});
    addSpectrum({4, 6, 3, 4});
    host->plot.xAxis->setLabel("Raman Shift(cm-1)");
    host->plot.yAxis->setLabel("Intensity");
    host->plot.xAxis->setRange(200, 3000);
    host->plot.yAxis->setRange(-1000, 60000);
    page->show();
    click("runButton");
    click("scorePlotButton");
    ASSERT_EQ(host->plot.xAxis->label(), QString("PC 1"));
    page->hide();
    EXPECT_EQ(host->plot.xAxis->label(), QString("Raman Shift(cm-1)"));
    EXPECT_EQ(host->plot.yAxis->label(), QString("Intensity"));
    EXPECT_EQ(host->plot.xAxis->range(), QCPRange(200, 3000));
    EXPECT_EQ(host->plot.yAxis->range(), QCPRange(-1000, 60000));
    // Hidden again with nothing drawn: nothing changes.
    host->plot.xAxis->setLabel("Wavelength(nm)");
    page->show();
    page->hide();
    EXPECT_EQ(host->plot.xAxis->label(), QString("Wavelength(nm)"));
    page->show();
    click("loadingPlotButton");
    page->restoreSpectrumPlot();
    EXPECT_EQ(host->plot.xAxis->label(), QString("Wavelength(nm)"));
}
