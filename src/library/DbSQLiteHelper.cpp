/*
 * Gives several threads access to one SQLite library file, with a main connection for the creating
 * thread and a clone for any other thread that asks. A call first fetches its thread's connection
 * from connection(), which opens, reopens or closes it to match what openDatabase and close last
 * recorded. Writes then take the per-file write lock and raise a per-file write counter, while
 * reads take the read lock and turn the array columns from the file's byte order into the host's.
 * The counter also feeds the stamp that decides whether the kept copy of the whole library may be
 * returned again. openDatabase has to succeed before other statements can run, and a successful
 * transaction() has to be ended by commit() or rollback() on the same thread.
 */
#include "library/DbSQLiteHelper.h"

#include "app/AppPaths.h"
#include "library/LibraryRecords.h"
#include "library/SqliteRows.h"

#include <QDebug>
#include <QFileInfo>
#include <QMutexLocker>
#include <QReadWriteLock>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QtEndian>

#include <cstring>
#include <memory>

// The spectrum insert, prepared once per opening of a connection: a library
// pass stores thousands of records, and compiling the 41-column statement for
// each of them cost more than binding its values.
struct SpectrumInsertStatement
{
    explicit SpectrumInsertStatement(const QSqlDatabase &db) : query(db) {}
    QSqlQuery query;
    // The value of the connection's opening counter when the statement was prepared.
    // insertStatement compares the two and prepares again as soon as they differ.
    int opening = -1;
};

namespace {

// Serialises category inserts and spectrum updates of every library in the process.
QMutex &writeMutex()
{
    // Code that needs this mutex and a file lock takes the file lock first; see updateSpectrum for
    // the reason.
    static QMutex mutex;
    return mutex;
}

// Starts at 1 so that the default owner 0 of a clone entry matches no library. The serial tells
// apart two libraries that had the same database name, and so the same clone name, one after the
// other on one thread.
std::atomic<quint64> nextSerial{1};

// Statements on one file from this process: writes one at a time, reads
// together. Threads then queue on this lock instead of competing through
// SQLite's busy retries, which are not fair and can starve a statement past
// the busy time-out. Recursive, so a transaction can hold it across its statements.
QReadWriteLock *fileLock(const QString &filePath)
{
    // Guards only the lookup. The lock found is used after this mutex is released, which works
    // because its entry is never deleted. The key is the path text as given, so two libraries
    // share a lock when their paths are spelled alike.
    static QMutex registryMutex;
    static QHash<QString, QReadWriteLock *> locks;
    QMutexLocker lock(&registryMutex);
    // operator[] inserts a null pointer for a new path, and the reference lets the next lines fill
    // that same entry without a second lookup.
    QReadWriteLock *&slot = locks[filePath];
    if (!slot)
        slot = new QReadWriteLock(QReadWriteLock::Recursive); // lives for the process, like the libraries
    return slot;
}

// Statements run to write each file from this process (any thread, any library on it).
std::atomic<quint64> *fileWrites(const QString &filePath)
{
    static QMutex registryMutex;
    static QHash<QString, std::atomic<quint64> *> counters;
    QMutexLocker lock(&registryMutex);
    // Same scheme as in fileLock: the reference is used under the registry mutex, and the returned
    // counter outlives the libraries that hold it.
    std::atomic<quint64> *&slot = counters[filePath];
    if (!slot)
        slot = new std::atomic<quint64>(0); // lives for the process, like the file locks
    return slot;
}

// How often this thread holds each file lock for writing: its reads then need no read lock
// (Qt's recursive lock does not let a writer lock again for reading).
QHash<QReadWriteLock *, int> &writeDepth()
{
    // Being thread-local, the map needs no lock, but it also means a write lock must be released
    // on the thread that took it.
    thread_local QHash<QReadWriteLock *, int> depth;
    return depth;
}

// Counts after the lock is obtained, so a thread that is still waiting is not taken for a holder.
// Write locks go through this pair of functions and not through QReadWriteLock directly, or
// ReadGuard would see a wrong depth.
void lockForWrite(QReadWriteLock *lock)
{
    lock->lockForWrite();
    ++writeDepth()[lock];
}

void unlockWrite(QReadWriteLock *lock)
{
    --writeDepth()[lock];
    lock->unlock();
}

// Read lock for a scope, or nothing when this thread already writes the file. The choice is made
// once in the constructor and kept as a null m_lock, so the destructor releases exactly what was
// taken. Read guards may nest, as in allSpectraKept calling queryAllSpectra, because the lock is
// recursive.
class ReadGuard
{
public:
    explicit ReadGuard(QReadWriteLock *lock) : m_lock(writeDepth().value(lock) > 0 ? nullptr : lock)
    {
        if (m_lock)
            m_lock->lockForRead();
    }
    ~ReadGuard()
    {
        if (m_lock)
            m_lock->unlock();
    }

private:
    QReadWriteLock *m_lock;
};

// Write lock for a scope. It nests: inside a transaction, updateSpectrum holds the lock at depth 2
// and its runStatement at depth 3, and other threads get in after the depth is back to 0.
class WriteGuard
{
public:
    explicit WriteGuard(QReadWriteLock *lock) : m_lock(lock) { lockForWrite(m_lock); }
    ~WriteGuard() { unlockWrite(m_lock); }

private:
    QReadWriteLock *m_lock;
};

// In milliseconds: SQLite retries for up to five seconds when another connection or process holds
// the file, before the statement fails as busy.
const char *const connectOptions = "QSQLITE_BUSY_TIMEOUT=5000";

// The clone connections this thread opened; removed when the thread ends.
struct ThreadConnections
{
    struct Entry
    {
        quint64 owner = 0;
        // The open generation at which the clone was last opened; -1 stands for not opened yet, so
        // the first use opens it.
        int generation = -1;
        int opens = 0; // how often the clone was opened: a statement is bound to one opening
        std::shared_ptr<SpectrumInsertStatement> insert;
    };
    QHash<QString, Entry> entries;

