#pragma once

#include "library/SearchRequestSource.h"
#include "ui/library/LibraryBrowserHosts.h"

class MainWindow;

// The window and its pages as the library page reaches them: the plot of the display mode and
// its plotter, the record store and tree, the device panel's spinner, the search panel, the
// library actions and tab, the login and the synchronisation bar.
class WindowLibraryBrowserHost : public LibraryViewHost,
                                 public LibraryRecordsHost,
                                 public LibrarySearchHost,
                                 public LibraryWindowHost
{
public:
    explicit WindowLibraryBrowserHost(MainWindow *window);

    // Every neighbour of the library page, answered by this one host.
    LibraryBrowserHosts hosts() { return {*this, *this, *this, *this}; }

    // From here on every answer is "nothing there": the window is going away.
    void detach() { window = nullptr; }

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
    MainWindow *window;
};

// What the cloud search reads of the current measurement, from the device panel, the last
// acquisition of the record store, the selected spectrometer and the search panel.
class WindowSearchRequestSource : public SearchRequestSource
{
public:
    explicit WindowSearchRequestSource(MainWindow *window);
    void detach() { window = nullptr; }
    Inputs readInputs() override;

private:
    MainWindow *window;
};
