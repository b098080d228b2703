/*
 * Passes values straight through to the acquisition thread the session drives. The member refers
 * to the owner's pointer instead of copying it, so each call tests the pointer as it stands at
 * that moment and reaches a thread put in place later. Nothing is stored here: a value set while
 * the pointer is null is dropped and not replayed when a thread appears. Values are handed on as
 * given, without a range check.
 */
#include "measurement/AcquisitionThreadSettings.h"

#include "acquisition/CollectThread.h"

void AcquisitionThreadSettings::setSoftAverage(int count)
{
    if (thread)
        thread->setSoftAverage(count);
}

void AcquisitionThreadSettings::setHardAverage(int count)
{
    if (thread)
        thread->setAverage(count);
}

void AcquisitionThreadSettings::setBoxcar(int width)
{
    if (thread)
        thread->setBoxcar(width);
}

void AcquisitionThreadSettings::setAveraging(int softCount, int hardCount, int boxcarWidth)
{
    // Each of the three setters tests the pointer itself, so no test is needed here.
    setSoftAverage(softCount);
    setHardAverage(hardCount);
    setBoxcar(boxcarWidth);
}

void AcquisitionThreadSettings::setFrameInterval(unsigned ms)
{
    if (thread)
        thread->setFrameIntervalMs(ms);
}

void AcquisitionThreadSettings::setAppendsFrameNumbers(bool on)
{
    if (thread)
        thread->setAppendsFrameNumbers(on);
}

void AcquisitionThreadSettings::setDisplayEveryNFrames(quint16 n)
{
    if (thread)
        thread->setDisplayEveryNFrames(n);
}

void AcquisitionThreadSettings::setLinearityCorrection(const QVector<QVector<double>> &rows, bool on)
{
    if (!thread)
        return;
    // The rows go before the switch, so that correction turned on here finds the new rows; the
    // other way round, a frame between the two calls could be corrected with the old ones.
    thread->setLinearityCoefficients(rows);
    thread->setLinearityCorrectionEnabled(on);
}

void AcquisitionThreadSettings::setLinearityCoefficients(const QVector<QVector<double>> &rows)
{
    // Sends no on/off switch along with the rows.
    if (thread)
        thread->setLinearityCoefficients(rows);
}

void AcquisitionThreadSettings::setLaserPower(int level)
{
    if (thread)
        thread->setLaserPower(level);
}

void AcquisitionThreadSettings::setLaserWavelength(double nm)
{
    if (thread)
        thread->setLaserWavelength(nm);
}

void AcquisitionThreadSettings::setShutterInterface(int interface)
{
    if (thread)
        thread->setShutterInterface(interface);
}

void AcquisitionThreadSettings::setTriggerMode(int mode)
{
    if (thread)
        thread->setTriggerMode(mode);
}

void AcquisitionThreadSettings::setTriggerDelay(int delay, int hold, int flashes)
{
    if (thread)
        thread->setTriggerDelay(delay, hold, flashes);
}

void AcquisitionThreadSettings::setCcdDelay(int delay)
{
    if (thread)
        thread->setCCDDelay(delay);
}

void AcquisitionThreadSettings::setDeviceCount(int count)
{
    if (thread)
        thread->setDeviceCount(count);
}

void AcquisitionThreadSettings::setMultiSpectrumCount(int count)
{
    if (thread)
        thread->setMultiSpectrumCount(count);
}

void AcquisitionThreadSettings::setAutoIntegration(bool on, unsigned target)
{
    if (thread)
        thread->setAutoIntegration(on, target);
}
