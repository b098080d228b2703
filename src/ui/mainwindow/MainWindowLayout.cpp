// The central area of the window: the side pages, the plot tabs, the display and scale modes and
// what the spectrum plots ask of the window.
#include "ui/mainwindow/MainWindow.h"
#include "app/AppPaths.h"
#include "ui/mainwindow/wiring/WindowCameraHost.h"
#include "measurement/RadiometryResultHook.h"

#include "ui/library/AddToBaseDialog.h"
#include "ui/imaging/CameraSettingsWidget.h"
#include "ui/imaging/CameraGroup.h"
#include "ui/imaging/CameraPreview.h"
#include "ui/imaging/CameraStandardization.h"
#include "ui/acquisition/CollectEfficiencyPanel.h"
#include "ui/mainwindow/WindowAcquisitionSink.h"
#include "ui/mainwindow/WindowImages.h"
#include "ui/mainwindow/wiring/WindowMeasurementHost.h"
#include "ui/mainwindow/wiring/WindowSearchHost.h"
#include "ui/mainwindow/wiring/WindowLibraryBrowserHost.h"
#include "ui/library/ViewDatabaseWidget.h"
#include "ui/library/DatabasePanel.h"
#include "ui/processing/CollectSettingWidget.h"
#include "ui/colour/colorWidget.h"
#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "library/DbManager.h"
#include "library/LibraryNetworkViews.h"
#include "acquisition/CollectThread.h"
#include "ui/devicepanel/DevicePanel.h"
#include "measurement/MeasurementHub.h"
#include "measurement/MeasurementStack.h"
#include "ui/acquisition/ExternalTriggerSettingsDialog.h"
#include "ui/acquisition/PeriodCollectWidget.h"
#include "acquisition/Fastsave.h"
#include "ui/fileformats/FileReaderManager.h"
#include "ui/filters/FilterDialog.h"
#include "measurement/AcquisitionThreadHost.h"
#include "ui/calibration/NewRadioCalibration.h"
#include "ui/calibration/NonlinearCalibrationDataManager.h"
#include "ui/mainwindow/wiring/WindowNonlinearCalibrationHost.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "ui/tables/PeakTableWidget.h"
#include "ui/accessories/PinControlWidget.h"
#include "ui/plots/PlotMath.h"
#include "ui/plots/PlotSettingWidget.h"
#include "ui/quantitative/PlsLearnDlg.h"
#include "ui/quantitative/PlsPred.h"
#include "colour/radiometry/RadiaResultServer.h"
#include "ui/colour/RadiationCoef.h"
#include "remote/RemoteManager.h"
#include "ui/tables/PointTableWidget.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/SideTabWidget.h"
#include "ui/mainwindow/RunningModeTable.h"
#include "ui/identification/SearchResultWidget.h"
#include "ui/timeseries/SequencePlot.h"
#include "processing/SpectrumNormalization.h"
#include "ui/mainwindow/OperatePanel.h"
#include "ui/quantitative/PCAWidget.h"
#include "ui/widgets/PageScrollArea.h"
#include "ui/widgets/SidePagesSplitter.h"
#include "ui/imaging/MicroscopeWidget.h"
#include "ui/imaging/SlopeGraphWidget.h"
#include "ui/imaging/WidgetGray.h"
#include "ui/mainwindow/wiring/WindowAddToLibraryHost.h"
#include "ui/mainwindow/wiring/WindowHyperspectralMapHost.h"
#include "ui/mainwindow/wiring/WindowMicroscopeHost.h"
#include "ui/colour/TcpServerRadia.h"
#include "ui/timeseries/TimeSeriesSettingPanel.h"
#include "ui/timeseries/TimeSequenceDialog.h"
#include "ui/mainwindow/wiring/WindowDeviceHosts.h"
#include "ui/mainwindow/wiring/WindowDevicePeriodHost.h"
#include "imaging/camera/ToupCameraThread.h"
#include "ui/identification/TrainWidget.h"
#include "ui/plots/VisualizePanel.h"
#include "ui/mainwindow/wiring/WindowPeriodHost.h"
#include "ui/mainwindow/wiring/WindowRadiometryHost.h"
#include "ui/mainwindow/wiring/WindowSequenceHost.h"
#include "ui/mainwindow/wiring/WindowSlopeHost.h"
#include "ui/mainwindow/wiring/WindowSemiQuantitativeHost.h"
#include "ui/quantitative/WidgetSemiQuantitative.h"
#include "app/WorkbenchState.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

// The live intensities of a display mode.
QVector<double> liveIntensities(const SpectrumArraySet &live, int displayMode)
{
    if (displayMode == DISPLAY_RAW)
        return live.rawSpectra;
    if (displayMode == DISPLAY_DARK_SUBTRACTED)
        return live.darkSubtractedSpectra;
    return live.processedSpectra;
}

