// The window's command vocabulary: the actions, menus, tool bars and status bar built from
// WindowCommandTable, their start states, and the menu commands that have no other home yet.
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/WindowCalibrationFiles.h"
#include "ui/mainwindow/WindowInstrumentCommands.h"
#include "ui/mainwindow/WindowPlotOptions.h"
#include "ui/mainwindow/OperatePanel.h"
#include "ui/mainwindow/WindowImages.h"

#include "ui/library/AddCategoryDialog.h"
#include "ui/imaging/BinningWidget.h"
#include "ui/devices/CompensationDriftSetting.h"
#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "library/DbManager.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/fileformats/FileReaderManager.h"
#include "ui/timeseries/TimeSequenceDialog.h"
#include "ui/imaging/MicroscopeWidget.h"
#include "ui/acquisition/ExternalTriggerSettingsDialog.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/Prompter.h"
#include "ui/identification/SearchResultWidget.h"
#include "ui/devices/SpectrumAdvancedSettingDialog.h"
#include "ui/devices/SplicePointsSettingDlg.h"
#include "ui/library/ViewDatabaseWidget.h"
#include "ui/quantitative/WidgetSemiQuantitative.h"
#include "ui/mainwindow/WindowCommandTable.h"
#include "ui/mainwindow/wiring/WindowAreaScanHost.h"
#include "ui/mainwindow/wiring/WindowCompensationDriftHost.h"
#include "ui/accessories/tec/TecWindows.h"
#include "app/WorkbenchState.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>

#include <algorithm>

#include <cstring>

// Resources compiled into a static library are registered by hand, outside any namespace.
static void initWindowImageResources()
{
    // The macro takes the base name of the resource file and declares a function made from it.
    // Inside a namespace that declaration would name a different function and the link would fail,
    // hence this small wrapper at global scope.
    Q_INIT_RESOURCE(window_images);
}

namespace {
// A second call does nothing: the local static is initialised on the first pass alone, and the
// comma expression gives it a value after the registration has run.
void registerWindowImages()
{
    static const bool done = (initWindowImageResources(), true);
    Q_UNUSED(done);
}

// Picks the icon from one of three sources, tested in this order: the style's own close button, no
// icon for an empty name, or a named image. The name must not be null, since it is compared and
// dereferenced without a check.
QIcon actionIcon(const WindowActionSpec &spec, QStyle *style, WindowImages &images)
{
    if (std::strcmp(spec.icon, StyleCloseIcon) == 0)
        return style->standardIcon(QStyle::SP_DockWidgetCloseButton);
    if (!*spec.icon)
        return QIcon(QString());
    return images.icon(QString::fromUtf8(spec.icon));
}

// The texts must match the signatures of QAction's signals character for character, because Qt
// looks them up as strings. None yields an empty array, and initActions skips such rows before
// asking.
QByteArray signalSignature(ActionSignal signal)
{
    switch (signal) {
    case ActionSignal::Triggered: return "triggered()";
    case ActionSignal::TriggeredBool: return "triggered(bool)";
    case ActionSignal::Toggled: return "toggled(bool)";
    case ActionSignal::None: break;
    }
    return QByteArray();
}
} // namespace

// Turns a row's group into the object whose slot gets the signal. The groups are owned here and
// must have been created first, or the pointer returned is null; a row of the Window group goes to
// the window passed in.
QObject *WindowCommandGroups::receiverOf(WindowCommandGroup group, QObject *window) const
{
    switch (group) {
    case WindowCommandGroup::PlotOptions: return plotOptions.get();
    case WindowCommandGroup::CalibrationFiles: return calibrationFiles.get();
    case WindowCommandGroup::InstrumentCommands: return instrumentCommands.get();
    case WindowCommandGroup::Window: break;
    }
    return window;
}

