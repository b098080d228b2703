/*
 * Hands spectra to and from the acquisition thread, testing the thread pointer at each call
 * because it is held by reference and may change between calls.
 */
#include "measurement/ThreadSpectra.h"

#include "acquisition/CollectThread.h"
#include "measurement/FastSaveFiles.h"

QVector<double> ThreadSpectra::darkSpectrum() const
{
    return thread ? thread->getDarkSpectrum() : QVector<double>();
}

void ThreadSpectra::setDarkSpectrum(const QVector<double> &dark)
{
    if (thread)
        thread->setDarkSpectrum(dark);
}

void ThreadSpectra::takeBackground(const QVector<double> &frame)
{
    setDarkSpectrum(frame);
    // The writer gets the frame even when no thread is there to take it.
    fastSave.setFastSaveBackground(frame);
}

QVector<double> ThreadSpectra::lastSpectrum() const
{
    return thread ? thread->getLastSpectrum() : QVector<double>();
}

QVector<double> ThreadSpectra::lastWavelengths() const
{
    return thread ? thread->getLastWavelengths() : QVector<double>();
}

void ThreadSpectra::forgetLastSpectrum()
{
    // Wavelengths and spectrum are set together, so the thread's own wavelengths are handed back
    // to it.
    if (thread)
        thread->setLastSpectrum(thread->getLastWavelengths(), QVector<double>());
}
