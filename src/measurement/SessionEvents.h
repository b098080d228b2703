#pragma once

#include <QMetaObject>
#include <QStringList>
#include <QVector>

#include <functional>

class CollectThread;
class QObject;

// What the acquisition thread tells, forwarded to a receiver as long as its context lives: the
// finished spectra, the scans' spectrometers and lasers, the lasers' unconfirmed offs and the
// tasks that ended without a spectrum, and the thread leaving its run. Without a thread nothing is forwarded.
class SessionEvents
{
public:
    // thread: the acquisition thread the session drives, as it stands at each call.
    explicit SessionEvents(CollectThread *const &thread) : thread(thread) {}
    SessionEvents(const SessionEvents &) = delete;
    SessionEvents &operator=(const SessionEvents &) = delete;

    // Every finished spectrum (wavelengths, dark, spectrum, code); a forwarding made to the same
    // context before ends, so each spectrum reaches it once however often this is called.
    void forwardFinishedSpectra(QObject *context,
                                std::function<void(QVector<double>, QVector<double>, QVector<double>, int)> receiver);
    // Every scan's spectrometer keys.
    QMetaObject::Connection forwardScannedDevices(QObject *context, std::function<void(const QStringList &)> receiver);
    // Every scan's laser list, and the thread finding no spectrometer.
    void forwardScannedLasers(QObject *context, std::function<void(const QStringList &)> receiver);
    void forwardNoSpectrometer(QObject *context, std::function<void()> receiver);
    // The laser scan's off that the laser did not confirm, told before the scan's laser list.
    void forwardLaserOffNotConfirmed(QObject *context, std::function<void()> receiver);
    // The acquisition's own off at its end that the laser did not confirm.
    void forwardAcquisitionLaserOffNotConfirmed(QObject *context, std::function<void()> receiver);
    // A task the stop ended with no spectrum after it: true when the whole run gave none.
    void forwardStoppedWithoutSpectrum(QObject *context, std::function<void(bool)> receiver);
    // A single, dark or continuous acquisition that ended without a spectrum, neither stopped
    // nor lost.
    void forwardEndedWithoutSpectrum(QObject *context, std::function<void()> receiver);
    // The thread has left its run (any task, a stopped one too), after everything it emitted.
    void forwardThreadFinished(QObject *context, std::function<void()> receiver);

private:
    CollectThread *const &thread;
};
