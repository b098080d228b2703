// Several threads writing one library while the GUI thread reads it: each
// thread uses its own connection, and the file stays whole.
#include "library/DbManager.h"
#include "library/DbSQLiteHelper.h"
#include "LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QSqlDatabase>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

using namespace LibraryTestSupport;

namespace {

// The handler runs on whichever thread prints a message, so the mutex guards every access to the
// list.
QMutex warningsMutex;
QStringList warnings;
QtMessageHandler previousHandler = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg) {
        QMutexLocker lock(&warningsMutex);
        warnings << message;
    }
    // Info messages are passed on but not recorded, and debug messages are dropped, so the final
    // check sees warnings and worse only.
    if (previousHandler && type != QtDebugMsg)
        previousHandler(type, context, message);
}

// Adds 15 surveys and renames one spectrum 15 times, all through the shared store. The index keeps
// the writers apart: each has its own survey ids and its own spectrum, so the final contents do
// not depend on how the threads interleave.
class Writer : public QThread
{
public:
    Writer(DbSQLiteHelper *store, int index) : store(store), index(index) {}
    void run() override
    {
        for (int i = 0; i < 15; ++i) {
            QVariantMap survey;
            // Index 3 and i 14 give id 3014. The array below stores the same two numbers, so each
            // row can be checked against its own id; the highest id, 7014, stays below the batch's
            // 9000.
            survey["id"] = index * 1000 + i;
            survey["name"] = QString("t%1-%2").arg(index).arg(i);
            survey["orgwavelength"] = doubles({double(index), double(i)});
            if (!store->insertSurvey(survey)) {
                failures++;
                // The error text is kept per thread, so it has to be read here and not on the main
                // thread.
                qCritical("insert failed: %s", qPrintable(store->lastErrorText()));
            }
            QVariantMap change;
            change["id"] = index + 1;
            change["name"] = QString("updated-%1-%2").arg(index).arg(i);
            change["cateid"] = 1;
            if (!store->updateSpectrum(change)) {
                failures++;
                qCritical("update failed: %s", qPrintable(store->lastErrorText()));
            }
        }
    }
    DbSQLiteHelper *store;
    int index;
    std::atomic<int> failures{0};
};

} // namespace

TEST(LibraryThreads, WritersOnEightThreadsAndReadsOnTheMainThread)
{
    const QString dir = freshApplicationDir();
    {
        QMutexLocker lock(&warningsMutex);
        warnings.clear();
    }
    // Installed before the library is opened, so warnings from opening count too.
    previousHandler = qInstallMessageHandler(recordWarnings);

    DbManager manager("speclib.db");
    manager.open(1);
    ASSERT_TRUE(manager.login("", "", ""));
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(manager.insertSpectrum(storedSpectrum(QString("s%1").arg(i), 1)));

    std::vector<std::unique_ptr<Writer>> writers;
    for (int i = 0; i < 8; ++i) {
        writers.push_back(std::make_unique<Writer>(manager.localStore(), i));
        writers.back()->start();
    }
    // One writer batches its rows in a transaction meanwhile.
    std::unique_ptr<QThread> batch(QThread::create([&manager] {
        DbSQLiteHelper *store = manager.localStore();
        // If the transaction cannot start nothing is inserted, and the row counts at the end show
        // it.
        if (!store->transaction())
            return;
        for (int i = 0; i < 20; ++i) {
            QVariantMap survey;
            survey["id"] = 9000 + i;
            survey["name"] = "batch";
            store->insertSurvey(survey);
        }
        store->commit();
    }));
    batch->start();
    int reads = 0;
    // Starts as true so that at least one read happens even if the writers finish at once.
    bool running = true;
    while (running) {
        const QList<QVariantMap> rows = manager.getAllSpectra();
        // The writers change spectra but never add or remove one, so each read must see exactly 8
        // rows, also in the middle of their work.
        EXPECT_EQ(rows.size(), 8) << manager.lastErrorText().toStdString();
        ++reads;
        running = false;
        for (auto &w : writers)
            running = running || !w->isFinished();
    }
    // The loop watches only the writers, so the batch may still be running here. The time limit
    // turns a deadlock into a failure.
    ASSERT_TRUE(batch->wait(60000));
    for (auto &w : writers) {
        ASSERT_TRUE(w->wait(60000));
        EXPECT_EQ(w->failures.load(), 0);
    }
    EXPECT_GT(reads, 0);

    // 8 writers with 15 surveys each make 120, and the batch adds 20.
    EXPECT_EQ(manager.countRows("survey"), 140);
    EXPECT_EQ(manager.query("select id from survey where name = ?", {"batch"}).size(), 20);
    const QList<QVariantMap> rows = manager.query("select id, name, orgwavelength from survey where id < 9000 order by id");
    ASSERT_EQ(rows.size(), 120);
    for (const QVariantMap &row : rows) {
        const int id = row["id"].toInt();
        // Id 3014 must hold {3, 14}; anything else would mean that rows or arrays got mixed up
        // between threads.
        EXPECT_EQ(toDoubles(row["orgwavelength"].toByteArray()), QVector<double>({double(id / 1000), double(id % 1000)}));
    }
    // Only writer i touches spectrum i + 1, and its last round is 14, so the final name is
    // certain.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(manager.query("select name from spectra where id = ?", {i + 1}).value(0).value("name").toString(),
                  QString("updated-%1-14").arg(i));
    bool ok = false;
    // A separate process checks the file, independent of the connections in this program.
    EXPECT_EQ(LibraryTestSupport::sqlite3(dir + "/speclib.db", "PRAGMA integrity_check;", &ok), "ok\n");
    EXPECT_TRUE(ok);

    // The finished threads' connections are gone; the main connection stays.
    writers.clear();
    batch.reset();
    EXPECT_EQ(QSqlDatabase::connectionNames().filter("speclib.db"), QStringList{"connection_speclib.db"});

    // The handler is taken out before the lock: a warning on this thread while it holds the mutex
    // would otherwise wait for itself.
    qInstallMessageHandler(previousHandler);
    QMutexLocker lock(&warningsMutex);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

