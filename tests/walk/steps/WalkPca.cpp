// The page "主成分": a principal component analysis of the records the walk has made so far, the
// scores and the loadings drawn on the spectrum plot, the scores checked against scikit-learn.
#include "WalkDriver.h"

#include "ui/quantitative/PCAWidget.h"
#include "quantitative/pca/PcaResult.h"
#include "ui/identification/SearchResultWidget.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "MainWindowProbe.h"

namespace Walk {
namespace {

// scikit-learn's first two components of the same matrix against the page's scores, each up to
// its sign.
const char *const scoreOracle = R"(
import sys, numpy as np
from sklearn.decomposition import PCA
n, p = int(sys.argv[2]), int(sys.argv[3])
X = np.loadtxt(sys.argv[1]).reshape(n, p)
got = np.loadtxt(sys.argv[4]).reshape(n, 2)
T = PCA(n_components=2, svd_solver='full').fit_transform(X)
worst = 0.0
for c in range(2):
    s = 1.0 if np.dot(T[:, c], got[:, c]) >= 0 else -1.0
    worst = max(worst, np.max(np.abs(s * got[:, c] - T[:, c])) / max(1e-300, np.max(np.abs(T[:, 0]))))
print(('ok ' if worst < 1e-7 else '') + '%d records of %d points; largest score difference %.2g of the largest score' % (n, p, worst))
)";

// Ties a running-mode number to the object name and the menu text of the action that selects it.
// Driver::action is given both strings, and the text also labels the expectation.
struct ModeAction
{
    int mode;
    const char *name;
    const char *text;
};
const ModeAction modeActions[] = {
    {0, "normalRunningModeAct", "仅光谱仪"}, {1, "ramanRunningModeAct", "拉曼"},  {11, "transRunningModeAct", "透射"},
    {21, "reflexRunningModeAct", "反射"},    {31, "radiaRunningModeAct", "辐射"}, {41, "absorbRunningModeAct", "吸收"},
    {51, "concentrationRunningModeAct", "微量紫外"}, {61, "lasergaugeRunningModeAct", "激光测量"},
};

// Finds the row of the mode, presses its action and then requires both the reported mode number
// and an idle panel, so the next click does not land in a mode change still under way. A number
// without a row throws before anything is pressed.
void chooseMode(Driver &d, int mode)
{
    for (const ModeAction &m : modeActions) {
        if (m.mode != mode)
            continue;
        d.press(d.action(m.name, m.text));
        expect(m.text, QString("running mode %1 and the panel idle").arg(mode),
               [&] { return MainWindowProbe(d.window).workbenchState().runningMode() == mode && d.idle(); },
               [&] { return QString("mode %1; %2").arg(MainWindowProbe(d.window).workbenchState().runningMode()).arg(d.stateText()); });
        // Leaving at the first match means that the throw below the loop is reached for an
        // unlisted number alone.
        return;
    }
    throw Failure("choosing running mode " + QString::number(mode), "a mode of the menu", "none");
}

// Throws unless the current plot holds exactly one graph; two graphs would mean that something
// else is still drawn beside the scatter.
QCPGraph *onlyGraph(Driver &d, const QString &after)
{
    QCustomPlot *plot = MainWindowProbe(d.window).recordLinks().currentPlot();
    // A count of -1 in the message stands for no plot at all, 0 for a plot without graphs.
    if (!plot || plot->graphCount() != 1)
        throw Failure(after, "one scatter graph on the current plot",
                      QString("%1 graphs").arg(plot ? plot->graphCount() : -1));
    return plot->graph(0);
}

// Collects the texts in item order and leaves out those on the tracer's layer, so the size of the
// list can be compared with the number of scatter points.
QStringList pointLabels(QCustomPlot *plot)
{
    QStringList texts;
    for (int i = 0; i < plot->itemCount(); ++i)
        // The plot panel's own read-out sits on the tracer's layer.
        if (auto *t = qobject_cast<QCPItemText *>(plot->item(i)); t && t->layer()->name() != "TracerLayer")
            texts << t->text();
    return texts;
}

// Compares graph count, point count, label count and both axis titles in one condition, so a
// half-finished redraw does not pass. The condition looks the current plot up again at each
// evaluation instead of holding a pointer from before the click.
void expectScatter(Driver &d, const QString &after, int points, const QString &xLabel, const QString &yLabel)
{
    // The first arg fills both %1 places and the two-string arg then fills %2 and %3: 12 points
    // give "12 points, numbered 1 to 12, on axes PC 1 and PC 2".
    expect(after, QString("%1 points, numbered 1 to %1, on axes %2 and %3").arg(points).arg(xLabel, yLabel),
           [&] {
               QCustomPlot *plot = MainWindowProbe(d.window).recordLinks().currentPlot();
               return plot && plot->graphCount() == 1 && plot->graph(0)->dataCount() == points
                      && pointLabels(plot).size() == points && plot->xAxis->label() == xLabel
                      && plot->yAxis->label() == yLabel;
           },
           [&] {
               QCustomPlot *plot = MainWindowProbe(d.window).recordLinks().currentPlot();
               if (!plot)
                   return QString("no current plot");
               // The graph is asked for its points only when there is one, so an empty plot is
               // reported as 0 points.
               return QString("%1 graphs (%2 points), %3 labels, axes \"%4\" and \"%5\"")
                   .arg(plot->graphCount())
                   .arg(plot->graphCount() ? plot->graph(0)->dataCount() : 0)
                   .arg(pointLabels(plot).size())
                   .arg(plot->xAxis->label(), plot->yAxis->label());
           });
}

// Every point of the scatter lies within the axis ranges the page set, without a zoom.
void expectPointsInView(Driver &d, const QString &after)
{
    QCustomPlot *plot = MainWindowProbe(d.window).recordLinks().currentPlot();
    if (!plot || plot->graphCount() < 1)
        throw Failure(after, "the scatter on the plot", "none");
    // Each negated test adds 0 or 1 to the count. Range ends count as inside, and a NaN coordinate
    // counts as outside because no range contains it.
    int outside = 0, points = 0;
    for (auto it = plot->graph(0)->data()->constBegin(); it != plot->graph(0)->data()->constEnd(); ++it, ++points)
        outside += !(plot->xAxis->range().contains(it->key) && plot->yAxis->range().contains(it->value));
    if (outside)
        throw Failure(after, "every point within the axes", QString("%1 of %2 outside").arg(outside).arg(points));
}

} // namespace

