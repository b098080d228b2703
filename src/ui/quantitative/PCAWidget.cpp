/*
 * Draws principal component scatters on the spectrum plot that the host currently shows. A run
 * computes and keeps one result; the two plot buttons draw from that result without computing
 * again. All three go through plotComponents, which checks the chosen components, and then
 * plotPoints, which does the drawing. The plot is only borrowed: its axis titles and ranges are
 * saved before the first scatter and put back when the page is hidden or another plot becomes
 * current.
 */
#include "ui/quantitative/PCAWidget.h"

#include "records/DataSource.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/WrappingGroupBox.h"
#include "quantitative/pca/PcaResult.h"
#include "ui/plots/PlotStyle.h"
#include "ui/records/RecordPageHost.h"
#include "ui/plots/SpectrumPlotter.h"

#include "ui/plots/QcpInclude.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// With info as the threshold, the debug lines of plotPoints stay silent unless a logging rule
// enables this category.
Q_LOGGING_CATEGORY(pcaLog, "tarvex.quantitative.pca", QtInfoMsg)

// The boxes offer the first eight components, as many as a few records usually have.
constexpr int OfferedComponents = 8;
// Pixels between a point and its number: the first after a run, the second after either "绘图".
constexpr int RunLabelOffset = 20;
constexpr int PlotLabelOffset = 10;
constexpr int NoticeMs = 2000;
constexpr int ScatterSize = 6;
// The key of the scatter among the plot's overlays, and its legend entry.
const char *const ScatterName = "PCA";

// The items count from 1 and the index from 0, so the current index is already a matrix column:
// item "3" has index 2. `initial` is such an index too.
QComboBox *componentBox(QWidget *parent, const QString &name, int initial)
{
    auto *box = new NoWheelComboBox(parent);
    box->setObjectName(name);
    for (int c = 1; c <= OfferedComponents; ++c)
        box->addItem(QString::number(c));
    box->setCurrentIndex(initial);
    return box;
}

// Copies column c; c must exist in m, which plotComponents checks before it calls this.
QVector<double> column(const Eigen::MatrixXd &m, int c)
{
    QVector<double> values(int(m.rows()));
    for (int r = 0; r < values.size(); ++r)
        values[r] = m(r, c);
    return values;
}

// A pixel position truncated to an integer; a point far outside the axis range lies at the
// nearest representable pixel instead of overflowing the conversion.
int truncatedPixel(double pixel)
{
    constexpr double limit = double(std::numeric_limits<int>::max());
    // A NaN fails every comparison, so the clamp below would turn it into the upper limit; it
    // becomes 0 instead.
    if (std::isnan(pixel))
        return 0;
    return int(std::max(-limit, std::min(limit, pixel)));
}

// Takes the 0-based component: 0 gives "PC 1".
QString axisLabel(int component)
{
    return QStringLiteral("PC ") + QString::number(component + 1);
}
} // namespace

