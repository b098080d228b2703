#pragma once

#include "processing/ProcessingSettings.h"
#include "ui/plots/SpectrumPlotterHost.h"

#include <QString>
#include <QUuid>
#include <QVector>

#include <memory>

class ColourResultPanel;
class DataSource;
class DataSourcePanel;
class PeakMarkingControls;
class QColor;
class SpectrumPlotter;

// What the record page and the record plotting need of the window that holds them. The main
// window implements it; tests implement it around a bare plot, so the page runs without the
// whole window. The records are drawn by the host's spectrum plotter, which takes the record
// page's switches and current record from here.
class RecordPageHost : public SpectrumPlotterHost
{
public:
    RecordPageHost();
    ~RecordPageHost() override;

    // The plotter of the record store's spectra, made on first use and registered with the store
    // as its drawing; it lives as long as the host.
    SpectrumPlotter &spectrumPlotter();
    // Ends the plotter before the host goes (a window calls it first thing in its destructor, so
    // nothing draws through a half-destroyed host).
    void releaseSpectrumPlotter();

    // The record store (never null).
    virtual DataSource *recordStore() = 0;
    // The record page, once it exists.
    virtual DataSourcePanel *recordPanel() = 0;
    // 1 raw, 2 dark-subtracted, 3 processed spectra shown.
    virtual int currentDisplayMode() const = 0;
    virtual int currentRunningMode() const = 0;
    // The mode chosen, never a reference sub-code waiting for its spectrum.
    virtual int chosenRunningMode() const = 0;
    // The file the device panel saves acquisitions into, chosen on the record page.
    virtual void setSaveFileName(const QString &fileName) = 0;
    // The automatic-processing settings as their panel last announced them (the defaults while
    // there is no panel): the preprocessing and the import run with this value.
    virtual ProcessingSettings processingSettings() const = 0;
    // The preprocessing met an even Savitzky-Golay window and smoothed with this one instead: the
    // settings panel's λ field is to show it. Nothing without a panel.
    virtual void correctSmoothLambda(const QString &text);
    // The device panel's "中心波长(nm):" text (empty while there is no device panel).
    virtual QString centreWavelengthText() const = 0;
    // The window's copy of the export settings' y rounding.
    virtual bool exportRounding(int *mode) const = 0;
    // The window's copy of the export settings' x clip: true when enabled, with its bounds.
    // Without a window of its own the stored export settings hold.
    virtual bool exportClip(double *start, double *end) const;
    // A transient notice over the window.
    virtual void showNotice(const QString &text, int ms) = 0;
    // The measurement-operations page shows percentages as absorbance ("吸光度" checked); false
    // without such a page.
    virtual bool absorbanceDisplayed() const;
    // The ambient background the Raman measurement subtracts from every later spectrum of its
    // length; null while there is no device panel to keep it.
    virtual QVector<double> *ambientBackground();
    // The colour panel the current record's colour is shown on; none (nothing computed or shown)
    // without a window.
    virtual ColourResultPanel &colourResultPanel();
    // The window's library commands; both take the current record from the record page. Until
    // a window brings them they tell the operator that they are not available.
    virtual void addToDatabase();
    virtual bool librarySearch();

    // The record page's switches and current record (SpectrumPlotterHost).
    bool liveRawShown() const override;
    bool liveDarkSubtractedShown() const override;
    bool overlaysRecords() const override;
    QList<QUuid> checkedRecordIds() const override;
    QUuid peakMarkedRecord(const QList<QUuid> &ids) const override;

private:
    std::unique_ptr<SpectrumPlotter> plotter;
};
