// The plot display switches, the rainbow fill under the raw curves and the
// curve-colour and filter dialog commands of the main window.
#include "MainWindow.h"

#include "ConfigManager.h"
#include "DataSource.h"
#include "DataSourcePanel.h"
#include "FilterDialog.h"
#include "GraphicItemColorDialog.h"
#include "Prompter.h"
#include "VisualizePanel.h"

#include <qcustomplot.h>

#include <QAction>
#include <QLinearGradient>

namespace {
// The visible spectrum's colours from 380 nm (position 0) to 780 nm (position 1).
QLinearGradient rainbowGradient(double fromPixel, double toPixel)
{
    QLinearGradient gradient(QPointF(fromPixel, 0), QPointF(toPixel, 0));
    gradient.setColorAt(0, QColor(128, 0, 128));
    gradient.setColorAt(0.1375, QColor(0, 0, 255));
    gradient.setColorAt(0.25, QColor(0, 128, 255));
    gradient.setColorAt(0.275, QColor(0, 255, 255));
    gradient.setColorAt(0.3, QColor(0, 255, 0));
    gradient.setColorAt(0.5075, QColor(255, 255, 0));
    gradient.setColorAt(0.55, QColor(255, 128, 0));
    gradient.setColorAt(0.625, QColor(255, 0, 0));
    gradient.setColorAt(1, QColor(128, 0, 0));
    return gradient;
}

// The new state of a switch whose stored value is on when 1.
bool flipped(int stored)
{
    return stored != 1;
}
} // namespace

void MainWindow::openShowGraphicItem()
{
    ConfigManager *store = ConfigManager::getInstance();
    const bool on = flipped(store->getShowLegend());
    store->setShowLegend(on);
    showGraphicItemAct->setChecked(on);
    // Only the raw-spectrum plot carries the switchable legend.
    rawPlotPanel->customPlot->legend->setVisible(on);
    rawPlotPanel->customPlot->replot();
}

void MainWindow::openShowPeakX()
{
    ConfigManager *store = ConfigManager::getInstance();
    const bool on = flipped(store->getShowPeakX());
    store->setShowPeakX(on ? 1 : 0);
    showPeakXAct->setChecked(on);
    dataSourcePanel->viewSelSpectrum();
}

void MainWindow::openShowPeakY()
{
    ConfigManager *store = ConfigManager::getInstance();
    const bool on = flipped(store->getShowPeakY());
    store->setShowPeakY(on ? 1 : 0);
    showPeakYAct->setChecked(on);
    dataSourcePanel->viewSelSpectrum();
}

void MainWindow::openShowPeakLine()
{
    ConfigManager *store = ConfigManager::getInstance();
    const bool on = flipped(store->getShowPeakLine());
    store->setShowPeakLine(on ? 1 : 0);
    showPeakLineAct->setChecked(on);
    dataSourcePanel->viewSelSpectrum();
}

void MainWindow::openShowFillPeak()
{
    ConfigManager *store = ConfigManager::getInstance();
    const bool on = flipped(store->getShowFillPeak());
    store->setShowFillPeak(on ? 1 : 0);
    showFillPeakAct->setChecked(on);
    dataSourcePanel->viewSelSpectrum();
}

void MainWindow::openDisplayNormalization()
{
    // Takes effect with the next drawing of the curves.
    ConfigManager *store = ConfigManager::getInstance();
    const bool on = !store->getDisplayNormalization();
    store->setDisplayNormalization(on);
    displayNormalizationAct->setChecked(on);
}

void MainWindow::XAisReversed()
{
    ConfigManager *store = ConfigManager::getInstance();
    const bool on = flipped(store->getXAxisReversed());
    store->setXAxisReversed(on ? 1 : 0);
    xAxisReversedAct->setChecked(on);
    rawPlotPanel->customPlot->xAxis->setRangeReversed(on);
    dataSourcePanel->viewSelSpectrum();
}

void MainWindow::drawRainbowFill()
{
    QCustomPlot *plot = rawPlotPanel->customPlot;
    if (ConfigManager::getInstance()->getShowFillPeak() == 1) {
        for (int i = 0; i < plot->graphCount(); ++i) {
            QCPGraph *graph = plot->graph(i);
            QCPAxis *axis = graph->keyAxis() ? graph->keyAxis() : plot->xAxis;
            graph->setBrush(QBrush(rainbowGradient(axis->coordToPixel(380), axis->coordToPixel(780))));
        }
    }
    plot->replot();
}

bool MainWindow::currentRecordHasX() const
{
    if (!dataSourcePanel || !dataSource)
        return false;
    const int index = dataSourcePanel->getCurrentIndex();
    const QList<QVector<double>> xs = dataSource->getXAxisList(-1);
    return index >= 0 && index < xs.size() && !xs.at(index).isEmpty();
}

void MainWindow::setGraphicItemColorFunc()
{
    {
        GraphicItemColorDialog dialog;
        dialog.setModal(true);
        Prompter::instance()->execDialog(&dialog);
    }
    fitDisplayMode();
}

void MainWindow::openFilterDialog()
{
    filterDialog->readKalmanNoise();
    filterDialog->setModal(true);
    filterDialog->show();
}
