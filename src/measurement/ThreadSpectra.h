#pragma once

#include <QVector>

class CollectThread;
class FastSaveFiles;

// The spectra the acquisition thread keeps between frames: the dark it takes off every frame, and
// the last frame it read with its wavelengths. Without a thread each is empty and a new one goes
// nowhere.
class ThreadSpectra
{
public:
    // thread: the acquisition thread the session drives, as it stands at each call.
    ThreadSpectra(CollectThread *const &thread, FastSaveFiles &fastSave) : thread(thread), fastSave(fastSave) {}
    ThreadSpectra(const ThreadSpectra &) = delete;
    ThreadSpectra &operator=(const ThreadSpectra &) = delete;

    // The dark the thread takes off every frame, and a new one.
    QVector<double> darkSpectrum() const;
    void setDarkSpectrum(const QVector<double> &dark);
    // A frame becomes the background: the dark the thread takes off, and the background the
    // writer of fast-saved frames subtracts.
    void takeBackground(const QVector<double> &frame);
    // The last frame the thread read and its wavelengths; the frame alone can be forgotten.
    QVector<double> lastSpectrum() const;
    QVector<double> lastWavelengths() const;
    void forgetLastSpectrum();

private:
    CollectThread *const &thread;
    FastSaveFiles &fastSave;
};
