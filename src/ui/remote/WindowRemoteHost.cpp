/*
 * Turns requests from the remote manager into calls on the workbench's commands, its pages and the
 * motion stage, and answers its questions from the same pages and the record store. Most methods
 * first test the guarded window pointer and then the page they need; if either is gone, the
 * request is dropped or a neutral value such as 0, false or an empty list goes back. Start
 * requests run the operator's command and then read the resulting state to report whether it took
 * effect. Nothing is cached here: values are read from their owners at the time of the call.
 */
#include "ui/remote/WindowRemoteHost.h"

#include "ui/processing/CollectSettingWidget.h"
#include "acquisition/CollectThread.h"
#include "measurement/DeviceSession.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "imaging/stage/MovingPlatform.h"
#include "ui/acquisition/PeriodCollectWidget.h"
#include "ui/widgets/Prompter.h"
#include "ui/identification/SearchResultWidget.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "ui/imaging/MicroscopeWidget.h"
#include "ui/widgets/Toast.h"
#include "ui/plots/VisualizePanel.h"
#include "app/WorkbenchCodes.h"
#include "ui/imaging/WidgetGray.h"
#include "app/WorkbenchState.h"
#include "library/RunningModeLibrary.h"
#include "ui/plots/SpectrumPlotterHost.h"
#include "ui/records/RecordStoreHost.h"
#include "ui/remote/RemoteWindowActions.h"
#include "ui/widgets/AcquisitionCommands.h"

#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <climits>

// The workbench, commands, actions, stores and stage are held by reference, so they must outlive
// this object. The pages and the window are held through QPointer and may be destroyed earlier;
// their pointers then read as null.
WindowRemoteHost::WindowRemoteHost(WorkbenchState &state, AcquisitionCommands &commands,
                                   RemoteWindowActions &actions, RecordStoreHost &records,
                                   const SpectrumPlotterHost &plots, const RunningModeLibrary &libraries,
                                   const RemotePages &pages, MovingPlatform &stage, QWidget &window)
    : workbench(state), commands(commands), actions(actions), records(records), plots(plots), libraries(libraries),
      pages(pages), stage(stage), window(&window)
{
}

void WindowRemoteHost::showRemoteStatus(const QString &text)
{
    if (window)
        actions.showRemoteState(text);
}

void WindowRemoteHost::showCritical(const QString &title, const QString &text)
{
    // The box has no parent and the window is not tested, so a critical message is still raised
    // after detach().
    Prompter::instance()->critical(nullptr, title, text, QMessageBox::Ok);
}

int WindowRemoteHost::collectState() const
{
    // Without a window the answer is idle, so a caller asking late does not take a collection to
    // be running.
    return window ? workbench.collectState() : int(COLLECT_IDLE);
}

int WindowRemoteHost::runningMode() const
{
    return window ? workbench.runningMode() : int(RUNNING_MODE_RAMAN);
}

bool WindowRemoteHost::lightSaveShown() const
{
    return window && actions.lightReferenceOffered();
}

RemoteStart WindowRemoteHost::singleCollect()
{
    // This untouched result is also the answer when there is no window.
    RemoteStart start;
    if (!window)
        return start;
    // Cleared before the command runs. Otherwise a refusal left by an earlier command would be
    // read back below as the reason for this one.
    workbench.setLastCommandRefusal(QString());
    commands.singleCollect();
    // The command returns nothing, so success is judged by the state it leaves behind. It
    // therefore has to set the state before it returns, not in a later event.
    start.started = workbench.collectState() == COLLECT_SINGLE;
    start.refusal = workbench.lastCommandRefusal();
    return start;
}

RemoteStart WindowRemoteHost::continueCollect()
{
    RemoteStart start;
    if (!window)
        return start;
    // The same sequence as in singleCollect(): clear the old refusal, run the command, then read
    // the state and the refusal. Reading either one earlier would describe the situation before
    // the request.
    workbench.setLastCommandRefusal(QString());
    commands.continueCollect();
    start.started = workbench.collectState() == COLLECT_CONTINUOUS;
    start.refusal = workbench.lastCommandRefusal();
    return start;
}

