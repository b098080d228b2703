// The running modes: the mode actions, the window's part of a mode switch and the tab layout of
// the start mode.
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/WindowCalibrationFiles.h"

#include "ui/processing/CollectSettingWidget.h"
#include "app/ConfigManager.h"
#include "ui/colour/colorWidget.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DeviceControlTables.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/quantitative/PCAWidget.h"
#include "ui/tables/PeakTableWidget.h"
#include "remote/RemoteManager.h"
#include "ui/mainwindow/RunningModeTable.h"
#include "ui/identification/SearchResultWidget.h"
#include "ui/mainwindow/OperatePanel.h"
#include "ui/imaging/MicroscopeWidget.h"
#include "ui/imaging/SlopeGraphWidget.h"
#include "ui/imaging/WidgetGray.h"
#include "ui/library/ViewDatabaseWidget.h"
#include "ui/identification/TrainWidget.h"
#include "ui/colour/RadiationCoef.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/plots/VisualizePanel.h"
#include "ui/acquisition/PeriodCollectWidget.h"
#include "ui/accessories/PinControlWidget.h"
#include "app/WorkbenchState.h"


#include <QAction>
#include <QActionGroup>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>

namespace {
// "At the end" of a tab widget.
constexpr int TabEnd = 10;

int pageIndex(QTabWidget *tabs, QWidget *page)
{
    return page ? tabs->indexOf(page) : -1;
}

void removePage(QTabWidget *tabs, QWidget *page)
{
    const int index = pageIndex(tabs, page);
    if (index >= 0)
        tabs->removeTab(index);
}

// Inserting a page that is already there moves it (keeping its title unless one is given).
void placePage(QTabWidget *tabs, QWidget *page, int index, const QString &title = QString())
{
    QString text = title;
    const int present = pageIndex(tabs, page);
    if (present >= 0) {
        if (text.isNull())
            text = tabs->tabText(present);
        tabs->removeTab(present);
    }
    tabs->insertTab(index, page, text);
}
}

// ---- the mode switch --------------------------------------------------------------------------

void MainWindow::resetRunningModeMenu(RUNNING_MODE mode)
{
    // 1. The controlled instance follows first, whatever happens here.
    RemoteManager *remote = remoteLink.get();
    if (remote->isClient() && remote->isConnected())
        remote->setRunMode(mode);

    // 2. - 3.
    markRunningModeActions(RUNNING_MODE_CURRENT);
    action(WindowAction::whiteboardSaveLocalAct)->setVisible(false);

    // 4. Raman shift exists only in Raman mode; a plot showing it goes to wavelength, which the
    // unit handler stores and passes on to the other plots. The peak marks of the mode left
    // belong to its spectra: they go with it.
    for (VisualizePanel *panel : {ui.rawPlotPanel, ui.darkPlotPanel, ui.processedPlotPanel})
        panel->setRamanShiftOffered(mode == RUNNING_MODE_RAMAN);
    links->spectrumPlotter().leaveRunningMode(
        {ui.rawPlotPanel->plotterCanvas(), ui.darkPlotPanel->plotterCanvas(), ui.processedPlotPanel->plotterCanvas()});
    if (mode != RUNNING_MODE_RAMAN)
        visualizePanel()->leaveRamanShift();

    // 5. The settings of the mode.
    const RunningModeSettings settings = runningModeSettings(mode);
    if (settings.known)
        markRunningModeActions(mode);
    if (settings.processedText)
        action(WindowAction::currentReduceDarkModeAct)->setText(tr(settings.processedText));
    if (settings.displayModeBox >= 0)
        ui.operatePanel->setSectionVisible(OperatePanel::DisplayModeSection, settings.displayModeBox == 1);
    if (settings.radiationBox >= 0)
        ui.operatePanel->setSectionVisible(OperatePanel::RadiationSection, settings.radiationBox == 1);
    if (settings.radiationCalcBox >= 0)
        ui.operatePanel->setSectionVisible(OperatePanel::RadiationCalcSection, settings.radiationCalcBox == 1);
    if (settings.referenceSwap == 1) {
        action(WindowAction::darkCollectAct)->setVisible(false);
        action(WindowAction::lightCollectAct)->setVisible(true);
        action(WindowAction::signalDarkCollectAct)->setVisible(true);
    }
    action(WindowAction::whiteboardSaveLocalAct)->setVisible(settings.whiteboardSaveShown);

    // 6.
    workbench->chooseRunningMode(mode);
}