TEST(LibraryThreads, ClosingStopsOtherThreadsToo)
{
    freshApplicationDir();
    DbManager manager("speclib.db");
    manager.open(1);
    ASSERT_TRUE(manager.login("", "", ""));
    DbSQLiteHelper *store = manager.localStore();

    auto countOnThread = [store] {
        // Starts at -1 so that a thread that never ran is not mistaken for the 0 of a closed
        // library. The lambda may write to these locals because wait() comes before the return.
        int count = -1;
        QString error;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            count = store->countRows("category");
            error = store->lastErrorText();
        }));
        thread->start();
        thread->wait();
        return std::make_pair(count, error);
    };
    EXPECT_EQ(countOnThread().first, 8);
    manager.closeDatabase();
    // This runs on a new thread, which must not reopen the closed library by itself: it gets 0 and
    // an error text until the login below.
    const auto closed = countOnThread();
    EXPECT_EQ(closed.first, 0);
    EXPECT_FALSE(closed.second.isEmpty());
    EXPECT_TRUE(manager.lastErrorText().isEmpty()); // errors belong to the thread that met them
    ASSERT_TRUE(manager.login("", "", ""));
    EXPECT_EQ(countOnThread().first, 8);
}

TEST(LibraryThreads, TransactionAndCategoryWritersDoNotBlockEachOther)
{
    freshApplicationDir();
    DbManager manager("speclib.db");
    manager.open(1);
    ASSERT_TRUE(manager.login("", "", ""));
    ASSERT_TRUE(manager.insertSpectrum(storedSpectrum("s", 1)));
    DbSQLiteHelper *store = manager.localStore();

    // A thread inside a transaction updates spectra while others add categories.
    std::unique_ptr<QThread> batch(QThread::create([store] {
        // The transaction stays open over all 20 updates, while the other threads insert
        // categories into the same file.
        store->transaction();
        for (int i = 0; i < 20; ++i) {
            QVariantMap change{{"id", 1}, {"name", QString("n%1").arg(i)}};
            store->updateSpectrum(change);
        }
        store->commit();
    }));
    std::vector<std::unique_ptr<QThread>> adders;
    // t is captured by value, since the loop variable has moved on by the time the threads start.
    for (int t = 0; t < 4; ++t)
        adders.push_back(std::unique_ptr<QThread>(QThread::create([store, t] {
            for (int i = 0; i < 5; ++i)
                store->insertCategory(QVariantMap{{"name", QString("c%1-%2").arg(t).arg(i)}});
        })));
    batch->start();
    for (auto &a : adders)
        a->start();
    ASSERT_TRUE(batch->wait(60000));
    for (auto &a : adders)
        ASSERT_TRUE(a->wait(60000));
    // 8 categories of a new file plus 4 threads with 5 each make 28, so no insert may be lost
    // while the transaction is open.
    EXPECT_EQ(manager.countRows("category"), 28);
    EXPECT_EQ(manager.query("select name from spectra").value(0).value("name").toString(), "n19");
}
