/*
 * Lets the device panel's measurement processing read the window's state and start follow-up work
 * on its pages. Pages are fetched from the window at each call, and where one is used here it is
 * tested first: a missing page answers false, 0 or a default value, or the request is dropped. The
 * window pointer itself is not tested, so this object must not be called once the window is gone.
 * The sequence methods share one pattern: the state number picks the dialog that answers.
 */
#include "ui/mainwindow/WindowMeasurementHost.h"

#include "ui/processing/CollectSettingWidget.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/OperatePanel.h"
#include "ui/tables/PeakTableWidget.h"
#include "ui/acquisition/PeriodCollectWidget.h"
#include "remote/RemoteManager.h"
#include "ui/timeseries/SequencePlot.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/imaging/MicroscopeWidget.h"
#include "ui/timeseries/TimeSeriesSettingPanel.h"
#include "ui/timeseries/TimeSequenceDialog.h"
#include "app/WorkbenchState.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QRadioButton>

// The workbench state and the remote manager are kept as references, so both must outlive this
// object.
WindowMeasurementHost::WindowMeasurementHost(MainWindow *window, const WorkbenchState &state,
                                             RemoteManager &remote)
    : window(window), link(remote), state(state)
{
}

int WindowMeasurementHost::displayMode() const
{
    return state.displayMode();
}

QUuid WindowMeasurementHost::lastAcquisitionId() const
{
    return window->workbenchState().lastAcquisitionId();
}

bool WindowMeasurementHost::absorbanceChecked() const
{
    return window->operatePanel && window->operatePanel->absorbanceShown();
}

// Both pointers are written without a test and must not be null. The two ends come from one copy
// of the settings, so they belong together.
void WindowMeasurementHost::radiationRange(double *start, double *end) const
{
    const WriterSettings writers = window->workbenchState().writerSettings();
    *start = writers.radiationRangeStart;
    *end = writers.radiationRangeEnd;
}

QString WindowMeasurementHost::periodSavePath() const
{
    return window->workbenchState().periodSavePath();
}

DataSource *WindowMeasurementHost::recordStore()
{
    // The window's pointer is handed out as it is, so the caller has to expect null.
    return window->dataSource;
}

DataSourcePanel *WindowMeasurementHost::recordPanel()
{
    return window->dataSourcePanel;
}

SpectrumPlotter *WindowMeasurementHost::spectrumPlotter()
{
    return &window->recordLinks().spectrumPlotter();
}

bool WindowMeasurementHost::timeSeriesRecording() const
{
    const TimeSeriesSettingPanel *page = window->timeSeriesSettingPanel;
    // With the switch on but no channel set up the answer is still false, as there would be
    // nothing to sample.
    return page && page->recordSwitch && page->recordSwitch->isChecked() && !page->sampler.channels.isEmpty();
}

// Does not check whether recording is on; timeSeriesRecording() is the question to ask first.
void WindowMeasurementHost::appendTimeSeriesSample()
{
    if (window->timeSeriesSettingPanel)
        window->timeSeriesSettingPanel->appendSample();
}

bool WindowMeasurementHost::peakMarkingChecked() const
{
    return window->peakTableWidget && window->peakTableWidget->isPeakMarkingChecked();
}

bool WindowMeasurementHost::dynamicPeakChecked() const
{
    return window->peakTableWidget && window->peakTableWidget->isDynamicPeakChecked();
}

bool WindowMeasurementHost::remoteClient() const
{
    // Allowed in a const method because constness does not reach through a reference member to the
    // object behind it.
    RemoteManager *remote = &link;
    return remote->isClient() && remote->isConnected();
}

ScanPointInfo WindowMeasurementHost::scanPoint() const
{
    ScanPointInfo point;
    const MicroscopeWidget *stage = window->microscopeWidget;
    // Without a stage page the caller gets a default-constructed point, not an error.
    if (!stage)
        return point;
    point.indexX = stage->scanX();
    point.indexY = stage->scanY();
    point.scanName = stage->scanTime();
    point.groupId = stage->scanGroupId();
    point.groupItem = stage->scanGroupItem();
    point.folder = stage->scanFolder();
    return point;
}

void WindowMeasurementHost::hyperPointCollected()
{
    if (window->microscopeWidget)
        window->microscopeWidget->onHyperPointCollected();
}

int WindowMeasurementHost::ramanCalibrationStandard() const
{
    return window->workbenchState().ramanCalibrationStandard();
}

void WindowMeasurementHost::runRamanCalibration()
{
    // The standard is reset only after calibration() returns, so code running inside it still sees
    // the chosen one. Afterwards ramanCalibrationStandard() gives 0 until another is set.
    window->calibration();
    window->workbenchState().setRamanCalibrationStandard(0);
}

void WindowMeasurementHost::showCalibrationData(const QVector<double> &x, const QVector<double> &y)
{
    SpectrumPlotter &plotter = window->recordLinks().spectrumPlotter();
    // Tested before clearing, so nothing is changed when there is no plot to show the curve on.
    if (!plotter.hasPlot())
        return;
    // The calibration data alone on the plot, as a curve that is no record.
    plotter.clearPlot();
    // The label is looked up in the "MainWindow" translation context, so its translation has to be
    // kept under that name.
    plotter.setOverlay(QCoreApplication::translate("MainWindow", "校准数据"), x, y, QPen(Qt::blue));
    plotter.replot();
}

int WindowMeasurementHost::periodRunCounter() const
{
    // 0 stands both for a counter at zero and for a missing page.
    return window->periodCollectWidget ? window->periodCollectWidget->periodCounter : 0;
}

void WindowMeasurementHost::restartPeriodTimer(bool immediate)
{
    if (window->periodCollectWidget)
        window->periodCollectWidget->restartPeriodTimer(immediate);
}

bool WindowMeasurementHost::sequenceAccumulates(int state) const
{
    // The parameter hides the member of the same name: here state is the number that selects a
    // dialog, not the workbench state.
    const TimeSequenceDialog *dialog = window->sequenceDialogOf(state);
    return dialog && dialog->ultraFast();
}

bool WindowMeasurementHost::sequenceFirstSample(int state) const
{
    const TimeSequenceDialog *dialog = window->sequenceDialogOf(state);
    // True only while the first series holds exactly one value: sizes 0 and 2 both give false. The
    // isEmpty() test has to come first, because first() must not be called on an empty container.
    return dialog && !dialog->series.values.isEmpty() && dialog->series.values.first().size() == 1;
}

void WindowMeasurementHost::scheduleNextSequenceSample(int state)
{
    // If no dialog belongs to the state, the request is dropped and this call schedules no further
    // sample.
    if (TimeSequenceDialog *dialog = window->sequenceDialogOf(state))
        dialog->scheduleNextSample();
}

void WindowMeasurementHost::sampleSequenceSpectrum(int state)
{
    if (TimeSequenceDialog *dialog = window->sequenceDialogOf(state))
        dialog->sampleSpectrum();
}