void WindowRemoteHost::stopContinueCollect()
{
    // Stopping goes through the same command that continueCollect() uses to start. The state is
    // not checked here, so the caller must ask only while a continuous collection is running.
    if (window)
        commands.continueCollect();
}

void WindowRemoteHost::changeRunningMode(int mode)
{
    if (!window)
        return;
    // The cast checks nothing, so mode has to be a RUNNING_MODE value already. The menu is reset
    // first, and this happens even when the device page is gone.
    actions.resetRunningModeMenu(RUNNING_MODE(mode));
    if (pages.device)
        pages.device->changeRunningMode(mode);
}

void WindowRemoteHost::saveDarkReference()
{
    if (window)
        commands.signalDarkCollect();
}

void WindowRemoteHost::saveLightReference()
{
    if (window)
        commands.lightCollect();
}

void WindowRemoteHost::setIntegrationTimeUs(quint64 us)
{
    // This and the other device setters return nothing, so a request dropped for want of the page
    // is not reported to the caller.
    if (window && pages.device)
        pages.device->setIntegrationTimeUS(us);
}

void WindowRemoteHost::setLaserPower(int power)
{
    if (window && pages.device)
        pages.device->setLaserPowerSetting(power);
}

void WindowRemoteHost::pressLaserButton(int mode)
{
    if (window && pages.device)
        pages.device->pressLaserSwitch(mode);
}

void WindowRemoteHost::setHardwareAverage(int count)
{
    if (window && pages.device)
        pages.device->setHardwareAverageSetting(count);
}

void WindowRemoteHost::setSoftwareAverage(int count)
{
    if (window && pages.device)
        pages.device->setSoftwareAverageSetting(count);
}

void WindowRemoteHost::setBoxcar(int width)
{
    if (window && pages.device)
        pages.device->setBoxcarSetting(width);
}

void WindowRemoteHost::switchLamp(bool open)
{
    if (window && pages.device)
        pages.device->toggleTungstenLamp(open);
}

void WindowRemoteHost::setSegmentedIntegration(bool open, uint slice)
{
    // The slice is limited before the conversion because a larger uint does not fit an int:
    // 3000000000 is passed on as 2147483647, while 500 stays 500.
    if (window && pages.device)
        pages.device->setSegmentedIntegrationSetting(open, int(qMin<uint>(slice, uint(INT_MAX))));
}

QString WindowRemoteHost::laserWavelengthText() const
{
    return window && pages.device ? pages.device->laserWavelengthText() : QString();
}

DeviceSession *WindowRemoteHost::listedSource() const
{
    // The page pointer is tested before the three questions that dereference it, so this order
    // must stay. A spectrometer counts only if the list has entries, one of them is selected and
    // the session has its thread.
    if (!window || !pages.device || pages.device->listedDeviceCount() == 0
        || pages.device->selectedDeviceKey().isEmpty() || !pages.device->session().hasThread())
        return nullptr;
    // This is the address of the session the panel refers to, not a copy. Use it within the call
    // and do not store it.
    return &pages.device->session();
}

int WindowRemoteHost::pixelCount() const
{
    DeviceSession *source = listedSource();
    if (!source)
        return 0;
    // A spectrometer the SDK opened: its formatted length. The simulated and the serial
    // spectrometer are not the SDK's: they are asked through the acquisition's own reading, so
    // the count is the length of the spectra it delivers.
    if (source->sourceKind() == CollectThread::SourceSdk)
        return qMax(0, SpectrometerManager::getInstance()->getFormattedSpectrumLength(
                           pages.device->selectedDeviceKey()));
    return source->sourceWavelengths().size();
}

bool WindowRemoteHost::spectrometerReady() const
{
    // Readiness follows from the count: no listed source, a failed length query and an empty
    // wavelength list all give 0 and so mean not ready.
    return pixelCount() > 0;
}

