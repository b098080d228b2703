#pragma once

#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>

#include <memory>

class QComboBox;
class QCustomPlot;
class QHideEvent;
class QPushButton;
class RecordPageHost;
struct PcaResult;

// The page "主成分": a principal component analysis of every spectrum record in the display kind
// the window shows, drawn as score or loading scatter plots on the window's current spectrum
// plot. The analysis itself is computePca; the page reads its boxes, runs it and draws.
class PCAWidget : public QWidget
{
    Q_OBJECT
public:
    // host gives the records and the current plot; it must outlive the page.
    explicit PCAWidget(RecordPageHost *host, QWidget *parent = nullptr);
    ~PCAWidget() override;

    // The analysis of the last run; null before the first.
    const PcaResult *result() const { return pcaResult.get(); }
    // The spectrum plot drawn on gets back the axis titles and ranges it had before the first
    // scatter; done when the page is left.
    void restoreSpectrumPlot();

public Q_SLOTS:
    // Analyses the records (nothing with fewer than two), keeps the result and draws the scores
    // of components 1 and 2 with labels 20 px right of their points; enables both "绘图".
    void run();
    // The scores of the two chosen components of the kept result, the lower one on x.
    void scorePlot();
    // The loadings of the two chosen components, one numbered point per spectral point.
    void loadingPlot();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    // Draws component second against component first (0-based) of the columns (scores or
    // loadings); a component the result does not hold draws nothing and says so.
    bool plotComponents(bool scores, int first, int second, int labelOffset, bool logPoints);
    // The one scatter graph with a numbered label per point, placed labelOffset pixels right
    // of it; the axes are set to hold every point.
    void plotPoints(const QVector<double> &x, const QVector<double> &y, int labelOffset, const QString &xLabel,
                    const QString &yLabel, bool logPoints);

    RecordPageHost *host;
    QPushButton *runButton = nullptr;       // "开始"
    QComboBox *scorePc1Box = nullptr;       // "PC1: " of "得分矩阵"
    QComboBox *scorePc2Box = nullptr;       // "PC2: " of "得分矩阵"
    QComboBox *loadingPc1Box = nullptr;     // "PC1: " of "载荷矩阵"
    QComboBox *loadingPc2Box = nullptr;     // "PC2: " of "载荷矩阵"
    QPushButton *scorePlotButton = nullptr;   // "绘图" of "得分矩阵"
    QPushButton *loadingPlotButton = nullptr; // "绘图" of "载荷矩阵"
    std::unique_ptr<PcaResult> pcaResult;
    // The spectrum plot the scatter is on, and its axes as they were before.
    QPointer<QCustomPlot> drawnPlot;
    QString spectrumXTitle, spectrumYTitle;
    double spectrumRange[4] = {0, 0, 0, 0};
};
