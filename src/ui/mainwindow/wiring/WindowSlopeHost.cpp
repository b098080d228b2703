/*
 * Carries out the slope measurement's steps on the device panel, the record page, the plots and
 * the stage. Most device calls use the panel pointer without a test, so setDevicePanel must come
 * before a measurement; a missing stage panel is reported as a refused scan instead. Two things
 * are remembered between calls: the wavelength range last set for the spectra, which
 * newestScanGroup reuses, and the text of the last stage failure.
 */
#include "ui/mainwindow/wiring/WindowSlopeHost.h"

#include "acquisition/CollectThread.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "imaging/slope/SlopeAnalysis.h"
#include "measurement/DeviceSession.h"
#include "app/FixedWaits.h"
#include "ui/imaging/MicroscopeWidget.h"
#include "imaging/stage/MovingPlatform.h"
#include "imaging/stage/StageFailure.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/plots/VisualizePanel.h"
#include "ui/records/RecordPageHost.h"
#include "ui/mainwindow/wiring/SpectrumDisplayCommands.h"
#include "app/WaitProcessingEvents.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "ui/widgets/AcquisitionCommands.h"

#include <QCoreApplication>
#include <QPen>

#include <cmath>
#include <QTreeWidgetItem>

#include <cmath>

void WindowSlopeHost::setDevicePanel(DevicePanel *panel)
{
    devicePanel = panel;
}

void WindowSlopeHost::setStagePanel(MicroscopeWidget *panel)
{
    stagePanelWidget = panel;
}

namespace {
constexpr int kAxisX = 0;
// The kind passed to the store to get raw intensities whatever the display shows; -1 asks for the
// kind on display instead.
constexpr int kRawKind = 1;
}

void WindowSlopeHost::setIntegrationTimeUs(qint64 us)
{
    // us must not be negative: -1 would wrap to 18446744073709551615 in the unsigned type.
    devicePanel->setIntegrationTimeUS(quint64(us));
}

qint64 WindowSlopeHost::integrationTimeUs() const
{
    return qint64(devicePanel->getIntegrationTimeUs());
}

int WindowSlopeHost::averageCount() const
{
    return devicePanel->integration().hardwareAverageCount();
}

void WindowSlopeHost::setAverageCount(int count)
{
    devicePanel->integration().showHardwareAverage(count);
}

void WindowSlopeHost::setXenonFlashCount(int count)
{
    devicePanel->triggerModes().showXenonFlashCount(count);
}

int WindowSlopeHost::xenonFlashCount() const
{
    return devicePanel->triggerModes().xenonFlashCount();
}

bool WindowSlopeHost::xenonChecked() const
{
    return devicePanel->triggerModes().xenonFlashBoxChecked();
}

// Sets the box and then applies the trigger mode; setXenonChecked makes only the first of these
// calls.
void WindowSlopeHost::setXenonTrigger(bool on)
{
    devicePanel->triggerModes().setXenonFlashBoxChecked(on);
    devicePanel->triggerModes().TriggerModeXENON(on);
}

void WindowSlopeHost::setXenonChecked(bool on)
{
    devicePanel->triggerModes().setXenonFlashBoxChecked(on);
}

void WindowSlopeHost::setNormalTrigger(bool on)
{
    devicePanel->triggerModes().TriggerModeNormal(on);
}

void WindowSlopeHost::setConcentrationDark(const QVector<double> &intensities)
{
    DevicePanel *panel = devicePanel;
    panel->referenceSpectra().references(RUNNING_MODE_CONCENTRATION).dark = intensities;
    // The references are the sequence's own acquisitions at the time in force: an earlier
    // reference's time would scale the absorbance against them.
    panel->referenceSpectra().referenceIntegrationUs = panel->integrationTimeInForceUs();
}

void WindowSlopeHost::setConcentrationBright(const QVector<double> &intensities)
{
    DevicePanel *panel = devicePanel;
    panel->referenceSpectra().references(RUNNING_MODE_CONCENTRATION).white = intensities;
    // The dark and the bright reference share this one time, so the later call decides it: a dark
    // at 1000 us followed by a bright at 2000 us leaves 2000. Both should therefore be taken at
    // the same integration time.
    panel->referenceSpectra().referenceIntegrationUs = panel->integrationTimeInForceUs();
}

