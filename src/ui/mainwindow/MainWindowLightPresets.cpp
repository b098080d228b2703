// The window's half of the device panel's light presets and of its running-mode switch: reference
// actions, operations-page buttons, record children, the tab pages, library actions, menus, the
// "DB" tool bar, the microscope pages and the display; and what the panel's light, serial and
// trigger controls ask of the window's actions.
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/OperatePanel.h"

#include "ui/processing/CollectSettingWidget.h"
#include "ui/colour/colorWidget.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/quantitative/PCAWidget.h"
#include "ui/tables/PeakTableWidget.h"
#include "ui/identification/SearchResultWidget.h"
#include "ui/imaging/MicroscopeWidget.h"
#include "ui/imaging/SlopeGraphWidget.h"
#include "ui/imaging/WidgetGray.h"
#include "ui/library/ViewDatabaseWidget.h"
#include "ui/identification/TrainWidget.h"
#include "app/WorkbenchState.h"
#include "ui/mainwindow/wiring/WindowDeviceHosts.h"

#include <QAction>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>

namespace {
// "At the end" of a tab widget.
constexpr int PageAtEnd = 10;

// A null page or one without a tab is left alone. removeTab() does not delete the widget, so a
// dropped page keeps its state and can be put back later.
void dropPage(QTabWidget *tabs, QWidget *page)
{
    const int index = page ? tabs->indexOf(page) : -1;
    if (index >= 0)
        tabs->removeTab(index);
}

// Inserting a page that is already there moves it under the title given.
void putPage(QTabWidget *tabs, QWidget *page, int index, const QString &title)
{
    if (!page)
        return;
    // Taking the page out first means the index counts the tabs without it: in a bar of five,
    // moving the page at 1 to 4 makes it the last tab.
    dropPage(tabs, page);
    // Qt appends when the index is out of range, which is how PageAtEnd works as long as the bar
    // holds no more than ten other tabs.
    tabs->insertTab(index, page, title);
}
} // namespace





// The operation widget of transmission, reflection and radiometry is the operations page's
// standard-file import of that mode.
void MainWindow::setStandardFileImportEnabled(int mode, bool on)
{
    if (!ui.operatePanel)
        return;
    // Modes outside these three change nothing, and turning one file on does not turn the others
    // off.
    if (mode == RUNNING_MODE_TRANSMISSION)
        ui.operatePanel->setStandardFileEnabled(OperatePanel::TransStandardFile, on);
    else if (mode == RUNNING_MODE_REFLECTION)
        ui.operatePanel->setStandardFileEnabled(OperatePanel::ReflexStandardFile, on);
    else if (mode == RUNNING_MODE_RADIOMETRY)
        ui.operatePanel->setStandardFileEnabled(OperatePanel::RadiaStandardFile, on);
}

// A newly selected device gets the blackbody calibration of its own reference folder.
void MainWindow::reimportBlackbodyCalibration()
{
    if (ui.operatePanel)
        ui.operatePanel->onImportBlackbodyAdjustFileClicked();
}

void MainWindow::cancelExternalTriggers()
{
    cancelAllExternalTriggers();
}

void MainWindow::installDevicePanelControls()
{
    if (!ui.devicePanel)
        return;
    // The window owns the host and the panel gets only a plain pointer, so the host must live as
    // long as the panel may call it.
    ui.deviceModeHost = std::make_unique<WindowDeviceModeHost>(*this, ui.collectSettingWidget);
    ui.devicePanel->setModeHost(ui.deviceModeHost.get());
}

