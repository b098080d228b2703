#pragma once

#include <QByteArray>
#include <QList>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QSqlDatabase;
struct sqlite3;

// Selects of the local library read through SQLite's own interface on the handle
// of a Qt connection: the array columns go from the row's blob straight into a
// host-order array, where Qt's driver would first copy each blob and the
// conversion copy it again. Every other column becomes the value Qt's SQLite
// driver gives (integer → qlonglong, real → double, text → QString, NULL → a
// null string variant, blob → QByteArray), so the rows are those of a QSqlQuery.
namespace SqliteRows {

// The SQLite handle of an open connection of Qt's SQLite driver; null for any other.
struct sqlite3 *handleOf(const QSqlDatabase &db);

// Runs a select and appends its rows as maps keyed by the column names, the
// seven array columns (LibraryRecords::arrayKeys) in host order as
// DbSQLiteHelper::convertRecordBlobs turns them; with substituteCategoryName,
// an empty "catename" takes the value of "catename2", which is left out.
// False, with nothing appended, when the statement could not be prepared, its
// values not bound the way Qt binds them, or its first step failed: the caller
// then runs it through Qt, whose error text it reports.
bool select(struct sqlite3 *db, const QString &statement, const QVariantList *values, bool substituteCategoryName,
            QList<QVariantMap> *rows);
// The same, handing each row to each as soon as it is read instead of keeping them all;
// false, with no row handed, in the same cases.
bool select(struct sqlite3 *db, const QString &statement, const QVariantList *values, bool substituteCategoryName,
            const std::function<void(QVariantMap &)> &each);

// Lets the connection read the file's pages through a memory mapping (up to
// 1 GiB) instead of a system call per page: reading the whole library went from
// a quarter of a second to a tenth of it. Writes still go through the file. The
// program never changes the file but through SQLite, which remaps a file whose
// size changed; without a handle, nothing.
void readThroughMapping(struct sqlite3 *db);

// What tells a connection that its file changed: "PRAGMA data_version" (changes
// committed through other connections) and the rows it changed itself; -1 when unknown.
qint64 dataVersion(struct sqlite3 *db);
qint64 totalChanges(struct sqlite3 *db);

// Read-only connections of their own to the file of a program's connection, each
// with a thread of its own, which read a long select in ranges of its key at the
// same time. A whole-library read waits mostly on memory, one cache miss after
// another (each overflow page of SQLite's mapping, then the allocator's free
// lists and the new rows' nodes), not on the memory's bandwidth: four readers
// wait on their misses side by side where one waits on them in turn. Kept from
// one read to the next: the connections map the file once, and each thread keeps
// its allocator arena, where its rows are made (see keepTop in the source).
class RangeReaders
{
public:
    RangeReaders();
    ~RangeReaders();
    RangeReaders(const RangeReaders &) = delete;
    RangeReaders &operator=(const RangeReaders &) = delete;
    // Closes the readers' connections (the next read opens them again).
    void close();

    // Appends the rows of rangeStatement for every key keysStatement gives, the
    // rows the whole select would give, range after range: keysStatement selects
    // the key column alone, descending, and rangeStatement binds the highest and
    // the lowest key of a range (both included) and orders by the key descending.
    // db reads ranges too, and holds its read lock throughout, so no commit can
    // come between the readers' reads. At most threads readers in all, db's
    // thread included (0: as many as the processors this thread may run on, up
    // to four), each with at least minimumRows rows. False, with nothing
    // appended, when the rows are too few to share, db is inside a transaction
    // or writes ahead of a log (where a read lock holds no commit back), the
    // file is not one the readers can open, or another read holds the readers:
    // the caller then runs the whole statement itself.
    bool select(struct sqlite3 *db, const QString &keysStatement, const QString &rangeStatement,
                bool substituteCategoryName, QList<QVariantMap> *rows, int threads = 0, int minimumRows = 256);

    // How long a reader's thread waits for the next read before it ends (30 s).
    void setIdleEnd(std::chrono::milliseconds idle);
    // The readers' threads that have not ended.
    int threadsRunning();

private:
    struct Reader;
    bool connect(const QByteArray &file, int count);
    void disconnect();

    std::mutex m_busy;
    std::vector<std::unique_ptr<Reader>> m_readers;
    std::vector<void *> m_ownTops; // keepTop's blocks of the threads that call select
    QByteArray m_file;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    std::chrono::milliseconds m_idleEnd{30000};
};

} // namespace SqliteRows
