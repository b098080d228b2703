// The plot display switches, the rainbow fill under the raw curves and the
// curve-colour and filter dialog commands of the main window.
#include "ui/mainwindow/MainWindow.h"

#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/filters/FilterDialog.h"
#include "ui/plots/GraphicItemColorDialog.h"
#include "ui/widgets/Prompter.h"
#include "ui/plots3d/Q3DVisualizePanel.h"
#include "ui/plots/VisualizePanel.h"
#include "ui/mainwindow/wiring/WindowVisualize3DHost.h"


#include <QAction>

namespace {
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
    action(WindowAction::showGraphicItemAct)->setChecked(on);
    // Only the raw-spectrum plot carries the switchable legend.
    ui.rawPlotPanel->setLegendVisible(on);
    ui.rawPlotPanel->replot();
}

void MainWindow::openShowPeakX()
{
    ConfigManager *store = ConfigManager::getInstance();
    const bool on = flipped(store->getShowPeakX());
    store->setShowPeakX(on ? 1 : 0);
    action(WindowAction::showPeakXAct)->setChecked(on);
    ui.dataSourcePanel->viewSelSpectrum();
}

void MainWindow::openShowPeakY()
{
    ConfigManager *store = ConfigManager::getInstance();
    const bool on = flipped(store->getShowPeakY());
    store->setShowPeakY(on ? 1 : 0);
    action(WindowAction::showPeakYAct)->setChecked(on);
    ui.dataSourcePanel->viewSelSpectrum();
}

void MainWindow::openShowPeakLine()
{
    ConfigManager *store = ConfigManager::getInstance();
    const bool on = flipped(store->getShowPeakLine());
    store->setShowPeakLine(on ? 1 : 0);
    action(WindowAction::showPeakLineAct)->setChecked(on);
    ui.dataSourcePanel->viewSelSpectrum();
}

void MainWindow::openShowFillPeak()
{
    ConfigManager *store = ConfigManager::getInstance();
    const bool on = flipped(store->getShowFillPeak());
    store->setShowFillPeak(on ? 1 : 0);
    action(WindowAction::showFillPeakAct)->setChecked(on);
    ui.dataSourcePanel->viewSelSpectrum();
}

void MainWindow::openDisplayNormalization()
{
    // Takes effect with the next drawing of the curves.
    ConfigManager *store = ConfigManager::getInstance();
    const bool on = !store->getDisplayNormalization();
    store->setDisplayNormalization(on);
    action(WindowAction::displayNormalizationAct)->setChecked(on);
}

void MainWindow::XAisReversed()
{
    ConfigManager *store = ConfigManager::getInstance();
    const bool on = flipped(store->getXAxisReversed());
    store->setXAxisReversed(on ? 1 : 0);
    action(WindowAction::xAxisReversedAct)->setChecked(on);
    ui.rawPlotPanel->setXAxisReversed(on);
    ui.dataSourcePanel->viewSelSpectrum();
}

void MainWindow::drawRainbowFill()
{
    if (ConfigManager::getInstance()->getShowFillPeak() == 1)
        ui.rawPlotPanel->fillRainbow();
    else
        ui.rawPlotPanel->replot();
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
    ui.filterDialog->readKalmanNoise();
    ui.filterDialog->setModal(true);
    ui.filterDialog->show();
}

void MainWindow::on3DVisualizeTriggered()
{
    if (!hosts.visualize3DHost)
        hosts.visualize3DHost = std::make_unique<WindowVisualize3DHost>(ui.dataSource);
    // Each window follows the record page and the plot page shown when it opens.
    auto *view = new Q3DVisualizePanel(*hosts.visualize3DHost, visualizePanel(), nullptr);
    if (ui.dataSourcePanel)
        connect(ui.dataSourcePanel, &DataSourcePanel::lastDataChange, view, &Q3DVisualizePanel::onLastDataChange);
    view->setAttribute(Qt::WA_DeleteOnClose);
    ui.visualize3DWindows.removeAll(QPointer<QWidget>());
    ui.visualize3DWindows.append(view);
    view->show();
}
