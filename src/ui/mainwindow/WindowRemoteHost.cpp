/*
 * Carries out a remote controller's requests on the window, largely through the commands and
 * controls its pages offer, and reads back the state, spectra and settings the controller wants.
 * Commands are dropped when the window or the page they need is absent; queries then give an empty
 * or default answer. Starting an acquisition or a scan returns a RemoteStart, filled by running
 * the command and then looking at the state it left. Homing and stopping a stage axis go straight
 * to the MovingPlatform, while jogs and scans go through the microscope page.
 */
#include "ui/mainwindow/WindowRemoteHost.h"

#include "ui/processing/CollectSettingWidget.h"
#include "acquisition/CollectThread.h"
#include "measurement/DeviceSession.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/mainwindow/MainWindow.h"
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

#include <QPushButton>
#include <QAction>
#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <climits>

WindowRemoteHost::WindowRemoteHost(MainWindow *window, MovingPlatform &stage)
    : window(window), stage(stage)
{
}

void WindowRemoteHost::showRemoteStatus(const QString &text)
{
    if (window)
        window->statusLine().showRemoteState(text);
}

void WindowRemoteHost::showCritical(const QString &title, const QString &text)
{
    Prompter::instance()->critical(nullptr, title, text, QMessageBox::Ok);
}

int WindowRemoteHost::collectState() const
{
    return window ? window->workbenchState().collectState() : int(COLLECT_IDLE);
}

int WindowRemoteHost::runningMode() const
{
    return window ? window->workbenchState().runningMode() : int(RUNNING_MODE_RAMAN);
}

bool WindowRemoteHost::lightSaveShown() const
{
    // Visibility of the action is what counts, not whether it is enabled; no window or no action
    // answers false.
    const QAction *lightSave = window ? window->action(WindowAction::lightCollectAct) : nullptr;
    return lightSave && lightSave->isVisible();
}

RemoteStart WindowRemoteHost::singleCollect()
{
    RemoteStart start;
    if (!window)
        return start;
    // Cleared first, so that a refusal left by an earlier command is not reported as this one's.
    window->workbenchState().setLastCommandRefusal(QString());
    window->singleCollect();
    // The start is judged by the state the command left: started is true only if the workbench is
    // in COLLECT_SINGLE when the call returns.
    start.started = window->workbenchState().collectState() == COLLECT_SINGLE;
    start.refusal = window->workbenchState().lastCommandRefusal();
    return start;
}

RemoteStart WindowRemoteHost::continueCollect()
{
    RemoteStart start;
    if (!window)
        return start;
    window->workbenchState().setLastCommandRefusal(QString());
    window->continueCollect();
    start.started = window->workbenchState().collectState() == COLLECT_CONTINUOUS;
    start.refusal = window->workbenchState().lastCommandRefusal();
    return start;
}

void WindowRemoteHost::stopContinueCollect()
{
    // Issues the same window command as continueCollect() without looking at the collect state, so
    // the caller has to know that a continuous acquisition is running.
    if (window)
        window->continueCollect();
}

void WindowRemoteHost::changeRunningMode(int mode)
{
    if (!window)
        return;
    // The menu and the device panel are told separately, so leaving one out could make them
    // disagree. The number is cast unchecked and must be a RUNNING_MODE value.
    window->resetRunningModeMenu(RUNNING_MODE(mode));
    if (window->devicePanel)
        window->devicePanel->changeRunningMode(mode);
}

void WindowRemoteHost::saveDarkReference()
{
    if (window)
        window->signalDarkCollect();
}

void WindowRemoteHost::saveLightReference()
{
    if (window)
        window->lightCollect();
}

void WindowRemoteHost::setIntegrationTimeUs(quint64 us)
{
    if (window && window->devicePanel)
        window->devicePanel->setIntegrationTimeUS(us);
}

void WindowRemoteHost::setLaserPower(int power)
{
    if (window && window->devicePanel)
        window->devicePanel->setLaserPowerSetting(power);
}

void WindowRemoteHost::pressLaserButton(int mode)
{
    if (window && window->devicePanel)
        window->devicePanel->pressLaserSwitch(mode);
}

void WindowRemoteHost::setHardwareAverage(int count)
{
    if (window && window->devicePanel)
        window->devicePanel->setHardwareAverageSetting(count);
}

