#pragma once

#include "colour/ColourResultPanel.h"
#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/plots/PeakMarkingControls.h"
#include "processing/ProcessingChainSettings.h"
#include "ui/records/RecordPageHost.h"
#include "ScriptedPrompter.h"
#include "ui/plots/SpectrumPlotter.h"
#include "TestSupport.h"
#include "app/WorkbenchState.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QStringList>
#include "ui/plots/QcpInclude.h"

#include <functional>
#include <memory>

// The peak table's side for the marking: switches as plain values, calls counted.
class FakeControls : public PeakMarkingControls
{
public:
    bool isPeakMarkingChecked() const override { return marking; }
    bool isSnrSelected() const override { return snrSelected; }
    QString snrText() const override { return snr; }
    QString minPeakText() const override { return minPeak; }
    bool isDynamicPeakChecked() const override { return dynamic; }
    void updatePeakTable(QVector<PeakRecord> peaks) override
    {
        ++tableUpdates;
        lastPeaks = peaks;
    }
    void showDynamicPeakInfo(double centre, double position, double intensity, double fwhm, double width10,
                             double fs) override
    {
        ++dynamicCalls;
        shown = {centre, position, intensity, fwhm, width10, fs};
    }

    bool marking = true;
    bool snrSelected = true;
    QString snr = "10";
    QString minPeak = "0";
    bool dynamic = true;
    int tableUpdates = 0;
    int dynamicCalls = 0;
    QVector<PeakRecord> lastPeaks;
    QVector<double> shown;
};

// The window side of the record page for tests: a bare offscreen plot of fixed size, the store,
// and the window's state as plain values.
class RecordTestHost : public RecordPageHost
{
public:
    RecordTestHost()
    {
        plot.resize(1200, 800);
        workbench.setDisplayMode(3);
        // As the window: the workbench follows the settings' x-axis type.
        ConfigManager::getInstance()->keepXAxisType(workbench);
        spectrumPlotter();
    }
    ~RecordTestHost() override { releaseSpectrumPlotter(); }

    DataSource *recordStore() override { return &store; }
    DataSourcePanel *recordPanel() override { return panel; }
    PeakMarkingControls *peakControls() override { return controls; }
    QCustomPlot *currentPlot() override { return &plot; }
    void resetCurrentPlotItems() override
    {
        ++itemResets;
        plot.clearItems();
        if (onReset)
            onReset();
    }
    int currentDisplayMode() const override { return workbench.displayMode(); }
    int currentPlotScaleMode() const override { return scaleMode; }
    QUuid liveRecordId() const override { return liveId; }
    int currentRunningMode() const override { return runningMode; }
    int chosenRunningMode() const override { return runningMode; }
    bool wideRangeDevice() const override { return wideRange; }
    void startFillPeakTimer() override { ++fillPeakStarts; }
    void setSaveFileName(const QString &fileName) override { saveFileName = fileName; }
    ProcessingSettings processingSettings() const override { return processing; }
    // As the window does: the settings panel's field changes, and the value it announces with it.
    void correctSmoothLambda(const QString &text) override
    {
        correctedLambdaTexts.append(text);
        processing.chain.smoothLambda = text.toDouble();
    }
    QString centreWavelengthText() const override { return centreWavelength; }
    bool exportRounding(int *mode) const override
    {
        *mode = roundingMode;
        return roundingEnabled;
    }
    bool exportClip(double *start, double *end) const override
    {
        *start = clipStart;
        *end = clipEnd;
        return clipEnabled;
    }
    void showNotice(const QString &text, int ms) override
    {
        notices.append(text);
        noticeDurations.append(ms);
    }
    bool absorbanceDisplayed() const override { return absorbance; }
    QVector<double> *ambientBackground() override { return hasAmbientBackground ? &ambient : nullptr; }
    ColourResultPanel &colourResultPanel() override { return colours ? *colours : ColourResultPanel::none(); }
    void addToDatabase() override { ++libraryAdds; }
    bool librarySearch() override
    {
        ++librarySearches;
        return false;
    }