    // Runs on the ending thread itself, which matters because a Qt SQL connection belongs to the
    // thread that created it.
    ~ThreadConnections()
    {
        // Statements first: a connection is removed only when nothing uses it.
        for (auto it = entries.begin(); it != entries.end(); ++it)
            it->insert.reset();
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            QSqlDatabase::removeDatabase(it.key());
    }
};

ThreadConnections &threadConnections()
{
    thread_local ThreadConnections connections;
    return connections;
}

// Reverses the bytes of each element in place; false when the length is not a
// positive multiple of the element size.
template <typename T> bool reverseElements(QByteArray &bytes)
{
    const int n = bytes.size();
    // For 8-byte elements, 16 bytes hold two elements and pass, while 12 bytes leave a rest of 4
    // and are refused before anything is changed.
    if (n <= 0 || n % int(sizeof(T)) != 0)
        return false;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // data() detaches a shared array first, so other holders of the bytes keep them unchanged. On
    // a big-endian host this block is left out, as the stored order is already the host's.
    char *data = bytes.data();
    for (int offset = 0; offset < n; offset += int(sizeof(T))) {
        // The element is handled as an unsigned integer of the same width, never as a double, so
        // its bits cannot be altered on the way. The stored bytes 3F F0 00 00 00 00 00 00 become
        // 00 00 00 00 00 00 F0 3F, which a little-endian host reads as 1.0. memcpy is used because
        // the array need not be aligned for T.
        T value;
        std::memcpy(&value, data + offset, sizeof(T));
        value = qbswap(value);
        std::memcpy(data + offset, &value, sizeof(T));
    }
#endif
    return true;
}

// bytes with each element's bytes reversed, written straight into a new array:
// one pass over them, where copying a shared array before turning it would take two.
template <typename T> QByteArray swappedCopy(const QByteArray &bytes)
{
    const int n = bytes.size();
    // The same length rule as reverseElements, but a refusal shows as an empty array, which is
    // also the answer for empty input.
    if (n <= 0 || n % int(sizeof(T)) != 0)
        return QByteArray();
    // The fill is skipped because n is a multiple of the element size, so the loop below writes
    // all n bytes.
    QByteArray out(n, Qt::Uninitialized);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    const char *from = bytes.constData();
    char *to = out.data();
    for (int offset = 0; offset < n; offset += int(sizeof(T))) {
        T value;
        std::memcpy(&value, from + offset, sizeof(T));
        value = qbswap(value);
        std::memcpy(to + offset, &value, sizeof(T));
    }
#else
    std::memcpy(out.data(), bytes.constData(), size_t(n));
#endif
    return out;
}

template <typename T> QByteArray swapped(const QByteArray &bytes)
{
    // Built from pointer and length to get a copy of its own at once; the caller's array stays as
    // it was.
    QByteArray copy(bytes.constData(), bytes.size());
    if (!reverseElements<T>(copy))
        return QByteArray();
    return copy;
}

// In the order the spectra table stores its columns: SQLite then reads each row's
// payload, most of it on overflow pages, front to back once, where an order that
// jumps to the last column and back walks the page chain twice (a fifth of the
// whole library's read). The rows are keyed by name, so the order is not seen.
const QString allSpectraColumns = QStringLiteral(
    "spectra.id AS id, spectra.peakshift AS peakshift, spectra.uuid AS uuid, spectra.name AS name, "
    "category.name AS catename, category.id AS cateid, spectra.catename AS catename2, spectra.casno AS casno, "
    "spectra.formula AS formula, spectra.laserlength AS laserlength, spectra.laserlevel AS laserlevel, "
    "spectra.intgrtime AS intgrtime, spectra.orglength AS orglength, spectra.orgwavelength AS orgwavelength, "
    "spectra.orgintensity AS orgintensity, spectra.prelength AS prelength, "
    "spectra.prewavelength AS prewavelength, spectra.preintensity AS preintensity, "
    "spectra.peakrshitidx AS peakrshitidx, spectra.peakintensity AS peakintensity, "
    "spectra.modifydate AS modifydate, spectra.createdate AS createdate");

// The paged select lists the same columns without the stored category name.
const QString pageColumns = QString(allSpectraColumns).remove(QStringLiteral("spectra.catename AS catename2, "));

// SQLite treats the declared types as affinities, so nvarchar(50) does not cut longer text. The
// blob columns hold arrays with their elements in big-endian order. There is no IF NOT EXISTS, so
// the statement fails on a file that already has the table; openDatabase runs it for new files
// only.
const char *const createSpectra =
    "CREATE TABLE spectra (id INTEGER PRIMARY KEY autoincrement, peakshift blob, uuid text, catenumber text, "
    "name nvarchar(50), iupacname nvarchar(50), cateid integer, catename text, casno nvarchar(50), "
    "inchikey nvarchar(50), formula nvarchar(50), weight real, molecular nvarchar(500), provider nvarchar(50), "
    "hsnumber TEXT, purity NUMERIC, properties TEXT, toxicology TEXT, purpose TEXT, storage TEXT, remark TEXT, "
    "upload INTEGER, username TEXT, imgs TEXT, gpsinfo TEXT, laserlength real, laserlevel real, intgrtime real, "
    "orglength integer, orgwavelength blob, orgintensity blob, prelength integer, prewavelength blob, "
    "preintensity blob, peakrshitidx blob, peakintensity blob, feature nvarchar(20), devicename nvarchar(20), "
    "serrialnumber nvarchar(20), comment nvarchar(200), modifydate date, createdate date)";

const char *const createSurvey =
    "CREATE TABLE survey (id INTEGER PRIMARY KEY autoincrement, name nvarchar(50), hqi float, "
    "username nvarchar(50), result nvarchar(20), iupacname nvarchar(50), cateid integer, casno nvarchar(50), "
    "inchikey nvarchar(50), formula nvarchar(50), weight real, molecular nvarchar(500), provider nvarchar(50), "
    "laserlength real, laserlevel real, intgrtime real, corrcoeff real, orglength integer, orgwavelength blob, "
    "orgintensity blob, prelength integer, prewavelength blob, preintensity blob, peaklength integer, "
    "peakrshitidx blob, peakintensity blob, feature nvarchar(20), devicename nvarchar(20), "
    "serrialnumber nvarchar(20), comment nvarchar(200), modifydate date, createdate date)";

const char *const createCategory =
    "CREATE TABLE category (id INTEGER PRIMARY KEY autoincrement, name nvarchar(20), desc nvarchar(20), "
    "image navchar(20), modifydate date, createdate date)";

// The id is bound explicitly, which lets openDatabase give its presets fixed ids. Values must
// follow the column order given here.
const char *const insertCategoryStatement =
    "INSERT INTO category(id,name, desc, image, modifydate, createdate) VALUES (?,?, ?, ?, ?, ?)";

// The ids 3, 5 and 8 give "3,5,8". An empty list gives an empty text, and SQLite accepts the
// resulting "in ()" as matching no row.
QString joinIds(const QVector<int> &ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(',');
}

} // namespace

