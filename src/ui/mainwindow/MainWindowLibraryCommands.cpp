// The window's library, identification and quantitative commands, the three stored switches of
// the "设置" menu and the group of working modes of several spectrometers.
#include "ui/mainwindow/MainWindow.h"

#include "ui/library/AddToBaseDialog.h"
#include "ui/identification/AddToPyMixtureDBDialog.h"
#include "ui/quantitative/AreaDialog.h"
#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "library/DbManager.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/quantitative/PCAWidget.h"
#include "ui/quantitative/PeakDialog.h"
#include "ui/plots/PlotSettingWidget.h"
#include "ui/quantitative/PlsLearnDlg.h"
#include "ui/quantitative/PlsPred.h"
#include "ui/widgets/Prompter.h"
#include "remote/RemoteManager.h"
#include "ui/identification/SearchResultWidget.h"
#include "ui/library/ViewDatabaseWidget.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QTabWidget>

// Restores the stored switches into their menu actions and carries out the window's library,
// identification, quantitative and plot-setting commands. The library commands work on the record
// selected in the data source panel and branch on the running mode: one stores its spectrum, the
// other searches for it through the search result page and, in a remote session, waits for or
// sends the answer. The wiring here needs the actions, the device panel and the library pointers
// in place beforehand, since a library that is still null is skipped and its search requests never
// reach librarySearch().
void MainWindow::initCommandSwitches()
{
    ConfigManager *store = ConfigManager::getInstance();
    // setChecked() emits toggled() but not triggered(), so restoring a stored value never runs the
    // handler that writes it back; a click does.
    action(WindowAction::integralTimeUnitSelfAdaptionAct)->setChecked(store->getIntegralTimeUnitSelfAdaption());
    setIntegralTimeUnitText();
    // The action is sender and context at once, so the connection lasts as long as the action; the
    // lambda uses the window and its device panel, which must still exist whenever the action
    // fires.
    connect(action(WindowAction::integralTimeUnitSelfAdaptionAct), &QAction::triggered,
            action(WindowAction::integralTimeUnitSelfAdaptionAct),
            [this](bool on) {
                ConfigManager::getInstance()->setIntegralTimeUnitSelfAdaption(on);
                ui.devicePanel->integration().setIntegrationUnitAutoAdjust(on);
                // Qt has already flipped the check mark when triggered() arrives, so the caption
                // built from it shows the new state.
                setIntegralTimeUnitText();
            },
            Qt::DirectConnection);

    action(WindowAction::laser532PowerAdjustAct)->setChecked(store->get532LaserPowerAdjust());
    // This switch is only stored; unlike the other two, nothing is passed to the device panel at
    // the click.
    connect(action(WindowAction::laser532PowerAdjustAct), &QAction::triggered, action(WindowAction::laser532PowerAdjustAct),
            [](bool on) { ConfigManager::getInstance()->set532LaserPowerAdjust(on); }, Qt::DirectConnection);

    action(WindowAction::strayLightCorrectionAct)->setChecked(store->getStrayLightCorrection());
    connect(action(WindowAction::strayLightCorrectionAct), &QAction::triggered, action(WindowAction::strayLightCorrectionAct),
            [this](bool on) {
                ConfigManager::getInstance()->setStrayLightCorrection(on);
                ui.devicePanel->session().spectrometers().writes().setStrayLightCorrection(on);
            },
            Qt::DirectConnection);

    // The group signals only actions that are triggered, so marks set from code with setChecked()
    // do not start a mode change.
    connect(ui.multiSpecModeGroup, &QActionGroup::triggered, this, &MainWindow::multiSpecModeTriggered);

    // Every scan's list gets the stored settings of its devices, once the panel has listed them
    // (queued: the pauses process events, which must not run inside the panel's own update).
    connect(ui.devicePanel, &DevicePanel::spectrometersListed, this, [this] { applyStoredDeviceSettings(); },
            Qt::QueuedConnection);

    // A local library asks the window to search the selected record.
    for (DbManager *library : {ramanLibrary, nirLibrary})
        if (library)
            connect(library, &DbManager::localSearchRequested, this, [this] { librarySearch(); });
}

// The caption follows the action's check mark, not the store, so call this after the mark has
// changed; a checked action reads "积分时间单位自动调节(ON)".
void MainWindow::setIntegralTimeUnitText()
{
    const bool on = action(WindowAction::integralTimeUnitSelfAdaptionAct)->isChecked();
    action(WindowAction::integralTimeUnitSelfAdaptionAct)
        ->setText(
            tr("积分时间单位自动调节(%1)").arg(on ? QStringLiteral("ON") : QStringLiteral("OFF"), 0, QLatin1Char(' ')));
}

