#pragma once

#include "app/WorkbenchCodes.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>

// What the whole workbench is doing, in one place: what it collects, the running mode (or a
// reference sub-code waiting for its spectrum), how spectra are shown, the trigger mode, the
// selected spectrometer, and whether a periodic or a remote run is under way. The window makes
// one and hands it to every panel and model that reads or changes any of it; each change is
// signalled once, so nobody keeps a copy of their own. Reads are safe from the acquisition
// thread; a change made there is signalled from there (queued to the widgets by Qt).
class WorkbenchState : public QObject
{
    Q_OBJECT
public:
    explicit WorkbenchState(QObject *parent = nullptr);

    // CollectState.
    int collectState() const { return collect.load(); }
    void setCollectState(int state);
    bool isIdle() const { return collectState() == COLLECT_IDLE; }

    // The running mode as the window keeps it: a RUNNING_MODE, or a reference sub-code
    // (mode + 1 … + 3) while the next finished spectrum is to fill that slot.
    int runningMode() const { return running.load(); }
    void setRunningMode(int code);
    // The mode a code belongs to: the code itself for a mode, the mode for a reference sub-code.
    static int baseModeOf(int code);
    int baseRunningMode() const { return baseModeOf(runningMode()); }
    bool referencePending() const { return baseRunningMode() != runningMode(); }
    // The mode last chosen (a RUNNING_MODE, never a reference sub-code): what the settings keep as
    // "running_mode" and what a stored reference returns to. Choosing sets the running mode too and
    // is signalled every time, so that the settings store persists each choice.
    int chosenRunningMode() const { return chosen.load(); }
    void chooseRunningMode(int mode);

    // SpectrumDisplayMode.
    int displayMode() const { return display.load(); }
    void setDisplayMode(int mode);

    // The trigger mode the device panel runs the spectrometer in (TriggerMode).
    int triggerMode() const { return trigger.load(); }
    void setTriggerMode(int mode);

    // The key of the selected spectrometer; empty when none is listed.
    QString selectedSpectrometer() const;
    void setSelectedSpectrometer(const QString &key);

    bool periodicRunActive() const { return periodic.load(); }
    void setPeriodicRunActive(bool active);
    bool remoteRunActive() const { return remote.load(); }
    void setRemoteRunActive(bool active);

signals:
    void collectStateChanged(int state);
    void runningModeChanged(int code);
    void runningModeChosen(int mode);
    void displayModeChanged(int mode);
    void triggerModeChanged(int mode);
    void selectedSpectrometerChanged(const QString &key);
    void periodicRunChanged(bool active);
    void remoteRunChanged(bool active);

private:
    std::atomic<int> collect{COLLECT_IDLE};
    std::atomic<int> running{RUNNING_MODE_SPECTROMETER};
    std::atomic<int> chosen{RUNNING_MODE_SPECTROMETER};
    std::atomic<int> display{DISPLAY_RAW};
    std::atomic<int> trigger{0};
    std::atomic<bool> periodic{false};
    std::atomic<bool> remote{false};
    mutable QMutex keyLock;
    QString spectrometerKey;
};
