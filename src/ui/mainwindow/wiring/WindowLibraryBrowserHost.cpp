/*
 * Serves the library page and the cloud search from the window's parts. The library host starts
 * with the neighbours that exist at construction and receives the device panel, search panel and
 * tab later; until then calls that need them do nothing. Calling detach() on either class drops
 * all its pointers, after which queries return defaults and commands are ignored. The request
 * source gathers one snapshot of the measurement per call.
 */
#include "ui/mainwindow/wiring/WindowLibraryBrowserHost.h"

#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/records/RecordPageHost.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/fileformats/FileReaderManager.h"
#include "ui/identification/SearchResultWidget.h"
#include "ui/mainwindow/wiring/LibraryWindowCommands.h"
#include "ui/widgets/CollectControlsHost.h"
#include "app/TipSink.h"
#include "app/WorkbenchState.h"

#include <QIcon>
#include <QTabWidget>

WindowLibraryBrowserHost::WindowLibraryBrowserHost(const WorkbenchState &state, RecordPageHost &records,
                                                   FileReaderManager &files, LibraryWindowCommands &commands,
                                                   CollectControlsHost &progress, TipSink &tips, QWidget &dialogParent)
    : state(&state), records(&records), files(&files), commands(&commands), progress(&progress), tips(&tips),
      parent(&dialogParent)
{
}

void WindowLibraryBrowserHost::setDevicePanel(DevicePanel &panel)
{
    // The records pointer doubles as the sign that the host is still attached: it is set from a
    // reference in the constructor and cleared only by detach(). A page handed over after that is
    // refused, so the host cannot come half alive again.
    if (records)
        device = &panel;
}

void WindowLibraryBrowserHost::setSearchPanel(SearchResultWidget &panel)
{
    if (records)
        search = &panel;
}

void WindowLibraryBrowserHost::setLibraryTab(QTabWidget &tabWidget, QWidget &page)
{
    if (!records)
        return;
    tabs = &tabWidget;
    libraryPage = &page;
}

// The plain pointers cannot notice that their targets are destroyed, so this must run before those
// go. The QPointers are cleared too, so that pages still alive are no longer reached.
void WindowLibraryBrowserHost::detach()
{
    state = nullptr;
    records = nullptr;
    files = nullptr;
    commands = nullptr;
    progress = nullptr;
    tips = nullptr;
    parent = nullptr;
    device = nullptr;
    search = nullptr;
    tabs = nullptr;
    libraryPage = nullptr;
}

int WindowLibraryBrowserHost::runningMode() const
{
    return state ? state->runningMode() : 0;
}

int WindowLibraryBrowserHost::displayMode() const
{
    // The detached default is 1 here, not 0 as for the running mode.
    return state ? state->displayMode() : 1;
}

SpectrumPlotter *WindowLibraryBrowserHost::plotter() const
{
    return records ? &records->spectrumPlotter() : nullptr;
}

QVector<double> WindowLibraryBrowserHost::convertXAxis(const QVector<double> &x, int type) const
{
    // Without the file services the conversion falls back to the base class's own version.
    if (!files)
        return LibraryViewHost::convertXAxis(x, type);
    return files->convertXAxis(x, type);
}

// Adds the record to both the store and the tree, or to neither: both are looked up before the
// first is changed, and false means nothing was added.
bool WindowLibraryBrowserHost::addRecord(const SpectrumArraySet &arrays, const SpectrumRecord &record)
{
    DataSource *store = records ? records->recordStore() : nullptr;
    DataSourcePanel *panel = records ? records->recordPanel() : nullptr;
    if (!store || !panel)
        return false;
    store->append(arrays, record);
    panel->addSpectrumItem(record, true);
    return true;
}

void WindowLibraryBrowserHost::setBusy(bool on)
{
    if (device)
        device->setBusyIndicatorShown(on);
}