// ---- library -------------------------------------------------------------------------------------

void MainWindow::addToDatabase()
{
    Prompter *prompter = Prompter::instance();
    // A missing panel counts as no selection, so both cases end in the same message.
    const int index = ui.dataSourcePanel ? ui.dataSourcePanel->getCurrentIndex() : -1;
    if (index == -1) {
        prompter->information(this, tr("添加失败"), tr("当前程序没有选中的光谱数据"));
        return;
    }
    const QVector<double> x = ui.dataSource->xAxisAt(index);
    const QVector<double> y = ui.dataSource->yDataAt(index);
    if (x.isEmpty()) {
        prompter->warning(this, tr("警告"), tr("请先进行采集。"));
        return;
    }
    if (!hasSelectedSpectrum(true))
        return;
    const int mode = workbench->runningMode();
    // Only Raman and reflection spectra can be stored; the other modes leave here without a
    // message.
    if (mode != RUNNING_MODE_RAMAN && mode != RUNNING_MODE_REFLECTION)
        return;
    // With the mixture algorithm chosen on the search page, the spectrum goes into that
    // algorithm's own database dialog and the general entry dialog is not touched.
    if (ui.searchResultWidget && ui.searchResultWidget->currentAlgorithmId() == SearchServiceMixture) {
        AddToPyMixtureDBDialog dialog;
        // The casts cut off fractions: an integration time of 1500 µs is passed as 1 ms, and a
        // wavelength text that is not a number becomes 0.
        dialog.setSpectrumData(int(ui.devicePanel->getLaserPower()), int(ui.devicePanel->laserWavelengthText().toDouble()),
                               int(double(ui.devicePanel->getIntegrationTimeUs()) / 1000.0), x, y);
        dialog.setModal(true);
        // The dialog lives on the stack, so this call must not return before it is closed.
        prompter->execDialog(&dialog);
        return;
    }

    // Prepared only when it is shown: its peak detection would otherwise run on the spectrum of
    // its last opening (and fill the peak page with it) while the feature entry is open.
    AddToBaseDialog *dialog = libraryEntryDialog();
    dialog->prepareForMode(mode == RUNNING_MODE_REFLECTION);
    const SpectrumArraySet arrays = ui.dataSource->arraysAt(index);
    const SpectrumRecord record = ui.dataSource->recordAt(index);
    dialog->setModal(true);
    dialog->setSpectrum(arrays.wavelengths, arrays.ramanShifts, arrays.darkSpectra, arrays.rawSpectra,
                        arrays.darkSubtractedSpectra, arrays.processedWavelengths, arrays.processedRamanShifts,
                        arrays.resampledDarkSpectra, arrays.resampledSpectra, arrays.processedSpectra, record);
    dialog->setSpectrumName(record.value(QStringLiteral("name")).toString());
    // show() returns at once, so this dialog outlives the function and cannot be a local object
    // like the mixture dialog above.
    dialog->show();
}

void MainWindow::renameLibraryCommands(const QString &detectionText, const QString &addText)
{
    if (action(WindowAction::detectionAct))
        action(WindowAction::detectionAct)->setText(detectionText);
    if (action(WindowAction::addToDatabaseAct))
        action(WindowAction::addToDatabaseAct)->setText(addText);
}

void MainWindow::showSyncProgress(bool shown)
{
    status.showSync(shown);
}


void MainWindow::detection()
{
    if (!ui.searchResultWidget)
        return;
    ui.rightTabWidget->setCurrentWidget(ui.searchResultWidget);
    // Old hits are cleared before the search starts, so they cannot be taken for the new answer if
    // nothing is found or no search runs.
    ui.searchResultWidget->clearResults();
    // A null library means the running mode has none: the page is shown empty and no search
    // starts.
    if (DbManager *library = runningModeLibrary())
        library->searchLibrary();
}


