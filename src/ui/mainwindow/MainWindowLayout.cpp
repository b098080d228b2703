// The central area of the window: the side pages, the plot tabs, the display and scale modes and
// what the spectrum plots ask of the window.
#include "ui/mainwindow/MainWindow.h"
#include "app/AppPaths.h"
#include "ui/imaging/WindowCameraHost.h"
#include "measurement/RadiometryResultHook.h"

#include "ui/library/AddToBaseDialog.h"
#include "ui/imaging/CameraSettingsWidget.h"
#include "ui/imaging/CameraGroup.h"
#include "ui/imaging/CameraPreview.h"
#include "ui/imaging/CameraStandardization.h"
#include "ui/acquisition/CollectEfficiencyPanel.h"
#include "ui/mainwindow/WindowAcquisitionSink.h"
#include "ui/acquisition/WindowMeasurementHost.h"
#include "ui/identification/WindowSearchHost.h"
#include "ui/library/WindowLibraryBrowserHost.h"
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
#include "ui/acquisition/ExternalTriggerSettingsDialog.h"
#include "ui/acquisition/PeriodCollectWidget.h"
#include "acquisition/Fastsave.h"
#include "ui/fileformats/FileReaderManager.h"
#include "ui/filters/FilterDialog.h"
#include "measurement/PanelAcquisitionHost.h"
#include "ui/calibration/NewRadioCalibration.h"
#include "ui/calibration/NonlinearCalibrationDataManager.h"
#include "ui/calibration/WindowNonlinearCalibrationHost.h"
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
#include "ui/library/WindowAddToLibraryHost.h"
#include "ui/imaging/WindowHyperspectralMapHost.h"
#include "ui/imaging/WindowMicroscopeHost.h"
#include "ui/colour/TcpServerRadia.h"
#include "ui/timeseries/TimeSeriesSettingPanel.h"
#include "ui/timeseries/TimeSequenceDialog.h"
#include "ui/devicepanel/WindowDeviceHosts.h"
#include "ui/acquisition/WindowDevicePeriodHost.h"
#include "imaging/camera/ToupCameraThread.h"
#include "ui/identification/TrainWidget.h"
#include "ui/plots/VisualizePanel.h"
#include "ui/acquisition/WindowPeriodHost.h"
#include "ui/calibration/WindowRadiometryHost.h"
#include "ui/timeseries/WindowSequenceHost.h"
#include "ui/imaging/WindowSlopeHost.h"
#include "ui/quantitative/WindowSemiQuantitativeHost.h"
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
const QString ImageDir = ":/kelvora/image/";

QIcon image(const QString &name)
{
    return QIcon(ImageDir + name);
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
    explicit WindowColourHost(const MainWindow *window) : window(window) {}
    QString currentRecordName() const override
    {
        return window->dataSourcePanel ? window->dataSourcePanel->getCurrentItemText() : QString();
    }

private:
    const MainWindow *window;
};
}

AddToBaseDialog *MainWindow::libraryEntryDialog()
{
    // Hidden until a record is added: made then, not with the window.
    if (!libraryEntry)
        libraryEntry = new AddToBaseDialog(*addToLibraryHost, *workbench, this);
    return libraryEntry;
}

NonlinearCalibrationDataManager *MainWindow::nonlinearityPage()
{
    // A plot page only on request: made then, not with the window.
    if (!nonlinearPage) {
        if (!nonlinearCalibrationHost)
            nonlinearCalibrationHost = std::make_unique<WindowNonlinearCalibrationHost>(*workbench);
        nonlinearPage = new NonlinearCalibrationDataManager(*nonlinearCalibrationHost, nullptr);
        preparePlotPage(nonlinearPage, tr("非线性校准"), PLOT_PANEL_NONLINEAR);
    }
    return nonlinearPage;
}

