// The processing of a finished spectrum in Raman mode: the Raman quantity and its axes, the
// operator's automatic chain with the baseline, the newest record handed to the record store and
// drawn, and the follow-up of the acquisition, a pending X-axis calibration included.

#include "ui/devicepanel/DevicePanel.h"

#include "measurement/MeasurementHub.h"

#include "app/AppPaths.h"
#include "app/CalibrationFolders.h"
#include "acquisition/CollectThread.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/MeasurementHosts.h"
#include "fileformats/NumberColumnCache.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "measurement/MeasurementPipeline.h"
#include "app/WorkbenchState.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "ui/plots/SpectrumPlotter.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>

#include <algorithm>

void DevicePanel::processRamanSpectrum(QVector<double> wavelengths, QVector<double> dark, QVector<double> spectrum,
                                       int code)
{
    MeasurementSequenceHost &sequences = *measuring.sequences;
    MeasurementScanHost &scan = *measuring.scan;
    MeasurementCalibrationHost &calibration = *measuring.calibration;
    if (!hubFrame)
        refreshFrameSettings();
    MeasurementFrame frame = frameOf(wavelengths, dark, spectrum, code);
    frame.autoIntegration = spectrometerUi.autoIntegrationCheck->isChecked();
    frame.gateIntegrationUs = getIntegrationTimeUs();
    frame.fullScale = double(deviceSession->fullScaleCount());
    frame.subsectionIntegralState = deviceSession->segmentalMode();
    frame.ambientBackground = correctionState.ambientBackground;
    frame.excitation = laserUi.laserWavelengthEdit->text().toDouble();
    frame.laserLevel = QString::number(laserUi.laserPowerSpin->value());
    const ScanPointInfo point = scan.scanPoint();
    frame.scanIndexX = point.indexX;
    frame.scanIndexY = point.indexY;
    // While an X-axis calibration waits for this spectrum it is measured on the uncalibrated axis.
    if (calibration.ramanCalibrationStandard() == 0)
        frame.axisTable = calibrationFiles->column(QDir(AppPaths::applicationDir()).filePath("newWave.txt"));
    frame.intensityCalibration = calibrationFiles->column(ramanCalibrationFilePath(workbench.selectedSpectrometer()));
    frame.radiaCalibrationX = radiaCalibrationX;
    frame.radiaCalibrationY = radiaCalibrationY;
    frame.wavelengthOffsets = &correctionState.wavelengthOffsets;

    const MeasurementResult &result = pipeline->measureRaman(frame);
    if (frame.autoIntegration)
        hub->publishQualityGrade();
    showNotices(result, wavelengths);
    if (result.status == MeasurementResult::Recollect) {
        recollect(result);
        return;
    }
    if (result.status != MeasurementResult::Measured) {
        deviceSession->setProcessingSpectrum(false);
        hosts.chrome->collectFinished();
        return;
    }

    // ---- hand-over ----
    const SpectrumArraySet arrays = result.arrays;
    const SpectrumRecord record = result.record;
    DataSourcePanel *recordPanel = handOverAcquisition(arrays, record);
    const int state = workbench.collectState();
    if (state != COLLECT_IDLE) {
        if (sequences.timeSeriesRecording())
            sequences.appendTimeSeriesSample();
        showAcquisition();
    }
    // The first frame of the mode opens its view on the Stokes side of the laser line.
    if (ramanViewPending) {
        double lower = 0.0, upper = 0.0;
        SpectrumPlotter *plotter = measuring.view->spectrumPlotter();
        if (plotter && stokesView(result.arrays.processedRamanShifts, &lower, &upper)) {
            plotter->setXRange(lower, upper);
            plotter->replot();
        }
        ramanViewPending = false;
    }
    if (recordPanel && recordPanel->isAutoSaving())
        saveAcquisitionAutomatically();

    followUpAcquisition(code, true);

    if (calibration.ramanCalibrationStandard() != 0)
        calibration.runRamanCalibration();
    deviceSession->setProcessingSpectrum(false);
    hosts.chrome->collectFinished();
}

// ---- the Raman spectrometer ------------------------------------------------------------------

QVector<RamanDeviceRange> DevicePanel::listedRamanRanges() const
{
    const SessionSpectrometers &devices = deviceSession->spectrometers();
    QVector<RamanDeviceRange> ranges;
    for (int i = 0; i < spectrometerUi.deviceCombo->count(); ++i) {
        RamanDeviceRange r;
        r.key = spectrometerUi.deviceCombo->itemText(i);
        QVector<double> wavelengths;
        if (devices.wavelengths(r.key, wavelengths) == 0 && wavelengths.size() > 1) {
            const auto span = std::minmax_element(wavelengths.constBegin(), wavelengths.constEnd());
            r.firstNm = *span.first;
            r.lastNm = *span.second;
        }
        r.excitationNm = devices.laserWavelength(r.key);
        ranges.append(r);
    }
    return ranges;
}

void DevicePanel::chooseRamanSpectrometer()
{
    const RamanDeviceChoice choice = chooseRamanDevice(listedRamanRanges(), spectrometerUi.deviceCombo->currentIndex());
    if (choice.index >= 0 && choice.index != spectrometerUi.deviceCombo->currentIndex())
        scanState.ramanDeviceIndex = choice.index;
    // A list rebuilt in Raman mode (entering it may rescan for its laser) selects its first entry:
    // the Raman spectrometer is taken again, as on entering the mode.
    if (workbench.chosenRunningMode() == RUNNING_MODE_RAMAN)
        selectSpectrometerOfMode(RUNNING_MODE_RAMAN);
}

void DevicePanel::selectSpectrometerOfMode(int mode)
{
    const QString notice = mode == RUNNING_MODE_RAMAN ? enterRamanMode() : QString();
    const int before = spectrometerUi.deviceCombo->currentIndex();
    selectModeSpectrometer();
    followRamanSpectrometer(mode, before);
    if (!notice.isEmpty())
        hosts.chrome->showTip(notice, 5000);
}

QString DevicePanel::enterRamanMode()
{
    ramanViewPending = true;
    const int selected = spectrometerUi.deviceCombo->currentIndex();
    const RamanDeviceChoice choice = chooseRamanDevice(listedRamanRanges(), selected);
    // The remembered spectrometer is the one chosen: told as it is selected. A spectrometer the
    // operator chose for Raman before is not second-guessed.
    const int remembered = scanState.ramanDeviceIndex;
    if (remembered >= 0 && remembered < spectrometerUi.deviceCombo->count() && remembered != selected)
        return remembered == choice.index ? choice.notice : QString();
    return choice.impossible ? choice.notice : QString();
}

void DevicePanel::followRamanSpectrometer(int mode, int selectedBefore)
{
    QComboBox *combo = spectrometerUi.deviceCombo;
    const int now = combo->currentIndex();
    if (mode == RUNNING_MODE_RAMAN) {
        if (now != selectedBefore && now == scanState.ramanDeviceIndex) {
            spectrometerBeforeRaman = selectedBefore;
            spectrometerOfRaman = now;
        }
        return;
    }
    // Leaving Raman mode: the operator's spectrometer comes back, unless the operator chose
    // another meanwhile or this mode has one of its own.
    const int before = spectrometerBeforeRaman;
    const int raman = spectrometerOfRaman;
    spectrometerBeforeRaman = spectrometerOfRaman = -1;
    if (before >= 0 && before < combo->count() && now == raman && now == selectedBefore)
        combo->setCurrentIndex(before);
}
