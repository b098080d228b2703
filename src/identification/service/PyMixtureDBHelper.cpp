/*
 * Reads and writes a SQLite feature database through Qt SQL, with a separate connection for each
 * calling thread. An operation gets its connection from connection(), opens it, runs its
 * statements and closes it, so the file is held open only for the length of one call. Reads turn
 * rows into FeaturePeak values through readFeatureRows and decodeFeatureBlob; writes go through
 * insertOn, with featureBlob as the reverse encoding. storeSubstance joins several such inserts
 * into one transaction and relies on the opened flag that openFile sets.
 */
#include "identification/service/PyMixtureDBHelper.h"

#include "app/AppPaths.h"
#include "app/ByteOrder.h"

#include <QDir>
#include <QFileInfo>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <cstring>

const char *const PyMixtureDBHelper::connectionName = "connection_21FDF9FC-4E2E-4C09-8AD9-0246DD455976";

namespace {
PyMixtureDBHelper *theInstance = nullptr;
} // namespace

PyMixtureDBHelper *PyMixtureDBHelper::instance()
{
    // The thread that makes the first call becomes the owner of the named connection, because
    // connection() and available() compare the caller with thread().
    if (!theInstance)
        theInstance = new PyMixtureDBHelper;
    return theInstance;
}

void PyMixtureDBHelper::resetInstance()
{
    // Deleting null does nothing, so this also works before the first instance(). Pointers handed
    // out earlier are dangling afterwards.
    delete theInstance;
    theInstance = nullptr;
}

QString PyMixtureDBHelper::featureDatabasePath()
{
    return QDir(AppPaths::applicationDir()).filePath("PyService/db/speclib-feature-mix.db");
}

PyMixtureDBHelper::PyMixtureDBHelper()
{
    database = QSqlDatabase::addDatabase("QSQLITE", connectionName);
    databasePath = featureDatabasePath();
    // Without the file the connection keeps no database name and opened stays false until
    // available() finds one.
    if (QFileInfo(databasePath).isFile())
        openFile();
    else
        qDebug().noquote() << QString::fromUtf8("混合物数据库不存在。");
}

void PyMixtureDBHelper::openFile()
{
    database.setDatabaseName(databasePath);
    // A trial open: only its result is kept, since each operation opens the connection for itself.
    opened = database.open();
    if (opened)
        database.close();
}

// Only the creating thread looks again, because openFile works on that thread's connection; other
// threads get the last known answer. Once opened is true the file is not looked at again here.
bool PyMixtureDBHelper::available()
{
    // Only a file: an open of a missing one would create it empty, without its tables.
    if (!opened && QThread::currentThread() == thread() && QFileInfo(databasePath).isFile())
        openFile();
    return opened;
}

PyMixtureDBHelper::~PyMixtureDBHelper()
{
    database.close();
    // The member has to let go of the connection first: removeDatabase expects that no
    // QSqlDatabase object still refers to the name.
    database = QSqlDatabase();
    const QString prefix = QString::fromLatin1(connectionName);
    for (const QString &name : QSqlDatabase::connectionNames())
        if (name == prefix || name.startsWith(prefix + "@"))
            QSqlDatabase::removeDatabase(name);
}

QSqlDatabase PyMixtureDBHelper::connection()
{
    if (QThread::currentThread() == thread())
        return database;
    // Another thread (the similar-feature check): a clone of its own, removed when the thread ends.
    const QString name = QString::fromLatin1(connectionName) + "@"
                         + QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()));
    // The false stops Qt from opening the connection here; opening is left to the caller, as with
    // a fresh clone.
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name, false);
    // The clone takes over the driver and the file name but not the open state, so the caller's
    // open() is needed for it too.
    QSqlDatabase clone = QSqlDatabase::cloneDatabase(database, name);
    QThread *worker = QThread::currentThread();
    // The direct connection runs the removal on the finishing thread, the one that made the clone.
    // A queued call would run on the thread that owns the QThread object, which must not touch
    // this connection.
    QObject::connect(worker, &QThread::finished, worker, [name] { QSqlDatabase::removeDatabase(name); },
                     Qt::DirectConnection);
    return clone;
}

void PyMixtureDBHelper::logFailure(const char *label, const QSqlQuery &query, const QSqlDatabase &db)
{
    qDebug().noquote() << label << query.lastError().driverText() << "|" << db.lastError().text();
}

QByteArray PyMixtureDBHelper::featureBlob(const QVector<double> &data)
{
    // Copies the doubles as they lie in memory, 8 bytes each, so 3 values make 24 bytes before the
    // byte order is turned. An empty vector gives a null array.
    QByteArray host(reinterpret_cast<const char *>(data.constData()), data.size() * int(sizeof(double)));
    return data.isEmpty() ? QByteArray() : swapDoubleByteOrder(host);
}

