#pragma once

#include "acquisition/AcquisitionHost.h"

#include <QVector>

// The acquisition thread's neighbours, all idle: no trigger mode, no batch, no
// fast save, a device panel that is never busy, and a sink that keeps nothing.
// For a thread without a window (benchmarks, tests); they override what they drive.
struct IdleAcquisitionHost : AcquisitionHost
{
    int triggerMode() const override { return 0; }
    void setTriggerMode(int) override {}
    int collectState() const override { return 0; }
    void setCollectState(int) override {}
    int displayMode() const override { return 1; }
    int chosenRunningMode() const override { return 1; }
    void setDeviceCount(int) override {}
    bool showDeviceTemperature() const override { return false; }
    bool timeSeriesTemperatureEnabled() const override { return false; }
    void setDeviceTemperature(float) override {}
    void setTemperatureText(const QString &) override {}
    void showTip(const QString &, int) override {}
    bool spectrumInProcessing() const override { return false; }
    bool serialSpectrometerConnected() const override { return false; }
    bool xenonFlashBoxChecked() const override { return false; }
    int batchState() const override { return 0; }
    int batchFrameCount() const override { return 0; }
    int batchFrameIndex() const override { return 0; }
    void setBatchFrameIndex(int) override {}
    int batchPixelCount() const override { return 0; }
    void storeBatchFrame(int, QVector<double>) override {}
    void setBatchFrameNumbers(int, uint16_t, uint16_t) override {}
    int efficiencyUpdateIndex() const override { return 0; }
    void superSpeedStart() override {}
    void superSpeedFinish(qint64) override {}
    void addReadTimes(QVector<double>) override {}
    bool fastSaveRunning() const override { return false; }
    void queueFastSave(qint64, QVector<double>) override {}
};