void WindowRemoteHost::setSoftwareAverage(int count)
{
    if (window && window->devicePanel)
        window->devicePanel->setSoftwareAverageSetting(count);
}

void WindowRemoteHost::setBoxcar(int width)
{
    if (window && window->devicePanel)
        window->devicePanel->setBoxcarSetting(width);
}

void WindowRemoteHost::switchLamp(bool open)
{
    if (window && window->devicePanel)
        window->devicePanel->toggleTungstenLamp(open);
}

void WindowRemoteHost::setSegmentedIntegration(bool open, uint slice)
{
    // The slice arrives unsigned but the setting gets an int: a value above INT_MAX is capped, so
    // 3000000000 becomes 2147483647 instead of turning negative.
    if (window && window->devicePanel)
        window->devicePanel->setSegmentedIntegrationSetting(open, int(qMin<uint>(slice, uint(INT_MAX))));
}

QString WindowRemoteHost::laserWavelengthText() const
{
    return window && window->devicePanel ? window->devicePanel->laserWavelengthText() : QString();
}

DeviceSession *WindowRemoteHost::listedSource() const
{
    // A source needs a listed device, a selected key and a session with a thread. The session is
    // reached through the panel and the caller only borrows the pointer; null means there is no
    // spectrometer to read.
    if (!window || !window->devicePanel || window->devicePanel->listedDeviceCount() == 0
        || window->devicePanel->selectedDeviceKey().isEmpty() || !window->devicePanel->session().hasThread())
        return nullptr;
    return &window->devicePanel->session();
}

// Zero means no usable source, and spectrometerReady() and readWavelengths() both rest on that. A
// negative length from the manager is raised to 0. A non-null listedSource() has already proved
// that window and panel exist, so the key is read without another test.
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
                           window->devicePanel->selectedDeviceKey()));
    return source->sourceWavelengths().size();
}

bool WindowRemoteHost::spectrometerReady() const
{
    return pixelCount() > 0;
}

QVector<double> WindowRemoteHost::readWavelengths()
{
    DeviceSession *source = listedSource();
    // The count is checked as well as the source, so a spectrometer that reports no pixels gives
    // an empty axis.
    if (!source || pixelCount() <= 0)
        return {};
    return source->sourceWavelengths();
}

void WindowRemoteHost::applyPrehandling(const RemotePrehandling &s)
{
    if (window && window->collectSettingWidget)
        window->collectSettingWidget->setChainControls(s.interpEnable, s.interpBegin, s.interpEnd, s.baselineEnable,
                                                       s.baselineLamda, s.baselineOrder, s.smoothEnable,
                                                       s.smoothLamda, s.smoothOrder);
}

// Record 0 is taken as the newest. Its arrays are copied one by one, while shownAxis is the first
// entry of the store's x-axis list, so the two axes come from separate calls. An empty store
// returns a default result.
RemoteAcquisition WindowRemoteHost::newestAcquisition() const
{
    RemoteAcquisition newest;
    DataSource *records = window ? window->dataSource : nullptr;
    if (!records || records->count() == 0)
        return newest;
    const QList<QVector<double>> axes = records->getXAxisList();
    if (!axes.isEmpty())
        newest.shownAxis = axes.first();
    const SpectrumArraySet arrays = records->arraysAt(0);
    newest.wavelengths = arrays.wavelengths;
    newest.rawIntensity = arrays.rawSpectra;
    newest.ramanShift = arrays.processedRamanShifts;
    newest.processedIntensity = arrays.processedSpectra;
    return newest;
}

QVector<double> WindowRemoteHost::lastProcessedSpectrum() const
{
    // Reads the store's lastArrays, not record 0 as newestAcquisition() does.
    return window && window->dataSource ? window->dataSource->lastArrays.processedSpectra : QVector<double>();
}

void WindowRemoteHost::selectFirstRecordOnly()
{
    if (window && window->dataSourcePanel)
        window->dataSourcePanel->selectFirstOnly();
}

void WindowRemoteHost::removeRecordsAsking()
{
    if (window && window->dataSourcePanel)
        window->dataSourcePanel->deleteAllSpectrum(false, true);
}

