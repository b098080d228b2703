#pragma once

#include "measurement/MeasurementPipelineHost.h"

#include <QVector>

class DevicePanel;
class NoWheelComboBox;
struct MeasurementFrame;

// The measurement modes as the device panel answers for them: the devices gathered for a ratio or
// an irradiance over the listed spectrometers, a pending reference taken from a frame, the segment
// stitching of synchronised spectrometers (what the measurement pipeline asks its host), and the
// mode quantities computed for a spectrum handed in (the operations page and tests ask for those).
class DevicePanelModes : public MeasurementPipelineHost
{
public:
    // panel: its public stack, session and reference store; spectrometers: the selector listing
    // the spectrometers gathered (made after this part, so held where the panel keeps it).
    DevicePanelModes(DevicePanel &panel, NoWheelComboBox *const &spectrometers)
        : panel(panel), spectrometers(spectrometers)
    {
    }

    // Transmittance in percent of a sample against the white of the mode's slots, or its
    // absorbance (code 51 always, code 11 when the operations page asks for it); the standard of
    // the code is mapped onto the pixels once and kept. Empty, after the message, when the
    // standard does not fit the spectrometer.
    QVector<double> computeTransmittance(int code, QVector<double> wavelengths, QVector<double> sample,
                                         QVector<double> sampleDark, QVector<double> whiteDark, QVector<double> white);
    // Spectral irradiance of the radiometry slots; zeros without a calibration, and with a tip
    // without a reference dark. Afterwards the ratio spectra are aligned.
    QVector<double> computeIrradiance(QVector<double> wavelengths, QVector<double> sample, QVector<double> dark,
                                      QVector<double> whiteDark, QVector<double> white);
    // The ratio of sample to reference in percent over the gathered spectrometers: time-normalised
    // device after device, or plain ratios joined by the segment stitching.
    QVector<double> gatherRatioSpectrum(QVector<double> wavelengths, QVector<double> sample, QVector<double> sampleDark,
                                        QVector<double> referenceDark, QVector<double> reference);
    QVector<double> gatherAlignedRatioSpectrum(QVector<double> wavelengths, QVector<double> sample,
                                               QVector<double> sampleDark, QVector<double> referenceDark,
                                               QVector<double> reference);

    // MeasurementPipelineHost
    int takePendingReference(const QVector<double> &spectrum) override;
    DeviceGathering ratioDevices(const QVector<double> &wavelengths) override;
    DeviceGathering irradianceDevices(const QVector<double> &wavelengths) override;
    void joinSegments(QVector<double> &spectrum) override;

private:
    // The frame as the conductor describes it now (the neighbours' choices taken afresh).
    MeasurementFrame frameOf(const QVector<double> &wavelengths, const QVector<double> &spectrum) const;

    DevicePanel &panel;
    NoWheelComboBox *const &spectrometers;
};