// Must run before initMenus and initToolBars, which put the actions made here into menus and bars.
// The panels dereferenced below have to exist already.
void MainWindow::initActions()
{
    // The three command groups come before the table loop, because the loop connects actions to
    // them. They are handed actionRows at a point where the loop has not filled it yet.
    commands.plotOptions = std::make_unique<WindowPlotOptions>(*ui.rawPlotPanel, *ui.dataSourcePanel, *ui.filterDialog,
                                                               *ui.dataSource, ui.visualize3DWindows, actionRows,
                                                               *this);
    const CalibrationFilePages calibrationPages{*ui.devicePanel,  *ui.collectSettingWidget,    *ui.plotTabWidget,
                                                *ui.rightTabWidget, *ui.dataSource,            *ui.fileReader,
                                                *ui.sequenceIntensityDialog, *ui.sequenceXOffsetDialog};
    commands.calibrationFiles = std::make_unique<WindowCalibrationFiles>(*this, calibrationPages, actionRows, *workbench,
                                                                         *links, *this, *this);
    const InstrumentCommandPages instrumentPages{*ui.devicePanel,   *ui.periodCollectWidget, *ui.leftTabWidget,
                                                 *ui.rightTabWidget, *ui.cameraSettingsWidget, *ui.microscopeWidget,
                                                 *ui.slopeGraphWidget, *ui.widgetGray};
    commands.instrumentCommands = std::make_unique<WindowInstrumentCommands>(*this, instrumentPages, actionRows,
                                                                             *workbench, *microscopeCamera, *sampleStage);
    // The image resources have to be registered before the loop asks for the first named icon.
    registerWindowImages();
    const QVector<WindowActionSpec> &table = windowActionTable();
    // A row's position in the table is its WindowAction value, so the table and the enum must have
    // the same length and order. The name check inside the loop catches two rows swapped; both
    // checks vanish in a build without assertions.
    Q_ASSERT(table.size() == int(WindowAction::Count));
    for (int row = 0; row < table.size(); ++row) {
        const WindowActionSpec &spec = table.at(row);
        Q_ASSERT(std::strcmp(spec.name, windowActionNames[row]) == 0);
        // The place in actionRows stays unfilled for such a row until initMenus creates its
        // action, so it must not be used before then.
        if (spec.createdByMenu)
            continue;
        // Text not marked as translated is shown exactly as the table has it. The window is the
        // parent and therefore deletes the action.
        auto *action = new QAction(spec.translated ? tr(spec.text) : QString::fromUtf8(spec.text), this);
        action->setObjectName(QString::fromLatin1(spec.name));
        action->setIcon(actionIcon(spec, style(), *images));
        action->setCheckable(spec.checkable);
        // Without a tool tip of its own, a QAction offers its text instead.
        if (spec.toolTip)
            action->setToolTip(tr(spec.toolTip));
        actionRows[std::size_t(row)] = action;
        if (spec.signal != ActionSignal::None) {
            // Connected by name, as the table gives them, to the window or the group of its row.
            const QByteArray signal = QByteArray::number(QSIGNAL_CODE) + signalSignature(spec.signal);
            // SIGNAL() and SLOT() put the same code digit before a signature; here it is joined by
            // hand because the signature comes from the table. Toggled, for example, becomes
            // "2toggled(bool)", and a slot gets a leading "1".
            const QByteArray slot = QByteArray::number(QSLOT_CODE) + spec.slot;
            // A connection by text is checked at run time: a slot renamed without its table row
            // still compiles, then leaves the action without effect and a warning in the log. The
            // slot may not take more arguments than the signal gives, so triggered() cannot feed a
            // slot with a bool.
            connect(action, signal.constData(), commands.receiverOf(spec.receiver, this), slot.constData());
        }
    }

    // Marks read from the settings while the actions are made; the plot switches follow with the
    // start layout.
    ConfigManager *store = ConfigManager::getInstance();
    // The rows are connected by now, and setChecked emits toggled when the mark changes but not
    // triggered. A row connected to Toggled therefore runs its slot here, while a Triggered row
    // stays quiet.
    action(WindowAction::displayNormalizationAct)->setChecked(store->getDisplayNormalization());
    action(WindowAction::whiteboardSaveLocalAct)->setChecked(store->getWhiteboardSaveLocal());

    // The working modes of several spectrometers: one exclusive group.
    ui.multiSpecModeGroup = new QActionGroup(this);
    // Each entry names the field of the panels that receives its action, so the loop can fill five
    // separate fields. These modes live in those fields and not in actionRows.
    const struct
    {
        QAction *WindowPanels::*member;
        // QT_TR_NOOP merely marks the text for the translation tools; the translation itself
        // happens at the tr() call in the loop.
        const char *text;
        const char *name;
    } groupEntries[] = {
        {&WindowPanels::libsTriggerOutAct, QT_TR_NOOP("LIBS模式 对外发出触发信号"), "libsTriggerOutAct"},
        {&WindowPanels::libsTriggerInAct, QT_TR_NOOP("LIBS模式 接受外部触发信号"), "libsTriggerInAct"},
        {&WindowPanels::sequentialCollectAct, QT_TR_NOOP("地物模式 顺序依次采集"), "sequentialCollectAct"},
        {&WindowPanels::singleSpectrometerAct, QT_TR_NOOP("单光谱仪工作"), "singleSpectrometerAct"},
        {&WindowPanels::multiDeviceCollectAct, QT_TR_NOOP("多台设备采集"), "multiDeviceCollectAct"},
    };
    for (const auto &entry : groupEntries) {
        // A QAction made with a group as its parent joins that group by itself, so no addAction
        // call is needed. It must also be checkable for the group's exclusive choice to work.
        auto *action = new QAction(tr(entry.text), ui.multiSpecModeGroup);
        action->setCheckable(true);
        ui.*entry.member = action;
        action->setObjectName(QString::fromLatin1(entry.name));
    }
    // Comes after the loop, which fills the three fields passed here. The order of the arguments
    // is sequential, trigger out, trigger in.
    commands.instrumentCommands->setParallelModeActions(ui.sequentialCollectAct, ui.libsTriggerOutAct, ui.libsTriggerInAct);
    // The stage kinds are switched through their marks from the start.
    for (QAction *stage : {action(WindowAction::microscopeRunningModeAct), action(WindowAction::singleMotorAct),
                           action(WindowAction::twoMotorAct)})
        stage->setCheckable(true);
    action(WindowAction::cameraCrosshairAct)->setChecked(true);

    markDisplayIcons();
    markScaleIcons();
    action(WindowAction::cameraCrosshairAct)->setChecked(true);

    // Last: the mark of the non-linearity switch, which its slot keeps in step afterwards.
    action(WindowAction::usingNonLinearAct)->setChecked(store->getUsingYAxisNonlinear() > 0);
}

