#pragma once

#include "remote/RemoteRecordHost.h"

#include <QPointer>

class QWidget;
class RecordStoreHost;
class RunningModeLibrary;

// The record store and its page as a controller reads and selects them, and the running mode's library.
class WindowRemoteRecordHost : public RemoteRecordHost
{
public:
    // The pages are watched, not owned; window is the bundle's: null once the window is going away.
    WindowRemoteRecordHost(RecordStoreHost &records, const RunningModeLibrary &libraries,
                           const QPointer<QWidget> &window);

    RemoteAcquisition newestAcquisition() const override;
    QVector<double> lastProcessedSpectrum() const override;
    void selectFirstRecordOnly() override;
    void removeRecordsAsking() override;
    void makeNewestScanCurrent() override;
    DbManager *runningModeLibrary() override;

private:
    RecordStoreHost &records;
    const RunningModeLibrary &libraries;
    // Null once detached, or once the window is gone: every request then finds no workbench.
    const QPointer<QWidget> &window;
};
