/*
 * Carries the device panel's requests to the window, its pages, the record store and the remote
 * manager, and brings their answers back. The hosts hold only a pointer to the window or a
 * reference to the remote manager, which must outlive them, and look a page up anew at each call.
 * When a page is absent, the part of a command meant for it is skipped and a query gets a neutral
 * answer such as 0, an empty vector or default switches, so the panel needs no checks of its own.
 */
#include "ui/mainwindow/WindowDeviceHosts.h"

#include "app/WorkbenchState.h"
#include "ui/acquisition/CollectEfficiencyPanel.h"
#include "ui/processing/CollectSettingWidget.h"
#include "ui/colour/colorWidget.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DeviceControlTables.h"
#include "ui/filters/FilterDialog.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/OperatePanel.h"
#include "ui/acquisition/PeriodCollectWidget.h"
#include "remote/RemoteManager.h"
#include "remote/TcpClient.h"
#include "ui/timeseries/TimeSequenceDialog.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

// ---- chrome ------------------------------------------------------------------------------------

WindowDeviceChromeHost::WindowDeviceChromeHost(MainWindow *window)
    : window(window)
{
}

void WindowDeviceChromeHost::showTip(const QString &text, int ms)
{
    window->showTip(text, ms);
}

void WindowDeviceChromeHost::updateProgress(int percent)
{
    window->updateProgress(percent);
}

void WindowDeviceChromeHost::collectFinished()
{
    window->collectFinished();
}

void WindowDeviceChromeHost::setActionEnabled(const QString &text, bool on)
{
    // A text for which the window finds no action is ignored, so the panel may name an action that
    // is not there.
    if (QAction *action = window->panelAction(text))
        action->setEnabled(on);
}

void WindowDeviceChromeHost::setActionVisible(const QString &text, bool on)
{
    if (QAction *action = window->panelAction(text))
        action->setVisible(on);
}

void WindowDeviceChromeHost::setSerialActionText(const QString &text)
{
    // The action is found by its fixed key, unlike in the two setters above, so the lookup does
    // not depend on the text that this call replaces.
    if (window->action(WindowAction::serialConnectAct))
        window->action(WindowAction::serialConnectAct)->setText(text);
}

// ---- mode pages --------------------------------------------------------------------------------

WindowDeviceModeHost::WindowDeviceModeHost(MainWindow *window)
    : window(window)
{
}

void WindowDeviceModeHost::applyModePages(int mode)
{
    window->applyModeToPages(mode);
}

void WindowDeviceModeHost::applyLightPreset(int preset)
{
    // A preset without normalisation sets the method the chain works with.
    if (window->collectSettingWidget && panelPresetRows(LightPreset(preset)).noNormalisation)
        window->collectSettingWidget->setNormalizationType(5);
    // This runs for every preset, with or without the settings page, and after the method is set,
    // so the window's part of the preset finds the method already in place.
    window->applyLightPresetToWindow(preset);
}

// The operation widget of transmission, reflection and radiometry is the operations page's
// standard-file import of that mode.
void WindowDeviceModeHost::setOperationWidgetsEnabled(int mode, bool on)
{
    if (!window->operatePanel)
        return;
    // For a mode other than these three the call changes nothing.
    if (mode == RUNNING_MODE_TRANSMISSION)
        window->operatePanel->setStandardFileEnabled(OperatePanel::TransStandardFile, on);
    else if (mode == RUNNING_MODE_REFLECTION)
        window->operatePanel->setStandardFileEnabled(OperatePanel::ReflexStandardFile, on);
    else if (mode == RUNNING_MODE_RADIOMETRY)
        window->operatePanel->setStandardFileEnabled(OperatePanel::RadiaStandardFile, on);
}

// A newly selected device gets the blackbody calibration of its own reference folder.
void WindowDeviceModeHost::reimportBlackbodyCalibration()
{
    // Goes through the import handler of the operations page itself, so without that page no
    // calibration is loaded.
    if (window->operatePanel)
        window->operatePanel->onImportBlackbodyAdjustFileClicked();
}

void WindowDeviceModeHost::cancelExternalTriggers()
{
    MainWindow::cancelAllExternalTriggers();
}

// ---- remote link -------------------------------------------------------------------------------

bool WindowDeviceRemoteHost::serverConnected() const
{
    // The member is a reference, so even this const method gets a manager it may call non-const
    // methods on.
    RemoteManager *remote = &link;
    // Both the role and the link must hold: a manager connected as a client answers false here and
    // true in clientConnected().
    return remote->isServer() && remote->isConnected();
}

void WindowDeviceRemoteHost::reply(int command, int code, const QString &text)
{
    RemoteManager *remote = &link;
    // Command 9 gets the dark-spectrum reply and every other number the light-spectrum reply, so a
    // caller must not pass a command that expects neither.
    if (command == 9)
        remote->replySaveDarkSpectrum(code, text);
    else
        remote->replySaveLightSpectrum(code, text);
}

void WindowDeviceRemoteHost::sendSpectrum(const QVector<double> &wavelengths, const QVector<double> &dark,
                                          const QVector<double> &spectrum)
{
    link.onSingleCollectFinish(wavelengths, dark, spectrum);
}

bool WindowDeviceRemoteHost::clientConnected() const
{
    RemoteManager *remote = &link;
    return remote->isClient() && remote->isConnected();
}

void WindowDeviceRemoteHost::sendLampSwitch(bool open)
{
    RemoteManager *remote = &link;
    // The client object is tested as well as the role because the pointer may be null. If either
    // test fails, the switch is dropped and the caller is not told.
    if (remote->isClient() && remote->tcpClient())
        remote->tcpClient()->sendSetLampSwitch(open);
}

