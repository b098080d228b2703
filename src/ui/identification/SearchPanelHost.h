#pragma once

#include "identification/search/LibraryRecordSource.h"

#include <QString>
#include <QVector>

#include <limits>

class SpectrumPlotter;

// What the search panel needs of the workbench around it: the library (as a record
// source), the spectra to search with, the plot the library curves go on, the
// processing and device settings a service search sends, the status bar, and the
// remote-control endpoint. The window implements it; tests give their own. Every
// default answers "nothing there": no library, no sample, no plot, no grade, no remote link.
class SearchPanelHost : public LibraryRecordSource
{
public:
    // ---- the spectra ----
    // The selected record's display x and y; false when there is none.
    virtual bool sample(QVector<double> *x, QVector<double> *y) const
    {
        Q_UNUSED(x)
        Q_UNUSED(y)
        return false;
    }
    // The selected row of the record list; 0 when none.
    virtual int currentRecordIndex() const { return 0; }
    // The Raman-shift x and the dark-subtracted y of the record at the index; false when there is none.
    virtual bool rawSample(int index, QVector<double> *x, QVector<double> *y) const
    {
        Q_UNUSED(index)
        Q_UNUSED(x)
        Q_UNUSED(y)
        return false;
    }

    // ---- the plots ----
    // The plotter that draws the library curves on the plot of the current display panel as
    // overlays beside the records.
    virtual SpectrumPlotter *plotter() const { return nullptr; }

    // ---- the processing and device settings ----
    // Automatic processing and baseline removal both ticked: the displayed spectra are free of baseline.
    virtual bool displayedBaselineFree() const { return false; }
    // The smoothing lambda and order as the processing panel shows them.
    virtual QString smoothLambdaText() const { return QStringLiteral("20"); }
    virtual QString smoothOrderText() const { return QStringLiteral("2"); }
    // The device panel's quality grade of the last spectrum (0 to 10, 0 saturated; NaN while no
    // spectrum has been graded), laser power level and integration time in microseconds.
    virtual double qualityGrade() const { return std::numeric_limits<double>::quiet_NaN(); }
    virtual quint16 laserPowerLevel() const { return 0; }
    virtual quint64 integrationTimeUs() const { return 0; }

    // ---- the window ----
    // The status-bar progress.
    virtual void updateProgress(int value) { Q_UNUSED(value) }
    // Brings the library panel's last page ("匹配结果") up.
    virtual void showLibraryResultsPage() {}
    // A passing note over the window.
    virtual void showToast(const QString &text, int ms)
    {
        Q_UNUSED(text)
        Q_UNUSED(ms)
    }
    // The window's detection command.
    virtual void detection() {}

    // ---- the remote-control endpoint: role, link and the forwarded search ----
    virtual bool remoteIsClient() const { return false; }
    virtual bool remoteIsServer() const { return false; }
    virtual bool remoteIsConnected() const { return false; }
    // False when nothing was sent.
    virtual bool detectionSpectrum(unsigned algorithm, unsigned threshold, unsigned maxResults, unsigned tolerance,
                                   unsigned mixtureCount)
    {
        Q_UNUSED(algorithm)
        Q_UNUSED(threshold)
        Q_UNUSED(maxResults)
        Q_UNUSED(tolerance)
        Q_UNUSED(mixtureCount)
        return false;
    }
};
