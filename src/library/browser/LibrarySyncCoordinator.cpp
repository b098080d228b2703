#include "library/browser/LibrarySyncCoordinator.h"

#include "app/FixedWaits.h"
#include "library/SynNetworkDbThread.h"

#include <QDebug>

#include <algorithm>

namespace {
int lastSyncKind = 0;
const int stopWaitMs = 5000;
} // namespace

LibrarySyncCoordinator::LibrarySyncCoordinator(const RunningModeLibrary &libraries, QObject *parent)
    : QObject(parent), m_thread(new SynNetworkDbThread(libraries))
{
    connect(m_thread, &SynNetworkDbThread::synProgress, this, &LibrarySyncCoordinator::progress);
    connect(m_thread, &SynNetworkDbThread::synEnd, this, &LibrarySyncCoordinator::passEnded);
    connect(m_thread, &QThread::finished, this, &LibrarySyncCoordinator::threadFinished);
}

LibrarySyncCoordinator::~LibrarySyncCoordinator()
{
    m_thread->stop();
    if (!m_thread->wait(FixedWaits::ms(stopWaitMs))) {
        // A request that ignores the stop keeps its thread; the object must not go with it.
        qWarning() << "library synchronisation still running at close; left to end on its own";
        m_thread->disconnect(this);
        connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
        return;
    }
    delete m_thread;
}

bool LibrarySyncCoordinator::isRunning() const
{
    return m_running || m_thread->isRunning();
}

int LibrarySyncCoordinator::syncKind()
{
    return lastSyncKind;
}

void LibrarySyncCoordinator::startPass(int mode)
{
    m_running = true;
    m_thread->setMode(mode);
    m_thread->start(QThread::InheritPriority);
}

bool LibrarySyncCoordinator::startSynchronisation(bool detectionRecords)
{
    m_thread->setMode(detectionRecords ? 1 : 0);
    lastSyncKind = detectionRecords ? 2 : 1;
    if (isRunning())
        return false;
    m_pendingMode = -1;
    m_endPending = false;
    m_failedDownloads = 0;
    m_failedInserts = 0;
    m_searchPass = false;
    startPass(detectionRecords ? 1 : 0);
    return true;
}

void LibrarySyncCoordinator::firstPassComplete()
{
    if (lastSyncKind == 2)
        m_pendingMode = 2;
    else if (lastSyncKind == 1)
        m_pendingMode = 3;
    else
        return;
    // A start on the running thread would be lost: the second pass waits for the first to return.
    if (!isRunning()) {
        const int mode = m_pendingMode;
        m_pendingMode = -1;
        startPass(mode);
    }
}

void LibrarySyncCoordinator::startCloudSearch()
{
    // The one who waits for the search is told when the thread next returns, also when a
    // synchronisation holds the thread and the search does not run.
    m_searchWaiting = true;
    if (isRunning())
        return;
    m_searchPass = true;
    startPass(4);
}

void LibrarySyncCoordinator::threadFinished()
{
    m_running = false;
    const bool searchPass = m_searchPass;
    m_searchPass = false;
    if (m_searchWaiting) {
        m_searchWaiting = false;
        Q_EMIT cloudSearchFinished();
    }
    if (searchPass)
        return;
    const SynNetworkDbThread::Outcome outcome = m_thread->outcome();
    m_failedDownloads = std::max(m_failedDownloads, outcome.failedDownloads);
    m_failedInserts += outcome.failedInserts;
    if (m_endPending) {
        m_endPending = false;
        m_pendingMode = -1;
        Q_EMIT synchronisationEnded(m_failedDownloads + m_failedInserts);
        return;
    }
    if (m_pendingMode >= 0) {
        const int mode = m_pendingMode;
        m_pendingMode = -1;
        startPass(mode);
    }
}

void LibrarySyncCoordinator::passEnded()
{
    // synEnd of a first pass that had nothing to do, or of the second pass: the end either way,
    // told when the pass has returned and its count can be read.
    m_endPending = true;
}
