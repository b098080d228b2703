#pragma once

#include "records/DataSource.h"
#include "ui/records/RecordPageHost.h"
#include "ui/plots/SpectrumPlotter.h"

#include <QUuid>

class QCustomPlot;

// The window as the record benchmarks see it: one record store, and only the plot,
// record page and peak controls a benchmark hands in; every other question gets the
// answer of an idle window (display mode 3, no live record, no notices).
class BenchRecordHost : public RecordPageHost
{
public:
    BenchRecordHost() { spectrumPlotter(); }
    ~BenchRecordHost() override { releaseSpectrumPlotter(); }
    DataSource *recordStore() override { return &store; }
    DataSourcePanel *recordPanel() override { return panel; }
    PeakMarkingControls *peakControls() override { return controls; }
    QCustomPlot *currentPlot() override { return plot; }
    void resetCurrentPlotItems() override;
    int currentDisplayMode() const override { return 3; }
    int currentPlotScaleMode() const override { return scaleMode; }
    QUuid liveRecordId() const override { return live; }
    int currentRunningMode() const override { return 0; }
    int chosenRunningMode() const override { return 0; }
    bool wideRangeDevice() const override { return false; }
    void startFillPeakTimer() override {}
    void setSaveFileName(const QString &) override {}
    void showNotice(const QString &, int) override {}
    ProcessingSettings processingSettings() const override { return ProcessingSettings(); }
    QString centreWavelengthText() const override { return QString(); }
    bool exportRounding(int *) const override { return false; }
    bool exportClip(double *, double *) const override { return false; }

    DataSource store;
    DataSourcePanel *panel = nullptr;
    PeakMarkingControls *controls = nullptr;
    QCustomPlot *plot = nullptr;
    int scaleMode = 2;
    QUuid live;
};