void WindowSlopeHost::singleCollect()
{
    commands.singleCollect();
}

void WindowSlopeHost::showProcessedSpectra()
{
    display.currentReduceDarkMode();
}

void WindowSlopeHost::showRawSpectra()
{
    display.originalMode();
}

QVector<double> WindowSlopeHost::wavelengths() const
{
    QVector<double> axis;
    // A non-zero result is a failure; the axis is then cleared so that no partly filled one gets
    // out. Callers see an empty axis for no panel, no selected device and a failed read alike.
    if (devicePanel && !devicePanel->selectedDeviceKey().isEmpty()
        && devicePanel->session().spectrometers().wavelengths(devicePanel->selectedDeviceKey(), axis) != 0)
        axis.clear();
    return axis;
}

void WindowSlopeHost::setPlotRanges(double x0, double x1, double y0, double y1)
{
    // The x range is stored before the plot panel is looked up, so it is remembered even when
    // there is no panel to show it. The y range is not kept.
    spectrumRangeSet = true;
    spectrumFrom = x0;
    spectrumTo = x1;
    if (VisualizePanel *panel = records.currentPlotPanel()) {
        panel->setXRange(x0, x1);
        panel->setYRange(y0, y1);
        panel->replot();
    }
}

void WindowSlopeHost::showFitPoints(const QVector<double> &x, const QVector<double> &y, const QString &legend,
                                    double x0, double x1, double y0, double y1)
{
    VisualizePanel *panel = records.currentPlotPanel();
    if (!panel)
        return;
    SpectrumPlotter &plotter = records.spectrumPlotter();
    // Cleared first so that the spectra drawn before do not share the axes with the fit points.
    // These ranges belong to the fit and are not remembered, so newestScanGroup still uses the
    // range of the spectra.
    plotter.clearPlot();
    plotter.setOverlay("slopeFit", x, y, QPen(Qt::blue), legend);
    plotter.setLegendVisible(true);
    panel->setXRange(x0, x1);
    panel->setYRange(y0, y1);
    panel->replot();
}

QVector<double> WindowSlopeHost::newestRawIntensities() const
{
    // The newest record stands first in the store's lists. An empty store gives an empty vector,
    // since first() on an empty list is not allowed.
    const QList<QVector<double>> &raw = records.recordStore()->getYDataList(kRawKind);
    return raw.isEmpty() ? QVector<double>() : raw.first();
}

QVector<double> WindowSlopeHost::newestProcessedValues() const
{
    // The values depend on the display kind in force, so the caller must have switched to the
    // processed view beforehand.
    const QList<QVector<double>> &shown = records.recordStore()->getYDataList(-1);
    return shown.isEmpty() ? QVector<double>() : shown.first();
}

bool WindowSlopeHost::newestScanGroup(QVector<SlopeScanMember> *members)
{
    DataSourcePanel *page = records.recordPanel();
    QTreeWidgetItem *group = page ? page->lastTopLevelItem() : nullptr;
    // Children before FirstMemberChild are not members, so a group with nothing beyond them counts
    // as no scan. members is left untouched in that case.
    if (!group || group->childCount() <= RecordTree::FirstMemberChild)
        return false;
    page->makeCurrentItem(group);
    DataSource *store = records.recordStore();
    const QUuid groupId = RecordTree::idOf(group);
    const QList<QUuid> ids = store->getGroupMemberIds(groupId, QString(), QString());

    QList<QUuid> drawn;
    for (int c = RecordTree::FirstMemberChild; c < group->childCount(); ++c)
        if (group->child(c)->checkState(0) == Qt::Checked)
            drawn << ids;
    if (VisualizePanel *panel = records.currentPlotPanel()) {
        records.spectrumPlotter().plotSpectra(drawn, false);
        // Within the device's range, as the measurement showed its spectra.
        if (!spectrumRangeSet) {
            // This fallback does not set spectrumRangeSet, so it is worked out again at each call
            // and follows a change of the selected device until setPlotRanges is called.
            const SlopeSpectrumRange range = slopeSpectrumRange(wavelengths(), std::nan(""));
            spectrumFrom = range.from;
            spectrumTo = range.to;
        }
        panel->setXRange(spectrumFrom, spectrumTo);
        // The y range is fixed here, whatever setPlotRanges was last given.
        panel->setYRange(-0.5, 3);
        panel->replot();
    }

    const QList<QVector<double>> xs = store->getXAxisList(-1);
    const QList<QVector<double>> &ys = store->getYDataList(-1);
    members->clear();
    // One entry is added for each id, even when its record has no data, so entry i always belongs
    // to id i: 5 ids of which one is missing still give 5 entries. Callers must check found before
    // using x and y.
    for (const QUuid &id : ids) {
        SlopeScanMember member;
        const int index = store->indexOfId(id);
        // indexOfId may find nothing, and the two lists are checked separately because either
        // could be shorter than the index requires.
        if (index >= 0 && index < xs.size() && index < ys.size()) {
            member.found = true;
            member.x = xs[index];
            member.y = ys[index];
        }
        *members << member;
    }
    // True means that a group was found, not that all its members have data.
    return true;
}

