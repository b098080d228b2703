#pragma once

#include "acquisition/CollectThread.h"
#include "ProcedureLog.h"

// A CollectThread whose collection procedures only write their names (and
// argument) into a log. With `blockContinuous` the plain continuous loop runs
// until the task code changes, as the real loop does; with `ignoreStop` it runs
// on until the log's release semaphore is given (a read that hangs).
class RecordingCollectThread : public CollectThread
{
public:
    RecordingCollectThread(AcquisitionHost *host, const LaserDrivers &drivers, ProcedureLog *log,
                           bool blockContinuous = false, bool ignoreStop = false)
        : CollectThread(host, drivers), log(log), blockContinuous(blockContinuous), ignoreStop(ignoreStop)
    {
    }

    // Runs the stored task in the calling thread.
    void runHere() { run(); }

protected:
    void collectSingle() override { log->add("collectSingle"); }
    void collectSingleWithJointControl() override { log->add("collectSingleWithJointControl"); }
    void collectSingleWithLaser(int laser) override { log->add(QString("collectSingleWithLaser(%1)").arg(laser)); }
    void collectSingleTriggerSync() override { log->add("collectSingleTriggerSync"); }
    void collectDark() override { log->add("collectDark"); }
    void collectContinuous() override;
    void collectContinuousWithJointControl() override { log->add("collectContinuousWithJointControl"); }
    void collectContinuousTriggerSync() override { log->add("collectContinuousTriggerSync"); }
    void collectContinuousWithLaser(bool led) override
    {
        log->add(QString("collectContinuousWithLaser(%1)").arg(led ? "true" : "false"));
    }
    void collectContinuousWithLaserPort() override { log->add("collectContinuousWithLaserPort"); }
    void collectContinuousWithUsbLaser() override { log->add("collectContinuousWithUsbLaser"); }
    void collectContinuousWithSerialLaser() override { log->add("collectContinuousWithSerialLaser"); }
    void collectContinuousHighSpeed() override { log->add("collectContinuousHighSpeed"); }
    void collectSuperSpeedNetwork() override { log->add("collectSuperSpeedNetwork"); }
    void collectSuperSpeedUsb() override { log->add("collectSuperSpeedUsb"); }
    void collectRamanTriggerSequence() override { log->add("collectRamanTriggerSequence"); }

private:
    ProcedureLog *const log;
    const bool blockContinuous;
    const bool ignoreStop;
};