void WindowDeviceRemoteHost::sendSubsectionIntegral(bool open, uint sliceUs)
{
    RemoteManager *remote = &link;
    // Same guard as for the lamp switch: outside the client role the request is dropped.
    if (remote->isClient() && remote->tcpClient())
        remote->tcpClient()->sendSubsectionIntegral(open, sliceUs);
}

// ---- records -----------------------------------------------------------------------------------

WindowDeviceRecordHost::WindowDeviceRecordHost(MainWindow *window)
    : window(window)
{
}

int WindowDeviceRecordHost::saveFileMode() const
{
    const DataSourcePanel *records = window->dataSourcePanel;
    // Without the record panel the mode reads 0, which a caller cannot tell from a panel whose
    // mode is 0.
    return records ? records->saveFileMode() : 0;
}

bool WindowDeviceRecordHost::autoSaving() const
{
    return window->autoSavingFrames();
}

void WindowDeviceRecordHost::countSavedFrame()
{
    if (DataSourcePanel *records = window->dataSourcePanel)
        records->countSavedFrame();
}

// Hands out the first curve of the store's lists. On false neither output has been touched,
// because both lists are checked before the first assignment; x and y are thus replaced together
// or not at all.
bool WindowDeviceRecordHost::liveSpectrum(QVector<double> *x, QVector<double> *y) const
{
    DataSource *store = window->dataSource;
    if (!store)
        return false;
    const QList<QVector<double>> xs = store->getXAxisList(-1);
    const QList<QVector<double>> &ys = store->getYDataList(-1);
    if (xs.isEmpty() || ys.isEmpty())
        return false;
    *x = xs.first();
    *y = ys.first();
    return true;
}

bool WindowDeviceRecordHost::lastAcquisitionAxes(QVector<double> *wavelengths, QVector<double> *ramanShifts,
                                                 QVector<double> *wavenumbers) const
{
    // Without a store the writer is handed empty axes.
    const DataSource *store = window->dataSource;
    // The three vectors stay as they were passed in, so they are empty only if the caller passed
    // empty ones.
    if (!store)
        return true;
    *wavelengths = store->lastArrays.wavelengths;
    *ramanShifts = store->lastArrays.ramanShifts;
    *wavenumbers = store->lastArrays.wavenumbers;
    return true;
}

QVector<double> WindowDeviceRecordHost::lastRawSpectrum() const
{
    return window->dataSource ? window->dataSource->lastArrays.rawSpectra : QVector<double>();
}

// ---- export, filters, colour, sequences ----------------------------------------------------------

WindowDeviceExportHost::WindowDeviceExportHost(MainWindow *window)
    : window(window)
{
}

bool WindowDeviceExportHost::xClip(double *start, double *end) const
{
    return window->recordLinks().exportClip(start, end);
}

bool WindowDeviceExportHost::yRounding(int *mode) const
{
    return window->recordLinks().exportRounding(mode);
}

LiveFilterSwitches WindowDeviceExportHost::liveFilterSwitches() const
{
    return window->filterDialog ? window->filterDialog->liveFilterSwitches() : LiveFilterSwitches();
}

void WindowDeviceExportHost::addReadTime(double ms)
{
    if (window->collectEfficiencyPanel)
        window->collectEfficiencyPanel->addIndex(ms, true);
}

ColourResultPanel &WindowDeviceExportHost::colourPanel() const
{
    // The method returns a reference and so must have an object even without a panel; none()
    // supplies it. The cast gives both branches of the conditional the same type, so the result
    // refers to the panel itself and not to a copy.
    return window->colorPanel ? static_cast<ColourResultPanel &>(*window->colorPanel) : ColourResultPanel::none();
}

bool WindowDeviceExportHost::colourResults(QVariantMap *results) const
{
    // The window's colour panel holds the results the colour file needs.
    *results = window->colorPanel ? window->colorPanel->resultMapCopy() : QVariantMap();
    // True also without the panel: the caller's map has then been replaced by an empty one.
    return true;
}

QList<PanelCsvText::TimedSeries> WindowDeviceExportHost::timeSeries(int collectState) const
{
    QList<PanelCsvText::TimedSeries> out;
    TimeSequenceDialog *dialog = window->sequenceDialogOf(collectState);
    if (!dialog)
        return out;
    // Pairs each curve with the times of the same index. value() gives a default-constructed entry
    // where the times run short: with 3 curves and 2 entries of times, the third curve is still
    // handed out, paired with a default entry.
    for (int i = 0; i < dialog->series.values.size(); ++i)
        out.append({dialog->series.values[i], dialog->series.times.value(i)});
    return out;
}

// ---- period page -------------------------------------------------------------------------------

WindowDevicePeriodHost::WindowDevicePeriodHost(MainWindow *window)
    : window(window)
{
}

QString WindowDevicePeriodHost::savePath() const
{
    // The path comes from the workbench state and not from the period page, so it can be read
    // before that page exists.
    return window->workbenchState().periodSavePath();
}

QString WindowDevicePeriodHost::counterText() const
{
    const PeriodCollectWidget *page = window->periodCollectWidget;
    return page && page->savedFramesEdit ? page->savedFramesEdit->text() : QStringLiteral("");
}

int WindowDevicePeriodHost::ultraFastState() const
{
    // Without the page the state reads 0, as it does for a page whose state is 0.
    return window->periodCollectWidget ? window->periodCollectWidget->store.state.load() : 0;
}

void WindowDevicePeriodHost::setFrameNumbers(bool on)
{
    if (window->periodCollectWidget)
        window->periodCollectWidget->setFrameNumbersPresent(on);
}
