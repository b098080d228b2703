#pragma once

#include <QVector>

// One acquisition as the radiometric calibration widgets take it: the window's single acquisition,
// whose spectrum arrives later as the acquisition thread's latest spectrum, and the thread's
// automatic integration time.
class RadiometryAcquisitionHost
{
public:
    virtual ~RadiometryAcquisitionHost() = default;

    // The window's single acquisition (its refusals included); the spectrum arrives later as the
    // acquisition thread's latest spectrum.
    virtual void singleCollect() = 0;
    virtual void clearLatestSpectrum() = 0;
    virtual QVector<double> latestSpectrum() const = 0;
    virtual QVector<double> latestWavelengths() const = 0;
    // The acquisition thread's automatic integration time and its target peak.
    virtual void setAutoIntegration(bool on, unsigned target) = 0;
    // How long one acquisition takes at the present settings (integration × averages), in ms.
    virtual int expectedAcquisitionMs() const = 0;
};
