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
    frame.subsectionIntegralState = timingState.subsectionIntegralState;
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
    if (recordPanel && recordPanel->isAutoSaving())
        saveAcquisitionAutomatically();

    followUpAcquisition(code, true);

    if (calibration.ramanCalibrationStandard() != 0)
        calibration.runRamanCalibration();
    deviceSession->setProcessingSpectrum(false);
    hosts.chrome->collectFinished();
}
