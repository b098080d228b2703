#pragma once

#include "FakeAcquisitionHost.h"

#include <QList>
#include <QVector>

#include <atomic>
#include <functional>
#include <mutex>

// The neighbours of the continuous loops: a frame store of the period panel and
// a fast-save queue under its mutex, as the real panels keep them.
class ContinuousHost : public FakeAcquisitionHost
{
public:
    int batchState() const override { return storeState.load(); }
    int batchFrameCount() const override { return frameSlots.size(); }
    int batchFrameIndex() const override { return nextSlot.load(); }
    void setBatchFrameIndex(int index) override;
    int batchPixelCount() const override { return slotWidth; }
    // Keeps the frame in its slot; a slot outside the store keeps nothing.
    void storeBatchFrame(int slot, QVector<double> frame) override;

    bool fastSaveRunning() const override { return saving.load(); }
    // Asked once per temperature update of a loop.
    bool showDeviceTemperature() const override;
    void queueFastSave(qint64 stamp, QVector<double> spectrum) override;

    // Allocates `count` zeroed frameSlots of `width` values and sets the state to 1.
    void startStore(int count, int width);

    // Empties the queue and restarts the count of appends.
    void clearQueue();
    // What the queue holds (taken under its mutex).
    QList<qint64> queuedStamps() const;
    QList<QVector<double>> queuedSpectra() const;

    std::atomic<int> storeState { 0 };
    std::atomic<int> nextSlot { 0 };
    QVector<QVector<double>> frameSlots;
    int slotWidth = 0;
    std::atomic<bool> saving { false };

    // The queue as the fast-save worker sees it (a standard mutex, which the
    // race checker sees).
    mutable std::mutex queueMutex;
    QList<qint64> stamps;
    QList<QVector<double>> spectra;

    // Called in the loop's thread after each append (with the number appended so
    // far) and after each index change.
    std::function<void(int appended)> onQueued;
    std::function<void(int index)> onIndex;
    std::function<void(int updates)> onTemperature;

private:
    std::atomic<int> appended { 0 };
    mutable std::atomic<int> temperatureUpdates { 0 };
};