void MainWindow::markRunningModeActions(int code)
{
    QAction *modeActions[] = {
        action(WindowAction::normalRunningModeAct),        action(WindowAction::ramanRunningModeAct),
        action(WindowAction::transRunningModeAct),         action(WindowAction::reflexRunningModeAct),
        action(WindowAction::radiaRunningModeAct),         action(WindowAction::absorbRunningModeAct),
        action(WindowAction::concentrationRunningModeAct), action(WindowAction::lasergaugeRunningModeAct)};
    const int modeCodes[] = {0, 1, 11, 21, 31, 41, 51, 61};
    const int mode = WorkbenchState::baseModeOf(code);
    for (int i = 0; i < 8; ++i) {
        if (!modeActions[i])
            continue;
        modeActions[i]->setCheckable(true);
        modeActions[i]->setChecked(modeCodes[i] == mode);
    }
}

void MainWindow::runningModeSlot(RUNNING_MODE mode)
{
    resetRunningModeMenu(mode);
    // Raman mode opens on its own axis, the one its searches and peak tables read, as leaving it
    // goes to wavelength.
    if (mode == RUNNING_MODE_RAMAN)
        visualizePanel()->chooseUnit(XAXIS_RAMAN_SHIFT);
    ui.devicePanel->changeRunningMode(int(mode));
    // The plot shows the new mode's quantity: titled by it, every shown curve drawn again in it
    // (or taken off where it cannot be); a running acquisition's next frame draws them.
    links->setAxisTitles();
    if (workbench->collectState() != COLLECT_CONTINUOUS)
        ui.dataSourcePanel->viewSelSpectrum();
}

void MainWindow::chooseRunningMode(RUNNING_MODE mode)
{
    runningModeSlot(mode);
}

void MainWindow::normalRunningModeFunc()
{
    runningModeSlot(RUNNING_MODE_SPECTROMETER);
}

void MainWindow::ramanRunningModeFunc()
{
    runningModeSlot(RUNNING_MODE_RAMAN);
}

void MainWindow::transRunningModeFunc()
{
    runningModeSlot(RUNNING_MODE_TRANSMISSION);
}

void MainWindow::reflexRunningModeFunc()
{
    runningModeSlot(RUNNING_MODE_REFLECTION);
}

void MainWindow::radiaRunningModeFunc()
{
    runningModeSlot(RUNNING_MODE_RADIOMETRY);
}

void MainWindow::absorbRunningModeFunc()
{
    runningModeSlot(RUNNING_MODE_ABSORBANCE);
}

void MainWindow::concentrationRunningModeFunc()
{
    runningModeSlot(RUNNING_MODE_CONCENTRATION);
}

void MainWindow::lasergaugeRunningModeFunce()
{
    runningModeSlot(RUNNING_MODE_LASER_GAUGE);
}

void MainWindow::showNoticeRunningModeFunc()
{
    ConfigManager::getInstance()->setShowNotice(1);
}

void MainWindow::microscopeRunningModeFunc()
{
    ConfigManager *store = ConfigManager::getInstance();
    if (action(WindowAction::microscopeRunningModeAct)->isChecked()) {
        store->setMotorAxisType(MOTOR_AXIS_MICROSCOPE);
        action(WindowAction::singleMotorAct)->setChecked(false);
        action(WindowAction::twoMotorAct)->setChecked(false);
        placePage(ui.leftTabWidget, ui.microscopeWidget, TabEnd, tr("显微镜"));
        placePage(ui.rightTabWidget, ui.widgetGray, TabEnd, tr("高光谱"));
        removePage(ui.rightTabWidget, ui.slopeGraphWidget);
        // The pages the stage brings come into view (at the end of the tab bars, out of sight).
        ui.leftTabWidget->setCurrentWidget(ui.microscopeWidget);
        ui.rightTabWidget->setCurrentWidget(ui.widgetGray);
        ui.microscopeWidget->startPlatformInit();
    } else {
        store->setMotorAxisType(MOTOR_AXIS_NONE);
        action(WindowAction::microscopeRunningModeAct)->setChecked(false);
        action(WindowAction::singleMotorAct)->setChecked(false);
        action(WindowAction::twoMotorAct)->setChecked(false);
        removePage(ui.leftTabWidget, ui.microscopeWidget);
        removePage(ui.rightTabWidget, ui.widgetGray);
        removePage(ui.rightTabWidget, ui.slopeGraphWidget);
    }
}

// ---- the start layout ----------------------------------------------------------------------------

