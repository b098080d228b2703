// What the frame conductor shows and reads through the device panel: the frame read-outs, the
// spinner, the notices and prompts, the controls read into the frame, and the window's pages
// that the acquisition's follow-ups start.
#include "ui/devicepanel/PanelFrameView.h"

#include "ui/devicepanel/DevicePanel.h"

#include "acquisition/CollectThread.h"
#include "app/AppPaths.h"
#include "app/CalibrationFolders.h"
#include "app/WorkbenchState.h"
#include "fileformats/NumberColumnCache.h"
#include "measurement/MeasurementPipeline.h"
#include "records/DataSource.h"
#include "ui/devicepanel/MeasurementHosts.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "ui/widgets/WaitingSpinner.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

PanelFrameView::PanelFrameView(DevicePanel &panel)
    : panel(panel)
{
}

ProcessingSettings PanelFrameView::frameSettings(const ProcessingSettings &pending) const
{
    ProcessingSettings next = pending;
    next.filters = panel.hosts.exports->liveFilterSwitches();
    next.roundingMode = 0;
    next.rounding = panel.hosts.exports->yRounding(&next.roundingMode);
    return next;
}

MeasurementFrame PanelFrameView::describeFrame(const QVector<double> &wavelengths, const QVector<double> &dark,
                                               const QVector<double> &spectrum, int code, bool raman) const
{
    MeasurementFrame frame = panel.frameOf(wavelengths, dark, spectrum, code);
    if (!raman)
        return frame;
    MeasurementCalibrationHost &calibration = *panel.measuring.calibration;
    frame.autoIntegration = panel.spectrometerUi.autoIntegrationCheck->isChecked();
    frame.gateIntegrationUs = panel.getIntegrationTimeUs();
    frame.subsectionIntegralState = panel.deviceSession->integration().segmentalMode();
    frame.ambientBackground = panel.correctionState.ambientBackground;
    frame.excitation = panel.laserUi.laserWavelengthEdit->text().toDouble();
    frame.laserLevel = QString::number(panel.laserUi.laserPowerSpin->value());
    const ScanPointInfo point = panel.measuring.scan->scanPoint();
    frame.scanIndexX = point.indexX;
    frame.scanIndexY = point.indexY;
    const CalibrationPaths &files = calibrationPaths(panel.workbench.selectedSpectrometer());
    // While an X-axis calibration waits for this spectrum it is measured on the uncalibrated axis.
    if (calibration.ramanCalibrationStandard() == 0)
        frame.axisTable = panel.calibrationFiles->column(files.axisTable);
    frame.intensityCalibration = panel.calibrationFiles->column(files.intensity);
    frame.radiaCalibrationX = panel.radiaCalibrationX;
    frame.radiaCalibrationY = panel.radiaCalibrationY;
    frame.wavelengthOffsets = &panel.correctionState.wavelengthOffsets;
    return frame;
}

const PanelFrameView::CalibrationPaths &PanelFrameView::calibrationPaths(const QString &device) const
{
    // The program folder follows its setting; the paths are made again only when it or the
    // spectrometer changes, not for every frame.
    const QByteArray appDir = qgetenv("TARVEX_APP_DIR");
    if (!paths.known || paths.appDirSetting != appDir || paths.device != device) {
        paths.appDirSetting = appDir;
        paths.device = device;
        paths.axisTable = QDir(AppPaths::applicationDir()).filePath("newWave.txt");
        paths.intensity = ramanCalibrationFilePath(device);
        paths.known = true;
    }
    return paths;
}

int PanelFrameView::collectState() const
{
    return panel.workbench.collectState();
}

int PanelFrameView::triggerMode() const
{
    return panel.workbench.triggerMode();
}

DataSource *PanelFrameView::recordStore() const
{
    return panel.measuring.records->recordStore();
}

void PanelFrameView::frameArrived(int code)
{
    if (!panel.spectrometerUi.frameInfoGroup->isHidden()) {
        const std::array<quint16, 2> numbers = panel.deviceSession->frameNumbers();
        panel.spectrometerUi.frameNumberLabel->setText(QString::number(numbers[0]));
        panel.spectrometerUi.frameIntervalLabel->setText(QString::number(numbers[1]));
    }
    panel.hosts.exports->addReadTime(panel.deviceSession->lastReadTimeMs());
    panel.spectrometerUi.waitingSpinner->stop();
    if (code == CollectThread::TaskSingle)
        panel.stopProgressTimer();
}

void PanelFrameView::setProcessing(bool busy)
{
    panel.deviceSession->setProcessingSpectrum(busy);
}