// The steps share modeBefore and page through captures by reference, so their order matters: the
// first fills both, the second draws from the page's result, the third goes back to modeBefore.
void walkPca(Driver &d)
{
    int modeBefore = 0;
    // Stays null until the first step has reached the page; the second step tests it before using
    // it.
    PCAWidget *page = nullptr;

    d.step("主成分: 开始 draws the scores of the records", [&](QJsonObject &s) {
        modeBefore = MainWindowProbe(d.window).workbenchState().runningMode();
        if (modeBefore != 1)
            chooseMode(d, 1);
        page = panelsOf(d.window).pcaWidget;
        // The tab is found by its title and not by a fixed position; -1 remains when no title
        // matches.
        int tab = -1;
        for (int i = 0; i < panelsOf(d.window).rightTabWidget->count(); ++i)
            if (panelsOf(d.window).rightTabWidget->tabText(i) == QString("主成分"))
                tab = i;
        if (tab < 0 || !page)
            throw Failure("the right tabs in Raman mode", "the tab 主成分", "none");
        panelsOf(d.window).rightTabWidget->setCurrentIndex(tab);

        // The walk builds the data matrix itself, before the click, with a row per record and a
        // column per point. It gives both the expected number of scatter points and the input of
        // the scikit-learn check.
        const Eigen::MatrixXd X = pcaDataMatrix(panelsOf(d.window).dataSource->getYDataList(-1));
        // The analysis subtracts the mean record, so a single record would leave nothing but zeros
        // to decompose.
        if (X.rows() < 2)
            throw Failure("the records so far", "two records with points", QString("%1").arg(X.rows()));
        QTest::mouseClick(page->findChild<QPushButton *>("runButton"), Qt::LeftButton);
        expectScatter(d, "开始", int(X.rows()), "PC 1", "PC 2");
        onlyGraph(d, "开始");
        const PcaResult *result = page->result();
        if (!result || result->components() < 2)
            throw Failure("开始", "two components", "none");

        // Both lists are flattened row by row because the script reshapes them in that order: with
        // 3 records of 4 points, X(1, 0) is number 4 of 12, and the scores lie as pairs, one pair
        // per record.
        QVector<double> matrix, scores;
        for (Eigen::Index i = 0; i < X.rows(); ++i) {
            for (Eigen::Index j = 0; j < X.cols(); ++j)
                matrix << X(i, j);
            scores << result->scores(i, 0) << result->scores(i, 1);
        }
        expectPointsInView(d, "开始");
        // The score plot button must give the same scatter as the run itself, so the same
        // expectations are applied again.
        QTest::mouseClick(page->findChild<QPushButton *>("scorePlotButton"), Qt::LeftButton);
        expectScatter(d, "得分矩阵 绘图", int(X.rows()), "PC 1", "PC 2");
        expectPointsInView(d, "得分矩阵 绘图");
        d.screenshot("pca-scores");
        s["records"] = int(X.rows());
        s["points"] = int(X.cols());
        // The arguments follow the script's argv: matrix file, records, points, score file. The
        // script divides the differences of both components by the largest first score, so a
        // second component near zero, as two records give, does not blow up the rounding error.
        s["check"] = d.pythonCheck("开始", scoreOracle,
                                   {writeNumbers(d.file("pca-x.txt"), matrix), QString::number(X.rows()),
                                    QString::number(X.cols()), writeNumbers(d.file("pca-scores.txt"), scores)});
    });

    d.step("主成分: 绘图 of the loadings of components 1 and 2", [&](QJsonObject &s) {
        if (!page || !page->result())
            throw Failure("载荷矩阵 绘图", "a run before", "none");
        // The button is tested for being enabled first, since a click on a disabled button does
        // nothing and would surface later as a wrong plot.
        auto *button = page->findChild<QPushButton *>("loadingPlotButton");
        if (!button || !button->isEnabled())
            throw Failure("载荷矩阵 绘图", "an enabled button", "none or disabled");
        QTest::mouseClick(button, Qt::LeftButton);
        // The loadings scatter has a point for each row of the loadings matrix, so its count comes
        // from there and not from the number of records.
        const int points = int(page->result()->loadings.rows());
        expectScatter(d, "载荷矩阵 绘图", points, "PC 1", "PC 2");
        expectPointsInView(d, "载荷矩阵 绘图");
        s["points"] = points;
    });

    d.step("主成分: back to the running mode before", [&](QJsonObject &s) {
        // Leaving the page gives the spectrum plot its own axis titles back.
        QCustomPlot *plot = MainWindowProbe(d.window).recordLinks().currentPlot();
        // Switching to another right-hand tab is what leaves the page; the titles are read after
        // it, from the plot pointer taken before.
        panelsOf(d.window).rightTabWidget->setCurrentWidget(panelsOf(d.window).searchResultWidget);
        // Testing for the prefix "PC " catches a left-over title of whatever component number, on
        // either axis.
        if (plot && (plot->xAxis->label().startsWith("PC ") || plot->yAxis->label().startsWith("PC ")))
            throw Failure("leaving 主成分", "the spectrum plot's own axis titles",
                          QString("\"%1\" and \"%2\"").arg(plot->xAxis->label(), plot->yAxis->label()));
        if (plot)
            s["titles"] = plot->xAxis->label() + " / " + plot->yAxis->label();
        s["mode"] = modeBefore;
        // The mode action is pressed only if the mode differs, so a walk that was in Raman mode
        // from the start is left alone.
        if (MainWindowProbe(d.window).workbenchState().runningMode() != modeBefore)
            chooseMode(d, modeBefore);
    });
}

// Built during static initialisation, this object hands the name and the function to WalkSteps;
// nothing else in the file calls walkPca.
static WalkSteps registeredPca("43-pca", &walkPca);

} // namespace Walk
