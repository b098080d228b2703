// The plot display switches and the curve-colour, filter and 3-D window commands.
#include "ui/mainwindow/WindowPlotOptions.h"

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
#include <QPointer>

#include <memory>

namespace {
// The new state of a switch whose stored value is on when 1.
bool flipped(int stored)
{
    // Any stored value other than 1 counts as off: 1 gives false, while 0, 2 or -1 give true.
    return stored != 1;
}
} // namespace

WindowPlotOptions::WindowPlotOptions(VisualizePanel &rawPlot, DataSourcePanel &recordPage, FilterDialog &filter,
                                     DataSource &store, QList<QPointer<QWidget>> &windows3D,
                                     const WindowActionRows &actions, WindowCommandHost &host)
    : rawPlot(rawPlot), recordPage(recordPage), filter(filter), store(store), windows3D(windows3D), actions(actions),
      host(host)
{
}

WindowPlotOptions::~WindowPlotOptions() = default;

void WindowPlotOptions::openShowGraphicItem()
{
    // This local is the settings singleton and hides the member of the same name, which is the
    // record data source. The other switches below do the same.
    ConfigManager *store = ConfigManager::getInstance();
    const bool on = flipped(store->getShowLegend());
    store->setShowLegend(on);
    // The mark is set from the new stored value, not left to the action's own toggling, so the
    // menu and the setting agree even if they differed before.
    action(WindowAction::showGraphicItemAct)->setChecked(on);
    // Only the raw-spectrum plot carries the switchable legend.
    rawPlot.setLegendVisible(on);
    rawPlot.replot();
}

// With 1 stored, the switch becomes false, 0 is stored, the mark is cleared and the checked
// records are redrawn. The redraw is handed no flag, so the setting is stored before
// viewSelSpectrum() runs; the peak and fill switches below keep the same order.
void WindowPlotOptions::openShowPeakX()
{
    ConfigManager *store = ConfigManager::getInstance();
    const bool on = flipped(store->getShowPeakX());
    store->setShowPeakX(on ? 1 : 0);
    action(WindowAction::showPeakXAct)->setChecked(on);
    recordPage.viewSelSpectrum();
}

void WindowPlotOptions::openShowPeakY()
{
    ConfigManager *store = ConfigManager::getInstance();
    const bool on = flipped(store->getShowPeakY());
    store->setShowPeakY(on ? 1 : 0);
    action(WindowAction::showPeakYAct)->setChecked(on);
    recordPage.viewSelSpectrum();
}

void WindowPlotOptions::openShowPeakLine()
{
    ConfigManager *store = ConfigManager::getInstance();
    const bool on = flipped(store->getShowPeakLine());
    store->setShowPeakLine(on ? 1 : 0);
    action(WindowAction::showPeakLineAct)->setChecked(on);
    recordPage.viewSelSpectrum();
}

void WindowPlotOptions::openShowFillPeak()
{
    ConfigManager *store = ConfigManager::getInstance();
    const bool on = flipped(store->getShowFillPeak());
    store->setShowFillPeak(on ? 1 : 0);
    action(WindowAction::showFillPeakAct)->setChecked(on);
    recordPage.viewSelSpectrum();
}

void WindowPlotOptions::openDisplayNormalization()
{
    // Takes effect with the next drawing of the curves.
    ConfigManager *store = ConfigManager::getInstance();
    // The stored value is negated directly and not passed through flipped(), so whatever converts
    // to true counts as on here.
    const bool on = !store->getDisplayNormalization();
    store->setDisplayNormalization(on);
    action(WindowAction::displayNormalizationAct)->setChecked(on);
}

void WindowPlotOptions::XAisReversed()
{
    ConfigManager *store = ConfigManager::getInstance();
    const bool on = flipped(store->getXAxisReversed());
    store->setXAxisReversed(on ? 1 : 0);
    action(WindowAction::xAxisReversedAct)->setChecked(on);
    // The plot is told its axis direction before the records are redrawn, so the redraw already
    // meets the new direction.
    rawPlot.setXAxisReversed(on);
    recordPage.viewSelSpectrum();
}

void WindowPlotOptions::setGraphicItemColorFunc()
{
    {
        // The inner block destroys the dialog before the display mode is refitted. The dialog's
        // result is not looked at, so the refit also follows a cancelled dialog.
        GraphicItemColorDialog dialog;
        dialog.setModal(true);
        Prompter::instance()->execDialog(&dialog);
    }
    host.fitDisplayMode();
}

void WindowPlotOptions::openFilterDialog()
{
    // The one dialog is reused for every opening, so its noise fields are reread before it is
    // shown. show() returns at once, so no choice of the user is known when this method ends.
    filter.readKalmanNoise();
    filter.setModal(true);
    filter.show();
}

void WindowPlotOptions::on3DVisualizeTriggered()
{
    // Made once and then shared by every later 3-D window, so it must stay alive while one of them
    // is open.
    if (!visualize3DHost)
        visualize3DHost = std::make_unique<WindowVisualize3DHost>(&store);
    // Each window follows the record page and the plot page shown when it opens.
    auto *view = new Q3DVisualizePanel(*visualize3DHost, host.visualizePanel(), nullptr);
    // Qt drops this connection when either the record page or the view is destroyed, so closing a
    // window needs no disconnect.
    connect(&recordPage, &DataSourcePanel::lastDataChange, view, &Q3DVisualizePanel::onLastDataChange);
    view->setAttribute(Qt::WA_DeleteOnClose);
    // A closed window deletes itself and leaves a null pointer in the list, which is cleared out
    // before the new one is added. After opening three windows and closing two, the next trigger
    // removes two nulls and leaves two live entries.
    windows3D.removeAll(QPointer<QWidget>());
    windows3D.append(view);
    view->show();
}
