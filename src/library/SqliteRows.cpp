#include "library/SqliteRows.h"

#include "library/LibraryRecords.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringList>
#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif
#include <sys/stat.h>

namespace {

// Finalises the statement however the read ends.
class Statement
{
public:
    explicit Statement(sqlite3_stmt *stmt) : m_stmt(stmt) {}
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

private:
    sqlite3_stmt *m_stmt;
};

// Binds value at position (from 1) as Qt's SQLite driver binds it; false for a
// type this reader leaves to Qt.
bool bindLikeQt(sqlite3_stmt *stmt, int position, const QVariant &value)
{
    if (value.isNull())
        return sqlite3_bind_null(stmt, position) == SQLITE_OK;
    switch (value.userType()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(stmt, position, bytes.constData(), bytes.size(), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, position, value.toInt()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, position, value.toDouble()) == SQLITE_OK;
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, position, value.toLongLong()) == SQLITE_OK;
    case QMetaType::QString: {
        const QString text = value.toString();
        return sqlite3_bind_text16(stmt, position, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT)
               == SQLITE_OK;
    }
    default:
        return false;
    }
}

// The column's value as Qt's SQLite driver gives it.
QVariant columnValue(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, column)),
                          sqlite3_column_bytes(stmt, column));
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, column);
    case SQLITE_NULL:
        return QVariant(QVariant::String);
    default: {
        const auto *text = static_cast<const QChar *>(sqlite3_column_text16(stmt, column));
        return QString(text, sqlite3_column_bytes16(stmt, column) / int(sizeof(QChar)));
    }
    }
}

// The key as a string of the program's own text where it is a column of the
// library's tables: every row holds a copy of each key, and a copy of a literal
// string costs no atomic count, where one read of the whole library copies and
// drops the keys of its rows a hundred thousand times. Any other name as given.
QString sharedKey(const QString &name)
{
    static const QString known[] = {
        QStringLiteral("id"),           QStringLiteral("peakshift"),     QStringLiteral("uuid"),
        QStringLiteral("catenumber"),   QStringLiteral("name"),          QStringLiteral("iupacname"),
        QStringLiteral("cateid"),       QStringLiteral("catename"),      QStringLiteral("catename2"),
        QStringLiteral("casno"),        QStringLiteral("inchikey"),      QStringLiteral("formula"),
        QStringLiteral("weight"),       QStringLiteral("molecular"),     QStringLiteral("provider"),
        QStringLiteral("hsnumber"),     QStringLiteral("purity"),        QStringLiteral("properties"),
        QStringLiteral("toxicology"),   QStringLiteral("purpose"),       QStringLiteral("storage"),
        QStringLiteral("remark"),       QStringLiteral("upload"),        QStringLiteral("username"),
        QStringLiteral("imgs"),         QStringLiteral("gpsinfo"),       QStringLiteral("laserlength"),
        QStringLiteral("laserlevel"),   QStringLiteral("intgrtime"),     QStringLiteral("orglength"),
        QStringLiteral("orgwavelength"), QStringLiteral("orgintensity"), QStringLiteral("prelength"),
        QStringLiteral("prewavelength"), QStringLiteral("preintensity"), QStringLiteral("peakrshitidx"),
        QStringLiteral("peakintensity"), QStringLiteral("feature"),      QStringLiteral("devicename"),
        QStringLiteral("serrialnumber"), QStringLiteral("comment"),      QStringLiteral("modifydate"),
        QStringLiteral("createdate")};
    for (const QString &key : known)
        if (key == name)
            return key;
    return name;
}

// Whether only white space is left of the statement text after the first statement.
bool onlySpaceAfter(const QString &statement, const void *tail)
{
    if (!tail)
        return true;
    const auto *end = static_cast<const QChar *>(tail);
    const int from = int(end - statement.constData());
    for (int i = from; i < statement.size(); ++i)
        if (!statement.at(i).isSpace())
            return false;
    return true;
}