// A spectrum-type plot page: no parent, its title, its panel type, preferred size.
template<typename Page>
void preparePlotPage(Page *page, const QString &title, int type)
{
    page->setWindowTitle(title);
    page->setProperty("poltPanelType", type);
    page->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// The colour panel names the record page's current item.
class WindowColourHost : public ColourPanelHost
{
public:
    // recordPage: the window's, as it is at each call.
    explicit WindowColourHost(DataSourcePanel *const &recordPage) : recordPage(recordPage) {}
    QString currentRecordName() const override
    {
        return recordPage ? recordPage->getCurrentItemText() : QString();
    }

private:
    DataSourcePanel *const &recordPage;
};
}

AddToBaseDialog *MainWindow::libraryEntryDialog()
{
    // Hidden until a record is added: made then, not with the window.
    if (!ui.libraryEntry)
        ui.libraryEntry = new AddToBaseDialog(*hosts.addToLibraryHost, *workbench, this);
    return ui.libraryEntry;
}

NonlinearCalibrationDataManager *MainWindow::nonlinearityPage()
{
    // A plot page only on request: made then, not with the window.
    if (!ui.nonlinearPage) {
        if (!hosts.nonlinearCalibrationHost)
            hosts.nonlinearCalibrationHost = std::make_unique<WindowNonlinearCalibrationHost>(*workbench);
        ui.nonlinearPage = new NonlinearCalibrationDataManager(ui.devicePanel->session().spectrometers(), *hosts.nonlinearCalibrationHost, nullptr);
        preparePlotPage(ui.nonlinearPage, tr("非线性校准"), PLOT_PANEL_NONLINEAR);
        // Its sweep's rows reflow in a narrow plot tab and get taller: the page scrolls down
        // rather than making the window taller than the screen.
        scrollPageContents(ui.nonlinearPage);
    }
    return ui.nonlinearPage;
}

