// The quantities of the measurement modes as the panel's slots forward them to the measurement
// pipeline (which computes them from the reference slots), with what the operator is told; and
// what the pipeline asks of the device side: a pending reference, the gathered spectrometers and
// the joins of spectrometers read in step.

#include "ui/devicepanel/DevicePanelModes.h"

#include "ui/devicepanel/DevicePanel.h"
#include "measurement/MeasurementStack.h"

#include "app/ConfigManager.h"
#include "measurement/Irradiance.h"
#include "measurement/MeasurementPipeline.h"
#include "ui/devicepanel/MeasurementHosts.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "app/WorkbenchState.h"

MeasurementRecordHost::~MeasurementRecordHost() = default;

MeasurementRecordHost *MeasurementRecordHost::none()
{
    static MeasurementRecordHost host;
    return &host;
}

MeasurementViewHost::~MeasurementViewHost() = default;

MeasurementViewHost *MeasurementViewHost::none()
{
    static MeasurementViewHost host;
    return &host;
}

MeasurementSequenceHost::~MeasurementSequenceHost() = default;

MeasurementSequenceHost *MeasurementSequenceHost::none()
{
    static MeasurementSequenceHost host;
    return &host;
}

MeasurementScanHost::~MeasurementScanHost() = default;

MeasurementScanHost *MeasurementScanHost::none()
{
    static MeasurementScanHost host;
    return &host;
}

MeasurementCalibrationHost::~MeasurementCalibrationHost() = default;

MeasurementCalibrationHost *MeasurementCalibrationHost::none()
{
    static MeasurementCalibrationHost host;
    return &host;
}

QVector<double> DevicePanelModes::computeTransmittance(int code, QVector<double> wavelengths, QVector<double> sample,
                                                  QVector<double> sampleDark, QVector<double> whiteDark,
                                                  QVector<double> white)
{
    panel.stack->pipeline().clearNotices();
    const QVector<double> out =
        panel.stack->pipeline().transmittance(code, panel.frameOf(wavelengths, {}, sample, 0), sample, sampleDark, whiteDark, white);
    panel.showNotices(panel.stack->pipeline().lastResult(), wavelengths);
    return out;
}

QVector<double> DevicePanelModes::computeIrradiance(QVector<double> wavelengths, QVector<double> sample,
                                               QVector<double> dark, QVector<double> whiteDark, QVector<double> white)
{
    Q_UNUSED(white);
    panel.stack->pipeline().clearNotices();
    const QVector<double> out = panel.stack->pipeline().irradiance(panel.frameOf(wavelengths, {}, sample, 0), sample, dark, whiteDark);
    panel.showNotices(panel.stack->pipeline().lastResult(), wavelengths);
    return out;
}

QVector<double> DevicePanelModes::gatherRatioSpectrum(QVector<double> wavelengths, QVector<double> sample,
                                                 QVector<double> sampleDark, QVector<double> referenceDark,
                                                 QVector<double> reference)
{
    return panel.stack->pipeline().ratio(panel.frameOf(wavelengths, {}, sample, 0), sample, sampleDark, referenceDark, reference, false);
}

QVector<double> DevicePanelModes::gatherAlignedRatioSpectrum(QVector<double> wavelengths, QVector<double> sample,
                                                        QVector<double> sampleDark, QVector<double> referenceDark,
                                                        QVector<double> reference)
{
    return panel.stack->pipeline().ratio(panel.frameOf(wavelengths, {}, sample, 0), sample, sampleDark, referenceDark, reference, true);
}

// ---- what the pipeline asks of the device side ------------------------------------------------------

int DevicePanelModes::takePendingReference(const QVector<double> &spectrum)
{
    // A pending reference takes this spectrum; the mode goes back to its base.
    panel.referenceStore().saveReferenceSpectrum(panel.workbench.runningMode(), spectrum);
    return panel.workbench.runningMode();
}

DeviceGathering DevicePanelModes::irradianceDevices(const QVector<double> &wavelengths)
{
    DeviceGathering g;
    ConfigManager *settings = ConfigManager::getInstance();
    g.deviceCount = panel.spectrometerUi.deviceCombo->count();
    const bool sync = panel.session().spectrometers().connections().hasSynchronisedSet();
    // Working independently, the spectrum comes from the selected spectrometer alone, even when
    // several are listed and a synchronised set was built for them.
    if (g.deviceCount < 2 || !sync || settings->getSpecParallelMode() == SyncIndependent) {
        const QString key = panel.spectrometerUi.deviceCombo->currentText();
        g.ranges = {wavelengths};
        g.integrationTimes = {double(settings->getUsIntegration(key))};
        g.subsectionStates = {settings->getSubsectionIntegralState(key)};
    } else {
        g.ranges = panel.session().spectrometers().connections().synchronisedRanges();
        for (int i = 0; i < panel.spectrometerUi.deviceCombo->count(); ++i) {
            const QString key = panel.spectrometerUi.deviceCombo->itemText(i);
            g.subsectionStates.append(settings->getSubsectionIntegralState(key));
            g.integrationTimes.append(double(panel.deviceSession->spectrometers().effectiveIntegrationTimeUs(key)));
        }
    }
    return g;
}

DeviceGathering DevicePanelModes::ratioDevices(const QVector<double> &wavelengths)
{
    DeviceGathering g;
    g.deviceCount = panel.spectrometerUi.deviceCombo->count();
    ConfigManager *settings = ConfigManager::getInstance();
    const int parallelMode = settings->getSpecParallelMode();
    const bool sync = panel.session().spectrometers().connections().hasSynchronisedSet();
    if (g.deviceCount > 1 && parallelMode != SyncIndependent && sync) {
        g.ranges = panel.session().spectrometers().connections().synchronisedRanges();
        for (int i = 0; i < panel.spectrometerUi.deviceCombo->count(); ++i)
            g.integrationTimes.append(
                double(panel.deviceSession->spectrometers().effectiveIntegrationTimeUs(panel.spectrometerUi.deviceCombo->itemText(i))));
    } else if (g.deviceCount == 1 || parallelMode == SyncIndependent) {
        g.ranges = {wavelengths};
        // The stored time is read as a signed 32-bit number, as the device takes it.
        g.integrationTimes.append(double(qint32(settings->getUsIntegration(panel.spectrometerUi.deviceCombo->currentText()))));
    }
    return g;
}

void DevicePanelModes::joinSegments(QVector<double> &spectrum)
{
    // Several spectrometers read in step: the joins between them are evened out.
    if (panel.deviceSession->source().syncMode() == SyncIndependent || !ConfigManager::getInstance()->getBaseLineAlignment())
        return;
    panel.session().spectrometers().connections().spliceSynchronised(spectrum);
}
