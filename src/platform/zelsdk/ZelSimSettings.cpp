/*
 * Plain storage behind a simulated spectrometer: settings keyed by channel and name, first-in
 * first-out queues for triggers and raw packets, and records of written packets and failure byte
 * counts.
 */
#include "platform/zelsdk/ZelSimSettings.h"

QVariant ZelSimSettings::value(int channel, const QString &name, const QVariant &fallback) const
{
    return values.value(qMakePair(channel, name), fallback);
}

void ZelSimSettings::setValue(int channel, const QString &name, const QVariant &value)
{
    values.insert(qMakePair(channel, name), value);
}

void ZelSimSettings::queueTriggers(const QVector<int> &signalValues)
{
    // Appends, so signals still waiting are answered first.
    triggers.insert(triggers.end(), signalValues.constBegin(), signalValues.constEnd());
}

int ZelSimSettings::takeTrigger()
{
    // A queued 0 looks the same to the caller as an empty queue.
    if (triggers.empty())
        return 0;
    const int signal = triggers.front();
    triggers.pop_front();
    return signal;
}

void ZelSimSettings::queueRawInput(uint8_t endpoint, const QByteArray &packet)
{
    rawInput[endpoint].push_back(packet);
}

bool ZelSimSettings::takeRawInput(uint8_t endpoint, QByteArray *packet)
{
    // Uses find because operator[] would add an empty queue for an endpoint merely polled. On
    // false the caller's packet is left untouched.
    auto queue = rawInput.find(endpoint);
    if (queue == rawInput.end() || queue->empty())
        return false;
    *packet = queue->front();
    queue->pop_front();
    return true;
}

void ZelSimSettings::recordRawOutput(uint8_t endpoint, const QByteArray &packet)
{
    rawWritten[endpoint].append(packet);
}

QVector<QByteArray> ZelSimSettings::rawOutput(uint8_t endpoint) const
{
    return rawWritten.value(endpoint);
}

void ZelSimSettings::setFailureBytes(const QString &method, int bytes)
{
    bytesOnFailure.insert(method, bytes);
}

int ZelSimSettings::failureBytes(const QString &method) const
{
    return bytesOnFailure.value(method, 0);
}

void ZelSimSettings::rememberUnbinnedGeometry(int pixels, const QVector<double> &polynomial)
{
    // Overwrites on each call, so a caller must ask hasUnbinnedGeometry first to keep the original
    // geometry.
    unbinnedPixels = pixels;
    unbinnedAxis = polynomial;
}
