#pragma once

#include "FakeAcquisitionHost.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QThread>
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

    void setBatchFrameNumbers(int slot, uint16_t first, uint16_t second) override;
    int efficiencyUpdateIndex() const override { return efficiencyIndex.load(); }
    // Recorded with the thread they ran in.
    void superSpeedStart() override;
    void superSpeedFinish(qint64 endMs) override;
    void addReadTimes(QVector<double> ms) override;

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

    // The frame numbers of each slot (first, second), sized by startStore.
    QVector<QPair<uint16_t, uint16_t>> slotNumbers;
    std::atomic<int> efficiencyIndex { 0 };
    // What the super-speed run told the period and efficiency panels.
    struct Call
    {
        QString what;         // "start", "finish" or "times"
        QThread *thread = nullptr;
        int indexAtCall = 0;  // the store's index when it arrived
        QVector<double> times;
    };
    QVector<Call> panelCalls() const;
    int panelCallCount(const QString &what) const;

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
    mutable std::mutex panelLock;
    QVector<Call> calls;
    std::atomic<int> appended { 0 };
    mutable std::atomic<int> temperatureUpdates { 0 };
};
