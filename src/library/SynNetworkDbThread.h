#pragma once

#include "library/RunningModeLibrary.h"

#include <QMutex>
#include <QObject>
#include <QRunnable>
#include <QThread>
#include <QVariantMap>

#include <atomic>

class DbManager;
class DbNetworkHelper;
class DbSQLiteHelper;

// Copies the network library into the local library file, away from the GUI
// thread, and runs the cloud search. It works on the two sides of the running
// mode's library (or of a library handed to it): every download through the
// network client, every write through the local store.
//
// Modes: 0 download and store the standard-library spectra, 1 download the
// detection records, 2 store the detection records, 3 end of a standard-library
// synchronisation, 4 cloud search; any other value does nothing.
class SynNetworkDbThread : public QThread
{
    Q_OBJECT
public:
    // What a pass did, readable after synEnd / finished.
    struct Outcome
    {
        int handled = 0;         // records downloaded (modes 0, 1) or handed to workers (mode 2)
        int failedDownloads = 0; // from the network client's batch count
        int failedInserts = 0;   // spectra (mode 0) or detection records (mode 2)
    };

    // libraries must outlive the thread; without them only a library given to setLibrary is worked on.
    explicit SynNetworkDbThread(const RunningModeLibrary &libraries = RunningModeLibrary::none(),
                                QObject *parent = nullptr);
    ~SynNetworkDbThread() override;

    // Read once at the start of run.
    void setMode(int mode);
    int mode() const { return m_mode.load(); }
    // The library to work on; null (the default) takes the running mode's library at each start.
    void setLibrary(DbManager *library);

    // Asks a running pass to end: checked between records, and the thread's
    // waiting request ends at once (the client treats it as a time-out).
    void stop();

    Outcome outcome() const;

    // Writes the cached categories and the downloaded spectra (taken from the
    // client) into the local store, in one transaction.
    void storeSpectra();

Q_SIGNALS:
    void synProgress(int value);
    void synEnd();

public Q_SLOTS:
    void emitSignal(int value);

protected:
    void run() override;

private:
    void downloadSpectra();
    void downloadSearchRecords();
    void storeSearchRecords();

    std::atomic<int> m_mode{0};
    const RunningModeLibrary &m_libraries;
    DbManager *m_library = nullptr;
    // The sides of the current pass (run's thread only).
    DbSQLiteHelper *m_store = nullptr;
    DbNetworkHelper *m_client = nullptr;

    mutable QMutex m_outcomeMutex;
    Outcome m_outcome;
    std::atomic<int> m_failedInserts{0};
};

// One write (or download) of the synchronisation, run by a thread pool.
// kind 1: a detection record (survey table); any other kind: a library spectrum.
class MyRunnable : public QObject, public QRunnable
{
    Q_OBJECT
public:
    MyRunnable(bool download, int kind, int id);

    void setRecord(QVariantMap record);
    // The sides to use and where failed inserts are counted (not owned; may be null).
    void setTargets(DbSQLiteHelper *store, DbNetworkHelper *client, std::atomic<int> *failedInserts);

    void run() override;

    // Held around each insert into survey / spectra.
    static QMutex surveyMutex;
    static QMutex spectrumMutex;

    QVariantMap record;
    bool download;
    int id;
    int kind;

Q_SIGNALS:
    void synProgress(int value);

private:
    DbSQLiteHelper *m_store = nullptr;
    DbNetworkHelper *m_client = nullptr;
    std::atomic<int> *m_failedInserts = nullptr;
};
