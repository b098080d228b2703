#pragma once

#include "records/SpectrumArraySet.h"
#include "records/SpectrumRecord.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <QVector>

class QWidget;
class SpectrumPlotter;

// What the library browser needs of the workbench around it: the main plot of the display mode,
// the records it copies library spectra into, the device panel's busy spinner, the search panel,
// the window's library actions and synchronisation bar, and the network login. The window
// implements it; tests give their own. Every default answers "nothing there".
class LibraryBrowserHost
{
public:
    virtual ~LibraryBrowserHost() = default;

    // ---- shared state ----
    virtual int runningMode() const { return 0; }
    // 1 measured, 2 dark-subtracted, 3 processed.
    virtual int displayMode() const { return 1; }

    // ---- the plot and the records ----
    // The one plotter of the spectrum plots, which draws on the plot of the current display mode
    // (its clearPlot also makes the marker and tracer again).
    virtual SpectrumPlotter *plotter() const { return nullptr; }
    // The workbench's x-axis conversion (1 Raman shift → wavelength, 3 wavelength ↔ wavenumber,
    // 2 wavelength → Raman shift) with the device panel's excitation wavelength.
    virtual QVector<double> convertXAxis(const QVector<double> &x, int type) const;
    // Appends the record to the record store and its item, ticked, to the record tree; false
    // when there is no record store.
    virtual bool addRecord(const SpectrumArraySet &arrays, const SpectrumRecord &record)
    {
        Q_UNUSED(arrays)
        Q_UNUSED(record)
        return false;
    }

    // ---- the neighbours ----
    // The device panel's waiting spinner.
    virtual void setBusy(bool on) { Q_UNUSED(on) }
    // The search panel's library record list.
    virtual void setSearchLibraryRecords(const QList<QVariantMap> &records) { Q_UNUSED(records) }
    // The search panel ready for the cloud: "自动检测" ticked, the first algorithm chosen.
    virtual void prepareSearchPanelForCloud() {}
    // The window's detection and add-to-library actions renamed and the library tab's icon
    // (an empty path: none) for the local or the cloud library.
    virtual void showLibraryType(const QString &detectionText, const QString &addText, const QString &iconPath)
    {
        Q_UNUSED(detectionText)
        Q_UNUSED(addText)
        Q_UNUSED(iconPath)
    }
    // Runs the login dialog; 1 when the library of the running mode is logged in to the network.
    virtual int loginNetworkDB() { return 0; }
    // The status bar's synchronisation label and bar: shown (from 0) or hidden, and the progress.
    virtual void showSyncProgress(bool shown) { Q_UNUSED(shown) }
    virtual void setSyncProgress(int value) { Q_UNUSED(value) }
    // The status bar's operation progress, in percent.
    virtual void updateProgress(int value) { Q_UNUSED(value) }
    // A passing note over the window.
    virtual void showToast(const QString &text, int ms)
    {
        Q_UNUSED(text)
        Q_UNUSED(ms)
    }
    // The parent of the browser's message boxes.
    virtual QWidget *dialogParent() const { return nullptr; }
};