// Registers the main connection but does not open the file; openDatabase does. The constructing
// thread becomes the one thread that may use that connection and the kept spectra.
DbSQLiteHelper::DbSQLiteHelper(const QString &databaseName, QObject *parent)
    : QObject(parent),
      m_databaseName(databaseName),
      m_connectionName("connection_" + databaseName),
      m_filePath(filePathOf(databaseName)),
      m_creatorThread(QThread::currentThread()),
      m_serial(nextSerial.fetch_add(1)),
      m_fileLock(fileLock(m_filePath)),
      m_fileWrites(fileWrites(m_filePath)),
      m_rangeReaders(std::make_unique<SqliteRows::RangeReaders>())
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", m_connectionName);
    db.setConnectOptions(connectOptions);
    db.setDatabaseName(m_filePath);
}

DbSQLiteHelper::~DbSQLiteHelper()
{
    m_mainInsert.reset(); // before its connection goes
    // A connection may be removed only on the thread that owns it, so on another thread its
    // registration stays.
    if (QThread::currentThread() == m_creatorThread)
        QSqlDatabase::removeDatabase(m_connectionName);
}

// The name joins library and thread. The system can give an ended thread's id to a new one, which
// is why ThreadConnections removes its clones at thread end and connection() also checks the
// owner.
QString DbSQLiteHelper::cloneName() const
{
    return m_connectionName + "@" + QString::number(quintptr(QThread::currentThreadId()));
}

// Brings this thread's connection in line with the library's state and returns it. The result may
// be closed, when the library is closed or the open failed, so callers test isOpen() before using
// it.
QSqlDatabase DbSQLiteHelper::connection()
{
    // Read before the open flag. If openDatabase runs in between, the older number is what gets
    // remembered, and the next call reopens the connection once more instead of missing the
    // change.
    const int generation = m_openGeneration.load();
    if (QThread::currentThread() == m_creatorThread) {
        // The false argument keeps Qt from opening the connection as a side effect of looking it
        // up.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        // The library was closed, perhaps from another thread: that thread cannot touch this
        // connection, so it is closed here, at its owner's next call.
        if (!m_open.load()) {
            if (db.isOpen())
                db.close();
        } else if (!db.isOpen() || m_mainGeneration != generation) {
            db.close();
            db.setDatabaseName(m_filePath);
            db.open();
            SqliteRows::readThroughMapping(SqliteRows::handleOf(db));
            m_mainGeneration = generation;
            // Counts real openings, unlike the generation, which counts calls of openDatabase. A
            // statement prepared on an earlier opening is recognised by this number.
            ++m_mainOpens;
        }
        return db;
    }

    ThreadConnections &mine = threadConnections();
    const QString name = cloneName();
    auto it = mine.entries.find(name);
    // An entry with another owner was left on this thread by an earlier library of the same name.
    // Its connection is replaced, not reused.
    if (it == mine.entries.end() || it->owner != m_serial) {
        if (it != mine.entries.end())
            it->insert.reset(); // made on the connection about to be removed
        if (QSqlDatabase::contains(name))
            QSqlDatabase::removeDatabase(name);
        QSqlDatabase clone = QSqlDatabase::addDatabase("QSQLITE", name);
        clone.setConnectOptions(connectOptions);
        clone.setDatabaseName(m_filePath);
        // Generation -1 makes the code below open the new clone if the library is open.
        it = mine.entries.insert(name, ThreadConnections::Entry{m_serial, -1, 0, nullptr});
    }
    QSqlDatabase db = QSqlDatabase::database(name, false);
    // The clone follows the same rule as the main connection: closed at this thread's next call
    // after the library was closed.
    if (!m_open.load()) {
        if (db.isOpen())
            db.close();
    } else if (!db.isOpen() || it->generation != generation) {
        db.close();
        db.open();
        SqliteRows::readThroughMapping(SqliteRows::handleOf(db));
        it->generation = generation;
        ++it->opens;
    }
    return db;
}