// Builds the menus from their table and completes actionRows with the actions that a menu creates
// itself. It needs initActions first, and should precede initToolBars if a bar names one of those
// actions.
void MainWindow::initMenus()
{
    const QVector<WindowMenuSpec> &table = windowMenuTable();
    Q_ASSERT(table.size() == int(WindowMenu::Count));
    for (int row = 0; row < table.size(); ++row) {
        const WindowMenuSpec &spec = table.at(row);
        Q_ASSERT(std::strcmp(spec.name, windowMenuNames[row]) == 0);
        auto *menu = new QMenu(tr(spec.title), this);
        menu->setObjectName(QString::fromLatin1(spec.name));
        menuRows[std::size_t(row)] = menu;
        for (const char *entry : spec.entries) {
            // A lone dash stands for a separator and is not looked up as an action name.
            if (std::strcmp(entry, "-") == 0) {
                menu->addSeparator();
                continue;
            }
            const int index = windowActionIndex(entry);
            Q_ASSERT(index >= 0);
            // With assertions off, an unknown name is left out of the menu instead of indexing
            // actionRows with -1.
            if (index < 0)
                continue;
            const WindowActionSpec *action = &windowActionTable().at(index);
            if (action->createdByMenu) {
                // The test-function switch: made by its menu, passing the tools menu along.
                QAction *created = menu->addAction(tr(action->text));
                created->setObjectName(QString::fromLatin1(action->name));
                created->setShortcut(QKeySequence());
                // The tools menu is looked up when the action is triggered, not now, so it does
                // not matter whether its row comes later in the table. With the action as context,
                // the connection ends when the action is deleted.
                connect(created, &QAction::triggered, created,
                        [this] { toggleTestFunctions(menuOf(WindowMenu::toolsMenu)); }, Qt::DirectConnection);
                created->setCheckable(action->checkable);
                // Fills the place initActions left open. If two menu entries named this row, each
                // would create an action and the later one would take this place.
                actionRows[std::size_t(index)] = created;
                continue;
            }
            // The menu shows the same QAction object that a tool bar may show, so a change of
            // text, mark or enabled state appears in both.
            menu->addAction(actionRows[std::size_t(index)]);
        }
        // A menu kept off the menu bar is still held in menuRows and can be fetched from there.
        if (spec.onMenuBar)
            menuBar()->addMenu(menu);
    }
    // The group's menu: the two trigger modes, then the others apart, the collection of several
    // devices last.
    menuOf(WindowMenu::multiSpectrometerMenu)->addAction(ui.libsTriggerInAct);
    // The mode actions are not table rows, so they are added by hand after whatever entries the
    // table gave this menu.
    menuOf(WindowMenu::multiSpectrometerMenu)->addAction(ui.libsTriggerOutAct);
    menuOf(WindowMenu::multiSpectrometerMenu)->addSeparator();
    menuOf(WindowMenu::multiSpectrometerMenu)->addAction(ui.sequentialCollectAct);
    menuOf(WindowMenu::multiSpectrometerMenu)->addSeparator();
    menuOf(WindowMenu::multiSpectrometerMenu)->addAction(ui.singleSpectrometerAct);
    menuOf(WindowMenu::multiSpectrometerMenu)->addSeparator();
    menuOf(WindowMenu::multiSpectrometerMenu)->addAction(ui.multiDeviceCollectAct);
}

