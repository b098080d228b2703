/*
 * Stores the temperature texts and tips passed to the fake host under one mutex, so a worker can
 * append while the test reads copies.
 */
#include "FakeAcquisitionHost.h"

void FakeAcquisitionHost::setTemperatureText(const QString &text)
{
    std::lock_guard<std::mutex> guard(lock);
    texts.append(text);
    // Appended under the same lock as the text, so equal indexes belong to one call.
    textThreads.append(QThread::currentThread());
}

void FakeAcquisitionHost::showTip(const QString &text, int ms)
{
    std::lock_guard<std::mutex> guard(lock);
    // "Saved" shown for 2000 ms is kept as "Saved/2000".
    tipTexts.append(text + '/' + QString::number(ms));
}

QStringList FakeAcquisitionHost::temperatureTexts() const
{
    std::lock_guard<std::mutex> guard(lock);
    return texts;
}

QVector<QThread *> FakeAcquisitionHost::temperatureTextThreads() const
{
    std::lock_guard<std::mutex> guard(lock);
    return textThreads;
}

QStringList FakeAcquisitionHost::tips() const
{
    std::lock_guard<std::mutex> guard(lock);
    return tipTexts;
}

void FakeAcquisitionHost::clearTips()
{
    std::lock_guard<std::mutex> guard(lock);
    tipTexts.clear();
}