// The three arguments are ignored; the file comes from the database name given to the constructor.
// An existing file is taken as it is, while a new one gets its tables and preset categories.
bool DbSQLiteHelper::openDatabase(const QString &, const QString &, const QString &)
{
    // Asked before the connection opens, because SQLite creates a missing file when opening it and
    // the answer would then be lost.
    const bool existed = QFileInfo(m_filePath).isFile();
    // The new generation makes the threads reopen their connections at their next call. It is
    // raised before the flag, so a thread that sees the library open here can also see the new
    // number.
    m_openGeneration.fetch_add(1);
    m_open.store(true);
    QSqlDatabase db = connection();
    const bool opened = db.isOpen();
    // connection() opens only while the flag is set, so the flag had to be set in advance and is
    // taken back when the open fails.
    if (!opened) {
        setLastError(db.lastError().text());
        m_open.store(false);
        return false;
    }
    if (existed)
        return true;

    // A failing statement does not stop the following ones. One transaction for the whole new
    // file: each statement on its own would sync the file and its journal to the disk.
    const bool together = db.transaction();
    QSqlQuery query(db);
    for (const char *statement : {createSpectra, createSurvey, createCategory})
        run(query, QString::fromLatin1(statement), nullptr);
    struct Preset
    {
        int id;
        const char *name;
    };
    // The ids are fixed, including -1 and 0, which SQLite would not assign by itself. A category
    // inserted later without an id continues after the largest, at 7.
    static const Preset presets[] = {{-1, "未知"}, {0, "毒品"}, {1, "爆炸物"}, {2, "塑料"},
                                     {3, "珠宝"},  {4, "矿石"}, {5, "有机物"}, {6, "药品"}};
    for (const Preset &preset : presets) {
        const QString name = QString::fromUtf8(preset.name);
        // In the column order of insertCategoryStatement: the description is one space, the image
        // is the name with ".png" appended, and both dates are empty texts.
        const QVariantList values = {preset.id, name, QStringLiteral(" "), name + ".png", QString(""), QString("")};
        run(query, QString::fromLatin1(insertCategoryStatement), &values);
    }
    // Resets the last statement so that it does not stand in the way of the commit.
    query.finish();
    if (together && !db.commit())
        setLastError(db.lastError().text());
    // True says that the file is open. A table or preset statement that failed shows only in
    // lastErrorText().
    return true;
}

void DbSQLiteHelper::close()
{
    // Cleared first, so that connection() opens nothing from here on. Clones of other threads stay
    // open until those threads call connection() again.
    m_open.store(false);
    m_rangeReaders->close();
    // The kept rows have no lock of their own; they belong to the creating thread and are left
    // alone when another thread closes the library.
    if (QThread::currentThread() == m_creatorThread) {
        m_keptSpectra.clear();
        m_keptValid = false;
    }
    if (QThread::currentThread() == m_creatorThread) {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
}

void DbSQLiteHelper::setLastError(const QString &text)
{
    QMutexLocker lock(&m_stateMutex);
    // Stored per thread, so one thread does not read another's failure. A success does not clear
    // the text, so it has meaning only right after a call that failed.
    m_lastErrors.insert(QThread::currentThreadId(), text);
}

QString DbSQLiteHelper::lastErrorText() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_lastErrors.value(QThread::currentThreadId());
}

// Without a value list the statement is executed directly; with one, even an empty one, it is
// prepared and the values are bound to the ? marks in order. It neither locks nor counts, which is
// left to the callers.
bool DbSQLiteHelper::run(QSqlQuery &query, const QString &statement, const QVariantList *values)
{
    bool ok;
    if (!values) {
        ok = query.exec(statement);
    } else {
        ok = query.prepare(statement);
        if (ok) {
            for (const QVariant &value : *values)
                query.addBindValue(value);
            ok = query.exec();
        }
    }
    if (!ok)
        setLastError(query.lastError().text());
    return ok;
}

// The common path of the writing calls. It works inside or outside a transaction, since the write
// lock may be taken again by the thread that holds it.
bool DbSQLiteHelper::runStatement(const QString &statement, const QVariantList *values)
{
    QSqlDatabase db = connection();
    if (!db.isOpen()) {
        setLastError(QStringLiteral("database not open"));
        return false;
    }
    WriteGuard writing(m_fileLock);
    // Raised before and after the statement, so one call moves the counter from, say, 4 to 6, and
    // a stamp taken earlier no longer matches. A failed statement counts too, which costs no more
    // than one extra read of the library.
    m_fileWrites->fetch_add(1);
    QSqlQuery query(db);
    const bool ok = run(query, statement, values);
    query.finish();
    m_fileWrites->fetch_add(1);
    return ok;
}

