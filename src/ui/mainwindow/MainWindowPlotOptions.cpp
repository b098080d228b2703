// The rainbow fill under the raw curves (the plot switches are WindowPlotOptions').
#include "ui/mainwindow/MainWindow.h"

#include "app/ConfigManager.h"
#include "ui/plots/VisualizePanel.h"

void MainWindow::drawRainbowFill()
{
    if (ConfigManager::getInstance()->getShowFillPeak() == 1)
        ui.rawPlotPanel->fillRainbow();
    else
        ui.rawPlotPanel->replot();
}
