// The processing of a finished spectrum outside Raman mode: the quantity of the running mode,
// the operator's automatic chain, the newest record handed to the record store and drawn, and
// the follow-up of the acquisition that produced it.

#include "ui/devicepanel/DevicePanel.h"

#include "measurement/CollectConfiguration.h"

#include "acquisition/CollectThread.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "measurement/FrameConductor.h"
#include "measurement/MeasurementPipeline.h"
#include "ui/devicepanel/MeasurementHosts.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "ui/widgets/Prompter.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/widgets/WaitingSpinner.h"
#include "app/WorkbenchState.h"

#include <QComboBox>

#include <algorithm>
#include <cmath>

MeasurementFrame DevicePanel::frameOf(const QVector<double> &wavelengths, const QVector<double> &dark,
                                      const QVector<double> &spectrum, int code) const
{
    const MeasurementRecordHost &records = *measuring.records;
    const MeasurementViewHost &view = *measuring.view;
    MeasurementFrame frame;
    frame.wavelengths = wavelengths;
    frame.dark = dark;
    frame.spectrum = spectrum;
    frame.code = code;
    frame.collectState = workbench.collectState();
    frame.integrationTimeUs = integrationTimeInForceUs();
    frame.softAverage = hiddenUi.softAverageSpin->value();
    // The averages the acquisition was started with, the device's and the program's.
    frame.averages = averagedFrames(lastConfiguration);
    frame.fullScale = double(deviceSession->fullScaleCount());
    frame.recordId = records.lastAcquisitionId();
    frame.device = selectedDeviceKey();
    frame.absorbance = view.absorbanceChecked();
    frame.displayMode = view.displayMode();
    view.radiationRange(&frame.radiationStart, &frame.radiationEnd);
    return frame;
}

QVector<double> DevicePanel::processSpectrum(QVector<double> wavelengths, QVector<double> dark, QVector<double> spectrum,
                                             int code)
{
    return conductor->conductSpectrum(wavelengths, dark, spectrum, code);
}

void DevicePanel::followUpAcquisition(int code, bool raman)
{
    conductor->followUp(code, raman);
}

void DevicePanel::saveAcquisitionAutomatically()
{
    MeasurementRecordHost &records = *measuring.records;
    if (!records.recordPanel())
        return;
    // In an external-trigger run the fast-save writer stores every frame, the displayed ones
    // included: they are not written a second time.
    if (FastSaveFiles::isFastSaveTrigger(deviceSession->triggerMode()))
        return;
    // Without a fast-save folder nothing is written (told once per run); a file that cannot be
    // written is told once per run by the writer.
    const FastSaveFile file = nextFastSaveFile(true);
    if (!file.path.isEmpty())
        saveSpectrumCsv(file.mode, file.path, file.header);
}

void DevicePanel::showAcquisition()
{
    spectrometerUi.waitingSpinner->stop();
    MeasurementViewHost &view = *measuring.view;
    // The plotter marks the pixels the frame clipped at the device's full scale with it.
    if (SpectrumPlotter *plotter = view.spectrumPlotter())
        plotter->showAcquisition(view.displayMode());
}

void DevicePanel::modbusSingleProccessSpecFinished(QVector<double> x, QVector<double> dark, QVector<double> spectrum,
                                                   int code)
{
    Q_UNUSED(dark);
    Q_UNUSED(code);
    MeasurementScanHost &scan = *measuring.scan;
    const ScanPointInfo point = scan.scanPoint();
    UnprocessedFrame frame;
    frame.x = x;
    frame.spectrum = spectrum;
    frame.softAverage = hiddenUi.softAverageSpin->value();
    frame.laserLevel = laserUi.laserPowerSpin->value();
    frame.integrationValue = spectrometerUi.integrationSpin->value();
    frame.scanIndexX = point.indexX;
    frame.scanIndexY = point.indexY;
    frame.time = QDateTime::currentDateTime();
    const MeasurementResult acquired = MeasurementPipeline::unprocessedAcquisition(frame);
    handOverAcquisition(acquired.arrays, acquired.record);
    showAcquisition();
}

void DevicePanel::handOverAcquisition(const SpectrumArraySet &arrays, const SpectrumRecord &record)
{
    // The record tree and the plot follow the store's live record.
    if (DataSource *store = measuring.records->recordStore()) {
        store->setLastAcquisition(arrays, record);
        store->commitLiveAcquisition();
    }
}