// Puts the finished actions on the bars. Unlike in initMenus, a dash has no special meaning among
// the entries here, and an unknown name is skipped when assertions are off.
void MainWindow::initToolBars()
{
    const QVector<WindowToolBarSpec> &table = windowToolBarTable();
    Q_ASSERT(table.size() == int(WindowToolBar::Count));
    for (int row = 0; row < table.size(); ++row) {
        const WindowToolBarSpec &spec = table.at(row);
        Q_ASSERT(std::strcmp(spec.title, windowToolBarNames[row]) == 0);
        QToolBar *bar = addToolBar(QString::fromLatin1(spec.title));
        // The untranslated title also serves as object name. Qt's saveState and restoreState
        // recognise tool bars by that name, so changing it loses a bar's saved place.
        bar->setObjectName(QString::fromLatin1(spec.title));
        // A default QSize is invalid, which leaves the bar with the icon size of the style.
        if (spec.iconSize.isValid())
            bar->setIconSize(spec.iconSize);
        if (spec.textUnderIcon)
            bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->setMovable(spec.movable);
        for (const char *entry : spec.entries) {
            const int index = windowActionIndex(entry);
            Q_ASSERT(index >= 0);
            if (index >= 0)
                bar->addAction(actionRows[std::size_t(index)]);
        }
        toolBarRows[std::size_t(row)] = bar;
        if (std::strcmp(spec.title, "About") != 0)
            continue;
        // The progress of long operations sits at the right end of the tool-bar row.
        auto *spacer = new QWidget(bar);
        // The expanding spacer takes up the free width and pushes what follows to the right, so it
        // has to be added before the progress widgets.
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        bar->addWidget(spacer);
        status.buildProgress(*bar);
    }
}

// An unknown name gives null. So can a known one whose action its menu has yet to create, so
// callers with a name from outside should check the result.
QAction *MainWindow::action(const char *name) const
{
    const int index = windowActionIndex(name);
    return index < 0 ? nullptr : actionRows[std::size_t(index)];
}

QMenu *MainWindow::menu(const char *name) const
{
    const int index = windowMenuIndex(name);
    return index < 0 ? nullptr : menuRows[std::size_t(index)];
}

QToolBar *MainWindow::toolBar(const char *title) const
{
    const int index = windowToolBarIndex(title);
    return index < 0 ? nullptr : toolBarRows[std::size_t(index)];
}

// A tool button whose action changes its text while running ("连续" becomes "停止") is given the
// width of its widest text, so the buttons beside it keep their places.
void MainWindow::keepToolButtonWidth(QAction *action, const QStringList &texts)
{
    // Kept because the measuring below changes the action's real text; it is put back before the
    // next bar is measured.
    const QString shown = action->text();
    for (QToolBar *bar : findChildren<QToolBar *>()) {
        // Null means that this bar does not show the action.
        QWidget *button = bar->widgetForAction(action);
        if (!button)
            continue;
        int widest = 0;
        for (const QString &text : texts) {
            // The button takes its text from the action, so each text is set in turn to read the
            // size hint it causes. Hints of 40 and 52 pixels give a minimum width of 52. The text
            // shown now counts only if it is in the list.
            action->setText(text);
            widest = std::max(widest, button->sizeHint().width());
        }
        action->setText(shown);
        button->setMinimumWidth(widest);
    }
}

void MainWindow::initStatusBar()
{
    // The operation and temperature labels are added on the left with the start layout.
    status.buildPermanentWidgets(*statusBar());
}