void MainWindow::initWidgets()
{
    // 1. The slope page.
    hosts.slopeHost = std::make_unique<WindowSlopeHost>(*workbench, *this, *this, *links, *sampleStage);
    ui.slopeGraphWidget = new SlopeGraphWidget(hosts.slopeHost->hosts(), this);

    // 2. The plot pages.
    ui.rawPlotPanel = new VisualizePanel(nullptr);
    ui.darkPlotPanel = new VisualizePanel(nullptr);
    ui.processedPlotPanel = new VisualizePanel(nullptr);
    preparePlotPage(ui.rawPlotPanel, tr("原始谱图"), PLOT_PANEL_RAW);
    preparePlotPage(ui.darkPlotPanel, tr("扣除背景"), PLOT_PANEL_DARK_SUBTRACTED);
    preparePlotPage(ui.processedPlotPanel, tr("处理后谱图"), PLOT_PANEL_PROCESSED);
    for (VisualizePanel *panel : {ui.rawPlotPanel, ui.darkPlotPanel, ui.processedPlotPanel})
        panel->setHost(links.get());
    ui.collectEfficiencyPanel = new CollectEfficiencyPanel(nullptr);
    pageLinks->setEfficiencyPanel(ui.collectEfficiencyPanel);
    preparePlotPage(ui.collectEfficiencyPanel, tr("谱图采集效率"), PLOT_PANEL_EFFICIENCY);
    ui.sequencePlot = new SequencePlot(nullptr);
    preparePlotPage(ui.sequencePlot, tr("时序图"), PLOT_PANEL_TIME_SERIES);

    // 3. The side pages; a page that already exists keeps its object.
    if (!ui.peakTableWidget)
        ui.peakTableWidget = new PeakTableWidget(links.get(), this);
    ui.peakTableWidget->setMinimumWidth(170);
    if (!ui.colorPanel) {
        hosts.colourHost = std::make_unique<WindowColourHost>(ui.dataSourcePanel);
        ui.colorPanel = new colorWidget(*hosts.colourHost);
    }
    ui.colorPanel->setMinimumWidth(200);
    // The library panel is the window's but has no place in it: it stays hidden, and the search
    // panel's "匹配结果" request switches its tab.
    if (!ui.libraryBrowserHost)
        ui.libraryBrowserHost = std::make_unique<WindowLibraryBrowserHost>(*workbench, *links, *ui.fileReader, *this, *this,
                                                                          *this, *this);
    ui.databasePanel = new DatabasePanel(ui.libraryBrowserHost->hosts(), searchPanelHost().hosts(), *this,
                                      workbench->runningMode(), this);
    searchPanelHost().setLibraryPanel(*ui.databasePanel);
    ui.databasePanel->setMinimumWidth(260);
    ui.databasePanel->hide();
    // The operations page makes the one radiometric calibration panel of the process in its
    // group "辐射测量".
    if (!ui.radiometryHost)
        ui.radiometryHost = std::make_unique<WindowRadiometryHost>(*workbench, *this, *this, *links);
    // The device panel before the pages that are handed its session's spectrometers.
    if (!ui.devicePanel)
        ui.devicePanel = new DevicePanel(*workbench, *measurement, this);
    ui.operatePanel = new OperatePanel(*ui.devicePanel, ui.radiometryHost.get(), *links, *this, *workbench, this);
    ui.operatePanel->setMinimumWidth(260);
    ui.pcaWidget = new PCAWidget(links.get(), this);
    ui.pcaWidget->setMinimumWidth(260);
    ui.trainWidget = new TrainWidget(searchPanelHost(), this, this);
    ui.trainWidget->setMinimumWidth(260);
    if (!ui.dataSourcePanel)
        ui.dataSourcePanel = new DataSourcePanel(links.get(), this);
    ui.viewDatabaseWidget = new ViewDatabaseWidget(ui.libraryBrowserHost->hosts(), *this, this);
    ui.devicePanel->setMinimumWidth(280);
    ui.radiometryHost->attachDevicePanel(*ui.devicePanel);
    hosts.slopeHost->setDevicePanel(ui.devicePanel);
    searchPanelHost().setDevicePanel(*ui.devicePanel);
    ui.libraryBrowserHost->setDevicePanel(*ui.devicePanel);
    // The library dialog's host, once the device panel and the library browser it reads exist.
    hosts.addToLibraryHost = std::make_unique<WindowAddToLibraryHost>(*this, *ui.fileReaderHost, *ui.devicePanel, *links,
                                                                *ui.viewDatabaseWidget);
    WindowAcquisitionValues values;
    // The efficiency page plots the read time of every spectrum (through the export host) and the
    // blocks of bus times of a super-speed run (through the acquisition sink).
    hosts.acquisitionSink = std::make_unique<WindowAcquisitionSink>(status, ui.collectEfficiencyPanel);
    values.sink = hosts.acquisitionSink.get();
    ui.devicePanel->session().threadInputs().setWindowValues(values);
    connect(ui.devicePanel, &DevicePanel::spectrometersListed, this, [this](const QStringList &, bool) {
        for (QAction *action : {action(WindowAction::darkCollectAct), action(WindowAction::lightCollectAct),
                                action(WindowAction::signalDarkCollectAct)})
            if (action)
                action->setEnabled(true);
    });
    connect(ui.devicePanel, &DevicePanel::collectProgress, this, [this](int percent, int seconds) {
        updateProgress(percent);
        status.showSecondsLeft(seconds);
    });
    hosts.sequenceHost = std::make_unique<WindowSequenceHost>(*workbench, *ui.devicePanel, *links, *this);
    TimeSequenceNeighbours sequenceNeighbours;
    sequenceNeighbours.state = workbench;
    sequenceNeighbours.device = hosts.sequenceHost.get();
    sequenceNeighbours.window = hosts.sequenceHost.get();
    sequenceNeighbours.periodPage = hosts.sequenceHost.get();
    ui.sequenceIntensityDialog = new SequenceIntensityDialog(sequenceNeighbours, ui.sequencePlot, this);
    ui.sequenceXOffsetDialog = new SequenceXOffsetDialog(sequenceNeighbours, ui.sequencePlot, this);
    pageLinks->setSequenceDialogs(ui.sequenceIntensityDialog, ui.sequenceXOffsetDialog);
    TimeSeriesPanelHost timeSeriesHost;
    timeSeriesHost.window = hosts.sequenceHost.get();
    timeSeriesHost.state = workbench;
    ui.timeSeriesSettingPanel = new TimeSeriesSettingPanel(ui.devicePanel->session().spectrometers(), timeSeriesHost,
                                                           ui.sequencePlot, this);
    pageLinks->setTimeSeriesPage(ui.timeSeriesSettingPanel);
    ui.sequencePlot->setTimeExtentSource(ui.timeSeriesSettingPanel);
    ui.plsLearnDlg = new PlsLearnDlg(this, ui.fileReader.get());
    ui.plsPred = new PlsPred(this, ui.fileReader.get());
    ui.externalTriggerSettingsDialog = new ExternalTriggerSettingsDialog(ui.devicePanel->session().spectrometers(), *workbench, this);
    if (!ui.pinControlWidget)
        ui.pinControlWidget = new PinControlWidget(ui.devicePanel->session().spectrometers(), this, this);
    // The filter state is not cleared under a running acquisition.
    ui.filterDialog = new FilterDialog(*workbench, ui.devicePanel->liveFilter(), nullptr);
    // The page's absorbance and the filter switches reach the frames' settings when they change.
    MeasurementStack &frames = ui.devicePanel->measurementStack();
    connect(ui.operatePanel, &OperatePanel::absorbanceShownChanged, &frames, &MeasurementStack::setAbsorbanceShown);
    frames.setAbsorbanceShown(ui.operatePanel->absorbanceShown());
    connect(ui.filterDialog, &FilterDialog::liveFilterSwitchesChanged, &frames, &MeasurementStack::setLiveFilterSwitches);
    frames.setLiveFilterSwitches(ui.filterDialog->liveFilterSwitches());
    hosts.deviceExportHost = std::make_unique<WindowDeviceExportHost>(*workbench, ui.filterDialog, ui.colorPanel, *pageLinks);
    ui.devicePanel->setExportHost(hosts.deviceExportHost.get());
    installDevicePanelFiles();
    // The measurement processing stores, draws and follows up through the window's pages.
    hosts.measurementHost = std::make_unique<WindowMeasurementHost>(*workbench, *links, *pageLinks, *pageLinks, *this, *remoteLink);
    ui.devicePanel->setMeasurementHosts(MeasurementHosts::of(*hosts.measurementHost));
    // The camera's small preview lives in the stage panel's camera group; the field-of-view
    // window applies its values to it (and to the big window's preview once that exists).
    hosts.cameraHost = std::make_unique<WindowCameraHost>();
    if (!ui.cameraGroup)
        ui.cameraGroup = new CameraGroup(microscopeCamera.get(), nullptr);
    hosts.cameraHost->setSmallPreview(ui.cameraGroup->preview());
    if (!ui.cameraStandardization)
        ui.cameraStandardization = new CameraStandardization(
            *hosts.cameraHost, AppPaths::applicationDir() + "/" + ObjectiveLensTable::fileName, nullptr);
    hosts.cameraHost->setStandardization(ui.cameraStandardization);
    microscopeCamera->setSnapshotHost(hosts.cameraHost.get());
    // The frame size of each camera opened shapes both previews.
    connect(microscopeCamera.get(), &ToupCameraThread::frameSizeKnown, ui.cameraGroup, [](int width, int height) {
        CameraPreview::setFrameSize(width, height);
        BigWindowCameraPreview::setFrameSize(width, height);
    });
    if (!ui.cameraSettingsWidget)
        ui.cameraSettingsWidget = new CameraSettingsWidget(microscopeCamera.get());
    // Each opening of the camera loads the stored settings into the dialog and applies them.
    microscopeCamera->setSettingsHost(ui.cameraSettingsWidget);
    microscopeCamera->setStage(sampleStage.get());
    ui.plotSettingWidget = new PlotSettingWidget(nullptr);
    ui.radiationCoef = new RadiationCoef(nullptr);
    ui.radiationCoef->setMinimumWidth(280);
    connectColourAndRadiometry();
    if (!ui.collectSettingWidget)
        ui.collectSettingWidget = new CollectSettingWidget(*workbench, this);
    ui.collectSettingWidget->setMinimumWidth(260);
    searchPanelHost().setProcessingPage(*ui.collectSettingWidget);
    // The acquisition pipeline works with what the controls show: the panel sends its settings
    // on every change and the device panel hands them on for the next frame; an even
    // Savitzky-Golay window the pipeline met is corrected in the panel's field.
    connect(ui.collectSettingWidget, &CollectSettingWidget::processingSettingsChanged, ui.devicePanel,
            &DevicePanel::setChainSettings);
    connect(ui.devicePanel, &DevicePanel::smoothLambdaCorrected, ui.collectSettingWidget,
            &CollectSettingWidget::setSmoothLambdaText);
    // The record preprocessing and the import run with the value last announced.
    connect(ui.collectSettingWidget, &CollectSettingWidget::processingSettingsChanged, this,
            [this](const ProcessingChainSettings &chain) { links->announceProcessingChain(chain); });
    const ProcessingChainSettings chain = ui.collectSettingWidget->processingSettings();
    links->announceProcessingChain(chain);
    ui.devicePanel->setChainSettings(chain);
    if (!hosts.periodHost)
        hosts.periodHost = std::make_unique<WindowPeriodHost>(*workbench, *ui.devicePanel, *this, *this, *this, status);
    ui.periodCollectWidget = new PeriodCollectWidget(ui.devicePanel->session().spectrometers(), *hosts.periodHost, *hosts.periodHost, this);
    ui.periodCollectWidget->setMinimumWidth(260);
    hosts.sequenceHost->setPeriodPage(*ui.periodCollectWidget);
    hosts.measurementHost->setPeriodPage(*ui.periodCollectWidget);
    installPeriodPage();
    hosts.semiQuantitativeHost = std::make_unique<WindowSemiQuantitativeHost>(*workbench, *this, *links);
    ui.widgetSemiQuantitative = new WidgetSemiQuantitative(*hosts.semiQuantitativeHost, ui.fileReader.get(), this);
    ui.widgetSemiQuantitative->setObjectName(QStringLiteral("widgetSemiQuantitative"));
    ui.microscopeHost = std::make_unique<WindowMicroscopeHost>(*workbench, *this, *this, *links, *remoteLink,
                                                            *sampleStage, *microscopeCamera);
    ui.microscopeHost->setDevicePanel(ui.devicePanel);
    ui.microscopeHost->setPeriodPage(ui.periodCollectWidget);
    ui.microscopeHost->setSlopePage(ui.slopeGraphWidget);
    ui.microscopeHost->setCameraGroup(ui.cameraGroup);
    ui.microscopeWidget = new MicroscopeWidget(ui.microscopeHost->hosts(), *sampleStage, this);
    pageLinks->setStagePanel(ui.microscopeWidget);
    ui.microscopeWidget->setMinimumWidth(320);
    ui.microscopeWidget->placeCameraGroup(ui.cameraGroup);
    ui.microscopeHost->setStagePanel(ui.microscopeWidget);
    hosts.slopeHost->setStagePanel(ui.microscopeWidget);
    hosts.cameraHost->setStagePanel(ui.microscopeWidget);
    // The controlled instance ended the scan it ran for us: our stop, or its own refusal.
    connect(remoteLink.get(), &RemoteManager::hyperspectralCollectStoped, ui.microscopeWidget,
            &MicroscopeWidget::remoteScanStopped);

    connect(ui.collectSettingWidget, &CollectSettingWidget::findPeakBoxDisableRequested, ui.peakTableWidget,
            &PeakTableWidget::setFindPeakBoxDisabled);
    connect(ui.collectSettingWidget, &CollectSettingWidget::previewSingleRequested, ui.dataSourcePanel,
            &DataSourcePanel::preHandlingSingleMenu);
    connect(ui.collectSettingWidget, &CollectSettingWidget::previewAllRequested, ui.dataSourcePanel,
            &DataSourcePanel::preHandlingAllMenu);

    // 4. Left tabs.
    ui.leftTabWidget = new SideTabWidget(this);
    ui.leftTabWidget->insertTab(0, ui.devicePanel, tr("设备"));
    ui.leftTabWidget->insertTab(1, ui.dataSourcePanel, tr("记录"));
    ui.leftTabWidget->insertTab(2, ui.timeSeriesSettingPanel, tr("时序"));
    ui.leftTabWidget->insertTab(3, ui.periodCollectWidget, tr("周期"));
    ui.leftTabWidget->insertTab(4, ui.collectSettingWidget, tr("数据处理"));
    ui.leftTabWidget->insertTab(5, ui.operatePanel, tr("透反辐"));
    ui.leftTabWidget->insertTab(6, ui.microscopeWidget, tr("显微镜"));
    setIconSize(QSize(15, 15));
    ui.leftTabWidget->setTabIcon(0, images->icon("original_reduce.png"));

    // 5. Point table, identification and hyperspectral pages.
    ui.pointTableWidget = new PointTableWidget(this, links.get(), this);
    if (!ui.searchResultWidget) {
        ui.searchResultWidget = new SearchResultWidget(searchPanelHost().hosts(),
                                                    workbench->runningMode() == RUNNING_MODE_REFLECTION ? 1 : 0, this);
        ui.searchResultWidget->registerForCloudSearch(*libraryViews);
    }
    ui.libraryBrowserHost->setSearchPanel(*ui.searchResultWidget);
    hosts.hyperspectralMapHost = std::make_unique<WindowHyperspectralMapHost>(*links);
    ui.widgetGray = new WidgetGray(this, hosts.hyperspectralMapHost.get());

    // 6. Right tabs.
    ui.rightTabWidget = new SideTabWidget(this);
    ui.libraryBrowserHost->setLibraryTab(*ui.rightTabWidget, *ui.viewDatabaseWidget);
    ui.rightTabWidget->addTab(ui.peakTableWidget, images->icon("peak.png"), tr("峰位"));
    ui.rightTabWidget->addTab(ui.pointTableWidget, tr("坐标"));
    ui.rightTabWidget->addTab(ui.pinControlWidget, tr("控制面板"));
    ui.rightTabWidget->addTab(ui.colorPanel, tr("颜色测量"));
    ui.rightTabWidget->addTab(ui.viewDatabaseWidget, tr("数据库"));
    ui.rightTabWidget->addTab(ui.searchResultWidget, tr("检测"));
    ui.rightTabWidget->addTab(ui.pcaWidget, tr("主成分"));
    ui.rightTabWidget->addTab(ui.slopeGraphWidget, tr("浓度"));
    ui.rightTabWidget->addTab(ui.widgetGray, tr("高光谱"));

    // A side page taller than the screen scrolls instead of making the window taller: the plot
    // between the side tabs stays the part that grows and shrinks with the window. Pages a mode
    // takes out of the tabs get this as well, for when a mode switch brings them back.
    for (QWidget *page : std::initializer_list<QWidget *>{
             ui.devicePanel, ui.dataSourcePanel, ui.timeSeriesSettingPanel, ui.periodCollectWidget, ui.collectSettingWidget,
             ui.operatePanel, ui.microscopeWidget, ui.peakTableWidget, ui.pointTableWidget, ui.pinControlWidget, ui.colorPanel,
             ui.viewDatabaseWidget, ui.searchResultWidget, ui.pcaWidget, ui.trainWidget, ui.slopeGraphWidget, ui.widgetGray,
             ui.radiationCoef})
        scrollPageContents(page);

    // 7. Plot tabs; the time series and the non-linearity pages come on demand.
    ui.plotTabWidget = new SideTabWidget(this);
    ui.plotTabWidget->addTab(ui.rawPlotPanel, images->icon("original.png"), tr("原始谱图"));
    ui.plotTabWidget->addTab(ui.darkPlotPanel, images->icon("original_reduce.png"), tr("扣除背景"));
    ui.plotTabWidget->addTab(ui.processedPlotPanel, images->icon("proceed.png"), tr("处理后谱图"));
    ui.plotTabWidget->addTab(ui.collectEfficiencyPanel, tr("谱图采集效率"));

    // A bar with more tabs than its side is wide scrolls, every title whole: the style would cut
    // the titles ("Proce", "Identifi") or make the side as wide as all its tabs, and a plain bar
    // shows the tabs at its edges in part ("Pe", "ords"), which the side bars leave out.
    for (QTabWidget *tabs : {ui.leftTabWidget, ui.plotTabWidget, ui.rightTabWidget}) {
        tabs->setElideMode(Qt::ElideNone);
        tabs->setUsesScrollButtons(true);
    }

    // 8. The splitter.
    ui.mainSplitter = new SidePagesSplitter(ui.leftTabWidget, ui.plotTabWidget, ui.rightTabWidget);
    setCentralWidget(ui.mainSplitter);

    // 9. The plot tab decides the display mode.
    connect(ui.plotTabWidget, &QTabWidget::currentChanged, this, &MainWindow::onCurrentPlotChanged);

    // 10. Curve and record selection in step, both ways, on all three plots. A unit chosen on
    // one plot shows on the others as well (the unit is one setting for all of them).
    for (VisualizePanel *panel : {ui.rawPlotPanel, ui.darkPlotPanel, ui.processedPlotPanel}) {
        connect(panel, &VisualizePanel::graphSelectedChange, ui.dataSourcePanel, &DataSourcePanel::setSelectItem);
        connect(ui.dataSourcePanel, &DataSourcePanel::itemSelectedChange, panel, &VisualizePanel::setGraphSelected);
        connect(panel, &VisualizePanel::viewModeChange, this, [this](int unit) {
            for (VisualizePanel *other : {ui.rawPlotPanel, ui.darkPlotPanel, ui.processedPlotPanel})
                other->showUnit(unit);
            // The peak table names its positions in the unit the plot shows.
            if (ui.peakTableWidget)
                ui.peakTableWidget->followAxisUnit();
        });
    }
}

