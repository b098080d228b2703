// The quantities of the measurement modes as the device panel computes them from its reference
// slots: transmittance and absorbance, irradiance and the ratio over gathered spectrometers.
// The arithmetic lives in plain functions; here the panel's members go in and come back, and
// the operator is told what went wrong.

#include "DevicePanel.h"

#include "ConfigManager.h"
#include "DataSyncManager.h"
#include "Irradiance.h"
#include "MeasurementHost.h"
#include "NoWheelComboBox.h"
#include "Prompter.h"
#include "RadiometryResultHook.h"
#include "RatioGathering.h"
#include "SpectrometerManager.h"
#include "Toast.h"
#include "Transmittance.h"

RadiometryResultHook::~RadiometryResultHook() = default;

double RadiometryResultHook::flux(const QVector<double> &, const QVector<double> &)
{
    return 0.0;
}

void RadiometryResultHook::sendResult(double, double) {}

RadiometryResultHook *RadiometryResultHook::none()
{
    static RadiometryResultHook hook;
    return &hook;
}

MeasurementHost::~MeasurementHost() = default;

MeasurementHost *MeasurementHost::none()
{
    static MeasurementHost host;
    return &host;
}

QVector<double> DevicePanel::computeTransmittance(int code, QVector<double> wavelengths, QVector<double> sample,
                                                  QVector<double> sampleDark, QVector<double> whiteDark,
                                                  QVector<double> white)
{
    MeasurementHost *host = measurementHost ? measurementHost : MeasurementHost::none();
    const bool concentration = code == 51;
    TransmittanceInput in;
    in.code = code;
    in.absorbance = concentration || host->absorbanceChecked();
    in.wavelengths = wavelengths;
    in.sample = sample;
    in.sampleDark = sampleDark;
    in.whiteDark = whiteDark;
    in.white = white;
    in.standardX = concentration ? concStandardX : transStandardX;
    in.standardY = concentration ? concStandardY : transStandardY;
    in.sampleIntegrationUs = double(integrationTimeUs);
    in.referenceIntegrationUs = double(referenceIntegrationUs);
    const TransmittanceResult out = ::computeTransmittance(in);
    if (!out.ok) {
        Prompter::instance()->information(this, tr("错误"), tr("【标准文件】 数组不满足当前光谱仪设定"));
        return {};
    }
    // The standard mapped onto the pixels is kept: later spectra of the device skip the lookup.
    if (out.standardMapped)
        (concentration ? concStandardY : transStandardY) = out.mappedStandardY;
    QVector<double> result = out.values;
    if (in.absorbance)
        Q_EMIT absorbanceSignal(wavelengths, result);
    return result;
}

QVector<double> DevicePanel::computeIrradiance(QVector<double> wavelengths, QVector<double> sample,
                                               QVector<double> dark, QVector<double> whiteDark, QVector<double> white)
{
    Q_UNUSED(white);
    MeasurementHost *host = measurementHost ? measurementHost : MeasurementHost::none();
    IrradianceInput in;
    in.wavelengths = wavelengths;
    in.sample = sample;
    in.dark = dark;
    in.haveWhiteDark = !whiteDark.isEmpty();
    in.darkIntegrationTimes = darkIntegrationTimes;
    in.calibrationX = radiaCalibrationX;
    host->radiationRange(&in.rangeStart, &in.rangeEnd);

    IrradianceState state;
    state.calibrationY = radiaCalibrationY;
    state.gatheringCaptured = gatheringDevicesCaptured;
    state.gathering.deviceCount = gatheredDeviceCount;
    state.gathering.ranges = gatheredDeviceRanges;
    state.gathering.integrationTimes = gatheredIntegrationTimes;
    state.gathering.subsectionStates = gatheredSubsectionStates;

    auto capture = [this, &wavelengths] {
        DeviceGathering g;
        ConfigManager *settings = ConfigManager::getInstance();
        g.deviceCount = deviceCombo->count();
        std::shared_ptr<DataSyncManager> sync = SpectrometerManager::getInstance()->getDataSyncManager();
        if (g.deviceCount < 2 || !sync) {
            const QString key = deviceCombo->currentText();
            g.ranges = {wavelengths};
            g.integrationTimes = {double(settings->getUsIntegration(key))};
            g.subsectionStates = {settings->getSubsectionIntegralState(key)};
        } else {
            g.ranges = sync->getDeviceRanges();
            for (int i = 0; i < deviceCombo->count(); ++i) {
                const QString key = deviceCombo->itemText(i);
                g.subsectionStates.append(settings->getSubsectionIntegralState(key));
                g.integrationTimes.append(double(SpectrometerManager::getInstance()->getEffectiveIntegrationTime(key)));
            }
        }
        return g;
    };
    const IrradianceResult out = ::computeIrradiance(in, state, capture);

    radiaCalibrationY = state.calibrationY;
    gatheringDevicesCaptured = state.gatheringCaptured;
    gatheredDeviceCount = state.gathering.deviceCount;
    gatheredDeviceRanges = state.gathering.ranges;
    gatheredIntegrationTimes = state.gathering.integrationTimes;
    gatheredSubsectionStates = state.gathering.subsectionStates;

    switch (out.status) {
    case IrradianceStatus::NoCalibration:
        return out.values;
    case IrradianceStatus::NoReferenceDark: {
        const QString text = tr("辐射计算需要先保存暗光谱");
        if (windowShowTip)
            windowShowTip(text, 500);
        else
            Toast::showTip(text, 500, nullptr);
        return out.values;
    }
    case IrradianceStatus::RangeTooLong:
        return out.values;
    case IrradianceStatus::Computed:
        break;
    }
    // After an irradiance the ratio spectra of the other modes are joined by stitching.
    baseLineAlignment = true;
    return out.values;
}

