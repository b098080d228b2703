#pragma once

#include "identification/service/FeaturePeak.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

class QSqlQuery;

// One feature of a substance being stored: a new feature to insert, or (storedId >= 0) the
// stored feature the operator declared to be the same, which is only linked.
struct SubstanceFeature
{
    FeaturePeak feature;
    int storedId = -1;
};

// The mixture feature database that the workbench shares with the analysis
// service: <application folder>/PyService/db/speclib-feature-mix.db with the
// tables substance, feature and featureCombination. The workbench never creates
// the file or its tables. One operation per statement; each opens the
// connection, runs its statement and closes the connection again. Values from
// outside are bound, never spliced.
//
// A Qt connection belongs to the thread that made it: the creating thread uses
// the named connection, any other thread a clone "<name>@<thread id>" of its own.
class PyMixtureDBHelper : public QObject
{
    Q_OBJECT
public:
    static const char *const connectionName;

    // The process-wide object, made on first use.
    static PyMixtureDBHelper *instance();
    // Deletes the object so the next instance() looks at the file anew (tests).
    static void resetInstance();

    // The file existed and opened: at creation, or at the last available() that found it.
    bool opened = false;
    // Whether the database is there now: a file the analysis service created after this object
    // was made (its first start creates it) is opened and counts from then on.
    bool available();

    QString path() const { return databasePath; }
    // Where the workbench and the analysis service keep the mixture feature database.
    static QString featureDatabasePath();

    QList<FeaturePeak> getFeaturePeaks(int pageSize, int page);
    // The next page by key: up to pageSize features with an id above afterId, ascending by id
    // (the pages getFeaturePeaks gives, without re-reading the rows before the page).
    QList<FeaturePeak> getFeaturePeaksAfter(int afterId, int pageSize);
    QString getSubstanceNameFormDBID(int id);
    QStringList getSubstanceNameFormDBIDs(const QVector<int> &ids);
    // The new row's id, -1 on failure.
    int insertSubstance(const QString &name);
    int insertFeaturePeak(int laserLevel, int laserWave, int intgrTime, const FeaturePeak &feature);
    int insertFeatureCombination(int substanceId, int featureId);
    // The substance, its new features and one link per feature, on one connection inside one
    // transaction: the substance's id, or -1 with nothing written (the first failing statement
    // rolls everything back; no link is ever written with an id of -1).
    int storeSubstance(const QString &name, int laserLevel, int laserWave, int intgrTime,
                       const QList<SubstanceFeature> &features);

    // Intensities as big-endian IEEE doubles, no header.
    static QByteArray featureBlob(const QVector<double> &data);
    // Empty unless the length is a positive multiple of 8.
    static QVector<double> decodeFeatureBlob(const QByteArray &blob);

private:
    PyMixtureDBHelper();
    ~PyMixtureDBHelper() override;

    QSqlDatabase connection();
    // Gives the connection the file and tries it; sets opened.
    void openFile();
    void logFailure(const char *label, const QSqlQuery &query, const QSqlDatabase &db);
    int insert(const char *label, const QString &statement, const QList<QPair<QString, QVariant>> &values);
    // One bound insert on an open connection: the new row's id, -1 on failure (logged).
    int insertOn(QSqlDatabase &db, const char *label, const QString &statement,
                 const QList<QPair<QString, QVariant>> &values);

    QSqlDatabase database;
    QString databasePath;
};
