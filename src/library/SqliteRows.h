#pragma once

#include <QByteArray>
#include <QList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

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
sqlite3 *handleOf(const QSqlDatabase &db);

// Runs a select and appends its rows as maps keyed by the column names, the
// seven array columns (LibraryRecords::arrayKeys) in host order as
// DbSQLiteHelper::convertRecordBlobs turns them; with substituteCategoryName,
// an empty "catename" takes the value of "catename2", which is left out.
// False, with nothing appended, when the statement could not be prepared, its
// values not bound the way Qt binds them, or its first step failed: the caller
// then runs it through Qt, whose error text it reports.
bool select(sqlite3 *db, const QString &statement, const QVariantList *values, bool substituteCategoryName,
            QList<QVariantMap> *rows);
// The same, handing each row to each as soon as it is read instead of keeping them all;
// false, with no row handed, in the same cases.
bool select(sqlite3 *db, const QString &statement, const QVariantList *values, bool substituteCategoryName,
            const std::function<void(QVariantMap &)> &each);

// Lets the connection read the file's pages through a memory mapping (up to
// 1 GiB) instead of a system call per page: reading the whole library went from
// a quarter of a second to a tenth of it. Writes still go through the file. The
// program never changes the file but through SQLite, which remaps a file whose
// size changed; without a handle, nothing.
void readThroughMapping(sqlite3 *db);

// What tells a connection that its file changed: "PRAGMA data_version" (changes
// committed through other connections) and the rows it changed itself; -1 when unknown.
qint64 dataVersion(sqlite3 *db);
qint64 totalChanges(sqlite3 *db);

} // namespace SqliteRows