QVector<double> WindowRemoteHost::readWavelengths()
{
    DeviceSession *source = listedSource();
    // The count is tested as well as the source, so an SDK device without a usable length yields
    // an empty list. For the other source kinds the wavelengths are asked for twice, once inside
    // pixelCount() and once below.
    if (!source || pixelCount() <= 0)
        return {};
    return source->sourceWavelengths();
}

void WindowRemoteHost::applyPrehandling(const RemotePrehandling &s)
{
    // Nine values travel by position, several of them neighbours that convert silently into each
    // other. A change to the order in setChainControls() must be repeated here.
    if (window && pages.processing)
        pages.processing->setChainControls(s.interpEnable, s.interpBegin, s.interpEnd, s.baselineEnable,
                                                       s.baselineLamda, s.baselineOrder, s.smoothEnable,
                                                       s.smoothLamda, s.smoothOrder);
}

RemoteAcquisition WindowRemoteHost::newestAcquisition() const
{
    RemoteAcquisition newest;
    DataSource *store = window ? records.recordStore() : nullptr;
    // With no store or no records the caller gets empty arrays and has to check for them.
    if (!store || store->count() == 0)
        return newest;
    // The shown axis is fetched separately from the arrays below, so its length should not be
    // assumed to match theirs.
    const QList<QVector<double>> axes = store->getXAxisList();
    if (!axes.isEmpty())
        newest.shownAxis = axes.first();
    // One call supplies all four arrays, so wavelengths, shifts and both intensities belong to the
    // same record.
    const SpectrumArraySet arrays = store->arraysAt(0);
    newest.wavelengths = arrays.wavelengths;
    newest.rawIntensity = arrays.rawSpectra;
    newest.ramanShift = arrays.processedRamanShifts;
    newest.processedIntensity = arrays.processedSpectra;
    return newest;
}

QVector<double> WindowRemoteHost::lastProcessedSpectrum() const
{
    DataSource *store = window ? records.recordStore() : nullptr;
    return store ? store->lastAcquisitionArrays().processedSpectra : QVector<double>();
}

void WindowRemoteHost::selectFirstRecordOnly()
{
    if (DataSourcePanel *page = window ? records.recordPanel() : nullptr)
        page->selectFirstOnly();
}

void WindowRemoteHost::removeRecordsAsking()
{
    if (DataSourcePanel *page = window ? records.recordPanel() : nullptr)
        page->deleteAllSpectrum(false, true);
}

void WindowRemoteHost::makeNewestScanCurrent()
{
    // Both are needed: the store supplies the names and the page makes the selection.
    DataSource *store = window ? records.recordStore() : nullptr;
    DataSourcePanel *page = window ? records.recordPanel() : nullptr;
    if (!store || !page)
        return;
    // A scan group's name carries its start time after the prefix.
    QString newest;
    for (int i = 0; i < store->count(); ++i) {
        const SpectrumRecord &record = store->recordAt(i);
        const QString name = record.value("name").toString();
        if (name.startsWith(QStringLiteral("显微图谱")))
            newest = name;
    }
    // If no record carries the prefix, the name stays empty and the page keeps its current item.
    if (!newest.isEmpty())
        page->setCurrentItemByName(newest);
}

DbManager *WindowRemoteHost::runningModeLibrary()
{
    return window ? libraries.runningModeLibrary() : nullptr;
}

void WindowRemoteHost::switchPlotAxis(int unit)
{
    // The plot panel is looked up on each call rather than kept, since it depends on the current
    // display. Without one, the request is dropped.
    if (window)
        if (VisualizePanel *panel = plots.currentPlotPanel())
            panel->chooseUnit(unit);
}

void WindowRemoteHost::setDetectionParameters(const RemoteDetectionParameters &p)
{
    if (window && pages.identification)
        pages.identification->setSearchParameters(p.algorithm, p.thresholdValue, p.maxResultCount,
                                                        p.toleranceRange, p.mixtureCount);
}

