#pragma once

#include <QString>
#include <QVector>

#include <cstdint>

class CollectThread;

// The laser level handed to the acquisition thread for the wavelength field x and the power box
// text: 5 × p for 390-450 and 500-550 nm (exclusive bounds) when the 532 adjustment is on,
// 16 × p for 600-650 nm, else p. p is 0 when the text is not an unsigned 16-bit number; the level
// is computed wide and held at 65535 instead of wrapping.
uint16_t laserLevel(double wavelengthNm, const QString &powerText, bool adjust532);

// What a start hands the acquisition thread, in the order it is handed.
struct CollectStep
{
    enum Op { IntegrationTime, Boxcar, Average, SoftAverage, LaserMode, LaserWavelength, LaserPower, Task };
    Op op;
    double value = 0;        // the value, or the integration time in microseconds
    int segmental = 0;       // IntegrationTime: SegmentalMode
    qint64 sliceUs = 0;      // IntegrationTime: the maximum slice in microseconds
};

// The controls and settings one start reads.
struct CollectControls
{
    quint64 integrationUs = 0;
    int segmental = 0;
    quint64 maximumSliceMs = 0;
    int boxcar = 0;
    int hardAverage = 1;
    int softAverage = 1;
    bool laserAuto = true;   // "激光自动", or the LED on "自动"
    double laserWavelength = 785.0;
    int laserPower = 0;      // the level, or the power box as it is for a background
};

// The steps in order; a continuous start hands the laser mode after the power.
QVector<CollectStep> collectConfiguration(const CollectControls &controls, int task);

// Hands the steps to the thread (the task last; the caller starts it).
void applyCollectConfiguration(CollectThread &thread, const QVector<CollectStep> &steps);

QString describeCollectStep(const CollectStep &step);

// The frames averaged into each spectrum the steps give: the device's averages times the
// program's; 0 when the steps set neither.
int averagedFrames(const QVector<CollectStep> &steps);
