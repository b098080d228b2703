/*
 * Passes the library page's questions and requests on to the main window and its pages, and
 * collects the inputs of a cloud search. Both classes keep a plain pointer to the window that does
 * not clear itself, so detach() has to run before the window is destroyed. After that, calls
 * return a neutral value or do nothing. Pages are looked up through the window at call time and
 * tested too, so one that is absent is skipped.
 */
#include "ui/mainwindow/WindowLibraryBrowserHost.h"

#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/fileformats/FileReaderManager.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/identification/SearchResultWidget.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "ui/library/ViewDatabaseWidget.h"
#include "ui/plots/VisualizePanel.h"
#include "app/WorkbenchState.h"

#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>

WindowLibraryBrowserHost::WindowLibraryBrowserHost(MainWindow *window) : window(window)
{
}

int WindowLibraryBrowserHost::runningMode() const
{
    return window ? window->workbenchState().runningMode() : 0;
}

// The fallback without a window is 1 here, while runningMode() falls back to 0.
int WindowLibraryBrowserHost::displayMode() const
{
    return window ? window->workbenchState().displayMode() : 1;
}

// Null after detach(), so callers must test the result before drawing.
SpectrumPlotter *WindowLibraryBrowserHost::plotter() const
{
    return window ? &window->recordLinks().spectrumPlotter() : nullptr;
}

QVector<double> WindowLibraryBrowserHost::convertXAxis(const QVector<double> &x, int type) const
{
    // Without a window or its file reader, the base class's conversion answers instead of failing.
    if (!window || !window->fileReader)
        return LibraryViewHost::convertXAxis(x, type);
    return window->fileReader->convertXAxis(x, type);
}

bool WindowLibraryBrowserHost::addRecord(const SpectrumArraySet &arrays, const SpectrumRecord &record)
{
    // Store and tree are both tested before either is touched, so a record cannot end up in one
    // and be missing from the other. False means nothing was added.
    if (!window || !window->dataSource || !window->dataSourcePanel)
        return false;
    // The store comes first, so the record is already in it when its tree item appears.
    window->dataSource->append(arrays, record);
    window->dataSourcePanel->addSpectrumItem(record, true);
    return true;
}

void WindowLibraryBrowserHost::setBusy(bool on)
{
    if (window && window->devicePanel)
        window->devicePanel->setBusyIndicatorShown(on);
}

void WindowLibraryBrowserHost::setSearchLibraryRecords(const QList<QVariantMap> &records)
{
    if (window && window->searchResultWidget)
        window->searchResultWidget->libraryRecords = records;
}

void WindowLibraryBrowserHost::prepareSearchPanelForCloud()
{
    if (!window || !window->searchResultWidget)
        return;
    window->searchResultWidget->setAutoDetect(true);
    window->searchResultWidget->selectFirstAlgorithm();
}

void WindowLibraryBrowserHost::showLibraryType(const QString &detectionText, const QString &addText,
                                               const QString &iconPath)
{
    if (!window)
        return;
    // The two actions are tested separately: if one is absent, the other still gets its text.
    if (window->action(WindowAction::detectionAct))
        window->action(WindowAction::detectionAct)->setText(detectionText);
    if (window->action(WindowAction::addToDatabaseAct))
        window->action(WindowAction::addToDatabaseAct)->setText(addText);
    // The tab that holds the library page: the running modes place it at different positions.
    if (window->rightTabWidget && window->viewDatabaseWidget) {
        const int tab = window->rightTabWidget->indexOf(window->viewDatabaseWidget);
        // indexOf() gives -1 when the library page is not in the tabs at the moment, and then no
        // icon is touched. An empty path removes the tab's icon.
        if (tab >= 0)
            window->rightTabWidget->setTabIcon(tab, iconPath.isEmpty() ? QIcon() : QIcon(iconPath));
    }
}

int WindowLibraryBrowserHost::loginNetworkDB()
{
    return window ? window->loginNetworkDB() : 0;
}

void WindowLibraryBrowserHost::showSyncProgress(bool shown)
{
    if (window)
        window->statusLine().showSync(shown);
}

void WindowLibraryBrowserHost::setSyncProgress(int value)
{
    if (window)
        window->setUploadvalue(value);
}

void WindowLibraryBrowserHost::updateProgress(int value)
{
    if (window)
        window->updateProgress(value);
}

void WindowLibraryBrowserHost::showToast(const QString &text, int ms)
{
    if (window)
        window->showTip(text, ms);
}

QWidget *WindowLibraryBrowserHost::dialogParent() const
{
    // Null after detach(), which Qt takes as "no parent": a dialog then opens as a top-level
    // window of its own.
    return window;
}

// ---- the cloud search's request -----------------------------------------------------------------

WindowSearchRequestSource::WindowSearchRequestSource(MainWindow *window) : window(window)
{
}

// Takes one snapshot from the device panel, the search panel and the record store, independently
// of each other. A missing page leaves its fields at the defaults of Inputs, so the result can be
// partly filled, and after detach() it is all defaults.
SearchRequestSource::Inputs WindowSearchRequestSource::readInputs()
{
    Inputs in;
    if (!window)
        return in;
    if (DevicePanel *panel = window->devicePanel) {
        in.averagingText = QString::number(panel->softwareAverageCount());
        in.laserWavelengthText = panel->laserWavelengthText();
        in.laserPower = panel->laserPowerSetting();
        in.integrationTimeUs = panel->getIntegrationTimeUs();
        // The key is read once for both lookups, so model and serial number belong to the same
        // device.
        const QString key = panel->selectedDeviceKey();
        in.model = SpectrometerManager::getInstance()->getModel(key);
        in.serialNumber = SpectrometerManager::getInstance()->getSerialNumber(key);
    }
    if (window->searchResultWidget)
        in.matchThresholdText = window->searchResultWidget->matchThresholdText();
    if (const DataSource *records = window->dataSource) {
        // All four arrays come from lastArrays, not from whatever record is selected in the tree.
        in.wavelengths = records->lastArrays.wavelengths;
        in.rawIntensity = records->lastArrays.rawSpectra;
        in.ramanShift = records->lastArrays.processedRamanShifts;
        in.processedIntensity = records->lastArrays.processedSpectra;
    }
    return in;
}
