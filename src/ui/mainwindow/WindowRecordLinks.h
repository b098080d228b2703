#pragma once

#include "ui/plots/PlotPanelHost.h"
#include "ui/records/RecordPageHost.h"
#include "ui/tables/PointTableHost.h"

class CollectSettingWidget;
class DevicePanel;
class OperatePanel;
class PeakTableWidget;
class PointTableWidget;
class SlopeGraphWidget;
class TipSink;
class WidgetGray;
class WorkbenchState;
class colorWidget;

// What the record links cannot answer from the pages alone: the window's choice of plot, its scale
// modes and stage actions, the processing settings it was announced, and its commands the record
// page and the plots ask for.
class RecordLinksWindow
{
public:
    virtual ~RecordLinksWindow();

    // The spectrum plot of the current display mode.
    virtual VisualizePanel *visualizePanel() const = 0;
    // Applies the window's scale mode again (fit, custom without asking, or maximum).
    virtual void reapplyScaleMode() = 0;
    // One of the stage actions that map the hyperspectral image is checked.
    virtual bool mapStageActionChecked() = 0;
    // Asks for one rainbow-fill redraw a moment later.
    virtual void startFillPeakTimer() = 0;
    // The window's library commands on the record page's current record.
    virtual void addToDatabase() = 0;
    virtual bool librarySearch() = 0;
};

// The window's pages the links read, as the window holds them: each is read when asked, so a page
// made later, or gone and nulled, is seen as the window sees it.
struct WindowRecordPages
{
    DataSource *const &recordStore;
    DataSourcePanel *const &recordPanel;
    PeakTableWidget *const &peakTable;
    PointTableWidget *const &pointTable;
    OperatePanel *const &operatePanel;
    CollectSettingWidget *const &collectSettings;
    DevicePanel *const &devicePanel;
    colorWidget *const &colourPanel;
    WidgetGray *const &hyperspectralPage;
    SlopeGraphWidget *const &slopePage;
};

// The window's side of its record page, its spectrum plots and its point table: the hosts they are
// handed, answered from the window's pages and shared state. It owns the record store's plotter
// (RecordPageHost), so it lives as long as the window that made it.
class WindowRecordLinks final : public RecordPageHost, public PlotPanelHost, public PointTableHost
{
public:
    WindowRecordLinks(WorkbenchState &state, RecordLinksWindow &window, TipSink &tips, const WindowRecordPages &pages);
    ~WindowRecordLinks() override;

    // ---- what the plots ask of the window --------------------------------------------------
    void reapplyScaleMode() override;
    // The y-axis title of the current plot and the point table's columns.
    void setAxisTitles() override;
    // The quantity of the running mode's view of this kind (SpectrumPlotterHost).
    bool shownQuantity(int dataKind, ListQuantity *quantity) const override;
    void quantityDrawn(QCustomPlot *plot, const ListQuantity &quantity) override;
    QVector<double> firstRecordXAxis() override;
    void setCurrentPointIndex(int index) override;
    void showPointValues(const QStringList &names, const QVector<double> &keys, const QVector<double> &keys2,
                         const QVector<double> &values) override;
    QVector<PeakRecord> peaks() override;
    void showPeakInfo(double wavelength, double ramanShift, double widthNm, double widthCm) override;
    bool mapStageActionChecked() override;
    void buildGrayImage(double x) override;
    void showSlopeAtWavelength(double x) override;
    void startFillPeakTimer() override;
    // ---- what the point table reads of the window ----------------------------------------
    VisualizePanel *currentPlotPanel() const override;

    // ---- what the record page reads of the window -------------------------------------
    DataSource *recordStore() override;
    DataSourcePanel *recordPanel() override;
    PeakMarkingControls *peakControls() override;
    // What the processing settings panel announced last (the defaults before); the record
    // preprocessing and the import run with it.
    ProcessingSettings processingSettings() const override;
    void announceProcessingChain(const ProcessingChainSettings &chain) { announced.chain = chain; }
    void correctSmoothLambda(const QString &text) override;
    QString centreWavelengthText() const override;
    bool exportRounding(int *mode) const override;
    bool exportClip(double *start, double *end) const override;
    void resetCurrentPlotItems() override;
    int currentDisplayMode() const override;
    int currentPlotScaleMode() const override;
    QUuid liveRecordId() const override;
    int currentRunningMode() const override;
    int chosenRunningMode() const override;
    bool wideRangeDevice() const override;
    void setSaveFileName(const QString &fileName) override;
    void showNotice(const QString &text, int ms) override;
    bool absorbanceDisplayed() const override;
    QVector<double> *ambientBackground() override;
    ColourResultPanel &colourResultPanel() override;
    void addToDatabase() override;
    bool librarySearch() override;

private:
    // Titles the panel's intensity axis and the point table by the quantity its curves hold.
    void titleBy(VisualizePanel *panel, const ListQuantity &quantity);

    WorkbenchState *const workbench;
    RecordLinksWindow &window;
    TipSink &tips;
    const WindowRecordPages pages;
    ProcessingSettings announced;
};
