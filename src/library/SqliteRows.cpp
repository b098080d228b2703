#include "library/SqliteRows.h"

#include "library/LibraryRecords.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringList>
#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <vector>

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
    return true;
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