void WindowRemoteHost::makeNewestScanCurrent()
{
    if (!window || !window->dataSource || !window->dataSourcePanel)
        return;
    // A scan group's name carries its start time after the prefix.
    QString newest;
    for (const SpectrumRecord &record : window->dataSource->records) {
        const QString name = record.value("name").toString();
        if (name.startsWith(QStringLiteral("显微图谱")))
            newest = name;
    }
    if (!newest.isEmpty())
        window->dataSourcePanel->setCurrentItemByName(newest);
}

DbManager *WindowRemoteHost::runningModeLibrary()
{
    return window ? window->dbManager(2) : nullptr;
}

void WindowRemoteHost::switchPlotAxis(int unit)
{
    if (window)
        if (VisualizePanel *panel = window->visualizePanel())
            panel->chooseUnit(unit);
}

void WindowRemoteHost::setDetectionParameters(const RemoteDetectionParameters &p)
{
    if (window && window->searchResultWidget)
        window->searchResultWidget->setSearchParameters(p.algorithm, p.thresholdValue, p.maxResultCount,
                                                        p.toleranceRange, p.mixtureCount);
}

void WindowRemoteHost::showProcessedSpectra()
{
    // The signal is emitted directly because QAction::trigger() does nothing on a disabled action;
    // this way the connected slots run in either case.
    if (window && window->action(WindowAction::currentReduceDarkModeAct))
        Q_EMIT window->action(WindowAction::currentReduceDarkModeAct)->triggered(false);
}

bool WindowRemoteHost::startDetection()
{
    // The operator's identification command; the local library's search request answers the
    // controller with the results.
    if (!window || !window->searchResultWidget)
        return false;
    window->detection();
    // True says that the command was issued, not that anything was found.
    return true;
}