// select's rows, and whether the statement ran to its end.
bool selectRows(sqlite3 *db, const QString &statement, const QVariantList *values, bool substituteCategoryName,
                const std::function<void(QVariantMap &)> &each, bool *complete)
{
    if (complete)
        *complete = false;
    if (!db)
        return false;
    sqlite3_stmt *stmt = nullptr;
    const void *tail = nullptr;
    const int prepared =
        sqlite3_prepare16_v2(db, statement.utf16(), int(statement.size() * sizeof(QChar)), &stmt, &tail);
    Statement finalise(stmt);
    if (prepared != SQLITE_OK || !stmt || !onlySpaceAfter(statement, tail))
        return false;
    const int given = values ? values->size() : 0;
    if (sqlite3_bind_parameter_count(stmt) != given)
        return false;
    for (int i = 0; i < given; ++i)
        if (!bindLikeQt(stmt, i + 1, values->at(i)))
            return false;
    int step = sqlite3_step(stmt);
    if (step != SQLITE_ROW && step != SQLITE_DONE)
        return false;

    // What each column is: its key, and for the array columns the size of their elements.
    static const QString indexKey = QStringLiteral("peakrshitidx");
    const QStringList &arrayKeys = LibraryRecords::arrayKeys();
    const int count = sqlite3_column_count(stmt);
    std::vector<QString> names(static_cast<size_t>(count));
    std::vector<int> elementSize(static_cast<size_t>(count), 0);
    int catename = -1, catename2 = -1;
    for (int i = 0; i < count; ++i) {
        QString name = QString(static_cast<const QChar *>(sqlite3_column_name16(stmt, i))).remove(QLatin1Char('"'));
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            name = name.mid(dot + 1);
        if (arrayKeys.contains(name))
            elementSize[size_t(i)] = name == indexKey ? 4 : 8;
        if (substituteCategoryName && name == QLatin1String("catename"))
            catename = i;
        if (substituteCategoryName && name == QLatin1String("catename2"))
            catename2 = i;
        names[size_t(i)] = sharedKey(name);
    }
    QStringList absentArrays;
    for (const QString &key : arrayKeys)
        if (std::find(names.begin(), names.end(), key) == names.end())
            absentArrays << key;

    // Every row has the same keys: each one starts as a copy of a map holding them
    // all, whose values are then set in key order, instead of looking each key up
    // and rebalancing the tree as it grows. A name that two columns share keeps
    // the later column's value, as inserting them one after the other would.
    QVariantMap keys;
    for (int i = 0; i < count; ++i)
        if (i != catename2)
            keys.insert(names[size_t(i)], QVariant());
    for (const QString &key : absentArrays)
        keys.insert(key, QVariant());
    std::vector<int> columnOfKey; // in key order; -1 for an absent array
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        int column = -1;
        for (int i = 0; i < count; ++i)
            if (i != catename2 && names[size_t(i)] == it.key())
                column = i;
        columnOfKey.push_back(column);
    }

    for (; step == SQLITE_ROW; step = sqlite3_step(stmt)) {
        QVariantMap row = keys;
        auto slot = row.begin(); // the copy's own tree from here on
        for (const int i : columnOfKey) {
            QVariant &value = slot.value();
            ++slot;
            if (i < 0) {
                value = QByteArray();
                continue;
            }
            const int element = elementSize[size_t(i)];
            if (element > 0) {
                if (sqlite3_column_type(stmt, i) == SQLITE_BLOB) {
                    const char *blob = static_cast<const char *>(sqlite3_column_blob(stmt, i));
                    value = LibraryRecords::hostOrderArray(blob, sqlite3_column_bytes(stmt, i), element);
                } else {
                    // Not stored as a blob: its bytes as Qt's value gives them, turned the same way.
                    const QByteArray bytes = columnValue(stmt, i).toByteArray();
                    value = LibraryRecords::hostOrderArray(bytes.constData(), bytes.size(), element);
                }
                continue;
            }
            value = columnValue(stmt, i);
            if (i == catename && value.toString().isEmpty())
                value = catename2 >= 0 ? columnValue(stmt, catename2) : QVariant();
        }
        each(row);
    }
    // A step that failed after the first row ends the rows there, as a QSqlQuery's next() does.
    if (complete)
        *complete = step == SQLITE_DONE;
    return true;
}

} // namespace

