#pragma once

// The window's pages as the device panel's processing pipelines see them in tests: a real record
// store, record page and plot; the automatic-processing panel as plain settings; the follow-up
// pages record what they are asked.
#include "ChildWidget.h"
#include "DevicePanelProbe.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/devicepanel/MeasurementHosts.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "PanelHookHosts.h"
#include "processing/ProcessingChainSettings.h"
#include "app/WorkbenchState.h"
#include "ui/records/RecordPageHost.h"

#include "ui/plots/QcpInclude.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalBlocker>
#include <QStringList>
#include <QUuid>

#include <memory>

// The window as the record page sees it: one store, one plot, processed display.
class PageHost : public RecordPageHost
{
public:
    PageHost() { spectrumPlotter(); }
    ~PageHost() override { releaseSpectrumPlotter(); }
    DataSource *recordStore() override { return &store; }
    DataSourcePanel *recordPanel() override { return panel; }
    PeakMarkingControls *peakControls() override { return nullptr; }
    QCustomPlot *currentPlot() override { return &plot; }
    void resetCurrentPlotItems() override {}
    int currentDisplayMode() const override { return 3; }
    int currentPlotScaleMode() const override { return 2; }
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

    DataSource store;
    DataSourcePanel *panel = nullptr;
    QCustomPlot plot;
    QUuid live = QUuid::createUuid();
};

// The automatic-processing panel as plain settings, handed to the device panel before each
// frame as the panel sends them on a change; a corrected smoothing window lands in its field.
class ChainPanel
{
public:
    void setSmoothLambdaText(const QString &text)
    {
        settings.smoothLambda = text.toDouble();
        lambdaText = text;
    }
    ProcessingChainSettings settings;
    QString lambdaText;
};

// The window's pages for the pipeline: real store, page and plot; the follow-up pages record
// (one list of calls over every neighbour, in the order the panel made them).
class PipelineHost : public MeasurementRecordHost,
                     public MeasurementViewHost,
                     public MeasurementSequenceHost,
                     public MeasurementScanHost,
                     public MeasurementCalibrationHost
{
public:
    PageHost *page = nullptr;
    ChainPanel chain;
    // The panel's other neighbours.
    PanelHooks hooks;
    PanelHookHosts hookHosts{hooks};
    bool absorbance = false;
    bool timeSeries = false;
    bool accumulate = false;
    bool firstSample = true;
    bool client = false;
    int runCounter = 1;
    QString periodPath;
    ScanPointInfo point;
    QStringList calls;

    // The window's display mode (3 processed unless a test shows another view).
    int display = 3;
    int displayMode() const override { return display; }
    bool absorbanceChecked() const override { return absorbance; }
    QString periodSavePath() const override { return periodPath; }
    DataSource *recordStore() override { return &page->store; }
    DataSourcePanel *recordPanel() override { return page->panel; }
    SpectrumPlotter *spectrumPlotter() override { return &page->spectrumPlotter(); }
    bool timeSeriesRecording() const override { return timeSeries; }
    void appendTimeSeriesSample() override { calls << "timeSeries"; }
    int periodRunCounter() const override { return runCounter; }
    void restartPeriodTimer(bool immediate) override { calls << QString("restart %1").arg(immediate); }
    bool sequenceAccumulates(int) const override { return accumulate; }
    void appendSequenceSpectrum(int state, const QVector<double> &y) override
    {
        calls << QString("keep %1 %2").arg(state).arg(y.size());
    }
    bool sequenceFirstSample(int) const override { return firstSample; }
    void scheduleNextSequenceSample(int state) override { calls << QString("next %1").arg(state); }
    ScanPointInfo scanPoint() const override { return point; }
    bool remoteClient() const override { return client; }
    void hyperPointCollected() override { calls << "hyperPoint"; }
    bool peakMarkingChecked() const override { return peakMarking; }
    int ramanCalibrationStandard() const override { return calibrationStandard; }
    void runRamanCalibration() override
    {
        calls << QString("calibration %1").arg(calibrationStandard);
        calibrationStandard = 0;
        // As the window does: the calibration no longer waits for a frame.
        if (state)
            state->setRamanCalibrationStandard(0);
    }
    void showCalibrationData(const QVector<double> &x, const QVector<double> &) override
    {
        calls << QString("calibrationData %1").arg(x.size());
    }

    bool peakMarking = false;
    int calibrationStandard = 0;
    // The panel's workbench, which carries the window's choices to its frames.
    WorkbenchState *state = nullptr;
};

// The files below a folder (relative paths, sorted) and the non-empty lines of a file.
inline QStringList pipelineFilesUnder(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

inline QStringList pipelineLinesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// The record page with its panel and plot, the window's pages pointing at it, and a device panel
// on them that reads the live record from the store and integrates for 100 ms.
inline std::unique_ptr<DevicePanel> openPipeline(std::unique_ptr<PageHost> &page, PipelineHost &host)
{
    page = std::make_unique<PageHost>();
    page->plot.resize(800, 600);
    page->panel = new DataSourcePanel(page.get(), nullptr);
    host.page = page.get();
    auto panel = std::make_unique<DevicePanel>();
    panel->skipStartupScan();
    panel->setMeasurementHosts(MeasurementHosts::of(host));
    host.hookHosts.install(*panel);
    // The window's choices reach the frames through the workbench, as the window sets them.
    host.state = &panel->workbenchState();
    host.state->setLastAcquisitionId(page->live);
    host.state->setDisplayMode(host.display);
    DevicePanelProbe::setIntegrationTimeInForce(*panel, 100000);
    ChainPanel *chain = &host.chain;
    DevicePanel *shownPanel = panel.get();
    QObject::connect(shownPanel, &DevicePanel::smoothLambdaCorrected, shownPanel, [chain, shownPanel](const QString &text) {
        chain->setSmoothLambdaText(text);
        shownPanel->setChainSettings(chain->settings);
    });
    return panel;
}

// The one listed device, chosen without the panel reacting to the choice.
inline void choosePipelineDevice(DevicePanel &panel, const QString &key)
{
    const QSignalBlocker blocker(childNamed<NoWheelComboBox>(panel, "deviceCombo"));
    childNamed<NoWheelComboBox>(panel, "deviceCombo")->addItem(key);
    childNamed<NoWheelComboBox>(panel, "deviceCombo")->setCurrentIndex(0);
}

// The device panel first, then the record page it drew on.
inline void closePipeline(std::unique_ptr<DevicePanel> &panel, std::unique_ptr<PageHost> &page)
{
    panel.reset();
    delete page->panel;
    page.reset();
}