void MainWindow::initWidgets()
{
    // 1. The slope page.
    slopeHost = std::make_unique<WindowSlopeHost>(*workbench, *this, *this, *links, *sampleStage);
    slopeGraphWidget = new SlopeGraphWidget(slopeHost->hosts(), this);

    // 2. The plot pages.
    rawPlotPanel = new VisualizePanel(nullptr);
    darkPlotPanel = new VisualizePanel(nullptr);
    processedPlotPanel = new VisualizePanel(nullptr);
    preparePlotPage(rawPlotPanel, tr("原始谱图"), PLOT_PANEL_RAW);
    preparePlotPage(darkPlotPanel, tr("扣除背景"), PLOT_PANEL_DARK_SUBTRACTED);
    preparePlotPage(processedPlotPanel, tr("处理后谱图"), PLOT_PANEL_PROCESSED);
    for (VisualizePanel *panel : {rawPlotPanel, darkPlotPanel, processedPlotPanel})
        panel->setHost(links.get());
    collectEfficiencyPanel = new CollectEfficiencyPanel(nullptr);
    preparePlotPage(collectEfficiencyPanel, tr("谱图采集效率"), PLOT_PANEL_EFFICIENCY);
    sequencePlot = new SequencePlot(nullptr);
    preparePlotPage(sequencePlot, tr("时序图"), PLOT_PANEL_TIME_SERIES);

    // 3. The side pages; a page that already exists keeps its object.
    if (!peakTableWidget)
        peakTableWidget = new PeakTableWidget(links.get(), this);
    peakTableWidget->setMinimumWidth(170);
    if (!colorPanel) {
        colourHost = std::make_unique<WindowColourHost>(this);
        colorPanel = new colorWidget(*colourHost);
    }
    colorPanel->setMinimumWidth(200);
    // The library panel is the window's but has no place in it: it stays hidden, and the search
    // panel's "匹配结果" request switches its tab.
    if (!libraryBrowserHost)
        libraryBrowserHost = std::make_unique<WindowLibraryBrowserHost>(*workbench, *links, *fileReader, *this, *this,
                                                                          *this, *this);
    databasePanel = new DatabasePanel(libraryBrowserHost->hosts(), searchPanelHost().hosts(), *this,
                                      workbench->runningMode(), this);
    searchPanelHost().setLibraryPanel(*databasePanel);
    databasePanel->setMinimumWidth(260);
    databasePanel->hide();
    // The operations page makes the one radiometric calibration panel of the process in its
    // group "辐射测量".
    if (!radiometryHost)
        radiometryHost = std::make_unique<WindowRadiometryHost>(*workbench, *this, *this, *links);
    operatePanel = new OperatePanel(this, *workbench);
    operatePanel->setMinimumWidth(260);
    newRadioCalibration = operatePanel->radioCalibration;
    pcaWidget = new PCAWidget(links.get(), this);
    pcaWidget->setMinimumWidth(260);
    trainWidget = new TrainWidget(searchPanelHost(), this, this);
    trainWidget->setMinimumWidth(260);
    if (!dataSourcePanel)
        dataSourcePanel = new DataSourcePanel(links.get(), this);
    if (!libraryBrowserHost)
        libraryBrowserHost = std::make_unique<WindowLibraryBrowserHost>(*workbench, *links, *fileReader, *this, *this,
                                                                          *this, *this);
    viewDatabaseWidget = new ViewDatabaseWidget(libraryBrowserHost->hosts(), *this, this);
    if (!devicePanel)
        devicePanel = new DevicePanel(*workbench, this);
    devicePanel->setMinimumWidth(280);
    radiometryHost->attachDevicePanel(*devicePanel);
    slopeHost->devicePanel = devicePanel;
    searchPanelHost().setDevicePanel(*devicePanel);
    libraryBrowserHost->setDevicePanel(*devicePanel);
    // The library dialog's host, once the device panel and the library browser it reads exist.
    addToLibraryHost = std::make_unique<WindowAddToLibraryHost>(*this, *fileReaderHost, *devicePanel, *links,
                                                                *viewDatabaseWidget);
    WindowAcquisitionValues values;
    // The efficiency page plots the read time of every spectrum (through the export host) and the
    // blocks of bus times of a super-speed run (through the acquisition sink).
    acquisitionSink = std::make_unique<WindowAcquisitionSink>(status, collectEfficiencyPanel);
    values.sink = acquisitionSink.get();
    devicePanel->session().setWindowValues(values);
    connect(devicePanel, &DevicePanel::spectrometersListed, this, [this](const QStringList &, bool) {
        for (QAction *action : {action(WindowAction::darkCollectAct), action(WindowAction::lightCollectAct),
                                action(WindowAction::signalDarkCollectAct)})
            if (action)
                action->setEnabled(true);
    });
    connect(devicePanel, &DevicePanel::collectProgress, this, [this](int percent, int seconds) {
        updateProgress(percent);
        status.showElapsedSeconds(seconds);
    });
    sequenceHost = std::make_unique<WindowSequenceHost>(*workbench, *devicePanel, *links, *this);
    TimeSequenceNeighbours sequenceNeighbours;
    sequenceNeighbours.state = workbench;
    sequenceNeighbours.device = sequenceHost.get();
    sequenceNeighbours.window = sequenceHost.get();
    sequenceNeighbours.periodPage = sequenceHost.get();
    sequenceNeighbours.plot = sequencePlot;
    sequenceIntensityDialog = new SequenceIntensityDialog(sequenceNeighbours, this);
    sequenceXOffsetDialog = new SequenceXOffsetDialog(sequenceNeighbours, this);
    TimeSeriesPanelHost timeSeriesHost;
    timeSeriesHost.window = sequenceHost.get();
    timeSeriesHost.state = workbench;
    timeSeriesHost.plot = sequencePlot;
    timeSeriesSettingPanel = new TimeSeriesSettingPanel(timeSeriesHost, this);
    sequencePlot->setTimeExtentSource(timeSeriesSettingPanel);
    plsLearnDlg = new PlsLearnDlg(this, fileReader.get());
    plsPred = new PlsPred(this, fileReader.get());
    externalTriggerSettingsDialog = new ExternalTriggerSettingsDialog(*workbench, this);
    if (!pinControlWidget)
        pinControlWidget = new PinControlWidget(this, this);
    // The filter state is not cleared under a running acquisition.
    filterDialog = new FilterDialog(*workbench, devicePanel->liveFilter(), nullptr);
    // Every finished spectrum reads the filter switches and the export rounding afresh.
    deviceExportHost = std::make_unique<WindowDeviceExportHost>(*workbench, filterDialog, colorPanel, *this);
    devicePanel->setExportHost(deviceExportHost.get());
    installDevicePanelFiles();
    // The measurement processing stores, draws and follows up through the window's pages.
    measurementHost = std::make_unique<WindowMeasurementHost>(*workbench, *links, *this, *this, *this, *remoteLink);
    devicePanel->setMeasurementHosts(MeasurementHosts::of(*measurementHost));
    // The camera's small preview lives in the stage panel's camera group; the field-of-view
    // window applies its values to it (and to the big window's preview once that exists).
    cameraHost = std::make_unique<WindowCameraHost>();
    if (!cameraGroup)
        cameraGroup = new CameraGroup(microscopeCamera.get(), nullptr);
    cameraHost->smallPreview = cameraGroup->preview();
    if (!cameraStandardization)
        cameraStandardization = new CameraStandardization(
            *cameraHost, AppPaths::applicationDir() + "/" + ObjectiveLensTable::fileName, nullptr);
    cameraHost->standardization = cameraStandardization;
    microscopeCamera->setSnapshotHost(cameraHost.get());
    // The frame size of each camera opened shapes both previews.
    connect(microscopeCamera.get(), &ToupCameraThread::frameSizeKnown, cameraGroup, [](int width, int height) {
        CameraPreview::setFrameSize(width, height);
        BigWindowCameraPreview::setFrameSize(width, height);
    });
    if (!cameraSettingsWidget)
        cameraSettingsWidget = new CameraSettingsWidget(microscopeCamera.get());
    // Each opening of the camera loads the stored settings into the dialog and applies them.
    microscopeCamera->setSettingsHost(cameraSettingsWidget);
    microscopeCamera->setStage(sampleStage.get());
    plotSettingWidget = new PlotSettingWidget(nullptr);
    radiationCoef = new RadiationCoef(nullptr);
    radiationCoef->setMinimumWidth(280);
    connectColourAndRadiometry();
    if (!collectSettingWidget)
        collectSettingWidget = new CollectSettingWidget(*workbench, this);
    collectSettingWidget->setMinimumWidth(260);
    searchPanelHost().setProcessingPage(*collectSettingWidget);
    // The acquisition pipeline works with what the controls show: the panel sends its settings
    // on every change and the device panel hands them on for the next frame; an even
    // Savitzky-Golay window the pipeline met is corrected in the panel's field.
    connect(collectSettingWidget, &CollectSettingWidget::processingSettingsChanged, devicePanel,
            &DevicePanel::setChainSettings);
    connect(devicePanel, &DevicePanel::smoothLambdaCorrected, collectSettingWidget,
            &CollectSettingWidget::setSmoothLambdaText);
    // The record preprocessing and the import run with the value last announced.
    connect(collectSettingWidget, &CollectSettingWidget::processingSettingsChanged, this,
            [this](const ProcessingChainSettings &chain) { announcedProcessing.chain = chain; });
    announcedProcessing.chain = collectSettingWidget->processingSettings();
    devicePanel->setChainSettings(announcedProcessing.chain);
    if (!periodHost)
        periodHost = std::make_unique<WindowPeriodHost>(*workbench, *devicePanel, *this, *this, *this, *this);
    periodCollectWidget = new PeriodCollectWidget(*periodHost, *periodHost, this);
    periodCollectWidget->setMinimumWidth(260);
    sequenceHost->setPeriodPage(*periodCollectWidget);
    measurementHost->setPeriodPage(*periodCollectWidget);
    installPeriodPage();
    semiQuantitativeHost = std::make_unique<WindowSemiQuantitativeHost>(*workbench, *this, *links);
    widgetSemiQuantitative = new WidgetSemiQuantitative(*semiQuantitativeHost, fileReader.get(), this);
    widgetSemiQuantitative->setObjectName(QStringLiteral("widgetSemiQuantitative"));
    microscopeHost = std::make_unique<WindowMicroscopeHost>(*workbench, *this, *this, *links, *remoteLink,
                                                            *sampleStage, *microscopeCamera);
    microscopeHost->devicePanel = devicePanel;
    microscopeHost->periodPage = periodCollectWidget;
    microscopeHost->slopePage = slopeGraphWidget;
    microscopeHost->cameraGroup = cameraGroup;
    microscopeWidget = new MicroscopeWidget(microscopeHost->hosts(), *sampleStage, this);
    microscopeWidget->setMinimumWidth(320);
    microscopeWidget->placeCameraGroup(cameraGroup);
    microscopeHost->stagePanel = microscopeWidget;
    slopeHost->stagePanelWidget = microscopeWidget;
    cameraHost->stagePanel = microscopeWidget;
    // The controlled instance ended the scan it ran for us: our stop, or its own refusal.
    connect(remoteLink.get(), &RemoteManager::hyperspectralCollectStoped, microscopeWidget,
            &MicroscopeWidget::remoteScanStopped);

    connect(collectSettingWidget, &CollectSettingWidget::findPeakBoxDisableRequested, peakTableWidget,
            &PeakTableWidget::setFindPeakBoxDisabled);
    connect(collectSettingWidget, &CollectSettingWidget::previewSingleRequested, dataSourcePanel,
            &DataSourcePanel::preHandlingSingleMenu);
    connect(collectSettingWidget, &CollectSettingWidget::previewAllRequested, dataSourcePanel,
            &DataSourcePanel::preHandlingAllMenu);

    // 4. Left tabs.
    leftTabWidget = new QTabWidget(this);
    leftTabWidget->insertTab(0, devicePanel, tr("设备"));
    leftTabWidget->insertTab(1, dataSourcePanel, tr("记录"));
    leftTabWidget->insertTab(2, timeSeriesSettingPanel, tr("时序"));
    leftTabWidget->insertTab(3, periodCollectWidget, tr("周期"));
    leftTabWidget->insertTab(4, collectSettingWidget, tr("数据处理"));
    leftTabWidget->insertTab(5, operatePanel, tr("透反辐"));
    leftTabWidget->insertTab(6, microscopeWidget, tr("显微镜"));
    setIconSize(QSize(15, 15));
    leftTabWidget->setTabIcon(0, image("original_reduce.png"));

    // 5. Point table, identification and hyperspectral pages.
    pointTableWidget = new PointTableWidget(this, links.get(), this);
    if (!searchResultWidget) {
        searchResultWidget = new SearchResultWidget(searchPanelHost().hosts(),
                                                    workbench->runningMode() == RUNNING_MODE_REFLECTION ? 1 : 0, this);
        searchResultWidget->registerForCloudSearch(*libraryViews);
    }
    libraryBrowserHost->setSearchPanel(*searchResultWidget);
    hyperspectralMapHost = std::make_unique<WindowHyperspectralMapHost>(*links);
    widgetGray = new WidgetGray(this, hyperspectralMapHost.get());

    // 6. Right tabs.
    rightTabWidget = new QTabWidget(this);
    libraryBrowserHost->setLibraryTab(*rightTabWidget, *viewDatabaseWidget);
    rightTabWidget->addTab(peakTableWidget, image("peak.png"), tr("峰位"));
    rightTabWidget->addTab(pointTableWidget, tr("坐标"));
    rightTabWidget->addTab(pinControlWidget, tr("控制面板"));
    rightTabWidget->addTab(colorPanel, tr("颜色测量"));
    rightTabWidget->addTab(viewDatabaseWidget, tr("数据库"));
    rightTabWidget->addTab(searchResultWidget, tr("检测"));
    rightTabWidget->addTab(pcaWidget, tr("主成分"));
    rightTabWidget->addTab(slopeGraphWidget, tr("浓度"));
    rightTabWidget->addTab(widgetGray, tr("高光谱"));

    // A side page taller than the screen scrolls instead of making the window taller: the plot
    // between the side tabs stays the part that grows and shrinks with the window. Pages a mode
    // takes out of the tabs get this as well, for when a mode switch brings them back.
    for (QWidget *page : std::initializer_list<QWidget *>{
             devicePanel, dataSourcePanel, timeSeriesSettingPanel, periodCollectWidget, collectSettingWidget,
             operatePanel, microscopeWidget, peakTableWidget, pointTableWidget, pinControlWidget, colorPanel,
             viewDatabaseWidget, searchResultWidget, pcaWidget, slopeGraphWidget, widgetGray, radiationCoef})
        scrollPageContents(page);

    // 7. Plot tabs; the time series and the non-linearity pages come on demand.
    plotTabWidget = new QTabWidget(this);
    plotTabWidget->addTab(rawPlotPanel, image("original.png"), tr("原始谱图"));
    plotTabWidget->addTab(darkPlotPanel, image("original_reduce.png"), tr("扣除背景"));
    plotTabWidget->addTab(processedPlotPanel, image("proceed.png"), tr("处理后谱图"));
    plotTabWidget->addTab(collectEfficiencyPanel, tr("谱图采集效率"));

    // 8. The splitter.
    mainSplitter = new SidePagesSplitter(leftTabWidget, plotTabWidget, rightTabWidget);
    setCentralWidget(mainSplitter);

    // 9. The plot tab decides the display mode.
    connect(plotTabWidget, &QTabWidget::currentChanged, this, &MainWindow::onCurrentPlotChanged);

    // 10. Curve and record selection in step, both ways, on all three plots. A unit chosen on
    // one plot shows on the others as well (the unit is one setting for all of them).
    for (VisualizePanel *panel : {rawPlotPanel, darkPlotPanel, processedPlotPanel}) {
        connect(panel, &VisualizePanel::graphSelectedChange, dataSourcePanel, &DataSourcePanel::setSelectItem);
        connect(dataSourcePanel, &DataSourcePanel::itemSelectedChange, panel, &VisualizePanel::setGraphSelected);
        connect(panel, &VisualizePanel::viewModeChange, this, [this](int unit) {
            for (VisualizePanel *other : {rawPlotPanel, darkPlotPanel, processedPlotPanel})
                other->showUnit(unit);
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
    radiometryResultHook = std::make_unique<WindowRadiometryResultHook>(radiationCoef);
    devicePanel->measurementHub().setRadiometryHook(radiometryResultHook.get());

    // A client's request starts a single acquisition as the toolbar's does.
    radiationCoef->server()->protocol()->setRequestHost(dynamic_cast<RadiaRequestHost *>(radiometryHost.get()));
}

VisualizePanel *MainWindow::visualizePanel() const
{
    if (workbench->displayMode() == DISPLAY_DARK_SUBTRACTED)
        return darkPlotPanel;
    if (workbench->displayMode() == DISPLAY_PROCESSED)
        return processedPlotPanel;
    return rawPlotPanel;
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
        actions[i]->setIcon(image(files.at(i)));
}

void MainWindow::markScaleIcons()
{
    if (!action(WindowAction::maxDisplayAct))
        return;
    const QStringList files = scaleModeIcons(workbench->plotScaleMode());
    QAction *actions[] = {action(WindowAction::maxDisplayAct), action(WindowAction::fitDisplayAct),
                          action(WindowAction::xyDisplayAct)};
    for (int i = 0; i < 3; ++i)
        actions[i]->setIcon(image(files.at(i)));
}

QVector<double> MainWindow::liveIntensities() const
{
    const SpectrumArraySet &live = dataSource->lastArrays;
    if (workbench->displayMode() == DISPLAY_RAW)
        return live.rawSpectra;
    if (workbench->displayMode() == DISPLAY_DARK_SUBTRACTED)
        return live.darkSubtractedSpectra;
    return live.processedSpectra;
}

void MainWindow::switchDisplayMode(int mode)
{
    // The tab switch would run this slot a second time through onCurrentPlotChanged.
    {
        const QSignalBlocker blocker(plotTabWidget);
        plotTabWidget->setCurrentIndex(mode - 1);
    }
    rightTabWidget->setVisible(true);
    if (mode == DISPLAY_RAW)
        devicePanel->session().setFastSaveSubtractBackground(0);
    else if (mode == DISPLAY_DARK_SUBTRACTED)
        devicePanel->session().setFastSaveSubtractBackground(1);
    workbench->setDisplayMode(mode);
    markDisplayIcons();

    links->setAxisTitles();
    if (workbench->collectState() != COLLECT_CONTINUOUS) {
        dataSourcePanel->viewSelSpectrum();
        return;
    }
    const SpectrumArraySet &live = dataSource->lastArrays;
    applyAxisRanges(live.processedWavelengths, live.processedRamanShifts, liveIntensities());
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

void MainWindow::switchToRawDisplay()
{
    originalMode();
}

void MainWindow::switchToProcessedDisplay()
{
    currentReduceDarkMode();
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
    QWidget *page = plotTabWidget->widget(index);
    rightTabWidget->setVisible(page != collectEfficiencyPanel);
    if (page == rawPlotPanel)
        originalMode();
    else if (page == darkPlotPanel)
        originalReduceDarkMode();
    else if (page == processedPlotPanel)
        currentReduceDarkMode();
}

// ---- scale modes -----------------------------------------------------------------------------

void MainWindow::redrawForScale(bool rescaleRecords)
{
    if (workbench->collectState() == COLLECT_CONTINUOUS) {
        const SpectrumArraySet &live = dataSource->lastArrays;
        applyAxisRanges(live.processedWavelengths, live.processedRamanShifts, liveIntensities());
        visualizePanel()->replot();
    } else if (rescaleRecords) {
        dataSourcePanel->viewSelSpectrumUpdateAxis();
    }
}

static int currentPlotType(QTabWidget *tabs)
{
    QWidget *page = tabs->currentWidget();
    return page ? page->property("poltPanelType").toInt() : -1;
}

void MainWindow::maxDisplayMode()
{
    if (currentPlotType(plotTabWidget) == PLOT_PANEL_TIME_SERIES) {
        sequencePlot->setDefaultYRange();
        return;
    }
    workbench->setPlotScaleMode(SCALE_MAXIMUM);
    workbench->setAxisRescalePending(true);
    markScaleIcons();
    redrawForScale(true);
}

void MainWindow::fitDisplayMode()
{
    switch (currentPlotType(plotTabWidget)) {
    case PLOT_PANEL_RAW:
    case PLOT_PANEL_DARK_SUBTRACTED:
    case PLOT_PANEL_PROCESSED:
        workbench->setPlotScaleMode(SCALE_FIT);
        workbench->setAxisRescalePending(true);
        markScaleIcons();
        redrawForScale(true);
        break;
    case PLOT_PANEL_EFFICIENCY:
        collectEfficiencyPanel->rescaleAxes();
        break;
    case PLOT_PANEL_TIME_SERIES:
        sequencePlot->rescaleKeepRange();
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
    plotTabWidget->setCurrentIndex(0);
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
    const int index = plotTabWidget->indexOf(sequencePlot);
    if (show) {
        if (index >= 0)
            return;
        plotTabWidget->addTab(sequencePlot, tr("时序图"));
        plotTabWidget->setCurrentWidget(sequencePlot);
    } else if (index >= 0) {
        plotTabWidget->removeTab(index);
        plotTabWidget->setCurrentIndex(0);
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
    deviceRecordHost = std::make_unique<WindowDeviceRecordHost>(*links);
    devicePanel->setRecordHost(deviceRecordHost.get());
    // The writer never reads the record store: every commit hands it the new axes while it runs.
    connect(dataSourcePanel, &DataSourcePanel::lastDataChange, devicePanel, [this] {
        if (devicePanel->session().fastSaveRunning())
            devicePanel->handFastSaveAxes();
    });
    // The writer's tips come from its own thread: queued to the window's.
    devicePanel->session().forwardFastSaveTips(this, [this](const QString &text, int ms) { showTip(text, ms); });
}

void MainWindow::installPeriodPage()
{
    PeriodCollectWidget *page = periodCollectWidget;
    DevicePanel *panel = devicePanel;
    // The page is the frame store behind the acquisition thread's batch calls and writes the
    // file of an ultra-fast run once the device panel has processed its end.
    panel->measurementHub().setPeriodPage(page);
    panel->session().setSuperSpeedPage(&page->store, page);
    devicePeriodHost = std::make_unique<WindowDevicePeriodHost>(*workbench, *page);
    panel->setPeriodHost(devicePeriodHost.get());
    connect(panel, &DevicePanel::spectrometersListed, page, [page] { page->enablePeriodStart(); });
}

void MainWindow::connectLibraryPage()
{
    libraryViews->setLibraryBrowser(viewDatabaseWidget);
    if (!searchRequestSource)
        searchRequestSource = std::make_unique<WindowSearchRequestSource>(*links, *devicePanel, *searchResultWidget);
    libraryViews->setSearchRequestSource(searchRequestSource.get());
    for (DbManager *library : {ramanLibrary, nirLibrary})
        if (library)
            connect(library, &DbManager::networkSearchRequested, viewDatabaseWidget,
                    &ViewDatabaseWidget::startCloudSearch);
    // The second pass must be recorded before the 99 % handler returns: direct.
    connect(this, &MainWindow::synEnd, viewDatabaseWidget, &ViewDatabaseWidget::synNetworkAddToSqlite,
            Qt::DirectConnection);
}
