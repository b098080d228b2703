#pragma once

#include <QList>
#include <QUuid>

class PeakMarkingControls;
class QCustomPlot;
struct ListQuantity;
class VisualizePanel;

// What the spectrum plotter needs of the window that holds the plots. The record page's host
// (RecordPageHost) is one; tests implement it around a bare plot.
class SpectrumPlotterHost
{
public:
    virtual ~SpectrumPlotterHost();

    // The plot of the current display mode, on which records are drawn and peaks marked (null
    // while there is none): the canvas of currentPlotPanel() unless a host holds a bare plot.
    virtual QCustomPlot *currentPlot();
    // The plot panel of the current display mode; null (the default) while there is none.
    virtual VisualizePanel *currentPlotPanel() const;
    // Removes every item of the current plot but the plot's own cursor items, which are left hidden.
    virtual void resetCurrentPlotItems() = 0;
    // 1 fixed intensity ranges, 2 fit, 3 fit or stored axis ranges.
    virtual int currentPlotScaleMode() const = 0;
    // The id of the live acquisition record.
    virtual QUuid liveRecordId() const = 0;
    // The open spectrometer delivers values above 65535 (false while no device panel exists).
    virtual bool wideRangeDevice() const = 0;
    // Asks for the fill under the curves of the current record a moment later.
    virtual void startFillPeakTimer() = 0;
    // The peak table page's marking controls, once it exists.
    virtual PeakMarkingControls *peakControls() = 0;

    // The record page's switches of the live record's raw and dark-subtracted curves; false
    // without a record page.
    virtual bool liveRawShown() const;
    virtual bool liveDarkSubtractedShown() const;
    // The record page draws the checked records beside the live acquisition, and the ids of the
    // checked records in tree order; false and none without a record page.
    virtual bool overlaysRecords() const;
    virtual QList<QUuid> checkedRecordIds() const;
    // The record whose peaks are marked after the records with these ids were drawn; null for
    // none (the default: without a record page nothing is current).
    virtual QUuid peakMarkedRecord(const QList<QUuid> &ids) const;
    // The quantity the plots of this data kind (1 raw, 2 dark-subtracted, 3 processed) title their
    // intensity axis with: every curve drawn there holds it. False (the default) for plots of no
    // stated quantity, which draw every list as it is.
    virtual bool shownQuantity(int dataKind, ListQuantity *quantity) const;
    // The records were drawn on this plot in this quantity (its axis is titled by it); the
    // default does nothing.
    virtual void quantityDrawn(QCustomPlot *plot, const ListQuantity &quantity);
};
