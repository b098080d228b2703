#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

#include <cstdint>

// How one simulated spectrometer behaves: what it reports about itself and how
// its frames are made. Intensity of pixel i for an integration of t ms:
//   darkLevel_i + darkSlope_i * t + T * t * sum_p countsPerMs_p * exp(-(λ_i - nm_p)² / (2 width_p²)) + noise
// with T the absorber's transmittance while it is in the path, else 1
// clamped to [0, saturation]; saturation is 2^18 for float-format devices and
// 65535 otherwise, and integer devices report whole counts.
// While the device's laser is switched on (setLaserSwitch, as Raman acquisitions
// do) the scene also holds its Raman lines and fluorescence, Gaussians in Raman
// shift: pixel i sits at shift_i = 1e7/laserNm - 1e7/λ_i cm⁻¹, and a line at
// shift s appears at λ = 1e7 / (1e7/laserNm - s).
struct ZelSimDeviceScript
{
    struct Channel
    {
        QByteArray model;
        QByteArray serial;  // raw text, may carry a prefix ending in "~"
    };
    struct Peak
    {
        double nm = 0;
        double width = 1;
        double countsPerMs = 0;
    };
    // One Raman line (or the broad fluorescence hump): centre and standard
    // deviation in cm⁻¹ of Raman shift.
    struct RamanLine
    {
        double shift = 0;
        double width = 1;
        double countsPerMs = 0;
    };

    QVector<Channel> channels { Channel { "SIM2048", "SIB~SIM0001" } };
    int pixelCount = 2048;
    // Ascending powers of the pixel index; replaced on each open by the numbers of memory slots
    // 1 to 4 when all four hold one (what a wavelength calibration writes there).
    QVector<double> wavelengthPolynomial { 200.0, 0.4 };
    uint8_t dataType = 0;                                 // 1: float format
    uint8_t frameNumberStatus = 0;                        // 1: frames carry two frame numbers
    double darkLevel = 1000.0;                            // b_i when darkLevels is empty
    double darkSlope = 0.5;                               // k_i (counts per ms) when darkSlopes is empty
    QVector<double> darkLevels;
    QVector<double> darkSlopes;
    QVector<Peak> peaks;
    // A flash lamp fired by the device's trigger (the xenon lamp): its peaks are in the frames
    // only while the trigger mode is not free running (0).
    QVector<Peak> flashPeaks;
    double laserNm = 0;              // excitation wavelength of the Raman lines
    QVector<RamanLine> ramanLines;   // lit only while the laser is on
    QVector<RamanLine> fluorescence; // likewise
    double noiseSigma = 0.0;
    uint32_t seed = 1;
    float temperature = 25.0f;
    double readLatencyFactor = 0.0;  // a read sleeps integration time × factor
    // A detector whose counts fall behind its exposure: when positive, the lit part E of a pixel
    // (peaks, Raman scene) is recorded as s · (1 − e^(−E/s)) with s this value, a smooth and known
    // non-linearity; 0 keeps the response proportional.
    double responseScale = 0.0;
    // The output that closes a shutter in front of the slit ("GPIO/1", "GPIO/2", "PWMShutter/1",
    // "PWMShutter/2"; empty: no shutter): while it is set, frames hold the dark and noise only.
    QString shutterOutput;
    // A grey absorber that the output of the same kind ("GPIO/1" ... "PWMShutter/2"; empty: none)
    // swings into the light path: while it is set, every light reaching the detector (lamps,
    // flash lamp, Raman scene) is scaled by this transmittance, the dark is not.
    QString absorberOutput;
    double absorberTransmittance = 1.0;
    QMap<int, QByteArray> eeprom;    // slot → up to 16 bytes
    // An area sensor: the area-readout request (0x6C 0x00 0x0C on endpoint 1) is answered with
    // 0x01 on endpoint 0x81, as a sensor that reads its columns one by one does.
    bool areaSensor = false;
    // A device that waits for its trigger: while its trigger mode is not free running (0), a
    // read gives its frame only once a trigger arrived (ZelSDKWrapper::fireExternalTrigger); a
    // read cancelled while it waits gives the flat frame of an exposure that never began.
    bool waitsForTrigger = false;

    double saturation() const { return dataType == 1 ? 262144.0 : 65535.0; }
    bool hasLaserScene() const { return laserNm > 0 && (!ramanLines.isEmpty() || !fluorescence.isEmpty()); }
};