void WindowLibraryBrowserHost::setSearchLibraryRecords(const QList<QVariantMap> &records)
{
    if (search)
        search->libraryRecords = records;
}

void WindowLibraryBrowserHost::prepareSearchPanelForCloud()
{
    if (!search)
        return;
    // Automatic detection is switched on before the first algorithm is selected.
    search->setAutoDetect(true);
    search->selectFirstAlgorithm();
}

void WindowLibraryBrowserHost::showLibraryType(const QString &detectionText, const QString &addText,
                                               const QString &iconPath)
{
    // Once detached, the tab icon is left alone as well as the commands.
    if (!commands)
        return;
    commands->renameLibraryCommands(detectionText, addText);
    // The tab that holds the library page: the running modes place it at different positions.
    if (tabs && libraryPage) {
        // Looked up on each call because the position varies: with the page third, indexOf gives 2
        // and that tab gets the icon. It gives -1 when the page is not in the widget, and then no
        // icon is set. An empty path sets a null icon, which removes the old one.
        const int tab = tabs->indexOf(libraryPage);
        if (tab >= 0)
            tabs->setTabIcon(tab, iconPath.isEmpty() ? QIcon() : QIcon(iconPath));
    }
}

int WindowLibraryBrowserHost::loginNetworkDB()
{
    return commands ? commands->loginNetworkDB() : 0;
}

void WindowLibraryBrowserHost::showSyncProgress(bool shown)
{
    if (commands)
        commands->showSyncProgress(shown);
}

void WindowLibraryBrowserHost::setSyncProgress(int value)
{
    if (commands)
        commands->setUploadvalue(value);
}

void WindowLibraryBrowserHost::updateProgress(int value)
{
    if (progress)
        progress->updateProgress(value);
}

void WindowLibraryBrowserHost::showToast(const QString &text, int ms)
{
    if (tips)
        tips->showTip(text, ms);
}

QWidget *WindowLibraryBrowserHost::dialogParent() const
{
    // Becomes null after detach() or once the widget is destroyed, so dialogs may have to open
    // without a parent.
    return parent;
}

// ---- the cloud search's request -----------------------------------------------------------------

WindowSearchRequestSource::WindowSearchRequestSource(RecordPageHost &records, DevicePanel &device,
                                                     SearchResultWidget &search)
    : records(&records), device(&device), search(&search)
{
}

void WindowSearchRequestSource::detach()
{
    records = nullptr;
    device = nullptr;
    search = nullptr;
}

// Fills the request from up to three sources, each tested separately. A missing one leaves its
// fields at the defaults of Inputs, so a partly filled request is a normal result.
SearchRequestSource::Inputs WindowSearchRequestSource::readInputs()
{
    Inputs in;
    if (!records)
        return in;
    if (DevicePanel *panel = device) {
        in.averagingText = QString::number(panel->integration().softwareAverageCount());
        in.laserWavelengthText = panel->laserWavelengthText();
        in.laserPower = panel->lightControls().laserPowerSetting();
        in.integrationTimeUs = panel->getIntegrationTimeUs();
        // The key is read once, so that model and serial number describe the same spectrometer.
        const QString key = panel->selectedDeviceKey();
        const SessionSpectrometers &devices = panel->session().spectrometers();
        in.model = devices.model(key);
        in.serialNumber = devices.serialNumber(key);
    }
    if (search)
        in.matchThresholdText = search->matchThresholdText();
    if (const DataSource *store = records->recordStore()) {
        in.wavelengths = store->lastAcquisitionArrays().wavelengths;
        in.rawIntensity = store->lastAcquisitionArrays().rawSpectra;
        // The processed intensities go with the processed Raman shifts, and the raw ones with the
        // wavelengths above; the pairs must not be mixed.
        in.ramanShift = store->lastAcquisitionArrays().processedRamanShifts;
        in.processedIntensity = store->lastAcquisitionArrays().processedSpectra;
    }
    return in;
}