namespace {
// In running mode 31 the flux panel computes every processed spectrum and shows it; the
// luminous flux goes on as the number its label shows. A spectrum it cannot compute yields no
// number (NaN) and nothing reaches the result server for it.
class WindowRadiometryResultHook : public RadiometryResultHook
{
public:
    explicit WindowRadiometryResultHook(RadiationCoef *panel) : panel(panel) {}
    double flux(const QVector<double> &result, const QVector<double> &wavelengths) override
    {
        if (!panel->calculateFlux(wavelengths, result))
            return std::numeric_limits<double>::quiet_NaN();
        bool ok = false;
        const double shown = panel->luminousFluxText().toDouble(&ok);
        return ok ? shown : std::numeric_limits<double>::quiet_NaN();
    }
    void sendResult(double peakWavelength, double flux) override
    {
        if (std::isfinite(flux))
            panel->server()->sendRadiaResult(peakWavelength, flux);
    }

private:
    RadiationCoef *panel;
};
} // namespace

void MainWindow::connectColourAndRadiometry()
{
    // In running mode 31 the flux panel computes every processed spectrum and shows it; the
    // luminous flux goes on as the number its label shows. A spectrum it cannot compute yields no
    // number (NaN) and nothing reaches the result server for it.
    hosts.radiometryResultHook = std::make_unique<WindowRadiometryResultHook>(ui.radiationCoef);
    ui.devicePanel->measurementHub().setRadiometryHook(hosts.radiometryResultHook.get());

    // A client's request starts a single acquisition as the toolbar's does.
    ui.radiationCoef->server()->protocol()->setRequestHost(dynamic_cast<RadiaRequestHost *>(ui.radiometryHost.get()));
}