void MainWindow::arrangeModeTabs(int mode)
{
    // Reference actions, standard-file buttons and the menu entries.
    const bool raman = mode == RUNNING_MODE_RAMAN;
    action(WindowAction::darkCollectAct)->setVisible(raman);
    action(WindowAction::lightCollectAct)->setVisible(!raman);
    action(WindowAction::signalDarkCollectAct)->setVisible(!raman);
    ui.operatePanel->setStandardFileEnabled(OperatePanel::TransStandardFile, false);
    ui.operatePanel->setStandardFileEnabled(OperatePanel::ReflexStandardFile, false);
    ui.operatePanel->setStandardFileEnabled(OperatePanel::RadiaStandardFile, !raman);
    menuOf(WindowMenu::databaseMenu)->menuAction()->setVisible(raman);
    menuOf(WindowMenu::multiSpectrometerMenu)->menuAction()->setVisible(!raman);

    placeModePages(mode);

    if (raman)
        ui.dataSourcePanel->enableChildItems();
    else if (mode != RUNNING_MODE_CONCENTRATION)
        ui.dataSourcePanel->disableChildItems();
    if (mode == RUNNING_MODE_LASER_GAUGE)
        ui.peakTableWidget->setDynamicPeakBoxVisible(true);
}

void MainWindow::restoreModePages()
{
    // After the pages that never move, in the order and under the titles the window builds them.
    const auto restore = [](QTabWidget *tabs, QWidget *after, const QList<QPair<QWidget *, QString>> &pages) {
        if (!tabs || !after || tabs->indexOf(after) < 0)
            return;
        for (const auto &page : pages)
            removePage(tabs, page.first);
        int at = tabs->indexOf(after) + 1;
        for (const auto &page : pages)
            if (page.first)
                tabs->insertTab(at++, page.first, page.second);
    };
    const auto page = [](QWidget *widget, const QString &title) { return qMakePair(widget, title); };
    restore(ui.leftTabWidget, ui.periodCollectWidget,
            {page(ui.collectSettingWidget, tr("数据处理")), page(ui.operatePanel, tr("透反辐"))});
    removePage(ui.rightTabWidget, ui.trainWidget);
    removePage(ui.rightTabWidget, ui.radiationCoef);
    restore(ui.rightTabWidget, ui.pinControlWidget,
            {page(ui.colorPanel, tr("颜色测量")), page(ui.viewDatabaseWidget, tr("数据库")),
             page(ui.searchResultWidget, tr("检测")), page(ui.pcaWidget, tr("主成分"))});
}

void MainWindow::placeStagePages(int mode)
{
    removePage(ui.leftTabWidget, ui.microscopeWidget);
    removePage(ui.rightTabWidget, ui.slopeGraphWidget);
    removePage(ui.rightTabWidget, ui.widgetGray);
    const int stage = ConfigManager::getInstance()->getMotorAxisType();
    // The concentration mode measures on its page "浓度" with or without the one-axis stage.
    if (mode == RUNNING_MODE_CONCENTRATION && stage != MOTOR_AXIS_SINGLE)
        placePage(ui.rightTabWidget, ui.slopeGraphWidget, TabEnd, tr("浓度"));
    switch (stage) {
    case MOTOR_AXIS_MICROSCOPE:
        placePage(ui.leftTabWidget, ui.microscopeWidget, TabEnd, tr("显微镜"));
        placePage(ui.rightTabWidget, ui.widgetGray, TabEnd, tr("高光谱"));
        break;
    case MOTOR_AXIS_SINGLE:
        placePage(ui.leftTabWidget, ui.microscopeWidget, TabEnd, tr("显微镜"));
        placePage(ui.rightTabWidget, ui.slopeGraphWidget, TabEnd, tr("浓度"));
        break;
    case MOTOR_AXIS_TWO:
        placePage(ui.leftTabWidget, ui.microscopeWidget, TabEnd, tr("显微镜"));
        placePage(ui.rightTabWidget, ui.widgetGray, TabEnd, tr("高光谱"));
        break;
    default:
        break;
    }
}

void MainWindow::arrangeRunningModePages(int mode)
{
    if (!ui.leftTabWidget || !ui.rightTabWidget || !ui.operatePanel)
        return;
    QWidget *leftShown = ui.leftTabWidget->currentWidget();
    QWidget *rightShown = ui.rightTabWidget->currentWidget();
    restoreModePages();
    placeModePages(mode);
    placeStagePages(mode);
    // The page the operator had in view stays in view where the mode keeps it.
    if (leftShown && ui.leftTabWidget->indexOf(leftShown) >= 0)
        ui.leftTabWidget->setCurrentWidget(leftShown);
    if (rightShown && ui.rightTabWidget->indexOf(rightShown) >= 0)
        ui.rightTabWidget->setCurrentWidget(rightShown);
}

