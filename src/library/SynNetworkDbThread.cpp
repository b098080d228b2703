/*
 * Runs one pass of copying network records into the local store on a separate thread, the kind of
 * pass being chosen by a mode number. run looks up the store and the client once, hands them to
 * the pass through member pointers and clears them afterwards. Spectra are downloaded and written
 * in turns within one pass, while detection records take two: one fills the client's working list,
 * a later one empties the table and refills it through a pool of MyRunnable workers. Results
 * gather in an outcome guarded by a mutex, and failed inserts in an atomic counter that the
 * workers share.
 */
#include "library/SynNetworkDbThread.h"

#include "library/DbManager.h"
#include "library/DbNetworkHelper.h"
#include "library/DbSQLiteHelper.h"
#include "app/FixedWaits.h"

#include <QDebug>
#include <QMutexLocker>
#include <QThreadPool>

#include <cstdio>

namespace {

const int storeBatch = 10;
const int workerPacingMs = 10;
const int maxWorkers = 10;

// "id" of entry i of the client's list, or false past its end (the size is read anew each time).
bool entryId(const QList<QVariantMap> &list, int i, int *id)
{
    // The size check and the read share one lock, so the list cannot shrink between them under
    // code that takes the same mutex. On false, id keeps its old value.
    QMutexLocker lock(&DbNetworkHelper::networkSyncMutex);
    if (i >= list.size())
        return false;
    *id = list.at(i).value("id").toInt();
    return true;
}

int listSize(const QList<QVariantMap> &list)
{
    QMutexLocker lock(&DbNetworkHelper::networkSyncMutex);
    return list.size();
}

} // namespace

QMutex MyRunnable::surveyMutex;
QMutex MyRunnable::spectrumMutex;

SynNetworkDbThread::SynNetworkDbThread(const RunningModeLibrary &libraries, QObject *parent)
    : QThread(parent), m_libraries(libraries)
{
}

SynNetworkDbThread::~SynNetworkDbThread()
{
    // A QThread must not be destroyed while it runs, so the destructor blocks until the current
    // pass has noticed the request and returned.
    stop();
    wait();
}

void SynNetworkDbThread::setMode(int mode)
{
    // A change during a pass takes effect at the next start, since run copies the mode first.
    m_mode.store(mode);
}

void SynNetworkDbThread::setLibrary(DbManager *library)
{
    // A plain pointer read without a lock by run and storeSpectra, so set it while no pass is
    // running.
    m_library = library;
}

void SynNetworkDbThread::stop()
{
    requestInterruption();
    // Ends every event loop the thread runs, so a request waiting for its reply returns now.
    quit();
}

SynNetworkDbThread::Outcome SynNetworkDbThread::outcome() const
{
    QMutexLocker lock(&m_outcomeMutex);
    return m_outcome;
}

void SynNetworkDbThread::emitSignal(int value)
{
    Q_EMIT synProgress(value);
}

void SynNetworkDbThread::run()
{
    const int mode = m_mode.load();
    {
        QMutexLocker lock(&m_outcomeMutex);
        // Clears the previous pass's figures, so a pass that returns early reports zeros.
        m_outcome = Outcome();
    }
    m_failedInserts.store(0);
    DbManager *library = m_library ? m_library : m_libraries.runningModeLibrary();
    m_store = library ? library->localStore() : nullptr;
    m_client = library ? library->networkClient() : nullptr;

    switch (mode) {
    case 0:
        downloadSpectra();
        break;
    case 1:
        downloadSearchRecords();
        break;
    case 2:
        storeSearchRecords();
        break;
    case 3:
        // A completed downloadSpectra does not emit synEnd itself; this mode does it as a separate
        // pass.
        Q_EMIT synEnd();
        break;
    case 4:
        if (m_client)
            m_client->cloudSearch(m_client->buildSearchRequest());
        break;
    default:
        break;
    }
    // Cleared so that a later storeSpectra call from outside looks the sides up again instead of
    // using those of a finished pass.
    m_store = nullptr;
    m_client = nullptr;
}

void SynNetworkDbThread::downloadSpectra()
{
    // Nothing to synchronise (no client, no local file, no spectra): the pass
    // ends at once, so the browser's bar does not wait for a 99 that never comes.
    if (!m_client || !m_store || listSize(m_client->specdataList) == 0) {
        Q_EMIT synEnd();
        return;
    }
    m_client->setSyncActive(true);
    int handled = 0;
    int id = 0;
    for (int i = 0; !isInterruptionRequested() && entryId(m_client->specdataList, i, &id); ++i) {
        int progress = 0;
        m_client->syncSpectrum(id, &progress);
        Q_EMIT synProgress(progress);
        qDebug().noquote() << "download sync->" + QString::number(i);
        // Counts every entry tried; failures show up only in failedDownloads.
        ++handled;
        // Stores after entries 0, 10, 20 and so on. With 25 entries, the call after the loop
        // writes what 21 to 24 brought, and it also runs after an interruption, so finished
        // downloads are kept.
        if (i % storeBatch == 0)
            storeSpectra();
    }
    if (!m_client->downloads().isEmpty())
        storeSpectra();
    QMutexLocker lock(&m_outcomeMutex);
    m_outcome.handled = handled;
    m_outcome.failedDownloads = m_client->batchFailures();
    m_outcome.failedInserts = m_failedInserts.load();
}