// Needs the actions of initActions, as each one is dereferenced without a check.
void MainWindow::applyActionStartStates()
{
    // Nothing shows the reset again.
    action(WindowAction::externalTriggerResetAct)->setVisible(false);
    // Disabled as well as hidden, so making it visible again would not by itself make it usable.
    action(WindowAction::externalTriggerResetAct)->setEnabled(false);
    // Until a spectrometer is found or an acquisition ends.
    for (QAction *action : {action(WindowAction::darkCollectAct), action(WindowAction::lightCollectAct),
                            action(WindowAction::signalDarkCollectAct), action(WindowAction::singleCollectAct),
                            action(WindowAction::continueCollectAct)})
        action->setEnabled(false);
    markScaleIcons();
}

// ---- menu commands ---------------------------------------------------------------------------

void MainWindow::addCategory()
{
    // Made for each opening, without a parent; it deletes itself when it closes.
    auto *dialog = new AddCategoryDialog(*this, nullptr);
    dialog->setModal(true);
    // Blocks until the dialog closes. Since the dialog deletes itself then, the pointer must not
    // be used after this line.
    dialog->exec();
    // A category added or removed stands in the library page's list at once.
    if (ui.viewDatabaseWidget)
        ui.viewDatabaseWidget->loadCategories();
}

void MainWindow::tecSettingsFunc()
{
    // The last argument is true in any collecting state other than idle.
    TecWindows::openTecSettings(ui.devicePanel->session().spectrometers(), this, ui.devicePanel->selectedDeviceKey(),
                                workbench->collectState() != COLLECT_IDLE);
}

void MainWindow::multiChannelTECSettingFunc()
{
    TecWindows::openMultiChannelTecSettings(ui.devicePanel->session().spectrometers(), this, workbench);
}

// Refuses while collecting or with no spectrometer listed, then lets the dialog report what was
// applied through two signals, each of which updates a part of the window.
void MainWindow::onSplicePointsSettingTriggered()
{
    Prompter *prompter = Prompter::instance();
    if (workbench->collectState() != COLLECT_IDLE) {
        prompter->warning(this, tr("警告"), tr("请先停止采集。"));
        return;
    }
    if (ui.devicePanel->listedDeviceCount() == 0) {
        prompter->warning(this, tr("警告"), tr("未检测到光谱仪。"));
        return;
    }
    // The dialog is a local object, so it and its connections end with this method. Both
    // connections are therefore made before execDialog, during which the signals arrive.
    SplicePointsSettingDlg dialog(ui.devicePanel->session().spectrometers());
    dialog.setModal(true);
    // The device panel keeps its own copy of the step-correction switch.
    connect(&dialog, &SplicePointsSettingDlg::baseLineAlignmentApplied, this,
            [this](bool on) { ui.devicePanel->modeGathering().baseLineAlignment = on; });
    // The radiometric calibration joined at the old points is joined again at the new ones.
    connect(&dialog, &SplicePointsSettingDlg::splicePointsApplied, this, [this] {
        // Without an operate panel the new points are applied and there is nothing to join again.
        if (ui.operatePanel)
            ui.operatePanel->rejoinTwoLampCalibration();
    });
    prompter->execDialog(&dialog);
}