void WindowRemoteHost::showProcessedSpectra()
{
    if (window)
        actions.showProcessedDisplay();
}

bool WindowRemoteHost::startDetection()
{
    // The operator's identification command; the local library's search request answers the
    // controller with the results.
    if (!window || !pages.identification)
        return false;
    // The true that follows says only that the command was issued. What the identification finds,
    // or whether it finds anything, is not known at this point.
    actions.detection();
    return true;
}

RemoteSettingSources WindowRemoteHost::settingSources() const
{
    RemoteSettingSources s;
    if (!window)
        return s;
    // The device and processing parts are filled independently, so one missing page leaves only
    // its own fields at their defaults.
    if (const DevicePanel *panel = pages.device) {
        s.integrationTimeUs = panel->getIntegrationTimeUs();
        // The mode is read once and split into two flags that cannot both be true: 2 sets auto, 1
        // sets open, and any other value leaves both off.
        const int laser = panel->laserButtonMode();
        s.laserAutoOn = laser == 2;
        s.laserOpenOn = laser == 1;
        s.laserPower = panel->getLaserPower();
        s.softwareAverageText = panel->softwareAverageText();
        s.hardwareAverageText = panel->hardwareAverageText();
        s.boxcarText = panel->boxcarText();
    }
    if (const CollectSettingWidget *processing = pages.processing) {
        // The switches and orders come from one settings value, whereas the limits and lambdas are
        // taken as the text in the fields. Parsing that text is left to the receiver.
        const ProcessingChainSettings chain = processing->processingSettings();
        s.autoProcessing = chain.autoProcess;
        s.interpGroupOn = chain.interpolate;
        s.interpBeginText = processing->interpStartText();
        s.interpEndText = processing->interpEndText();
        s.baselineGroupOn = chain.baseline;
        s.baselineLambdaText = processing->baselineLambdaText();
        s.baselineOrder = chain.baselineOrder;
        s.smoothGroupOn = chain.smooth;
        s.smoothLambdaText = processing->smoothLambdaText();
        s.smoothOrder = chain.smoothOrder;
    }
    return s;
}

void WindowRemoteHost::enablePeriodicCollectStart()
{
    // The button is tested as well as the page, because the page can exist while its button
    // pointer is null.
    if (window && pages.period && pages.period->periodButton)
        pages.period->periodButton->setEnabled(true);
}

void WindowRemoteHost::enableRemoteAcquisition()
{
    if (!window)
        return;
    // The collect commands are enabled even without a device page; only the laser part depends on
    // it.
    actions.enableRemoteCollectCommands();
    if (pages.device)
        pages.device->enableRemoteLaser();
}

void WindowRemoteHost::showInformation(const QString &title, const QString &text)
{
    // There is no window test here: after detach() the parent is simply null and the box is still
    // shown.
    Prompter::instance()->information(window, title, text, QMessageBox::Ok);
}

void WindowRemoteHost::showToast(const QString &text)
{
    if (window)
        Toast::showTip(text, 2000, window);
}

void WindowRemoteHost::setCollectState(int state)
{
    // Writes the state directly and runs no command, so nothing is started or stopped by this call
    // itself.
    if (window)
        workbench.setCollectState(state);
}

void WindowRemoteHost::collectFinished()
{
    if (!window)
        return;
    // Only the indicator depends on the device page; the finishing command below runs with or
    // without it.
    if (pages.device)
        pages.device->setBusyIndicatorShown(false);
    commands.collectFinished();
}

void WindowRemoteHost::startStageInit()
{
    if (window && pages.stage)
        pages.stage->startPlatformInit();
}

bool WindowRemoteHost::homeStageAxis(int axis)
{
    // Homing and stopping an axis go straight to the platform, without the window or the stage
    // page, so they still work after detach(). Any result other than StageOk is reported as false.
    return stage.home(axis) == StageOk;
}