VisualizePanel *MainWindow::visualizePanel() const
{
    if (workbench->displayMode() == DISPLAY_DARK_SUBTRACTED)
        return ui.darkPlotPanel;
    if (workbench->displayMode() == DISPLAY_PROCESSED)
        return ui.processedPlotPanel;
    return ui.rawPlotPanel;
}

// ---- display modes ---------------------------------------------------------------------------

void MainWindow::markDisplayIcons()
{
    if (!action(WindowAction::originalModeAct))
        return;
    const QStringList files = displayModeIcons(workbench->displayMode());
    QAction *actions[] = {action(WindowAction::originalModeAct), action(WindowAction::originalReduceDarkModeAct),
                          action(WindowAction::currentReduceDarkModeAct)};
    for (int i = 0; i < 3; ++i)
        actions[i]->setIcon(images->icon(files.at(i)));
}

void MainWindow::markScaleIcons()
{
    if (!action(WindowAction::maxDisplayAct))
        return;
    const QStringList files = scaleModeIcons(workbench->plotScaleMode());
    QAction *actions[] = {action(WindowAction::maxDisplayAct), action(WindowAction::fitDisplayAct),
                          action(WindowAction::xyDisplayAct)};
    for (int i = 0; i < 3; ++i)
        actions[i]->setIcon(images->icon(files.at(i)));
}