// On success the write lock stays held after the return, so other threads' statements on this file
// wait until this thread calls commit or rollback.
bool DbSQLiteHelper::transaction()
{
    lockForWrite(m_fileLock);
    if (runStatement(QStringLiteral("BEGIN")))
        return true;
    // A failed BEGIN leaves nothing to end, so the lock goes back at once. SQLite also refuses a
    // BEGIN inside a transaction; the depth then goes from 1 to 2 and back to 1, and the outer
    // transaction keeps its lock.
    unlockWrite(m_fileLock);
    return false;
}

bool DbSQLiteHelper::commit()
{
    // Without this test the unlock below would release a lock this thread does not hold.
    if (writeDepth().value(m_fileLock) == 0)
        return false; // no transaction of this thread
    const bool ok = runStatement(QStringLiteral("COMMIT"));
    // A refused COMMIT can leave the transaction open. It is rolled back so that the connection
    // can begin a new one, and the caller still gets false.
    if (!ok)
        runStatement(QStringLiteral("ROLLBACK"));
    unlockWrite(m_fileLock);
    return ok;
}

bool DbSQLiteHelper::rollback()
{
    if (writeDepth().value(m_fileLock) == 0)
        return false;
    const bool ok = runStatement(QStringLiteral("ROLLBACK"));
    unlockWrite(m_fileLock);
    return ok;
}

// Stores one record through the kept prepared statement. Values are bound as they come, without
// the byte swap that insertSurvey applies to its curves.
bool DbSQLiteHelper::insertSpectrum(const QVariantMap &record)
{
    qDebug().noquote() << "Insert -> " + record.value("name").toString();
    QSqlDatabase db = connection();
    if (!db.isOpen()) {
        setLastError(QStringLiteral("database not open"));
        return false;
    }
    WriteGuard writing(m_fileLock);
    // Raised while the write lock is held, so no other thread can take a stamp between the count
    // and the insert.
    m_fileWrites->fetch_add(1);
    QSqlQuery *query = insertStatement(db);
    if (!query)
        return false;
    const QStringList &columns = LibraryRecords::spectraInsertColumns();
    // Position i fits the i-th ? because insertStatement builds its text from the same column
    // list. All columns are bound anew, a missing key as null, so nothing of the previous record
    // carries over.
    for (int i = 0; i < columns.size(); ++i)
        query->bindValue(i, record.value(columns.at(i)));
    const bool ok = query->exec();
    if (!ok)
        setLastError(query->lastError().text());
    // Reset, not dropped: the statement stays compiled for the next record, and holds
    // nothing that would keep a commit or vacuum waiting.
    query->finish();
    return ok;
}

// Returns the insert statement of this thread's current connection, preparing it if needed, or
// null on failure. Call it after connection(), which sets up the entry and the opening count used
// here. The slot keeps ownership, so the pointer must not be kept beyond a reopening.
QSqlQuery *DbSQLiteHelper::insertStatement(const QSqlDatabase &db)
{
    // Built once per process. Two columns a and b would give "INSERT INTO spectra (a, b) VALUES
    // (?, ?)".
    static const QString statement = [] {
        const QStringList &columns = LibraryRecords::spectraInsertColumns();
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << "?";
        return "INSERT INTO spectra (" + columns.join(", ") + ") VALUES (" + marks.join(", ") + ")";
    }();
    std::shared_ptr<SpectrumInsertStatement> *slot = &m_mainInsert;
    int opening = m_mainOpens;
    if (QThread::currentThread() != m_creatorThread) {
        // connection() has just made this thread's entry.
        auto it = threadConnections().entries.find(cloneName());
        if (it == threadConnections().entries.end())
            return nullptr;
        slot = &it->insert;
        opening = it->opens;
    }
    // A statement from an earlier opening refers to a closed database handle and cannot be
    // executed again.
    if (!*slot || (*slot)->opening != opening) {
        // Emptied before preparing, so a failed prepare leaves no stale statement behind and the
        // next call tries again.
        slot->reset();
        auto prepared = std::make_shared<SpectrumInsertStatement>(db);
        if (!prepared->query.prepare(statement)) {
            setLastError(prepared->query.lastError().text());
            return nullptr;
        }
        prepared->opening = opening;
        *slot = std::move(prepared);
    }
    return &(*slot)->query;
}

// Overwrites all the listed fields of the row with the record's id. A field missing from the
// record is set to null, so the caller passes a complete record, not only the changes. The
// category name is the exception: it falls back to the stored one.
bool DbSQLiteHelper::updateSpectrum(const QVariantMap &record)
{
    static const QStringList fields = {"name",      "iupacname", "cateid",     "casno",    "inchikey",
                                       "formula",   "weight",    "laserlevel", "intgrtime", "provider",
                                       "comment",   "modifydate", "peakshift", "peakintensity", "peakrshitidx"};
    // The category name takes the first non-null of three. With cateid 2 and a category row 塑料 it
    // becomes 塑料; with a cateid that has no row, the record's own catename; without that one
    // either, it stays unchanged.
    static const QString statement = [] {
        QStringList sets;
        for (const QString &field : fields)
            sets << field + " = ?";
        // The stored category name follows the category: the name of its row, else the record's
        // own, else the one stored (a record that comes without it).
        sets << QStringLiteral("catename = coalesce((select name from category where id = ?), ?, catename)");
        return "UPDATE spectra SET " + sets.join(", ") + " WHERE id = ?";
    }();
    QVariantList values;
    for (const QString &field : fields)
        values << record.value(field);
    // These follow the ? marks after the field list: two for the coalesce, then the id of the
    // WHERE clause. Changing the statement's order means changing it here too.
    values << record.value("cateid") << record.value("catename");
    values << record.value("id");
    // The file lock before the process-wide mutex, in every path, so a
    // transaction on another thread cannot close a cycle with them.
    WriteGuard writing(m_fileLock);
    QMutexLocker lock(&writeMutex());
    // True also when no row has this id: the update then runs and changes nothing.
    return runStatement(statement, &values);
}

