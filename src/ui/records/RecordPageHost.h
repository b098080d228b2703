#pragma once

#include "ui/plots/SpectrumPlotterHost.h"
#include "ui/records/RecordDeviceHost.h"
#include "ui/records/RecordExportHost.h"
#include "ui/records/RecordModeHost.h"
#include "ui/records/RecordProcessingHost.h"
#include "ui/records/RecordStoreHost.h"
#include "ui/records/RecordWindowHost.h"

#include <QString>
#include <QUuid>
#include <QVector>

#include <memory>

class PeakMarkingControls;
class QColor;
class SpectrumPlotter;

// What the record page and the record plotting need of the window that holds them, one interface
// per neighbour. The main window's record links (WindowRecordLinks) implement them all; tests
// implement them around a bare plot, so the page runs without the whole window. The records are
// drawn by the host's spectrum plotter, which takes the record page's switches and current record
// from here.
class RecordPageHost : public SpectrumPlotterHost,
                       public RecordStoreHost,
                       public RecordModeHost,
                       public RecordProcessingHost,
                       public RecordExportHost,
                       public RecordDeviceHost,
                       public RecordWindowHost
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

    // The record page's switches and current record (SpectrumPlotterHost).
    bool liveRawShown() const override;
    bool liveDarkSubtractedShown() const override;
    bool overlaysRecords() const override;
    QList<QUuid> checkedRecordIds() const override;
    QUuid peakMarkedRecord(const QList<QUuid> &ids) const override;

private:
    std::unique_ptr<SpectrumPlotter> plotter;
};
