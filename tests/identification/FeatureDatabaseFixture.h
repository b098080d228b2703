#pragma once

// A real mixture feature database for the feature-peak tests: the file is made and read back with
// the sqlite3 tool in a fresh application folder (the program never creates it).
#include "LibraryTestSupport.h"
#include "identification/service/PyMixtureDBHelper.h"

#include <QDir>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace FeatureDatabase {

inline QString schemaSql()
{
    return "CREATE TABLE substance (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT);"
           "CREATE TABLE feature (id INTEGER PRIMARY KEY AUTOINCREMENT, laserLevel INTEGER,"
           " laserWave INTEGER, intgrTime INTEGER, featureStart REAL, featureEnd REAL,"
           " featureData BLOB, info TEXT);"
           "CREATE TABLE featureCombination (id INTEGER PRIMARY KEY AUTOINCREMENT, substanceId INTEGER,"
           " featureId INTEGER);";
}

inline QString filePath(const QString &appDir)
{
    return appDir + "/PyService/db/speclib-feature-mix.db";
}

// Makes the file with the three tables and the extra SQL; true when sqlite3 succeeded.
inline bool create(const QString &appDir, const QString &extraSql = QString())
{
    QDir().mkpath(appDir + "/PyService/db");
    bool ok = false;
    LibraryTestSupport::sqlite3(filePath(appDir), schemaSql() + extraSql, &ok);
    return ok;
}

inline QString sql(const QString &appDir, const QString &text)
{
    return LibraryTestSupport::sqlite3(filePath(appDir), text).trimmed();
}

// The intensities as an SQL blob literal of big-endian IEEE doubles, written here byte by byte.
inline QString blobLiteral(const QVector<double> &data)
{
    QByteArray bytes;
    for (double v : data) {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        char be[8];
        qToBigEndian(bits, be);
        bytes.append(be, 8);
    }
    return "X'" + QString::fromLatin1(bytes.toHex()) + "'";
}

// One stored feature as an INSERT statement.
inline QString featureRow(int id, double start, double end, const QVector<double> &data, const QString &info = "")
{
    return QString("INSERT INTO feature (id, laserLevel, laserWave, intgrTime, featureStart, featureEnd, featureData, info)"
                   " VALUES (%1, 1, 785, 100, %2, %3, %4, '%5');")
        .arg(id)
        .arg(start, 0, 'g', 17)
        .arg(end, 0, 'g', 17)
        .arg(data.isEmpty() ? QString("NULL") : blobLiteral(data))
        .arg(info);
}

// Shapes of stored and new features.
inline QVector<double> bell(int n, double height = 1000.0)
{
    QVector<double> y(n);
    for (int k = 0; k < n; ++k) {
        const double d = (k - (n - 1) / 2.0) / (n / 6.0);
        y[k] = height * std::exp(-0.5 * d * d);
    }
    return y;
}
// High at both ends and nothing between: far from any bell.
inline QVector<double> edges(int n, double height = 1000.0)
{
    QVector<double> y(n, 0.0);
    y[0] = height;
    y[n - 1] = height;
    return y;
}

} // namespace FeatureDatabase