// A missing page leaves its fields at the defaults of RemoteSettingSources; the device panel and
// the processing page are read independently of each other.
RemoteSettingSources WindowRemoteHost::settingSources() const
{
    RemoteSettingSources s;
    if (!window)
        return s;
    if (const DevicePanel *panel = window->devicePanel) {
        s.integrationTimeUs = panel->getIntegrationTimeUs();
        // Read once and split into two flags, at most one of them true: mode 2 gives laserAutoOn,
        // mode 1 gives laserOpenOn, other modes neither.
        const int laser = panel->laserButtonMode();
        s.laserAutoOn = laser == 2;
        s.laserOpenOn = laser == 1;
        s.laserPower = panel->getLaserPower();
        s.softwareAverageText = panel->softwareAverageText();
        s.hardwareAverageText = panel->hardwareAverageText();
        s.boxcarText = panel->boxcarText();
    }
    if (const CollectSettingWidget *processing = window->collectSettingWidget) {
        // Switches and orders come from the chain settings, but bounds and lambdas are passed on
        // as the text of the controls.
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
    if (window && window->periodCollectWidget && window->periodCollectWidget->periodButton)
        window->periodCollectWidget->periodButton->setEnabled(true);
}

void WindowRemoteHost::enableRemoteAcquisition()
{
    if (!window)
        return;
    // An action the window does not have is skipped, so the others are still enabled.
    for (QAction *a : {window->action(WindowAction::singleCollectAct), window->action(WindowAction::continueCollectAct),
                       window->action(WindowAction::lightCollectAct), window->action(WindowAction::darkCollectAct)})
        if (a)
            a->setEnabled(true);
    if (window->devicePanel)
        window->devicePanel->enableRemoteLaser();
}

void WindowRemoteHost::showInformation(const QString &title, const QString &text)
{
    Prompter::instance()->information(window, title, text, QMessageBox::Ok);
}

void WindowRemoteHost::showToast(const QString &text)
{
    if (window)
        Toast::showTip(text, 2000, window);
}

void WindowRemoteHost::setCollectState(int state)
{
    // Writes the shared state that singleCollect() and continueCollect() read to judge a start.
    if (window)
        window->workbenchState().setCollectState(state);
}

void WindowRemoteHost::collectFinished()
{
    if (!window)
        return;
    // The busy indicator is taken down before the window's own finishing work; a missing panel
    // does not hold that work back.
    if (window->devicePanel)
        window->devicePanel->setBusyIndicatorShown(false);
    window->collectFinished();
}

void WindowRemoteHost::startStageInit()
{
    if (window && window->microscopeWidget)
        window->microscopeWidget->startPlatformInit();
}

bool WindowRemoteHost::homeStageAxis(int axis)
{
    // Only StageOk counts as success; other results are folded into false, so the caller does not
    // learn the reason.
    return stage.home(axis) == StageOk;
}

bool WindowRemoteHost::stopStageAxis(int axis)
{
    return stage.cancelAxis(axis) == StageOk;
}

void WindowRemoteHost::setStageFixedDistance(const QString &micrometres)
{
    if (window && window->microscopeWidget && window->microscopeWidget->distanceEdit)
        window->microscopeWidget->distanceEdit->setText(micrometres);
}

bool WindowRemoteHost::pressStageJog(const QString &button)
{
    // This local hides the stage member: here and in the scan methods below, stage means the
    // microscope page, not the MovingPlatform.
    MicroscopeWidget *stage = window ? window->microscopeWidget : nullptr;
    if (!stage || !stage->isUiBuilt())
        return false;
    // The controller's request is carried out as the operator's press and release of the button.
    for (QPushButton *jog : {stage->leftButton, stage->rightButton, stage->frontButton, stage->backButton,
                             stage->upButton, stage->downButton}) {
        // Either the label or the object name may be sent. The first match in list order wins, and
        // text that fits no button gives false.
        if (jog->text() == button || jog->objectName() == button) {
            // The signals go out back to back, so slots connected directly to the press finish
            // before the release is sent.
            Q_EMIT jog->pressed();
            Q_EMIT jog->released();
            return true;
        }
    }
    return false;
}

void WindowRemoteHost::setHyperScanParams(float areaX, float areaY, uint pointsX, uint pointsY)
{
    // The page must have built its controls before it can take values. Point counts above INT_MAX
    // are capped before they become int.
    if (window && window->microscopeWidget && window->microscopeWidget->isUiBuilt())
        window->microscopeWidget->setHyperScanParams(areaX, areaY, int(qMin<uint>(pointsX, INT_MAX)),
                                                     int(qMin<uint>(pointsY, INT_MAX)));
}

RemoteStart WindowRemoteHost::startHyperScan()
{
    RemoteStart start;
    MicroscopeWidget *stage = window ? window->microscopeWidget : nullptr;
    // stopHyperScan() ends a scan through the same button method, so a running scan is turned away
    // here; otherwise this request could stop it. The caller then gets a default RemoteStart.
    if (!stage || !stage->isUiBuilt() || stage->isScanning())
        return start;
    stage->buttonStartHyperCollect();
    // Both answers are read after the press, because they describe what it led to.
    start.started = stage->isScanning();
    start.refusal = stage->lastStartRefusal();
    return start;
}

void WindowRemoteHost::stopHyperScan()
{
    MicroscopeWidget *stage = window ? window->microscopeWidget : nullptr;
    // The method also starts scans, so it is called only while one is running.
    if (stage && stage->isScanning())
        stage->buttonStartHyperCollect();
}

void WindowRemoteHost::scanPointCollected(int indexX, int indexY)
{
    if (window && window->microscopeWidget)
        window->microscopeWidget->remotePointArrived(indexX, indexY);
}

void WindowRemoteHost::finishHyperCollect()
{
    // Only a scan this instance asked the controlled one for ends with its final reply.
    MicroscopeWidget *stage = window ? window->microscopeWidget : nullptr;
    if (stage && stage->isRemoteScan())
        stage->finishHyperCollect();
}

void WindowRemoteHost::scanPointIndices(int *indexX, int *indexY) const
{
    // Both pointers are written in every case and must be valid. Without a microscope page the
    // answer is 0 and 0, which looks the same as a scan at its first indices.
    MicroscopeWidget *stage = window ? window->microscopeWidget : nullptr;
    *indexX = stage ? stage->scanX() : 0;
    *indexY = stage ? stage->scanY() : 0;
}

QImage WindowRemoteHost::renderMap(const MapRenderRequest &r)
{
    // A null image tells the caller that there was no page to render with.
    if (!window || !window->widgetGray)
        return QImage();
    return window->widgetGray->renderWithSettings(r);
}