QVector<double> PyMixtureDBHelper::decodeFeatureBlob(const QByteArray &blob)
{
    const QByteArray host = swapDoubleByteOrder(blob);
    // The memcpy below copies host.size() bytes, so the length must be a whole number of doubles:
    // 24 bytes fill 3 values exactly.
    QVector<double> out(host.size() / int(sizeof(double)));
    if (!out.isEmpty())
        std::memcpy(out.data(), host.constData(), size_t(host.size()));
    return out;
}

namespace {
// Reads columns by position: id, start, end, data, info. A SELECT passed in here must list them in
// this order.
QList<FeaturePeak> readFeatureRows(QSqlQuery &query)
{
    QList<FeaturePeak> peaks;
    while (query.next()) {
        FeaturePeak peak;
        peak.id = query.value(0).toInt();
        peak.startShift = query.value(1).toDouble();
        peak.endShift = query.value(2).toDouble();
        peak.data = PyMixtureDBHelper::decodeFeatureBlob(query.value(3).toByteArray());
        peak.info = query.value(4).toString();
        peaks << peak;
    }
    return peaks;
}
} // namespace

QList<FeaturePeak> PyMixtureDBHelper::getFeaturePeaks(int pageSize, int page)
{
    QList<FeaturePeak> peaks;
    QSqlDatabase db = connection();
    // A failed open is not tested here: it makes the statement fail as well, which is logged and
    // leaves the list empty.
    db.open();
    {
        // The inner block destroys the query before close(), so no statement is still active when
        // the connection closes.
        QSqlQuery query(db);
        // SQLite reads the two limit values as offset and count: page 2 of size 10 gives "limit
        // 20,10". The qint64 keeps the product from overflowing int.
        const QString statement = QString("SELECT id,featureStart, featureEnd, featureData, info FROM feature limit %1,%2")
                                      .arg(qint64(pageSize) * page)
                                      .arg(pageSize);
        if (!query.exec(statement)) {
            logFailure("getFeaturePeaks faild:", query, db);
        } else {
            qDebug() << query.size();
            peaks = readFeatureRows(query);
        }
    }
    db.close();
    return peaks;
}

// Pass the id of the last feature received as the next afterId; gaps between ids do not matter. An
// empty list means the end or a failed statement, and only the failure is logged.
QList<FeaturePeak> PyMixtureDBHelper::getFeaturePeaksAfter(int afterId, int pageSize)
{
    QList<FeaturePeak> peaks;
    QSqlDatabase db = connection();
    db.open();
    {
        QSqlQuery query(db);
        bool ok = query.prepare("SELECT id, featureStart, featureEnd, featureData, info FROM feature "
                                "WHERE id > :after ORDER BY id LIMIT :size");
        if (ok) {
            query.bindValue(":after", afterId);
            query.bindValue(":size", pageSize);
            ok = query.exec();
        }
        if (!ok)
            logFailure("getFeaturePeaks faild:", query, db);
        else
            peaks = readFeatureRows(query);
    }
    db.close();
    return peaks;
}

// The name is empty both when no row has the id and when the statement fails.
QString PyMixtureDBHelper::getSubstanceNameFormDBID(int id)
{
    QString name;
    QSqlDatabase db = connection();
    db.open();
    {
        QSqlQuery query(db);
        if (!query.exec(QString("SELECT name FROM substance WHERE id=%1").arg(id)))
            logFailure("getSubstanceNameFormDBID faild:", query, db);
        else if (query.next())
            name = query.value(0).toString();
    }
    db.close();
    return name;
}

// Names come in the order the database yields the rows. An unknown id adds nothing and a repeated
// id adds no second name, so the result cannot be matched to ids by position.
QStringList PyMixtureDBHelper::getSubstanceNameFormDBIDs(const QVector<int> &ids)
{
    QStringList names;
    if (ids.isEmpty())
        return names;
    // The ids 4 and 7 give "WHERE id=4 OR id=7". Only integers are put into the text.
    QString statement = "SELECT name FROM substance ";
    statement += QString("WHERE id=%1").arg(ids.first());
    for (int i = 1; i < ids.size(); ++i)
        statement += QString(" OR id=%1").arg(ids[i]);
    QSqlDatabase db = connection();
    db.open();
    {
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            logFailure("getSubstanceNameFormDBIDs faild:", query, db);
        } else {
            while (query.next())
                names << query.value(0).toString();
        }
    }
    db.close();
    return names;
}