namespace SqliteRows {

sqlite3 *handleOf(const QSqlDatabase &db)
{
    if (!db.isOpen() || db.driverName() != QLatin1String("QSQLITE"))
        return nullptr;
    const QSqlDriver *driver = db.driver();
    if (!driver)
        return nullptr;
    const QVariant handle = driver->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

bool select(sqlite3 *db, const QString &statement, const QVariantList *values, bool substituteCategoryName,
            QList<QVariantMap> *rows)
{
    return select(db, statement, values, substituteCategoryName, [rows](QVariantMap &row) { rows->append(row); });
}

bool select(sqlite3 *db, const QString &statement, const QVariantList *values, bool substituteCategoryName,
            const std::function<void(QVariantMap &)> &each)
{
    return selectRows(db, statement, values, substituteCategoryName, each, nullptr);
}

void readThroughMapping(sqlite3 *db)
{
    if (db)
        sqlite3_exec(db, "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr);
}

qint64 dataVersion(sqlite3 *db)
{
    if (!db)
        return -1;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &stmt, nullptr) != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        return -1;
    }
    Statement finalise(stmt);
    return sqlite3_step(stmt) == SQLITE_ROW ? qint64(sqlite3_column_int64(stmt, 0)) : -1;
}

qint64 totalChanges(sqlite3 *db)
{
    if (!db)
        return -1;
#if SQLITE_VERSION_NUMBER >= 3037000
    return qint64(sqlite3_total_changes64(db));
#else
    return qint64(sqlite3_total_changes(db));
#endif
}

} // namespace SqliteRows

namespace {

// The processors the calling thread may run on.
int processorsOfThisThread()
{
#ifdef Q_OS_LINUX
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1, int(std::thread::hardware_concurrency()));
}

// Whether the connection's file writes ahead of a log, where a reader's lock holds no commit back.
bool writesAheadOfLog(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr) != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        return true;
    }
    Statement finalise(stmt);
    if (sqlite3_step(stmt) != SQLITE_ROW)
        return true;
    const auto *mode = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
    return !mode || qstricmp(mode, "wal") == 0;
}

// The keys in the order the statement gives them; false when it did not run to its end.
bool readKeys(sqlite3 *db, const QString &statement, std::vector<qint64> *keys)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare16_v2(db, statement.utf16(), int(statement.size() * sizeof(QChar)), &stmt, nullptr)
            != SQLITE_OK
        || !stmt) {
        sqlite3_finalize(stmt);
        return false;
    }
    Statement finalise(stmt);
    if (sqlite3_column_count(stmt) != 1)
        return false;
    int step = sqlite3_step(stmt);
    for (; step == SQLITE_ROW; step = sqlite3_step(stmt)) {
        if (sqlite3_column_type(stmt, 0) != SQLITE_INTEGER)
            return false;
        keys->push_back(qint64(sqlite3_column_int64(stmt, 0)));
    }
    return step == SQLITE_DONE;
}