bool DbSQLiteHelper::insertCategory(const QVariantMap &record)
{
    // A record without an id binds null, and SQLite then assigns the next number. An id already in
    // use makes the insert fail.
    const QVariantList values = {record.value("id"),    record.value("name"),       record.value("desc"),
                                 record.value("image"), record.value("modifydate"), record.value("createdate")};
    WriteGuard writing(m_fileLock);
    QMutexLocker lock(&writeMutex());
    const bool ok = runStatement(QString::fromLatin1(insertCategoryStatement), &values);
    if (!ok)
        qDebug().noquote() << "insertCategory:" + lastErrorText();
    return ok;
}

bool DbSQLiteHelper::insertSurvey(const QVariantMap &record)
{
    static const QString statement = QStringLiteral(
        "INSERT INTO survey (id, name, result, createdate, hqi, laserlength, username, intgrtime, orglength, "
        "prelength, orgwavelength, orgintensity, prewavelength, preintensity, devicename, serrialnumber, "
        "modifydate, laserlevel) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The order must match the column list above. The record's "corrCoef" goes into the hqi
    // column, and the four curves are turned into the file's byte order; a curve whose length is
    // not a multiple of 8 is stored empty.
    const QVariantList values = {record.value("id"),
                                 record.value("name"),
                                 record.value("result"),
                                 record.value("createdate"),
                                 record.value("corrCoef"),
                                 record.value("laserlength"),
                                 record.value("username"),
                                 record.value("intgrtime"),
                                 record.value("orglength"),
                                 record.value("prelength"),
                                 swapDoubleBytes(record.value("orgwavelength").toByteArray()),
                                 swapDoubleBytes(record.value("orgintensity").toByteArray()),
                                 swapDoubleBytes(record.value("prewavelength").toByteArray()),
                                 swapDoubleBytes(record.value("preintensity").toByteArray()),
                                 record.value("devicename"),
                                 record.value("serrialnumber"),
                                 record.value("modifydate"),
                                 record.value("laserlevel")};
    return runStatement(statement, &values);
}

// True means the statement ran, not that a row with this id existed.
bool DbSQLiteHelper::deleteSpectrum(int id)
{
    return runStatement("delete from spectra where id = " + QString::number(id));
}

bool DbSQLiteHelper::deleteSpectra(const QVector<int> &ids)
{
    return runStatement("delete from spectra where id in (" + joinIds(ids) + ")");
}

// The category's spectra stay in the table. queryAllSpectra still lists them under their stored
// category name, while getSpectraPage and getSearchSpectra, which use an inner join, leave them
// out.
bool DbSQLiteHelper::deleteCategory(int id)
{
    return runStatement("delete from category where id = " + QString::number(id));
}

bool DbSQLiteHelper::deleteCategories(const QVector<int> &ids)
{
    return runStatement("delete from category where id in (" + joinIds(ids) + ")");
}

// A failed read and a read without rows both give an empty list; queryEach tells them apart.
QList<QVariantMap> DbSQLiteHelper::select(const QString &statement, const QVariantList *values,
                                          bool substituteCategoryName)
{
    QList<QVariantMap> rows;
    selectEach(statement, values, substituteCategoryName, [&rows](QVariantMap &row) { rows.append(row); });
    return rows;
}

// Hands the rows to each one by one, on the calling thread and under the read lock. The callback
// must not write to this file: a thread that holds only the read lock would wait for itself when
// asking for the write lock.
bool DbSQLiteHelper::selectEach(const QString &statement, const QVariantList *values, bool substituteCategoryName,
                                const std::function<void(QVariantMap &)> &each)
{
    QSqlDatabase db = connection();
    if (!db.isOpen()) {
        setLastError(QStringLiteral("database not open"));
        return false;
    }
    ReadGuard reading(m_fileLock);
    // Through SQLite itself where the connection is Qt's SQLite driver: the array
    // columns then go from the blob straight into host order, one copy instead of two.
    if (SqliteRows::select(SqliteRows::handleOf(db), statement, values, substituteCategoryName, each))
        return true;
    QSqlQuery query(db);
    // Rows are visited once in order, so Qt need not cache those already passed.
    query.setForwardOnly(true);
    if (!run(query, statement, values))
        return false;

    const QSqlRecord columns = query.record();
    const int count = columns.count();
    QStringList names;
    // -1 means that the column is absent or that no substitution was asked for, so the comparisons
    // in the row loop never match.
    int catename = -1;
    int catename2 = -1;
    for (int i = 0; i < count; ++i) {
        names << columns.fieldName(i);
        if (substituteCategoryName && names.last() == QLatin1String("catename"))
            catename = i;
        if (substituteCategoryName && names.last() == QLatin1String("catename2"))
            catename2 = i;
    }
    while (query.next()) {
        QVariantMap row;
        for (int i = 0; i < count; ++i) {
            // Serves only as the fallback for catename and does not appear in the row.
            if (i == catename2)
                continue;
            QVariant value = query.value(i);
            // The left join gives a null name when the spectrum's cateid has no category row; the
            // name stored with the spectrum then takes its place. Without a catename2 column the
            // value becomes null.
            if (i == catename && value.toString().isEmpty())
                value = catename2 >= 0 ? query.value(catename2) : QVariant();
            row.insert(names.at(i), value);
        }
        convertRecordBlobs(row);
        each(row);
    }
    return true;
}

QList<QVariantMap> DbSQLiteHelper::queryAllSpectra()
{
    static const QString statement = "SELECT " + allSpectraColumns +
                                     " FROM spectra LEFT JOIN category ON spectra.cateid = category.id"
                                     " ORDER BY spectra.id DESC";
    // The same rows read in ranges of ids at once where the library is long enough.
    static const QString keys = QStringLiteral("SELECT spectra.id FROM spectra ORDER BY spectra.id DESC");
    static const QString range = "SELECT " + allSpectraColumns +
                                 " FROM spectra LEFT JOIN category ON spectra.cateid = category.id"
                                 " WHERE spectra.id <= ? AND spectra.id >= ? ORDER BY spectra.id DESC";
    {
        QSqlDatabase db = connection();
        if (db.isOpen()) {
            ReadGuard reading(m_fileLock);
            QList<QVariantMap> rows;
            // A false result is no error here: the plain select below then reads the whole
            // library.
            if (m_rangeReaders->select(SqliteRows::handleOf(db), keys, range, true, &rows))
                return rows;
        }
    }
    return select(statement, nullptr, true);
}

// Fills the stamp that allSpectraKept compares. False means that changes cannot be tracked, and
// the caller then must not keep its rows.
bool DbSQLiteHelper::changeStamp(const QSqlDatabase &db, ChangeStamp *stamp) const
{
    sqlite3 *handle = SqliteRows::handleOf(db);
    if (!handle)
        return false;
    // This is the main connection's generation, so the stamp fits only the creating thread's
    // connection.
    stamp->generation = m_mainGeneration;
    stamp->writes = m_fileWrites->load();
    stamp->dataVersion = SqliteRows::dataVersion(handle);
    stamp->changes = SqliteRows::totalChanges(handle);
    return stamp->dataVersion >= 0 && stamp->changes >= 0;
}

// Returns the whole library from memory as long as the stamp is unchanged, and reads it again
// otherwise. The kept rows are used without a lock of their own, so other threads get a fresh read
// instead.
QList<QVariantMap> DbSQLiteHelper::allSpectraKept()
{
    if (QThread::currentThread() != m_creatorThread)
        return queryAllSpectra();
    QSqlDatabase db = connection();
    if (!db.isOpen()) {
        m_keptSpectra.clear();
        m_keptValid = false;
        return queryAllSpectra();
    }
    // Under the read lock, so that no write of this process falls between the stamp and the read.
    ReadGuard reading(m_fileLock);
    ChangeStamp now;
    if (!changeStamp(db, &now)) {
        m_keptSpectra.clear();
        m_keptValid = false;
        return queryAllSpectra();
    }
    // The list shares its data with the kept one; a caller that changes its copy does not change
    // the kept rows.
    if (m_keptValid && now == m_keptStamp)
        return m_keptSpectra;
    m_keptSpectra.clear(); // its memory goes before the new rows come
    m_keptSpectra = queryAllSpectra();
    // The stamp from before the read, not a new one: a change from outside this process that lands
    // during the read then differs at the next call and leads to a fresh read.
    m_keptStamp = now;
    m_keptValid = !m_keptSpectra.isEmpty(); // an empty answer may be a failed read: asked again next time
    return m_keptSpectra;
}

// Page size 0 asks for the whole library. That answer includes spectra whose category row is
// missing, which the inner join of the paged statement leaves out.
QList<QVariantMap> DbSQLiteHelper::getSpectraPage(int pageSize, int pageIndex)
{
    if (pageSize == 0)
        return queryAllSpectra();
    static const QString statement = "SELECT " + pageColumns +
                                     " FROM spectra INNER JOIN category ON spectra.cateid = category.id"
                                     " ORDER BY spectra.id DESC LIMIT ? OFFSET ?";
    // Pages count from 0: size 50 and index 3 skip 150 rows. The product is formed in 64 bits, so
    // a large index does not overflow an int.
    const QVariantList values = {pageSize, qint64(pageSize) * qint64(pageIndex)};
    return select(statement, &values, false);
}

// Spectra without a category row are left out by the inner join, so no stored name has to stand in
// and the substitution is off.
QList<QVariantMap> DbSQLiteHelper::getSearchSpectra()
{
    // In the table's column order, as the whole library's read.
    static const QString statement = QStringLiteral(
        "SELECT spectra.id AS id, spectra.peakshift AS peakshift, spectra.uuid AS uuid, spectra.name AS name, "
        "category.name AS catename, spectra.casno AS casno, spectra.laserlevel AS laserlevel, "
        "spectra.intgrtime AS intgrtime, spectra.orglength AS orglength, spectra.orgwavelength AS orgwavelength, "
        "spectra.orgintensity AS orgintensity, spectra.prelength AS prelength, "
        "spectra.prewavelength AS prewavelength, spectra.preintensity AS preintensity, "
        "spectra.peakrshitidx AS peakrshitidx, spectra.peakintensity AS peakintensity, "
        "spectra.createdate AS createdate "
        "FROM spectra INNER JOIN category ON spectra.cateid = category.id "
        "ORDER BY spectra.id DESC");
    return select(statement, nullptr, false);
}

QStringList DbSQLiteHelper::getSpectrumNames()
{
    const QVariantList none;
    QStringList names;
    for (const QVariantMap &row : select(QStringLiteral("select name from spectra  order by id desc"), &none, false))
        names << row.value("name").toString();
    return names;
}

QList<QVariantMap> DbSQLiteHelper::getSurveyList()
{
    return select(QStringLiteral("SELECT id, name from survey "), nullptr, false);
}

// Ordered by id like getCategoryNames, so entry i of both lists is the same category as long as
// none is added or deleted between the calls. In a newly made library entry 0 is id -1 with the
// name 未知.
QList<int> DbSQLiteHelper::getCategoryIds()
{
    QList<int> ids;
    for (const QVariantMap &row : select(QStringLiteral("select id from category ORDER BY id"), nullptr, false))
        ids << row.value("id").toInt();
    return ids;
}

QStringList DbSQLiteHelper::getCategoryNames()
{
    QStringList names;
    for (const QVariantMap &row : select(QStringLiteral("select name from category ORDER BY id"), nullptr, false))
        names << row.value("name").toString();
    return names;
}

int DbSQLiteHelper::countRows(const QString &table)
{
    static const QStringList tables = {"spectra", "survey", "category"};
    // A table name cannot be bound as a value, so it goes into the text and is limited to these
    // three. An unknown name gives 0, as does a failed read.
    if (!tables.contains(table))
        return 0;
    const QList<QVariantMap> rows = select("select count(id) AS n from " + table, nullptr, false);
    return rows.isEmpty() ? 0 : rows.first().value("n").toInt();
}

QList<QVariantMap> DbSQLiteHelper::query(const QString &statement, const QVariantList &values)
{
    return select(statement, values.isEmpty() ? nullptr : &values, false);
}

// Visits the rows without collecting them, and returns false when the read failed, where query
// would give just an empty list. The callback runs under the limits described at selectEach.
bool DbSQLiteHelper::queryEach(const QString &statement, const QVariantList &values,
                               const std::function<void(QVariantMap &)> &each)
{
    return selectEach(statement, values.isEmpty() ? nullptr : &values, false, each);
}

QList<QVariantMap> DbSQLiteHelper::queryRows(const QString &statement, const QVariantList &values)
{
    return query(statement, values);
}

bool DbSQLiteHelper::execPrepared(const QString &statement, const QVariantList &values)
{
    return runStatement(statement, &values);
}

// Like the other forms that take a bare statement, this counts as a write whatever the statement
// is. A SELECT run here would make other threads wait, and its rows are dropped.
bool DbSQLiteHelper::execSql(const QString &statement)
{
    return runStatement(statement);
}

bool DbSQLiteHelper::execSqlText(const QString &statement)
{
    return runStatement(statement);
}

bool DbSQLiteHelper::execSqlStatement(const QString &statement)
{
    return runStatement(statement);
}

bool DbSQLiteHelper::execUpdateSql(const QString &statement)
{
    return runStatement(statement);
}

bool DbSQLiteHelper::execUpdateSql(const QString &statement, const QVariantList &values)
{
    return runStatement(statement, &values);
}

QString DbSQLiteHelper::filePathOf(const QString &databaseName)
{
    return AppPaths::applicationDir() + "/" + databaseName;
}

// Its own inverse, so the same call serves for writing and reading. Length 10 is not a multiple of
// 8 and gives an empty array.
QByteArray DbSQLiteHelper::swapDoubleBytes(const QByteArray &bytes)
{
    return swapped<quint64>(bytes);
}

// As swapDoubleBytes with elements of 4 bytes: 12 bytes hold three values, 6 bytes give an empty
// array.
QByteArray DbSQLiteHelper::swapInt32Bytes(const QByteArray &bytes)
{
    return swapped<quint32>(bytes);
}

// Turns the array columns of a row read through QSqlQuery into host order. Afterwards all array
// keys are present, as empty arrays where the statement did not select them or the length did not
// fit, so readers need not test for them.
void DbSQLiteHelper::convertRecordBlobs(QVariantMap &row)
{
    // The one array of 4-byte integers; the others hold 8-byte elements. A new integer array would
    // have to be told apart here as well.
    static const QString indexKey = QStringLiteral("peakrshitidx");
    for (const QString &key : LibraryRecords::arrayKeys()) {
        const auto it = row.find(key);
        if (it == row.end()) {
            row.insert(key, QByteArray());
            continue;
        }
        QVariant &value = it.value();
        QByteArray bytes = value.toByteArray();
        value = QVariant(); // the row's reference gone, bytes it alone holds turn in place
        // True when nothing else shares the bytes. Checking after the row's value was cleared
        // matters, because that value would itself count as a second holder and force the copy.
        if (bytes.isDetached()) {
            const bool ok = key == indexKey ? reverseElements<quint32>(bytes) : reverseElements<quint64>(bytes);
            value = ok ? bytes : QByteArray();
        } else {
            // Shared (a query's row holds its values until the next row): turned while copied.
            value = key == indexKey ? swappedCopy<quint32>(bytes) : swappedCopy<quint64>(bytes);
        }
    }
}