// Neither opens, closes nor commits, so that storeSubstance can run several inserts in one
// transaction. The names in values must match the placeholders of the statement.
int PyMixtureDBHelper::insertOn(QSqlDatabase &db, const char *label, const QString &statement,
                                const QList<QPair<QString, QVariant>> &values)
{
    QSqlQuery query(db);
    bool ok = query.prepare(statement);
    if (ok) {
        for (const auto &value : values)
            query.bindValue(value.first, value.second);
        ok = query.exec();
    }
    if (!ok) {
        logFailure(label, query, db);
        return -1;
    }
    bool converted = false;
    const int newId = query.lastInsertId().toInt(&converted);
    // The result is also -1 when the row went in but the driver gave no id that converts to int.
    return converted ? newId : -1;
}

int PyMixtureDBHelper::insert(const char *label, const QString &statement,
                              const QList<QPair<QString, QVariant>> &values)
{
    QSqlDatabase db = connection();
    db.open();
    const int id = insertOn(db, label, statement, values);
    db.close();
    return id;
}

namespace {
// Both the single inserts and storeSubstance use these statements, so a changed column has to be
// changed here and in the bound values.
const char *const substanceStatement = "INSERT INTO substance (name) VALUES(:name)";
const char *const featureStatement =
    "INSERT INTO feature (laserLevel, laserWave, intgrTime, featureStart, featureEnd, featureData, info) "
    "VALUES(:laserLevel, :laserWave, :intgrTime, :featureStart, :featureEnd, :featureData, :info)";
const char *const combinationStatement =
    "INSERT INTO featureCombination (substanceId, featureId) VALUES(:substanceId, :featureId)";

QList<QPair<QString, QVariant>> featureValues(int laserLevel, int laserWave, int intgrTime, const FeaturePeak &feature)
{
    return {{":laserLevel", laserLevel},
            {":laserWave", laserWave},
            {":intgrTime", intgrTime},
            {":featureStart", feature.startShift},
            {":featureEnd", feature.endShift},
            {":featureData", PyMixtureDBHelper::featureBlob(feature.data)},
            {":info", feature.info}};
}
} // namespace

int PyMixtureDBHelper::insertSubstance(const QString &name)
{
    return insert("insertSubstance faild:", substanceStatement, {{":name", name}});
}

int PyMixtureDBHelper::insertFeaturePeak(int laserLevel, int laserWave, int intgrTime, const FeaturePeak &feature)
{
    return insert("insertFeaturePeak faild:", featureStatement, featureValues(laserLevel, laserWave, intgrTime, feature));
}

int PyMixtureDBHelper::insertFeatureCombination(int substanceId, int featureId)
{
    return insert("insertFeatureCombination faild:", combinationStatement,
                  {{":substanceId", substanceId}, {":featureId", featureId}});
}

// Looks at opened and not at available(), so a file that appeared later counts only after
// available() has found it.
int PyMixtureDBHelper::storeSubstance(const QString &name, int laserLevel, int laserWave, int intgrTime,
                                      const QList<SubstanceFeature> &features)
{
    // A missing file would otherwise be created empty by the open.
    if (!opened) {
        qDebug().noquote() << "storeSubstance faild:" << QString::fromUtf8("混合物数据库不存在。");
        return -1;
    }
    QSqlDatabase db = connection();
    if (!db.open() || !db.transaction()) {
        qDebug().noquote() << "storeSubstance faild:" << db.lastError().text();
        db.close();
        return -1;
    }
    const int substanceId = insertOn(db, "insertSubstance faild:", substanceStatement, {{":name", name}});
    bool ok = substanceId >= 0;
    for (int i = 0; ok && i < features.size(); ++i) {
        const SubstanceFeature &item = features[i];
        // With two features, the first with storedId 12 and the second with -1, one feature row is
        // inserted and two links are written: to 12 and to the new id.
        const int featureId = item.storedId >= 0
                                  ? item.storedId
                                  : insertOn(db, "insertFeaturePeak faild:", featureStatement,
                                             featureValues(laserLevel, laserWave, intgrTime, item.feature));
        ok = featureId >= 0 && insertOn(db, "insertFeatureCombination faild:", combinationStatement,
                                        {{":substanceId", substanceId}, {":featureId", featureId}}) >= 0;
    }
    if (ok && !db.commit()) {
        qDebug().noquote() << "storeSubstance faild:" << db.lastError().text();
        ok = false;
    }
    // Also reached after a failed commit, since SQLite can leave the transaction pending then, for
    // example when the database is busy. It has to run before close().
    if (!ok)
        db.rollback();
    db.close();
    return ok ? substanceId : -1;
}
