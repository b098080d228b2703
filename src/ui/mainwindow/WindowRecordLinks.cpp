/*
 * Answers the record page, the plots and the point table from the window's pages, the shared
 * WorkbenchState and the RecordLinksWindow interface, mostly by plain forwarding. Page pointers
 * are read at the moment of each call, so no page is cached here. The main logic is titling:
 * setAxisTitles() works out the quantity the view should show, quantityDrawn() is told the
 * quantity really drawn, and both end in titleBy(), which keeps the intensity axis and the point
 * table's columns in step.
 */
#include "ui/mainwindow/WindowRecordLinks.h"

#include "app/ConfigManager.h"
#include "app/TipSink.h"
#include "app/WorkbenchState.h"
#include "colour/ColourResultPanel.h"
#include "records/DataSource.h"
#include "records/ShownQuantity.h"
#include "ui/colour/colorWidget.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/imaging/SlopeGraphWidget.h"
#include "ui/imaging/WidgetGray.h"
#include "ui/mainwindow/OperatePanel.h"
#include "ui/mainwindow/RunningModeTable.h"
#include "ui/plots/VisualizePanel.h"
#include "ui/processing/CollectSettingWidget.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/tables/PeakTableWidget.h"
#include "ui/tables/PointTableWidget.h"

#include <QCoreApplication>

#include "ui/plots/QcpInclude.h"

RecordLinksWindow::~RecordLinksWindow() = default;

// Copying pages copies references, not page pointers, so the copy still follows the window's own
// variables. Those variables, the state, the window and the tips must outlive this object.
WindowRecordLinks::WindowRecordLinks(WorkbenchState &state, RecordLinksWindow &window, TipSink &tips,
                                     const WindowRecordPages &pages)
    : workbench(&state), window(window), tips(tips), pages(pages)
{
}

WindowRecordLinks::~WindowRecordLinks() = default;

// ---- what the plots ask of the window ----------------------------------------------------------

void WindowRecordLinks::reapplyScaleMode()
{
    window.reapplyScaleMode();
}

void WindowRecordLinks::setAxisTitles()
{
    // The quantity the view shows; the drawing that follows names what it drew.
    ListQuantity shown;
    shownQuantity(workbench->displayMode(), &shown);
    titleBy(window.visualizePanel(), shown);
}

// Sets the column heads only when they differ from those shown, and the title likewise once there
// is a canvas, so repeated drawings cause no needless updates. Without a panel the point table is
// left alone too.
void WindowRecordLinks::titleBy(VisualizePanel *panel, const ListQuantity &quantity)
{
    if (!panel)
        return;
    ConfigManager *store = ConfigManager::getInstance();
    const QString title = quantityAxisTitle(quantity, store->getRadiaUnit());
    // A panel without a canvas offers no label to compare with, so the title is set regardless.
    if (!panel->plotterCanvas() || panel->plotterCanvas()->yAxis->label() != title)
        panel->setYAxisLabel(title);
    const QStringList columns = quantityTableColumns(quantity, xUnitColumnTitle(store->getXAxisType()));
    if (pages.pointTable && pages.pointTable->titles != columns)
        pages.pointTable->setTitles(columns);
}

void WindowRecordLinks::quantityDrawn(QCustomPlot *plot, const ListQuantity &quantity)
{
    // Every curve of the plot holds this quantity: its title says so.
    VisualizePanel *panel = window.visualizePanel();
    // A plot other than the current panel's is ignored; otherwise its drawing would retitle the
    // axis and table of the plot on view.
    if (panel && panel->plotterCanvas() == plot)
        titleBy(panel, quantity);
}

bool WindowRecordLinks::shownQuantity(int dataKind, ListQuantity *quantity) const
{
    // What the running mode computes for the view, as its frames are computed.
    const bool absorbance = pages.operatePanel && pages.operatePanel->absorbanceShown();
    // A null quantity is allowed and skips the computation; the answer is true for every kind.
    if (quantity)
        *quantity = ShownQuantity::ofView(dataKind, workbench->runningMode(), absorbance);
    return true;
}

QVector<double> WindowRecordLinks::firstRecordXAxis()
{
    if (!pages.recordStore || pages.recordStore->count() == 0)
        return {};
    return pages.recordStore->xAxisAt(0);
}

void WindowRecordLinks::setCurrentPointIndex(int index)
{
    pages.pointTable->setCurrentPointIndex(index);
}

void WindowRecordLinks::showPointValues(const QStringList &names, const QVector<double> &keys,
                                        const QVector<double> &keys2, const QVector<double> &values)
{
    pages.pointTable->showPointValues(names, keys, keys2, values);
}

