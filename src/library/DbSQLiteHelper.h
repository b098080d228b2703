#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

class QReadWriteLock;
class QSqlDatabase;
class QSqlQuery;
class QThread;
struct SpectrumInsertStatement;
namespace SqliteRows {
class RangeReaders;
}

// The local store of one spectral library: one SQLite file in the application
// folder ("speclib.db", "speclibNIR.db"). The file layout is a file format (it
// is uploaded to handheld devices), so tables, columns and declared types are
// fixed to the column. Every value from outside is bound, never spliced.
//
// A Qt connection may only be used by the thread that made it, so each thread
// gets its own: the creating thread uses "connection_<file>", every other
// thread a clone "connection_<file>@<thread id>", opened on first use and
// removed when that thread ends. SQLite waits up to 5000 ms for a busy file.
class DbSQLiteHelper : public QObject
{
    Q_OBJECT
public:
    DbSQLiteHelper(const QString &databaseName, QObject *parent = nullptr);
    // The file a library of this name is kept in (the application folder).
    static QString filePathOf(const QString &databaseName);
    ~DbSQLiteHelper() override;

    QString connectionName() const { return m_connectionName; }
    QString filePath() const { return m_filePath; }

    // Opens the file; a missing file is created with its three tables and the
    // eight preset categories. An existing file is opened unchanged. The three
    // texts are not used (the network side's login takes the same arguments).
    bool openDatabase(const QString &server = QString(), const QString &user = QString(),
                      const QString &password = QString());
    // Closes the library for every thread until openDatabase.
    void close();

    // Many writes in one transaction, on the calling thread: other threads'
    // statements on the file wait until commit or rollback, which must follow
    // on the same thread. A failed commit rolls back.
    bool transaction();
    bool commit();
    bool rollback();

    // Arrays of the record in stored (big-endian) order; an absent key stores NULL.
    bool insertSpectrum(const QVariantMap &record);
    bool updateSpectrum(const QVariantMap &record);
    bool insertCategory(const QVariantMap &record);
    // Arrays in host order: converted here.
    bool insertSurvey(const QVariantMap &record);
    bool deleteSpectrum(int id);
    bool deleteSpectra(const QVector<int> &ids);
    bool deleteCategory(int id);
    bool deleteCategories(const QVector<int> &ids);

    // Spectra left-joined with their categories, newest first; a spectrum whose
    // category is gone keeps its stored category name and a null "cateid".
    QList<QVariantMap> queryAllSpectra();
    // queryAllSpectra as the creating thread last read it, the very same shared
    // rows, while the file is unchanged since (no write through this process, no
    // commit through another connection, the library not opened again), so that
    // what a reader built from them can be kept; read again after any change.
    // Other threads always read afresh.
    QList<QVariantMap> allSpectraKept();
    // Spectra inner-joined with their categories, newest first, pageSize rows
    // from pageSize * pageIndex; pageSize 0 is queryAllSpectra.
    QList<QVariantMap> getSpectraPage(int pageSize, int pageIndex);
    // Spectra inner-joined with their categories; fresh rows on every call.
    QList<QVariantMap> getSearchSpectra();
    QStringList getSpectrumNames();
    QList<QVariantMap> getSurveyList();
    // Ids and names in one shared ascending id order.
    QList<int> getCategoryIds();
    QStringList getCategoryNames();
    // Rows of "spectra", "survey" or "category"; any other name runs nothing and gives 0.
    int countRows(const QString &table);

    // The caller's select; values are bound in order to its "?" placeholders.
    QList<QVariantMap> query(const QString &statement, const QVariantList &values = QVariantList());
    QList<QVariantMap> queryRows(const QString &statement, const QVariantList &values = QVariantList());
    // query's rows handed to each one at a time, none kept: a select of whole spectra need
    // not hold them all. False when the statement did not run.
    bool queryEach(const QString &statement, const QVariantList &values, const std::function<void(QVariantMap &)> &each);
    bool execPrepared(const QString &statement, const QVariantList &values);
    // Runners of fixed statement texts (no outside text inside).
    bool execSql(const QString &statement);
    bool execSqlText(const QString &statement);
    bool execSqlStatement(const QString &statement);
    bool execUpdateSql(const QString &statement);
    // The bound form for updates carrying outside values.
    bool execUpdateSql(const QString &statement, const QVariantList &values);

    // The driver's text of the calling thread's last failed statement; empty before any failure.
    QString lastErrorText() const;

    // Between host order and stored (big-endian) order, either direction; a
    // length that is not a positive multiple of the element size gives an empty array.
    static QByteArray swapDoubleBytes(const QByteArray &bytes);
    static QByteArray swapInt32Bytes(const QByteArray &bytes);
    // The seven array fields of a row, stored order to host order, in place.
    static void convertRecordBlobs(QVariantMap &row);

private:
    QSqlDatabase connection();
    QString cloneName() const;
    // The calling thread's prepared spectrum insert on db (its connection just returned by
    // connection()); null, with the error set, when it cannot be prepared.
    QSqlQuery *insertStatement(const QSqlDatabase &db);
    bool run(QSqlQuery &query, const QString &statement, const QVariantList *values);
    bool runStatement(const QString &statement, const QVariantList *values = nullptr);
    QList<QVariantMap> select(const QString &statement, const QVariantList *values, bool substituteCategoryName);
    bool selectEach(const QString &statement, const QVariantList *values, bool substituteCategoryName,
                    const std::function<void(QVariantMap &)> &each);
    void setLastError(const QString &text);
    // What tells a read of the creating thread's connection db whether the file changed since.
    struct ChangeStamp
    {
        int generation = -1;
        quint64 writes = 0;
        qint64 dataVersion = -1;
        qint64 changes = -1;
        bool operator==(const ChangeStamp &o) const
        {
            return generation == o.generation && writes == o.writes && dataVersion == o.dataVersion
                   && changes == o.changes;
        }
    };
    bool changeStamp(const QSqlDatabase &db, ChangeStamp *stamp) const;

    QString m_databaseName;
    QString m_connectionName;
    QString m_filePath;
    QThread *m_creatorThread;
    std::atomic<bool> m_open{false};
    std::atomic<int> m_openGeneration{0};
    int m_mainGeneration = -1; // touched by the creating thread only
    int m_mainOpens = 0;       // likewise
    std::shared_ptr<SpectrumInsertStatement> m_mainInsert; // likewise
    quint64 m_serial;
    QReadWriteLock *m_fileLock;
    std::atomic<quint64> *m_fileWrites; // statements run to write the file, by any library of this process
    // allSpectraKept's rows and the stamp they were read under; the creating thread's only.
    QList<QVariantMap> m_keptSpectra;
    ChangeStamp m_keptStamp;
    bool m_keptValid = false;

    mutable QMutex m_stateMutex;
    QHash<Qt::HANDLE, QString> m_lastErrors;
    // The read-only connections that read the whole library in ranges at once.
    std::unique_ptr<SqliteRows::RangeReaders> m_rangeReaders;
};