void MainWindow::placeModePages(int mode)
{
    const bool raman = mode == RUNNING_MODE_RAMAN;
    switch (mode) {
    case RUNNING_MODE_RAMAN:
        placePage(ui.leftTabWidget, ui.collectSettingWidget, 3);
        placePage(ui.leftTabWidget, ui.operatePanel, 4, tr("辐照度"));
        placePage(ui.rightTabWidget, ui.viewDatabaseWidget, 2);
        placePage(ui.rightTabWidget, ui.searchResultWidget, 3);
        placePage(ui.rightTabWidget, ui.pcaWidget, 4);
        removePage(ui.rightTabWidget, ui.slopeGraphWidget);
        removePage(ui.rightTabWidget, ui.colorPanel);
        break;
    case RUNNING_MODE_CONCENTRATION:
        placePage(ui.leftTabWidget, ui.collectSettingWidget, TabEnd);
        for (QWidget *page : {static_cast<QWidget *>(ui.viewDatabaseWidget), static_cast<QWidget *>(ui.searchResultWidget),
                              static_cast<QWidget *>(ui.pcaWidget), static_cast<QWidget *>(ui.colorPanel)})
            removePage(ui.rightTabWidget, page);
        break;
    case RUNNING_MODE_TRANSMISSION:
    case RUNNING_MODE_RADIOMETRY:
    case RUNNING_MODE_ABSORBANCE:
        placePage(ui.leftTabWidget, ui.collectSettingWidget, TabEnd);
        placePage(ui.leftTabWidget, ui.operatePanel, TabEnd, tr("透反辐"));
        for (QWidget *page : {static_cast<QWidget *>(ui.viewDatabaseWidget), static_cast<QWidget *>(ui.searchResultWidget),
                              static_cast<QWidget *>(ui.pcaWidget), static_cast<QWidget *>(ui.slopeGraphWidget)})
            removePage(ui.rightTabWidget, page);
        if (mode == RUNNING_MODE_RADIOMETRY)
            removePage(ui.rightTabWidget, ui.colorPanel);
        else
            placePage(ui.rightTabWidget, ui.colorPanel, 3);
        break;
    case RUNNING_MODE_REFLECTION:
        placePage(ui.leftTabWidget, ui.collectSettingWidget, TabEnd);
        removePage(ui.leftTabWidget, ui.operatePanel);
        removePage(ui.rightTabWidget, ui.pcaWidget);
        removePage(ui.rightTabWidget, ui.slopeGraphWidget);
        placePage(ui.rightTabWidget, ui.colorPanel, 3);
        break;
    case RUNNING_MODE_SPECTROMETER:
        placePage(ui.leftTabWidget, ui.collectSettingWidget, TabEnd);
        removePage(ui.leftTabWidget, ui.operatePanel);
        for (QWidget *page : {static_cast<QWidget *>(ui.viewDatabaseWidget), static_cast<QWidget *>(ui.searchResultWidget),
                              static_cast<QWidget *>(ui.pcaWidget), static_cast<QWidget *>(ui.slopeGraphWidget),
                              static_cast<QWidget *>(ui.colorPanel)})
            removePage(ui.rightTabWidget, page);
        break;
    default: // 61 and unknown codes
        placePage(ui.leftTabWidget, ui.collectSettingWidget, TabEnd);
        removePage(ui.leftTabWidget, ui.operatePanel);
        for (QWidget *page : {static_cast<QWidget *>(ui.viewDatabaseWidget), static_cast<QWidget *>(ui.searchResultWidget),
                              static_cast<QWidget *>(ui.pcaWidget), static_cast<QWidget *>(ui.slopeGraphWidget)})
            removePage(ui.rightTabWidget, page);
        placePage(ui.rightTabWidget, ui.colorPanel, 3);
        break;
    }

    // The training page trains on the Raman library: its tab stands after the Raman pages only.
    if (raman)
        placePage(ui.rightTabWidget, ui.trainWidget, pageIndex(ui.rightTabWidget, ui.pcaWidget) + 1, tr("训练"));
    else
        removePage(ui.rightTabWidget, ui.trainWidget);

    // The flux panel with the result server's controls: where the colour panel stands in the
    // other measurement modes.
    if (mode == RUNNING_MODE_RADIOMETRY)
        placePage(ui.rightTabWidget, ui.radiationCoef, 3, tr("通量计算"));
    else
        removePage(ui.rightTabWidget, ui.radiationCoef);
}