QVector<PeakRecord> WindowRecordLinks::peaks()
{
    return pages.peakTable ? pages.peakTable->peakList : QVector<PeakRecord>();
}

void WindowRecordLinks::showPeakInfo(double wavelength, double ramanShift, double widthNm, double widthCm)
{
    pages.pointTable->showPeakInfo(wavelength, ramanShift, widthNm, widthCm);
}

bool WindowRecordLinks::mapStageActionChecked()
{
    return window.mapStageActionChecked();
}

void WindowRecordLinks::buildGrayImage(double x)
{
    pages.hyperspectralPage->buildGrayImage(x);
}

void WindowRecordLinks::showSlopeAtWavelength(double x)
{
    pages.slopePage->showSlopeAtWavelength(x);
}

void WindowRecordLinks::startFillPeakTimer()
{
    window.startFillPeakTimer();
}

VisualizePanel *WindowRecordLinks::currentPlotPanel() const
{
    return window.visualizePanel();
}

// ---- what the record page reads of the window -----------------------------------------------

DataSource *WindowRecordLinks::recordStore()
{
    return pages.recordStore;
}

DataSourcePanel *WindowRecordLinks::recordPanel()
{
    return pages.recordPanel;
}

PeakMarkingControls *WindowRecordLinks::peakControls()
{
    return pages.peakTable;
}

ProcessingSettings WindowRecordLinks::processingSettings() const
{
    // A copy: announceProcessingChain() replaces the chain part of the held settings, so a caller
    // must ask again to see a later change.
    return announced;
}

void WindowRecordLinks::correctSmoothLambda(const QString &text)
{
    if (pages.collectSettings)
        pages.collectSettings->setSmoothLambdaText(text);
}

QString WindowRecordLinks::centreWavelengthText() const
{
    return pages.devicePanel ? pages.devicePanel->laserWavelengthText() : QString();
}

// The mode is delivered even when rounding is switched off, so the return value decides whether it
// applies. A null pointer skips that output.
bool WindowRecordLinks::exportRounding(int *mode) const
{
    const WriterSettings writers = workbench->writerSettings();
    if (mode)
        *mode = writers.exportYRoundingMode;
    return writers.exportYRoundingEnabled;
}

// Start and end are each optional and are filled in whether or not clipping is on; the returned
// flag says if they apply.
bool WindowRecordLinks::exportClip(double *start, double *end) const
{
    const WriterSettings writers = workbench->writerSettings();
    if (start)
        *start = writers.exportXClipStart;
    if (end)
        *end = writers.exportXClipEnd;
    return writers.exportXClipEnabled;
}

void WindowRecordLinks::resetCurrentPlotItems()
{
    if (VisualizePanel *panel = window.visualizePanel())
        panel->resetItems();
}

int WindowRecordLinks::currentDisplayMode() const
{
    return workbench->displayMode();
}

int WindowRecordLinks::currentPlotScaleMode() const
{
    return workbench->plotScaleMode();
}

QUuid WindowRecordLinks::liveRecordId() const
{
    return workbench->lastAcquisitionId();
}

int WindowRecordLinks::currentRunningMode() const
{
    return workbench->runningMode();
}

int WindowRecordLinks::chosenRunningMode() const
{
    return workbench->chosenRunningMode();
}

bool WindowRecordLinks::wideRangeDevice() const
{
    // The device panel tells once it knows the open spectrometer's range.
    return false;
}

void WindowRecordLinks::setSaveFileName(const QString &fileName)
{
    workbench->setSaveFileName(fileName);
}

void WindowRecordLinks::showNotice(const QString &text, int ms)
{
    tips.showTip(text, ms);
}

bool WindowRecordLinks::absorbanceDisplayed() const
{
    return pages.operatePanel && pages.operatePanel->absorbanceShown();
}

QVector<double> *WindowRecordLinks::ambientBackground()
{
    // Passes on the device panel's pointer, not a copy of the data, so a write reaches what lies
    // behind it. Callers must handle null, the answer without a device panel.
    return pages.devicePanel ? pages.devicePanel->ambientBackgroundStore() : nullptr;
}

ColourResultPanel &WindowRecordLinks::colourResultPanel()
{
    // A reference cannot be null, so ColourResultPanel::none() stands in when there is no colour
    // page.
    return pages.colourPanel ? static_cast<ColourResultPanel &>(*pages.colourPanel) : ColourResultPanel::none();
}

void WindowRecordLinks::addToDatabase()
{
    window.addToDatabase();
}

bool WindowRecordLinks::librarySearch()
{
    return window.librarySearch();
}