void MainWindow::switchDisplayMode(int mode)
{
    // The tab switch would run this slot a second time through onCurrentPlotChanged.
    {
        const QSignalBlocker blocker(ui.plotTabWidget);
        ui.plotTabWidget->setCurrentIndex(mode - 1);
    }
    ui.rightTabWidget->setVisible(true);
    if (mode == DISPLAY_RAW)
        ui.devicePanel->session().fastSave().setFastSaveSubtractBackground(0);
    else if (mode == DISPLAY_DARK_SUBTRACTED)
        ui.devicePanel->session().fastSave().setFastSaveSubtractBackground(1);
    workbench->setDisplayMode(mode);
    markDisplayIcons();

    links->setAxisTitles();
    if (workbench->collectState() != COLLECT_CONTINUOUS) {
        ui.dataSourcePanel->viewSelSpectrum();
        return;
    }
    const SpectrumArraySet &live = ui.dataSource->lastAcquisitionArrays();
    applyAxisRanges(live.processedWavelengths, live.processedRamanShifts, liveIntensities(live, workbench->displayMode()));
    visualizePanel()->replot();
}

void MainWindow::originalMode()
{
    switchDisplayMode(DISPLAY_RAW);
}

void MainWindow::originalReduceDarkMode()
{
    switchDisplayMode(DISPLAY_DARK_SUBTRACTED);
}