void MainWindow::applyRunningModeTabs()
{
    ConfigManager *store = ConfigManager::getInstance();

    // 1.
    const RUNNING_MODE mode = RUNNING_MODE(workbench->chosenRunningMode());
    workbench->setLaserUseSeconds(0);
    resetRunningModeMenu(mode);
    // A first start in Raman mode shows the Raman axis; a unit stored before is kept.
    if (mode == RUNNING_MODE_RAMAN && !store->hasXAxisType())
        visualizePanel()->chooseUnit(XAXIS_RAMAN_SHIFT);

    // 2. The reflection modes keep it too: "识别检测" runs their near-infrared searches.
    barOf(WindowToolBar::DB)->setVisible(mode == RUNNING_MODE_RAMAN || searchesNearInfraredLibrary(mode));

    // 3. From the pages as built: a start and a mode switch lay out the same tabs.
    restoreModePages();
    arrangeModeTabs(mode);

    // 4. The stage pages come back by the stored stage type.
    ui.microscopeWidget->initUi();
    for (QAction *action : {action(WindowAction::microscopeRunningModeAct), action(WindowAction::singleMotorAct),
                            action(WindowAction::twoMotorAct)})
        action->setCheckable(true);
    switch (store->getMotorAxisType()) {
    case MOTOR_AXIS_MICROSCOPE:
        action(WindowAction::microscopeRunningModeAct)->setChecked(true);
        break;
    case MOTOR_AXIS_SINGLE:
        action(WindowAction::singleMotorAct)->setChecked(true);
        break;
    case MOTOR_AXIS_TWO:
        action(WindowAction::twoMotorAct)->setChecked(true);
        break;
    default:
        break;
    }
    placeStagePages(mode);

    // 5. The clean-exit mark: 0 here means the previous run did not end through a confirmed
    // close or quit, so the automatic processing is switched off.
    if (store->getNormalExit() != 0)
        store->setNormalExit(0);
    else if (ui.collectSettingWidget->isAutoProcessingChecked())
        ui.collectSettingWidget->setAutoProcessingChecked(false);

    // 6. Several spectrometers.
    const int parallel = store->getSpecParallelMode();
    ui.libsTriggerOutAct->setChecked(parallel == SyncFirstMaster);
    ui.libsTriggerInAct->setChecked(parallel == SyncAllSlaves);
    ui.sequentialCollectAct->setChecked(parallel == SyncSequential);
    ui.singleSpectrometerAct->setChecked(parallel == SyncIndependent);
    if (parallel < SyncSequential || parallel > SyncIndependent) {
        // An exclusive group keeps one action checked; an unknown mode checks none.
        ui.multiSpecModeGroup->setExclusive(false);
        for (QAction *action : ui.multiSpecModeGroup->actions())
            action->setChecked(false);
        ui.multiSpecModeGroup->setExclusive(true);
    }
    ui.peakTableWidget->setPeakMarkingChecked(parallel == SyncFirstMaster || parallel == SyncAllSlaves);

    // 7. Plot options.
    if (store->getShowLegend() == 1) {
        action(WindowAction::showGraphicItemAct)->setChecked(true);
    } else {
        action(WindowAction::showGraphicItemAct)->setChecked(false);
        visualizePanel()->setLegendVisible(false);
    }
    if (store->getShowPeakX() == 1)
        action(WindowAction::showPeakXAct)->setChecked(true);
    if (store->getShowPeakY() == 1)
        action(WindowAction::showPeakYAct)->setChecked(true);
    if (store->getShowPeakLine() == 1)
        action(WindowAction::showPeakLineAct)->setChecked(true);
    if (store->getShowFillPeak() == 1)
        action(WindowAction::showFillPeakAct)->setChecked(true);
    // The reversed axis is a kept choice like the others: its mark and the raw plot's axis start
    // as stored, so the next click of the switch turns it off rather than storing it again.
    if (store->getXAxisReversed() == 1) {
        action(WindowAction::xAxisReversedAct)->setChecked(true);
        ui.rawPlotPanel->setXAxisReversed(true);
    }
    action(WindowAction::batchCollect200Act)->setChecked(store->getBatchCollect());
    action(WindowAction::multiSpectrumAct)->setChecked(store->getMultiSpectrum() > 0);

    // 8.
    commands.calibrationFiles->loadDarkFromDisk();

    // 9. Status labels.
    status.buildTexts(*this, *statusBar());
}

