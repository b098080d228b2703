// The processing of a finished spectrum in Raman mode: the Raman quantity and its axes, the
// operator's automatic chain with the baseline, the newest record handed to the record store and
// drawn, and the follow-up of the acquisition, a pending X-axis calibration included.

#include "DevicePanel.h"

#include "AppPaths.h"
#include "CalibrationFolders.h"
#include "CollectThread.h"
#include "ConfigManager.h"
#include "DataSource.h"
#include "DataSourcePanel.h"
#include "MeasurementHost.h"
#include "NumberColumnCache.h"
#include "NoWheelSpinBox.h"
#include "PanelAcquisitionHost.h"
#include "Prompter.h"
#include "RamanSpectrum.h"

#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>

#include <algorithm>

void DevicePanel::processRamanSpectrum(QVector<double> wavelengths, QVector<double> dark, QVector<double> spectrum,
                                       int code)
{
    if (!checkSignalQuality(spectrum, dark))
        return;
    MeasurementHost *host = measurementHost ? measurementHost : MeasurementHost::none();
    auto finish = [this] {
        acquisitionHost->processingSpectrum.store(false);
        if (windowCollectFinished)
            windowCollectFinished();
    };
    if (wavelengths.isEmpty() || spectrum.isEmpty() || wavelengths.size() != spectrum.size()) {
        finish();
        return;
    }
    Q_EMIT spectrumArrived(wavelengths, spectrum, currentDeviceKey);
    const int n = spectrum.size();
    if (dark.size() != n)
        dark = QVector<double>(n, 0.0);

    RamanSpectrumInput in;
    in.wavelengths = wavelengths;
    in.dark = dark;
    in.spectrum = spectrum;
    in.fullScale = double(collectThread->getFullScaleCount());
    in.subsectionIntegralState = subsectionIntegralState;
    in.ambientBackground = ambientBackground;
    in.excitation = laserWavelengthEdit->text().toDouble();
    // While an X-axis calibration waits for this spectrum it is measured on the uncalibrated axis.
    const int pendingCalibration = host->ramanCalibrationStandard();
    if (pendingCalibration == 0)
        in.axisTable = calibrationFiles->column(QDir(AppPaths::applicationDir()).filePath("newWave.txt"));
    in.intensityCalibration = calibrationFiles->column(ramanCalibrationFilePath(currentDeviceKey));
    in.radiaCalibrationX = radiaCalibrationX;
    in.radiaCalibrationY = radiaCalibrationY;
    RamanSpectrum raman = buildRamanSpectrum(in, wavelengthOffsets);

    // ---- the automatic chain ----
    ProcessingChainPanel *chainPanel = host->chainPanel();
    AcquisitionChainOptions options;
    options.integerLimits = false;
    options.baselineAllowed = true;
    options.rounding = exportYRounding && exportYRounding(&options.roundingMode);
    const AcquisitionChain chain(chainPanel ? chainPanel->processingSettings() : ProcessingChainSettings(), options);
    const AcquisitionChainOutcome outcome =
        runRamanChain(raman, spectrum, chain, ConfigManager::getInstance()->getXAxisType(), in.excitation);
    if (outcome.evenWindow) {
        Prompter::instance()->information(this, tr("错误"), tr("平滑功能被跳过，因为 lambda 必须为奇数"));
        if (chainPanel)
            chainPanel->setSmoothLambdaText(outcome.correctedLambdaText);
    }

    // ---- the record ----
    const SpectrumArraySet &arrays = raman.arrays;
    const QVector<double> &input = arrays.resampledSpectra;
    const QString now = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss");
    const ScanPointInfo point = host->scanPoint();
    SpectrumRecord record = acquiredRecord(input, n);
    record[RecordKey::OffDark] = QVariant::fromValue(raman.offDark);
    record[RecordKey::LaserLength] = QString::number(in.excitation, 'g', 6);
    record[RecordKey::LaserLevel] = QString::number(laserPowerSpin->value());
    record[RecordKey::ModifyDate] = now;
    record[RecordKey::CreateDate] = now;
    record[RecordKey::IndexX] = point.indexX;
    record[RecordKey::IndexY] = point.indexY;

    // ---- hand-over ----
    DataSourcePanel *recordPanel = handOverAcquisition(arrays, record);
    const int state = windowCollectState ? windowCollectState() : COLLECT_IDLE;
    if (state != COLLECT_IDLE) {
        if (host->timeSeriesRecording())
            host->appendTimeSeriesSample();
        addAcquiredRecords();
    }
    if (recordPanel && recordPanel->autoSaveCombo->currentIndex() == 1)
        saveAcquisitionAutomatically();

    followUpAcquisition(code, arrays, record, true);

    if (host->ramanCalibrationStandard() != 0)
        host->runRamanCalibration();
    finish();
}