void MainWindow::currentReduceDarkMode()
{
    switchDisplayMode(DISPLAY_PROCESSED);
}

void MainWindow::showProcessedDisplay()
{
    // As the display command's own trigger, so whatever listens to the action follows too.
    if (QAction *processed = action(WindowAction::currentReduceDarkModeAct))
        Q_EMIT processed->triggered(false);
}



void MainWindow::setScaleCommandsEnabled(bool on)
{
    for (QAction *command : {action(WindowAction::maxDisplayAct), action(WindowAction::fitDisplayAct),
                             action(WindowAction::xyDisplayAct)})
        if (command)
            command->setEnabled(on);
}

void MainWindow::onCurrentPlotChanged(int index)
{
    QWidget *page = ui.plotTabWidget->widget(index);
    ui.rightTabWidget->setVisible(page != ui.collectEfficiencyPanel);
    if (page == ui.rawPlotPanel)
        originalMode();
    else if (page == ui.darkPlotPanel)
        originalReduceDarkMode();
    else if (page == ui.processedPlotPanel)
        currentReduceDarkMode();
}

// ---- scale modes -----------------------------------------------------------------------------

void MainWindow::redrawForScale(bool rescaleRecords)
{
    if (workbench->collectState() == COLLECT_CONTINUOUS) {
        const SpectrumArraySet &live = ui.dataSource->lastAcquisitionArrays();
        applyAxisRanges(live.processedWavelengths, live.processedRamanShifts, liveIntensities(live, workbench->displayMode()));
        visualizePanel()->replot();
    } else if (rescaleRecords) {
        ui.dataSourcePanel->viewSelSpectrumUpdateAxis();
    }
}

static int currentPlotType(QTabWidget *tabs)
{
    QWidget *page = tabs->currentWidget();
    return page ? page->property("poltPanelType").toInt() : -1;
}

void MainWindow::maxDisplayMode()
{
    if (currentPlotType(ui.plotTabWidget) == PLOT_PANEL_TIME_SERIES) {
        ui.sequencePlot->setDefaultYRange();
        return;
    }
    workbench->setPlotScaleMode(SCALE_MAXIMUM);
    workbench->setAxisRescalePending(true);
    markScaleIcons();
    redrawForScale(true);
}

void MainWindow::fitDisplayMode()
{
    switch (currentPlotType(ui.plotTabWidget)) {
    case PLOT_PANEL_RAW:
    case PLOT_PANEL_DARK_SUBTRACTED:
    case PLOT_PANEL_PROCESSED:
        workbench->setPlotScaleMode(SCALE_FIT);
        workbench->setAxisRescalePending(true);
        markScaleIcons();
        redrawForScale(true);
        break;
    case PLOT_PANEL_EFFICIENCY:
        ui.collectEfficiencyPanel->rescaleAxes();
        break;
    case PLOT_PANEL_TIME_SERIES:
        ui.sequencePlot->rescaleKeepRange();
        break;
    default:
        break;
    }
}

void MainWindow::xyDisplayMode()
{
    xyDisplayMode(true);
}

void MainWindow::xyDisplayMode(bool ask)
{
    if (ask) {
        PlotSettingWidget dialog(this);
        dialog.setModal(true);
        if (Prompter::instance()->execDialog(&dialog) != QDialog::Accepted)
            return;
    }
    ui.plotTabWidget->setCurrentIndex(0);
    workbench->setPlotScaleMode(SCALE_CUSTOM);
    workbench->setAxisRescalePending(true);
    markScaleIcons();
    redrawForScale(true);
}

