/*
 * Connects signals of the acquisition thread to receivers supplied by the caller. The context
 * object is the receiver of each connection: its destruction ends the forwarding, and the callable
 * runs in the thread the context lives in, queued when the signal comes from another one. A
 * connection belongs to the thread object present at the call, so a thread created later needs the
 * forwarding made again.
 */
#include "measurement/SessionEvents.h"

#include "acquisition/CollectThread.h"

#include <QObject>

void SessionEvents::forwardFinishedSpectra(
    QObject *context, std::function<void(QVector<double>, QVector<double>, QVector<double>, int)> receiver)
{
    if (!thread)
        return;
    // The null method drops every connection from this signal to the context, whoever made it.
    // Without this step a second call would deliver each spectrum twice, since Qt cannot recognise
    // an equal functor as a duplicate.
    QObject::disconnect(thread, &CollectThread::singleSpecFinished, context, nullptr);
    QObject::connect(thread, &CollectThread::singleSpecFinished, context, std::move(receiver));
}

QMetaObject::Connection SessionEvents::forwardScannedDevices(QObject *context,
                                                             std::function<void(const QStringList &)> receiver)
{
    // The empty connection tests false, so a caller can tell that nothing was connected.
    if (!thread)
        return {};
    return QObject::connect(thread, &CollectThread::deviceSpecFound, context, std::move(receiver));
}

void SessionEvents::forwardScannedLasers(QObject *context, std::function<void(const QStringList &)> receiver)
{
    if (thread)
        QObject::connect(thread, &CollectThread::deviceLaserFound, context, std::move(receiver));
}

void SessionEvents::forwardNoSpectrometer(QObject *context, std::function<void()> receiver)
{
    if (thread)
        QObject::connect(thread, &CollectThread::spectrometerNoFound, context, std::move(receiver));
}

void SessionEvents::forwardLaserOffNotConfirmed(QObject *context, std::function<void()> receiver)
{
    if (thread)
        QObject::connect(thread, &CollectThread::laserOffNotConfirmed, context, std::move(receiver));
}

void SessionEvents::forwardAcquisitionLaserOffNotConfirmed(QObject *context, std::function<void()> receiver)
{
    if (thread)
        QObject::connect(thread, &CollectThread::acquisitionLaserOffNotConfirmed, context, std::move(receiver));
}

void SessionEvents::forwardStoppedWithoutSpectrum(QObject *context, std::function<void(bool)> receiver)
{
    if (thread)
        QObject::connect(thread, &CollectThread::stoppedWithoutSpectrum, context, std::move(receiver));
}

void SessionEvents::forwardEndedWithoutSpectrum(QObject *context, std::function<void()> receiver)
{
    if (thread)
        QObject::connect(thread, &CollectThread::endedWithoutSpectrum, context, std::move(receiver));
}

void SessionEvents::forwardThreadFinished(QObject *context, std::function<void()> receiver)
{
    if (thread)
        QObject::connect(thread, &QThread::finished, context, std::move(receiver));
}