PCAWidget::PCAWidget(RecordPageHost *host, QWidget *parent)
    : QWidget(parent)
    , host(host)
{
    auto *group = new WrappingGroupBox(tr("主成分分析(PCA)"), this);
    group->setObjectName(QStringLiteral("pcaGroup"));
    runButton = new QPushButton(tr("开始"), group);
    runButton->setObjectName(QStringLiteral("runButton"));

    auto *scoreGroup = new QGroupBox(tr("得分矩阵"), group);
    scoreGroup->setObjectName(QStringLiteral("scoreGroup"));
    scorePc1Box = componentBox(scoreGroup, QStringLiteral("scorePc1Box"), 0);
    scorePc2Box = componentBox(scoreGroup, QStringLiteral("scorePc2Box"), 1);
    scorePlotButton = new QPushButton(tr("绘图"), scoreGroup);
    scorePlotButton->setObjectName(QStringLiteral("scorePlotButton"));
    auto *scoreForm = new QFormLayout(scoreGroup);
    scoreForm->addRow(QStringLiteral("PC1: "), scorePc1Box);
    scoreForm->addRow(QStringLiteral("PC2: "), scorePc2Box);
    scoreForm->addRow(scorePlotButton);

    auto *loadingGroup = new QGroupBox(tr("载荷矩阵"), group);
    loadingGroup->setObjectName(QStringLiteral("loadingGroup"));
    loadingPc1Box = componentBox(loadingGroup, QStringLiteral("loadingPc1Box"), 0);
    loadingPc2Box = componentBox(loadingGroup, QStringLiteral("loadingPc2Box"), 1);
    loadingPlotButton = new QPushButton(tr("绘图"), loadingGroup);
    loadingPlotButton->setObjectName(QStringLiteral("loadingPlotButton"));
    auto *loadingForm = new QFormLayout(loadingGroup);
    loadingForm->addRow(QStringLiteral("PC1: "), loadingPc1Box);
    loadingForm->addRow(QStringLiteral("PC2: "), loadingPc2Box);
    loadingForm->addRow(loadingPlotButton);

    auto *groups = new QHBoxLayout;
    groups->addWidget(scoreGroup);
    groups->addWidget(loadingGroup);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(runButton);
    groupLayout->addLayout(groups);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch();

    // There is no result to draw yet; run enables both buttons after its first successful draw.
    scorePlotButton->setEnabled(false);
    loadingPlotButton->setEnabled(false);
    connect(runButton, &QPushButton::clicked, this, &PCAWidget::run);
    connect(scorePlotButton, &QPushButton::clicked, this, &PCAWidget::scorePlot);
    connect(loadingPlotButton, &QPushButton::clicked, this, &PCAWidget::loadingPlot);
}

// Defined here because the unique_ptr needs the complete PcaResult to delete it, and the header
// only declares that type.
PCAWidget::~PCAWidget() = default;

void PCAWidget::restoreSpectrumPlot()
{
    // Null before the first scatter and after a restore, and also once the plot has been
    // destroyed, since a QPointer clears itself. Calling this twice is therefore harmless.
    if (!drawnPlot)
        return;
    drawnPlot->xAxis->setLabel(spectrumXTitle);
    drawnPlot->yAxis->setLabel(spectrumYTitle);
    drawnPlot->xAxis->setRange(spectrumRange[0], spectrumRange[1]);
    drawnPlot->yAxis->setRange(spectrumRange[2], spectrumRange[3]);
    drawnPlot->replot();
    // Forgetting the plot makes the next scatter save the titles and ranges afresh.
    drawnPlot = nullptr;
}

void PCAWidget::hideEvent(QHideEvent *event)
{
    // Another page chosen (not the window minimised): the spectrum plot is the spectra's again.
    if (!event->spontaneous())
        restoreSpectrumPlot();
    QWidget::hideEvent(event);
}

void PCAWidget::run()
{
    if (!host)
        return;
    const QList<QVector<double>> &spectra = host->recordStore()->getYDataList(-1);
    if (spectra.size() < 2)
        return;
    const Eigen::MatrixXd X = pcaDataMatrix(spectra);
    if (!X.allFinite()) {
        // An analysis over a NaN or an infinity would be meaningless in every component.
        host->showNotice(tr("谱图中有无效数值，无法计算主成分"), NoticeMs);
        // The result of an earlier run is kept and can still be drawn.
        return;
    }
    // Replaces the previous result before drawing, so the old one is gone even if the draw is
    // refused.
    pcaResult = std::make_unique<PcaResult>(computePca(X));
    // A result with fewer than two components is refused here and leaves the buttons as they were.
    // Having no current plot is not a refusal: nothing is drawn, but the buttons are enabled.
    if (!plotComponents(true, 0, 1, RunLabelOffset, true))
        return;
    scorePlotButton->setEnabled(true);
    loadingPlotButton->setEnabled(true);
}

void PCAWidget::scorePlot()
{
    // The order of the boxes does not matter: "3" and "1" give a = 2 and b = 0, so PC 1 goes on x
    // and PC 3 on y. Equal choices plot a component against itself.
    const int a = scorePc1Box->currentIndex();
    const int b = scorePc2Box->currentIndex();
    plotComponents(true, std::min(a, b), std::max(a, b), PlotLabelOffset, false);
}

void PCAWidget::loadingPlot()
{
    const int a = loadingPc1Box->currentIndex();
    const int b = loadingPc2Box->currentIndex();
    plotComponents(false, std::min(a, b), std::max(a, b), PlotLabelOffset, false);
}

