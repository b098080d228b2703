#pragma once

#include <QString>
#include <QVector>

// What a cloud search reads of the current measurement: the device panel's
// fields, the last acquisition's arrays, the selected device's model and
// serial number and the search panel's threshold. The main window plugs in
// the adapter over the real panels; it is read on the GUI thread only.
class SearchRequestSource
{
public:
    struct Inputs
    {
        QString averagingText;       // the averaging spin box, as text
        QString laserWavelengthText; // the excitation-wavelength field
        int laserPower = 0;          // the laser-power spin box
        quint64 integrationTimeUs = 0;
        QString matchThresholdText;  // "匹配阈值(%):" of the search panel
        QString model;               // of the device key in the spectrometer selector
        QString serialNumber;
        QVector<double> wavelengths;   // last acquisition: wavelength axis
        QVector<double> rawIntensity;  // raw intensity
        QVector<double> ramanShift;    // processed Raman-shift axis
        QVector<double> processedIntensity;
    };

    virtual ~SearchRequestSource() = default;
    virtual Inputs readInputs() = 0;
};
