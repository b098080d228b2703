/*
 * Holds the workbench's shared state and announces its changes. Single numbers and flags live in
 * atomics, while strings, ids and structs are copied in and out under one mutex. Signals are
 * emitted after the value is stored and with the mutex released, so a directly connected slot can
 * read the new value back.
 */
#include "app/WorkbenchState.h"

#include <QMutexLocker>

WorkbenchState::WorkbenchState(QObject *parent) : QObject(parent) {}

// Each setter swaps the value in one step, so two threads setting the same value signal once.
void WorkbenchState::setCollectState(int state)
{
    if (collect.exchange(state) != state)
        emit collectStateChanged(state);
}

void WorkbenchState::setRunningMode(int code)
{
    if (running.exchange(code) != code)
        emit runningModeChanged(code);
}

void WorkbenchState::chooseRunningMode(int mode)
{
    // The running mode goes first: a slot connected directly to runningModeChanged still reads the
    // previous chosenRunningMode, while runningModeChosen comes when both agree.
    setRunningMode(mode);
    chosen.store(mode);
    emit runningModeChosen(mode);
}

int WorkbenchState::baseModeOf(int code)
{
    // The reference slots of the modes that have them: 12–14, 22–24, 32–34, 42–44, 52–54 and the
    // laser gauge's dark, 62. The plain and Raman modes (0, 1) have none.
    if (code == 62)
        return RUNNING_MODE_LASER_GAUGE;
    // For 23 the slot is 3 and the result 23 / 10 * 10 + 1 = 21. A plain mode such as 21 has slot
    // 1 and returns unchanged, as do 63 and 64, which lie outside the range.
    const int slot = code % 10;
    if (code >= 12 && code <= 54 && slot >= 2 && slot <= 4)
        return code / 10 * 10 + 1;
    return code;
}

void WorkbenchState::setDisplayMode(int mode)
{
    if (display.exchange(mode) != mode)
        emit displayModeChanged(mode);
}

void WorkbenchState::setTriggerMode(int mode)
{
    if (trigger.exchange(mode) != mode)
        emit triggerModeChanged(mode);
}

QString WorkbenchState::selectedSpectrometer() const
{
    return underLock(spectrometerKey);
}

void WorkbenchState::setSelectedSpectrometer(const QString &key)
{
    {
        // The inner block ends the lock before the signal. The mutex is not recursive, so a
        // directly connected slot calling selectedSpectrometer() would otherwise deadlock.
        QMutexLocker lock(&keyLock);
        if (spectrometerKey == key)
            return;
        spectrometerKey = key;
    }
    emit selectedSpectrometerChanged(key);
}

void WorkbenchState::setPeriodicRunActive(bool active)
{
    if (periodic.exchange(active) != active)
        emit periodicRunChanged(active);
}

void WorkbenchState::setRemoteRunActive(bool active)
{
    if (remote.exchange(active) != active)
        emit remoteRunChanged(active);
}

QUuid WorkbenchState::lastAcquisitionId() const
{
    return underLock(liveRecord);
}

void WorkbenchState::setLastAcquisitionId(const QUuid &id)
{
    bool changed = false;
    {
        QMutexLocker lock(&keyLock);
        // Compared and replaced under one lock, so of two threads setting the same new id only one
        // signals.
        changed = liveRecord != id;
        liveRecord = id;
    }
    if (changed)
        emit lastAcquisitionIdChanged(id);
}

void WorkbenchState::setRamanCalibrationStandard(int standard)
{
    if (ramanStandard.exchange(standard) != standard)
        emit ramanCalibrationStandardChanged(standard);
}

QString WorkbenchState::saveFileName() const
{
    return underLock(acquisitionFile);
}

void WorkbenchState::setSaveFileName(const QString &fileName)
{
    setUnderLock(acquisitionFile, fileName);
}

QString WorkbenchState::periodSavePath() const
{
    return underLock(periodPath);
}

void WorkbenchState::setPeriodSavePath(const QString &path)
{
    setUnderLock(periodPath, path);
}

SPECTRUM_ADVANCED_SETTING WorkbenchState::advancedSetting() const
{
    // The whole struct is copied under the lock, so a reader never sees fields of two different
    // settings mixed.
    return underLock(advanced);
}

void WorkbenchState::setAdvancedSetting(const SPECTRUM_ADVANCED_SETTING &setting)
{
    setUnderLock(advanced, setting);
}

WriterSettings WorkbenchState::writerSettings() const
{
    return underLock(writers);
}

void WorkbenchState::setWriterSettings(const WriterSettings &settings)
{
    // The lock is already released when this returns, so slots may call writerSettings() directly.
    setUnderLock(writers, settings);
    emit writerSettingsChanged();
}

QString WorkbenchState::lastCommandRefusal() const
{
    return underLock(refusal);
}

void WorkbenchState::setLastCommandRefusal(const QString &text)
{
    setUnderLock(refusal, text);
}