void WindowSlopeHost::uncheckRecordsExceptFirst()
{
    if (records.recordPanel())
        records.recordPanel()->uncheckTopLevelItemsExceptFirst();
}

bool WindowSlopeHost::stageMoved(int code)
{
    // Success clears the text, so lastMoveFailure describes only the latest move or homing.
    if (code == StageOk) {
        moveFailure.clear();
        return true;
    }
    StageFailure why = stage.lastFailure();
    // The stage's own report is preferred. When it has none, the failure is built from the code
    // passed in, as when StageNoStage was decided here without a command being sent.
    if (why.code == StageOk) {
        why.code = code;
        why.connected = stage.isConnected();
    }
    moveFailure = stageFailureText(why);
    return false;
}

bool WindowSlopeHost::moveStageX(double mm)
{
    // Without a stage the path length would never change: the measurement needs one.
    if (stage.stageKind() == MOTOR_AXIS_NONE)
        return stageMoved(StageNoStage);
    // The distance is narrowed to float, which keeps about 7 significant digits.
    return stageMoved(stage.moveByDistance(kAxisX, float(mm)));
}

bool WindowSlopeHost::homeStageX()
{
    if (stage.stageKind() == MOTOR_AXIS_NONE)
        return stageMoved(StageNoStage);
    return stageMoved(stage.home(kAxisX));
}

QString WindowSlopeHost::lastMoveFailure() const
{
    return moveFailure;
}

GridScanControl *WindowSlopeHost::stagePanel() const
{
    // The conversion to the GridScanControl base needs the full MicroscopeWidget type, which the
    // header only declares. A destroyed or unset panel gives null.
    return stagePanelWidget;
}

void WindowSlopeHost::setScanGrid(const QString &xPoints, const QString &yPoints, const QString &xLength,
                                  const QString &yLength)
{
    // Without a panel the grid is dropped silently; the startScan that follows reports the reason.
    if (GridScanControl *stage = stagePanel())
        stage->setScanGrid(xPoints, yPoints, xLength, yLength);
}

SlopeStageHost::ScanStart WindowSlopeHost::startScan(QString *why)
{
    GridScanControl *stage = stagePanel();
    if (!stage) {
        if (why)
            *why = QCoreApplication::translate("WindowSlopeHost", "没有显微镜页面");
        return ScanStart::Refused;
    }
    if (stage->startGridScan())
        return ScanStart::Started;
    // Cancelling is told apart from refusal before any reason is fetched: why is written only for
    // Refused, and it may be null.
    if (stage->lastStartCancelled())
        return ScanStart::Cancelled;
    if (why)
        *why = stage->lastStartRefusal();
    return ScanStart::Refused;
}

bool WindowSlopeHost::acquisitionRunning() const
{
    DevicePanel *panel = devicePanel;
    // Either source alone counts as running. The panel is tested here, so this may be asked before
    // setDevicePanel.
    return state.collectState() != COLLECT_IDLE
           || (panel && panel->session().status().acquisitionRunning());
}

void WindowSlopeHost::pause(int ms)
{
    waitProcessingEvents(FixedWaits::ms(ms));
}