    // The window's state the store reads its display mode from (processed unless a test changes it).
    WorkbenchState workbench;
    DataSource store{workbench};
    QCustomPlot plot;
    DataSourcePanel *panel = nullptr;
    PeakMarkingControls *controls = nullptr;
    // The colour panel the record page evaluates on (none when null).
    ColourResultPanel *colours = nullptr;
    // The processing settings the window last had from its settings panel.
    ProcessingSettings processing;
    QStringList correctedLambdaTexts;
    QString centreWavelength;
    bool roundingEnabled = false;
    bool clipEnabled = false;
    double clipStart = 0.0;
    double clipEnd = 4096.0;
    int roundingMode = 0;
    int scaleMode = 1;
    QUuid liveId = QUuid::createUuid();
    int runningMode = 0;
    bool wideRange = false;
    int fillPeakStarts = 0;
    int itemResets = 0;
    QString saveFileName;
    QStringList notices;
    QList<int> noticeDurations;
    std::function<void()> onReset;
    // What the record commands hand to the window.
    bool absorbance = false;
    bool hasAmbientBackground = true;
    QVector<double> ambient;
    int libraryAdds = 0;
    int librarySearches = 0;
};

// Settings in a fresh private data folder, a scripted prompter, a host and its record page.
class RecordPageFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = TestSupport::makeTempDir("recordpage");
        qputenv("XDG_DATA_HOME", (root + "/data").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (root + "/config").toLocal8Bit());
        ConfigManager::resetInstance();
        Prompter::setInstance(&prompter);
        host = std::make_unique<RecordTestHost>();
        panel = new DataSourcePanel(host.get());
        host->panel = panel;
    }
    void TearDown() override
    {
        host->panel = nullptr;
        delete panel;
        host.reset();
        Prompter::setInstance(nullptr);
        ConfigManager::resetInstance();
    }

    // The live record, committed as the main window does at start-up.
    void commitLive(const SpectrumArraySet &arrays = SpectrumArraySet())
    {
        SpectrumRecord live;
        live[RecordKey::Name] = QString::fromUtf8("采集图谱");
        live[RecordKey::PlotColor] = QColor(Qt::blue);
        live[RecordKey::Id] = host->liveId;
        host->store.setLastAcquisition(arrays, live);
        panel->commitLastAcquisition();
    }

    // A record with n points: x ascending from x0 by dx on every axis, y from the function.
    static SpectrumArraySet makeArrays(int n, double x0, double dx, const std::function<double(int)> &y)
    {
        SpectrumArraySet a;
        for (int i = 0; i < n; ++i) {
            const double x = x0 + dx * i;
            a.wavelengths.append(x);
            a.processedWavelengths.append(x);
            a.ramanShifts.append(x);
            a.processedRamanShifts.append(x);
            a.wavenumbers.append(1e7 / x);
            a.processedWavenumbers.append(1e7 / x);
            a.rawSpectra.append(y(i) + 100.0);
            a.darkSpectra.append(100.0);
            a.darkSubtractedSpectra.append(y(i));
            a.resampledSpectra.append(y(i));
            a.resampledDarkSpectra.append(100.0);
            a.processedSpectra.append(y(i));
        }
        return a;
    }

    static SpectrumRecord makeRecord(const QString &name, const QVariant &colour = QColor(Qt::red))
    {
        SpectrumRecord r;
        r[RecordKey::Id] = QUuid::createUuid();
        r[RecordKey::Name] = name;
        if (colour.isValid())
            r[RecordKey::PlotColor] = colour;
        r[RecordKey::LaserLevel] = "300";
        r[RecordKey::IntgrTime] = "100";
        return r;
    }

    // Stores the record with its item, as imports do.
    QUuid addRecord(const SpectrumArraySet &arrays, const SpectrumRecord &record, bool checked = false)
    {
        host->store.append(arrays, record);
        panel->addSpectrumItem(record, checked);
        return record.value(RecordKey::Id).toUuid();
    }

    QStringList graphNames() const
    {
        QStringList names;
        for (int i = 0; i < host->plot.graphCount(); ++i)
            names << host->plot.graph(i)->name();
        return names;
    }

    QString root;
    ScriptedPrompter prompter;
    std::unique_ptr<RecordTestHost> host;
    DataSourcePanel *panel = nullptr;
};