// windowPresetRows() decides and this method only carries out its rows. The running mode is read
// from the workbench, which must already hold the mode the preset is meant for.
void MainWindow::applyLightPresetToWindow(int preset)
{
    const WindowPresetRows rows = windowPresetRows(LightPreset(preset), workbench->runningMode());

    action(WindowAction::darkCollectAct)->setVisible(rows.darkActionVisible);
    action(WindowAction::lightCollectAct)->setVisible(rows.lightActionsVisible);
    action(WindowAction::signalDarkCollectAct)->setVisible(rows.lightActionsVisible);
    // The transmission and reflection imports are switched off by every preset, so whatever
    // enables them has to run after this method.
    ui.operatePanel->setStandardFileEnabled(OperatePanel::TransStandardFile, false);
    ui.operatePanel->setStandardFileEnabled(OperatePanel::ReflexStandardFile, false);
    ui.operatePanel->setStandardFileEnabled(OperatePanel::RadiaStandardFile, rows.radiaFileEnabled);
    // Any other value leaves the child items as they are.
    if (rows.recordChildren == WindowPresetRows::RecordsEnabled)
        ui.dataSourcePanel->enableChildItems();
    else if (rows.recordChildren == WindowPresetRows::RecordsUncheckedDisabled)
        ui.dataSourcePanel->disableChildItems();

    // Placed before the operations page: if that one then goes to 4 as well, it stands in front
    // and this page moves to 5.
    if (rows.collectSettingsAt4)
        putPage(ui.leftTabWidget, ui.collectSettingWidget, 4, tr("数据处理"));
    switch (rows.operatePanel) {
    case WindowPresetRows::OperateIrradianceAt5IfMissing:
        // A page already in the bar keeps its place and title; only a missing one is added under
        // this title.
        if (ui.leftTabWidget->indexOf(ui.operatePanel) < 0)
            putPage(ui.leftTabWidget, ui.operatePanel, 5, tr("辐照度"));
        break;
    case WindowPresetRows::OperateAt4:
        putPage(ui.leftTabWidget, ui.operatePanel, 4, tr("透反辐"));
        break;
    case WindowPresetRows::OperateRemoved:
        dropPage(ui.leftTabWidget, ui.operatePanel);
        break;
    }

    // Pages that leave go before others are placed, because the indexes below count the tabs that
    // remain. With the colour page at 1, a page inserted at 2 would slip to 1 once the colour page
    // was dropped.
    if (rows.colourPage == WindowPresetRows::ColourRemoved)
        dropPage(ui.rightTabWidget, ui.colorPanel);
    if (rows.concentrationPage == WindowPresetRows::ConcentrationRemoved)
        dropPage(ui.rightTabWidget, ui.slopeGraphWidget);
    if (rows.libraryPagesPlaced) {
        // Placing in rising order lets each page land behind the ones just placed instead of
        // pushing them along.
        putPage(ui.rightTabWidget, ui.viewDatabaseWidget, 2, tr("数据库"));
        putPage(ui.rightTabWidget, ui.searchResultWidget, 3, tr("检测"));
        putPage(ui.rightTabWidget, ui.pcaWidget, 4, tr("主成分"));
    } else {
        // The three widgets have different types, so the list needs QWidget * spelled out to
        // compile.
        for (QWidget *page : std::initializer_list<QWidget *>{ui.viewDatabaseWidget, ui.searchResultWidget, ui.pcaWidget})
            dropPage(ui.rightTabWidget, page);
    }
    // The training page trains on the Raman library: it follows the library pages in Raman mode only.
    if (rows.libraryPagesPlaced && workbench->runningMode() == RUNNING_MODE_RAMAN && ui.pcaWidget)
        putPage(ui.rightTabWidget, ui.trainWidget, ui.rightTabWidget->indexOf(ui.pcaWidget) + 1, tr("训练"));
    else
        dropPage(ui.rightTabWidget, ui.trainWidget);
    // Comes after the library pages are settled; whatever stands at 4 by then moves one to the
    // right.
    if (rows.colourPage == WindowPresetRows::ColourAt4)
        putPage(ui.rightTabWidget, ui.colorPanel, 4, tr("颜色测量"));
    // The search page may have been dropped with the library pages just above; this brings it back
    // alone. With the colour page at 4 it is inserted at 5, and without a colour page it goes to
    // the end.
    if (rows.searchPageAfterColour) {
        const int colour = ui.rightTabWidget->indexOf(ui.colorPanel);
        putPage(ui.rightTabWidget, ui.searchResultWidget, colour >= 0 ? colour + 1 : PageAtEnd, tr("检测"));
    }
    // In a bar with fewer than eight other tabs this simply becomes the last one.
    if (rows.concentrationPage == WindowPresetRows::ConcentrationAt8)
        putPage(ui.rightTabWidget, ui.slopeGraphWidget, 8, tr("浓度"));

    // Showing sets visibility and enabling together, because the hidden case changes only the
    // first and the disabled case only the second. Any other value leaves both actions alone.
    if (rows.libraryActions == WindowPresetRows::LibraryActionsShown) {
        for (QAction *a : {action(WindowAction::addToDatabaseAct), action(WindowAction::detectionAct)}) {
            a->setVisible(true);
            a->setEnabled(true);
        }
    } else if (rows.libraryActions == WindowPresetRows::LibraryActionsHidden) {
        action(WindowAction::addToDatabaseAct)->setVisible(false);
        action(WindowAction::detectionAct)->setVisible(false);
    } else if (rows.libraryActions == WindowPresetRows::LibraryActionsDisabled) {
        action(WindowAction::addToDatabaseAct)->setEnabled(false);
        action(WindowAction::detectionAct)->setEnabled(false);
    }
    // Hiding a menu's menuAction() takes its entry out of the menu bar; the menu and its actions
    // stay intact.
    menuOf(WindowMenu::databaseMenu)->menuAction()->setVisible(rows.databaseMenuVisible);
    for (QMenu *menu : {menuOf(WindowMenu::sequenceMenu), menuOf(WindowMenu::multiSpectrometerMenu)})
        if (menu)
            menu->menuAction()->setVisible(rows.measurementMenusVisible);
    if (rows.dbToolBar != Change::Unchanged)
        barOf(WindowToolBar::DB)->setVisible(rows.dbToolBar == Change::Show);

    // Done after all other placements, so that the microscope pages really end up last, for
    // instance behind a concentration page just put at 8. They move only while the microscope mode
    // is checked.
    if (rows.movesMicroscopePages && action(WindowAction::microscopeRunningModeAct)->isChecked()) {
        putPage(ui.leftTabWidget, ui.microscopeWidget, PageAtEnd, tr("显微镜"));
        putPage(ui.rightTabWidget, ui.widgetGray, PageAtEnd, tr("高光谱"));
    }
    if (rows.rawDisplayAfterwards)
        originalMode();
}