void PanelFrameView::frameFinished()
{
    panel.hosts.chrome->collectFinished();
}

void PanelFrameView::showNotices(const MeasurementResult &result, const QVector<double> &wavelengths)
{
    panel.showNotices(result, wavelengths);
}

void PanelFrameView::recollect(const MeasurementResult &result)
{
    panel.recollect(result);
}

void PanelFrameView::showAcquisition()
{
    panel.showAcquisition();
}

void PanelFrameView::openRamanView(const QVector<double> &ramanShifts)
{
    // The first frame of the mode opens its view on the Stokes side of the laser line.
    if (!panel.ramanViewPending)
        return;
    double lower = 0.0, upper = 0.0;
    SpectrumPlotter *plotter = panel.measuring.view->spectrumPlotter();
    if (plotter && stokesView(ramanShifts, &lower, &upper)) {
        plotter->setXRange(lower, upper);
        plotter->replot();
    }
    panel.ramanViewPending = false;
}

bool PanelFrameView::dynamicPeakMarking() const
{
    return panel.measuring.view->dynamicPeakChecked() && panel.measuring.view->spectrumPlotter();
}

void PanelFrameView::showDynamicPeak(const QVector<double> &x, const QVector<double> &y)
{
    if (SpectrumPlotter *plotter = panel.measuring.view->spectrumPlotter())
        plotter->computeFwhm(x, y);
}

bool PanelFrameView::timeSeriesRecording() const
{
    return panel.measuring.sequences->timeSeriesRecording();
}

void PanelFrameView::appendTimeSeriesSample()
{
    panel.measuring.sequences->appendTimeSeriesSample();
}

bool PanelFrameView::autoSaving() const
{
    DataSourcePanel *recordPanel = panel.measuring.records->recordPanel();
    return recordPanel && recordPanel->isAutoSaving();
}

void PanelFrameView::saveAcquisitionAutomatically()
{
    panel.saveAcquisitionAutomatically();
}

void PanelFrameView::fillFollowUpRequest(FollowUpRequest &request) const
{
    request.periodSingleFile = panel.fileState.periodSingleFile;
    request.periodSkipCount = panel.fileState.periodSkipCount;
    request.periodStartTime = panel.fileState.periodStartTime;
    request.scanSummaryFile = panel.fileState.scanSummaryFile;
    if (request.code == CollectTaskSingle)
        panel.stopProgressTimer();
}

void PanelFrameView::takeFollowUpDetail(const FollowUpDetail &detail)
{
    panel.fileState.periodSkipCount = detail.periodSkipCount;
    panel.fileState.periodStartTime = detail.periodStartTime;
}

void PanelFrameView::restartPeriodTimer(bool immediate)
{
    panel.measuring.sequences->restartPeriodTimer(immediate);
}

void PanelFrameView::appendSequenceSpectrum(int state, const QVector<double> &spectrum)
{
    panel.measuring.sequences->appendSequenceSpectrum(state, spectrum);
}

void PanelFrameView::scheduleNextSequenceSample(int state)
{
    panel.measuring.sequences->scheduleNextSequenceSample(state);
}

void PanelFrameView::nextScanPoint()
{
    MeasurementScanHost &scan = *panel.measuring.scan;
    if (!scan.remoteClient())
        scan.hyperPointCollected();
}

bool PanelFrameView::peakMarking() const
{
    return panel.measuring.view->peakMarkingChecked();
}

void PanelFrameView::markPeaks(const QVector<double> &x, const QVector<double> &y, bool raman)
{
    MeasurementCalibrationHost &calibration = *panel.measuring.calibration;
    // A calibration measurement is shown alone, with its peaks.
    if (raman && calibration.ramanCalibrationStandard() != 0)
        calibration.showCalibrationData(x, y);
    if (SpectrumPlotter *plotter = panel.measuring.view->spectrumPlotter())
        plotter->markPeaks(x, y, true);
}

void PanelFrameView::showKeptRecord(const SpectrumRecord &item)
{
    if (DataSourcePanel *recordPanel = panel.measuring.records->recordPanel())
        recordPanel->addSpectrumItem(item, false);
}

void PanelFrameView::restartProgress()
{
    panel.timingState.progressElapsedMs = 0;
}

bool PanelFrameView::ramanCalibrationPending() const
{
    return panel.measuring.calibration->ramanCalibrationStandard() != 0;
}

void PanelFrameView::runRamanCalibration()
{
    panel.measuring.calibration->runRamanCalibration();
}
