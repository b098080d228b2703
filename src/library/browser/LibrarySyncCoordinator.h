#pragma once

#include "library/RunningModeLibrary.h"

#include <QObject>

class SynNetworkDbThread;

// The library browser's side of the synchronisation thread: it starts the first pass (the
// standard library or the detection records), starts the matching second pass once the main
// window reports 99 % and the first pass has returned, and tells the end with the count of
// records that failed. It also runs the cloud search on the same thread. GUI thread only.
class LibrarySyncCoordinator : public QObject
{
    Q_OBJECT
public:
    // libraries must outlive the coordinator.
    explicit LibrarySyncCoordinator(const RunningModeLibrary &libraries, QObject *parent = nullptr);
    // Asks a running pass to stop and waits for it at most 5 s (a fixed wait).
    ~LibrarySyncCoordinator() override;

    SynNetworkDbThread *thread() const { return m_thread; }
    bool isRunning() const;

    // The synchronisation the browser started last: 1 standard library, 2 detection records,
    // 0 before the first. One for the process, as the browsers share the question it answers.
    static int syncKind();

    // Starts a synchronisation of the standard library (detectionRecords false) or the detection
    // records. False while a pass runs: the kind is recorded, the running pass goes on.
    bool startSynchronisation(bool detectionRecords);
    // The first pass reached 99 %: the second pass follows as soon as the first has returned.
    void firstPassComplete();
    // Starts the cloud search of the current measurement (nothing while a pass runs).
    void startCloudSearch();

Q_SIGNALS:
    void progress(int value);
    // A synchronisation ended; failures = downloads and writes that did not succeed.
    void synchronisationEnded(int failures);
    // The thread returned from a cloud search.
    void cloudSearchFinished();

private:
    void threadFinished();
    void passEnded();

    void startPass(int mode);

    SynNetworkDbThread *m_thread;
    // Whether a pass started here has not yet been seen to return (the thread's finished, as
    // delivered here: a pass can end before its last progress value arrives).
    bool m_running = false;
    // Second pass (mode 2 or 3) waiting for the first to return; -1 none.
    int m_pendingMode = -1;
    // The running pass is a cloud search / a cloud search waits for the thread to return.
    bool m_searchPass = false;
    bool m_searchWaiting = false;
    // The thread said the synchronisation ended; told once the pass has returned.
    bool m_endPending = false;
    // Failed downloads (the client counts a batch across both passes) and failed writes.
    int m_failedDownloads = 0;
    int m_failedInserts = 0;
};