void MainWindow::TemDriftSetting()
{
    // Only the answer No stops here; any other result goes on to the dialog.
    if (Prompter::instance()->question(this, tr("设置温度偏移补偿"), tr("如果您的光谱仪不支持温漂设置，会造成软件卡顿，确认继续？"),
                                       QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::No)
        return;
    // Declared before the dialog that uses it: locals are destroyed in reverse order, so the host
    // outlives the dialog.
    WindowCompensationDriftHost host(*workbench, *ui.devicePanel, status);
    CompensationDriftSetting dialog(ui.devicePanel->session().spectrometers(), host, this);
    dialog.setModal(true);
    Prompter::instance()->execDialog(&dialog);
}

void MainWindow::spectrumAdvancedSettingFunc()
{
    Prompter *prompter = Prompter::instance();
    if (ui.devicePanel->listedDeviceCount() == 0) {
        prompter->information(this, tr("未发现设备"), tr("没有找到合适的光谱仪器设备"));
        return;
    }
    // The result is compared as a position in the list of answers: 0 is "是", 1 is "否". Reordering
    // the answers would turn the test round.
    if (prompter->choose(this, tr("问题"), tr("请确认设备支持高级设置,否则会造成卡顿,是否继续操作?"),
                         {tr("是"), tr("否")}, 0, -1)
        == 1)
        return;
    auto *dialog = new SpectrumAdvancedSettingDialog(ui.devicePanel->session().spectrometers(), ui.devicePanel->selectedDeviceKey(), this);
    dialog->setModal(true);
    // The dialog deletes itself on closing, so it must stay on the heap and must not be touched
    // after execDialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The direct connection stores the setting in the workbench before the dialog's emit returns.
    connect(dialog, &SpectrumAdvancedSettingDialog::SettingApply, this,
            [this](SPECTRUM_ADVANCED_SETTING setting) { workbench->setAdvancedSetting(setting); }, Qt::DirectConnection);
    prompter->execDialog(dialog);
}

void MainWindow::externalTriggerAdvSettingsFunc()
{
    // The dialog is made once with the window and keeps its entries between showings.
    if (ui.externalTriggerSettingsDialog)
        Prompter::instance()->execDialog(ui.externalTriggerSettingsDialog);
}

void MainWindow::podPredFunc()
{
    // The panel is made once with the window and keeps its inputs between showings.
    if (!ui.widgetSemiQuantitative)
        return;
    ui.widgetSemiQuantitative->setModal(true);
    Prompter::instance()->execDialog(ui.widgetSemiQuantitative);
}

// A menu command brings no number with it, so this method and the five after it each fix one
// button, 1 to 3, for saving a focus or coming back to it.
void MainWindow::openButton1Savefocus()
{
    ui.microscopeWidget->buttonSavefocusClicked(1);
}

void MainWindow::openButton1ComeBackSave()
{
    ui.microscopeWidget->buttonComeBackSaveClicked(1);
}

void MainWindow::openButton2Savefocus()
{
    ui.microscopeWidget->buttonSavefocusClicked(2);
}

void MainWindow::openButton2ComeBackSave()
{
    ui.microscopeWidget->buttonComeBackSaveClicked(2);
}

void MainWindow::openButton3Savefocus()
{
    ui.microscopeWidget->buttonSavefocusClicked(3);
}

void MainWindow::openButton3ComeBackSave()
{
    ui.microscopeWidget->buttonComeBackSaveClicked(3);
}

void MainWindow::openButtonAutofocus()
{
    ui.microscopeWidget->buttonAutofocusClicked();
}

void MainWindow::openButtonReset()
{
    ui.microscopeWidget->buttonResetClicked();
}

void MainWindow::onBinningmodeTriggered()
{
    // The host is made at the first opening and shared by later binning windows, so it has to
    // outlive them. Its callback lets a scan lock and release the window's collect controls.
    if (!hosts.areaScanHost)
        hosts.areaScanHost = std::make_unique<WindowAreaScanHost>(*ui.devicePanel, [this](bool enabled) {
            if (enabled)
                enableCollectControls();
            else
                disableCollectControls();
            // Set after the general enable or disable call, so this value is the one that stands
            // for continuous collection.
            if (action(WindowAction::continueCollectAct))
                action(WindowAction::continueCollectAct)->setEnabled(enabled);
        });
    // A new window each time; it goes with the main window like the 3-D views, whose host it shares the life of.
    auto *window = new BinningWidget(ui.devicePanel->session().spectrometers(), *hosts.areaScanHost, nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The list holds guarded pointers, which turn null when a closed window is deleted. Removing
    // the null ones first keeps the list from growing: null, view, null becomes just view.
    ui.visualize3DWindows.removeAll(QPointer<QWidget>());
    ui.visualize3DWindows.append(window);
    // Shown without blocking, unlike the dialogs above, so several binning windows can be open at
    // once.
    window->show();
}
void MainWindow::viewDatabase()
{
    if (!ui.viewDatabaseWidget)
        return;
    // The page's own tab: the running modes place it at different positions.
    const int tab = ui.rightTabWidget->indexOf(ui.viewDatabaseWidget);
    // The index is -1 when the page is not among the tabs at present; the tab then stays as it is,
    // but the search still runs.
    if (tab >= 0)
        ui.rightTabWidget->setCurrentIndex(tab);
    // The indicator brackets the search call, so it covers the work only as far as search()
    // finishes it before returning.
    ui.devicePanel->setBusyIndicatorShown(true);
    ui.viewDatabaseWidget->search();
    ui.devicePanel->setBusyIndicatorShown(false);
}

// Nothing is imported in this method itself: it asks the library object to update its spectra
// view, and does nothing while there is no such object.
void MainWindow::importNetDB()
{
    if (ramanLibrary)
        ramanLibrary->updateSpectraView();
}