// A read transaction of its own on a connection outside one, ended however the read ends.
class ReadTransaction
{
public:
    explicit ReadTransaction(sqlite3 *db)
        : m_db(db), m_begun(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK)
    {
    }
    ~ReadTransaction()
    {
        // Never left open: the connection's next statements would run inside it.
        if (m_begun && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;
    bool begun() const { return m_begun; }

private:
    sqlite3 *m_db;
    bool m_begun;
};

bool fileIdentity(const QByteArray &file, quint64 *device, quint64 *inode)
{
    struct stat info;
    if (::stat(file.constData(), &info) != 0)
        return false;
    *device = quint64(info.st_dev);
    *inode = quint64(info.st_ino);
    return true;
}

// The rows a reader makes come from its thread's own allocator arena (glibc gives
// each thread one) and are freed later on another thread. When the last of them
// is freed, the freed memory meets the arena's top and glibc hands it back to the
// system, and the next read takes each of its pages from the kernel again: ten
// thousand page faults a read, more than the read itself. A small block made
// after the rows, where the arena's top then is, and kept, holds the top above
// them, so the freed rows stay the arena's free memory for the next read. Of the
// blocks made after each read the highest of each 64 MiB region is kept (glibc's
// arenas beside the main one are heaps of 64 MiB, each aligned to its size);
// smaller than the allocator's threshold for a mapping of its own.
void keepTop(std::vector<void *> *kept)
{
    const size_t bytes = 120 * 1024;
    void *fresh = std::malloc(bytes);
    if (!fresh)
        return;
    const quintptr region = quintptr(fresh) >> 26;
    for (void *&block : *kept) {
        if (quintptr(block) >> 26 != region)
            continue;
        if (fresh > block)
            std::swap(fresh, block);
        std::free(fresh);
        return;
    }
    kept->push_back(fresh);
}

void freeAll(std::vector<void *> *kept)
{
    for (void *block : *kept)
        std::free(block);
    kept->clear();
}

} // namespace

namespace SqliteRows {

// A read-only connection and the thread that reads ranges on it. The thread ends
// once it has had nothing to read for idleEnd (a program that has read its
// library once then holds no idle threads); the next read starts it again. The
// blocks that hold its allocator arena's top are the reader's, not the thread's:
// glibc gives an ended thread's arena to the next thread made.
struct RangeReaders::Reader
{
    explicit Reader(std::chrono::milliseconds idle) : idleEnd(idle) {}
    ~Reader()
    {
        {
            std::lock_guard<std::mutex> hold(mutex);
            quit = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
        freeAll(&tops);
        sqlite3_close_v2(connection);
    }

    // Runs job on the thread, started again where it has ended; finish waits for
    // the job's end. Throws std::system_error when no thread can be had.
    void start(std::function<void(sqlite3 *)> work)
    {
        {
            std::lock_guard<std::mutex> hold(mutex);
            if (!running) {
                if (thread.joinable())
                    thread.join(); // it has returned, or is returning, from run()
                thread = std::thread([this] { run(); });
                running = true;
            }
            job = std::move(work);
            busy = true;
        }
        wake.notify_all();
    }
    bool threadRunning()
    {
        std::lock_guard<std::mutex> hold(mutex);
        return running;
    }
    void finish()
    {
        std::unique_lock<std::mutex> hold(mutex);
        done.wait(hold, [this] { return !busy; });
    }

    sqlite3 *connection = nullptr; // set and closed while the thread has no job

private:
    void run()
    {
        for (;;) {
            std::function<void(sqlite3 *)> work;
            {
                std::unique_lock<std::mutex> hold(mutex);
                if (!wake.wait_for(hold, idleEnd, [this] { return quit || bool(job); }) || quit) {
                    running = false;
                    return;
                }
                work.swap(job);
            }
            work(connection);
            work = nullptr;
            keepTop(&tops);
            {
                std::lock_guard<std::mutex> hold(mutex);
                busy = false;
            }
            done.notify_all();
        }
    }

    const std::chrono::milliseconds idleEnd;
    std::mutex mutex;
    std::condition_variable wake, done;
    std::function<void(sqlite3 *)> job;
    std::vector<void *> tops; // the thread's alone while it runs
    bool busy = false;
    bool quit = false;
    bool running = false;
    std::thread thread;
};

RangeReaders::RangeReaders() = default;

RangeReaders::~RangeReaders()
{
    m_readers.clear();
    freeAll(&m_ownTops);
}

void RangeReaders::close()
{
    std::lock_guard<std::mutex> hold(m_busy);
    disconnect();
}

void RangeReaders::disconnect()
{
    for (const std::unique_ptr<Reader> &reader : m_readers) {
        sqlite3_close_v2(reader->connection);
        reader->connection = nullptr;
    }
    m_file.clear();
}

bool RangeReaders::connect(const QByteArray &file, int count)
{
    quint64 device = 0, inode = 0;
    if (!fileIdentity(file, &device, &inode))
        return false;
    // Readers of a file since replaced at that path read it afresh.
    if (file != m_file || device != m_device || inode != m_inode)
        disconnect();
    m_file = file;
    m_device = device;
    m_inode = inode;
    try {
        while (int(m_readers.size()) < count)
            m_readers.push_back(std::make_unique<Reader>(m_idleEnd));
    } catch (const std::bad_alloc &) {
        return false;
    }
    for (int r = 0; r < count; ++r) {
        Reader &reader = *m_readers[size_t(r)];
        if (reader.connection)
            continue;
        if (sqlite3_open_v2(file.constData(), &reader.connection, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                            nullptr)
            != SQLITE_OK) {
            sqlite3_close_v2(reader.connection);
            reader.connection = nullptr;
            return false;
        }
        readThroughMapping(reader.connection);
    }
    return true;
}

bool RangeReaders::select(sqlite3 *db, const QString &keysStatement, const QString &rangeStatement,
                          bool substituteCategoryName, QList<QVariantMap> *rows, int threads, int minimumRows)
{
    if (!db || sqlite3_get_autocommit(db) == 0)
        return false;
    const char *name = sqlite3_db_filename(db, "main");
    if (!name || !*name)
        return false;
    const QByteArray file(name);
    std::unique_lock<std::mutex> hold(m_busy, std::try_to_lock);
    if (!hold.owns_lock())
        return false;
    if (threads <= 0)
        threads = std::min(4, processorsOfThisThread());
    if (threads < 2 || writesAheadOfLog(db))
        return false;

    // From the keys' read on, db holds the file's read lock until the end, so
    // every reader sees the file as db does: a writer cannot commit before.
    ReadTransaction reading(db);
    if (!reading.begun())
        return false;
    std::vector<qint64> keys;
    if (!readKeys(db, keysStatement, &keys))
        return false;
    const int count = int(keys.size());
    const int readers = std::min(threads, count / std::max(1, minimumRows));
    if (readers < 2 || !connect(file, readers - 1))
        return false;

    // Two ranges a reader, taken in turn by whichever reader is free: a reader
    // the system runs late then reads fewer of them instead of holding the
    // others up. (Finer ranges cost more than they balance.)
    const int ranges = std::min(count, readers * 2);
    std::vector<QVariantList> bounds;
    bounds.resize(size_t(ranges));
    for (int k = 0; k < ranges; ++k) {
        const int first = int(qint64(count) * k / ranges);
        const int last = int(qint64(count) * (k + 1) / ranges) - 1;
        bounds[size_t(k)] = {qlonglong(keys[size_t(first)]), qlonglong(keys[size_t(last)])};
    }
    std::vector<QList<QVariantMap>> found;
    found.resize(size_t(ranges));
    enum : int { Unread, Whole, Failed };
    std::unique_ptr<std::atomic<int>[]> state(new std::atomic<int>[size_t(ranges)]);
    for (int k = 0; k < ranges; ++k)
        state[size_t(k)].store(Unread);
    std::atomic<int> next{0};
    // The range's rows on connection; whether the statement ran at all.
    auto readRange = [&](sqlite3 *connection, int k) {
        QList<QVariantMap> &mine = found[size_t(k)];
        mine.clear();
        bool complete = false;
        const bool ran = selectRows(connection, rangeStatement, &bounds[size_t(k)], substituteCategoryName,
                                    [&mine](QVariantMap &row) { mine.append(row); }, &complete);
        state[size_t(k)].store(ran && complete ? Whole : Failed);
        return ran;
    };
    auto readRanges = [&](sqlite3 *connection) {
        for (int k = next.fetch_add(1); k < ranges; k = next.fetch_add(1))
            readRange(connection, k);
    };
    for (int r = 1; r < readers; ++r) {
        try {
            m_readers[size_t(r - 1)]->start([&readRanges](sqlite3 *connection) {
                // A reader's own transaction, so that it takes its lock once for all its ranges.
                ReadTransaction own(connection);
                if (own.begun())
                    readRanges(connection);
            });
        } catch (const std::system_error &) {
            // No thread to be had: the others, db among them, take its ranges.
        }
    }
    readRanges(db);
    for (int r = 1; r < readers; ++r)
        m_readers[size_t(r - 1)]->finish();
    keepTop(&m_ownTops);

    // A range a reader could not read (a writer waiting for the lock kept its
    // lock from it) is read on db, which holds its lock; rows end where a read
    // on db ended early, as they would have in one read.
    QList<QVariantMap> all;
    all.reserve(count);
    for (int k = 0; k < ranges; ++k) {
        if (state[size_t(k)].load() != Whole && !readRange(db, k) && all.isEmpty())
            return false; // the statement itself fails: the caller reports it as Qt words it
        all.append(found[size_t(k)]);
        found[size_t(k)] = QList<QVariantMap>();
        if (state[size_t(k)].load() != Whole)
            break;
    }
    rows->append(all);
    return true;
}

void RangeReaders::setIdleEnd(std::chrono::milliseconds idle)
{
    std::lock_guard<std::mutex> hold(m_busy);
    m_readers.clear(); // made again, with the new time, by the next read
    m_file.clear();
    m_idleEnd = idle;
}

int RangeReaders::threadsRunning()
{
    std::lock_guard<std::mutex> hold(m_busy);
    int running = 0;
    for (const std::unique_ptr<Reader> &reader : m_readers)
        running += reader->threadRunning() ? 1 : 0;
    return running;
}

} // namespace SqliteRows