bool PCAWidget::plotComponents(bool scores, int first, int second, int labelOffset, bool logPoints)
{
    if (!host || !pcaResult)
        return false;
    // Callers pass the smaller index first, so one test at each end covers both. The boxes offer
    // eight components whatever the result holds: with five, choosing "6" gives second = 5 and
    // ends in the notice.
    if (first < 0 || second >= pcaResult->components()) {
        host->showNotice(tr("所选主成分不存在"), NoticeMs);
        return false;
    }
    const Eigen::MatrixXd &m = scores ? pcaResult->scores : pcaResult->loadings;
    plotPoints(column(m, first), column(m, second), labelOffset, axisLabel(first), axisLabel(second), logPoints);
    return true;
}

void PCAWidget::plotPoints(const QVector<double> &x, const QVector<double> &y, int labelOffset, const QString &xLabel,
                           const QString &yLabel, bool logPoints)
{
    QCustomPlot *plot = host->currentPlot();
    if (!plot)
        return;
    // Saves only when the plot changes. Saving on each draw would record the titles and ranges of
    // the previous scatter as the spectrum's. A plot drawn on earlier gets its own axes back
    // first.
    if (drawnPlot != plot) {
        restoreSpectrumPlot();
        drawnPlot = plot;
        spectrumXTitle = plot->xAxis->label();
        spectrumYTitle = plot->yAxis->label();
        spectrumRange[0] = plot->xAxis->range().lower;
        spectrumRange[1] = plot->xAxis->range().upper;
        spectrumRange[2] = plot->yAxis->range().lower;
        spectrumRange[3] = plot->yAxis->range().upper;
    }
    // The points in view, with a margin that keeps the outermost ones off the axes.
    const auto span = [](const QVector<double> &v) {
        // The bounds start inverted, so they stay inverted if no value is finite, and the test
        // below then falls back to -1..1.
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (double d : v)
            if (std::isfinite(d))
                lo = std::min(lo, d), hi = std::max(hi, d);
        if (!(lo <= hi))
            return QCPRange(-1, 1);
        // A tenth of the spread on each side: 2..12 becomes 1..13. Equal values have no spread and
        // take a tenth of their size, at least 1: all 5 gives 4..6, all 50 gives 45..55.
        const double margin = hi > lo ? (hi - lo) * 0.1 : std::max(std::abs(lo) * 0.1, 1.0);
        return QCPRange(lo - margin, hi + margin);
    };
    plot->xAxis->setRange(span(x));
    plot->yAxis->setRange(span(y));
    // The axis titles first: they take room from the axis rect, and the labels' offsets are
    // pixels of the plot as it is shown.
    plot->xAxis->setLabel(xLabel);
    plot->yAxis->setLabel(yLabel);
    // Every graph and item goes, the plot's own cursor items come back; the replot lays the
    // plot out anew.
    SpectrumPlotter &plotter = host->spectrumPlotter();
    // Has to come before the labels are added, as it would remove them.
    plotter.clearPlot(plot);
    QCPGraph *graph = plotter.setOverlay(plot, QString::fromLatin1(ScatterName), x, y);
    PlotStyle::showAsPoints(graph, ScatterSize);

    for (int i = 0; i < x.size(); ++i) {
        // The label is placed through pixels so that its gap looks the same at any axis scale: a
        // point at pixel 240.7 with offset 20 is truncated to 240 and its label goes to the
        // coordinate of pixel 260.
        const int px = truncatedPixel(plot->xAxis->coordToPixel(x[i]));
        PlotStyle::addTextLabel(plot, plot->xAxis->pixelToCoord(double(px) + labelOffset), y[i], QString::number(i + 1));
        if (logPoints) {
            const int py = truncatedPixel(plot->yAxis->coordToPixel(y[i]));
            // The log counts points from 0 while the labels count from 1, so the point labelled 1
            // is logged as "0-".
            qCDebug(pcaLog).noquote() << QStringLiteral("%1- X:%2, Y:%3").arg(i).arg(px).arg(py);
        }
    }
    plot->replot();
}
