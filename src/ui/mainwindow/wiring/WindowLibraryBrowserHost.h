#pragma once

#include "library/SearchRequestSource.h"
#include "ui/library/LibraryBrowserHosts.h"

#include <QPointer>

class CollectControlsHost;
class DevicePanel;
class FileReaderManager;
class LibraryWindowCommands;
class QTabWidget;
class RecordPageHost;
class SearchResultWidget;
class TipSink;
class WorkbenchState;

// The window and its pages as the library page reaches them: the modes of the state, the record
// page's store, tree and plotter, the file services' x-axis conversion, the device panel's
// spinner, the search panel, the tab that holds the library page, and the window's commands,
// progress and notes. The pages made after the host are handed over once they exist; until then
// they are not there.
class WindowLibraryBrowserHost : public LibraryViewHost,
                                 public LibraryRecordsHost,
                                 public LibrarySearchHost,
                                 public LibraryWindowHost
{
public:
    WindowLibraryBrowserHost(const WorkbenchState &state, RecordPageHost &records, FileReaderManager &files,
                             LibraryWindowCommands &commands, CollectControlsHost &progress, TipSink &tips,
                             QWidget &dialogParent);

    // The pages made after the host.
    void setDevicePanel(DevicePanel &panel);
    void setSearchPanel(SearchResultWidget &panel);
    // The tab widget that holds the library page, and the page.
    void setLibraryTab(QTabWidget &tabs, QWidget &page);

    // Every neighbour of the library page, answered by this one host.
    LibraryBrowserHosts hosts() { return {*this, *this, *this, *this}; }

    // From here on every answer is "nothing there": the window is going away.
    void detach();

    int runningMode() const override;
    int displayMode() const override;
    SpectrumPlotter *plotter() const override;
    QVector<double> convertXAxis(const QVector<double> &x, int type) const override;

    bool addRecord(const SpectrumArraySet &arrays, const SpectrumRecord &record) override;

    void setSearchLibraryRecords(const QList<QVariantMap> &records) override;
    void prepareSearchPanelForCloud() override;

    void setBusy(bool on) override;
    void showLibraryType(const QString &detectionText, const QString &addText, const QString &iconPath) override;
    int loginNetworkDB() override;
    void showSyncProgress(bool shown) override;
    void setSyncProgress(int value) override;
    void updateProgress(int value) override;
    void showToast(const QString &text, int ms) override;
    QWidget *dialogParent() const override;

private:
    // All null once detached.
    const WorkbenchState *state;
    RecordPageHost *records;
    FileReaderManager *files;
    LibraryWindowCommands *commands;
    CollectControlsHost *progress;
    TipSink *tips;
    QPointer<QWidget> parent;
    QPointer<DevicePanel> device;
    QPointer<SearchResultWidget> search;
    QPointer<QTabWidget> tabs;
    QPointer<QWidget> libraryPage;
};

// What the cloud search reads of the current measurement, from the device panel, the last
// acquisition of the record store, the selected spectrometer and the search panel.
class WindowSearchRequestSource : public SearchRequestSource
{
public:
    WindowSearchRequestSource(RecordPageHost &records, DevicePanel &device, SearchResultWidget &search);
    // From here on the request is empty: the window is going away.
    void detach();
    Inputs readInputs() override;

private:
    // All null once detached.
    RecordPageHost *records;
    QPointer<DevicePanel> device;
    QPointer<SearchResultWidget> search;
};