void DevicePanel::captureRatioDevices(const QVector<double> &wavelengths)
{
    gatheredDeviceRanges.clear();
    gatheredIntegrationTimes.clear();
    gatheredDeviceCount = deviceCombo->count();
    ConfigManager *settings = ConfigManager::getInstance();
    const int parallelMode = settings->getSpecParallelMode();
    std::shared_ptr<DataSyncManager> sync = SpectrometerManager::getInstance()->getDataSyncManager();
    if (gatheredDeviceCount > 1 && parallelMode != SyncIndependent && sync) {
        gatheredDeviceRanges = sync->getDeviceRanges();
        for (int i = 0; i < deviceCombo->count(); ++i)
            gatheredIntegrationTimes.append(
                double(SpectrometerManager::getInstance()->getEffectiveIntegrationTime(deviceCombo->itemText(i))));
    } else if (gatheredDeviceCount == 1 || parallelMode == SyncIndependent) {
        gatheredDeviceRanges = {wavelengths};
        // The stored time is read as a signed 32-bit number, as the device takes it.
        gatheredIntegrationTimes.append(double(qint32(settings->getUsIntegration(deviceCombo->currentText()))));
    }
}

QVector<double> DevicePanel::referenceTimes() const
{
    // Before any reference was saved the white slot holds a spectrum of this acquisition (the
    // slots take the first spectrum), so its time is the sample's.
    return referenceIntegrationTimes.isEmpty() ? gatheredIntegrationTimes : referenceIntegrationTimes;
}

QVector<double> DevicePanel::gatherRatioSpectrum(QVector<double> wavelengths, QVector<double> sample,
                                                 QVector<double> sampleDark, QVector<double> referenceDark,
                                                 QVector<double> reference)
{
    if (!gatheringDevicesCaptured) {
        captureRatioDevices(wavelengths);
        gatheringDevicesCaptured = true;
    }
    RatioSpectra spectra{wavelengths, sample, sampleDark, referenceDark, reference};
    return ::gatherRatioSpectrum(spectra, gatheredDeviceRanges, gatheredIntegrationTimes, referenceTimes());
}

QVector<double> DevicePanel::gatherAlignedRatioSpectrum(QVector<double> wavelengths, QVector<double> sample,
                                                        QVector<double> sampleDark, QVector<double> referenceDark,
                                                        QVector<double> reference)
{
    // The aligned ratio takes the devices afresh for every spectrum.
    captureRatioDevices(wavelengths);
    RatioSpectra spectra{wavelengths, sample, sampleDark, referenceDark, reference};
    return ::gatherAlignedRatioSpectrum(spectra, gatheredDeviceRanges, referenceTimes());
}