// Returns whether the search finished at once; an instance that serves a remote client returns the
// outcome of sending its reply instead.
bool MainWindow::librarySearch()
{
    RemoteManager *remote = remoteLink.get();
    // True only on the controlled side of a live remote session.
    const bool serving = remote->isServer() && remote->isConnected();
    bool searched = false;
    if (hasSelectedSpectrum(true) && ui.searchResultWidget) {
        const int mode = workbench->runningMode();
        const int axis = ConfigManager::getInstance()->getXAxisType();
        Prompter *prompter = Prompter::instance();
        bool axisFits = true;
        // Raman searches need axis type 2 and reflection searches type 1; other modes pass with
        // any axis. A serving instance skips both checks, so no message box holds up its reply.
        if (!serving && mode == RUNNING_MODE_RAMAN && axis != 2) {
            prompter->information(this, tr("问题"), tr("您现在X轴不是拉曼模式，请切换X轴为拉曼坐标"));
            axisFits = false;
        } else if (!serving && mode == RUNNING_MODE_REFLECTION && axis != 1) {
            prompter->information(this, tr("问题"), tr("您现在X轴不是波长，请切换X轴为波长"));
            axisFits = false;
        }
        // Leaving here cannot swallow a remote reply, because axisFits stays true while serving.
        if (!axisFits)
            return false;
        ui.devicePanel->setBusyIndicatorShown(true);
        if (ui.searchResultWidget->search(mode)) {
            ui.devicePanel->setBusyIndicatorShown(false);
            searched = true;
        } else if (remote->isClient()) {
            // The answer comes later by signal, so the busy indicator stays on.
            // Qt::UniqueConnection keeps repeated searches from stacking connections, which would
            // run the handler several times for one answer.
            connect(remote, &RemoteManager::detectionSpecFinish, this, &MainWindow::onRemoteDetectionSpecFinish,
                    Qt::UniqueConnection);
        } else {
            ui.devicePanel->setBusyIndicatorShown(false);
        }
    }
    // The reply goes out even when no spectrum was selected, so the asking side is not left
    // waiting; without a search page the list is empty.
    if (serving)
        return remote->replyDetectionResult(ui.searchResultWidget ? ui.searchResultWidget->results : QList<QVariantMap>());
    // False also covers a client whose remote answer is still to come, so it does not by itself
    // mean that the search failed.
    return searched;
}

// ---- quantitative --------------------------------------------------------------------------------

void MainWindow::plsLearnFunc()
{
    if (ui.plsLearnDlg) {
        ui.plsLearnDlg->setModal(true);
        Prompter::instance()->execDialog(ui.plsLearnDlg);
    }
}

void MainWindow::plsPredFunc()
{
    if (ui.plsPred) {
        ui.plsPred->setModal(true);
        Prompter::instance()->execDialog(ui.plsPred);
    }
}

// The widget may exist while the running mode has taken its tab away; indexOf() then gives -1,
// which setCurrentIndex() ignores, and the current page stays.
void MainWindow::princomp()
{
    if (ui.pcaWidget)
        ui.rightTabWidget->setCurrentIndex(ui.rightTabWidget->indexOf(ui.pcaWidget));
}

void MainWindow::exportDB()
{
    // The browser's export of every listed spectrum, with the page brought up and listed first so
    // the operator sees what goes out.
    if (!ui.viewDatabaseWidget)
        return;
    viewDatabase();
    ui.viewDatabaseWidget->exportAllSpectrum();
}

// Commands this build gives no work: their entries keep only their marks.
void MainWindow::importDB() {}
void MainWindow::importStandardFunc() {}
void MainWindow::mixtureAnaysis() {}
void MainWindow::onColorDataTriggered() {}

// ---- plot settings -------------------------------------------------------------------------------

void MainWindow::config()
{
    if (!ui.plotSettingWidget)
        return;
    ui.plotSettingWidget->setModal(true);
    Prompter::instance()->execDialog(ui.plotSettingWidget);
    // The redraw runs however the dialog was closed, since its result is not looked at.
    redrawSelectedWithRescaledAxes();
}

// ---- quantification by peak position and by peak area ---------------------------------------------

namespace {
// Serves both quantification dialogs; a Dialog type must be constructible from the record store,
// the file reader and the parent window. Each call opens a new dialog.
template<class Dialog>
void openQuantification(MainWindow &window, RecordStoreHost &records, FileReaderManager &reader)
{
    auto *dialog = new Dialog(records, reader, &window);
    // No pointer is kept, so closing has to delete the dialog; one still open is deleted with its
    // parent window.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}
} // namespace

void MainWindow::openPeakQuantification()
{
    openQuantification<PeakDialog>(*this, *links, *ui.fileReader);
}

void MainWindow::openAreaQuantification()
{
    openQuantification<AreaDialog>(*this, *links, *ui.fileReader);
}
