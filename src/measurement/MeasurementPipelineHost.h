#pragma once

#include <QVector>

struct DeviceGathering;

// What the measurement pipeline needs of the device side: a pending reference that takes the
// frame, the spectrometers gathered for the ratio and irradiance modes, and the joins of several
// spectrometers read in step. The device panel implements it.
class MeasurementPipelineHost
{
public:
    virtual ~MeasurementPipelineHost();
    // A pending reference command takes the spectrum; returns the running mode to measure in.
    virtual int takePendingReference(const QVector<double> &spectrum) = 0;
    // The spectrometers of one measurement for the ratio modes and for the irradiance.
    virtual DeviceGathering ratioDevices(const QVector<double> &wavelengths) = 0;
    virtual DeviceGathering irradianceDevices(const QVector<double> &wavelengths) = 0;
    // Several spectrometers read in step: the joins of a spectrum of the frame's length evened out.
    virtual void joinSegments(QVector<double> &spectrum) = 0;
};
