#pragma once

#include <QString>
#include <QUuid>
#include <QVector>

class DataSource;
class DataSourcePanel;
class PeakMarkingControls;
class ProcessingChainPanel;
class QColor;
class QCustomPlot;

// What the record page and the record plotting need of the window that holds them. The main
// window implements it; tests implement it around a bare plot, so the page runs without the
// whole window.
class RecordPageHost
{
public:
    virtual ~RecordPageHost();

    // The record store (never null).
    virtual DataSource *recordStore() = 0;
    // The record page, once it exists.
    virtual DataSourcePanel *recordPanel() = 0;
    // The peak table page's marking controls, once it exists.
    virtual PeakMarkingControls *peakControls() = 0;
    // The plot of the current display mode, on which records are drawn and peaks marked (null
    // while there is none).
    virtual QCustomPlot *currentPlot() = 0;
    // Removes every item of the current plot and re-creates the plot's own cursor items.
    virtual void resetCurrentPlotItems() = 0;
    // 1 raw, 2 dark-subtracted, 3 processed spectra shown.
    virtual int currentDisplayMode() const = 0;
    // 1 fixed intensity ranges, 2 fit, 3 fit or stored axis ranges.
    virtual int currentPlotScaleMode() const = 0;
    // The id of the live acquisition record.
    virtual QUuid liveRecordId() const = 0;
    virtual int currentRunningMode() const = 0;
    // The open spectrometer delivers values above 65535 (false while no device panel exists).
    virtual bool wideRangeDevice() const = 0;
    // Asks for the fill under the curves of the current record a moment later.
    virtual void startFillPeakTimer() = 0;
    // The file the device panel saves acquisitions into, chosen on the record page.
    virtual void setSaveFileName(const QString &fileName) = 0;
    // The automatic-processing settings panel, once it exists.
    virtual ProcessingChainPanel *processingPanel() = 0;
    // The device panel's "中心波长(nm):" text (empty while there is no device panel).
    virtual QString centreWavelengthText() const = 0;
    // The window's copy of the export settings' y rounding.
    virtual bool exportRounding(int *mode) const = 0;
    // The window's copy of the export settings' x clip: true when enabled, with its bounds.
    // Without a window of its own the stored export settings hold.
    virtual bool exportClip(double *start, double *end) const;
    // A transient notice over the window.
    virtual void showNotice(const QString &text, int ms) = 0;
    // The curve of the record with this id on the current spectrum plot takes the colour. A
    // window without plot panels has none: the stored colour shows at the next drawing.
    virtual void setGraphColor(const QUuid &id, const QColor &colour);
    // The measurement-operations page shows percentages as absorbance ("吸光度" checked); false
    // without such a page.
    virtual bool absorbanceDisplayed() const;
    // The ambient background the Raman measurement subtracts from every later spectrum of its
    // length; null while there is no device panel to keep it.
    virtual QVector<double> *ambientBackground();
    // The window's library commands; both take the current record from the record page. Until
    // a window brings them they tell the operator that they are not available.
    virtual void addToDatabase();
    virtual void librarySearch();
};