void MainWindow::reapplyScaleMode()
{
    if (workbench->plotScaleMode() == SCALE_FIT)
        fitDisplayMode();
    else if (workbench->plotScaleMode() == SCALE_CUSTOM)
        xyDisplayMode(false);
    else
        maxDisplayMode();
}

void MainWindow::applyAxisRanges(QVector<double> wavelengths, QVector<double> ramanShifts, QVector<double> intensities)
{
    if (!workbench->axisRescalePending())
        return;
    ConfigManager *store = ConfigManager::getInstance();
    if (store->getDisplayNormalization())
        applyDisplayNormalization(wavelengths, intensities);
    PlotMath::AxisRangeInput in;
    in.unit = store->getXAxisType();
    in.scaleMode = workbench->plotScaleMode();
    in.wideRange = links->wideRangeDevice();
    in.xMin = store->getXAxisMin();
    in.xMax = store->getXAxisMax();
    in.xAuto = store->getXAxisAutoRange();
    in.yMin = store->getYAxisMin();
    in.yMax = store->getYAxisMax();
    in.yAuto = store->getYAxisAutoRange();
    const PlotMath::AxisRanges ranges = PlotMath::applyAxisRanges(in, wavelengths, ramanShifts, intensities);
    VisualizePanel *panel = visualizePanel();
    if (ranges.setX)
        panel->setXRange(ranges.xLower, ranges.xUpper);
    if (ranges.setY)
        panel->setYRange(ranges.yLower, ranges.yUpper);
    workbench->setAxisRescalePending(false);
}

void MainWindow::setTimeSeriesTabVisible(bool show)
{
    const int index = ui.plotTabWidget->indexOf(ui.sequencePlot);
    if (show) {
        if (index >= 0)
            return;
        ui.plotTabWidget->addTab(ui.sequencePlot, tr("时序图"));
        ui.plotTabWidget->setCurrentWidget(ui.sequencePlot);
    } else if (index >= 0) {
        ui.plotTabWidget->removeTab(index);
        ui.plotTabWidget->setCurrentIndex(0);
    }
}

// ---- what the plots ask of the window ----------------------------------------------------------

bool MainWindow::mapStageActionChecked()
{
    return (action(WindowAction::microscopeRunningModeAct) && action(WindowAction::microscopeRunningModeAct)->isChecked())
        || (action(WindowAction::twoMotorAct) && action(WindowAction::twoMotorAct)->isChecked());
}

void MainWindow::installDevicePanelFiles()
{
    hosts.deviceRecordHost = std::make_unique<WindowDeviceRecordHost>(*links);
    ui.devicePanel->setRecordHost(hosts.deviceRecordHost.get());
    // The writer never reads the record store: every commit hands it the new axes while it runs.
    connect(ui.dataSourcePanel, &DataSourcePanel::lastDataChange, ui.devicePanel, [this] {
        if (ui.devicePanel->session().fastSave().fastSaveRunning())
            ui.devicePanel->files().handFastSaveAxes();
    });
    // The writer's tips come from its own thread: queued to the window's.
    ui.devicePanel->session().fastSave().forwardFastSaveTips(this, [this](const QString &text, int ms) { showTip(text, ms); });
}

void MainWindow::installPeriodPage()
{
    PeriodCollectWidget *page = ui.periodCollectWidget;
    DevicePanel *panel = ui.devicePanel;
    // The page is the frame store behind the acquisition thread's batch calls and writes the
    // file of an ultra-fast run once the device panel has processed its end.
    panel->measurementHub().setPeriodPage(page);
    panel->session().threadInputs().setSuperSpeedPage(&page->store, page);
    hosts.devicePeriodHost = std::make_unique<WindowDevicePeriodHost>(*workbench, *page);
    panel->setPeriodHost(hosts.devicePeriodHost.get());
    connect(panel, &DevicePanel::spectrometersListed, page, [page] { page->enablePeriodStart(); });
}

void MainWindow::connectLibraryPage()
{
    libraryViews->setLibraryBrowser(ui.viewDatabaseWidget);
    if (!hosts.searchRequestSource)
        hosts.searchRequestSource = std::make_unique<WindowSearchRequestSource>(*links, *ui.devicePanel, *ui.searchResultWidget);
    libraryViews->setSearchRequestSource(hosts.searchRequestSource.get());
    for (DbManager *library : {ramanLibrary, nirLibrary})
        if (library)
            connect(library, &DbManager::networkSearchRequested, ui.viewDatabaseWidget,
                    &ViewDatabaseWidget::startCloudSearch);
    // The second pass must be recorded before the 99 % handler returns: direct.
    connect(this, &MainWindow::synEnd, ui.viewDatabaseWidget, &ViewDatabaseWidget::synNetworkAddToSqlite,
            Qt::DirectConnection);
}