// Applies the mode's rows and then rebuilds the tab layout, so tab positions set by an earlier
// light preset do not survive this call. The operations page must exist whenever a row asks for a
// change on it.
void MainWindow::applyModeToPages(int mode)
{
    const ModePageRows rows = modePageRows(mode);
    // Change has three states: Show enables, Unchanged keeps what an earlier call left, and the
    // remaining value disables. The section lambda below reads it the same way for visibility.
    const auto enable = [this](OperatePanel::StandardFile file, Change change) {
        if (change != Change::Unchanged)
            ui.operatePanel->setStandardFileEnabled(file, change == Change::Show);
    };
    const auto show = [this](OperatePanel::Section section, Change change) {
        if (change != Change::Unchanged)
            ui.operatePanel->setSectionVisible(section, change == Change::Show);
    };
    enable(OperatePanel::TransStandardFile, rows.transFile);
    enable(OperatePanel::ReflexStandardFile, rows.reflexFile);
    enable(OperatePanel::RadiaStandardFile, rows.radiaFile);
    show(OperatePanel::DisplayModeSection, rows.displayModeBox);
    // One row drives both radiation sections, so they appear and disappear together.
    show(OperatePanel::RadiationSection, rows.radiationBoxes);
    show(OperatePanel::RadiationCalcSection, rows.radiationBoxes);
    // A negative search type means the mode has no choice of its own, and the page keeps its
    // current one.
    if (rows.searchType >= 0 && ui.searchResultWidget)
        ui.searchResultWidget->setSearchType(rows.searchType);
    if (ui.peakTableWidget)
        ui.peakTableWidget->setDynamicPeakBoxVisible(rows.dynamicPeakBox);
    // The library page follows the library of the new mode.
    if (ui.viewDatabaseWidget) {
        // Categories are reloaded before the search, so the list is not refilled while the page
        // still offers those of the mode just left.
        ui.viewDatabaseWidget->loadCategories();
        ui.viewDatabaseWidget->search();
    }
    // A mode change ends with the mode's tabs, their order and titles as a start in the mode lays
    // them out, whichever mode came before.
    arrangeRunningModePages(mode);
}