bool WindowRemoteHost::stopStageAxis(int axis)
{
    return stage.cancelAxis(axis) == StageOk;
}

void WindowRemoteHost::setStageFixedDistance(const QString &micrometres)
{
    // The text goes into the field as received; whether it is a number is not checked here.
    if (window && pages.stage && pages.stage->distanceEdit)
        pages.stage->distanceEdit->setText(micrometres);
}

bool WindowRemoteHost::pressStageJog(const QString &button)
{
    // In this and the scan methods the local stage is the panel and hides the member of the same
    // name, which is the moving platform.
    MicroscopeWidget *stage = window ? pages.stage.data() : nullptr;
    if (!stage || !stage->isUiBuilt())
        return false;
    // The controller's request is carried out as the operator's press and release of the button.
    for (QPushButton *jog : {stage->leftButton, stage->rightButton, stage->frontButton, stage->backButton,
                             stage->upButton, stage->downButton}) {
        // Either the visible text or the object name may match, exactly and with case. The first
        // match in the listed order is used, and an unknown name ends in false.
        if (jog->text() == button || jog->objectName() == button) {
            // Emitting the signals runs the slots connected to them without changing how the
            // button looks. The clicked signal is not sent, so a slot connected only to that would
            // not run.
            Q_EMIT jog->pressed();
            Q_EMIT jog->released();
            return true;
        }
    }
    return false;
}

void WindowRemoteHost::setHyperScanParams(float areaX, float areaY, uint pointsX, uint pointsY)
{
    // The point counts are limited like the slice in setSegmentedIntegration(), so a huge count
    // cannot turn negative. The areas are passed on unchanged.
    if (window && pages.stage && pages.stage->isUiBuilt())
        pages.stage->setHyperScanParams(areaX, areaY, int(qMin<uint>(pointsX, INT_MAX)),
                                                     int(qMin<uint>(pointsY, INT_MAX)));
}

RemoteStart WindowRemoteHost::startHyperScan()
{
    RemoteStart start;
    MicroscopeWidget *stage = window ? pages.stage.data() : nullptr;
    // The running scan must be excluded here, because the button method called below is also the
    // one stopHyperScan() uses to end a scan.
    if (!stage || !stage->isUiBuilt() || stage->isScanning())
        return start;
    stage->buttonStartHyperCollect();
    // As with the collections, the outcome is read from the panel after the call, so the scan must
    // already count as running when the button method returns.
    start.started = stage->isScanning();
    start.refusal = stage->lastStartRefusal();
    return start;
}

void WindowRemoteHost::stopHyperScan()
{
    MicroscopeWidget *stage = window ? pages.stage.data() : nullptr;
    // Without this test, a stop request that arrives when no scan is running would start one.
    if (stage && stage->isScanning())
        stage->buttonStartHyperCollect();
}

void WindowRemoteHost::scanPointCollected(int indexX, int indexY)
{
    if (window && pages.stage)
        pages.stage->remotePointArrived(indexX, indexY);
}

void WindowRemoteHost::finishHyperCollect()
{
    // Only a scan this instance asked the controlled one for ends with its final reply.
    MicroscopeWidget *stage = window ? pages.stage.data() : nullptr;
    if (stage && stage->isRemoteScan())
        stage->finishHyperCollect();
}

void WindowRemoteHost::scanPointIndices(int *indexX, int *indexY) const
{
    // Both outputs are written in either case, so the pointers must not be null. Without the panel
    // they are 0 and 0, which the caller cannot tell from a real position at 0, 0.
    MicroscopeWidget *stage = window ? pages.stage.data() : nullptr;
    *indexX = stage ? stage->scanX() : 0;
    *indexY = stage ? stage->scanY() : 0;
}

QImage WindowRemoteHost::renderMap(const MapRenderRequest &r)
{
    // A null image tells the caller that no map page was there to draw.
    if (!window || !pages.map)
        return QImage();
    return pages.map->renderWithSettings(r);
}
