/*
 * Gives the acquisition thread a host whose answers a test sets in public fields, and keeps what
 * the thread writes back. Single values are atomics, so both threads may use them without a lock,
 * but only the latest write survives. Texts and tips are kept as lists behind a mutex, because
 * their number and order matter to tests. Trigger mode and collect state are read and written
 * through the same field, so a change by the thread is also what it reads next.
 */
#pragma once

#include "acquisition/IdleAcquisitionHost.h"

#include <QString>
#include <QStringList>
#include <QThread>
#include <QVector>

#include <atomic>
#include <mutex>

// The neighbours of the acquisition thread as plain values a test sets, with a
// record of what the thread changed and from which thread.
class FakeAcquisitionHost : public IdleAcquisitionHost
{
public:
    int triggerMode() const override { return trigger.load(); }
    void setTriggerMode(int mode) override { trigger.store(mode); }
    int collectState() const override { return state.load(); }
    void setCollectState(int value) override { state.store(value); }
    int displayMode() const override { return display.load(); }
    int chosenRunningMode() const override { return runningMode.load(); }
    void setDeviceCount(int count) override { devices.store(count); }
    bool showDeviceTemperature() const override { return liveTemperature.load(); }
    bool timeSeriesTemperatureEnabled() const override { return seriesTemperature.load(); }
    void setDeviceTemperature(float celsius) override { temperature.store(celsius); }
    void setTemperatureText(const QString &text) override;
    void showTip(const QString &text, int ms) override;

    bool spectrumInProcessing() const override { return busy.load(); }
    bool serialSpectrometerConnected() const override { return serialConnected.load(); }
    bool xenonFlashBoxChecked() const override { return xenonBox.load(); }

    // What the thread wrote.
    QStringList temperatureTexts() const;
    QVector<QThread *> temperatureTextThreads() const;
    QStringList tips() const;
    void clearTips();

    std::atomic<int> trigger { 0 };
    std::atomic<int> state { 0 };
    std::atomic<int> runningMode { 1 };
    std::atomic<int> display { 1 };
    // Starts at -1, so a test can tell "never reported" from a reported count of 0.
    std::atomic<int> devices { -1 };
    std::atomic<bool> liveTemperature { false };
    std::atomic<bool> seriesTemperature { false };
    std::atomic<float> temperature { -1.0f };
    std::atomic<bool> busy { false };
    std::atomic<bool> serialConnected { false };
    std::atomic<bool> xenonBox { false };

private:
    // Mutable because the const getters have to lock it too.
    mutable std::mutex lock;
    QStringList texts;
    // Runs parallel to texts: entry i is the thread that set text i.
    QVector<QThread *> textThreads;
    QStringList tipTexts;
};