void SynNetworkDbThread::downloadSearchRecords()
{
    if (!m_client || listSize(m_client->surveyDataList) == 0) {
        Q_EMIT synEnd();
        return;
    }
    m_client->setSyncActive(true);
    int handled = 0;
    int id = 0;
    for (int i = 0; !isInterruptionRequested() && entryId(m_client->surveyDataList, i, &id); ++i) {
        int progress = 0;
        m_client->syncSearchResult(id, &progress);
        Q_EMIT synProgress(progress);
        ++handled;
    }
    QMutexLocker lock(&m_outcomeMutex);
    m_outcome.handled = handled;
    m_outcome.failedDownloads = m_client->batchFailures();
}

void SynNetworkDbThread::storeSpectra()
{
    // Outside a pass (a caller storing on its own) the sides come from the library.
    DbManager *library = m_library ? m_library : m_libraries.runningModeLibrary();
    DbSQLiteHelper *store = m_store ? m_store : (library ? library->localStore() : nullptr);
    DbNetworkHelper *client = m_client ? m_client : (library ? library->networkClient() : nullptr);
    if (!store || !client)
        return;
    static const QStringList doubleKeys = {"orgwavelength", "orgintensity", "prewavelength",
                                           "preintensity",  "peakshift",    "peakintensity"};
    const QList<QVariantMap> categories = client->categories();
    QList<QVariantMap> spectra = client->takeDownloads();
    // If no transaction opens, the inserts still run and only the commit is skipped.
    const bool inTransaction = store->transaction();
    // A category already in the file is refused by its key and keeps its row.
    for (const QVariantMap &category : categories)
        store->insertCategory(category);
    qDebug().noquote() << QString(43, '*');
    qDebug().noquote() << "spectrals.size() is: " + QString::number(spectra.size());
    for (int j = 0; j < spectra.size(); ++j) {
        QVariantMap record = spectra.at(j);
        // Array blobs are byte-swapped before they are stored, as 8-byte doubles here and 4-byte
        // integers below. Absent keys are skipped, because assigning through operator[] would add
        // them to the map.
        for (const QString &key : doubleKeys)
            if (record.contains(key))
                record[key] = DbSQLiteHelper::swapDoubleBytes(record.value(key).toByteArray());
        if (record.contains("peakrshitidx"))
            record["peakrshitidx"] = DbSQLiteHelper::swapInt32Bytes(record.value("peakrshitidx").toByteArray());
        spectra[j] = record;
        qDebug().noquote() << "insert " + QString::number(j);
        // A refused spectrum is only counted; the rest of the batch is still inserted and
        // committed.
        if (!store->insertSpectrum(record)) {
            std::printf("insert failed\n");
            std::fflush(stdout);
            m_failedInserts.fetch_add(1);
        }
    }
    if (inTransaction)
        store->commit();
}

void SynNetworkDbThread::storeSearchRecords()
{
    if (!m_client || !m_store) {
        Q_EMIT synEnd();
        return;
    }
    const QList<QVariantMap> records = m_client->searchRecordWorkingList();
    const int failedDownloads = m_client->batchFailures();
    // The table is emptied only when the download before brought every record;
    // otherwise the records already stored stay as they were.
    if (failedDownloads == 0) {
        m_store->execSql("delete from survey ");
        // SQLite refuses to vacuum inside a transaction, so none may be open on this connection
        // here.
        m_store->execSql("vacuum");
        QThreadPool pool;
        pool.setMaxThreadCount(maxWorkers);
        const int n = records.size();
        int handled = 0;
        for (int i = 0; i < n && !isInterruptionRequested(); ++i) {
            auto *worker = new MyRunnable(false, 1, 0);
            // Progress covers 20 up to just under 100: four records give 20, 40, 60 and 80. It
            // follows the handing out of records, not their writing.
            Q_EMIT synProgress(20 + (80 * i) / n);
            worker->setRecord(records.at(i));
            worker->setTargets(m_store, m_client, &m_failedInserts);
            // The pool deletes the worker once it has run, so it must be fully set up before this
            // call and not touched after it.
            pool.start(worker, 0);
            ++handled;
            QThread::msleep(FixedWaits::ms(workerPacingMs));
        }
        // The end is told only when every worker has written.
        pool.waitForDone();
        // Released at the end of this block, before the next one locks the same non-recursive
        // mutex.
        QMutexLocker lock(&m_outcomeMutex);
        m_outcome.handled = handled;
    }
    {
        QMutexLocker lock(&m_outcomeMutex);
        m_outcome.failedDownloads = failedDownloads;
        m_outcome.failedInserts = m_failedInserts.load();
    }
    // Emitted with the mutex free, so a directly connected slot can call outcome.
    Q_EMIT synEnd();
}

MyRunnable::MyRunnable(bool download, int kind, int id) : download(download), id(id), kind(kind)
{
    // Instances handed to a pool must come from new, as the pool deletes them.
    setAutoDelete(true);
}

void MyRunnable::setRecord(QVariantMap value)
{
    record = std::move(value);
}

void MyRunnable::setTargets(DbSQLiteHelper *store, DbNetworkHelper *client, std::atomic<int> *failedInserts)
{
    m_store = store;
    m_client = client;
    m_failedInserts = failedInserts;
}

void MyRunnable::run()
{
    if (download) {
        int progress = 0;
        if (kind == 1 && m_client)
            m_client->syncSearchResult(id, &progress);
        Q_EMIT synProgress(progress);
        return;
    }
    bool ok = false;
    if (kind == 1) {
        // The mutex is static, so pool workers insert one at a time however many threads run.
        QMutexLocker lock(&surveyMutex);
        ok = m_store && m_store->insertSurvey(record);
    } else {
        QMutexLocker lock(&spectrumMutex);
        ok = m_store && m_store->insertSpectrum(record);
    }
    // A missing store also leaves ok false and counts as a failed insert.
    if (!ok && m_failedInserts)
        m_failedInserts->fetch_add(1);
}
