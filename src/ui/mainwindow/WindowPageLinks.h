#pragma once

#include "ui/mainwindow/wiring/DeviceExportPages.h"
#include "ui/mainwindow/wiring/PanelActionSwitches.h"
#include "ui/mainwindow/wiring/ScanPointSource.h"
#include "ui/mainwindow/wiring/SequenceSamplingPages.h"
#include "ui/mainwindow/WindowCommandIds.h"

#include <QPointer>

#include <array>
#include <cstddef>

class CollectEfficiencyPanel;
class MicroscopeWidget;
class QAction;
class SequenceIntensityDialog;
class SequenceXOffsetDialog;
class TimeSequenceDialog;
class TimeSeriesSettingPanel;

// What the device panel and its measurement ask of the window's pages and actions, answered
// from the pages and the command table's actions themselves: the time-series page and the
// time-sequence dialogs, the stage panel's scan, the efficiency plot, and the actions the panel
// names by their text. The window hands each page in as it makes it; a page not made yet, or
// gone, is "not present", so the links can be made before any of them.
class WindowPageLinks : public SequenceSamplingPages,
                        public ScanPointSource,
                        public DeviceExportPages,
                        public PanelActionSwitches
{
public:
    using ActionRows = std::array<QAction *, std::size_t(WindowAction::Count)>;
    explicit WindowPageLinks(const ActionRows &actions);
    ~WindowPageLinks();

    // The pages as the window makes them.
    void setSequenceDialogs(SequenceIntensityDialog *intensity, SequenceXOffsetDialog *xOffset);
    void setTimeSeriesPage(TimeSeriesSettingPanel *page);
    void setStagePanel(MicroscopeWidget *panel);
    void setEfficiencyPanel(CollectEfficiencyPanel *panel);

    // The time-sequence dialog of a collect state (10 intensity, 11 peak position); null otherwise.
    TimeSequenceDialog *sequenceDialogOf(int collectState) const;
    // The window action the device panel names by its text (nullptr for others).
    QAction *panelAction(const QString &text) const;

    // SequenceSamplingPages
    bool timeSeriesRecording() const override;
    void appendTimeSeriesSample() override;
    bool sequenceAccumulates(int collectState) const override;
    bool sequenceFirstSample(int collectState) const override;
    void scheduleNextSequenceSample(int collectState) override;
    void sampleSequenceSpectrum(int collectState) override;
    // ScanPointSource
    ScanPointInfo scanPoint() const override;
    void hyperPointCollected() override;
    // DeviceExportPages
    void addReadTime(double ms) override;
    QList<FollowUpFileText::TimedSeries> sequenceSeries(int collectState) const override;
    // PanelActionSwitches
    void setPanelActionEnabled(const QString &text, bool on) override;
    void setPanelActionVisible(const QString &text, bool on) override;
    void setSerialScanActionText(const QString &text) override;

private:
    QAction *action(WindowAction id) const { return actions[std::size_t(id)]; }

    QPointer<SequenceIntensityDialog> intensityDialog;
    QPointer<SequenceXOffsetDialog> xOffsetDialog;
    QPointer<TimeSeriesSettingPanel> timeSeriesPage;
    QPointer<MicroscopeWidget> stagePanel;
    QPointer<CollectEfficiencyPanel> efficiencyPanel;
    const ActionRows &actions;
};
